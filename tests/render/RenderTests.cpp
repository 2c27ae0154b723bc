/*
 * End-to-end tests of the command-line renderer, which they start as a child process through run
 * and runRenderer, together with in-process tests of renderFile, the plot recorder and the plot
 * axis helpers. Fixture makes a scratch folder of WAV inputs; each test writes its outputs into
 * it, and the Fixture destructor deletes it all. Most checks compare against an oracle: a second
 * render of an equivalent input, the processor driven block by block in this process, or the
 * stereo meter. Renders must match it byte for byte or within a stated tolerance. The error tests
 * check four things for each failure: the exit status, a one-line message, that no output is
 * created, and that no input is changed.
 */
#include "RenderJob.h"
#include "RenderPlot.h"
#include "VXPluginAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <spawn.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace
{
    // The outcome of one child process; the defaults stay when the process could not be started.
    struct Result
    {
        // -1 is never a status the renderer is expected to return, so a failed start shows up as a
        // mismatch in every exit-code assertion.
        int exitCode = -1;
        juce::String output;
    };

    /** Runs a command; its output is stdout and stderr together. */
    Result run (const juce::StringArray& command)
    {
        // A fresh ChildProcess per call, so nothing carries over between commands.
        juce::ChildProcess process;

        // Both streams go to one pipe, so expected messages may come from stdout or stderr and
        // appear in the order the child wrote them.
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return {};

        Result result;
        // The output is read to its end before the wait. The wait is capped at 60 s, so a hung
        // renderer fails the test rather than stalling it.
        result.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        // The library reports the code as unsigned; the cast lets tests compare against plain int
        // statuses.
        result.exitCode = (int) process.getExitCode();
        return result;
    }

    Result runRenderer (const juce::StringArray& args)
    {
        // VX_RENDER_TOOL is the renderer's executable path, given by the build as a macro; the
        // arguments follow it unchanged.
        juce::StringArray command { VX_RENDER_TOOL };
        command.addArray (args);
        return run (command);
    }

    // The left operand is taken by value, so the caller's array is copied before the right one is
    // appended. This lets shared settings be joined to per-case arguments without changing either.
    juce::StringArray operator+ (juce::StringArray a, const juce::StringArray& b)
    {
        a.addArray (b);
        return a;
    }

    /** A scratch folder with a stereo float WAV, a mono 16-bit WAV and a
        four-channel 24-bit WAV. */
    struct Fixture
    {
        // The temporary file only supplies a unique unused path; the constructor turns that path
        // into a directory.
        juce::TemporaryFile folderHolder;
        juce::File folder;
        // The four inputs share the folder. quad is assigned after the others because it is
        // written from its own helper.
        juce::File stereo, mono, quad, text;

        Fixture()
            : folder (folderHolder.getFile())
        {
            folder.createDirectory();
            stereo = folder.getChildFile ("stereo.wav");
            mono = folder.getChildFile ("mono.wav");
            text = folder.getChildFile ("notes.txt");
            text.replaceWithText ("not audio");

            // 20000 frames with different mixes on each side, so left and right are never equal.
            // The left peak stays at or below 0.5 and the right at or below 0.4, inside full
            // scale.
            juce::AudioBuffer<float> signal (2, 20000);

            for (int i = 0; i < signal.getNumSamples(); ++i)
            {
                signal.setSample (0, i, 0.4f * (float) std::sin (0.05 * i) + 0.1f * (float) std::sin (1.3 * i));
                signal.setSample (1, i, 0.3f * (float) std::sin (0.021 * i) + 0.1f * (float) std::sin (2.1 * i));
            }

            // 32 bits makes a float WAV, so the fixture's samples survive the round trip exactly.
            write (stereo, signal, 32);

            juce::AudioBuffer<float> impulse (1, 6000);
            // Silence apart from one sample of 0.5 at frame 1000. 0.5 is exact in 16 bits, which
            // lets the latency test compare with exact equality.
            impulse.clear();
            impulse.setSample (0, 1000, 0.5f);
            write (mono, impulse, 16);

            quad = folder.getChildFile ("quad.wav");
            // 24 bits here, and the channel-selection test writes its reference files at 24 bits
            // too, so both sides hold the same quantized samples.
            write (quad, fourChannels(), 24);
        }

        /** Four different signals, 3000 frames. */
        static juce::AudioBuffer<float> fourChannels()
        {
            // Channel ch has frequency 0.01*(ch+1) and offset 0.05*ch, so each of the four
            // channels is distinct. That lets a render show which ones --channels chose. Peaks
            // stay below 0.4.
            juce::AudioBuffer<float> signal (4, 3000);

            for (int ch = 0; ch < 4; ++ch)
                for (int i = 0; i < signal.getNumSamples(); ++i)
                    signal.setSample (ch, i, 0.2f * (float) std::sin (0.01 * (ch + 1) * i) + 0.05f * (float) ch);

            return signal;
        }

        // Removes the whole folder with everything a test wrote into it, including failed renders.
        ~Fixture() { folder.deleteRecursively(); }

        /** Writes a WAV or AIFF file (by the extension) at 48 kHz. */
        static void write (const juce::File& file, const juce::AudioBuffer<float>& buffer, int bits)
        {
            // Any extension other than wav produces AIFF; FLAC is written by writeFlac further
            // down.
            std::unique_ptr<juce::AudioFormat> format;

            if (file.hasFileExtension ("wav"))
                format = std::make_unique<juce::WavAudioFormat>();
            else
                format = std::make_unique<juce::AiffAudioFormat>();

            auto stream = std::make_unique<juce::FileOutputStream> (file);
            // Mono, stereo and wider buffers all go through the same call; the channel count comes
            // from the buffer and the rate is fixed at 48 kHz.
            std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), 48000.0, (unsigned) buffer.getNumChannels(), bits, {}, 0));
            // From here on the writer owns the stream. Releasing the unique_ptr keeps the stream
            // from being deleted twice; the writer flushes and closes the file when it goes out of
            // scope at the end of the function.
            stream.release();
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        }

        // Reads a whole file with any basic format. The rate is stored only when a pointer is
        // given; an unreadable file gives an empty buffer, with no channels and no samples.
        static juce::AudioBuffer<float> read (const juce::File& file, double* rate = nullptr)
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

            // Returning an empty buffer rather than failing lets callers assert on the sample
            // count with a readable message.
            if (reader == nullptr)
                return {};

            if (rate != nullptr)
                *rate = reader->sampleRate;

            juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
            // Reads every frame from the start into the buffer. Both flags are set so that the
            // first two channels are read into the buffer.
            reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
            return buffer;
        }

        // Only builds the path; the file need not exist, which the error cases rely on for names
        // that must never be created.
        juce::String path (const juce::String& name) const { return folder.getChildFile (name).getFullPathName(); }

        /** A mono float WAV of uniform noise, peak 0.25, from the seed. */
        juce::File monoNoise (const juce::String& name, int frames, int seed) const
        {
            const auto file = folder.getChildFile (name);
            juce::AudioBuffer<float> noise (1, frames);
            juce::Random random (seed);

            // Samples in [-0.25, 0.25); the same seed always gives the same file, so renders of it
            // can be compared between runs.
            for (int i = 0; i < frames; ++i)
                noise.setSample (0, i, 0.5f * (random.nextFloat() - 0.5f));

            write (file, noise, 32);
            return file;
        }
    };
}

namespace
{
    /** A mono WAV at 48 kHz with the given format tag and sample size, its
        data `frames` samples of zeros, written byte by byte. */
    void writeRawWav (const juce::File& file, int formatTag, int bits, int frames)
    {
        // Builds the canonical header by hand so the test can produce sample formats the library's
        // writer would not make. MemoryOutputStream writes integers little-endian, as WAV needs.
        juce::MemoryOutputStream out;
        // For 64 bits and 100 frames: 8 bytes per frame and 800 data bytes.
        const int bytesPerFrame = bits / 8, dataBytes = frames * bytesPerFrame;
        out.write ("RIFF", 4);
        // The RIFF size counts everything after this field: "WAVE" (4), the fmt chunk header and
        // body (8 + 16), the data chunk header (8) and the data.
        out.writeInt (4 + 8 + 16 + 8 + dataBytes);
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        // The format tag goes into the header unchecked, so a test can pick any format it wants
        // the renderer to reject.
        out.writeShort ((short) formatTag);
        out.writeShort (1);
        out.writeInt (48000);
        // Byte rate and block align assume one channel, matching the 1 written as the channel
        // count just above.
        out.writeInt (48000 * bytesPerFrame);
        out.writeShort ((short) bytesPerFrame);
        out.writeShort ((short) bits);
        out.write ("data", 4);
        out.writeInt (dataBytes);
        // The data is zeros; only the header matters to the checks made on these files.
        out.writeRepeatedByte (0, (size_t) dataBytes);
        file.replaceWithData (out.getData(), out.getDataSize());
    }
}

// A table of command lines, each with its expected exit status and a text the output must contain.
// The status is 0 on success, 1 for a file that cannot be read or written, and 2 for a command
// line that is refused. Each failing case may also name a file that must not exist afterwards.
// After the table, the inputs are compared byte for byte with their earlier contents, and the
// folder is searched for leftover .partial files.
TEST (Renderer, CommandLinesAndTheirErrors)
{
    Fixture f;
    // Text that is not a bank or a preset, used both as --bank and --preset so both refusals are
    // checked, and as a would-be output to check that inputs are protected.
    const auto corrupt = f.folder.getChildFile ("corrupt.vxd");
    corrupt.replaceWithText ("VC2! this is not a bank");
    // A directory named like a WAV file: writing to it fails with the system's "Is a directory",
    // and passing it to --plot is refused for its extension.
    ASSERT_TRUE (f.folder.getChildFile ("dir.wav").createDirectory());
    const auto stereo = f.stereo.getFullPathName();
    const auto batch = f.path ("batch");
    // Format tag 3 at 64 bits is the case the renderer names as 64-bit float; tag 2 at 32 bits is
    // the compressed case named by its tag.
    writeRawWav (f.folder.getChildFile ("double.wav"), 3, 64, 100);
    writeRawWav (f.folder.getChildFile ("adpcm.wav"), 2, 4 * 8, 100);
    ASSERT_TRUE (f.folder.getChildFile ("in-batch").createDirectory());
    // A copy of the stereo WAV bytes under an .aiff name inside in-batch. A batch into in-batch
    // with --format aiff would write both inputs to this same path, and that path is itself an
    // input.
    ASSERT_TRUE (f.stereo.copyFileTo (f.folder.getChildFile ("in-batch/stereo.aiff")));

    // message is searched anywhere in the combined output; output is a name inside the folder that
    // must not exist after the run, or nullptr to skip that check.
    struct Case { juce::StringArray args; int exitCode; juce::String message; const char* output; };
    // Several cases reuse output names such as p1.wav. This works only because every failing run
    // leaves the named file absent, which each case checks anyway.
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

        { { "--version" },                                                     0, "vx-zavazi-render " VX_VERSION "\n", nullptr },
        { { "--help" },                                                        0, "starts from program 1", nullptr },
        { { "--help" },                                                        0, "exit status: 0 done; 1 a file", nullptr },
        { { "--list-programs", "--bank", VX_FACTORY_BANK_FILE },               0, "\n021  Strong Extreme\n", nullptr },
        { { "--list-programs", "--bank", VX_FACTORY_BANK_FILE },               0, "\n028  Init (free 028)\n", nullptr },
        { { "--list-programs", "--bank", VX_FACTORY_BANK_FILE },               0, "\n128  Init (free 128)\n", nullptr },
        { { "--list-programs", "--bank", VX_FACTORY_BANK_FILE },               0, "as --program-number takes them (--program: the number - 1)", nullptr },
        { { stereo, f.path ("p1.wav"), "--program-number", "0" },              2, "--program-number takes a number from 1 to 128, not \"0\"", "p1.wav" },
        { { stereo, f.path ("p2.wav"), "--program-number", "129" },            2, "--program-number takes a number from 1 to 128", "p2.wav" },
        { { stereo, f.path ("p3.wav"), "--program-number", "3", "--program", "2" }, 2, "give one program", "p3.wav" },

        // Values outside 0..1 are refused (hosts never send them; ImageDepth=2 gave +53 dBFS).
        { { stereo, f.path ("n1.wav"), "--set", "ImageDepth=2" },              2, "the value of ImageDepth must be from 0 to 1 (as hosts send it), not 2", "n1.wav" },
        { { stereo, f.path ("n2.wav"), "--set", "Gain=100" },                  2, "must be from 0 to 1", "n2.wav" },
        { { stereo, f.path ("n3.wav"), "--set", "3=-0.01" },                   2, "must be from 0 to 1", "n3.wav" },
        { { stereo, f.path ("n4.wav"), "--set", "16=0.5" },                    2, "unknown parameter \"16\"", "n4.wav" },

        // More than two channels: chosen with --channels, never dropped silently.
        { { f.quad.getFullPathName(), f.path ("q1.wav") },                     2, "quad.wav has 4 channels and the plug-in takes two: choose them with --channels L,R", "q1.wav" },
        { { stereo, f.path ("q2.wav"), "--channels", "3,1" },                  2, "stereo.wav has 2 channels; --channels asks for channel 3", "q2.wav" },
        { { stereo, f.path ("q3.wav"), "--channels", "1,2,1" },                2, "--channels takes L,R or one channel, counted from 1", "q3.wav" },
        { { stereo, f.path ("q4.wav"), "--channels", "0" },                    2, "--channels takes L,R", "q4.wav" },

        // The plot and preset paths are checked before any audio is written.
        { { stereo, f.path ("p1.wav"), "--plot", f.path ("plot.jpg") },        2, "its name must end in .png", "p1.wav" },
        { { stereo, f.path ("p2.wav"), "--plot", f.path ("no/such/p.png") },   1, "no/such/p.png: no such folder", "p2.wav" },
        { { stereo, f.path ("p3.wav"), "--save-preset", f.path ("notes.txt/p.vxp") }, 1, "notes.txt/p.vxp: Not a directory", "p3.wav" },
        { { stereo, f.path ("p4.wav"), "--plot", f.path ("dir.wav") },         2, "its name must end in .png", "p4.wav" },

        // The analysis: its JSON path is checked before any audio is written.
        { { stereo, f.path ("a1.wav"), "--analyze-json", f.path ("no/such/a.json") }, 1, "no/such/a.json: no such folder", "a1.wav" },
        { { stereo, "--analyze-json", f.path ("notes.txt/a.json") },         1, "notes.txt/a.json: Not a directory", nullptr },
        { { stereo, f.path ("a2.wav"), "--analyze-json", f.path ("a2.wav") }, 2, "--analyze-json must not write to", "a2.wav" },
        { { "--analyze" },                                                     2, "INPUT is needed", nullptr },
        { { "--analyze", stereo, "--plot", f.path ("a3.png") },                2, "with INPUT alone nothing is rendered", "a3.png" },
        { { "--out-dir", batch, "--analyze-json", f.path ("b.json"), stereo }, 2, "--analyze-json writes the figures of one file: it cannot be used with --out-dir", "batch" },
        { { "--analyze", f.path ("missing.wav") },                             1, "no such file", nullptr },
        { { "--help" },                                                        0, "--analyze-json FILE", nullptr },

        // Write errors name the system's reason.
        { { stereo, f.path ("notes.txt/w.wav") },                              1, "notes.txt/w.wav: Not a directory", nullptr },
        { { stereo, f.path ("dir.wav") },                                      1, "dir.wav: Is a directory", nullptr },

        // Batch command lines.
        { { "--out-dir", batch },                                              2, "--out-dir needs at least one INPUT", "batch" },
        { { "--out-dir", batch, "--plot", f.path ("b.png"), stereo },          2, "--plot draws one render: it cannot be used with --out-dir", "batch" },
        { { "--out-dir", batch, "-j", "0", stereo },                           2, "-j takes a number of files from 1 to 1024", "batch" },
        { { "--out-dir", batch, "--format", "mp3", stereo },                   2, "--format takes wav, aiff or flac", "batch" },
        { { "--out-dir", batch, stereo, f.path ("other/stereo.wav") },         2, "two inputs would be written to", "batch" },
        { { stereo, f.path ("s.wav"), "--format", "flac" },                    2, "--format goes with --out-dir", "s.wav" },
        { { stereo, f.path ("t.wav"), f.mono.getFullPathName() },              2, "too many file names (use --out-dir DIR", "t.wav" },

        // No file the command reads is written, --analyze included: with two
        // files it renders into the second, and refuses one that exists.
        { { "--analyze", stereo, f.mono.getFullPathName() },                   2, "mono.wav exists: with --analyze the second file is the render's output", nullptr },
        { { stereo, f.mono.getFullPathName(), "--analyze-json", f.path ("r0.json") }, 2, "mono.wav exists: with --analyze", "r0.json" },
        { { stereo, f.path ("r1.wav"), "--save-preset", stereo },              2, "--save-preset must not write to " + stereo + ", a file this command reads", "r1.wav" },
        { { stereo, f.path ("r2.wav"), "--preset", corrupt.getFullPathName(), "--save-preset", corrupt.getFullPathName() },
                                                                               2, "--save-preset must not write to", "r2.wav" },
        { { stereo, corrupt.getFullPathName(), "--bank", corrupt.getFullPathName() }, 2, "the output must not be " + corrupt.getFullPathName(), nullptr },
        { { stereo, f.path ("r3.wav"), "--plot", f.path ("r3.png"), "--save-preset", f.path ("r3.png") }, 2, "--save-preset must not write to", "r3.png" },
        { { "--analyze", stereo, "--analyze-json", stereo },                   2, "--analyze-json must not write to", nullptr },
        { { "--out-dir", batch, "--save-preset", stereo, stereo },             2, "--save-preset must not write to", "batch" },
        { { "--out-dir", f.path ("in-batch"), "--format", "aiff", stereo, f.path ("in-batch/stereo.aiff") },
                                                                               2, "two inputs would be written to", nullptr },

        // Sample formats the renderer cannot read or write are named.
        { { f.path ("double.wav"), f.path ("u1.wav") },                        1, "double.wav: 64-bit float WAV is not supported; use 32-bit float", "u1.wav" },
        { { "--analyze", f.path ("double.wav") },                              1, "64-bit float WAV is not supported; use 32-bit float", nullptr },
        { { f.path ("adpcm.wav"), f.path ("u2.wav") },                         1, "a compressed WAV (format 0x0002) is not supported", "u2.wav" },
        { { stereo, f.path ("u3.wav"), "--bits", "20" },                       2, "--bits takes 16, 24 or 32 (float), not \"20\"", "u3.wav" },
        { { stereo, f.path ("u4.aiff"), "--bits", "32" },                      2, "its format takes 16 or 24 bits (32-bit float needs a .wav output)", "u4.aiff" },
        { { stereo, f.path ("u5.wav"), "--plot-fit" },                         2, "--plot-fit goes with --plot", "u5.wav" },
    };

    // The contents of every file the table passes as an input, read before any case runs, so the
    // final comparison catches a case that overwrote or appended to one.
    juce::StringArray inputsBefore;

    for (const auto& input : { f.stereo, f.mono, f.quad, f.text, corrupt, f.folder.getChildFile ("in-batch/stereo.aiff") })
        inputsBefore.add (input.loadFileAsString());

    // The cases run in order in the same folder; no case depends on another's output, only on the
    // fixture.
    for (const auto& c : cases)
    {
        const auto result = runRenderer (c.args);
        const auto line = c.args.joinIntoString (" ");
        // Each failure prints the command line and the full output, so a broken case can be read
        // without rerunning it.
        EXPECT_EQ (result.exitCode, c.exitCode) << line << "\n" << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << line << "\n" << result.output;

        if (c.exitCode != 0)
        {
            // Failures must say everything on one line: after trimming, the output may contain no
            // newline at all.
            EXPECT_EQ (result.output.trim().indexOf ("\n"), -1) << "one line: " << result.output;

            if (c.output != nullptr)
            {
                // A refused command may not create its output, not even an empty one.
                EXPECT_FALSE (f.folder.getChildFile (c.output).exists()) << line;
            }
        }
    }

    juce::StringArray inputsAfter;

    for (const auto& input : { f.stereo, f.mono, f.quad, f.text, corrupt, f.folder.getChildFile ("in-batch/stereo.aiff") })
        inputsAfter.add (input.loadFileAsString());

    EXPECT_EQ (inputsAfter, inputsBefore) << "the inputs are never touched";
    // The renderer writes each output under a .partial name first (the signal test waits for one
    // to appear); none may be left by any case, failed or not.
    EXPECT_EQ (f.folder.findChildFiles (juce::File::findFiles, true, ".*.partial").size(), 0);
}

// The factory bank is searched for in the folders listed in XDG_DATA_DIRS, and the test places it
// in a temporary share folder at the relative path the renderer looks for.
TEST (Renderer, FindsTheFactoryBankInTheSystemDataFolders)
{
    Fixture f;
    const auto system = f.folder.getChildFile ("share");
    const auto bank = system.getChildFile ("Vexmoor/VX-Zavazi/vx0.vxd");
    ASSERT_TRUE (bank.getParentDirectory().createDirectory());
    // The build's bank file is copied, so the found bank lists the same programs as the one passed
    // with --bank elsewhere.
    ASSERT_TRUE (juce::File (VX_FACTORY_BANK_FILE).copyFileTo (bank));

    const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {});
    // The nonexistent first entry checks that the search continues to the next folder. The child
    // processes inherit this environment, and both runs happen before it is restored.
    setenv ("XDG_DATA_DIRS", ("/nonexistent:" + system.getFullPathName()).toRawUTF8(), 1);
    const auto listed = runRenderer ({ "--list-programs" });
    const auto rendered = runRenderer ({ f.stereo.getFullPathName(), f.path ("m.wav"), "--program", "2" });
    // Restores the value read before, so later tests see the environment this test started with.
    setenv ("XDG_DATA_DIRS", saved.toRawUTF8(), 1);

    EXPECT_EQ (listed.exitCode, 0) << listed.output;
    // The first line names the bank found, here the copy, proving that neither the build's path
    // nor a fallback was used.
    EXPECT_TRUE (listed.output.startsWith ("bank: " + bank.getFullPathName() + "\n")) << listed.output;
    EXPECT_TRUE (listed.output.contains ("Subtle Air")) << listed.output;
    // --program 2 needs the factory bank, which fails without one as the error table shows, so
    // this render succeeding means the search also works for renders.
    EXPECT_EQ (rendered.exitCode, 0) << rendered.output;
    EXPECT_TRUE (f.folder.getChildFile ("m.wav").existsAsFile());
}

// A render with a program and two --set options must equal, sample for sample, the processor run
// in this process with the same settings. The names "Image Depth" and "sweep" differ in spacing
// and case from "ImageDepth" and "Sweep" used elsewhere, so the renderer must accept both
// spellings.
TEST (Renderer, RenderEqualsTheProcessorInProcess)
{
    Fixture f;
    const auto out = f.folder.getChildFile ("out.wav");
    const auto result = runRenderer ({ f.stereo.getFullPathName(), out.getFullPathName(), "--bank", VX_FACTORY_BANK_FILE,
                                       "--program", "13", "--set", "Image Depth=0.97", "--set", "sweep=0.25" });
    // ASSERT stops here: without an output file, the comparisons below would only report an empty
    // buffer.
    ASSERT_EQ (result.exitCode, 0) << result.output;

    double rate = 0.0;
    const auto rendered = Fixture::read (out, &rate);
    const auto input = Fixture::read (f.stereo);
    // The render is as long as its input: the latency added at the front is removed from the file.
    ASSERT_EQ (rendered.getNumSamples(), input.getNumSamples());
    EXPECT_EQ (rate, 48000.0);

    // The same thing in-process: program, settings, 512-sample blocks, the
    // latency dropped.
    VXPluginAudioProcessor processor;
    // The same order as the command line: the bank, then the program, then the two values.
    processor.loadPresets (VX_FACTORY_BANK_FILE);
    processor.setCurrentProgram (13);
    processor.getParameters()[vxparams::imageDepth]->setValue (0.97f);
    processor.getParameters()[vxparams::sweep]->setValue (0.25f);
    // Two inputs and two outputs at 48 kHz with blocks of at most 512, the block size the renderer
    // is compared against.
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    // The input plus 1024 frames of silence, so the delayed tail comes out; the comparison below
    // treats those 1024 frames as the latency. The total is rounded up to whole blocks, e.g. 20000
    // + 1024 = 21024 becomes 42 blocks, 21504 frames.
    const int total = input.getNumSamples() + 1024;
    juce::AudioBuffer<float> stream (2, (total + 511) / 512 * 512);
    stream.clear();
    // The padding after the input stays zero from the clear above, as the renderer feeds silence
    // past the end of the file.
    stream.copyFrom (0, 0, input, 0, 0, input.getNumSamples());
    stream.copyFrom (1, 0, input, 1, 0, input.getNumSamples());

    for (int start = 0; start < stream.getNumSamples(); start += 512)
    {
        // This buffer refers to the stream's own memory at offset start, so processBlock writes
        // its output in place over the input it reads.
        juce::AudioBuffer<float> block (stream.getArrayOfWritePointers(), 2, start, 512);
        processor.processBlock (block, midi);
    }

    // Output sample i is stream sample i + 1024. Exact float equality: any difference in block
    // size, program or parameter handling shows here, and ASSERT stops at the first one instead of
    // printing thousands.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            ASSERT_EQ (rendered.getSample (ch, i), stream.getSample (ch, i + 1024)) << "channel " << ch << ", sample " << i;
}

// The mono impulse file rendered with the effect switched off into AIFF must come out with two
// identical channels, the same length as the input, and the impulse still at frame 1000.
TEST (Renderer, LatencyIsCompensatedAndMonoFeedsBothChannels)
{
    Fixture f;
    const auto out = f.folder.getChildFile ("impulse.aiff");
    // On-Off 0: the output is the input, aligned.
    const auto result = runRenderer ({ f.mono.getFullPathName(), out.getFullPathName(), "--set", "On-Off=0" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto rendered = Fixture::read (out);
    // A mono input is written as two channels, both fed from the one input channel.
    ASSERT_EQ (rendered.getNumChannels(), 2);
    // 6000 frames, as in the input: the latency is removed, not kept as leading silence.
    ASSERT_EQ (rendered.getNumSamples(), 6000);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            ASSERT_EQ (rendered.getSample (ch, i), i == 1000 ? 0.5f : 0.0f) << "channel " << ch << ", sample " << i;
}

// One render writes FLAC audio, a PNG plot and a preset file; the preset is then loaded into a
// fresh processor and used for a second render.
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
    // A PNG file starts with one byte followed by the letters "PNG", so characters 1 to 3 identify
    // the format regardless of what the image loader accepts.
    EXPECT_EQ (plot.loadFileAsString().substring (1, 4), "PNG");
    // plotWidth and plotHeight come from RenderPlot.h, so the plot's size is the one that header
    // declares.
    EXPECT_EQ (image.getWidth(), plotWidth);
    EXPECT_EQ (image.getHeight(), plotHeight);

    // The saved preset carries the program and the --set value.
    VXPluginAudioProcessor processor;
    juce::MemoryBlock data;
    ASSERT_TRUE (preset.loadFileAsData (data));
    // The preset goes into the fresh processor's current program, index 0, which is why its name
    // is read from program 0 below.
    processor.setCurrentProgramStateInformation (data.getData(), (int) data.getSize());
    // getLiveValue returns the normalized value, so it must be exactly the 0.25 given with --set.
    EXPECT_EQ (processor.getLiveValue (vxparams::gain), 0.25f);
    // Program 20 is the one listed as 021 Strong Extreme: the preset keeps the name of the program
    // the render started from.
    EXPECT_EQ (processor.getProgramName (0), "Strong Extreme");

    // ... and renders the same as the options it came from.
    const auto again = f.folder.getChildFile ("again.flac");
    result = runRenderer ({ f.stereo.getFullPathName(), again.getFullPathName(), "--preset", preset.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // Rendering with only the preset must give the same FLAC bytes as the program plus --set, so
    // the preset holds every setting that affected the audio.
    EXPECT_EQ (again.loadFileAsString(), out.loadFileAsString());
}

TEST (Renderer, ProgramNumbersCountFromOneAsInTheWindowAndTheOldIndexStillWorks)
{
    // --program-number N is the program --list-programs lists as N and the
    // window shows as N; --program N - 1 (scripts of earlier versions) is the
    // same program. The saved preset names the program the render started from.
    struct Row { const char* number; const char* index; const char* name; };
    // Each row gives a program's number as listed, its index one lower, and its name; the rows
    // cover the first, a low, a free and the last program.
    const Row rows[] = {
        { "1", "0", "Subtle Air" },
        { "3", "2", "Wide Pads" },
        { "28", "27", "Init (free 028)" },
        { "128", "127", "Init (free 128)" },
    };

    Fixture f;
    // Listed once; each row's line is looked up in this one output.
    const auto listed = runRenderer ({ "--list-programs", "--bank", VX_FACTORY_BANK_FILE });
    ASSERT_EQ (listed.exitCode, 0) << listed.output;

    for (const auto& row : rows)
    {
        // Failures inside the loop are labelled with the row's program number.
        SCOPED_TRACE (juce::String ("program number ") + row.number);
        const auto byNumber = f.folder.getChildFile (juce::String ("n") + row.number + ".vxp");
        const auto byIndex = f.folder.getChildFile (juce::String ("i") + row.number + ".vxp");
        // --quiet keeps progress lines out of the output; only the exit status is checked for
        // these renders.
        const juce::StringArray common { f.stereo.getFullPathName(), f.path ("out.wav"), "--bank", VX_FACTORY_BANK_FILE, "--quiet" };

        // Both runs render to the same out.wav; the presets, saved under distinct names, are what
        // the row compares.
        ASSERT_EQ (runRenderer (common + juce::StringArray { "--program-number", row.number, "--save-preset", byNumber.getFullPathName() }).exitCode, 0);
        ASSERT_EQ (runRenderer (common + juce::StringArray { "--program", row.index, "--save-preset", byIndex.getFullPathName() }).exitCode, 0);
        // The presets by number and by index must match byte for byte, so both options pick the
        // same program.
        EXPECT_EQ (byNumber.loadFileAsString(), byIndex.loadFileAsString());

        VXPluginAudioProcessor processor;
        juce::MemoryBlock data;
        ASSERT_TRUE (byNumber.loadFileAsData (data));
        // Loaded as in the preset test, the name in program 0 must be the row's, not the 0-based
        // neighbour's.
        processor.setCurrentProgramStateInformation (data.getData(), (int) data.getSize());
        EXPECT_EQ (processor.getProgramName (0), row.name);

        // The listing pads the number to three digits followed by two spaces: row "3" gives "003
        // Wide Pads". The preceding newline anchors the match to the start of a line, so "28"
        // cannot match inside "128".
        const auto line = juce::String (row.number).paddedLeft ('0', 3) + "  " + row.name + "\n";
        EXPECT_TRUE (listed.output.contains ("\n" + line)) << line << " in\n" << listed.output;
    }
}

// The demo loop generator, another build tool, is run for 2 seconds and its file is read back here
// with the framework's own readers.
TEST (Renderer, DemoLoopIsAMonoFloatWavTheFrameworkReads)
{
    Fixture f;
    const auto loop = f.folder.getChildFile ("loop.wav");
    juce::ChildProcess process;
    // VX_DEMO_LOOP_TOOL is the generator's path from the build; the file name comes first and the
    // length is passed with --seconds.
    ASSERT_TRUE (process.start (juce::StringArray { VX_DEMO_LOOP_TOOL, loop.getFullPathName(), "--seconds", "2" }));
    process.waitForProcessToFinish (60000);
    ASSERT_EQ (process.getExitCode(), 0u);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (loop));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    // Two seconds at 44.1 kHz is 88200 frames, so the length follows exactly from the requested
    // time.
    EXPECT_EQ (reader->lengthInSamples, 88200);
    EXPECT_TRUE (reader->usesFloatingPointData);

    juce::AudioBuffer<float> buffer (1, 88200);
    // Only the first channel is read, the only one the file has.
    reader->read (&buffer, 0, 88200, 0, true, false);
    EXPECT_NEAR (buffer.getMagnitude (0, 0, 88200), 0.708f, 1.0e-3f) << "peak at -3 dBFS";
}

// --set accepts a parameter's index in place of its name: index 3 must act as Sweep and 0 as
// ImageDepth, shown by byte-identical renders.
TEST (Renderer, ParametersByNumberAreTheParametersByName)
{
    Fixture f;
    const auto byName = f.folder.getChildFile ("by-name.wav"), byNumber = f.folder.getChildFile ("by-number.wav");
    const auto a = runRenderer ({ f.stereo.getFullPathName(), byName.getFullPathName(), "--set", "Sweep=0.25", "--set", "ImageDepth=0.9" });
    const auto b = runRenderer ({ f.stereo.getFullPathName(), byNumber.getFullPathName(), "--set", "3=0.25", "--set", "0=0.9" });
    ASSERT_EQ (a.exitCode, 0) << a.output;
    ASSERT_EQ (b.exitCode, 0) << b.output;
    // loadFileAsString compares the whole file content, header included.
    EXPECT_EQ (byNumber.loadFileAsString(), byName.loadFileAsString());
}

TEST (Renderer, TruncatedInputsAreRenderedForTheFramesTheyHoldWithAWarning)
{
    // A file cut after `kept` whole frames and `extraBytes` of the next one
    // renders exactly as an intact file of those `kept` frames does.
    struct Case { const char* extension; int bits, channels, kept, extraBytes; };
    // The cases cover WAV at 16, 24 and 32 bits, mono and stereo, and AIFF, with the cut placed on
    // and off frame boundaries.
    const Case cases[] = {
        { "wav",  16, 2,   478, 0 },
        { "wav",  32, 2,  1024, 5 },   // a block boundary and part of a frame
        { "wav",  24, 1,     0, 2 },   // no whole frame left
        { "wav",  16, 2, 19999, 0 },   // one frame missing
        { "aiff", 16, 2,  3000, 3 },
    };

    Fixture f;
    // The source for every case. Its 20000 frames are the count each truncated header still
    // claims.
    const auto signal = Fixture::read (f.stereo);
    const int claimed = signal.getNumSamples();

    for (const auto& c : cases)
    {
        // The name holds the bits, channel count and frames kept, e.g. "16-2-478.wav", so the
        // files of different cases never collide.
        const juce::String name = juce::String (c.bits) + "-" + juce::String (c.channels) + "-" + juce::String (c.kept) + "." + c.extension;
        const auto full = f.folder.getChildFile ("full-" + name), cut = f.folder.getChildFile ("cut-" + name), intact = f.folder.getChildFile ("kept-" + name);
        // Refers to the first c.channels channels of the signal without copying. The const_cast is
        // needed because the referencing constructor takes writable pointers; the buffer is only
        // read.
        const juce::AudioBuffer<float> channels (const_cast<float* const*> (signal.getArrayOfReadPointers()), c.channels, claimed);
        Fixture::write (full, channels, c.bits);
        // The oracle: an intact file holding just the first kept frames at the same format.
        Fixture::write (intact, juce::AudioBuffer<float> (const_cast<float* const*> (signal.getArrayOfReadPointers()), c.channels, c.kept), c.bits);

        // The writer puts the data last: the header is what comes before it.
        const int bytesPerFrame = c.channels * c.bits / 8;
        juce::MemoryBlock bytes;
        ASSERT_TRUE (full.loadFileAsData (bytes));
        // With the data last, the header is the file size minus the claimed data: for 16-bit
        // stereo, 20000 frames take 80000 bytes. Any bytes after the data would be counted as
        // header.
        const auto header = bytes.getSize() - (size_t) (claimed * bytesPerFrame);
        // The cut file keeps the header, which still claims every frame, then kept whole frames
        // and extraBytes of the next; e.g. 1024 frames of 32-bit stereo plus 5 bytes.
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), header + (size_t) (c.kept * bytesPerFrame + c.extraBytes)));

        const auto fromCut = f.folder.getChildFile ("out-cut-" + name + ".wav"), fromIntact = f.folder.getChildFile ("out-kept-" + name + ".wav");
        const auto truncated = runRenderer ({ cut.getFullPathName(), fromCut.getFullPathName() });
        const auto whole = runRenderer ({ intact.getFullPathName(), fromIntact.getFullPathName() });

        ASSERT_EQ (truncated.exitCode, 0) << name << "\n" << truncated.output;
        ASSERT_EQ (whole.exitCode, 0) << name << "\n" << whole.output;
        // The exact text, which gives the missing and kept counts: for kept 478 it reads "19522 of
        // the 20000 frames". A partial last frame is dropped, not counted as a frame.
        EXPECT_EQ (truncated.output, "vx-zavazi-render: warning: " + cut.getFullPathName() + " is truncated: " + juce::String (claimed - c.kept)
                                     + " of the " + juce::String (claimed) + " frames its header claims are missing; rendered the "
                                     + juce::String (c.kept) + " that are there\n") << name;
        // The output holds exactly the kept frames, no padding for the missing ones; for kept 0
        // this is an empty render.
        EXPECT_EQ (Fixture::read (fromCut).getNumSamples(), c.kept) << name;
        // The cut file must render byte for byte as the intact file of the same frames, so
        // truncation changes nothing but the length and the warning.
        EXPECT_EQ (fromCut.loadFileAsString(), fromIntact.loadFileAsString()) << name;
    }
}

TEST (Renderer, ChannelsChooseWhatFeedsTheTwoSides)
{
    // The oracle: the render of a file that holds only the chosen channels.
    struct Case { const char* channels; std::vector<int> picked; };
    // --channels counts from 1 and picked from 0: "3,4" selects indices 2 and 3. A repeated
    // channel feeds both sides with the same signal.
    const Case cases[] = {
        { "3,4", { 2, 3 } },
        { "2,1", { 1, 0 } },
        { "4,4", { 3, 3 } },
        { "2",   { 1 } },   // one channel feeds both sides, as a mono file does
    };

    Fixture f;
    const auto four = Fixture::fourChannels();

    for (const auto& c : cases)
    {
        // The reference file holds only the picked channels, in the order given, so it has one or
        // two channels.
        juce::AudioBuffer<float> picked ((int) c.picked.size(), four.getNumSamples());

        for (size_t k = 0; k < c.picked.size(); ++k)
            picked.copyFrom ((int) k, 0, four, c.picked[k], 0, four.getNumSamples());

        const juce::String name (juce::String (c.channels).replace (",", "-"));
        const auto source = f.folder.getChildFile ("picked-" + name + ".wav");
        // 24 bits, as the quad file, so the picked samples equal those the renderer reads from the
        // quad file.
        Fixture::write (source, picked, 24);
        const auto chosen = f.folder.getChildFile ("chosen-" + name + ".wav"), expected = f.folder.getChildFile ("expected-" + name + ".wav");

        // The quad render uses --channels; the reference file needs none, having at most two
        // channels.
        const auto a = runRenderer ({ f.quad.getFullPathName(), chosen.getFullPathName(), "--channels", c.channels });
        const auto b = runRenderer ({ source.getFullPathName(), expected.getFullPathName() });
        ASSERT_EQ (a.exitCode, 0) << c.channels << "\n" << a.output;
        ASSERT_EQ (b.exitCode, 0) << c.channels << "\n" << b.output;
        // Byte equality shows the choice and order of sides, and that a single chosen channel is
        // treated exactly as a mono file.
        EXPECT_EQ (chosen.loadFileAsString(), expected.loadFileAsString()) << c.channels;
    }
}

TEST (Renderer, AWriteErrorNamesTheSystemsReasonAndLeavesNothing)
{
    // A file size limit of 20 KiB (SIGXFSZ ignored, so write() fails with
    // EFBIG) stops the 160 KB output part way.
    Fixture f;
    const auto out = f.folder.getChildFile ("big.wav");
    // The shell sets the limit and ignores the signal, then replaces itself with the renderer, so
    // both apply to it: $0 is the tool's path and "$@" the arguments after it. An ignored signal
    // stays ignored across exec.
    const auto result = run ({ "/bin/sh", "-c", "ulimit -f 40; trap '' XFSZ; exec \"$0\" \"$@\"", VX_RENDER_TOOL,
                               f.stereo.getFullPathName(), out.getFullPathName() });

    EXPECT_EQ (result.exitCode, 1) << result.output;
    // The whole output must be this one line, with the system's text for EFBIG, so no further
    // message may follow it.
    EXPECT_EQ (result.output, "vx-zavazi-render: cannot write " + out.getFullPathName() + ": " + juce::String (std::strerror (EFBIG)) + "\n");
    // The failed output is removed: neither the final name nor a .partial file remains.
    EXPECT_FALSE (out.exists());
    EXPECT_EQ (f.folder.findChildFiles (juce::File::findFiles, true, ".*.partial").size(), 0);
}

// One batch holds three inputs that render and three that cannot. It must go on past each failure,
// and each output must match a single render of the same input with the same settings.
TEST (Renderer, BatchRendersEachFileAsASingleRenderDoesAndCarriesOnPastFailures)
{
    Fixture f;
    const auto aiff = f.folder.getChildFile ("tone.aiff");
    // A 16-bit AIFF copy of the stereo input, so the batch mixes formats and keeps the AIFF
    // extension in its output.
    Fixture::write (aiff, Fixture::read (f.stereo), 16);

    struct Case { juce::File input; const char* failure; };  // failure: nullptr when it renders
    const Case cases[] = {
        { f.stereo,                              nullptr },
        { f.mono,                                nullptr },
        { aiff,                                  nullptr },
        { f.text,                                "not an audio file" },
        { f.folder.getChildFile ("missing.wav"), "no such file" },
        { f.quad,                                "has 4 channels" },
    };

    // These settings are passed to the batch and to each single render, so any difference comes
    // from batch mode itself.
    const juce::StringArray settings { "--bank", VX_FACTORY_BANK_FILE, "--program", "13", "--set", "Image Depth=0.97" };
    const auto out = f.folder.getChildFile ("out");
    juce::StringArray inputs;

    for (const auto& c : cases)
        inputs.add (c.input.getFullPathName());

    // -j 2 processes files two at a time, so the check of each file's lines and outputs must not
    // depend on the order of completion.
    const auto batch = runRenderer (juce::StringArray { "--out-dir", out.getFullPathName(), "-j", "2" } + settings + inputs);
    EXPECT_EQ (batch.exitCode, 1) << batch.output;
    // One failed file is enough for status 1. The summary counts the failures among all six inputs
    // and ends the output.
    EXPECT_TRUE (batch.output.endsWith ("vx-zavazi-render: 3 of 6 files failed\n")) << batch.output;
    // Six per-file lines, done or FAILED, plus the summary: no other lines, and failures also stay
    // on one line each.
    EXPECT_EQ (juce::StringArray::fromLines (batch.output.trim()).size(), 7) << "a line per file and the summary\n" << batch.output;

    // The same inputs into FLAC, the good ones only: all rendered.
    const auto flacOut = f.folder.getChildFile ("flac");
    // Only the three good inputs, so this batch must succeed completely, with status 0, writing
    // every output as FLAC.
    const auto flacBatch = runRenderer (juce::StringArray { "--out-dir", flacOut.getFullPathName(), "--format", "flac", "-j", "3" }
                                        + settings + juce::StringArray { inputs[0], inputs[1], inputs[2] });
    EXPECT_EQ (flacBatch.exitCode, 0) << flacBatch.output;

    for (const auto& c : cases)
    {
        const auto name = c.input.getFileName();
        // Without --format an output keeps its input's file name and extension inside the output
        // folder.
        const auto batched = out.getChildFile (name);

        if (c.failure != nullptr)
        {
            // A failure line names the input and then the reason, which is also checked against
            // the case's expected text.
            EXPECT_TRUE (batch.output.contains ("vx-zavazi-render: FAILED " + c.input.getFullPathName() + ": ")) << name;
            EXPECT_TRUE (batch.output.contains (c.failure)) << name;
            EXPECT_FALSE (batched.exists()) << name;
            continue;
        }

        EXPECT_TRUE (batch.output.contains ("vx-zavazi-render: done " + c.input.getFullPathName() + " -> " + batched.getFullPathName())) << name;

        // Each good input is checked twice: its batch output in its own format and its FLAC
        // output. Each is compared with a single render to a file of the same extension, so the
        // format chosen is the only difference.
        for (const auto& [batchedFile, extension] : { std::pair { batched, c.input.getFileExtension() },
                                                      std::pair { flacOut.getChildFile (c.input.getFileNameWithoutExtension() + ".flac"), juce::String (".flac") } })
        {
            const auto single = f.folder.getChildFile ("single-" + c.input.getFileNameWithoutExtension() + extension);
            // A fresh single render for each pair, written with the same extension as the batch
            // file it is compared with.
            const auto result = runRenderer (juce::StringArray { c.input.getFullPathName(), single.getFullPathName() } + settings);
            ASSERT_EQ (result.exitCode, 0) << result.output;
            ASSERT_TRUE (batchedFile.existsAsFile()) << batchedFile.getFullPathName();
            EXPECT_EQ (batchedFile.loadFileAsString(), single.loadFileAsString()) << batchedFile.getFullPathName();
        }
    }

    // Neither batch, with its failures, leaves a .partial file anywhere in the folder.
    EXPECT_EQ (f.folder.findChildFiles (juce::File::findFiles, true, ".*.partial").size(), 0);
}

namespace
{
    /** The JSON object --analyze-json wrote. */
    juce::var readAnalysis (const juce::File& file)
    {
        // A missing file or text that does not parse gives a value that is not an object; the
        // tests check isObject or read fields that then come out void.
        return juce::JSON::parse (file.loadFileAsString());
    }
}

// Each band gets one tone with its own left-right difference. The renderer's figures are compared
// with the tilts and with this process's meter fed the same samples.
TEST (Renderer, AnalyzeMeasuresTheInputAsItIs)
{
    // Three tones, one per band, each with its own left-right difference,
    // and the figures of the same pairs from the meter in this process.
    Fixture f;
    const auto input = f.folder.getChildFile ("tilted.wav");
    // 60 Hz, 800 Hz and 6000 Hz each lie inside one of the three bands: below 150 Hz, 150 Hz to 2
    // kHz, above 2 kHz.
    const double tilts[3] = { 4.0, -7.0, 1.5 }, tones[3] = { 60.0, 800.0, 6000.0 };
    juce::AudioBuffer<float> signal (2, 96000);
    signal.clear();

    for (int b = 0; b < 3; ++b)
        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            // The three tones are summed into each side, each at 0.2 before the tilt, so the peak
            // stays well inside full scale.
            const double s = 0.2 * std::sin (2.0 * M_PI * tones[b] * i / 48000.0);
            // Left is raised by tilt/2 dB and right lowered by as much, so they differ by the
            // whole tilt: for 4, left is +2 dB, right -2 dB, and the balance reads +4 dB.
            signal.addSample (0, i, (float) (s * std::pow (10.0, tilts[b] / 40.0)));
            signal.addSample (1, i, (float) (s * std::pow (10.0, -tilts[b] / 40.0)));
        }

    Fixture::write (input, signal, 32);
    const auto json = f.folder.getChildFile ("tilted.json");
    // With INPUT alone nothing is rendered; the input is measured as it is.
    const auto result = runRenderer ({ "--analyze", input.getFullPathName(), "--analyze-json", json.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // Without a render there is no mono sum to compare against, so the table says so and the JSON
    // has no number for it.
    EXPECT_TRUE (result.output.contains ("mono-sum change               not measured")) << result.output;

    const auto figures = readAnalysis (json);
    ASSERT_TRUE (figures.isObject()) << json.loadFileAsString();
    EXPECT_EQ ((int) figures["frames"], 96000);
    // Both checks are accepted here; any value that is missing or null parses as void.
    EXPECT_TRUE (figures["monoSumChangeDb"].isVoid() || figures["monoSumChangeDb"].isUndefined()) << json.loadFileAsString();

    const char* keys[3] = { "below150Hz", "from150HzTo2kHz", "above2kHz" };

    // Within half a dB: the bands overlap a little, so each tone leaks slightly into its
    // neighbours' measurements.
    for (int b = 0; b < 3; ++b)
        EXPECT_NEAR ((double) figures["bandBalanceDb"][keys[b]], tilts[b], 0.5) << keys[b];

    vxStereoMeter meter;
    meter.setSampleRate (48000.0);
    // Chunks of 4096 with the last one shorter: 96000 frames make 23 full chunks and one of 1792.
    // The meter is polled after each chunk.
    for (int at = 0; at < signal.getNumSamples(); at += 4096)
    {
        meter.vxMeasure (signal.getReadPointer (0, at), signal.getReadPointer (1, at), nullptr, nullptr, 1.0f,
                         std::min (4096, signal.getNumSamples() - at));
        meter.poll (nullptr, 0);
    }
    // The renderer and the meter must agree to 1e-4 in correlation and 1e-3 dB in level, so the
    // renderer's whole-file figures come from this same meter.
    EXPECT_NEAR ((double) figures["correlation"], meter.wholeStream().correlation, 1.0e-4);
    EXPECT_NEAR ((double) figures["midDb"], meter.wholeStream().midDb, 1.0e-3);
    EXPECT_NEAR ((double) figures["sideDb"], meter.wholeStream().sideDb, 1.0e-3);
}

TEST (Renderer, AnalyzeAfterARenderKeepsMonoAtTheFloorThroughEveryFactoryProgram)
{
    // Mono noise through each factory program: the mono-sum change of the
    // output stays at the floor. The figures are those of the frames written:
    // the output file measured as an input reads the same.
    Fixture f;
    // One second of mono noise at 48 kHz, from a fixed seed, so every program sees the same input.
    const auto input = f.monoNoise ("noise.wav", 24000, 4);

    // Programs 0 to 26, the last being Bypass (Dry) as the plot test lists; the free programs
    // after them are not rendered.
    for (int program = 0; program < 27; ++program)
    {
        SCOPED_TRACE ("program " + std::to_string (program));
        const auto out = f.folder.getChildFile ("out.wav"), json = f.folder.getChildFile ("out.json");
        const auto result = runRenderer ({ input.getFullPathName(), out.getFullPathName(), "--bank", VX_FACTORY_BANK_FILE,
                                           "--program", juce::String (program), "--analyze", "--analyze-json", json.getFullPathName(), "--quiet" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("mono-safe")) << result.output;

        const auto figures = readAnalysis (json);
        // Equal to floorDb exactly: a mono input's mono sum must not change through any program,
        // and the change is reported at the floor, not as a small value.
        EXPECT_EQ ((double) figures["monoSumChangeDb"], (double) vxStereoMeter::floorDb);
        EXPECT_TRUE ((bool) figures["monoSumAtFloor"]);

        const auto again = f.folder.getChildFile ("again.json");
        // The rendered file measured on its own, as an input.
        ASSERT_EQ (runRenderer ({ "--analyze-json", again.getFullPathName(), out.getFullPathName() }).exitCode, 0);
        const auto measured = readAnalysis (again);

        // The figures of a render are those of the frames written: they agree with the file
        // measured on its own to within 2e-4.
        for (const char* key : { "correlation", "midDb", "sideDb" })
            EXPECT_NEAR ((double) figures[key], (double) measured[key], 2.0e-4) << key;

        for (const char* key : { "below150Hz", "from150HzTo2kHz", "above2kHz" })
            EXPECT_NEAR ((double) figures["bandBalanceDb"][key], (double) measured["bandBalanceDb"][key], 2.0e-4) << key;
    }
}

//==============================================================================
namespace
{
    // One gain per frequency bin for each side, as the engine reports after a processing call.
    struct Curves
    {
        std::vector<float> left, right;
    };

    /** The gain curves a processor with the factory program applies after
        each of the processing calls of the given lengths (of silence: the
        curves do not depend on the audio), at 48 kHz in calls of 512. */
    std::vector<Curves> curvesPerCall (int program, const std::vector<int>& callLengths)
    {
        VXPluginAudioProcessor processor;
        processor.loadPresets (VX_FACTORY_BANK_FILE);
        processor.setCurrentProgram (program);
        processor.setPlayConfigDetails (2, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        juce::MidiBuffer midi;
        std::vector<Curves> curves;
        // The engine's bin count: half the FFT size plus one, e.g. 1025 bins for an FFT of 2048.
        const int bins = processor.getEngine().getFftSize() / 2 + 1;

        // Each call processes silence, then the curves in effect right after it are read. The
        // vector has one entry per call, in order.
        for (int length : callLengths)
        {
            // A call may be shorter than 512, as the renderer's last call is, or empty.
            juce::AudioBuffer<float> call (2, length);
            call.clear();
            processor.processBlock (call, midi);
            Curves c { std::vector<float> ((size_t) bins), std::vector<float> ((size_t) bins) };
            processor.getEngine().getGainCurves (c.left.data(), c.right.data(), bins);
            curves.push_back (std::move (c));
        }

        return curves;
    }

    /** The calls the renderer makes for a file of `frames` frames: 512 at a
        time over the frames and the latency, the last one cut where the
        output ends; one empty call for an empty file. */
    std::vector<int> renderCalls (int frames)
    {
        // An empty file still gets one call of zero frames, so its plot shows the program's curve.
        if (frames == 0)
            return { 0 };

        // The output is the file plus the latency, so the calls cover both. For 20000 frames and a
        // latency of 1024, the total is 21024: 41 calls of 512 and a last one of 32.
        const int total = frames + VXPluginAudioProcessor().getLatencySamples();
        std::vector<int> calls ((size_t) (total / 512), 512);

        // A remainder of zero adds no short call.
        if (total % 512 != 0)
            calls.push_back (total % 512);

        return calls;
    }

    /** Renders input in this process with a factory program and returns
        what the plot shows. */
    RenderPlotData plotDataOfRender (const juce::File& input, const juce::File& output, int program,
                                     std::vector<std::pair<int, float>> parameters = {})
    {
        RenderSettings settings;
        // The bank is passed as bytes in the settings, not as a path.
        juce::File (VX_FACTORY_BANK_FILE).loadFileAsData (settings.bank);
        settings.program = program;
        settings.parameters = std::move (parameters);
        RenderPlotData data;
        // Only the plot data pointer is given; the other optional outputs are left null.
        renderFile (settings, input, output, nullptr, nullptr, nullptr, &data);
        return data;
    }
}

TEST (RenderPlot, TheCurvesPanelHoldsEveryCurveTheRenderApplied)
{
    // The oracle: a processor of its own, asked for its curves after each
    // call the render makes that writes output. A static program applies one curve; a moving
    // one sweeps through a range no single curve fills.
    struct Case { int program; int frames; bool moves, flat; };
    // Static programs must apply one curve, and the flat program must show gain 1 everywhere. The
    // empty input still shows the program's curve. Moving programs must show an envelope wider
    // than any single curve.
    const Case cases[] = {
        {  0, 20000, false, false },   // Subtle Air
        { 15, 20000, false, false },   // Frozen Halfway
        { 26, 20000, false, true },    // Bypass (Dry): every gain 1
        { 20,     0, false, false },   // an empty input still shows the program
        {  9, 20000, true,  false },   // Fast Sweep
        { 10, 20000, true,  false },   // Phaser Swirl
        { 13, 20000, true,  false },   // Restless Morph
        { 14, 20000, true,  false },   // Morph and Sweep
    };

    Fixture f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("program " + std::to_string (c.program) + ", " + std::to_string (c.frames) + " frames");
        const auto input = f.folder.getChildFile ("in-" + juce::String (c.frames) + ".wav");

        // Each input is made once per frame count and then reused, so all 20000-frame cases render
        // the same tone.
        if (! input.existsAsFile())
        {
            juce::AudioBuffer<float> tone (2, c.frames);

            // Channel frequencies differ between sides, 0.03 and 0.06 per sample, so the render is
            // stereo.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < c.frames; ++i)
                    tone.setSample (ch, i, 0.3f * (float) std::sin (0.03 * (ch + 1) * i));

            Fixture::write (input, tone, 32);
        }

        const auto data = plotDataOfRender (input, f.folder.getChildFile ("out.wav"), c.program);
        // The calls whose output is all latency have filtered nothing of the
        // file yet: their curves are not shown.
        auto applied = curvesPerCall (c.program, renderCalls (c.frames));
        // Whole calls only. With a latency of 1024, the first two calls of 512 output only latency
        // and are dropped. An empty file's single call is kept.
        const int latencyCalls = c.frames == 0 ? 0 : VXPluginAudioProcessor().getLatencySamples() / 512;
        applied.erase (applied.begin(), applied.begin() + latencyCalls);
        // If nothing were left, the indexing below would be invalid, so the test stops here.
        ASSERT_FALSE (applied.empty());
        const auto bins = applied[0].left.size();
        // The plot keeps one value per engine bin.
        ASSERT_EQ (data.leftGain.size(), bins);

        // The line drawn is the curve in effect after the last call, not an average of the calls.
        EXPECT_EQ (data.leftGain, applied.back().left) << "the line is the curve of the last call";
        // Only the flat program shows all ones; any other program must show its own curve, even
        // for an empty input where the engine never filtered audio.
        EXPECT_EQ (data.leftGain == std::vector<float> (bins, 1.0f), c.flat) << "the program's curve, not the engine's start";
        EXPECT_EQ (data.rightGain, applied.back().right);
        EXPECT_EQ (data.curvesMove, c.moves);

        // For each bin, the lowest and highest gains over all the calls that wrote output must
        // equal the plot's envelope exactly, on both sides.
        for (size_t k = 0; k < bins; ++k)
        {
            // Seeded from the first call, so a bin whose gain never changes gets a zero-width
            // envelope.
            float lowL = applied[0].left[k], highL = lowL, lowR = applied[0].right[k], highR = lowR;

            for (const auto& curve : applied)
            {
                lowL = std::min (lowL, curve.left[k]), highL = std::max (highL, curve.left[k]);
                lowR = std::min (lowR, curve.right[k]), highR = std::max (highR, curve.right[k]);
            }

            ASSERT_EQ (data.leftLowest[k], lowL) << "bin " << k;
            ASSERT_EQ (data.leftHighest[k], highL) << "bin " << k;
            ASSERT_EQ (data.rightLowest[k], lowR) << "bin " << k;
            ASSERT_EQ (data.rightHighest[k], highR) << "bin " << k;
        }

        if (! c.moves)
        {
            // Static programs: the envelope has zero width on both sides, and equals the curve.
            EXPECT_EQ (data.leftLowest, data.leftHighest);
            EXPECT_EQ (data.rightLowest, data.rightHighest);
            EXPECT_EQ (data.leftLowest, data.leftGain);
            continue;
        }

        // Wider than any one curve: every curve applied leaves some of the
        // band uncovered.
        for (size_t n = 0; n < applied.size(); ++n)
        {
            bool inside = false;

            for (size_t k = 0; k < bins && ! inside; ++k)
                inside = applied[n].left[k] != data.leftLowest[k] || applied[n].left[k] != data.leftHighest[k];

            EXPECT_TRUE (inside) << "call " << n << " fills the whole band";
        }
    }
}

TEST (RenderPlot, TheGainAxisFollowsTheLargestGain)
{
    // Curves of the given gains (linear): the panel's half range in dB.
    struct Case { std::vector<float> gains, envelope; double halfRange, step; };
    // Each case gives curves (both sides the same) and an envelope (all four edges the same), with
    // the half range and tick step expected for the largest gain among them.
    const Case cases[] = {
        { { 1.0f, 1.0f },            { 1.0f },        1.0,  0.5 },   // no gain at all: the smallest range
        { { 1.05f, 0.95f },          { 1.0f },        1.0,  0.5 },   // 0.45 dB
        { { 1.0f, 1.2f },            { 1.0f },        2.0,  1.0 },   // 1.58 dB
        { { 0.6f, 1.4f },            { 1.0f },        6.0,  2.0 },   // -4.44 dB
        { { 1.0f, 2.0f },            { 1.0f },       12.0,  3.0 },   // 6.02 dB, just over 6
        { { 1.0f },                  { 0.1f, 1.9f }, 24.0,  6.0 },   // the envelope's -20 dB counts
        { { -3.0f, 1.0f },           { 1.0f },       12.0,  3.0 },   // a negative gain by its size: 9.54 dB
        { { 0.0f, 1.0f },            { 1.0f },       60.0, 12.0 },   // a zero gain: the largest range, drawn at the edge
    };

    for (const auto& c : cases)
    {
        RenderPlotData data;
        data.leftGain = data.rightGain = c.gains;
        data.leftLowest = data.leftHighest = data.rightLowest = data.rightHighest = c.envelope;
        // largestGainDb takes the largest size in dB over the curves and the envelope. gainAxisFor
        // turns it into the range and step; e.g. 1.2 is 1.58 dB, which gives a half range of 2 and
        // a step of 1.
        const auto axis = gainAxisFor (largestGainDb (data));
        const auto row = "gains " + ::testing::PrintToString (c.gains) + ", envelope " + ::testing::PrintToString (c.envelope);
        // Exact comparisons: the axis values are chosen from fixed steps, not computed.
        EXPECT_EQ (axis.halfRange, c.halfRange) << row;
        EXPECT_EQ (axis.step, c.step) << row;
    }
}

TEST (RenderPlot, CorrelationOverTimeOfKnownPairs)
{
    // 1.01 s at 48 kHz in runs of 333 frames: twenty 50 ms windows and a
    // short last one, each reading the pair's correlation.
    struct Case { const char* name; std::function<float (float)> rightOf; float expected; float tolerance; };
    // Each case builds the right side from the left sample by sample. Exact pairs need zero
    // tolerance; "half as loud" allows 1e-6 for rounding; a silent side must read NaN in every
    // window.
    const Case cases[] = {
        { "mono",         [] (float l) { return l; },        1.0f, 0.0f },
        { "anti-phase",   [] (float l) { return -l; },      -1.0f, 0.0f },
        { "half as loud", [] (float l) { return 0.5f * l; }, 1.0f, 1.0e-6f },
        { "right silent", [] (float) { return 0.0f; },       std::numeric_limits<float>::quiet_NaN(), 0.0f },   // no correlation: no value
    };

    constexpr double rate = 48000.0;
    // 48480 frames: 20 windows of 2400 make 48000, leaving 480 for the last, short window, which
    // must still be reported.
    constexpr int frames = 48480;
    juce::Random random (7);
    std::vector<float> left ((size_t) frames), right ((size_t) frames);

    // Uniform noise in [-0.5, 0.5), from a fixed seed, shared by all cases.
    for (auto& sample : left)
        sample = random.nextFloat() - 0.5f;

    for (const auto& c : cases)
    {
        // The right side is rebuilt from the same left noise for each case; only the relation
        // between the sides changes.
        std::transform (left.begin(), left.end(), right.begin(), c.rightOf);
        RenderPlotRecorder recorder (rate);

        // Runs of 333 cut across the 2400-frame windows, so the recorder must carry a window over
        // from one call to the next.
        for (int at = 0; at < frames; at += 333)
            recorder.addOutput (left.data() + at, right.data() + at, std::min (333, frames - at));

        const auto data = recorder.data();
        // 2400 frames is 50 ms at 48 kHz, the window length the recorder reports.
        EXPECT_EQ (data.correlationWindow, 2400) << c.name;
        ASSERT_EQ (data.correlation.size(), 21u) << c.name;

        for (size_t w = 0; w < data.correlation.size(); ++w)
        {
            // NaN never compares equal, so the silent case is checked with isnan.
            if (std::isnan (c.expected))
            {
                EXPECT_TRUE (std::isnan (data.correlation[w])) << c.name << ", window " << w;
            }
            else
            {
                EXPECT_NEAR (data.correlation[w], c.expected, c.tolerance) << c.name << ", window " << w;
            }
        }
    }

    // Sine and cosine over whole periods: uncorrelated; silence: no value.
    RenderPlotRecorder recorder (rate);
    // 4800 frames of sine and cosine fill two windows; each window holds exactly 50 periods of
    // 1000 Hz, over which the two are uncorrelated. The silence fills a third window.
    std::vector<float> sine (4800), cosine (4800), silence (2400, 0.0f);

    for (size_t i = 0; i < sine.size(); ++i)
    {
        sine[i] = (float) std::sin (2.0 * M_PI * 1000.0 * (double) i / rate);
        cosine[i] = (float) std::cos (2.0 * M_PI * 1000.0 * (double) i / rate);
    }

    recorder.addOutput (sine.data(), cosine.data(), 4800);
    // The same silence on both sides: no correlation is defined, so the third window reads NaN
    // rather than 1.
    recorder.addOutput (silence.data(), silence.data(), 2400);
    const auto data = recorder.data();
    ASSERT_EQ (data.correlation.size(), 3u);
    EXPECT_NEAR (data.correlation[0], 0.0f, 1.0e-4f);
    EXPECT_NEAR (data.correlation[1], 0.0f, 1.0e-4f);
    EXPECT_TRUE (std::isnan (data.correlation[2]));
}

TEST (RenderPlot, AMonoInputRenderedWithTheEffectOffIsMonoThroughout)
{
    // Mono noise with On-Off at 0: the output is the input on both sides,
    // so every window reads +1, the side has no spectrum and the mid is the
    // left's.
    Fixture f;
    // 30000 frames of mono noise at a fixed seed.
    const auto input = f.monoNoise ("mono-noise.wav", 30000, 11);
    // Program 0 with On-Off set to 0 through the parameter list, as --set would do.
    const auto data = plotDataOfRender (input, f.folder.getChildFile ("out.wav"), 0, { { vxparams::onOff, 0.0f } });

    ASSERT_EQ (data.correlation.size(), 13u) << "30000 frames in windows of 2400";

    // Exactly 1 in every window, the short last one included, since the two sides are the same
    // samples.
    for (size_t w = 0; w < data.correlation.size(); ++w)
        EXPECT_EQ (data.correlation[w], 1.0f) << "window " << w;

    // The whole-render image figures are measured and also read exactly 1.
    EXPECT_TRUE (data.imageMeasured);
    EXPECT_EQ (data.image.correlation, 1.0f);
    EXPECT_EQ (data.leftGain, std::vector<float> (data.leftGain.size(), 1.0f)) << "bypassed: every gain 1";
    // Identical sides leave no side signal, so every bin of the side spectrum is exactly zero.
    EXPECT_EQ (data.sideSpectrum, std::vector<double> (data.sideSpectrum.size(), 0.0));
    // With the two sides equal, the mid spectrum equals the left's exactly.
    EXPECT_EQ (data.midSpectrum, data.leftSpectrum);
}

TEST (Renderer, PlotAndAnalysisLeaveTheAudioAsItIs)
{
    // Each case gives a program and extra options; a render with them must produce the same audio
    // bytes as one without.
    struct Case { const char* program; juce::StringArray extra; };
    const Case cases[] = {
        { "0",  { "--plot", "p.png" } },
        { "14", { "--plot", "p.png" } },
        { "14", { "--plot", "p.png", "--analyze" } },
        { "25", { "--analyze" } },
    };

    Fixture f;

    for (const auto& c : cases)
    {
        // Labels failures with the program and the extra options.
        const auto row = juce::String ("program ") + c.program + " " + c.extra.joinIntoString (" ");
        // --quiet keeps both runs' output to the table at most, and the exit status is what is
        // checked.
        const juce::StringArray settings { "--bank", VX_FACTORY_BANK_FILE, "--program", c.program, "--quiet" };
        const auto plain = f.folder.getChildFile ("plain.wav"), with = f.folder.getChildFile ("with.wav");
        juce::StringArray extra;

        // Only the plot name is turned into a path inside the folder; option names pass through as
        // they are.
        for (const auto& arg : c.extra)
            extra.add (arg.endsWith (".png") ? f.path (arg) : arg);

        const auto a = runRenderer (juce::StringArray { f.stereo.getFullPathName(), plain.getFullPathName() } + settings);
        const auto b = runRenderer (juce::StringArray { f.stereo.getFullPathName(), with.getFullPathName() } + settings + extra);
        ASSERT_EQ (a.exitCode, 0) << row << "\n" << a.output;
        ASSERT_EQ (b.exitCode, 0) << row << "\n" << b.output;
        juce::MemoryBlock plainBytes, withBytes;
        // MemoryBlock comparison covers every byte, header included.
        ASSERT_TRUE (plain.loadFileAsData (plainBytes) && with.loadFileAsData (withBytes));
        EXPECT_TRUE (plainBytes == withBytes) << row;

        // p.png is written again by each plotting case, so this checks the plot of the current
        // case.
        if (c.extra.contains ("--plot"))
        {
            EXPECT_TRUE (juce::ImageFileFormat::loadFrom (f.folder.getChildFile ("p.png")).isValid()) << row;
        }
    }
}

// A batch with --analyze must print, for each file, the same table a single render prints, with
// only the output path changed.
TEST (Renderer, BatchWithAnalyzePrintsEachFilesTableAsASingleRenderDoes)
{
    Fixture f;
    const juce::StringArray settings { "--bank", VX_FACTORY_BANK_FILE, "--program", "14", "--quiet" };
    const auto out = f.folder.getChildFile ("out");
    const auto batch = runRenderer (juce::StringArray { "--out-dir", out.getFullPathName(), "-j", "2", "--analyze" } + settings
                                    + juce::StringArray { f.stereo.getFullPathName(), f.mono.getFullPathName() });
    // Both inputs render, so the batch ends with status 0.
    ASSERT_EQ (batch.exitCode, 0) << batch.output;

    for (const auto& input : { f.stereo, f.mono })
    {
        // Rendered again to the same name for each input; only its output text is kept.
        const auto single = f.folder.getChildFile ("single.wav");
        const auto alone = runRenderer (juce::StringArray { input.getFullPathName(), single.getFullPathName(), "--analyze" } + settings);
        ASSERT_EQ (alone.exitCode, 0) << alone.output;
        // The single render names single.wav; in the expected text that name is replaced with the
        // batch's output path for the same input.
        const auto expected = alone.output.replace (single.getFullPathName(), out.getChildFile (input.getFileName()).getFullPathName());
        // With --quiet the single render prints only its table, which starts with this heading;
        // otherwise the comparison below would include other lines.
        ASSERT_TRUE (expected.startsWith ("stereo image of ")) << alone.output;
        // A contiguous match: the file's table must appear in one piece, not interleaved with the
        // other file's lines from the parallel job.
        EXPECT_TRUE (batch.output.contains (expected)) << input.getFileName() << "\nbatch:\n" << batch.output << "\nalone:\n" << expected;
    }
}

namespace
{
    /** The samples of a file beyond full scale, and the largest magnitude. */
    std::pair<int, float> overFullScale (const juce::AudioBuffer<float>& b)
    {
        int over = 0;
        float peak = 0.0f;

        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                over += std::abs (b.getSample (ch, i)) > 1.0f ? 1 : 0;
                peak = std::max (peak, std::abs (b.getSample (ch, i)));
            }

        return { over, peak };
    }

    /** A FLAC file (16 bits, 48 kHz) of the buffer. */
    void writeFlac (const juce::File& file, const juce::AudioBuffer<float>& buffer)
    {
        file.deleteFile(); // a file output stream appends to a file that is there
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::FlacAudioFormat().createWriterFor (stream.get(), 48000.0,
                                                             (unsigned) buffer.getNumChannels(), 16, {}, 0));
        // The writer owns the stream from here, as in Fixture::write.
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
}

// 16-bit output, with no --bits, must report its clipping: how many samples, and the peak the
// float render keeps. The gain it proposes must then render with no warning.
TEST (Renderer, IntegerOutputsThatClipAreReportedWithTheirCountAndPeak)
{
    // A 16-bit input peaking at -0.3 dBFS with Gain at +3 dB. The oracle: the
    // same render as float (--bits 32), which keeps every sample, counted.
    Fixture f;
    auto signal = Fixture::read (f.stereo);
    // Scales the stereo file so its peak is 10^(-0.3/20) times full scale, about 0.966.
    signal.applyGain (std::pow (10.0f, -0.3f / 20.0f) / signal.getMagnitude (0, signal.getNumSamples()));
    const auto input = f.folder.getChildFile ("loud.wav");
    Fixture::write (input, signal, 16);

    // Gain=1 is the normalized value; the title test reads it as +3 dB.
    const juce::StringArray settings { "--bank", VX_FACTORY_BANK_FILE, "--program", "2", "--set", "Gain=1" };
    const auto asFloat = f.folder.getChildFile ("float.wav"), asInteger = f.folder.getChildFile ("integer.wav");
    const auto floatRun = runRenderer (juce::StringArray { input.getFullPathName(), asFloat.getFullPathName(), "--bits", "32" } + settings);
    const auto integerRun = runRenderer (juce::StringArray { input.getFullPathName(), asInteger.getFullPathName() } + settings);
    ASSERT_EQ (floatRun.exitCode, 0) << floatRun.output;
    ASSERT_EQ (integerRun.exitCode, 0) << integerRun.output;
    // The float render prints nothing at all, not even a note.
    EXPECT_EQ (floatRun.output, "") << "a float output clips nothing";

    // The float render keeps every over sample, so its count and peak are what the warning must
    // state.
    const auto [over, peak] = overFullScale (Fixture::read (asFloat));
    ASSERT_GT (over, 0);
    // over > 0 means the peak is above 1.0, so its dB value is positive; the warning writes it
    // with a plus sign and one decimal.
    const auto peakText = "+" + juce::String (20.0 * std::log10 ((double) peak), 1) + " dBFS";
    EXPECT_TRUE (integerRun.output.startsWith ("vx-zavazi-render: warning: " + asInteger.getFullPathName() + ": " + juce::String (over)
                                               + " samples clipped (peak " + peakText + ", beyond the full scale of 16-bit samples);"
                                               " a float output keeps them (--bits 32, WAV), or a Gain of "))
        << integerRun.output << "expected " << over << " samples, peak " << peakText;
    // The 16-bit file itself holds nothing above full scale: the overs were clipped, not wrapped.
    EXPECT_EQ (overFullScale (Fixture::read (asInteger)).first, 0) << "clipped, as said";

    // The Gain the warning proposes leaves nothing to clip.
    const auto proposed = integerRun.output.fromLastOccurrenceOf ("--set Gain=", false, false).upToFirstOccurrenceOf (")", false, false);
    // Digits and a point only, so the value is passed to --set as printed.
    ASSERT_TRUE (proposed.containsOnly ("0123456789.")) << integerRun.output;
    const auto quieter = runRenderer ({ input.getFullPathName(), f.path ("quieter.wav"), "--bank", VX_FACTORY_BANK_FILE,
                                        "--program", "2", "--set", "Gain=" + proposed });
    EXPECT_EQ (quieter.exitCode, 0);
    // An empty output: at the proposed Gain nothing clips and nothing is warned.
    EXPECT_EQ (quieter.output, "") << "Gain=" << proposed;

    // A batch says the same on the file's line.
    const auto batch = runRenderer (juce::StringArray { "--out-dir", f.path ("batch"), "--quiet", input.getFullPathName() } + settings);
    EXPECT_TRUE (batch.output.contains ("; warning: " + f.folder.getChildFile ("batch/loud.wav").getFullPathName() + ": "
                                        + juce::String (over) + " samples clipped")) << batch.output;
}

TEST (Renderer, NonFiniteInputSamplesAreRenderedAsZeroWithAWarning)
{
    // A float file with NaN and infinities renders as the same file with 0
    // in their place, bit for bit, and says how many there were; its
    // analysis never calls it mono-safe.
    Fixture f;
    auto signal = Fixture::read (f.stereo);
    auto zeroed = signal;
    // A NaN on the left, +infinity on the right and -infinity on the left, at separate frames.
    const std::tuple<int, int, float> bad[] = { { 0, 100, std::numeric_limits<float>::quiet_NaN() },
                                                { 1, 7000, std::numeric_limits<float>::infinity() },
                                                { 0, 15000, -std::numeric_limits<float>::infinity() } };

    for (const auto& [channel, at, value] : bad)
    {
        signal.setSample (channel, at, value);
        zeroed.setSample (channel, at, 0.0f);
    }

    const auto input = f.folder.getChildFile ("bad.wav"), clean = f.folder.getChildFile ("clean.wav");
    Fixture::write (input, signal, 32);
    // The reference file is the same signal with those three samples set to 0.
    Fixture::write (clean, zeroed, 32);

    const auto out = f.folder.getChildFile ("out.wav"), expected = f.folder.getChildFile ("expected.wav");
    const juce::StringArray settings { "--bank", VX_FACTORY_BANK_FILE, "--program", "4", "--quiet" };
    const auto result = runRenderer (juce::StringArray { input.getFullPathName(), out.getFullPathName(), "--analyze" } + settings);
    const auto reference = runRenderer (juce::StringArray { clean.getFullPathName(), expected.getFullPathName() } + settings);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_EQ (reference.exitCode, 0) << reference.output;

    // The first line of output is the warning, which gives the count of bad samples, here 3.
    EXPECT_TRUE (result.output.startsWith ("vx-zavazi-render: warning: " + input.getFullPathName()
                                           + " holds 3 samples that are not a number or infinite; rendered as 0\n")) << result.output;
    // The analysis table reports the same count of non-finite samples.
    EXPECT_TRUE (result.output.contains ("input samples not finite      3 (NaN or infinite), taken as 0")) << result.output;
    // A file with such samples is never called mono-safe, even though they render as 0.
    EXPECT_FALSE (result.output.contains ("mono-safe")) << result.output;
    // Byte equality with the zeroed file's render: the bad samples were replaced by 0 before
    // processing, and nothing else changed.
    EXPECT_EQ (out.loadFileAsString(), expected.loadFileAsString());

    // Measured as it is: the same count, and never "silent", even where
    // the rest of the file is.
    auto nothingElse = zeroed;
    nothingElse.clear();
    // All silence except one NaN, so the only sample that is not zero is not a number.
    nothingElse.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    const auto onlyBad = f.folder.getChildFile ("only-bad.wav");
    Fixture::write (onlyBad, nothingElse, 32);
    const auto measured = runRenderer ({ "--analyze", onlyBad.getFullPathName() });
    ASSERT_EQ (measured.exitCode, 0) << measured.output;
    // The singular form for a count of one, and "measured" for an analysis where a render says
    // "rendered".
    EXPECT_TRUE (measured.output.contains (" holds 1 sample that is not a number or infinite; measured as 0")) << measured.output;
    EXPECT_TRUE (measured.output.contains ("correlation                   no finite signal")) << measured.output;
    // A file whose only non-zero sample was not finite reads "no finite signal", never "silent".
    EXPECT_FALSE (measured.output.contains ("silent")) << measured.output;
}

TEST (Renderer, TruncatedFlacIsDetectedLikeTruncatedWav)
{
    // A FLAC file cut part way renders (and measures) the frames it holds,
    // as the intact file's first frames do, with the warning a cut WAV gets.
    Fixture f;
    const auto signal = Fixture::read (f.stereo);
    const int claimed = signal.getNumSamples();
    const auto whole = f.folder.getChildFile ("whole.flac");
    // The intact FLAC holds all 20000 frames of the stereo file at 16 bits.
    writeFlac (whole, signal);

    // Cuts at 60% and 30% of the bytes; neither falls on a point known in advance, so the frame
    // count is taken from the render.
    for (const double kept : { 0.6, 0.3 })
    {
        SCOPED_TRACE ("kept " + std::to_string (kept));
        juce::MemoryBlock bytes;
        ASSERT_TRUE (whole.loadFileAsData (bytes));
        const auto cut = f.folder.getChildFile ("cut.flac");
        // The cut keeps the first part of the bytes, header included, which still claims every
        // frame.
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), (size_t) ((double) bytes.getSize() * kept)));

        const auto out = f.folder.getChildFile ("out.wav");
        const auto result = runRenderer ({ cut.getFullPathName(), out.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto frames = Fixture::read (out).getNumSamples();
        // The cut must keep some frames and lose some, so the checks below use a count strictly
        // between 0 and the claim.
        ASSERT_GT (frames, 0);
        ASSERT_LT (frames, claimed);
        // The same wording as for a cut WAV, with the counts taken from the output.
        EXPECT_EQ (result.output, "vx-zavazi-render: warning: " + cut.getFullPathName() + " is truncated: " + juce::String (claimed - frames)
                                  + " of the " + juce::String (claimed) + " frames its header claims are missing; rendered the "
                                  + juce::String (frames) + " that are there\n");

        // The oracle: a FLAC file of the intact file's first frames.
        const auto head = f.folder.getChildFile ("head.flac"), fromHead = f.folder.getChildFile ("from-head.wav");
        // The oracle: a FLAC file of the first frames of the source, written intact. Both it and
        // the cut file hold 16-bit samples of the same source.
        writeFlac (head, juce::AudioBuffer<float> (const_cast<float* const*> (signal.getArrayOfReadPointers()), 2, frames));
        const auto headRender = runRenderer ({ head.getFullPathName(), fromHead.getFullPathName() });
        ASSERT_EQ (headRender.exitCode, 0) << headRender.output;
        // An intact file renders without any output.
        EXPECT_EQ (headRender.output, "") << "an intact file";
        EXPECT_EQ (Fixture::read (fromHead).getNumSamples(), frames);
        // The cut FLAC renders byte for byte as the intact file of the same frames.
        EXPECT_EQ (out.loadFileAsString(), fromHead.loadFileAsString());

        // --analyze of the cut file reports the same count in its warning and measures only those
        // frames.
        const auto measured = runRenderer ({ "--analyze", cut.getFullPathName() });
        EXPECT_TRUE (measured.output.contains (" frames its header claims are missing; measured the " + juce::String (frames))) << measured.output;
        EXPECT_TRUE (measured.output.contains ("(whole file, " + juce::String (frames) + " frames")) << measured.output;
        // Removed so the next cut renders into a name that holds no file.
        out.deleteFile();
    }
}

TEST (Renderer, AnalysisSaysWhatHasNothingToMeasure)
{
    // Files measured as they are, and renders: a silent file, a silent side,
    // a band with nothing of its own (an 80 Hz tone alone leaks into the
    // middle band, where it used to read its own balance) say so, in the
    // table and as nulls in the JSON.
    Fixture f;
    const int n = 48000;
    // Writes a 1 s, 48000-frame stereo float file whose frame i holds the pair the function gives.
    const auto make = [&] (const char* name, std::function<std::pair<float, float> (int)> pair)
    {
        juce::AudioBuffer<float> b (2, n);

        for (int i = 0; i < n; ++i)
        {
            const auto [l, r] = pair (i);
            b.setSample (0, i, l);
            b.setSample (1, i, r);
        }

        const auto file = f.folder.getChildFile (name);
        Fixture::write (file, b, 32);
        return file;
    };

    // A sine at 0.4 of full scale; the 80 Hz tone lies in the lowest band.
    const auto tone = [] (double hz, int i) { return (float) (0.4 * std::sin (2.0 * M_PI * hz * i / 48000.0)); };
    const auto silence = make ("silence.wav", [] (int) { return std::pair { 0.0f, 0.0f }; });
    const auto leftOnly = make ("left.wav", [&] (int i) { return std::pair { tone (1000.0, i), 0.0f }; });
    // Right at half the left: 20*log10(2) = 6.02 dB, so the low band reads +6.0.
    const auto low = make ("low.wav", [&] (int i) { return std::pair { tone (80.0, i), 0.5f * tone (80.0, i) }; });

    struct Case
    {
        juce::StringArray args;
        // Each text must appear somewhere in the output of the run.
        std::vector<const char*> lines;          // in the table
        // A dotted key names a member of bandBalanceDb; the others are top-level keys.
        std::vector<const char*> nullKeys;       // null in the JSON ("bandBalanceDb." for a band)
    };

    // A silent file, a file with its right side silent, an 80 Hz tone alone, and a render of the
    // silent file. Each case lists the table texts that say what had nothing to measure, and the
    // JSON keys that must be null.
    const Case cases[] = {
        { { "--analyze", silence.getFullPathName() },
          { "correlation                   silent (both sides at or below -90 dB)", "below 150 Hz      no signal in this band",
            "150 Hz to 2 kHz   no signal in this band", "above 2 kHz       no signal in this band" },
          { "correlation", "bandBalanceDb.below150Hz", "bandBalanceDb.from150HzTo2kHz", "bandBalanceDb.above2kHz" } },
        { { "--analyze", leftOnly.getFullPathName() },
          { "correlation                   not defined: the right side is silent", "150 Hz to 2 kHz   left only",
            "below 150 Hz      no signal in this band" },
          { "correlation", "bandBalanceDb.below150Hz", "bandBalanceDb.above2kHz" } },
        { { "--analyze", low.getFullPathName() },
          { "below 150 Hz      +6.0", "150 Hz to 2 kHz   no signal in this band", "above 2 kHz       no signal in this band" },
          { "bandBalanceDb.from150HzTo2kHz", "bandBalanceDb.above2kHz" } },
        { { silence.getFullPathName(), f.path ("out-silence.wav"), "--set", "On-Off=1", "--analyze" },
          { "mono-sum change               nothing to compare (the input's mono sum is silent)", "correlation                   silent" },
          { "correlation", "monoSumChangeDb", "monoSumAtFloor" } },
    };

    for (const auto& c : cases)
    {
        const auto json = f.folder.getChildFile ("figures.json");
        // Every case adds the JSON file and --quiet to its own arguments.
        const auto result = runRenderer (c.args + juce::StringArray { "--analyze-json", json.getFullPathName(), "--quiet" });
        const auto line = c.args.joinIntoString (" ");
        ASSERT_EQ (result.exitCode, 0) << line << "\n" << result.output;
        // None of these files may be called mono-safe: a silent or one-sided signal gives no
        // grounds for it.
        EXPECT_FALSE (result.output.contains ("mono-safe")) << line << "\n" << result.output;

        for (const auto* expected : c.lines)
            EXPECT_TRUE (result.output.contains (expected)) << line << ": " << expected << "\n" << result.output;

        const auto figures = readAnalysis (json);

        for (const auto* key : c.nullKeys)
        {
            const juce::String name (key);
            // Dotted keys are looked up inside bandBalanceDb with the part after the point; the
            // others at the top level.
            const auto value = name.startsWith ("bandBalanceDb.") ? figures["bandBalanceDb"][name.fromFirstOccurrenceOf (".", false, false).toRawUTF8()]
                                                                  : figures[key];
            // JSON null parses to a void value, which is what must stand in for the figure.
            EXPECT_TRUE (value.isVoid()) << line << ": " << key << "\n" << json.loadFileAsString();
        }

        // Removed so each case reads only the file its own run wrote.
        json.deleteFile();
    }
}

TEST (Renderer, ASignalDuringARenderLeavesNoFileBehind)
{
    // SIGINT, SIGTERM and SIGHUP while the output is being written, in a
    // single render and in a batch: the process ends by the signal, as it
    // would have without the clean-up, and no unfinished file is left.
    Fixture f;
    const auto input = f.folder.getChildFile ("long.wav");
    {
        // Long enough to be caught half-way: 10 minutes of mono 16-bit
        // (rendered in about half a second).
        juce::AudioBuffer<float> noise (1, 48000 * 600);
        juce::Random random (3);

        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (0, i, 0.5f * (random.nextFloat() - 0.5f));

        // 16-bit mono, so the output stays WAV at the input's format.
        Fixture::write (input, noise, 16);
    }

    // Two more names for the same file, so a batch has three long inputs whose outputs get
    // distinct names. The true flag replaces an existing link of that name.
    for (const auto& name : { "a.wav", "b.wav" })
        ASSERT_TRUE (input.createSymbolicLink (f.folder.getChildFile (name), true));

    struct Case { int signal; bool batch; };
    // Each of the three signals is sent once to a single render and once to a batch of two
    // parallel jobs.
    const Case cases[] = { { SIGINT, false }, { SIGTERM, false }, { SIGHUP, false },
                           { SIGINT, true }, { SIGTERM, true }, { SIGHUP, true } };
    int k = 0;

    for (const auto& c : cases)
    {
        // A fresh, empty output folder per case, so the final check sees only what this case left.
        const auto out = f.folder.getChildFile ("out-" + juce::String (k++));
        ASSERT_TRUE (out.createDirectory());
        // strsignal gives the system's name for the signal, to label failures.
        const auto row = juce::String (strsignal (c.signal)) + (c.batch ? ", batch" : ", single");

        // argv[0] is the renderer's path, because posix_spawn runs the path it is given without
        // searching PATH.
        const auto args = c.batch ? juce::StringArray { VX_RENDER_TOOL, "--out-dir", out.getFullPathName(), "-j", "2",
                                                        input.getFullPathName(), f.path ("a.wav"), f.path ("b.wav") }
                                  : juce::StringArray { VX_RENDER_TOOL, input.getFullPathName(), out.getChildFile ("long.wav").getFullPathName() };
        // The std::string objects own the argument texts; argv points into them, so they are all
        // filled before any pointer is taken and are not changed afterwards.
        std::vector<std::string> strings;
        std::vector<char*> argv;

        for (const auto& a : args)
            strings.push_back (a.toStdString());

        for (auto& a : strings)
            argv.push_back (a.data());

        // execve-style argument lists end with a null pointer.
        argv.push_back (nullptr);

        // A separate log per case. k has already been incremented, so the log numbers start at 1
        // while the folder numbers start at 0.
        const auto log = f.folder.getChildFile ("log-" + juce::String (k) + ".txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // The log is opened as file descriptor 1, and descriptor 2 is then made a copy of it, so
        // stdout and stderr both go to the log. The process is started this way rather than
        // through ChildProcess because the test needs its pid to send a signal and to read its
        // wait status.
        posix_spawn_file_actions_addopen (&actions, 1, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
        pid_t pid = 0;
        ASSERT_EQ (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), environ), 0) << row;
        // The actions are copied into the child at spawn, so they can be freed right after.
        posix_spawn_file_actions_destroy (&actions);

        // As soon as an unfinished file is there, the signal.
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        bool started = false;

        // Polls every millisecond for a .partial file directly in the output folder, the sign that
        // an output is half-written.
        while (! started && juce::Time::getMillisecondCounter() < deadline)
        {
            started = out.findChildFiles (juce::File::findFiles, false, ".*.partial").size() > 0;

            if (! started)
                juce::Thread::sleep (1);
        }

        ASSERT_TRUE (started) << row;
        // 50 ms more, so the signal arrives during the writing and not before it starts.
        juce::Thread::sleep (50); // into the render
        ASSERT_EQ (kill (pid, c.signal), 0) << row;

        int status = 0;
        ASSERT_EQ (waitpid (pid, &status, 0), pid) << row;
        // The wait status must show death by the same signal, not a normal exit, so a caller sees
        // the process ended the way an unhandled signal ends it.
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == c.signal) << row << ": status " << status << "\n" << log.loadFileAsString();
        // Searching recursively with "*" finds any file: neither a .partial file nor an output
        // finished before the signal may remain.
        EXPECT_EQ (out.findChildFiles (juce::File::findFiles, true, "*").size(), 0) << row << ": nothing half-written, nothing finished";
        // The log must hold this notice, even though the process then dies by the signal.
        EXPECT_TRUE (log.loadFileAsString().contains ("vx-zavazi-render: stopped; the unfinished files were removed")) << row;
    }
}

TEST (RenderPlot, AxesAreFixedUnlessFittedAndTheTitleSaysWhatWasUsed)
{
    // The gain and balance axes: +-12 dB for every render, so that two plots
    // compare by eye; fitted to the render with --plot-fit.
    RenderPlotData quiet, loud;
    // quiet's curves lie at about +0.42 and -0.45 dB; loud's reach 3.0 (+9.5 dB) and 0, the case
    // that gets the largest range.
    quiet.leftGain = quiet.rightGain = quiet.leftLowest = quiet.leftHighest = quiet.rightLowest = quiet.rightHighest = { 1.05f, 0.95f };
    loud.leftGain = loud.rightGain = loud.leftLowest = loud.leftHighest = loud.rightLowest = loud.rightHighest = { 3.0f, 0.0f };
    // Only band 0 has signal, with a balance of 0.4 dB in one and 20 dB in the other.
    quiet.image.bandHasSignal[0] = loud.image.bandHasSignal[0] = true;
    quiet.image.bandBalanceDb[0] = 0.4f;
    loud.image.bandBalanceDb[0] = 20.0f;

    for (auto* data : { &quiet, &loud })
    {
        // With fitAxes false, both the gain and the balance axes span ±12 dB, whatever the data.
        EXPECT_EQ (plotGainAxis (*data).halfRange, 12.0);
        EXPECT_EQ (plotBalanceRange (*data), 12.0);
        data->fitAxes = true;
        // With fitAxes set, the gain axis is the one gainAxisFor chooses from the largest gain.
        EXPECT_EQ (plotGainAxis (*data).halfRange, gainAxisFor (largestGainDb (*data)).halfRange);
    }

    // The fitted balance range grows with the largest balance: 0.4 dB gives 1, 20 dB gives 24.
    EXPECT_EQ (plotBalanceRange (quiet), 1.0);
    EXPECT_EQ (plotBalanceRange (loud), 24.0);

    // The title: the program, "(edited)" when --set changed a value (not
    // when it set a value the program has), and the output Gain.
    Fixture f;
    const auto out = f.folder.getChildFile ("out.wav");
    // The value program 2 itself holds for ImageDepth, read from a processor built from the same
    // settings, so the title test can --set the program's own value.
    float programDepth = 0.0f;
    {
        RenderSettings settings;
        juce::File (VX_FACTORY_BANK_FILE).loadFileAsData (settings.bank);
        settings.program = 2;
        // The processor only lives until the end of the block; just this one value is kept.
        programDepth = makeProcessor (settings)->getLiveValue (vxparams::imageDepth);
    }

    struct Case { int program; std::vector<std::pair<int, float>> parameters; const char* title; };
    // The title gives the program name, "(edited)" only when a value differs from the program's,
    // and the output Gain in dB. With On-Off at 0 it says "effect off" in place of the Gain; Gain
    // 1.0 reads +3.0 dB.
    const Case cases[] = {
        { 2,  {},                                          "VX-Zavazi STR  -  Wide Pads  -  Gain 0.0 dB" },
        { 2,  { { vxparams::gain, 1.0f } },                "VX-Zavazi STR  -  Wide Pads (edited)  -  Gain +3.0 dB" },
        { 2,  { { vxparams::imageDepth, programDepth } },  "VX-Zavazi STR  -  Wide Pads  -  Gain 0.0 dB" },
        { 2,  { { vxparams::onOff, 0.0f } },               "VX-Zavazi STR  -  Wide Pads (edited)  -  effect off" },
        { 20, {},                                          "VX-Zavazi STR  -  Strong Extreme  -  Gain -2.4 dB" },
    };

    // Every case renders the stereo file to the same out.wav, and only the title of each render is
    // compared.
    for (const auto& c : cases)
        EXPECT_EQ (plotDataOfRender (f.stereo, out, c.program, c.parameters).title, c.title);
}
