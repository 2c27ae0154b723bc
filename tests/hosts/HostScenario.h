#pragma once

// One rendering scenario shared by the in-process reference renderer and the
// host tests, so both drive the processor with the same input and settings.

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace vxscenario
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int numBlocks = 40;
    constexpr int numSamples = blockSize * numBlocks;

    /** What hosts see of the plug-in's parameters: sixteen, Low Focus last. */
    constexpr int numParameters = 16;
    constexpr int lowFocusIndex = 15;

    /** Parameter index and value (0..1 as hosts see them), set before the
        first block. */
    inline std::vector<std::pair<int, float>> parameters()
    {
        return { { 6, 1.0f },    // On-Off
                 { 0, 0.8f },    // Image Depth
                 { 1, 0.3f },    // Shape
                 { 3, 0.9f },    // Sweep
                 { 13, 1.0f },   // Strong-On-Off
                 { 14, 0.5f } }; // Gain
    }

    /** A deterministic two-channel test signal: two sines and noise. */
    inline std::vector<float> input (int channel)
    {
        std::vector<float> x ((size_t) numSamples);
        std::uint32_t state = 12345u + (std::uint32_t) channel;

        for (int i = 0; i < numSamples; ++i)
        {
            state = state * 1664525u + 1013904223u;
            const float noise = (float) (state >> 8) / 16777216.0f - 0.5f;
            x[(size_t) i] = 0.3f * (float) std::sin (0.031 * i * (channel + 1)) + 0.2f * (float) std::sin (0.47 * i) + 0.2f * noise;
        }

        return x;
    }
}
