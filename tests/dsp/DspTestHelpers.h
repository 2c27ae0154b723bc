/*
 * Gives the DSP tests reproducible inputs and exact bit-level views of floats: seeded uniform
 * noise, a float's 32-bit pattern and back through memcpy, and a running FNV-1a hash over those
 * patterns.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace vxtest
{
    /** Uniform noise in -1..1 from a fixed seed. */
    inline std::vector<float> noise (size_t length, std::uint32_t seed)
    {
        /* mt19937's output for a given seed is fixed by the C++ standard, but
           uniform_real_distribution's algorithm is not, so the same seed can give other noise with
           another standard library. */
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::vector<float> result (length);

        for (auto& x : result)
            x = dist (rng);

        return result;
    }

    inline std::uint32_t bitsOf (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    inline float floatFromBits (std::uint32_t bits)
    {
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        return x;
    }

    /** FNV-1a over the bit patterns of a float sequence. */
    struct BitHash
    {
        std::uint64_t value = 0xcbf29ce484222325ull;

        void add (const float* data, size_t length)
        {
            for (size_t i = 0; i < length; ++i)
            {
                auto bits = bitsOf (data[i]);

                for (int b = 0; b < 4; ++b)
                {
                    /* Each float adds four bytes, lowest byte first. */
                    value ^= (bits >> (8 * b)) & 0xffu;
                    value *= 0x100000001b3ull;
                }
            }
        }
    };
}
