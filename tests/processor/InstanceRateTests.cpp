// Each instance filters at the rate it was prepared with, whatever other
// instances of the process were prepared with; a held morph shapes a new
// instance from its first block; Low Focus reaches the engine in hertz.

#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vxtest;

namespace
{
    /** A program that uses every rate-dependent part: shapes, sweep, morph
        and the low focus. */
    void setBusyProgram (VXPluginAudioProcessor& p)
    {
        set (p, vxparams::onOff, 1.0f);
        set (p, vxparams::imageDepth, 0.9f);
        set (p, vxparams::shape, 0.3f);
        set (p, vxparams::shape2, 0.8f);
        set (p, vxparams::sweep, 0.6f);
        set (p, vxparams::morphOnOff, 1.0f);
        set (p, vxparams::speed, 0.7f);
        set (p, vxparams::lowFocus, 0.5f);
    }

    Stereo mono (const Stereo& s) { return { s.left, s.left }; }
}

TEST (InstanceRate, InstancesAtDifferentRatesEachGiveWhatALoneInstanceGives)
{
    const auto input = noiseStereo (96 * 512, 5u);

    // Alone: each rate in a process where no other instance exists.
    Stereo alone[2];
    const double rates[] = { 44100.0, 48000.0 };

    for (int i = 0; i < 2; ++i)
    {
        auto p = makeProcessor (rates[i]);
        setBusyProgram (*p);
        alone[i] = stream (*p, input, 256);
    }

    // Together: created and prepared one after the other, then processed
    // interleaved, buffer by buffer, the second prepared last.
    auto a = makeProcessor (rates[0]);
    auto b = makeProcessor (rates[1]);
    setBusyProgram (*a);
    setBusyProgram (*b);
    Stereo out[2] { input, input };
    juce::MidiBuffer midi;

    for (size_t start = 0; start < input.left.size(); start += 256)
    {
        for (int i = 0; i < 2; ++i)
        {
            float* channels[] = { out[i].left.data() + start, out[i].right.data() + start };
            juce::AudioBuffer<float> buffer (channels, 2, 256);
            (i == 0 ? *a : *b).processBlock (buffer, midi);
        }
    }

    for (int i = 0; i < 2; ++i)
    {
        for (size_t n = 0; n < input.left.size(); ++n)
        {
            ASSERT_EQ (bitsOf (out[i].left[n]), bitsOf (alone[i].left[n])) << "rate " << rates[i] << ", sample " << n;
            ASSERT_EQ (bitsOf (out[i].right[n]), bitsOf (alone[i].right[n])) << "rate " << rates[i] << ", sample " << n;
        }
    }

    // And the rates really filter differently.
    EXPECT_NE (alone[0].left, alone[1].left);
}

TEST (InstanceRate, AHeldMorphImagesFromTheFirstBlock)
{
    // Morph on with Speed 0: one step every million blocks. A new instance
    // (a reopened project) must image from its first block, and a Shape
    // change must be heard at the next block.
    auto p = makeProcessor();
    set (*p, vxparams::onOff, 1.0f);
    set (*p, vxparams::imageDepth, 0.9f);
    set (*p, vxparams::morphOnOff, 1.0f);
    set (*p, vxparams::speed, 0.0f);

    const auto in = mono (noiseStereo (12 * 512, 9u));
    const auto out = stream (*p, in, 512);

    // The first engine block reaches the output after 1024 samples.
    double side = 0.0;

    for (size_t n = 1024; n < 1536; ++n)
        side = std::max (side, (double) std::fabs (out.left[n] - out.right[n]));

    EXPECT_GT (side, 0.05) << "a mono input must come out imaged from the first block";

    // A new Shape is heard from the next engine block on: the output after
    // the change differs from a twin that kept the old shape.
    auto twin = makeProcessor();

    for (int k = 0; k < vxparams::numParameters; ++k)
        set (*twin, k, get (*p, k));

    auto q = makeProcessor();

    for (int k = 0; k < vxparams::numParameters; ++k)
        set (*q, k, get (*p, k));

    stream (*twin, in, 512);
    stream (*q, in, 512);
    set (*q, vxparams::shape, 0.9f);
    const auto after = stream (*q, in, 512);
    const auto kept = stream (*twin, in, 512);

    double moved = 0.0;

    for (size_t n = 1024; n < 2048; ++n)
        moved = std::max (moved, (double) std::fabs (after.left[n] - kept.left[n]));

    EXPECT_GT (moved, 0.01) << "the new shape must be heard within a block";
}

TEST (InstanceRate, LowFocusCentresTheBassInHertzAtEveryRate)
{
    // Low Focus at 120 Hz on a mono 40 Hz tone: equal levels on both sides at
    // every rate (within 0.1 dB; at 96 kHz, whose bins are 94 Hz wide,
    // within 0.5 dB: 0.16 measured); the same tone without the focus leans
    // to one side.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (float focus : { 0.0f, vxparams::lowFocusValue (120.0f) })
        {
            auto p = makeProcessor (rate);
            set (*p, vxparams::onOff, 1.0f);
            set (*p, vxparams::imageDepth, 0.95f);
            set (*p, vxparams::shape, 0.5f);
            set (*p, vxparams::lowFocus, focus);

            const size_t length = 100 * 512;
            Stereo in { std::vector<float> (length), std::vector<float> (length) };

            for (size_t n = 0; n < length; ++n)
                in.left[n] = in.right[n] = (float) (0.5 * std::sin (2.0 * 3.14159265358979 * 40.0 * (double) n / rate));

            const auto out = stream (*p, in, 512);
            double l = 0.0, r = 0.0;

            for (size_t n = 8 * 512; n < length; ++n)
            {
                l += (double) out.left[n] * out.left[n];
                r += (double) out.right[n] * out.right[n];
            }

            const double balance = 10.0 * std::log10 (l / r);

            if (focus > 0.0f)
                EXPECT_NEAR (balance, 0.0, rate > 50000.0 ? 0.5 : 0.1) << "rate " << rate;
            else
                EXPECT_GT (std::fabs (balance), 0.5) << "rate " << rate << ": the row should lean without the focus";
        }
    }
}
