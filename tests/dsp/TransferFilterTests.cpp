#include "vxSTR.h"
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    constexpr int N = 1024;
    constexpr int B = 512;
    constexpr int O = N - B;
    constexpr int h = O / 2;

    /** Runs a stream through a fresh transfer block by block and returns the
        output stream (same length, a multiple of B). */
    std::vector<float> filterStream (const std::vector<float>& input, const std::vector<float>& shape,
                                     float depthRatio, int shift)
    {
        vxSTR str (N, B, O);
        std::vector<float> output (input);

        for (size_t start = 0; start + B <= output.size(); start += B)
            str.vxTF_MB_FL (output.data() + start, shape.data(), depthRatio, shift);

        return output;
    }

    std::vector<float> constantShape (float c) { return std::vector<float> (N, c); }

    std::vector<float> sineShape (double periodsPerFrame)
    {
        std::vector<float> shape (N);

        for (int i = 0; i < N; ++i)
            shape[(size_t) i] = (float) std::sin (2.0 * M_PI * periodsPerFrame * i / N);

        return shape;
    }

    /** Straightforward double-precision model of the same filter: every frame
        is circularly convolved with the zero-phase impulse response of the
        gains of bins 0..N/2 (mirrored onto the negative frequencies), then
        the frames are summed at their place in time. */
    std::vector<double> referenceStream (const std::vector<float>& input, const std::vector<float>& shape,
                                         float depthRatio, int shift)
    {
        std::vector<double> gain (N);

        for (int k = 0; k <= N / 2; ++k)
        {
            const float product = shape[(size_t) ((k + shift) % N)] * depthRatio;
            gain[(size_t) k] = 1.0 - (double) product;
            gain[(size_t) ((N - k) % N)] = gain[(size_t) k];
        }

        std::vector<double> response (N);

        for (int n = 0; n < N; ++n)
        {
            double sum = 0.0;

            for (int k = 0; k < N; ++k)
                sum += gain[(size_t) k] * std::cos (2.0 * M_PI * (double) ((k * n) % N) / N);

            response[(size_t) n] = sum / N;
        }

        // Absolute time t is stored at index t + h so that frame 0 fits.
        std::vector<double> timeline (input.size() + N, 0.0);
        std::vector<double> frame (N);

        for (size_t block = 0; block * B < input.size(); ++block)
        {
            std::fill (frame.begin(), frame.end(), 0.0);

            for (int i = 0; i < B; ++i)
                frame[(size_t) (h + i)] = input[block * B + (size_t) i];

            for (int n = 0; n < N; ++n)
            {
                double y = 0.0;

                for (int m = h; m < h + B; ++m)
                    y += frame[(size_t) m] * response[(size_t) ((n - m + N) % N)];

                timeline[block * B + (size_t) n] += y; // time block*B + n - h, stored at +h
            }
        }

        // The output of the call for block t holds times B(t-1) .. Bt-1.
        std::vector<double> output (input.size(), 0.0);

        for (size_t i = B - h; i < input.size(); ++i)
            output[i] = timeline[i + h - B];

        return output;
    }
}

TEST (SpectralTransfer, ZeroDepthDelaysByOneBlock)
{
    const auto input = vxtest::noise (8 * B, 3u);
    const auto output = filterStream (input, sineShape (7.0), 0.0f, 100);

    // Unchanged within single-precision rounding: a 1024-point round trip
    // leaves errors of a few tens of ulps at full scale, and the zero padding
    // before the first block comes back as rounding noise, not exact zeros.
    for (int i = 0; i < B; ++i)
        ASSERT_NEAR (output[(size_t) i], 0.0f, 1.0e-5f) << "sample " << i;

    for (size_t i = B; i < output.size(); ++i)
        ASSERT_NEAR (output[i], input[i - B], 1.0e-5f) << "sample " << i;
}

TEST (SpectralTransfer, ConstantShapeScalesAndNegativeGainsInvert)
{
    struct Case { float c, depthRatio; };
    const Case cases[] = { { 0.5f, 1.0f }, { 1.0f, 0.25f }, { -0.5f, 2.0f }, { 1.0f, 2.0f }, { 1.0f, 3.0f } };

    const auto input = vxtest::noise (6 * B, 5u);

    for (const auto& c : cases)
    {
        const auto output = filterStream (input, constantShape (c.c), c.depthRatio, 0);
        const float gain = 1.0f - c.c * c.depthRatio; // negative for the last two rows: inverted

        for (size_t i = B; i < output.size(); ++i)
            ASSERT_NEAR (output[i], gain * input[i - B], 1.0e-5f * std::max (1.0f, std::abs (gain))) << "c = " << c.c << ", depthRatio = " << c.depthRatio << ", sample " << i;
    }
}

TEST (SpectralTransfer, ShiftByTheFrameLengthEqualsNoShift)
{
    const auto input = vxtest::noise (6 * B, 7u);
    const auto shape = sineShape (13.3);
    const auto unshifted = filterStream (input, shape, 0.8f, 0);
    const auto shifted = filterStream (input, shape, 0.8f, N);

    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (vxtest::bitsOf (unshifted[i]), vxtest::bitsOf (shifted[i])) << "sample " << i;
}

TEST (SpectralTransfer, LongStreamMatchesDoublePrecisionCircularFiltering)
{
    // Tolerance: a forward and an inverse 1024-point transform in single
    // precision, whose twiddle recurrence drifts by up to a few hundred ulps
    // in the late stages, with gains up to 2.3 and each output sample the sum
    // of two frames. The worst error measured over these cases is 1.4e-5; the
    // bound leaves a factor of 3.5 and still rejects any wrong bin, shift,
    // sign or frame placement, which give errors of order 0.1.
    struct Case { double periods; float depthRatio; int shift; };
    const Case cases[] = { { 13.3, 0.8f, 0 }, { 40.0, 1.3f, 1 }, { 3.7, 0.5f, 517 }, { 25.55, 1.0f, 1023 } };

    const auto input = vxtest::noise (16 * B, 9u);

    for (const auto& c : cases)
    {
        const auto shape = sineShape (c.periods);
        const auto output = filterStream (input, shape, c.depthRatio, c.shift);
        const auto expected = referenceStream (input, shape, c.depthRatio, c.shift);

        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (output[i], expected[i], 5.0e-5) << "shift " << c.shift << ", sample " << i;
    }
}

TEST (SpectralTransfer, ImpulseRingsOnBothSidesWithinItsFrame)
{
    std::vector<float> input (4 * B, 0.0f);
    const int impulseAt = B + 100; // in the second block
    input[(size_t) impulseAt] = 1.0f;

    const auto output = filterStream (input, sineShape (9.0), 0.9f, 0);
    const int delayed = impulseAt + B;

    // A gain of 9 periods over the 1024 bins puts echoes about 1024 / 9 = 114
    // samples on both sides of the impulse.
    float before = 0.0f, after = 0.0f;

    for (int i = 1; i < 200; ++i)
    {
        before = std::max (before, std::abs (output[(size_t) (delayed - i)]));
        after = std::max (after, std::abs (output[(size_t) (delayed + i)]));
    }

    EXPECT_GT (before, 0.1f);
    EXPECT_GT (after, 0.1f);

    // The frame of the second block spans stream times B - h .. B - h + N - 1,
    // so nothing leaves before B - h + B or after B - h + N - 1 + B.
    for (size_t i = 0; i < output.size(); ++i)
    {
        const int t = (int) i - B;

        if (t < B - h || t > B - h + N - 1)
        {
            ASSERT_EQ (output[i], 0.0f) << "sample " << i;
        }
    }
}

TEST (SpectralTransfer, ClearForgetsTheTail)
{
    vxSTR str (N, B, O);
    const auto shape = sineShape (5.0);
    auto block = vxtest::noise (B, 13u);
    str.vxTF_MB_FL (block.data(), shape.data(), 1.0f, 3);

    str.clear();

    std::vector<float> silence (B, 0.0f);
    str.vxTF_MB_FL (silence.data(), shape.data(), 1.0f, 3);

    for (int i = 0; i < B; ++i)
        ASSERT_EQ (silence[(size_t) i], 0.0f) << "sample " << i;
}
