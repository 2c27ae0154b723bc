// vx_lv2_bench: the LV2 build's cost per host call against the processor's
// own processBlock, at 64- and 512-sample calls, in one program: the LV2
// binary through a bare host on its entry point (tests/hosts/Lv2Host.h), the
// processor through the shared code. Both run the engine with the same
// settings (On-Off on, Shape 0.6, Sweep 1) on the same noise; the counter
// ns_per_sample compares them. The goal is an LV2 call at 64 samples costing
// at most 1.3 times processBlock's per sample. Run it on a quiet machine,
// with repetitions (--benchmark_repetitions=10).

// The framework's copy of the LV2 headers comes first on this target's
// include path; its atom macros draw -Wparentheses.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include "Lv2Host.h"
#pragma GCC diagnostic pop

#include "VXPluginAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
    std::vector<float> noise (size_t n, uint32_t seed)
    {
        std::vector<float> v (n);

        for (auto& x : v)
        {
            seed = seed * 1664525u + 1013904223u;
            x = (float) (seed >> 8) / (float) (1u << 24) - 0.5f;
        }

        return v;
    }

    void countSamples (benchmark::State& state, int hostBuffer)
    {
        state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * hostBuffer,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

// An LV2 call with an empty control input (the entry calls the processor on
// the host's buffers), or, as "framework", with an event on it that the
// plug-in ignores (the framework's run() processes the call).
static void lv2Run (benchmark::State& state, bool framework)
{
    const auto hostBuffer = (uint32_t) state.range (0);
    std::array<float, vxlv2host::numParameters> ports {};

    for (int k = 0; k < vxlv2host::numParameters; ++k)
        ports[(size_t) k] = vxparams::table[(size_t) k].defaultValue;

    vxlv2host::Lv2Instance instance (vxlv2host::BlockLength::int32, ports.data(), 512, hostBuffer);

    if (! instance.valid())
    {
        state.SkipWithError ("the LV2 binary did not load");
        return;
    }

    // The ports take effect when they change: each is written once away from
    // its value, then to the benchmark's.
    instance.run (hostBuffer);
    instance.ports[vxparams::onOff] = 1.0f;
    instance.ports[vxparams::shape] = 0.6f;
    instance.ports[vxparams::sweep] = 1.0f;
    instance.run (hostBuffer);

    const auto input = noise (2 * (size_t) hostBuffer, 11u);
    instance.prepareMessages (false, framework);

    for (auto _ : state)
    {
        std::copy (input.begin(), input.begin() + hostBuffer, instance.inputLeft());
        std::copy (input.begin() + hostBuffer, input.end(), instance.inputRight());
        instance.resetOutput();
        instance.descriptor->run (instance.handle, hostBuffer);
        benchmark::ClobberMemory();
    }

    countSamples (state, (int) hostBuffer);
}
BENCHMARK_CAPTURE (lv2Run, direct, false)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (lv2Run, framework, true)->Arg (64)->Arg (512);

static void processBlock (benchmark::State& state)
{
    const int hostBuffer = (int) state.range (0);
    auto p = std::make_unique<VXPluginAudioProcessor>();
    p->prepareToPlay (44100.0, hostBuffer);

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    p->setParameter (vxparams::onOff, 1.0f);
    p->setParameter (vxparams::shape, 0.6f);
    p->setParameter (vxparams::sweep, 1.0f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    juce::AudioBuffer<float> buffer (2, hostBuffer);
    juce::MidiBuffer midi;
    const auto input = noise (2 * (size_t) hostBuffer, 11u);

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input.data() + ch * hostBuffer, hostBuffer);

        p->processBlock (buffer, midi);
        benchmark::ClobberMemory();
    }

    countSamples (state, hostBuffer);
}
BENCHMARK (processBlock)->Arg (64)->Arg (512);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
