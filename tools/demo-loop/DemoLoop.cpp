// Writes the demo's input: a short mono drum-and-synth loop made from
// generated tones and noise (kick, snare, hi-hats, a bass line and a chord
// pad at 120 beats per minute), as a 32-bit float WAV file. With --pink it
// writes mono pink noise instead, with --tone a mono sine: the reproducible
// test signals the README's figures are measured on (same seed, same bits,
// every run and machine).
//
// usage: vx-demo-loop OUTPUT.wav [--seconds S] [--pink | --tone HZ]

#include "WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{
    constexpr int rate = 44100;
    constexpr double twoPi = 6.283185307179586;
    constexpr double beat = 0.5; // seconds at 120 BPM

    double noteHz (int midiNote) { return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0); }

    /** Pink noise (-3 dB per octave) from uniform white noise of a fixed
        seed: six one-pole filtered copies plus the white noise itself and
        its previous sample, weighted (Paul Kellet's refined filter, within
        0.05 dB of pink above 9 Hz at 44.1 kHz), in double precision, peak at
        -3 dBFS. */
    std::vector<float> pinkNoise (size_t length)
    {
        std::mt19937 rng (80u);
        std::uniform_real_distribution<double> white (-1.0, 1.0);
        double b[7] {};
        std::vector<float> out (length);
        double peak = 1.0e-9;
        std::vector<double> raw (length);

        for (size_t i = 0; i < length; ++i)
        {
            const double w = white (rng);
            b[0] = 0.99886 * b[0] + w * 0.0555179;
            b[1] = 0.99332 * b[1] + w * 0.0750759;
            b[2] = 0.96900 * b[2] + w * 0.1538520;
            b[3] = 0.86650 * b[3] + w * 0.3104856;
            b[4] = 0.55000 * b[4] + w * 0.5329522;
            b[5] = -0.7616 * b[5] - w * 0.0168980;
            raw[i] = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
            b[6] = w * 0.115926;
            peak = std::max (peak, std::abs (raw[i]));
        }

        for (size_t i = 0; i < length; ++i)
            out[i] = (float) (raw[i] * 0.708 / peak);

        return out;
    }

    /** A sine of the given frequency at -6 dBFS. */
    std::vector<float> sine (size_t length, double hz)
    {
        std::vector<float> out (length);

        for (size_t i = 0; i < length; ++i)
            out[i] = (float) (0.5 * std::sin (twoPi * hz * (double) i / rate));

        return out;
    }

    /** Adds a voice starting at time t0 (seconds) into the mix. */
    template <typename Voice>
    void add (std::vector<float>& mix, double t0, double length, Voice voice)
    {
        const auto start = (size_t) (t0 * rate);
        const auto count = (size_t) (length * rate);

        for (size_t i = 0; i < count && start + i < mix.size(); ++i)
            mix[start + i] += voice ((double) i / rate);
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: vx-demo-loop OUTPUT.wav [--seconds S] [--pink | --tone HZ]\n");
        return 2;
    }

    double seconds = 8.0;
    enum class Kind { loop, pink, tone } kind = Kind::loop;
    double toneHz = 0.0;

    for (int i = 2; i < argc; ++i)
    {
        const std::string option = argv[i];

        if (option == "--seconds" && i + 1 < argc)
            seconds = std::clamp (std::atof (argv[++i]), 1.0, 120.0);
        else if (option == "--pink")
            kind = Kind::pink;
        else if (option == "--tone" && i + 1 < argc && std::atof (argv[i + 1]) > 0.0 && std::atof (argv[i + 1]) < rate / 2)
            kind = Kind::tone, toneHz = std::atof (argv[++i]);
        else
        {
            std::fprintf (stderr, "vx-demo-loop: unknown or incomplete option \"%s\"\n", option.c_str());
            return 2;
        }
    }

    if (kind != Kind::loop)
    {
        const auto length = (size_t) (seconds * rate);
        const auto signal = kind == Kind::pink ? pinkNoise (length) : sine (length, toneHz);

        if (! writeFloatWav (argv[1], signal, 1, rate))
        {
            std::fprintf (stderr, "vx-demo-loop: cannot write %s\n", argv[1]);
            return 1;
        }

        return 0;
    }

    std::vector<float> mix ((size_t) (seconds * rate), 0.0f);
    std::mt19937 rng (2026u);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const int beats = (int) (seconds / beat);

    const int bassLine[] = { 36, 36, 43, 41, 36, 36, 39, 41 };  // C2 ...
    const int chords[][3] = { { 60, 63, 67 }, { 58, 62, 65 }, { 56, 60, 63 }, { 55, 58, 62 } };

    for (int b = 0; b < beats; ++b)
    {
        const double t = b * beat;

        // Kick: a sine falling from 120 to 45 Hz.
        add (mix, t, 0.35, [] (double x) {
            const double phase = twoPi * (45.0 * x + 75.0 / 30.0 * (1.0 - std::exp (-30.0 * x)));
            return (float) (0.8 * std::sin (phase) * std::exp (-9.0 * x));
        });

        // Snare on beats 2 and 4: noise and a 190 Hz body.
        if (b % 2 == 1)
        {
            std::vector<float> burst ((size_t) (0.25 * rate));

            for (auto& s : burst)
                s = noise (rng);

            add (mix, t, 0.25, [&burst] (double x) {
                const auto i = std::min (burst.size() - 1, (size_t) (x * rate));
                return (float) (0.35 * burst[i] * std::exp (-18.0 * x) + 0.3 * std::sin (twoPi * 190.0 * x) * std::exp (-25.0 * x));
            });
        }

        // Hi-hats on eighth notes: differentiated noise, very short.
        for (int half = 0; half < 2; ++half)
        {
            float previous = 0.0f;
            add (mix, t + half * beat / 2.0, 0.06, [&] (double x) {
                const float n = noise (rng);
                const float high = n - previous;
                previous = n;
                return (float) (0.12 * high * std::exp (-70.0 * x));
            });
        }

        // Bass: a rounded saw, one note per beat.
        const double bassHz = noteHz (bassLine[b % 8]);
        add (mix, t, beat * 0.9, [bassHz] (double x) {
            double s = 0.0;

            for (int h = 1; h <= 6; ++h)
                s += std::sin (twoPi * bassHz * h * x) / h;

            return (float) (0.22 * s * std::exp (-2.5 * x));
        });

        // Pad: a detuned chord, one per bar of four beats.
        if (b % 4 == 0)
        {
            const auto& chord = chords[(b / 4) % 4];
            add (mix, t, 4 * beat, [&chord] (double x) {
                double s = 0.0;

                for (int note : chord)
                    for (double detune : { -0.004, 0.0, 0.005 })
                        for (int h = 1; h <= 4; ++h)
                            s += std::sin (twoPi * noteHz (note) * (1.0 + detune) * h * x) / (h * h);

                const double envelope = std::min (1.0, x / 0.3) * std::min (1.0, (2.0 - x) / 0.2);
                return (float) (0.035 * s * std::max (0.0, envelope));
            });
        }
    }

    // Leave headroom: peak at -3 dBFS.
    float peak = 1.0e-9f;

    for (float s : mix)
        peak = std::max (peak, std::abs (s));

    for (auto& s : mix)
        s *= 0.708f / peak;

    if (! writeFloatWav (argv[1], mix, 1, rate))
    {
        std::fprintf (stderr, "vx-demo-loop: cannot write %s\n", argv[1]);
        return 1;
    }

    return 0;
}
