#include "vxStereoMeter.h"
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr double rate = 44100.0;
    constexpr double twoPi = 2.0 * M_PI;

    std::vector<float> sine (size_t length, double hz, double amplitude)
    {
        std::vector<float> v (length);

        for (size_t i = 0; i < length; ++i)
            v[i] = (float) (amplitude * std::sin (twoPi * hz * (double) i / rate));

        return v;
    }

    std::vector<float> scaled (const std::vector<float>& x, float factor)
    {
        std::vector<float> v (x);

        for (auto& s : v)
            s *= factor;

        return v;
    }

    /** Feeds the pairs in runs of an odd length (as hosts cut them), polling
        after every run as a reader would; the input pointers may be null. */
    void feed (vxStereoMeter& meter, const std::vector<float>& left, const std::vector<float>& right,
               const float* inLeft = nullptr, const float* inRight = nullptr, float gain = 1.0f)
    {
        constexpr int run = 317;

        for (size_t at = 0; at < left.size(); at += run)
        {
            const int n = (int) std::min<size_t> (run, left.size() - at);
            meter.vxMeasure (left.data() + at, right.data() + at,
                             inLeft != nullptr ? inLeft + at : nullptr, inRight != nullptr ? inRight + at : nullptr, gain, n);
            meter.poll (nullptr, 0);
        }
    }

    double dB (double meanSquare) { return 10.0 * std::log10 (meanSquare); }
}

// Correlation and mid and side levels of pairs with a known relation, from the
// exponential averages after 2 s (about seven time constants) and over the
// whole stream. Two independent noises: the averaged product of N
// independent pairs has a relative spread of 1/sqrt N, and an exponential
// average of time constant tau weighs like N = 2 tau fs = 26460 pairs, so
// 0.0061; the tolerance is five times that. The whole stream (88200 pairs)
// is tighter still. The mean square of uniform noise spreads by
// sqrt (0.8 / N) relative, 0.024 dB for the average: 0.15 dB allowed.
TEST (StereoMeter, CorrelationAndLevelsOfKnownPairs)
{
    const size_t length = 2 * (size_t) rate;
    const auto tone = sine (length, 997.0, 0.5);       // mean square 0.125
    const auto noiseA = vxtest::noise (length, 1u);    // uniform: mean square 1/3
    const auto noiseB = vxtest::noise (length, 2u);
    const std::vector<float> silence (length, 0.0f);
    const double floor = vxStereoMeter::floorDb;

    struct Row
    {
        std::string what;
        const std::vector<float> left, right;
        double correlation, tolerance, midDb, sideDb, levelTolerance;
    };

    const Row rows[] = {
        { "mono tone",               tone, tone,             1.0,  1.0e-6, dB (0.125), floor, 0.01 },
        { "polarity-inverted tone",  tone, scaled (tone, -1.0f), -1.0, 1.0e-6, floor, dB (0.125), 0.01 },
        { "independent noises",      noiseA, noiseB,         0.0,  0.031,  dB (1.0 / 6.0), dB (1.0 / 6.0), 0.15 },
        { "left only",               tone, silence,          0.0,  0.0,    dB (0.125 / 4.0), dB (0.125 / 4.0), 0.01 },
        { "silence",                 silence, silence,       0.0,  0.0,    floor, floor, 0.0 },
    };

    for (const auto& row : rows)
    {
        vxStereoMeter meter;
        meter.setSampleRate (rate);
        feed (meter, row.left, row.right);

        for (const auto& [which, f] : { std::pair { "averaged", meter.figures() }, std::pair { "whole stream", meter.wholeStream() } })
        {
            SCOPED_TRACE (row.what + ", " + which);
            EXPECT_NEAR (f.correlation, row.correlation, row.tolerance);
            EXPECT_NEAR (f.midDb, row.midDb, row.levelTolerance);
            EXPECT_NEAR (f.sideDb, row.sideDb, row.levelTolerance);
            EXPECT_TRUE (std::isnan (f.monoSumChangeDb)) << "no input was given";
        }
    }
}

// The mono-sum change against the input: an output that moves a mono input
// between the sides but keeps their sum reads the floor, whatever the gain;
// an output whose mid is the input's times (1 + c) reads 20 log10 |c|.
TEST (StereoMeter, MonoSumChange)
{
    const size_t length = (size_t) rate;
    const auto x = vxtest::noise (length, 3u);

    struct Row
    {
        std::string what;
        float gain;
        std::function<std::pair<float, float> (float, size_t)> output;   // from the input sample and its index
        double expectedDb;
    };

    const Row rows[] = {
        { "passed through",              1.0f,  [] (float s, size_t) { return std::pair { s, s }; }, vxStereoMeter::floorDb },
        { "panned, sum kept",            0.5f,  [] (float s, size_t) { return std::pair { 0.5f * s * 1.5f, 0.5f * s * 0.5f }; }, vxStereoMeter::floorDb },
        { "moved per sample, sum kept",  1.41f, [] (float s, size_t i) { const float h = (float) (i % 7) / 7.0f;
                                                                      return std::pair { 1.41f * s * (1.0f + h), 1.41f * s * (1.0f - h) }; },
                                                                      vxStereoMeter::floorDb },
        { "mid up by 10 %",              1.0f,  [] (float s, size_t) { return std::pair { 1.1f * s, 1.1f * s }; }, 20.0 * std::log10 (0.1) },
        { "one side lost",               1.0f,  [] (float s, size_t) { return std::pair { s, 0.0f }; }, 20.0 * std::log10 (0.5) },
        { "polarity of one side flipped", 0.7f, [] (float s, size_t) { return std::pair { 0.7f * s, -0.7f * s }; }, 0.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        std::vector<float> left (length), right (length);

        for (size_t i = 0; i < length; ++i)
            std::tie (left[i], right[i]) = row.output (x[i], i);

        vxStereoMeter meter;
        meter.setSampleRate (rate);
        feed (meter, left, right, x.data(), x.data(), row.gain);

        for (const auto& f : { meter.figures(), meter.wholeStream() })
        {
            if (row.expectedDb == vxStereoMeter::floorDb)
                EXPECT_EQ (f.monoSumChangeDb, vxStereoMeter::floorDb);
            else
                EXPECT_NEAR (f.monoSumChangeDb, row.expectedDb, 0.01);
        }
    }
}

// The balance in each band of a sum of three tones, one per band, each with
// its own left/right level difference (the tones lie well inside their band,
// where the fourth-order crossovers of the other bands pass less than -40 dB).
TEST (StereoMeter, BandBalanceReadsAKnownTiltPerBand)
{
    const size_t length = 3 * (size_t) rate;
    const double tones[3] = { 50.0, 700.0, 7000.0 };
    const double tilts[][3] = { { 6.0, -4.5, 2.0 }, { 0.0, 9.0, -9.0 }, { -12.0, 0.0, 3.0 } };

    for (const auto& tilt : tilts)
    {
        SCOPED_TRACE ("tilts " + std::to_string (tilt[0]) + ", " + std::to_string (tilt[1]) + ", " + std::to_string (tilt[2]));
        std::vector<float> left (length, 0.0f), right (length, 0.0f);

        for (int b = 0; b < 3; ++b)
        {
            // Left louder by tilt dB, split evenly around a common level.
            const double l = 0.2 * std::pow (10.0, tilt[b] / 40.0), r = 0.2 * std::pow (10.0, -tilt[b] / 40.0);

            for (size_t i = 0; i < length; ++i)
            {
                const double s = std::sin (twoPi * tones[b] * (double) i / rate + b);
                left[i] += (float) (l * s);
                right[i] += (float) (r * s);
            }
        }

        vxStereoMeter meter;
        meter.setSampleRate (rate);
        feed (meter, left, right);

        for (int b = 0; b < 3; ++b)
        {
            EXPECT_NEAR (meter.figures().bandBalanceDb[b], tilt[b], 0.5) << "band " << b << ", averaged";
            EXPECT_NEAR (meter.wholeStream().bandBalanceDb[b], tilt[b], 0.5) << "band " << b << ", whole stream";
        }
    }
}

// What has nothing to measure says so: a silent side leaves no correlation, a
// band that only catches the skirt of a neighbour's tone has no signal of
// its own (an 80 Hz tone leaks into the 150 Hz - 2 kHz band at -22 dB through
// the fourth-order crossover and would show its balance there), and a
// silent input and output leave no mono-sum change. Both the averaged and
// the whole-stream figures.
TEST (StereoMeter, FiguresWithNothingToMeasureSaySo)
{
    const size_t length = 2 * (size_t) rate;
    const std::vector<float> silence (length, 0.0f);
    const auto tone = [length] (double hz) { return sine (length, hz, 0.5); };
    const auto noise = vxtest::noise (length, 4u);

    struct Row
    {
        std::string what;
        std::vector<float> left, right;
        bool leftSignal, rightSignal;
        bool bands[3];
        double lowBalance;    // checked where the low band has a signal
    };

    const Row rows[] = {
        { "silence",                  silence, silence,                      false, false, { false, false, false }, 0.0 },
        { "80 Hz, left 6 dB louder",  tone (80.0), scaled (tone (80.0), 0.5f), true, true, { true, false, false }, 6.02 },
        { "1 kHz, both",              tone (1000.0), tone (1000.0),          true,  true,  { false, true, false }, 0.0 },
        { "7 kHz, right only",        silence, tone (7000.0),                false, true,  { false, false, true }, 0.0 },
        { "60 Hz, left only",         tone (60.0), silence,                  true,  false, { true, false, false }, 90.0 },
        { "noise",                    noise, scaled (noise, 0.9f),           true,  true,  { true, true, true }, 0.92 },
        { "far below the floor",      scaled (noise, 1.0e-5f), scaled (noise, 1.0e-5f), false, false, { false, false, false }, 0.0 },
    };

    for (const auto& row : rows)
    {
        vxStereoMeter meter;
        meter.setSampleRate (rate);
        feed (meter, row.left, row.right, row.left.data(), row.right.data());

        for (const auto& [which, f] : { std::pair { "averaged", meter.figures() }, std::pair { "whole stream", meter.wholeStream() } })
        {
            SCOPED_TRACE (row.what + ", " + which);
            EXPECT_EQ (f.leftHasSignal, row.leftSignal);
            EXPECT_EQ (f.rightHasSignal, row.rightSignal);
            EXPECT_EQ (f.isSilent(), ! row.leftSignal && ! row.rightSignal);
            EXPECT_EQ (f.hasCorrelation(), row.leftSignal && row.rightSignal);

            for (int b = 0; b < 3; ++b)
            {
                EXPECT_EQ (f.bandHasSignal[b], row.bands[b]) << "band " << b;

                if (! row.bands[b])
                {
                    EXPECT_EQ (f.bandBalanceDb[b], 0.0f) << "band " << b;
                }
            }

            if (row.bands[0])
            {
                EXPECT_NEAR (f.bandBalanceDb[0], row.lowBalance, 0.1);
            }

            // Output = input: the mono sum is kept, unless there is nothing.
            if (f.isSilent())
            {
                EXPECT_TRUE (std::isnan (f.monoSumChangeDb));
            }
            else
            {
                EXPECT_EQ (f.monoSumChangeDb, vxStereoMeter::floorDb);
            }
        }
    }
}

// A frame holding a NaN or an infinity is counted and left out: the figures
// are those of the other frames, and the filters go on working after it (a
// NaN inside a recursion would stay there for good).
TEST (StereoMeter, NonFiniteFramesAreCountedAndLeftOut)
{
    const size_t length = 2 * (size_t) rate;
    auto left = sine (length, 700.0, 0.5), right = scaled (left, 0.5f);
    const auto cleanLeft = left, cleanRight = right;

    const size_t bad[] = { 10, 1000, 44100, 50000 };
    left[bad[0]] = std::numeric_limits<float>::quiet_NaN();
    right[bad[1]] = std::numeric_limits<float>::infinity();
    left[bad[2]] = -std::numeric_limits<float>::infinity();
    left[bad[3]] = right[bad[3]] = std::numeric_limits<float>::quiet_NaN();

    vxStereoMeter meter, clean;
    meter.setSampleRate (rate);
    clean.setSampleRate (rate);
    feed (meter, left, right);
    feed (clean, cleanLeft, cleanRight);

    const auto f = meter.wholeStream(), g = clean.wholeStream();
    EXPECT_EQ (f.nonFiniteFrames, (long long) std::size (bad));
    EXPECT_EQ (g.nonFiniteFrames, 0);
    EXPECT_NEAR (f.correlation, 1.0, 1.0e-6);
    EXPECT_NEAR (f.midDb, g.midDb, 0.01);
    EXPECT_NEAR (f.sideDb, g.sideDb, 0.01);
    EXPECT_TRUE (f.bandHasSignal[1]);
    EXPECT_NEAR (f.bandBalanceDb[1], 6.02, 0.05);
    EXPECT_NEAR (meter.figures().bandBalanceDb[1], 6.02, 0.05) << "the averages recover";
}

// The goniometer stream: every goniometerStride-th pair, oldest first; what
// the ring cannot hold while nobody polls is dropped and counted.
TEST (StereoMeter, GoniometerPointsAndDroppedPairs)
{
    const int n = 3 * vxStereoMeter::ringFrames;
    std::vector<float> left (n), right (n);

    for (int i = 0; i < n; ++i)
    {
        left[(size_t) i] = (float) i;
        right[(size_t) i] = -(float) i;
    }

    vxStereoMeter meter;

    for (int at = 0; at < n; at += 500)
        meter.vxMeasure (left.data() + at, right.data() + at, nullptr, nullptr, 1.0f, std::min (500, n - at));

    EXPECT_EQ (meter.getDroppedFrames(), n - vxStereoMeter::ringFrames);

    std::vector<vxStereoMeter::Pair> points (vxStereoMeter::ringFrames);
    const int got = meter.poll (points.data(), (int) points.size());
    ASSERT_EQ (got, vxStereoMeter::ringFrames / vxStereoMeter::goniometerStride);

    for (int k = 0; k < got; ++k)
    {
        ASSERT_EQ (points[(size_t) k].left, (float) (k * vxStereoMeter::goniometerStride)) << "point " << k;
        ASSERT_EQ (points[(size_t) k].right, -(float) (k * vxStereoMeter::goniometerStride)) << "point " << k;
    }

    EXPECT_EQ (meter.poll (points.data(), (int) points.size()), 0) << "the ring is empty after a poll";
}

// A meter that is not listening takes nothing from the producer, and takes
// up again where it is turned back on.
TEST (StereoMeter, NotListeningTakesNothing)
{
    std::vector<float> left (1000, 0.5f), right (1000, -0.25f);
    vxStereoMeter meter;
    meter.setListening (false);
    meter.vxMeasure (left.data(), right.data(), left.data(), right.data(), 1.0f, 1000);

    vxStereoMeter::Pair points[1000];
    EXPECT_EQ (meter.poll (points, 1000), 0);
    EXPECT_EQ (meter.wholeStream().midDb, vxStereoMeter::floorDb);
    EXPECT_EQ (meter.getDroppedFrames(), 0);

    meter.setListening (true);
    meter.vxMeasure (left.data(), right.data(), left.data(), right.data(), 1.0f, 1000);
    EXPECT_EQ (meter.poll (points, 1000), 1000 / vxStereoMeter::goniometerStride);
    EXPECT_EQ (points[0].left, 0.5f);
}

// A producer faster than real time (an offline render with the window open)
// refills the ring while the reader empties it: each reader call takes at
// most a ring's worth and returns, the rest waits for the next call.
TEST (StereoMeter, AReaderTakesAtMostARingPerCall)
{
    vxStereoMeter meter;
    meter.setSampleRate (rate);
    meter.setListening (true);
    std::atomic<bool> stop { false };

    std::thread producer ([&]
    {
        const std::vector<float> left (512, 0.25f), right (512, -0.25f);

        while (! stop)
            meter.vxMeasure (left.data(), right.data(), nullptr, nullptr, 1.0f, 512);
    });

    // Until the producer has filled the ring once.
    while (meter.getDroppedFrames() == 0)
        std::this_thread::yield();

    int largest = 0;
    vxStereoMeter::Pair points[64];

    for (int i = 0; i < 200; ++i)
    {
        largest = std::max (largest, meter.skipPending());
        meter.poll (points, 64);
    }

    stop = true;
    producer.join();
    EXPECT_LE (largest, vxStereoMeter::ringFrames);
    EXPECT_GT (largest, 0);
}

// The producer's blocks against the copying way in: the same frames played
// in blocks (output before its gain, the gain changing between runs inside a
// block, the input known only from a frame on in the first block) give
// exactly the figures, goniometer points and non-finite count that
// vxMeasure() gives for the played samples and the reference it computes.
TEST (StereoMeter, BlocksGiveWhatTheCopiesGive)
{
    constexpr int blocks = 6, n = vxStereoMeter::blockFrames;
    const auto outLeft = vxtest::noise (blocks * n, 31u), outRight = vxtest::noise (blocks * n, 32u);
    const auto inLeft = vxtest::noise (blocks * n, 33u), inRight = vxtest::noise (blocks * n, 34u);
    const int runs[] = { 1, 63, 136, 100, 212 };  // one block's runs, 512 frames
    const float gains[] = { 0.5f, 0.5f, 2.0f, 1.25f, 0.5f };
    constexpr int referenceFrom = 200;            // in the first block

    vxStereoMeter copies, inPlace;
    copies.setListening (true);
    inPlace.setListening (true);
    std::vector<vxStereoMeter::Pair> copiedPoints, blockPoints;
    vxStereoMeter::Pair points[1024];

    for (int b = 0; b < blocks; ++b)
    {
        auto* block = inPlace.beginBlock (b == 0 ? referenceFrom : 0);
        ASSERT_NE (block, nullptr) << "block " << b;
        const size_t base = (size_t) (b * n);
        std::copy_n (outLeft.data() + base, n, block->outLeft);
        std::copy_n (outRight.data() + base, n, block->outRight);

        for (int i = 0; i < n; ++i)
            block->inSum[i] = inLeft[base + (size_t) i] + inRight[base + (size_t) i];

        if (b == 2)
            block->outLeft[7] = std::numeric_limits<float>::quiet_NaN();

        int at = 0;

        for (int r = 0; r < (int) std::size (runs); ++r)
        {
            const float gain = gains[r] * (float) (b + 1);
            float playedLeft[512], playedRight[512];

            for (int i = 0; i < runs[r]; ++i)
            {
                playedLeft[i] = block->outLeft[at + i] * gain;
                playedRight[i] = block->outRight[at + i] * gain;
            }

            const bool known = b > 0 || at >= referenceFrom;
            ASSERT_TRUE (b > 0 || at + runs[r] <= referenceFrom || at >= referenceFrom) << "runs straddle the reference start";
            copies.vxMeasure (playedLeft, playedRight, known ? inLeft.data() + base + at : nullptr,
                              known ? inRight.data() + base + at : nullptr, gain, runs[r]);
            inPlace.publishFrames (*block, at + runs[r], gain);
            at += runs[r];

            const int fromCopies = copies.poll (points, (int) std::size (points));
            copiedPoints.insert (copiedPoints.end(), points, points + fromCopies);
            const int fromBlocks = inPlace.poll (points, (int) std::size (points));
            blockPoints.insert (blockPoints.end(), points, points + fromBlocks);
        }

        inPlace.endBlock (*block);
    }

    ASSERT_EQ (copiedPoints.size(), blockPoints.size());

    for (size_t k = 0; k < copiedPoints.size(); ++k)
    {
        ASSERT_EQ (vxtest::bitsOf (copiedPoints[k].left), vxtest::bitsOf (blockPoints[k].left)) << "point " << k;
        ASSERT_EQ (vxtest::bitsOf (copiedPoints[k].right), vxtest::bitsOf (blockPoints[k].right)) << "point " << k;
    }

    const auto a = copies.wholeStream(), b = inPlace.wholeStream();
    EXPECT_EQ (a.nonFiniteFrames, 1);
    EXPECT_EQ (b.nonFiniteFrames, a.nonFiniteFrames);
    EXPECT_EQ (vxtest::bitsOf (b.correlation), vxtest::bitsOf (a.correlation));
    EXPECT_EQ (vxtest::bitsOf (b.midDb), vxtest::bitsOf (a.midDb));
    EXPECT_EQ (vxtest::bitsOf (b.sideDb), vxtest::bitsOf (a.sideDb));
    EXPECT_EQ (vxtest::bitsOf (b.monoSumChangeDb), vxtest::bitsOf (a.monoSumChangeDb));

    for (int band = 0; band < 3; ++band)
        EXPECT_EQ (vxtest::bitsOf (b.bandBalanceDb[band]), vxtest::bitsOf (a.bandBalanceDb[band])) << "band " << band;

    EXPECT_EQ (vxtest::bitsOf (inPlace.figures().correlation), vxtest::bitsOf (copies.figures().correlation));
}

// A reader that does not poll: the producer gets every block once and then
// none while all wait (their frames counted as dropped); after a poll the
// blocks come back, and a block still open (not ended) stays with the
// producer, its frames measured as they are published.
TEST (StereoMeter, BlocksWaitForTheReader)
{
    constexpr int n = vxStereoMeter::blockFrames;
    vxStereoMeter meter;
    meter.setListening (true);
    std::vector<vxStereoMeter::Block*> taken;

    while (auto* block = meter.beginBlock (0))
    {
        std::fill_n (block->outLeft, n, 0.25f);
        std::fill_n (block->outRight, n, -0.25f);
        taken.push_back (block);
        ASSERT_LE (taken.size(), (size_t) vxStereoMeter::numBlocks);
    }

    EXPECT_EQ (taken.size(), (size_t) vxStereoMeter::numBlocks);
    EXPECT_EQ (meter.getDroppedFrames(), n);

    // All but the last played and ended; the last one half played, open.
    for (size_t k = 0; k + 1 < taken.size(); ++k)
    {
        meter.publishFrames (*taken[k], n, 1.0f);
        meter.endBlock (*taken[k]);
    }

    meter.publishFrames (*taken.back(), n / 2, 1.0f);
    std::vector<vxStereoMeter::Pair> points ((size_t) vxStereoMeter::ringFrames);
    const int got = meter.poll (points.data(), (int) points.size());
    EXPECT_EQ (got, ((vxStereoMeter::numBlocks - 1) * n + n / 2) / vxStereoMeter::goniometerStride);

    // Every ended block is free again; the open one is not.
    int again = 0;

    while (meter.beginBlock (0) != nullptr)
        ++again;

    EXPECT_EQ (again, vxStereoMeter::numBlocks - 1);

    meter.publishFrames (*taken.back(), n, 1.0f);
    EXPECT_EQ (meter.poll (points.data(), (int) points.size()), n / 2 / vxStereoMeter::goniometerStride);
}
