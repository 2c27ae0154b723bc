// What a VST3 host pays per processing call on top of the processor: the
// processor's own processBlock and the built VST3 module through a minimal
// VST3 host (tests/hosts/Vst3RawHost.h: one input and one output bus, an
// empty parameter-change list and a process context every call, as DAWs
// send), each at 64- and 512-sample calls, the engine running with the same
// settings. The closing table gives each format's cost per frame and its
// ratio to processBlock at the same call size.
//
//   vx_bench_vst3 [Google Benchmark arguments]

// The interface IDs of the VST3 headers, defined in this program.
#define INIT_CLASS_IID
#include "Vst3RawHost.h"
#undef INIT_CLASS_IID

#include "VXPluginAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#ifndef VX_VST3_BUNDLE
 #error "VX_VST3_BUNDLE must name the built VST3 bundle"
#endif

namespace
{
    std::vector<float> noise (size_t n, std::uint32_t seed)
    {
        std::vector<float> x (n);

        for (auto& v : x)
        {
            seed = seed * 1664525u + 1013904223u;
            v = 0.5f * ((float) (seed >> 8) / 8388608.0f - 1.0f);
        }

        return x;
    }

    void perFrame (benchmark::State& state, int frames)
    {
        state.counters["ns_per_frame"] = benchmark::Counter ((double) state.iterations() * frames,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

// The processor alone: On-Off 1, Shape 0.6, Sweep 1.0.
static void processBlockDirect (benchmark::State& state)
{
    const int frames = (int) state.range (0);
    setenv ("XDG_DATA_HOME", "/nonexistent-vx-bench", 1);
    auto p = std::make_unique<VXPluginAudioProcessor>();
    p->prepareToPlay (44100.0, frames);

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    p->setParameter (vxparams::onOff, 1.0f);
    p->setParameter (vxparams::shape, 0.6f);
    p->setParameter (vxparams::sweep, 1.0f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    juce::AudioBuffer<float> buffer (2, frames);
    juce::MidiBuffer midi;
    const auto input = noise (2 * (size_t) frames, 11u);

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input.data() + ch * frames, frames);

        p->processBlock (buffer, midi);
        benchmark::ClobberMemory();
    }

    perFrame (state, frames);
}
BENCHMARK (processBlockDirect)->Arg (64)->Arg (512);

// The VST3 module: the same settings, sent with the first call.
static void vst3Process (benchmark::State& state)
{
    const int frames = (int) state.range (0);
    setenv ("XDG_DATA_HOME", "/nonexistent-vx-bench", 1);
    vxvst3host::Plugin plugin (VX_VST3_BUNDLE);

    if (! plugin.valid() || ! plugin.start (44100.0, frames))
    {
        state.SkipWithError ("the VST3 module did not load");
        return;
    }

    const auto input = noise (2 * (size_t) frames, 11u);
    std::vector<float> left (input.begin(), input.begin() + frames), right (input.begin() + frames, input.end());

    vxvst3host::Changes changes;
    changes.add (plugin.idOf ("On-Off"), 0, 1.0);
    changes.add (plugin.idOf ("Shape"), 0, 0.6);
    changes.add (plugin.idOf ("Sweep"), 0, 1.0);
    plugin.process (left.data(), right.data(), frames, &changes, true);
    changes.clear();

    for (auto _ : state)
    {
        std::copy_n (input.data(), frames, left.data());
        std::copy_n (input.data() + frames, frames, right.data());
        plugin.process (left.data(), right.data(), frames, &changes, true);
        benchmark::ClobberMemory();
    }

    perFrame (state, frames);
}
BENCHMARK (vst3Process)->Arg (64)->Arg (512);

//==============================================================================
namespace
{
    /** Keeps each benchmark's ns_per_frame: the median when repeated. */
    class Collector final : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
            {
                const auto c = run.counters.find ("ns_per_frame");

                if (c == run.counters.end())
                    continue;

                if (run.run_type != Run::RT_Aggregate)
                    single[run.run_name.str()] = c->second.value;
                else if (run.aggregate_name == "median")
                    median[run.run_name.str()] = c->second.value;
            }
        }

        double figure (const std::string& name) const
        {
            if (auto m = median.find (name); m != median.end())
                return m->second;

            auto s = single.find (name);
            return s != single.end() ? s->second : 0.0;
        }

    private:
        std::map<std::string, double> single, median;
    };
}

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks (&collector);

    std::printf ("\nns per frame      processBlock    VST3    ratio\n");

    for (const char* size : { "64", "512" })
    {
        const auto direct = collector.figure (std::string ("processBlockDirect/") + size);
        const auto vst3 = collector.figure (std::string ("vst3Process/") + size);
        std::printf ("%4s-sample calls  %12.2f  %6.2f  %7.3f\n", size, direct, vst3, direct > 0.0 ? vst3 / direct : 0.0);
    }

    benchmark::Shutdown();
    return 0;
}
