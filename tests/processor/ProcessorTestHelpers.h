/*
 * Shared fixtures for the processor tests. makeProcessor builds a prepared instance, set and get
 * wrap the deprecated index-based host calls, and stream and noiseStereo drive audio through
 * processBlock in host-sized pieces. snapshot and bitsOf record every live value, slot and name as
 * exact bit patterns, so a state read can be checked for any change at all.
 */
#pragma once

#include "VXPluginAudioProcessor.h"

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace vxtest
{
    // setParameter and getParameter are deprecated in the framework; silencing the warning once
    // here spares each test from it.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

    inline std::unique_ptr<VXPluginAudioProcessor> makeProcessor (double rate = 44100.0, int maxBlock = 512)
    {
        auto p = std::make_unique<VXPluginAudioProcessor>();
        p->prepareToPlay (rate, maxBlock);
        return p;
    }

    inline void set (VXPluginAudioProcessor& p, int index, float value)
    {
        p.setParameter (index, value);
    }

    inline float get (VXPluginAudioProcessor& p, int index)
    {
        return p.getParameter (index);
    }

    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    /** Streams two channels through processBlock in host buffers of the given
        size; returns the two output channels. */
    struct Stereo
    {
        std::vector<float> left, right;
    };

    inline Stereo stream (VXPluginAudioProcessor& p, const Stereo& in, int hostBuffer, bool hostBypassed = false)
    {
        // The output starts as a copy of the input and is processed in place, because each
        // AudioBuffer wraps pointers into out instead of holding its own storage.
        Stereo out { in.left, in.right };
        juce::MidiBuffer midi;

        // The last piece is shorter when the length is not a multiple: 1000 samples in 512-sample
        // buffers run as 512 then 488. hostBuffer must be above zero or start never advances, and
        // right is assumed to be as long as left.
        for (size_t start = 0; start < in.left.size(); start += (size_t) hostBuffer)
        {
            const int n = (int) std::min ((size_t) hostBuffer, in.left.size() - start);
            float* channels[] = { out.left.data() + start, out.right.data() + start };
            juce::AudioBuffer<float> buffer (channels, 2, n);

            if (hostBypassed)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);
        }

        return out;
    }

    /** Two independent channels of uniform noise in -0.5..0.5. */
    inline Stereo noiseStereo (size_t length, unsigned seed)
    {
        // A fixed seed gives the same noise on every run; left and right take alternate draws from
        // one generator.
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        Stereo s { std::vector<float> (length), std::vector<float> (length) };

        for (size_t i = 0; i < length; ++i)
        {
            s.left[i] = dist (rng);
            s.right[i] = dist (rng);
        }

        return s;
    }

    /** Runs empty calls until the next one is an engine update. */
    inline void runUntilUpdateIsNext (VXPluginAudioProcessor& p)
    {
        // The calls carry zero samples, so no audio is processed while waiting for the counter.
        juce::AudioBuffer<float> empty (2, 0);
        juce::MidiBuffer midi;

        while (p.getUpdateCounter() != 5)
            p.processBlock (empty, midi);
    }

    inline std::uint32_t bitsOf (float x)
    {
        std::uint32_t bits;
        // memcpy reads the bit pattern without breaking aliasing rules, so NaN payloads and -0.0
        // compare exactly where float == would not.
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    /** Everything a state read may change, for before/after comparisons. */
    struct Snapshot
    {
        std::vector<std::uint32_t> values; // live values then all slots, as bits
        juce::StringArray names;
        int currentProgram = 0;
        juce::String currentProgramName;

        bool operator== (const Snapshot& o) const
        {
            return values == o.values && names == o.names && currentProgram == o.currentProgram
                && currentProgramName == o.currentProgramName;
        }

        /** The first difference, in words, for failure messages. */
        juce::String differenceFrom (const Snapshot& o) const
        {
            // Index i below numParameters is a live value. Beyond that, i - numParameters splits
            // into a program and a parameter, so with the 16 parameters the other tests expect, i
            // = 37 is program 1, parameter 5.
            for (size_t i = 0; i < values.size() && i < o.values.size(); ++i)
                if (values[i] != o.values[i])
                    return "value " + juce::String ((int) i) + ": bits " + juce::String::toHexString ((juce::int64) values[i])
                         + " vs " + juce::String::toHexString ((juce::int64) o.values[i]);

            // Both snapshots come from snapshot, so each holds 128 names and indexing o.names by
            // this side's count stays in range.
            for (int i = 0; i < names.size(); ++i)
                if (names[i] != o.names[i])
                    return "name " + juce::String (i) + ": " + names[i] + " vs " + o.names[i];

            if (currentProgram != o.currentProgram)
                return "current program " + juce::String (currentProgram) + " vs " + juce::String (o.currentProgram);

            // An empty string means no difference, which is what the tests compare against.
            return currentProgramName != o.currentProgramName ? "current name " + currentProgramName + " vs " + o.currentProgramName
                                                              : juce::String();
        }
    };

    inline Snapshot snapshot (VXPluginAudioProcessor& p)
    {
        Snapshot s;

        for (int k = 0; k < vxparams::numParameters; ++k)
            s.values.push_back (bitsOf (p.getLiveValue (k)));

        for (int n = 0; n < 128; ++n)
        {
            for (int k = 0; k < vxparams::numParameters; ++k)
                s.values.push_back (bitsOf (p.getProgramValue (n, k)));

            s.names.add (p.getProgramName (n));
        }

        s.currentProgram = p.getCurrentProgram();
        s.currentProgramName = p.getCurrentProgramName();
        return s;
    }
}
