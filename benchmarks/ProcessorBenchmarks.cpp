/*
 * Times VXPluginAudioProcessor::processBlock on stereo buffers of 64 and 512 samples, with the
 * engine on, Shape 0.6 and Sweep 1. The processor is prepared at 44100 Hz for the buffer size
 * before its parameters are set.
 */
#include "VXPluginAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
    std::unique_ptr<VXPluginAudioProcessor> makeRunningProcessor (int hostBuffer)
    {
        // No factory bank: a fixed starting point.
        setenv ("XDG_DATA_HOME", "/nonexistent-vx-bench", 1);
        auto p = std::make_unique<VXPluginAudioProcessor>();
        p->prepareToPlay (44100.0, hostBuffer);

        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        p->setParameter (vxparams::onOff, 1.0f);
        p->setParameter (vxparams::shape, 0.6f);
        p->setParameter (vxparams::sweep, 1.0f);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        return p;
    }
}

// processBlock per host buffer (state.range(0) samples, stereo), engine
// running with a moving sweep; items are samples per channel.
static void BM_ProcessBlock (benchmark::State& state)
{
    const int hostBuffer = (int) state.range (0);
    auto p = makeRunningProcessor (hostBuffer);
    juce::AudioBuffer<float> buffer (2, hostBuffer);
    juce::MidiBuffer midi;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < hostBuffer; ++i)
            buffer.setSample (ch, i, (float) ((i * 13 + ch * 5) % 97) / 97.0f - 0.5f);

    for (auto _ : state)
    {
        p->processBlock (buffer, midi);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * hostBuffer);
}
BENCHMARK (BM_ProcessBlock)->Arg (64)->Arg (512);
