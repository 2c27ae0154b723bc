// The plug-ins as a user has them (put in place by the installer, or unpacked
// from the zip), hosted as a DAW hosts them, render the Linux renderer's
// bits: each row's settings on the same input, the output compared sample for
// sample with the Linux renderer's output of that row (made with the factory
// bank installed, so every row starts from the bank's first program and
// passes only when the plug-in found the bank where it was put).
//
// Environment (tests/windows/hosted_render_test.sh sets it):
//   VX_RENDER_ROWS   a folder with input.wav and, per row, NAME.args (the
//                    renderer's options: --program N, --set NAME=VALUE) and
//                    NAME.wav (the Linux renderer's output for them)
//   VX_HOSTED_VST3   a VST3 bundle to host (the framework's VST3 host)
//   VX_HOSTED_VST2   a VST 2.4 DLL to host (HostedVst2.cpp)
// A format that is not named is not run; without VX_RENDER_ROWS the test is
// skipped.
//
// The host does what the renderer does: the settings before the first block,
// blocks of 512 samples, the input's sample rate, a mono input on both sides,
// zeros after the input's end until the reported latency has come out, that
// latency cut from the start.

#include "HostedPlugin.h"
#include "JuceHost.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace
{
    using vxhosted::HostedPlugin;

    constexpr int blockSize = 512;

    class HostedVst3 final : public HostedPlugin
    {
    public:
        explicit HostedVst3 (const juce::String& bundle) : instance (vxhost::load (format, moduleIn (bundle), false)) {}

        juce::VST3PluginFormat format; // before the instance, which it makes
        std::unique_ptr<juce::AudioPluginInstance> instance;

        bool selectProgram (int program) override
        {
            if (program < 0 || program >= instance->getNumPrograms())
                return false;

            instance->setCurrentProgram (program);
            return true;
        }

        bool setParameter (const std::string& name, float value) override
        {
            for (auto* p : instance->getParameters())
                if (p->getName (100).equalsIgnoreCase (juce::String (name)))
                {
                    p->setValue (value);
                    return true;
                }

            return false;
        }

        void prepare (double sampleRate, int blocks) override { instance->prepareToPlay (sampleRate, blocks); }
        int latency() override                                { return instance->getLatencySamples(); }

        /** The framework's VST3 host loads a bundle's DLL, not its folder. */
        static juce::String moduleIn (const juce::String& bundle)
        {
            const juce::File folder (bundle);
            return folder.getChildFile ("Contents/x86_64-win").getChildFile (folder.getFileName()).getFullPathName();
        }

        void process (float* left, float* right, int numSamples) override
        {
            float* channels[] = { left, right };
            juce::AudioBuffer<float> buffer (channels, 2, numSamples);
            juce::MidiBuffer midi;
            instance->processBlock (buffer, midi);
        }
    };

    std::unique_ptr<HostedPlugin> load (const juce::String& format, const juce::String& path)
    {
        if (format == "VST3")
        {
            auto hosted = std::make_unique<HostedVst3> (path);
            return hosted->instance != nullptr ? std::move (hosted) : nullptr;
        }

        return vxhosted::loadVst2 (path.toStdString());
    }

    std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        auto stream = file.createInputStream();

        if (stream == nullptr)
            return nullptr;

        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.get(), true));

        if (reader != nullptr)
            stream.release();

        return reader;
    }

    /** The whole file, two channels (a mono file on both). */
    juce::AudioBuffer<float> readWav (const juce::File& file, double& rate)
    {
        auto reader = openWav (file);

        if (reader == nullptr || reader->numChannels < 1 || reader->numChannels > 2)
            return {};

        juce::AudioBuffer<float> buffer (2, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        rate = reader->sampleRate;
        return buffer;
    }

    /** Applies a row's options; an empty string when all were understood,
        else what was not. */
    juce::String applyRow (HostedPlugin& hosted, const juce::StringArray& options)
    {
        for (int i = 0; i < options.size(); ++i)
        {
            const auto& option = options[i];
            const auto& value = options[i + 1];

            if (option == "--program" && value.containsOnly ("0123456789") && value.isNotEmpty())
            {
                if (! hosted.selectProgram (value.getIntValue()))
                    return "no program " + value;
            }
            else if (option == "--set" && value.containsChar ('='))
            {
                // As the renderer reads it: the number in double, then float.
                const auto number = (float) std::strtod (value.fromFirstOccurrenceOf ("=", false, false).toRawUTF8(), nullptr);

                if (! hosted.setParameter (value.upToFirstOccurrenceOf ("=", false, false).toStdString(), number))
                    return "no parameter " + value;
            }
            else
            {
                return "cannot apply " + option + " " + value;
            }

            ++i;
        }

        return {};
    }

    /** The input through the plug-in, the latency cut off: as long as the
        input. */
    juce::AudioBuffer<float> render (HostedPlugin& hosted, const juce::AudioBuffer<float>& input, double rate)
    {
        hosted.prepare (rate, blockSize);
        const int latency = hosted.latency();
        const int length = input.getNumSamples();
        const int blocks = (length + latency + blockSize - 1) / blockSize;

        juce::AudioBuffer<float> all (2, blocks * blockSize);
        all.clear();

        for (int channel = 0; channel < 2; ++channel)
            all.copyFrom (channel, 0, input, channel, 0, length);

        for (int b = 0; b < blocks; ++b)
            hosted.process (all.getWritePointer (0, b * blockSize), all.getWritePointer (1, b * blockSize), blockSize);

        juce::AudioBuffer<float> output (2, length);

        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, 0, all, channel, latency, length);

        return output;
    }

    juce::String environment (const char* name)
    {
        const char* value = std::getenv (name);
        return value != nullptr ? juce::String (value) : juce::String();
    }
}

TEST (HostedPlugins, RenderTheLinuxRenderersBits)
{
    const auto rowsFolder = environment ("VX_RENDER_ROWS");

    if (rowsFolder.isEmpty())
        GTEST_SKIP() << "VX_RENDER_ROWS is not set";

    const juce::File folder (rowsFolder);
    double rate = 0.0;
    const auto input = readWav (folder.getChildFile ("input.wav"), rate);
    ASSERT_GT (input.getNumSamples(), 0) << "no input.wav in " << rowsFolder;

    const auto rows = folder.findChildFiles (juce::File::findFiles, false, "*.args");
    ASSERT_FALSE (rows.isEmpty()) << "no rows in " << rowsFolder;

    int formats = 0;

    for (const auto* format : { "VST3", "VST2" })
    {
        const auto path = environment (juce::String ("VX_HOSTED_" + juce::String (format)).toRawUTF8());

        if (path.isEmpty())
            continue;

        ++formats;

        for (const auto& row : rows)
        {
            const auto name = row.getFileNameWithoutExtension();
            SCOPED_TRACE (juce::String (format) + " " + path + ", row " + name);

            auto hosted = load (format, path);
            ASSERT_NE (hosted, nullptr) << "cannot load " << path;

            auto options = juce::StringArray::fromTokens (row.loadFileAsString().trim(), " ", "");
            options.removeEmptyStrings();
            const auto problem = applyRow (*hosted, options);
            ASSERT_TRUE (problem.isEmpty()) << problem;

            const auto output = render (*hosted, input, rate);

            double expectedRate = 0.0;
            const auto expected = readWav (folder.getChildFile (name + ".wav"), expectedRate);
            ASSERT_EQ (expected.getNumSamples(), output.getNumSamples()) << "the Linux renderer's " << name << ".wav";

            int differing = 0, first = -1;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    if (std::memcmp (output.getReadPointer (channel, i), expected.getReadPointer (channel, i), sizeof (float)) != 0)
                        if (differing++ == 0)
                            first = i;

            EXPECT_EQ (differing, 0) << "samples differ from the Linux renderer's, the first at frame " << first;

            if (differing == 0)
                std::cout << "same bits: " << format << ", " << name << " (" << output.getNumSamples() << " frames)" << std::endl;
        }
    }

    EXPECT_GT (formats, 0) << "neither VX_HOSTED_VST3 nor VX_HOSTED_VST2 is set";
}
