// Renders a few seconds of pink noise, mono in both channels, through the
// imager and writes the stereo result as a 32-bit float WAV file.

#include "vxRoraza.h"
#include "WavWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
    // Defaults used when an option is not given; parse overwrites only the fields whose options
    // pass their checks.
    struct Options
    {
        std::string out = "zavazi-demo.wav";
        float seconds = 6.0f;
        int rate = 44100;
        float shape = 0.5f;   // 0..1, as the Shape parameter: 4..44 periods
        float depth = 0.85f;  // 0..1, as the Image Depth parameter
        float sweep = 0.3f;   // 0..1, as the Sweep parameter: 0..2000
        bool strong = false;
    };

    void usage()
    {
        std::puts ("usage: vx-dsp-demo [--out FILE] [--seconds S] [--rate HZ]\n"
                   "                   [--shape 0..1] [--depth 0..1] [--sweep 0..1] [--strong]");
    }

    // Every option except --strong and --help takes the next argument, which value() consumes by
    // advancing i. A missing value, an unknown option or a value outside its range returns false,
    // which makes main print the usage and exit with status 2. --out accepts any text; the others
    // need a finite number that uses up the whole argument.
    bool parse (int argc, char** argv, Options& o)
    {
        for (int i = 1; i < argc; ++i)
        {
            const std::string arg = argv[i];
            auto value = [&] () -> const char* { return (i + 1 < argc) ? argv[++i] : nullptr; };

            const char* v = nullptr;

            if (arg == "--strong")                           { o.strong = true; continue; }
            // Help exits at once with status 0.
            if (arg == "--help" || arg == "-h")              { usage(); std::exit (0); }
            if ((v = value()) == nullptr)                    return false;

            char* end = nullptr;
            const double number = std::strtod (v, &end);
            // end != v rejects empty or non-numeric text, *end rejects trailing characters, and
            // isfinite rejects inf and nan.
            const bool isNumber = end != v && *end == '\0' && std::isfinite (number);

            if (arg == "--out")                              o.out = v;
            else if (! isNumber)                             return false;
            else if (arg == "--seconds" && number > 0 && number <= 600) o.seconds = (float) number;
            else if (arg == "--rate" && number >= 8000 && number <= 384000) o.rate = (int) number;
            else if (arg == "--shape" && number >= 0 && number <= 1) o.shape = (float) number;
            else if (arg == "--depth" && number >= 0 && number <= 1) o.depth = (float) number;
            else if (arg == "--sweep" && number >= 0 && number <= 1) o.sweep = (float) number;
            else                                             return false;
        }

        return true;
    }

    /** Pink noise: white noise through a sum of first-order lowpasses spaced
        in octaves (an approximation within about 0.5 dB over the audio band). */
    std::vector<float> pinkNoise (size_t length, std::uint32_t seed)
    {
        std::mt19937 rng (seed);
        std::normal_distribution<float> white (0.0f, 1.0f);
        float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
        std::vector<float> out (length);

        for (auto& y : out)
        {
            const float w = white (rng);
            b0 = 0.99886f * b0 + w * 0.0555179f;
            b1 = 0.99332f * b1 + w * 0.0750759f;
            b2 = 0.96900f * b2 + w * 0.1538520f;
            b3 = 0.86650f * b3 + w * 0.3104856f;
            b4 = 0.55000f * b4 + w * 0.5329522f;
            b5 = -0.7616f * b5 - w * 0.0168980f;
            // b6 is added before it is updated, so it carries the previous sample's white term;
            // the sum is scaled by 0.05 with no normalisation, so the level follows the Gaussian
            // draws.
            y = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362f) * 0.05f;
            b6 = w * 0.115926f;
        }

        return out;
    }
}

int main (int argc, char** argv)
{
    Options o;

    if (! parse (argc, argv, o))
    {
        usage();
        return 2;
    }

    constexpr int blockSize = 512;
    vxEffect::setSampleRate ((float) o.rate);
    vxRoraza engine (1024, blockSize);

    // The same mapping from 0..1 controls as the plug-in's parameters.
    engine.setImageDepth ((float) std::pow (1.22202, 40.0 - 40.0 * (double) o.depth));
    // Shape 0..1 maps to 4..44 periods, so 0.5 gives 24.
    engine.createShape (40.0f * o.shape + 4.0f);
    // Sweep 0..1 maps to 0..2000, so 0.3 gives 600.
    engine.setSweep (2000.0f * o.sweep);
    engine.setStrongMode (o.strong ? 1.0f : 0.0f);

    // One block more than the requested length, because the first block is dropped below: 6 s at
    // 44100 Hz is 264600 samples, or 516.8 blocks, which rounds up to 517, plus one makes 518.
    const auto blocks = (size_t) std::ceil (o.seconds * (float) o.rate / blockSize) + 1;
    const auto source = pinkNoise (blocks * blockSize, 2026u);
    // Both channels start as copies of the same mono noise and are processed in place.
    std::vector<float> left (source), right (source);

    for (size_t b = 0; b < blocks; ++b)
    {
        // Each block of the left copy goes through vxOutL1, and the same block of the right copy
        // goes through vxOutL2.
        engine.vxOutL1 (left.data() + b * blockSize, blockSize);
        engine.vxOutL2 (right.data() + b * blockSize, blockSize);
    }

    // Drop the engine's one-block latency so the file starts with sound.
    std::vector<float> interleaved;
    interleaved.reserve (2 * (blocks - 1) * blockSize);

    // Starting at blockSize skips the first block; the reserve above matches this count exactly.
    for (size_t i = blockSize; i < blocks * blockSize; ++i)
    {
        interleaved.push_back (left[i]);
        interleaved.push_back (right[i]);
    }

    if (! writeStereoFloatWav (o.out, interleaved, o.rate))
    {
        std::fprintf (stderr, "vx-dsp-demo: cannot write %s\n", o.out.c_str());
        return 1;
    }

    // The length printed is the frame count divided by the rate: 517 blocks of 512 frames at 44100
    // Hz print as 6.0 s.
    std::printf ("vx-dsp-demo: wrote %s (%.1f s at %d Hz, shape %.2f, depth %.2f, sweep %.2f%s)\n",
                 o.out.c_str(), (double) (interleaved.size() / 2) / o.rate, o.rate,
                 (double) o.shape, (double) o.depth, (double) o.sweep, o.strong ? ", strong" : "");
    return 0;
}
