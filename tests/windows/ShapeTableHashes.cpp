// Prints, for each of a table of sample rates, one hash of the engine's shape
// tables over a grid of Shape settings: every 97th float x of 4..44 (x is
// 40 v + 4 for a Shape value v), and the two settings at 44.1 kHz where
// MinGW's own sin gave an element one float away from glibc's. The Windows
// tests compare the Windows build's lines with this machine's
// (tests/windows/shape_tables_match_linux.sh).

#include "vxRoraza.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

int main()
{
    vxRoraza engine (1024, 512);
    const float rates[] = { 22050.0f, 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f };
    const float knownDifferences[] = { 16.26986312866211f, 43.97156524658203f };

    for (float rate : rates)
    {
        engine.setSampleRate (rate);
        std::uint64_t hash = 1469598103934665603ull; // FNV-1a over the elements' bits
        long tables = 0;

        const auto add = [&] (float x)
        {
            engine.createShape (x);

            for (int i = 0; i < 1024; ++i)
            {
                std::uint32_t bits;
                std::memcpy (&bits, engine.getShape() + i, sizeof (bits));
                hash = (hash ^ bits) * 1099511628211ull;
            }

            ++tables;
        };

        for (float x = 4.0f; x <= 44.0f;)
        {
            add (x);

            for (int k = 0; k < 97; ++k)
                x = std::nextafter (x, 100.0f);
        }

        for (float x : knownDifferences)
            add (x);

        std::printf ("%.0f Hz: %ld tables, hash %016llx\n", (double) rate, tables, (unsigned long long) hash);
    }

    return 0;
}
