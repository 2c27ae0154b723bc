#include "VXPluginAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
    struct Result
    {
        int exitCode = -1;
        juce::String output;
    };

    Result runRenderer (const juce::StringArray& args)
    {
        juce::ChildProcess process;
        juce::StringArray command { VX_RENDER_TOOL };
        command.addArray (args);

        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return {};

        Result result;
        result.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        result.exitCode = (int) process.getExitCode();
        return result;
    }

    /** A scratch folder with a stereo float WAV and a mono 16-bit WAV. */
    struct Fixture
    {
        juce::TemporaryFile folderHolder;
        juce::File folder;
        juce::File stereo, mono, text;

        Fixture()
            : folder (folderHolder.getFile())
        {
            folder.createDirectory();
            stereo = folder.getChildFile ("stereo.wav");
            mono = folder.getChildFile ("mono.wav");
            text = folder.getChildFile ("notes.txt");
            text.replaceWithText ("not audio");

            juce::AudioBuffer<float> signal (2, 20000);

            for (int i = 0; i < signal.getNumSamples(); ++i)
            {
                signal.setSample (0, i, 0.4f * (float) std::sin (0.05 * i) + 0.1f * (float) std::sin (1.3 * i));
                signal.setSample (1, i, 0.3f * (float) std::sin (0.021 * i) + 0.1f * (float) std::sin (2.1 * i));
            }

            write (stereo, signal, 32);

            juce::AudioBuffer<float> impulse (1, 6000);
            impulse.clear();
            impulse.setSample (0, 1000, 0.5f);
            write (mono, impulse, 16);
        }

        ~Fixture() { folder.deleteRecursively(); }

        static void write (const juce::File& file, const juce::AudioBuffer<float>& buffer, int bits)
        {
            juce::WavAudioFormat wav;
            auto stream = std::make_unique<juce::FileOutputStream> (file);
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, (unsigned) buffer.getNumChannels(), bits, {}, 0));
            stream.release();
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        }

        static juce::AudioBuffer<float> read (const juce::File& file, double* rate = nullptr)
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

            if (reader == nullptr)
                return {};

            if (rate != nullptr)
                *rate = reader->sampleRate;

            juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
            return buffer;
        }

        juce::String path (const juce::String& name) const { return folder.getChildFile (name).getFullPathName(); }
    };
}

TEST (Renderer, CommandLinesAndTheirErrors)
{
    Fixture f;
    const auto corrupt = f.folder.getChildFile ("corrupt.vxd");
    corrupt.replaceWithText ("VC2! this is not a bank");

    struct Case { juce::StringArray args; int exitCode; const char* message; const char* output; };
    const Case cases[] = {
        { { "--help" },                                                        0, "usage: vx-zavazi-render", nullptr },
        { { "--list-parameters" },                                             0, "Image Depth", nullptr },
        { { "--list-programs", "--bank", VX_FACTORY_BANK_FILE },               0, "Subtle Air", nullptr },
        { { "--list-programs", "--bank", VX_FACTORY_BANK_FILE },               0, "bank: " VX_FACTORY_BANK_FILE, nullptr },
        { { "--list-programs" },                                               0, "bank: none found (looked for ", nullptr },
        { { f.stereo.getFullPathName(), f.path ("l.wav"), "--program", "2" },  1, "--program needs the factory bank, which was not found", "l.wav" },
        { {},                                                                  2, "INPUT and OUTPUT are needed", nullptr },
        { { f.stereo.getFullPathName() },                                      2, "INPUT and OUTPUT are needed", nullptr },
        { { "--bogus" },                                                       2, "unknown option --bogus", nullptr },
        { { f.path ("missing.wav"), f.path ("a.wav") },                        1, "no such file", "a.wav" },
        { { f.text.getFullPathName(), f.path ("b.wav") },                      1, "not an audio file", "b.wav" },
        { { f.stereo.getFullPathName(), f.path ("c.wav"), "--set", "Loudness=1" }, 2, "unknown parameter \"Loudness\"", "c.wav" },
        { { f.stereo.getFullPathName(), f.path ("d.wav"), "--set", "Sweep=fast" }, 2, "not a number", "d.wav" },
        { { f.stereo.getFullPathName(), f.path ("e.wav"), "--set", "Sweep" },  2, "NAME=VALUE", "e.wav" },
        { { f.stereo.getFullPathName(), f.path ("f.wav"), "--program", "128" }, 2, "0 to 127", "f.wav" },
        { { f.stereo.getFullPathName(), f.path ("g.ogg") },                    2, "unknown output format", "g.ogg" },
        { { f.stereo.getFullPathName(), f.path ("no/such/folder/h.wav") },     1, "no such folder", nullptr },
        { { f.stereo.getFullPathName(), f.stereo.getFullPathName() },          2, "must not be the input", nullptr },
        { { f.stereo.getFullPathName(), f.path ("i.wav"), "--bank", corrupt.getFullPathName() }, 1, "not a valid bank file", "i.wav" },
        { { f.stereo.getFullPathName(), f.path ("j.wav"), "--preset", corrupt.getFullPathName() }, 1, "not a valid preset file", "j.wav" },
        { { f.stereo.getFullPathName(), f.path ("k.wav"), "--preset", VX_FACTORY_BANK_FILE }, 1, "not a valid preset file", "k.wav" },
    };

    const auto stereoBefore = f.stereo.loadFileAsString();

    for (const auto& c : cases)
    {
        const auto result = runRenderer (c.args);
        const auto line = c.args.joinIntoString (" ");
        EXPECT_EQ (result.exitCode, c.exitCode) << line << "\n" << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << line << "\n" << result.output;

        if (c.exitCode != 0)
        {
            EXPECT_EQ (result.output.trim().indexOf ("\n"), -1) << "one line: " << result.output;

            if (c.output != nullptr)
            {
                EXPECT_FALSE (f.folder.getChildFile (c.output).exists()) << line;
            }
        }
    }

    EXPECT_EQ (f.stereo.loadFileAsString(), stereoBefore) << "the input is never touched";
    EXPECT_EQ (f.folder.findChildFiles (juce::File::findFiles, false, "*.partial").size(), 0);
}

TEST (Renderer, FindsTheFactoryBankInTheSystemDataFolders)
{
    Fixture f;
    const auto system = f.folder.getChildFile ("share");
    const auto bank = system.getChildFile ("Vexmoor/VX-Zavazi/vx0.vxd");
    ASSERT_TRUE (bank.getParentDirectory().createDirectory());
    ASSERT_TRUE (juce::File (VX_FACTORY_BANK_FILE).copyFileTo (bank));

    const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {});
    setenv ("XDG_DATA_DIRS", ("/nonexistent:" + system.getFullPathName()).toRawUTF8(), 1);
    const auto listed = runRenderer ({ "--list-programs" });
    const auto rendered = runRenderer ({ f.stereo.getFullPathName(), f.path ("m.wav"), "--program", "2" });
    setenv ("XDG_DATA_DIRS", saved.toRawUTF8(), 1);

    EXPECT_EQ (listed.exitCode, 0) << listed.output;
    EXPECT_TRUE (listed.output.startsWith ("bank: " + bank.getFullPathName() + "\n")) << listed.output;
    EXPECT_TRUE (listed.output.contains ("Subtle Air")) << listed.output;
    EXPECT_EQ (rendered.exitCode, 0) << rendered.output;
    EXPECT_TRUE (f.folder.getChildFile ("m.wav").existsAsFile());
}

TEST (Renderer, RenderEqualsTheProcessorInProcess)
{
    Fixture f;
    const auto out = f.folder.getChildFile ("out.wav");
    const auto result = runRenderer ({ f.stereo.getFullPathName(), out.getFullPathName(), "--bank", VX_FACTORY_BANK_FILE,
                                       "--program", "13", "--set", "Image Depth=0.97", "--set", "sweep=0.25" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    double rate = 0.0;
    const auto rendered = Fixture::read (out, &rate);
    const auto input = Fixture::read (f.stereo);
    ASSERT_EQ (rendered.getNumSamples(), input.getNumSamples());
    EXPECT_EQ (rate, 48000.0);

    // The same thing in-process: program, settings, 512-sample blocks, the
    // latency dropped.
    VXPluginAudioProcessor processor;
    processor.loadPresets (VX_FACTORY_BANK_FILE);
    processor.setCurrentProgram (13);
    processor.getParameters()[vxparams::imageDepth]->setValue (0.97f);
    processor.getParameters()[vxparams::sweep]->setValue (0.25f);
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    const int total = input.getNumSamples() + 1024;
    juce::AudioBuffer<float> stream (2, (total + 511) / 512 * 512);
    stream.clear();
    stream.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
    stream.copyFrom (1, 0, input, 1, 0, input.getNumSamples());

    for (int start = 0; start < stream.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> block (stream.getArrayOfWritePointers(), 2, start, 512);
        processor.processBlock (block, midi);
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            ASSERT_EQ (rendered.getSample (ch, i), stream.getSample (ch, i + 1024)) << "channel " << ch << ", sample " << i;
}

TEST (Renderer, LatencyIsCompensatedAndMonoFeedsBothChannels)
{
    Fixture f;
    const auto out = f.folder.getChildFile ("impulse.aiff");
    // On-Off 0: the output is the input, aligned.
    const auto result = runRenderer ({ f.mono.getFullPathName(), out.getFullPathName(), "--set", "On-Off=0" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto rendered = Fixture::read (out);
    ASSERT_EQ (rendered.getNumChannels(), 2);
    ASSERT_EQ (rendered.getNumSamples(), 6000);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            ASSERT_EQ (rendered.getSample (ch, i), i == 1000 ? 0.5f : 0.0f) << "channel " << ch << ", sample " << i;
}

TEST (Renderer, PlotAndPresetFiles)
{
    Fixture f;
    const auto out = f.folder.getChildFile ("out.flac");
    const auto plot = f.folder.getChildFile ("plot.png");
    const auto preset = f.folder.getChildFile ("mine.vxp");

    auto result = runRenderer ({ f.stereo.getFullPathName(), out.getFullPathName(), "--bank", VX_FACTORY_BANK_FILE, "--program", "20",
                                 "--set", "Gain=0.25", "--plot", plot.getFullPathName(), "--save-preset", preset.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto image = juce::ImageFileFormat::loadFrom (plot);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (plot.loadFileAsString().substring (1, 4), "PNG");
    EXPECT_EQ (image.getWidth(), 1000);
    EXPECT_EQ (image.getHeight(), 640);

    // The saved preset carries the program and the --set value.
    VXPluginAudioProcessor processor;
    juce::MemoryBlock data;
    ASSERT_TRUE (preset.loadFileAsData (data));
    processor.setCurrentProgramStateInformation (data.getData(), (int) data.getSize());
    EXPECT_EQ (processor.getLiveValue (vxparams::gain), 0.25f);
    EXPECT_EQ (processor.getProgramName (0), "Strong Extreme");

    // ... and renders the same as the options it came from.
    const auto again = f.folder.getChildFile ("again.flac");
    result = runRenderer ({ f.stereo.getFullPathName(), again.getFullPathName(), "--preset", preset.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (again.loadFileAsString(), out.loadFileAsString());
}

TEST (Renderer, DemoLoopIsAMonoFloatWavTheFrameworkReads)
{
    Fixture f;
    const auto loop = f.folder.getChildFile ("loop.wav");
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { VX_DEMO_LOOP_TOOL, loop.getFullPathName(), "--seconds", "2" }));
    process.waitForProcessToFinish (60000);
    ASSERT_EQ (process.getExitCode(), 0u);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (loop));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->lengthInSamples, 88200);
    EXPECT_TRUE (reader->usesFloatingPointData);

    juce::AudioBuffer<float> buffer (1, 88200);
    reader->read (&buffer, 0, 88200, 0, true, false);
    EXPECT_NEAR (buffer.getMagnitude (0, 0, 88200), 0.708f, 1.0e-3f) << "peak at -3 dBFS";
}
