// Loads the built VST3 and LV2 plug-ins with the framework's own plug-in
// hosts and checks what such a host sees and hears.

#include "JuceHost.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace vxhost;

// The LV2 half needs the framework's LV2 host and the in-process reference
// renderer; the Windows build runs the VST3 half only.
#if JUCE_PLUGINHOST_LV2
namespace
{
    /** Renders the shared scenario: parameters set first (unless the instance
        is to keep its own), then blocks. Every parameter is set, the others
        to their defaults, as the reference has them: an LV2 instance starts
        from its ports' defaults, program 0 of the factory bank. */
    std::vector<float> render (juce::AudioPluginInstance& instance, bool setParameters = true)
    {
        // The scenario's values are written after the defaults, so they override the defaults at
        // the indices the scenario lists. Passing false skips both loops and keeps whatever the
        // instance already holds, such as a restored state.
        if (setParameters)
        {
            for (int k = 0; k < vxscenario::numParameters; ++k)
                findParameter (instance, parameterNames[k])->setValue (parameterDefaults[k]);

            for (const auto& [index, value] : vxscenario::parameters())
                findParameter (instance, parameterNames[index])->setValue (value);
        }

        // Each channel's vector holds the input first and then the output, which is written back
        // block by block.
        auto left = vxscenario::input (0);
        auto right = vxscenario::input (1);
        juce::MidiBuffer midi;

        // Block b covers samples b * blockSize up to (b + 1) * blockSize - 1. With a block size of
        // 512, block 2 is samples 1024 to 1535.
        for (int b = 0; b < vxscenario::numBlocks; ++b)
        {
            juce::AudioBuffer<float> buffer (2, vxscenario::blockSize);
            buffer.copyFrom (0, 0, left.data() + b * vxscenario::blockSize, vxscenario::blockSize);
            buffer.copyFrom (1, 0, right.data() + b * vxscenario::blockSize, vxscenario::blockSize);
            instance.processBlock (buffer, midi);
            // The processed block overwrites the input it came from. No later block reads those
            // samples again, since each block starts further on.
            std::copy_n (buffer.getReadPointer (0), vxscenario::blockSize, left.data() + b * vxscenario::blockSize);
            std::copy_n (buffer.getReadPointer (1), vxscenario::blockSize, right.data() + b * vxscenario::blockSize);
        }

        // Left comes first, then right, in one flat vector. An index below numSamples is therefore
        // left, and the LV2 test reports mismatches that way.
        left.insert (left.end(), right.begin(), right.end());
        return left;
    }

    // Runs the separate reference renderer, which writes raw floats to a temporary file. If it
    // fails to start, the result is an empty vector, which the caller's size check then rejects.
    std::vector<float> referenceRender()
    {
        const auto file = juce::File::createTempFile (".raw");
        juce::ChildProcess renderer;

        if (! renderer.start (juce::StringArray { VX_REFERENCE_RENDER, file.getFullPathName() }))
            return {};

        // A file that is missing or too short gives fewer samples, and the size comparison in the
        // test then fails.
        renderer.waitForProcessToFinish (60000);
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        file.deleteFile();

        // Integer division drops trailing bytes that do not fill a whole float, so 10 bytes give 2
        // samples.
        std::vector<float> samples (data.getSize() / sizeof (float));
        std::memcpy (samples.data(), data.getData(), samples.size() * sizeof (float));
        return samples;
    }
}
#endif

// Checks what a VST3 host reports before any audio runs: the plug-in's identity, its two-in,
// two-out layout, its latency, and each parameter's default, current value and display text.
TEST (Vst3Host, IdentityParametersAndLatency)
{
    auto instance = loadVst3();
    ASSERT_NE (instance, nullptr);

    const auto desc = instance->getPluginDescription();
    EXPECT_EQ (desc.name, "VX-Zavazi STR");
    EXPECT_EQ (desc.manufacturerName, "Vexmoor");
    EXPECT_EQ (desc.version, "1.3.0");
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (instance->getLatencySamples(), 1024);

    for (int k = 0; k < vxscenario::numParameters; ++k)
    {
        auto* p = findParameter (*instance, parameterNames[k]);
        ASSERT_NE (p, nullptr) << parameterNames[k];
        EXPECT_FLOAT_EQ (p->getDefaultValue(), parameterDefaults[k]) << parameterNames[k];
        EXPECT_FLOAT_EQ (p->getValue(), parameterDefaults[k]) << parameterNames[k];

        // Low Focus is left out of the plain-number check because it shows Off or a frequency, as
        // the lines below expect.
        if (k != vxscenario::lowFocusIndex)
            EXPECT_EQ (p->getText (0.25f, 100), "0.25") << parameterNames[k];
    }

    EXPECT_EQ (findParameter (*instance, "Gain")->getCurrentValueAsText(), "0.67");
    EXPECT_EQ (findParameter (*instance, "Low Focus")->getCurrentValueAsText(), "Off");
    EXPECT_EQ (findParameter (*instance, "Low Focus")->getText (0.4771213f, 100), "120 Hz");
    EXPECT_EQ (findParameter (*instance, "Low Focus")->getText (1.0f, 100), "400 Hz");
}

TEST (Vst3Host, StateRestoresTheProjectExactly)
{
    auto source = loadVst3();
    ASSERT_NE (source, nullptr);
    ASSERT_EQ (source->getNumPrograms(), 128);

    // The loop fills programs 0, 11, 22 and so on up to 121, twelve slots, each with its own
    // values and name.
    for (int program = 0; program < 128; program += 11)
    {
        source->setCurrentProgram (program);

        // Values stay between 0 and 1. For program 33, k = 0 gives 495 % 101 = 91, which is 0.91,
        // and k = 15 gives 510 % 101 = 5, which is 0.05.
        for (int k = 0; k < vxscenario::numParameters; ++k)
            findParameter (*source, parameterNames[k])->setValue ((float) ((program * 15 + k) % 101) / 100.0f);

        source->changeProgramName (program, "Program " + juce::String (program));
    }

    // Program 33 is chosen last so that it is the current program, and the restored instance must
    // bring back its values as live ones.
    source->setCurrentProgram (33);
    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto restored = loadVst3();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());

    // The current program and its live values come back.
    EXPECT_EQ (restored->getCurrentProgram(), 33);

    for (int k = 0; k < vxscenario::numParameters; ++k)
        EXPECT_FLOAT_EQ (findParameter (*restored, parameterNames[k])->getValue(), (float) ((33 * 15 + k) % 101) / 100.0f) << k;

    // All 128 names must agree, including the untouched slots.
    for (int program = 0; program < 128; ++program)
        ASSERT_EQ (restored->getProgramName (program), source->getProgramName (program)) << program;

    // Every slot and name: the restored instance writes the same state.
    juce::MemoryBlock again;
    restored->getStateInformation (again);
    // Byte equality of the re-saved state shows that the round trip lost and reordered nothing.
    EXPECT_TRUE (again == state);
}

// Runs with the engine on and Image Depth and Sweep at zero. An impulse must come out as the
// loudest sample exactly 1024 samples later, at nearly full height.
TEST (Vst3Host, ImpulseLeavesAt1024)
{
    auto instance = loadVst3();
    ASSERT_NE (instance, nullptr);
    findParameter (*instance, "On-Off")->setValue (1.0f);
    findParameter (*instance, "Image Depth")->setValue (0.0f);
    findParameter (*instance, "Sweep")->setValue (0.0f);

    // The impulse sits 77 samples into block 6 rather than on a block boundary. With a block size
    // of 512 it lands at sample 3149, and its delayed copy at 4173 lies well inside the 10240
    // samples of 20 blocks.
    const int blocks = 20, impulseAt = 6 * vxscenario::blockSize + 77;
    std::vector<float> out;
    juce::MidiBuffer midi;

    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> buffer (2, vxscenario::blockSize);
        buffer.clear();
        // local is the impulse's offset within block b, and it is in range for exactly one block.
        const int local = impulseAt - b * vxscenario::blockSize;

        if (local >= 0 && local < vxscenario::blockSize)
        {
            buffer.setSample (0, local, 1.0f);
            buffer.setSample (1, local, 1.0f);
        }

        instance->processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + vxscenario::blockSize);
    }

    // This is the index of the largest magnitude in the left output. If two samples tie, the
    // earlier one wins.
    const auto peak = std::max_element (out.begin(), out.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }) - out.begin();
    EXPECT_EQ (peak - impulseAt, 1024);
    EXPECT_NEAR (out[(size_t) impulseAt + 1024], 1.0f, 1.0e-3f);
}

#if JUCE_PLUGINHOST_LV2
// The framework's LV2 host must render the shared scenario bit for bit like the separate reference
// renderer. It must also produce some energy, so that two silent renders cannot pass.
TEST (Lv2Host, RenderEqualsTheProcessorInProcess)
{
    juce::LV2PluginFormat format;
    auto instance = loadLv2 (format);
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getName(), "VX-Zavazi STR");

    for (const auto* name : parameterNames)
        EXPECT_NE (findParameter (*instance, name), nullptr) << name;

    const auto hosted = render (*instance);
    const auto reference = referenceRender();
    ASSERT_EQ (hosted.size(), reference.size());

    double energy = 0.0;

    for (size_t i = 0; i < hosted.size(); ++i)
    {
        // The message turns the flat index back into a sample number and a channel.
        ASSERT_EQ (hosted[i], reference[i]) << "sample " << i % (size_t) vxscenario::numSamples
                                             << (i < (size_t) vxscenario::numSamples ? " left" : " right");
        energy += (double) hosted[i] * hosted[i];
    }

    EXPECT_GT (energy, 1.0) << "the scenario must produce sound";

    // The host reads the latency port after the plug-in has run.
    EXPECT_EQ (instance->getLatencySamples(), 1024);
}

namespace
{
    /** Loads the plug-in of a format prepared at the given rate. */
    std::unique_ptr<juce::AudioPluginInstance> loadAt (juce::AudioPluginFormat& format, const juce::String& identifier, double rate)
    {
        // Works like load, but the caller's rate is used both when creating the instance and when
        // preparing it.
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, identifier);

        if (types.isEmpty())
            return nullptr;

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], rate, vxscenario::blockSize, error);

        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->prepareToPlay (rate, vxscenario::blockSize);
        }

        return instance;
    }

    /** Two instances prepared at 44.1 and 48 kHz, processed block by block in
        turn, against each rate's instance alone: bit for bit. */
    void checkTwoRates (juce::AudioPluginFormat& format, const juce::String& identifier)
    {
        // Interleaved processing must match each instance run alone. Any state that instances
        // shared across rates would make these outputs differ.
        const double rates[] = { 44100.0, 48000.0 };
        std::vector<float> together[2], alone[2];
        const auto input = vxscenario::input (0);

        const auto setUp = [] (juce::AudioPluginInstance& instance)
        {
            for (const auto& [index, value] : vxscenario::parameters())
                findParameter (instance, parameterNames[index])->setValue (value);
        };

        // One block of the mono input through an instance; its left output is kept.
        const auto runBlock = [&input] (juce::AudioPluginInstance& instance, int block, std::vector<float>& out)
        {
            juce::AudioBuffer<float> buffer (2, vxscenario::blockSize);
            juce::MidiBuffer midi;
            buffer.copyFrom (0, 0, input.data() + block * vxscenario::blockSize, vxscenario::blockSize);
            buffer.copyFrom (1, 0, input.data() + block * vxscenario::blockSize, vxscenario::blockSize);
            instance.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + vxscenario::blockSize);
        };

        {
            // This scope destroys both instances before the lone instances are created.
            auto a = loadAt (format, identifier, rates[0]);
            auto b = loadAt (format, identifier, rates[1]);
            ASSERT_TRUE (a != nullptr && b != nullptr);
            setUp (*a);
            setUp (*b);

            for (int block = 0; block < vxscenario::numBlocks; ++block)
            {
                // Blocks alternate between the two instances, so each call sees the other rate's
                // call just before it.
                runBlock (*a, block, together[0]);
                runBlock (*b, block, together[1]);
            }
        }

        for (int i = 0; i < 2; ++i)
        {
            auto instance = loadAt (format, identifier, rates[i]);
            ASSERT_NE (instance, nullptr);
            setUp (*instance);

            for (int block = 0; block < vxscenario::numBlocks; ++block)
                runBlock (*instance, block, alone[i]);

            ASSERT_EQ (together[i].size(), alone[i].size());

            for (size_t n = 0; n < alone[i].size(); ++n)
                ASSERT_EQ (together[i][n], alone[i][n]) << "rate " << rates[i] << ", sample " << n;
        }

        // Without distinct outputs, the equality checks above could not reveal state shared
        // between rates.
        EXPECT_NE (alone[0], alone[1]) << "the two rates must filter differently";
    }
}

TEST (Vst3Host, InstancesAtTwoRatesEachFilterAtTheirOwn)
{
    juce::VST3PluginFormat format;
    checkTwoRates (format, VX_VST3_BUNDLE);
}

TEST (Lv2Host, InstancesAtTwoRatesEachFilterAtTheirOwn)
{
    juce::LV2PluginFormat format;
    // The search must come first because loadAt does not search the build's LV2 folder itself.
    ASSERT_TRUE (searchBuildsLv2Folder (format));
    checkTwoRates (format, VX_LV2_URI);
}

TEST (Lv2Host, StateRestoresTheProjectExactly)
{
    juce::LV2PluginFormat format;
    auto source = loadLv2 (format);
    ASSERT_NE (source, nullptr);

    // These are the same values the VST3 test gives program 33.
    for (int k = 0; k < vxscenario::numParameters; ++k)
        findParameter (*source, parameterNames[k])->setValue ((float) ((33 * 15 + k) % 101) / 100.0f);

    // This overrides the value just set for On-Off, so the engine runs.
    findParameter (*source, "On-Off")->setValue (1.0f);

    // Parameter changes reach an LV2 plug-in with the next run.
    auto runOnce = [] (juce::AudioPluginInstance& instance)
    {
        juce::AudioBuffer<float> buffer (2, vxscenario::blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        instance.processBlock (buffer, midi);
    };

    // The changes take effect only through a run, so one run happens before the state is saved.
    runOnce (*source);
    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    // Plain load is enough here because this format has already searched the build's folder.
    auto restored = load (format, VX_LV2_URI);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    // A run after the restore lets the restored values take effect before the state is saved again
    // and rendered.
    runOnce (*restored);

    // Every slot, name and the current program come back...
    juce::MemoryBlock again;
    restored->getStateInformation (again);
    EXPECT_TRUE (again == state);

    // ... and so do the live values: both instances sound the same. (What
    // the host shows after a restore is checked in HostValuesTest.cpp.)
    EXPECT_EQ (render (*restored, false), render (*source, false));
}
#endif

// The JUCE initialiser stays alive for every test, since the hosted plug-ins need the framework
// set up.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
