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

    // One averaging step of time constant tau seconds over n samples at rate
    // fs: s += alpha (mean - s) with alpha = n / (n + tau fs), which is
    // 1 - e^(-n / (tau fs)) to first order and stays stable for any n.
    double averagingWeight (int n, double rate)
    {
        return (double) n / ((double) n + vxStereoMeter::integrationSeconds * rate);
    }
}

vxStereoMeter::vxStereoMeter()
{
    designBands (sampleRate.load());
}

void vxStereoMeter::setSampleRate (double rate) noexcept
{
    if (rate > 0.0)
        sampleRate.store (rate, std::memory_order_relaxed);
}

void vxStereoMeter::reset() noexcept
{
    for (int j = 0; j < numSums; ++j)
    {
        smoothed[j] = total[j] = 0.0;
        publishedSmoothed[j].store (0.0, std::memory_order_relaxed);
        publishedTotal[j].store (0.0, std::memory_order_relaxed);
    }

    referenceSeen = false;
    publishedReference.store (false, std::memory_order_relaxed);
    droppedPairs.store (0, std::memory_order_relaxed);

    while (ring.pop (scratch, std::size (scratch)) > 0)
    {
    }

    std::fill (std::begin (bandSmoothed), std::end (bandSmoothed), 0.0);
    std::fill (std::begin (bandTotal), std::end (bandTotal), 0.0);
    designBands (sampleRate.load (std::memory_order_relaxed));
    goniometerPhase = 0;
}

//==============================================================================
void vxStereoMeter::vxMeasure (const float* outLeft, const float* outRight,
                               const float* inLeft, const float* inRight, float gain, int n) noexcept
{
    if (n <= 0)
        return;

    const bool hasReference = inLeft != nullptr && inRight != nullptr;
    const double rate = sampleRate.load (std::memory_order_relaxed);

    // Runs of at most 512 samples, so that the single-precision sums of each
    // lane (64 terms at most) stay accurate; eight independent lanes so that
    // the compiler vectorises the loop without reordering any sum.
    for (int start = 0; start < n; start += 512)
    {
        const int count = std::min (512, n - start);
        const float* l = outLeft + start;
        const float* r = outRight + start;
        constexpr int W = 8;
        float acc[numSums][W] {};
        int i = 0;

        if (hasReference)
        {
            const float* il = inLeft + start;
            const float* ir = inRight + start;

            // With mo = Lo + Ro and mi = gain (Li + Ri), twice the mids:
            // d = mo - mi, and the change is the level of d relative to mi.
            for (; i + W <= count; i += W)
            {
                for (int k = 0; k < W; ++k)
                {
                    const float lo = l[i + k], ro = r[i + k];
                    const float mi = gain * (il[i + k] + ir[i + k]);
                    const float d = (lo + ro) - mi;
                    acc[sumLL][k] += lo * lo;
                    acc[sumRR][k] += ro * ro;
                    acc[sumLR][k] += lo * ro;
                    acc[sumDD][k] += d * d;
                    acc[sumRef][k] += mi * mi;
                }
            }

            for (; i < count; ++i)
            {
                const float lo = l[i], ro = r[i];
                const float mi = gain * (il[i] + ir[i]);
                const float d = (lo + ro) - mi;
                acc[sumLL][0] += lo * lo;
                acc[sumRR][0] += ro * ro;
                acc[sumLR][0] += lo * ro;
                acc[sumDD][0] += d * d;
                acc[sumRef][0] += mi * mi;
            }
        }
        else
        {
            for (; i + W <= count; i += W)
            {
                for (int k = 0; k < W; ++k)
                {
                    const float lo = l[i + k], ro = r[i + k];
                    acc[sumLL][k] += lo * lo;
                    acc[sumRR][k] += ro * ro;
                    acc[sumLR][k] += lo * ro;
                }
            }

            for (; i < count; ++i)
            {
                acc[sumLL][0] += l[i] * l[i];
                acc[sumRR][0] += r[i] * r[i];
                acc[sumLR][0] += l[i] * r[i];
            }
        }

        const double alpha = averagingWeight (count, rate);

        for (int j = 0; j < numSums; ++j)
        {
            double sum = 0.0;

            for (int k = 0; k < W; ++k)
                sum += (double) acc[j][k];

            smoothed[j] += alpha * (sum / count - smoothed[j]);
            total[j] += sum;
        }

        total[sumCount] += count;
    }

    referenceSeen = referenceSeen || hasReference;

    for (int j = 0; j < numSums; ++j)
    {
        publishedSmoothed[j].store (smoothed[j], std::memory_order_relaxed);
        publishedTotal[j].store (total[j], std::memory_order_relaxed);
    }

    publishedReference.store (referenceSeen, std::memory_order_relaxed);

    const size_t pushed = ring.pushFrom ((size_t) n, [outLeft, outRight] (size_t k) { return Pair { outLeft[k], outRight[k] }; });

    if (pushed < (size_t) n)
        droppedPairs.fetch_add ((long long) ((size_t) n - pushed), std::memory_order_relaxed);
}

//==============================================================================
void vxStereoMeter::designBands (double rate) noexcept
{
    bandRate = rate;

    // Linkwitz-Riley crossovers of the fourth order: two equal second-order
    // Butterworth sections (Q = 1/sqrt 2) each, bilinear transform with the
    // usual prewarping. Low band: low-pass at 150 Hz; high band: high-pass at
    // 2 kHz; middle band: high-pass at 150 Hz then low-pass at 2 kHz.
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
            lowPass[c][s] = design (lowEdgeHz, false);
            midHigh[c][s] = design (lowEdgeHz, true);
            midLow[c][s] = design (highEdgeHz, false);
            highPass[c][s] = design (highEdgeHz, true);
        }
    }
}

int vxStereoMeter::poll (Pair* points, int maxPoints) noexcept
{
    const double rate = sampleRate.load (std::memory_order_relaxed);

    if (rate != bandRate)
        designBands (rate);

    int written = 0;

    for (;;)
    {
        const auto got = (int) ring.pop (scratch, std::size (scratch));

        if (got == 0)
            break;

        double energy[6] {};

        for (int i = 0; i < got; ++i)
        {
            const Pair p = scratch[i];

            for (int c = 0; c < 2; ++c)
            {
                const double x = c == 0 ? (double) p.left : (double) p.right;
                const double low = lowPass[c][1].process (lowPass[c][0].process (x));
                const double mid = midLow[c][1].process (midLow[c][0].process (midHigh[c][1].process (midHigh[c][0].process (x))));
                const double high = highPass[c][1].process (highPass[c][0].process (x));
                energy[c] += low * low;
                energy[2 + c] += mid * mid;
                energy[4 + c] += high * high;
            }

            if (goniometerPhase == 0 && written < maxPoints)
                points[written++] = p;

            goniometerPhase = (goniometerPhase + 1) % goniometerStride;
        }

        const double alpha = averagingWeight (got, rate);

        for (int b = 0; b < 6; ++b)
        {
            bandSmoothed[b] += alpha * (energy[b] / got - bandSmoothed[b]);
            bandTotal[b] += energy[b];
        }
    }

    return written;
}

//==============================================================================
vxStereoFigures vxStereoMeter::figuresFrom (const double* sums, double count, bool hasReference, const double* bands)
{
    vxStereoFigures f;
    const double ll = sums[sumLL], rr = sums[sumRR], lr = sums[sumLR];

    f.correlation = (ll > 0.0 && rr > 0.0) ? (float) std::clamp (lr / std::sqrt (ll * rr), -1.0, 1.0) : 0.0f;

    const double n = count > 0.0 ? count : 1.0;
    f.midDb = (float) levelDb ((ll + 2.0 * lr + rr) / (4.0 * n));
    f.sideDb = (float) levelDb ((ll - 2.0 * lr + rr) / (4.0 * n));

    if (! hasReference)
        f.monoSumChangeDb = std::numeric_limits<float>::quiet_NaN();
    else if (sums[sumRef] > 0.0)
        f.monoSumChangeDb = (float) levelDb (sums[sumDD] / sums[sumRef]);
    else
        f.monoSumChangeDb = sums[sumDD] > 0.0 ? -floorDb : floorDb;

    // Band balance: a band silent on both sides is balanced.
    for (int b = 0; b < 3; ++b)
    {
        const double left = bands[2 * b], right = bands[2 * b + 1];
        constexpr double silent = 1.0e-30;

        if (left <= silent && right <= silent)
            f.bandBalanceDb[b] = 0.0f;
        else
            f.bandBalanceDb[b] = (float) std::clamp (10.0 * std::log10 (std::max (left, silent) / std::max (right, silent)),
                                                     (double) floorDb, (double) -floorDb);
    }

    return f;
}

vxStereoFigures vxStereoMeter::figures() const noexcept
{
    double sums[numSums];

    for (int j = 0; j < numSums; ++j)
        sums[j] = publishedSmoothed[j].load (std::memory_order_relaxed);

    return figuresFrom (sums, 1.0, publishedReference.load (std::memory_order_relaxed), bandSmoothed);
}

vxStereoFigures vxStereoMeter::wholeStream() const noexcept
{
    double sums[numSums];

    for (int j = 0; j < numSums; ++j)
        sums[j] = publishedTotal[j].load (std::memory_order_relaxed);

    return figuresFrom (sums, sums[sumCount], publishedReference.load (std::memory_order_relaxed), bandTotal);
}
