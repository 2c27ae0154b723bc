// The settings reach the engine before the first sample after a prepare, a
// program change or a state read, whatever the host's buffer size; the six-call
// cadence then continues from that update.

#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vxtest;

namespace
{
    const int hostBuffers[] = { 1, 64, 100, 512, 4096 };

    /** Settings far from the engine's construction state: strong, sweeping,
        morphing, louder. */
    void setMovingSettings (VXPluginAudioProcessor& p)
    {
        set (p, vxparams::onOff, 1.0f);
        set (p, vxparams::imageDepth, 0.9f);
        set (p, vxparams::shape, 0.2f);
        set (p, vxparams::sweep, 0.7f);
        set (p, vxparams::strongOnOff, 1.0f);
        set (p, vxparams::morphOnOff, 1.0f);
        set (p, vxparams::speed, 0.8f);
        set (p, vxparams::gain, 0.9f);
    }

    void emptyCall (VXPluginAudioProcessor& p)
    {
        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer midi;
        p.processBlock (empty, midi);
    }
}

TEST (FirstSample, BypassedInstanceIsTheDelayedInputFromTheFirstSample)
{
    const auto in = noiseStereo (3 * 4096, 1u);

    for (int hostBuffer : hostBuffers)
    {
        auto p = makeProcessor();
        ASSERT_EQ (get (*p, vxparams::onOff), 0.0f);
        const auto out = stream (*p, in, hostBuffer);

        for (size_t t = 0; t < in.left.size(); ++t)
        {
            ASSERT_EQ (out.left[t], t < 1024 ? 0.0f : in.left[t - 1024]) << "buffer " << hostBuffer << ", sample " << t;
            ASSERT_EQ (out.right[t], t < 1024 ? 0.0f : in.right[t - 1024]) << "buffer " << hostBuffer << ", sample " << t;
        }
    }
}

TEST (FirstSample, RunningOutputIsTheSameForEveryHostBuffer)
{
    // The reference settles the settings with empty calls before its audio.
    const auto in = noiseStereo (6 * 4096, 2u);
    auto reference = makeProcessor();
    setMovingSettings (*reference);
    runUntilUpdateIsNext (*reference);
    const auto expected = stream (*reference, in, 512);

    for (int hostBuffer : hostBuffers)
    {
        auto p = makeProcessor();
        setMovingSettings (*p);
        const auto out = stream (*p, in, hostBuffer);

        for (size_t t = 0; t < in.left.size(); ++t)
        {
            ASSERT_EQ (bitsOf (out.left[t]), bitsOf (expected.left[t])) << "buffer " << hostBuffer << ", sample " << t;
            ASSERT_EQ (bitsOf (out.right[t]), bitsOf (expected.right[t])) << "buffer " << hostBuffer << ", sample " << t;
        }
    }
}

TEST (FirstSample, ProgramChangeAndStateReadsReachTheNextCall)
{
    // Program 1 runs the engine at +3 dB; program 0 is the bypassed default.
    auto source = makeProcessor();
    source->setCurrentProgram (1);
    set (*source, vxparams::onOff, 1.0f);
    set (*source, vxparams::gain, 1.0f);
    juce::MemoryBlock bank, preset;
    source->getStateInformation (bank);
    source->getCurrentProgramStateInformation (preset);

    struct Case
    {
        const char* what;
        std::function<void (VXPluginAudioProcessor&)> change;
    };

    const Case cases[] = {
        { "program change", [] (VXPluginAudioProcessor& p) { p.setCurrentProgram (1); } },
        { "bank read",      [&] (VXPluginAudioProcessor& p) { p.setStateInformation (bank.getData(), (int) bank.getSize()); } },
        { "preset read",    [&] (VXPluginAudioProcessor& p) { p.setCurrentProgramStateInformation (preset.getData(), (int) preset.getSize()); } },
    };

    for (const auto& c : cases)
    {
        for (bool hostBypassed : { false, true })
        {
            auto p = makeProcessor();
            p->setCurrentProgram (1);
            set (*p, vxparams::onOff, 1.0f);
            set (*p, vxparams::gain, 1.0f);
            p->setCurrentProgram (0);
            emptyCall (*p); // the armed update; the cadence stands at 0

            for (int call = 0; call < 2; ++call)
                emptyCall (*p);

            ASSERT_TRUE (p->getEngine().isBypassed());
            c.change (*p);
            ASSERT_EQ (get (*p, vxparams::onOff), 1.0f) << c.what;

            juce::AudioBuffer<float> buffer (2, 64);
            buffer.clear();
            juce::MidiBuffer midi;

            if (hostBypassed)
                p->processBlockBypassed (buffer, midi);
            else
                p->processBlock (buffer, midi);

            EXPECT_FALSE (p->getEngine().isBypassed()) << c.what << ", host bypass " << hostBypassed;
            EXPECT_NEAR (p->getOutputGain(), 1.4125434f, 1.0e-6f) << c.what << ", host bypass " << hostBypassed;
            EXPECT_EQ (p->getUpdateCounter(), 0) << c.what << ": the cadence restarts from this update";
        }
    }
}

TEST (FirstSample, SecondPrepareArmsOneUpdateAndLeavesTheStreamAlone)
{
    // A and B run the same settings; B is prepared again in the middle of the
    // stream (same rate). Its output stays A's to the bit, its block phase is
    // A's, and its updates fall on calls 1, 7, 13, ... after the prepare.
    const int hostBuffer = 100, calls = 120, prepareAt = 45;
    const auto in = noiseStereo ((size_t) (hostBuffer * calls), 3u);
    auto a = makeProcessor();
    auto b = makeProcessor();
    setMovingSettings (*a);
    setMovingSettings (*b);
    Stereo outA { in.left, in.right }, outB { in.left, in.right };
    juce::MidiBuffer midi;

    for (int call = 0; call < calls; ++call)
    {
        const size_t start = (size_t) (call * hostBuffer);

        if (call == prepareAt)
            b->prepareToPlay (44100.0, 512);

        float* chA[] = { outA.left.data() + start, outA.right.data() + start };
        float* chB[] = { outB.left.data() + start, outB.right.data() + start };
        juce::AudioBuffer<float> bufA (chA, 2, hostBuffer), bufB (chB, 2, hostBuffer);
        a->processBlock (bufA, midi);
        b->processBlock (bufB, midi);

        if (call >= prepareAt)
        {
            const int sincePrepare = call - prepareAt; // 0 is call 1 after the prepare
            EXPECT_EQ (b->getUpdateCounter(), sincePrepare % 6) << "call " << sincePrepare + 1 << " after the prepare";
        }

        ASSERT_EQ (b->getBlockPosition(), a->getBlockPosition()) << "call " << call;
    }

    for (size_t t = 0; t < in.left.size(); ++t)
    {
        ASSERT_EQ (bitsOf (outB.left[t]), bitsOf (outA.left[t])) << "sample " << t;
        ASSERT_EQ (bitsOf (outB.right[t]), bitsOf (outA.right[t])) << "sample " << t;
    }
}
