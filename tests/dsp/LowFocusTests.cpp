// The low focus: below its frequency the two channels' gains fade to 1, so
// the low end keeps the image it came with, at every sample rate, in every
// mode, with the mono sum kept and the effect above the focus unchanged.

#include "vxRoraza.h"
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
    constexpr int N = 1024;
    constexpr int B = 512;
    constexpr double pi = 3.14159265358979323846;

    enum class Mode { normal, strong, morph, sweeping };

    const char* nameOf (Mode m)
    {
        switch (m)
        {
            case Mode::normal:   return "normal";
            case Mode::strong:   return "strong";
            case Mode::morph:    return "morph";
            case Mode::sweeping: return "sweeping";
        }

        return "?";
    }

    /** An engine as the processor sets it for a loud program of each mode. */
    void configure (vxRoraza& e, Mode mode, float focusHz)
    {
        e.setImageDepth (1.5f);
        e.createShape (20.0f);
        e.createShape2 (36.0f);
        e.setSweep (mode == Mode::sweeping ? 2000.0f : 0.0f);
        e.setStrongMode (mode == Mode::strong ? 1.0f : 0.0f);
        e.setMorph (mode == Mode::morph ? 1.0f : 0.0f);
        e.setMorphSpeed (1.0f);
        e.setLowFocus (focusHz);
    }

    struct Stereo
    {
        std::vector<float> left, right;
    };

    /** The same mono signal into both channels, through the engine. */
    Stereo run (vxRoraza& e, const std::vector<float>& mono)
    {
        Stereo out { std::vector<float> (mono.size()), std::vector<float> (mono.size()) };

        for (size_t at = 0; at + B <= mono.size(); at += B)
        {
            e.vxOutL1 (mono.data() + at, out.left.data() + at);
            e.vxOutL2 (mono.data() + at, out.right.data() + at);
        }

        return out;
    }

    std::vector<float> tone (double hz, double rate, size_t length)
    {
        std::vector<float> x (length);

        for (size_t n = 0; n < length; ++n)
            x[n] = (float) (0.5 * std::sin (2.0 * pi * hz * (double) n / rate));

        return x;
    }

    double rmsDb (const std::vector<float>& x, size_t from)
    {
        double sum = 0.0;

        for (size_t n = from; n < x.size(); ++n)
            sum += (double) x[n] * (double) x[n];

        return 10.0 * std::log10 (sum / (double) (x.size() - from));
    }
}

TEST (LowFocus, KeepsTheMonoSumInEveryMode)
{
    // L + R must be twice the input one block late, to rounding: the gains
    // 1 - r s w and 1 + r s w still add up to 2.
    const auto mono = vxtest::noise (200 * B, 17u);

    for (float focus : { 0.0f, 40.0f, 120.0f, 400.0f })
    {
        for (Mode mode : { Mode::normal, Mode::strong, Mode::morph, Mode::sweeping })
        {
            vxRoraza engine (N, B);
            configure (engine, mode, focus);
            const auto out = run (engine, mono);

            double error = 0.0, signal = 0.0;

            for (size_t n = 2 * B; n < mono.size(); ++n)
            {
                const double expected = 2.0 * (double) mono[n - B];
                const double sum = (double) out.left[n] + (double) out.right[n];
                error += (sum - expected) * (sum - expected);
                signal += expected * expected;
            }

            EXPECT_LT (10.0 * std::log10 (error / signal), -100.0) << "focus " << focus << " Hz, " << nameOf (mode);
        }
    }
}

TEST (LowFocus, OffLeavesEveryBitAsItWas)
{
    // An engine whose focus was set and switched off again gives the bits of
    // one that never had it, in every mode.
    const auto left = vxtest::noise (60 * B, 3u);
    const auto right = vxtest::noise (60 * B, 4u);

    for (Mode mode : { Mode::normal, Mode::strong, Mode::morph, Mode::sweeping })
    {
        vxRoraza plain (N, B), switched (N, B);
        configure (plain, mode, 0.0f);
        configure (switched, mode, 250.0f);
        switched.setLowFocus (0.0f);

        for (size_t at = 0; at < left.size(); at += B)
        {
            float a[B], b[B], c[B], d[B];
            plain.vxOutL1 (left.data() + at, a);
            plain.vxOutL2 (right.data() + at, b);
            switched.vxOutL1 (left.data() + at, c);
            switched.vxOutL2 (right.data() + at, d);

            for (int i = 0; i < B; ++i)
            {
                ASSERT_EQ (vxtest::bitsOf (a[i]), vxtest::bitsOf (c[i])) << nameOf (mode) << ", sample " << at + (size_t) i;
                ASSERT_EQ (vxtest::bitsOf (b[i]), vxtest::bitsOf (d[i])) << nameOf (mode) << ", sample " << at + (size_t) i;
            }
        }
    }
}

TEST (LowFocus, WeightsFollowTheFrequencyInHertzAtEveryRate)
{
    // The weight of a bin depends on its frequency in hertz: 0 up to the
    // focus, sin^2 of the way (in log frequency) through the fade above it,
    // 1 from the fade's top up. The fade spans an octave, or four bins where
    // the bins are wider than a quarter of the focus.
    const auto expected = [] (double f, double focus, double binWidth)
    {
        const double top = std::max (2.0 * focus, focus + 4.0 * binWidth);

        if (f >= top)
            return 1.0;

        if (f <= focus)
            return 0.0;

        const double s = std::sin (0.5 * pi * std::log (f / focus) / std::log (top / focus));
        return s * s;
    };

    for (float rate : { 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        for (float focus : { 40.0f, 120.0f, 400.0f })
        {
            vxRoraza engine (N, B, rate);
            engine.setLowFocus (focus);
            EXPECT_EQ (engine.getLowFocus(), focus);

            for (int k = 0; k <= N / 2; ++k)
            {
                const double f = (double) k * rate / N;
                ASSERT_NEAR (engine.getLowFocusWeight (k), expected (f, focus, rate / N), 1.0e-6)
                    << "rate " << rate << ", focus " << focus << ", bin " << k << " (" << f << " Hz)";
            }
        }
    }

    // A new rate takes effect when the focus is set again, as the processor
    // does after preparing.
    vxRoraza engine (N, B);
    engine.setLowFocus (200.0f);
    EXPECT_EQ (engine.getLowFocusWeight (10), 1.0f);      // 430.7 Hz at 44.1 kHz: ...
    engine.setSampleRate (22050.0f);
    engine.setLowFocus (200.0f);
    EXPECT_LT (engine.getLowFocusWeight (10), 0.05f);     // ... 215.3 Hz at 22.05 kHz, just above the focus

    for (float off : { 0.0f, -5.0f, std::nanf ("") })
    {
        engine.setLowFocus (off);
        EXPECT_EQ (engine.getLowFocus(), 0.0f);

        for (int k = 0; k <= N / 2; ++k)
            ASSERT_EQ (engine.getLowFocusWeight (k), 1.0f) << "off " << off << ", bin " << k;
    }
}

TEST (LowFocus, CentresTheBassAndLeavesTheHighsAsTheyWere)
{
    // Mono tones below the focus come out at equal levels on both sides;
    // one well above it is imaged as without the focus. At each rate, in
    // each mode. At 96 kHz a bin is 94 Hz wide, so a tone under 100 Hz sits
    // between the first two bins, and the imaging of the bins above reaches
    // it a little more: the row allows 0.5 dB there (0.3 measured).
    struct Row { float rate; float focus; std::vector<double> lows; double tolerance; double high; };
    const Row rows[] = {
        { 44100.0f, 120.0f, { 40.0, 50.0, 60.0, 70.0, 80.0 }, 0.1, 1000.0 },
        { 48000.0f, 120.0f, { 40.0, 50.0, 60.0, 70.0, 80.0 }, 0.1, 1000.0 },
        { 96000.0f, 120.0f, { 40.0, 80.0 }, 0.5, 1000.0 },
        { 44100.0f, 400.0f, { 80.0, 200.0, 300.0 }, 0.1, 2000.0 },
        { 96000.0f, 400.0f, { 120.0, 250.0 }, 0.1, 2000.0 },
    };

    for (const auto& row : rows)
    {
        for (Mode mode : { Mode::normal, Mode::strong, Mode::morph })
        {
            SCOPED_TRACE (std::to_string (row.rate) + " Hz, focus " + std::to_string (row.focus) + ", " + nameOf (mode));
            const size_t length = 120 * B, settled = 8 * B;

            vxRoraza focused (N, B, row.rate), plain (N, B, row.rate);
            configure (focused, mode, row.focus);
            configure (plain, mode, 0.0f);

            for (double low : row.lows)
            {
                vxRoraza engine (N, B, row.rate);
                configure (engine, mode, row.focus);
                const auto bass = run (engine, tone (low, row.rate, length));
                EXPECT_NEAR (rmsDb (bass.left, settled) - rmsDb (bass.right, settled), 0.0, row.tolerance) << low << " Hz";
            }

            const auto highTone = tone (row.high, row.rate, length);
            const auto a = run (focused, highTone);
            const auto b = run (plain, highTone);
            // Levels as amplitudes against the input's (a 0.5 sine): within
            // 0.5 % of it, -46 dB, however deep a side's cut is (at 96 kHz
            // 1 kHz is only ten bins up; 0.27 % measured there).
            const auto amplitude = [] (double db) { return std::pow (10.0, db / 20.0) / (0.5 / std::sqrt (2.0)); };
            EXPECT_NEAR (amplitude (rmsDb (a.left, settled)), amplitude (rmsDb (b.left, settled)), 0.005) << row.high << " Hz, left";
            EXPECT_NEAR (amplitude (rmsDb (a.right, settled)), amplitude (rmsDb (b.right, settled)), 0.005) << row.high << " Hz, right";
            EXPECT_GT (std::fabs (rmsDb (b.left, settled) - rmsDb (b.right, settled)), 0.5)
                << "the row should test a tone the effect images";
        }
    }
}
