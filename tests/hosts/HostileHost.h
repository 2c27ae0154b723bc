#pragma once

// What the misbehaving-host tests of every format share: test signals, the
// checks on what comes out, and an X error handler of the host's own.

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <malloc.h>
#include <vector>

namespace vxhostile
{
    /** The plug-in's latency: with the engine off (On-Off 0) the output is
        exactly the input this many samples earlier. */
    constexpr int latency = 1024;

    /** Deterministic noise in -amplitude..amplitude. */
    inline std::vector<float> noise (size_t length, std::uint32_t seed, float amplitude = 0.5f)
    {
        std::vector<float> x (length);

        for (auto& v : x)
        {
            seed = seed * 1664525u + 1013904223u;
            v = amplitude * ((float) (seed >> 8) / 8388608.0f - 1.0f);
        }

        return x;
    }

    /** Neither NaN, nor infinite, nor subnormal. */
    inline bool allNormalOrZero (const std::vector<float>& x)
    {
        return std::all_of (x.begin(), x.end(), [] (float v)
        {
            const auto kind = std::fpclassify (v);
            return kind == FP_NORMAL || kind == FP_ZERO;
        });
    }

    inline float peak (const std::vector<float>& x)
    {
        float p = 0.0f;

        for (auto v : x)
            p = std::max (p, std::abs (v));

        return p;
    }

    /** The first sample (from `from`) where out is not in delayed by the
        latency, or -1. */
    inline long firstDelayMismatch (const std::vector<float>& in, const std::vector<float>& out, size_t from = latency)
    {
        for (size_t i = std::max (from, (size_t) latency); i < out.size(); ++i)
            if (out[i] != in[i - latency])
                return (long) i;

        return -1;
    }

    /** Runs `oneInstance` (create an instance, use it, destroy it, say
        whether it worked) four times, to settle what the framework keeps per
        process, then 64 times. Returns how many bytes the heap in use grew
        over the 64, or -1 when an instance failed. */
    template <typename OneInstance>
    double heapGrowthOverSixtyFourInstances (OneInstance&& oneInstance)
    {
        const auto heapInUse = [] { const auto m = mallinfo2(); return (double) m.uordblks + (double) m.hblkhd; };

        for (int i = 0; i < 4; ++i)
            if (! oneInstance())
                return -1.0;

        const auto before = heapInUse();

        for (int i = 0; i < 64; ++i)
            if (! oneInstance())
                return -1.0;

        return heapInUse() - before;
    }

    // Xlib's default error handler ends the process. Hosts install their own,
    // as these tests do: the framework sets window properties whose atoms a
    // display without a window manager may not have.
    inline std::atomic<int> xErrors { 0 };

    inline int countXError (Display*, XErrorEvent*)
    {
        ++xErrors;
        return 0;
    }
}
