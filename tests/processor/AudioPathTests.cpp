/*
 * Tests of the processor's audio path, each building fresh processors with makeProcessor, setting
 * parameters with set, and driving them either by direct processBlock calls or through stream,
 * which feeds a whole input in host calls of a chosen size. The figures rest on a 1024-sample
 * latency, engine blocks that fall every 512 samples, and settings that reach the engine only on
 * update calls: the first call, then every sixth. Runs are compared with a second processor given
 * the same settings, with input samples one by one, or with bypassed output, and exact equality is
 * expected wherever the audio is meant to match.
 */
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#if defined (__x86_64__) || defined (__i386__)
 #include <xmmintrin.h>
#endif

using namespace vxtest;

namespace
{
    // Rounds up to a multiple of 512, the engine's block size: 5001 gives 5120, while 512 and 0
    // stay as they are.
    size_t nextBlockBoundary (size_t position)
    {
        return (position + 511) / 512 * 512;
    }
}

// Each case puts the same value on gain, depth, shape and sweep; a 0 in the gain or depth column
// means that figure is not compared for that case.
TEST (AudioPath, ParameterMappingFigures)
{
    struct Case { float v; float gain; float depth; };
    const Case cases[] = {
        { 0.0f,        0.5011831f, 3041.8132f },
        { 0.5f,        0.0f,       55.152637f }, // gain not checked at 0.5
        { 0.6666667f,  1.0f,       0.0f },       // depth not checked here
        { 1.0f,        1.4125434f, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor();
        set (*p, vxparams::onOff, 1.0f);
        set (*p, vxparams::gain, c.v);
        set (*p, vxparams::imageDepth, c.v);
        set (*p, vxparams::shape, c.v);
        set (*p, vxparams::sweep, c.v);
        // The zero-sample call after this is the one that takes the update, so the settings reach
        // the engine without any audio being processed.
        runUntilUpdateIsNext (*p);
        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer midi;
        p->processBlock (empty, midi);

        // Worked out in double from float constants and compared exactly: at v = 0 the exponent is
        // -6, giving 0.5011831; at v = 2/3 it is 0, giving 1; at v = 1 it is 3, giving 1.4125434.
        const float expectedGain = (float) std::pow ((double) 1.12202f, (double) (9.0f * c.v - 6.0f));
        EXPECT_EQ (p->getOutputGain(), expectedGain) << "v = " << c.v;

        if (c.gain != 0.0f)
        {
            EXPECT_NEAR (p->getOutputGain(), c.gain, 1.0e-6f) << "v = " << c.v;
        }

        if (c.depth != 0.0f)
        {
            EXPECT_NEAR (p->getEngine().getImageDepth(), c.depth, c.depth * 1.0e-7f) << "v = " << c.v;
        }

        // The shape argument is 40v + 4, so v = 0.5 asks for 24; every one of the 1024 bins must
        // match this reference exactly.
        vxRoraza reference (1024, 512);
        reference.createShape (40.0f * c.v + 4.0f);

        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (p->getEngine().getShape()[i], reference.getShape()[i]) << "v = " << c.v << ", bin " << i;

        // The v = 0 case is handled apart so the division never sees zero; at v = 0.5 the period
        // is 22050 / 1000 = 22.05, truncated to 22, and at v = 1 it is 11.
        const auto expectedSweep = c.v == 0.0f ? 0u : (std::uint64_t) (44100.0f * 0.5f / (2000.0f * c.v));
        EXPECT_EQ (p->getEngine().getSweepPeriod(), expectedSweep) << "v = " << c.v;
    }
}

// Freeze is set while morph is off and must not reach the engine; once morph is switched on, the
// freeze and speed settings do.
TEST (AudioPath, MorphSettingsOnlyWhileMorphIsOn)
{
    auto p = makeProcessor();
    set (*p, vxparams::onOff, 1.0f);
    set (*p, vxparams::speed, 0.5f);
    set (*p, vxparams::freezeOnOff, 1.0f);
    runUntilUpdateIsNext (*p);
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    p->processBlock (empty, midi);
    EXPECT_FALSE (p->getEngine().isFreezeOn());
    EXPECT_EQ (p->getEngine().getMorphPeriod(), 50000u);

    set (*p, vxparams::morphOnOff, 1.0f);
    runUntilUpdateIsNext (*p);
    p->processBlock (empty, midi);
    EXPECT_TRUE (p->getEngine().isMorphOn());
    EXPECT_TRUE (p->getEngine().isFreezeOn());
    EXPECT_EQ (p->getEngine().getMorphPeriod(), 2u);
    EXPECT_EQ (p->getMorphPosition(), 0.5f);

    set (*p, vxparams::morphOnOff, 0.0f);
    runUntilUpdateIsNext (*p);
    p->processBlock (empty, midi);
    EXPECT_FALSE (p->getEngine().isMorphOn());
}

// Gain 0 is taken by call 1; gain 1, set after it, must not show on calls 2 to 6 and must show on
// call 7, the next update.
TEST (AudioPath, UpdatesOnTheFirstCallThenEverySixth)
{
    auto p = makeProcessor();
    set (*p, vxparams::onOff, 1.0f);
    set (*p, vxparams::gain, 0.0f);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    p->processBlock (buffer, midi);
    ASSERT_EQ (p->getOutputGain(), (float) std::pow ((double) 1.12202f, -6.0)) << "call 1 takes the settings";
    set (*p, vxparams::gain, 1.0f);

    for (int call = 2; call <= 6; ++call)
    {
        p->processBlock (buffer, midi);
        EXPECT_NE (p->getOutputGain(), 1.4125434f) << "call " << call;
    }

    p->processBlock (buffer, midi);
    EXPECT_NEAR (p->getOutputGain(), 1.4125434f, 1.0e-6f) << "call 7";
}

// Host buffer sizes that do not divide 512 (100) and sizes larger than a block (4096) must give
// the same timing as 64 and 512.
TEST (AudioPath, ImpulseLeavesAt1024RunningOrBypassedForAnyHostBuffer)
{
    for (int hostBuffer : { 64, 100, 512, 4096 })
    {
        for (float onOff : { 0.0f, 1.0f })
        {
            auto p = makeProcessor();
            set (*p, vxparams::onOff, onOff);
            set (*p, vxparams::imageDepth, 0.0f); // the weakest setting: nearly transparent
            set (*p, vxparams::sweep, 0.0f);

            const size_t at = 37; // in the first call: the settings are there from the first sample
            Stereo in { std::vector<float> (at + 4096, 0.0f), std::vector<float> (at + 4096, 0.0f) };
            in.left[at] = 1.0f;
            in.right[at] = -1.0f;

            // Running, only the left channel away from the impulse is checked, against a 1e-3
            // bound; bypassed, both channels must be exactly zero there.
            const auto out = stream (*p, in, hostBuffer);

            for (size_t t = 0; t < out.left.size(); ++t)
            {
                if (t == at + 1024)
                {
                    ASSERT_NEAR (out.left[t], 1.0f, 1.0e-3f) << "buffer " << hostBuffer << ", on " << onOff;
                    ASSERT_NEAR (out.right[t], -1.0f, 1.0e-3f) << "buffer " << hostBuffer << ", on " << onOff;
                }
                else if (onOff == 0.0f)
                {
                    ASSERT_EQ (out.left[t], 0.0f) << "buffer " << hostBuffer << ", sample " << t;
                    ASSERT_EQ (out.right[t], 0.0f) << "buffer " << hostBuffer << ", sample " << t;
                }
                else
                {
                    ASSERT_LT (std::abs (out.left[t]), 1.0e-3f) << "buffer " << hostBuffer << ", sample " << t;
                }
            }

            // After 37 + 4096 = 4133 samples, (4132 % 512) + 1 = 37; a block that has just filled
            // would read 512, not 0.
            EXPECT_EQ (p->getBlockPosition(), (int) ((out.left.size() - 1) % 512) + 1) << "blocks fall every 512 samples";
        }
    }
}

// Noise in 64-sample calls on a processor with default settings; the first 512 output samples must
// all be exactly zero.
TEST (AudioPath, FirstBlockIsSilent)
{
    auto p = makeProcessor();
    auto in = noiseStereo (600, 3u);
    const auto out = stream (*p, in, 64);

    for (size_t t = 0; t < 512; ++t)
        ASSERT_EQ (out.left[t], 0.0f) << t;
}

TEST (AudioPath, SwitchingBypassNeitherShiftsNorDropsAudio)
{
    // A runs throughout; B is switched off (by On-Off or by the host's bypass)
    // and back on. While bypassed B plays the input 1024 samples late; from
    // the first engine block after it is back on, B is A, bit for bit.
    for (bool hostBypass : { false, true })
    {
        auto a = makeProcessor();
        auto b = makeProcessor();

        for (auto* p : { a.get(), b.get() })
        {
            set (*p, vxparams::onOff, 1.0f);
            set (*p, vxparams::imageDepth, 0.9f);
            set (*p, vxparams::sweep, 0.0f);
            set (*p, vxparams::strongOnOff, 1.0f);
        }

        // In the host-bypass case B is bypassed from call 130 (sample 8320) to call 230 (sample
        // 14720), so the checked bypass region runs from 8704 to 14848.
        const int hostBuffer = 64, calls = 400, offCall = 130, onCall = 230;
        const auto in = noiseStereo ((size_t) hostBuffer * calls, 11u);
        Stereo outA { in.left, in.right }, outB { in.left, in.right };
        juce::MidiBuffer midi;
        size_t offAt = 0, onAt = 0;

        for (int call = 0; call < calls; ++call)
        {
            const size_t start = (size_t) call * hostBuffer;

            if (! hostBypass)
            {
                if (call == offCall) set (*b, vxparams::onOff, 0.0f);
                if (call == onCall)  set (*b, vxparams::onOff, 1.0f);

                // The switch takes effect at the next update.
                if (call >= offCall && offAt == 0 && b->getUpdateCounter() == 5) offAt = start;
                if (call >= onCall && onAt == 0 && b->getUpdateCounter() == 5)   onAt = start;
            }
            else
            {
                if (call == offCall) offAt = start;
                if (call == onCall)  onAt = start;
            }

            // The buffers wrap pointers into outA and outB, which start as copies of the input, so
            // each call processes in place and leaves its result in the output vectors.
            float* chA[] = { outA.left.data() + start, outA.right.data() + start };
            float* chB[] = { outB.left.data() + start, outB.right.data() + start };
            juce::AudioBuffer<float> bufA (chA, 2, hostBuffer), bufB (chB, 2, hostBuffer);
            a->processBlock (bufA, midi);

            if (hostBypass && call >= offCall && call < onCall)
                b->processBlockBypassed (bufB, midi);
            else
                b->processBlock (bufB, midi);
        }

        ASSERT_GT (offAt, 0u);
        ASSERT_GT (onAt, offAt);
        // Bypassed output starts and stops only at engine block boundaries, so the span is widened
        // from the switching calls to the next multiples of 512.
        const size_t bypassFrom = nextBlockBoundary (offAt);
        const size_t bypassTo = nextBlockBoundary (onAt);

        for (size_t t = 0; t < in.left.size(); ++t)
        {
            if (t >= bypassFrom && t < bypassTo)
            {
                ASSERT_EQ (outB.left[t], in.left[t - 1024]) << "host " << hostBypass << ", sample " << t;
                ASSERT_EQ (outB.right[t], in.right[t - 1024]) << "host " << hostBypass << ", sample " << t;
            }
            else
            {
                // Outside the span B must match A bit for bit: switching must neither delay nor
                // drop any audio that A produced.
                ASSERT_EQ (bitsOf (outB.left[t]), bitsOf (outA.left[t])) << "host " << hostBypass << ", sample " << t;
                ASSERT_EQ (bitsOf (outB.right[t]), bitsOf (outA.right[t])) << "host " << hostBypass << ", sample " << t;
            }
        }
    }
}

TEST (AudioPath, InputSelectAndLevels)
{
    struct Case { float left, right; bool leftToBoth, rightToBoth; };
    // leftToBoth means the left input feeds both outputs, and rightToBoth the right; when both
    // switches are on, left is chosen.
    const Case cases[] = {
        { 0.0f, 0.0f, false, false },
        { 1.0f, 0.0f, true,  false },
        { 0.0f, 1.0f, false, true },
        { 1.0f, 1.0f, true,  false }, // Left wins
        { 0.5f, 0.0f, true,  false }, // any non-zero value selects
    };

    for (const auto& c : cases)
    {
        auto p = makeProcessor(); // bypassed: output = selected input, 1024 late
        set (*p, vxparams::leftOnOff, c.left);
        set (*p, vxparams::rightOnOff, c.right);
        const auto in = noiseStereo (8192, 5u);
        const auto out = stream (*p, in, 256);

        // The first call bypasses the engine: the selected input, 1024 late.
        for (size_t t = 0; t < in.left.size(); ++t)
        {
            // Each output takes the other channel's input only when that channel feeds both; the
            // first 1024 samples are zero because of the latency.
            const float l = t < 1024 ? 0.0f : c.rightToBoth ? in.right[t - 1024] : in.left[t - 1024];
            const float r = t < 1024 ? 0.0f : c.leftToBoth ? in.left[t - 1024] : in.right[t - 1024];
            ASSERT_EQ (out.left[t], l) << "case " << c.left << "/" << c.right << ", sample " << t;
            ASSERT_EQ (out.right[t], r) << "case " << c.left << "/" << c.right << ", sample " << t;
        }

        // The input meter reads the last sample of a channel that is used, and 0 for a channel
        // that is not.
        EXPECT_EQ (p->getInputLevelLeft(), c.rightToBoth ? 0.0f : in.left.back());
        EXPECT_EQ (p->getInputLevelRight(), c.leftToBoth ? 0.0f : in.right.back());
        EXPECT_EQ (p->getOutputLevelLeft(), out.left.back());
        EXPECT_EQ (p->getOutputLevelRight(), out.right.back());
    }
}

TEST (AudioPath, OtherChannelLayoutsLeaveTheBufferAlone)
{
    auto p = makeProcessor();
    // One input and one output channel: processBlock must leave the sample at 3 untouched over 7
    // calls, while the update counter still advances.
    p->setPlayConfigDetails (1, 1, 44100.0, 512);
    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    buffer.setSample (0, 3, 0.7f);
    juce::MidiBuffer midi;

    for (int call = 0; call < 7; ++call)
        p->processBlock (buffer, midi);

    EXPECT_EQ (buffer.getSample (0, 3), 0.7f);
    EXPECT_EQ (p->getUpdateCounter(), 0) << "the engine still receives its updates (calls 1 and 7)";
}

TEST (AudioPath, ExtremeParameterValuesStayDefined)
{
    // Any float a host sends reaches the engine as computed, without an
    // undefined conversion (run under the undefined-behaviour sanitizer).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    for (float v : { nan, inf, -inf, -1.0e30f, 1.0e30f, 1.0e-45f, -0.0f })
    {
        auto p = makeProcessor();

        // Every parameter, On-Off included, gets the extreme value first; On-Off and morph are
        // then forced on so the engine runs with morph active on those values.
        for (int k = 0; k < vxparams::numParameters; ++k)
            set (*p, k, v);

        set (*p, vxparams::onOff, 1.0f);
        set (*p, vxparams::morphOnOff, 1.0f);
        const auto in = noiseStereo (512 * 8, 9u);
        const auto out = stream (*p, in, 128);
        // Only the output length is checked; undefined conversions are meant to be caught by the
        // sanitizer, not by this assertion.
        EXPECT_EQ (out.left.size(), in.left.size());
    }
}

TEST (AudioPath, LoudInputThenSilenceDecaysToExactZero)
{
    // The engine in its heaviest settings; after loud input, "silence" that is
    // true zeros or subnormal dust. Once the last loud block has left (the
    // latency plus one block), every output sample is exactly zero: no tail
    // decays through subnormal numbers.
    const float dust = 1.0e-40f;
    ASSERT_EQ (std::fpclassify (dust), FP_SUBNORMAL);

    for (float quiet : { 0.0f, dust })
    {
        auto p = makeProcessor();
        set (*p, vxparams::onOff, 1.0f);
        set (*p, vxparams::imageDepth, 1.0f);
        set (*p, vxparams::strongOnOff, 1.0f);
        set (*p, vxparams::morphOnOff, 1.0f);
        set (*p, vxparams::speed, 1.0f);
        set (*p, vxparams::sweep, 1.0f);
        set (*p, vxparams::gain, 1.0f);

        const size_t loudLength = 44100, quietLength = 10 * 44100;
        auto in = noiseStereo (loudLength + quietLength, 21u);

        for (size_t i = 0; i < loudLength; ++i)
        {
            in.left[i] *= 4.0f;
            in.right[i] *= 4.0f;
        }

        for (size_t i = loudLength; i < in.left.size(); ++i)
        {
            // On the left, the quiet part alternates in sign so it never settles into a constant;
            // on the right it stays constant.
            in.left[i] = (i % 2 == 0) ? quiet : -quiet;
            in.right[i] = quiet;
        }

        const auto out = stream (*p, in, 256);
        // 44100 rounds up to 44544; adding the latency and one block gives 46080, by which point
        // the last output sample that is not exactly zero must have passed.
        const auto silentFrom = nextBlockBoundary (loudLength) + 1024 + 512;
        size_t lastNonZero = 0;

        for (size_t i = 0; i < out.left.size(); ++i)
            if (out.left[i] != 0.0f || out.right[i] != 0.0f)
                lastNonZero = i;

        EXPECT_GT (lastNonZero, loudLength) << "the loud part is heard, delayed";
        EXPECT_LT (lastNonZero, silentFrom) << "quiet input " << quiet;
    }
}

TEST (AudioPath, ANonFiniteInputSampleFromTheHostIsGoneWithinTwoBlocks)
{
    // A host's NaN or infinity enters as 0: the output is the output of the
    // same input with 0 in its place, bit for bit, running or bypassed, on
    // either channel. A finite sample too loud for the engine's FFT (it
    // overflows to infinity inside the frame) can make non-finite output:
    // it leaves with its frame, within two blocks of the first such sample.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // channel 2 means both channels; zeroed cases must match the reference exactly, while the
    // 3.4e38 case is checked only for how long its effect lasts.
    struct Case { const char* what; float value; int channel; float onOff; int hostBuffer; bool zeroed; };
    const Case cases[] = {
        { "NaN, left",                    nan,       0, 1.0f, 441,  true },
        { "NaN, right, bypassed",         nan,       1, 0.0f, 441,  true },
        { "+infinity, right",             inf,       1, 1.0f, 64,   true },
        { "-infinity, left",              -inf,      0, 1.0f, 4096, true },
        { "NaN, both, in a 1-sample call", nan,      2, 1.0f, 1,    true },
        { "3.4e38, left",                 3.4e38f,   0, 1.0f, 441,  false },
    };

    const size_t at = 5000, length = 512 * 24;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto in = noiseStereo (length, 31u);
        // The reference input is identical except that 0 replaces the bad sample at 5000, and it
        // goes through a second processor with the same settings and host buffer.
        auto zeroed = in;

        for (int channel = 0; channel < 2; ++channel)
        {
            if (c.channel == channel || c.channel == 2)
            {
                (channel == 0 ? in.left : in.right)[at] = c.value;
                (channel == 0 ? zeroed.left : zeroed.right)[at] = 0.0f;
            }
        }

        std::unique_ptr<VXPluginAudioProcessor> p[2] = { makeProcessor(), makeProcessor() };

        for (auto& processor : p)
        {
            set (*processor, vxparams::onOff, c.onOff);
            set (*processor, vxparams::imageDepth, 1.0f);
            set (*processor, vxparams::strongOnOff, 1.0f);
            set (*processor, vxparams::sweep, 1.0f);
        }

        const auto out = stream (*p[0], in, c.hostBuffer);
        const auto expected = stream (*p[1], zeroed, c.hostBuffer);
        size_t firstBad = length, lastBad = 0;

        for (size_t i = 0; i < length; ++i)
        {
            // firstBad and lastBad span every non-finite sample in either channel; firstBad left
            // at length means there were none.
            if (! std::isfinite (out.left[i]) || ! std::isfinite (out.right[i]))
            {
                firstBad = std::min (firstBad, i);
                lastBad = i;
            }
        }

        if (c.zeroed)
        {
            EXPECT_EQ (firstBad, length) << "no non-finite output at all";
            EXPECT_EQ (out.left, expected.left);
            EXPECT_EQ (out.right, expected.right);
            continue;
        }

        // The loud sample leaves the engine's frames two blocks after the
        // block it came in with; from there on nothing of it is left.
        const size_t gone = nextBlockBoundary (at + 1) + 1024 + 1024;

        if (firstBad < length)
        {
            // Checked only when something non-finite appeared, since an overflow inside the FFT is
            // allowed but not required.
            EXPECT_LT (lastBad, firstBad + 1024) << "within two blocks";
        }

        for (size_t i = gone; i < length; ++i)
        {
            ASSERT_EQ (out.left[i], expected.left[i]) << "sample " << i;
            ASSERT_EQ (out.right[i], expected.right[i]) << "sample " << i;
        }
    }
}

TEST (AudioPath, ProcessBlockGivesWhatEachSamplePairGivesAlone)
{
    // processBlock works on runs of samples up to each block boundary; a twin
    // processor fed one vxProcess call per sample pair must come out with
    // the same bits and the same meter levels, whatever the buffer sizes and
    // wherever the input select changes between calls.
    struct Call { int samples; float leftOnly; float rightOnly; };
    // Sizes like 511, 513, 4096 and 2000 make calls start and end at every kind of position
    // relative to the 512-sample blocks, and the input select changes between calls.
    const Call calls[] = {
        { 1, 0, 0 }, { 7, 0, 0 }, { 511, 0, 0 }, { 513, 1, 0 }, { 64, 1, 0 }, { 4096, 0, 1 },
        { 3, 0, 1 }, { 1024, 0, 0 }, { 100, 1, 0 }, { 2000, 0, 0 }, { 512, 0, 1 }, { 9, 0, 0 },
    };

    auto runs = makeProcessor();
    auto pairs = makeProcessor();

    for (auto* p : { runs.get(), pairs.get() })
    {
        set (*p, vxparams::onOff, 1.0f);
        set (*p, vxparams::gain, 0.8f);
        set (*p, vxparams::imageDepth, 0.9f);
        set (*p, vxparams::sweep, 0.4f);
        set (*p, vxparams::strongOnOff, 1.0f);
    }

    std::mt19937 random (5);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    juce::MidiBuffer midi;
    int position = 0;

    for (const auto& call : calls)
    {
        for (auto* p : { runs.get(), pairs.get() })
        {
            set (*p, vxparams::leftOnOff, call.leftOnly);
            set (*p, vxparams::rightOnOff, call.rightOnly);
        }

        juce::AudioBuffer<float> buffer (2, call.samples);

        for (int i = 0; i < call.samples; ++i)
        {
            buffer.setSample (0, i, sample (random));
            buffer.setSample (1, i, sample (random));
        }

        // The input is copied before processBlock overwrites the buffer in place, so the twin is
        // fed the same samples.
        const juce::AudioBuffer<float> input (buffer);
        runs->processBlock (buffer, midi);
        // On the twin, processGUI runs once per call, where processBlock runs on the other
        // processor, before any of its sample pairs.
        pairs->processGUI();

        for (int i = 0; i < call.samples; ++i)
        {
            float out[2];
            pairs->vxProcess (input.getSample (0, i), input.getSample (1, i), out);
            ASSERT_EQ (buffer.getSample (0, i), out[0]) << "sample " << position + i;
            ASSERT_EQ (buffer.getSample (1, i), out[1]) << "sample " << position + i;
        }

        // Meter levels are compared after every call, not only at the end, so a meter updated at
        // the wrong point in a run would fail.
        EXPECT_EQ (runs->getInputLevelLeft(), pairs->getInputLevelLeft()) << "after sample " << position;
        EXPECT_EQ (runs->getInputLevelRight(), pairs->getInputLevelRight()) << "after sample " << position;
        EXPECT_EQ (runs->getOutputLevelLeft(), pairs->getOutputLevelLeft()) << "after sample " << position;
        EXPECT_EQ (runs->getOutputLevelRight(), pairs->getOutputLevelRight()) << "after sample " << position;
        position += call.samples;
    }
}

#if defined (__x86_64__) || defined (__i386__)
// All four combinations of the two bits in 0x8040 are tried, with every other bit kept from the
// mode that was there before.
TEST (AudioPath, TheHostsFloatingPointModeIsLeftAsItWas)
{
    // Each call flushes subnormal numbers to zero while it runs and gives the
    // host back its own mode, whichever of the two flags the host had set.
    auto p = makeProcessor();
    set (*p, vxparams::onOff, 1.0f);
    juce::AudioBuffer<float> buffer (2, 600);
    juce::MidiBuffer midi;
    const unsigned int before = _mm_getcsr();

    for (unsigned int flags : { 0x0000u, 0x8000u, 0x0040u, 0x8040u })
    {
        const unsigned int host = (before & ~0x8040u) | flags;
        _mm_setcsr (host);
        buffer.clear();
        // A subnormal input sample at 10 makes the call handle subnormal values while its own mode
        // is in force.
        buffer.setSample (0, 10, 1.0e-39f);
        p->processBlock (buffer, midi);
        EXPECT_EQ (_mm_getcsr(), host) << "host flags " << flags << ", processBlock";
        p->processBlockBypassed (buffer, midi);
        EXPECT_EQ (_mm_getcsr(), host) << "host flags " << flags << ", processBlockBypassed";
    }

    // The original mode is restored so that the tests run after this one keep the mode they would
    // otherwise have.
    _mm_setcsr (before);
}
#endif
