#include "vxStereoMeter.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace
{
    constexpr double lowEdgeHz = 150.0;
    constexpr double highEdgeHz = 2000.0;

    double levelDb (double meanSquare)
    {
        if (! (meanSquare > 0.0))
            return (double) vxStereoMeter::floorDb;

        return std::clamp (10.0 * std::log10 (meanSquare), (double) vxStereoMeter::floorDb, (double) -vxStereoMeter::floorDb);
    }
}

vxStereoMeter::vxStereoMeter()
    : blockStorage (new float[(size_t) numBlocks * 3 * blockFrames]()), blocks (new Block[(size_t) numBlocks])
{
    for (int b = 0; b < numBlocks; ++b)
    {
        float* const storage = blockStorage.get() + (size_t) b * 3 * blockFrames;
        blocks[(size_t) b].outLeft = storage;
        blocks[(size_t) b].outRight = storage + blockFrames;
        blocks[(size_t) b].inSum = storage + 2 * blockFrames;
    }

    designFilters (sampleRate.load());
}

void vxStereoMeter::setSampleRate (double rate) noexcept
{
    if (rate > 0.0)
        sampleRate.store (rate, std::memory_order_relaxed);
}

//==============================================================================
void vxStereoMeter::vxMeasure (const float* outLeft, const float* outRight,
                               const float* inLeft, const float* inRight, float gain, int n) noexcept
{
    if (! listening.load (std::memory_order_relaxed))
        return;

    const bool hasReference = inLeft != nullptr && inRight != nullptr;

    for (int start = 0; start < n; start += (int) std::size (reference))
    {
        const int count = std::min ((int) std::size (reference), n - start);

        // Twice the input mid times the gain; the reader compares it with
        // Lo + Ro, so both sides of the difference carry the same factor 2.
        if (hasReference)
        {
            for (int i = 0; i < count; ++i)
                reference[i] = gain * (inLeft[start + i] + inRight[start + i]);
        }
        else
        {
            std::fill_n (reference, count, std::numeric_limits<float>::quiet_NaN());
        }

        const float* const sources[3] = { outLeft + start, outRight + start, reference };
        const auto pushed = ring.push (sources, (size_t) count);

        if (pushed < (size_t) count)
            droppedFrames.fetch_add ((long long) ((size_t) count - pushed), std::memory_order_relaxed);
    }
}

//==============================================================================
void vxStereoMeter::designFilters (double rate) noexcept
{
    filterRate = rate;
    averagingWeight = 1.0 - std::exp (-1.0 / (integrationSeconds * rate));

    // Linkwitz-Riley crossovers of the fourth order: two equal second-order
    // Butterworth sections (Q = 1/sqrt 2) each, by the bilinear transform
    // with prewarping. Low band: low-pass at 150 Hz; high band: high-pass at
    // 2 kHz; middle band: high-pass at 150 Hz, then low-pass at 2 kHz.
    const auto design = [rate] (double hz, bool isHighPass)
    {
        Biquad q;
        const double w0 = 2.0 * 3.14159265358979323846 * std::min (hz, 0.45 * rate) / rate;
        const double cosw = std::cos (w0);
        const double alpha = std::sin (w0) / (2.0 * std::sqrt (0.5));
        const double a0 = 1.0 + alpha;
        const double b = isHighPass ? (1.0 + cosw) / 2.0 : (1.0 - cosw) / 2.0;
        q.b0 = b / a0;
        q.b1 = (isHighPass ? -2.0 * b : 2.0 * b) / a0;
        q.b2 = b / a0;
        q.a1 = -2.0 * cosw / a0;
        q.a2 = (1.0 - alpha) / a0;
        return q;
    };

    for (int c = 0; c < 2; ++c)
    {
        for (int s = 0; s < 2; ++s)
        {
            lowPass[c][s] = lowMore[c][s] = design (lowEdgeHz, false);
            midHigh[c][s] = midHighMore[c][s] = design (lowEdgeHz, true);
            midLow[c][s] = midLowMore[c][s] = design (highEdgeHz, false);
            highPass[c][s] = highMore[c][s] = design (highEdgeHz, true);
        }
    }
}

void vxStereoMeter::measureFrame (float lo, float ro, float ref, Pair* points, int maxPoints, int& written) noexcept
{
    if (! (std::isfinite (lo) && std::isfinite (ro)))
    {
        ++nonFiniteFrames;
        return;
    }

    double x[numSums];
    x[sumLL] = (double) lo * lo;
    x[sumRR] = (double) ro * ro;
    x[sumLR] = (double) lo * ro;
    x[sumLowPresent] = x[sumMidPresent] = x[sumHighPresent] = 0.0;

    for (int c = 0; c < 2; ++c)
    {
        const double v = c == 0 ? (double) lo : (double) ro;
        const double low = lowPass[c][1].process (lowPass[c][0].process (v));
        const double mid = midLow[c][1].process (midLow[c][0].process (midHigh[c][1].process (midHigh[c][0].process (v))));
        const double high = highPass[c][1].process (highPass[c][0].process (v));
        x[sumLowL + c] = low * low;
        x[sumMidL + c] = mid * mid;
        x[sumHighL + c] = high * high;

        const double lowAlone = lowMore[c][1].process (lowMore[c][0].process (low));
        const double midAlone = midLowMore[c][1].process (midLowMore[c][0].process (midHighMore[c][1].process (midHighMore[c][0].process (mid))));
        const double highAlone = highMore[c][1].process (highMore[c][0].process (high));
        x[sumLowPresent] += lowAlone * lowAlone;
        x[sumMidPresent] += midAlone * midAlone;
        x[sumHighPresent] += highAlone * highAlone;
    }

    // d = (Lo + Ro) - gain (Li + Ri), in single precision as the
    // output was made; a frame without an input (or whose input was
    // not finite) leaves both at 0.
    const bool compared = std::isfinite (ref);
    const float d = compared ? (lo + ro) - ref : 0.0f;
    x[sumDD] = (double) d * d;
    x[sumRef] = compared ? (double) ref * ref : 0.0;
    referenceSeen = referenceSeen || compared;

    // Exponential average, per sample: a += w (x - a).
    for (int k = 0; k < numSums; ++k)
    {
        averaged[k] += averagingWeight * (x[k] - averaged[k]);
        total[k] += x[k];
    }

    totalFrames += 1.0;

    if (goniometerPhase == 0 && written < maxPoints)
        points[written++] = { lo, ro };

    goniometerPhase = (goniometerPhase + 1) % goniometerStride;
}

int vxStereoMeter::poll (Pair* points, int maxPoints) noexcept
{
    const double rate = sampleRate.load (std::memory_order_relaxed);

    if (rate != filterRate)
        designFilters (rate);

    float* const destinations[3] = { scratch[0], scratch[1], scratch[2] };
    int written = 0;

    // At most a ring's worth per call: a producer running faster than real
    // time (an offline render with the window open) refills the ring as fast
    // as it is read and must not hold the reader.
    size_t budget = (size_t) ringFrames;

    while (const auto got = (int) ring.pop (destinations, std::min (std::size (scratch[0]), budget)))
    {
        budget -= (size_t) got;

        for (int i = 0; i < got; ++i)
            measureFrame (scratch[0][i], scratch[1][i], scratch[2][i], points, maxPoints, written);
    }

    takeBlocks (points, maxPoints, written, budget, true);
    return written;
}

int vxStereoMeter::takeBlocks (Pair* points, int maxPoints, int& written, size_t budget, bool measure) noexcept
{
    int taken = 0;
    size_t released = blocksReleased.load (std::memory_order_relaxed);

    while (budget > 0 && released != blocksBegun.load (std::memory_order_acquire))
    {
        Block& block = blocks[released % (size_t) numBlocks];

        // ended is read before framesReady: the frames seen then are all
        // the block will get when it had ended.
        const bool ended = block.ended.load (std::memory_order_acquire);
        const int ready = block.framesReady.load (std::memory_order_acquire);
        const int end = (int) std::min<size_t> ((size_t) ready, (size_t) block.framesTaken + budget);

        // Read after framesReady: every frame up to it has its gain here.
        const int gains = block.numGains.load (std::memory_order_acquire);

        if (measure)
        {
            const float nan = std::numeric_limits<float>::quiet_NaN();

            for (int i = block.framesTaken; i < end; ++i)
            {
                while (block.gainTaken + 1 < gains && block.gainFrom[block.gainTaken + 1] <= i)
                    ++block.gainTaken;

                // What the producer played, and the reference, with the
                // producer's own single-precision operations.
                const float gain = block.gainOf[block.gainTaken];
                const float ref = i >= block.referenceFrom ? gain * block.inSum[i] : nan;
                measureFrame (block.outLeft[i] * gain, block.outRight[i] * gain, ref, points, maxPoints, written);
            }
        }

        taken += end - block.framesTaken;
        budget -= (size_t) (end - block.framesTaken);
        block.framesTaken = end;

        if (! ended || end < ready)
            break;

        blocksReleased.store (++released, std::memory_order_release);
    }

    return taken;
}

vxStereoMeter::Block* vxStereoMeter::beginBlock (int referenceFrom) noexcept
{
    const size_t begun = blocksBegun.load (std::memory_order_relaxed);

    if (begun - blocksReleased.load (std::memory_order_acquire) >= (size_t) numBlocks)
    {
        droppedFrames.fetch_add (blockFrames, std::memory_order_relaxed);
        return nullptr;
    }

    Block& block = blocks[begun % (size_t) numBlocks];
    block.referenceFrom = std::clamp (referenceFrom, 0, (int) blockFrames);
    block.numGains.store (0, std::memory_order_relaxed);
    block.framesTaken = 0;
    block.gainTaken = 0;
    block.framesReady.store (0, std::memory_order_relaxed);
    block.ended.store (false, std::memory_order_relaxed);
    blocksBegun.store (begun + 1, std::memory_order_release);
    return &block;
}

int vxStereoMeter::skipPending() noexcept
{
    float* const destinations[3] = { scratch[0], scratch[1], scratch[2] };
    int skipped = 0;

    // A ring's worth at most, as in poll().
    while (const auto got = (int) ring.pop (destinations, std::min (std::size (scratch[0]), (size_t) ringFrames - (size_t) skipped)))
        skipped += got;

    int written = 0;
    return skipped + takeBlocks (nullptr, 0, written, (size_t) ringFrames - (size_t) skipped, false);
}

void vxStereoMeter::reset() noexcept
{
    skipPending();
    std::fill (std::begin (averaged), std::end (averaged), 0.0);
    std::fill (std::begin (total), std::end (total), 0.0);
    totalFrames = 0.0;
    nonFiniteFrames = 0;
    referenceSeen = false;
    goniometerPhase = 0;
    droppedFrames.store (0, std::memory_order_relaxed);
    designFilters (sampleRate.load (std::memory_order_relaxed));
}

//==============================================================================
vxStereoFigures vxStereoMeter::figuresFrom (const double* sums, double count, bool hasReference, long long nonFinite)
{
    vxStereoFigures f;
    const double ll = sums[sumLL], rr = sums[sumRR], lr = sums[sumLR];
    const double n = count > 0.0 ? count : 1.0;
    const double floorMeanSquare = std::pow (10.0, floorDb / 10.0);

    f.nonFiniteFrames = nonFinite;
    f.leftHasSignal = ll / n > floorMeanSquare;
    f.rightHasSignal = rr / n > floorMeanSquare;
    f.correlation = f.hasCorrelation() ? (float) std::clamp (lr / std::sqrt (ll * rr), -1.0, 1.0) : 0.0f;

    // ((L + R) / 2)^2 = (LL + 2 LR + RR) / 4, and the side's with -2 LR.
    f.midDb = (float) levelDb ((ll + 2.0 * lr + rr) / (4.0 * n));
    f.sideDb = (float) levelDb ((ll - 2.0 * lr + rr) / (4.0 * n));

    // Against the input's mono sum; when that is silent, a change that is
    // silent too leaves nothing to compare.
    const bool referenceSilent = ! (sums[sumRef] / n > floorMeanSquare);

    if (! hasReference || (referenceSilent && ! (sums[sumDD] / n > floorMeanSquare)))
        f.monoSumChangeDb = std::numeric_limits<float>::quiet_NaN();
    else if (sums[sumRef] > 0.0)
        f.monoSumChangeDb = (float) levelDb (sums[sumDD] / sums[sumRef]);
    else
        f.monoSumChangeDb = -floorDb;

    // Band balance, clamped to +-90 dB, in the bands that hold a signal of
    // their own (left plus right through the steeper crossovers, against
    // the whole signal's left plus right).
    const double presence = std::pow (10.0, bandPresenceDb / 10.0);

    for (int b = 0; b < 3; ++b)
    {
        const double alone = sums[sumLowPresent + b];
        f.bandHasSignal[b] = alone > presence * (ll + rr) && alone / (2.0 * n) > floorMeanSquare;

        if (! f.bandHasSignal[b])
            continue;

        const double left = sums[sumLowL + 2 * b], right = sums[sumLowR + 2 * b];
        constexpr double silent = 1.0e-30;
        f.bandBalanceDb[b] = (float) std::clamp (10.0 * std::log10 (std::max (left, silent) / std::max (right, silent)),
                                                 (double) floorDb, (double) -floorDb);
    }

    return f;
}

vxStereoFigures vxStereoMeter::figures() const noexcept
{
    return figuresFrom (averaged, 1.0, referenceSeen, nonFiniteFrames);
}

vxStereoFigures vxStereoMeter::wholeStream() const noexcept
{
    return figuresFrom (total, totalFrames, referenceSeen, nonFiniteFrames);
}
