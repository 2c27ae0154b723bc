/*
 * Times the vxRoraza engine with Google Benchmark in three cases: a stereo 512-sample block with
 * one shape and a running sweep, the same block while morphing between two shapes, and repeated
 * shape rebuilds. Each block benchmark builds one engine and copies the same seeded noise into
 * both buffers every iteration. It then runs vxOutL1 on the left buffer and vxOutL2 on the right,
 * and counts items as samples per channel.
 */
#include "vxRoraza.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
    std::vector<float> noise (size_t length)
    {
        // The fixed seed 7 gives every run and every benchmark the same samples, so their timings
        // stay comparable.
        std::mt19937 rng (7u);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::vector<float> v (length);

        for (auto& x : v)
            x = dist (rng);

        return v;
    }
}

// One stereo 512-sample block (vxOutL1 + vxOutL2) with a non-trivial shape
// and a running sweep.
static void BM_StereoBlock (benchmark::State& state)
{
    vxEffect::setSampleRate (44100.0f);
    vxRoraza engine (1024, 512);
    engine.createShape (27.0f);
    engine.setImageDepth (1.5f);
    engine.setSweep (2000.0f);

    const auto input = noise (512);
    std::vector<float> left (512), right (512);

    for (auto _ : state)
    {
        // Both buffers are refilled on each iteration, so every block starts from the same noise
        // whatever the previous call left in them.
        std::copy (input.begin(), input.end(), left.begin());
        std::copy (input.begin(), input.end(), right.begin());
        engine.vxOutL1 (left.data(), 512);
        engine.vxOutL2 (right.data(), 512);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    state.SetItemsProcessed (state.iterations() * 512);
}
BENCHMARK (BM_StereoBlock);

// The same block in morph mode with the oscillator stepping on every block
// (the mix of 2 x 1024 values rebuilt each time).
static void BM_StereoBlockMorphing (benchmark::State& state)
{
    vxEffect::setSampleRate (44100.0f);
    vxRoraza engine (1024, 512);
    engine.createShape (27.0f);
    engine.createShape2 (9.0f);
    engine.setSweep (2000.0f);
    engine.setMorph (1.0f);
    engine.setMorphSpeed (1.0f);

    const auto input = noise (512);
    std::vector<float> left (512), right (512);

    for (auto _ : state)
    {
        std::copy (input.begin(), input.end(), left.begin());
        std::copy (input.begin(), input.end(), right.begin());
        engine.vxOutL1 (left.data(), 512);
        engine.vxOutL2 (right.data(), 512);
        benchmark::DoNotOptimize (left.data());
    }

    state.SetItemsProcessed (state.iterations() * 512);
}
BENCHMARK (BM_StereoBlockMorphing);

static void BM_CreateShape (benchmark::State& state)
{
    vxEffect::setSampleRate (44100.0f);
    vxRoraza engine (1024, 512);
    float x = 4.0f;

    for (auto _ : state)
    {
        engine.createShape (x);
        // Steps x from 4 to 44 by 0.5 and then wraps back to 4, so the timing averages over 81
        // shape values rather than one.
        x = (x < 44.0f) ? x + 0.5f : 4.0f;
        // Stops the compiler from discarding the shape writes, since nothing reads them.
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_CreateShape);
