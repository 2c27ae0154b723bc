#include "vxGainCurveHandover.h"
#include "vxRoraza.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <thread>
#include <vector>

namespace
{
    constexpr int N = 1024;
    constexpr int B = 512;
    constexpr double pi = 3.14159265358979323846;

    /** x[n] e^(-i 2 pi k n / N) summed over n, divided by the length. */
    std::complex<double> projection (const std::vector<float>& x, int k)
    {
        std::complex<double> sum;

        for (size_t n = 0; n < x.size(); ++n)
            sum += (double) x[n] * std::polar (1.0, -2.0 * pi * k * (double) (n % N) / N);

        return sum / (double) x.size();
    }
}

// A cosine at the centre of bin k through the engine with a still shape. Over
// a whole number of frames the output's component at the cosine's frequency
// is exactly the gain of bin k times the input's, one block later: the zero-
// padded block leaks the tone into the odd neighbours only, whose share of
// the overlap-added output lies at other frequencies, and the mirrored
// negative frequency lands on the tone with the block's spectrum at an even
// offset, which is zero. So the curves must match what the filters do to
// rounding, gain sign included (strong mode has negative gains).
TEST (GainCurves, AreWhatTheFiltersDoToATone)
{
    struct Row { float shapeX, depth, strong; int bin; float focus = 0.0f; };
    const Row rows[] = {
        { 20.0f, 3.33f, 0.0f, 5 },
        { 20.0f, 3.33f, 0.0f, 40 },
        { 12.0f, 1.5f,  0.0f, 301 },
        { 44.0f, 1.1f,  1.0f, 17 },   // strong: gains from -0.8 to 2.8
        { 44.0f, 1.1f,  1.0f, 200 },
        { 4.0f,  1.0f,  1.0f, 511 },
        { 44.0f, 1.1f,  1.0f, 12, 400.0f }, // 517 Hz, inside the focus's fade (400 to 800 Hz)
        { 20.0f, 1.0f,  0.0f, 6, 200.0f },  // 258 Hz, inside it too (200 to 400 Hz)
        { 20.0f, 1.0f,  0.0f, 40, 200.0f }, // far above it
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("shape " + std::to_string (row.shapeX) + ", depth " + std::to_string (row.depth)
                      + ", strong " + std::to_string (row.strong) + ", bin " + std::to_string (row.bin)
                      + ", focus " + std::to_string (row.focus));

        vxRoraza engine (N, B);
        engine.createShape (row.shapeX);
        engine.setImageDepth (row.depth);
        engine.setStrongMode (row.strong);
        engine.setSweep (0.0f);
        engine.setLowFocus (row.focus);

        const int warmUp = 4, measured = 16;
        std::vector<float> input ((size_t) (warmUp + measured) * B);

        for (size_t n = 0; n < input.size(); ++n)
            input[n] = (float) (0.5 * std::cos (2.0 * pi * row.bin * (double) (n % N) / N));

        std::vector<float> outLeft (input.size()), outRight (input.size());

        for (size_t at = 0; at < input.size(); at += B)
        {
            engine.vxOutL1 (input.data() + at, outLeft.data() + at);
            engine.vxOutL2 (input.data() + at, outRight.data() + at);
        }

        float left[N / 2 + 1], right[N / 2 + 1];
        engine.getGainCurves (left, right, N / 2 + 1);

        const auto tail = [&] (const std::vector<float>& x) { return std::vector<float> (x.begin() + warmUp * B, x.end()); };
        const auto in = projection (tail (input), row.bin);

        // One block of latency: e^(-i 2 pi k 512 / 1024) = (-1)^k.
        const double delay = row.bin % 2 == 0 ? 1.0 : -1.0;
        const auto gainLeft = projection (tail (outLeft), row.bin) / in * delay;
        const auto gainRight = projection (tail (outRight), row.bin) / in * delay;

        EXPECT_NEAR (gainLeft.real(), left[row.bin], 2.0e-5);
        EXPECT_NEAR (gainLeft.imag(), 0.0, 2.0e-5);
        EXPECT_NEAR (gainRight.real(), right[row.bin], 2.0e-5);
        EXPECT_NEAR (gainRight.imag(), 0.0, 2.0e-5);
        EXPECT_GT (std::abs (left[row.bin] - 1.0f), 1.0e-3f) << "the row should test a bin the shape moves";
    }
}

TEST (GainCurveHandover, ReaderGetsTheNewestCompleteSet)
{
    // Steps: 'p' publishes the next set (left[0] = its number), 'f' fetches;
    // after each step the reader holds the set given (0: none yet).
    struct Row { const char* steps; float held; bool lastFetchGotOne; };
    const Row rows[] = {
        { "f",      0.0f, false },
        { "pf",     1.0f, true },
        { "ppf",    2.0f, true },
        { "pff",    1.0f, false },   // nothing new: the reader keeps what it has
        { "pfpppf", 4.0f, true },
        { "pfpf",   2.0f, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.steps);
        vxGainCurveHandover handover;
        float next = 1.0f;
        bool got = false;

        for (const char* step = row.steps; *step != 0; ++step)
        {
            if (*step == 'p')
            {
                auto& set = handover.beginWrite();
                set.numBins = 1;
                set.left[0] = set.right[0] = next++;
                handover.publish();
            }
            else
            {
                got = handover.fetch();
            }
        }

        EXPECT_EQ (got, row.lastFetchGotOne);
        EXPECT_EQ (handover.latest().serial, (std::uint64_t) row.held);

        if (row.held > 0.0f)
        {
            EXPECT_EQ (handover.latest().left[0], row.held);
        }
    }

    // discard(): what waited is gone; only a later set is fetched.
    vxGainCurveHandover handover;
    handover.beginWrite().left[0] = 1.0f;
    handover.publish();
    handover.discard();
    EXPECT_EQ (handover.latest().serial, 0u);
    EXPECT_FALSE (handover.fetch());
    handover.beginWrite().left[0] = 2.0f;
    handover.publish();
    EXPECT_TRUE (handover.fetch());
    EXPECT_EQ (handover.latest().left[0], 2.0f);
}

// A writer thread publishes sets whose every gain is its serial; the reader
// must never see a set mixing two publications, nor go back in time.
TEST (GainCurveHandover, SetsArriveWholeAcrossThreads)
{
    vxGainCurveHandover handover;
    std::atomic<bool> done { false };
    constexpr int sets = 20000;

    std::thread writer ([&]
    {
        for (int i = 1; i <= sets; ++i)
        {
            auto& set = handover.beginWrite();
            set.numBins = vxGainCurveHandover::maxBins;

            for (int k = 0; k < set.numBins; ++k)
                set.left[k] = set.right[k] = (float) i;

            handover.publish();
        }

        done = true;
    });

    std::uint64_t last = 0;
    bool whole = true, ordered = true;

    for (;;)
    {
        const bool finished = done;

        if (! handover.fetch())
        {
            if (finished)
                break;

            continue;
        }

        const auto& set = handover.latest();
        ordered = ordered && set.serial > last;
        last = set.serial;

        for (int k = 0; k < set.numBins; ++k)
            whole = whole && set.left[k] == (float) set.serial && set.right[k] == (float) set.serial;
    }

    writer.join();
    EXPECT_TRUE (whole);
    EXPECT_TRUE (ordered);
    EXPECT_EQ (handover.latest().serial, (std::uint64_t) sets);
}
