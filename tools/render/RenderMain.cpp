// vx-zavazi-render: runs audio files through the plug-in's own processor.
//
// The output has the input's length and is aligned with it: the processor's
// latency is dropped at the start and its tail flushed at the end. Errors are
// one line on stderr and a non-zero exit (2 for a bad command line, 1 for a
// file that cannot be read or written); the output is written to a temporary
// file and moved into place only when complete.

#include "RenderPlot.h"
#include "VXPluginAudioProcessor.h"
#include "VXStateFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <unistd.h>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
    constexpr const char* usageText =
        "usage: vx-zavazi-render INPUT OUTPUT [options]\n"
        "       vx-zavazi-render --list-programs [--bank FILE]\n"
        "       vx-zavazi-render --list-parameters\n"
        "\n"
        "Runs INPUT (WAV, AIFF or FLAC, any sample rate, mono or stereo) through\n"
        "VX-Zavazi STR and writes OUTPUT in the format its extension names\n"
        "(.wav, .aif/.aiff, .flac), aligned with the input and of the same length.\n"
        "\n"
        "options:\n"
        "  --bank FILE         read the programs from FILE instead of the installed factory bank\n"
        "  --program N         start from program N (0..127); needs the factory bank or --bank\n"
        "  --preset FILE       apply a preset file as the plug-in writes it\n"
        "  --set NAME=VALUE    set a parameter by name or ID to VALUE (0..1, as hosts see it);\n"
        "                      repeatable, applied after the program and the preset\n"
        "  --save-preset FILE  write the resulting settings as a preset file\n"
        "  --plot FILE.png     draw the gain curves and the output's long-term spectra\n"
        "  --list-programs     print the bank used and the 128 program names, and exit\n"
        "  --list-parameters   print the parameters and exit\n"
        "  --quiet             no progress bar\n"
        "  --help              this text\n";

    struct UsageError   { juce::String message; };
    struct RuntimeError { juce::String message; };

    struct Options
    {
        juce::String input, output, bank, preset, savePreset, plot;
        std::optional<int> program;
        std::vector<std::pair<int, float>> settings;
        bool listPrograms = false, listParameters = false, quiet = false, help = false;
    };

    std::optional<int> findParameter (const juce::String& name)
    {
        for (int k = 0; k < vxparams::numParameters; ++k)
            if (name.equalsIgnoreCase (vxparams::table[(size_t) k].name) || name.equalsIgnoreCase (vxparams::table[(size_t) k].bankBase))
                return k;

        return std::nullopt;
    }

    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();
        char* end = nullptr;
        const double value = std::strtod (trimmed.toRawUTF8(), &end);

        if (trimmed.isEmpty() || *end != '\0' || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    Options parse (const juce::StringArray& args)
    {
        Options o;
        juce::StringArray positional;

        for (int i = 0; i < args.size(); ++i)
        {
            const auto& arg = args[i];

            auto value = [&] () -> juce::String
            {
                if (i + 1 >= args.size())
                    throw UsageError { arg + " needs a value" };

                return args[++i];
            };

            if (arg == "--help" || arg == "-h")        o.help = true;
            else if (arg == "--list-programs")         o.listPrograms = true;
            else if (arg == "--list-parameters")       o.listParameters = true;
            else if (arg == "--quiet")                 o.quiet = true;
            else if (arg == "--bank")                  o.bank = value();
            else if (arg == "--preset")                o.preset = value();
            else if (arg == "--save-preset")           o.savePreset = value();
            else if (arg == "--plot")                  o.plot = value();
            else if (arg == "--program")
            {
                const auto text = value();
                const auto number = parseNumber (text);

                if (! number || *number != std::floor (*number) || *number < 0 || *number > 127)
                    throw UsageError { "--program takes a number from 0 to 127, not \"" + text + "\"" };

                o.program = (int) *number;
            }
            else if (arg == "--set")
            {
                const auto text = value();

                if (! text.contains ("="))
                    throw UsageError { "--set takes NAME=VALUE, not \"" + text + "\"" };

                const auto name = text.upToFirstOccurrenceOf ("=", false, false).trim();
                const auto valueText = text.fromFirstOccurrenceOf ("=", false, false);
                const auto index = findParameter (name);

                if (! index)
                    throw UsageError { "unknown parameter \"" + name + "\" (see --list-parameters)" };

                const auto number = parseNumber (valueText);

                if (! number)
                    throw UsageError { "the value of " + name + " is not a number: \"" + valueText + "\"" };

                o.settings.emplace_back (*index, (float) *number);
            }
            else if (arg.startsWith ("-") && arg.length() > 1)
                throw UsageError { "unknown option " + arg };
            else
                positional.add (arg);
        }

        if (o.help || o.listParameters || o.listPrograms)
            return o;

        if (positional.size() != 2)
            throw UsageError { positional.size() < 2 ? "INPUT and OUTPUT are needed" : "too many file names" };

        o.input = positional[0];
        o.output = positional[1];
        return o;
    }

    juce::File fileFromArgument (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    juce::MemoryBlock readStateFile (const juce::String& path, const char* rootTag, const char* what)
    {
        const auto file = fileFromArgument (path);
        juce::MemoryBlock data;

        if (! file.existsAsFile() || file.getSize() > (juce::int64) vxstate::maxBlobSize || ! file.loadFileAsData (data))
            throw RuntimeError { "cannot read the " + juce::String (what) + " file " + path };

        if (vxstate::readContainer (data.getData(), (int) data.getSize(), rootTag) == nullptr)
            throw RuntimeError { path + " is not a valid " + juce::String (what) + " file" };

        return data;
    }

    /** A new, empty file stream, or nullptr. */
    std::unique_ptr<juce::FileOutputStream> createEmptyStream (const juce::File& file)
    {
        auto stream = std::make_unique<juce::FileOutputStream> (file);

        if (! stream->openedOk() || ! stream->setPosition (0) || stream->truncate().failed())
            return nullptr;

        return stream;
    }

    /** Writes a temporary file beside target through write(temporary) and
        moves it into place only when write reports success. */
    void writeFileAtomically (const juce::File& target, const std::function<bool (const juce::File&)>& write)
    {
        const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".partial");
        const bool ok = write (temporary);

        if (! ok || ! temporary.moveFileTo (target))
        {
            temporary.deleteFile();
            throw RuntimeError { "cannot write " + target.getFullPathName() };
        }
    }

    /** Where the factory bank is looked for, as one line. */
    juce::String placesLookedIn()
    {
        return VXPluginAudioProcessor::factoryBankCandidates (juce::AudioProcessor::wrapperType_Undefined).joinIntoString (", ");
    }

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

    /** The processor with the bank, program, preset and settings applied. */
    std::unique_ptr<VXPluginAudioProcessor> makeProcessor (const Options& o)
    {
        std::unique_ptr<VXPluginAudioProcessor> processor (dynamic_cast<VXPluginAudioProcessor*> (createPluginFilter()));

        if (o.bank.isNotEmpty())
        {
            const auto bank = readStateFile (o.bank, vxparams::bankRootTag, "bank");
            processor->setStateInformation (bank.getData(), (int) bank.getSize());
            processor->setCurrentProgram (o.program.value_or (0));
        }
        else if (o.program)
        {
            // Without a bank every program is the defaults: rendering "program
            // N" would quietly be something else.
            if (processor->getFactoryBankFile().isEmpty())
                throw RuntimeError { "--program needs the factory bank, which was not found (looked for "
                                     + placesLookedIn() + "); give one with --bank FILE" };

            processor->setCurrentProgram (*o.program);
        }

        if (o.preset.isNotEmpty())
        {
            const auto preset = readStateFile (o.preset, vxparams::presetRootTag, "preset");
            processor->setCurrentProgramStateInformation (preset.getData(), (int) preset.getSize());
        }

        for (const auto& [index, value] : o.settings)
            processor->setParameter (index, value);

        return processor;
    }

    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    class Progress
    {
    public:
        Progress (juce::int64 total, bool show) : totalSamples (total), enabled (show) {}

        void update (juce::int64 done)
        {
            if (! enabled)
                return;

            const int percent = (int) (100 * done / std::max<juce::int64> (1, totalSamples));

            if (percent == lastPercent)
                return;

            lastPercent = percent;
            const int filled = percent * 40 / 100;
            std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                          std::string ((size_t) (40 - filled), '.').c_str(), percent);
            std::fflush (stderr);
        }

        ~Progress()
        {
            if (enabled && lastPercent >= 0)
                std::fprintf (stderr, "\n");
        }

    private:
        juce::int64 totalSamples;
        bool enabled;
        int lastPercent = -1;
    };

    std::unique_ptr<juce::AudioFormat> formatForExtension (juce::AudioFormatManager& formats, const juce::File& file)
    {
        const auto extension = file.getFileExtension().toLowerCase();

        if (extension == ".wav")                          return std::make_unique<juce::WavAudioFormat>();
        if (extension == ".aif" || extension == ".aiff")  return std::make_unique<juce::AiffAudioFormat>();
        if (extension == ".flac")                         return std::make_unique<juce::FlacAudioFormat>();

        juce::ignoreUnused (formats);
        return nullptr;
    }

    int render (const Options& o)
    {
        const auto inputFile = fileFromArgument (o.input);
        const auto outputFile = fileFromArgument (o.output);

        if (! inputFile.existsAsFile())
            throw RuntimeError { "cannot read " + o.input + ": no such file" };

        if (inputFile == outputFile || (outputFile.exists() && inputFile.getLinkedTarget() == outputFile.getLinkedTarget()))
            throw UsageError { "the output must not be the input file" };

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inputFile));

        if (reader == nullptr || reader->numChannels < 1 || reader->sampleRate <= 0)
            throw RuntimeError { "cannot read " + o.input + ": not an audio file in a known format" };

        auto outputFormat = formatForExtension (formats, outputFile);

        if (outputFormat == nullptr)
            throw UsageError { "unknown output format \"" + outputFile.getFileExtension() + "\" (use .wav, .aiff or .flac)" };

        if (! outputFile.getParentDirectory().isDirectory())
            throw RuntimeError { "cannot write " + o.output + ": no such folder" };

        auto processor = makeProcessor (o);
        const double rate = reader->sampleRate;
        constexpr int block = 512;
        const int latency = processor->getLatencySamples();
        const auto length = reader->lengthInSamples;

        // The first call after the prepare takes the settings before its first
        // sample, so the whole file is rendered with them.
        processor->setPlayConfigDetails (2, 2, rate, block);
        processor->prepareToPlay (rate, block);

        std::vector<float> outLeft, outRight;
        const bool keepForPlot = o.plot.isNotEmpty();
        // The input's resolution where the output format has it (32-bit
        // WAV and AIFF are float), else 24 bits.
        int bits = (int) reader->bitsPerSample;

        if (! outputFormat->getPossibleBitDepths().contains (bits))
            bits = 24;

        Progress progress (length, ! o.quiet && isatty (2) && length > (juce::int64) (5.0 * rate));

        writeFileAtomically (outputFile, [&] (const juce::File& temporary)
        {
            auto stream = createEmptyStream (temporary);

            if (stream == nullptr)
                return false;

            // The writer owns the stream from here on.
            std::unique_ptr<juce::AudioFormatWriter> writer (outputFormat->createWriterFor (stream.get(), rate, 2, bits, {}, 0));

            if (writer == nullptr)
                return false;

            stream.release();

            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            juce::int64 readPosition = 0, written = 0, skipped = 0;

            while (written < length)
            {
                buffer.clear();
                const auto toRead = (int) std::min<juce::int64> (block, length - readPosition);

                if (toRead > 0)
                {
                    reader->read (&buffer, 0, toRead, readPosition, true, reader->numChannels > 1);

                    if (reader->numChannels == 1)
                        buffer.copyFrom (1, 0, buffer, 0, 0, toRead);

                    readPosition += toRead;
                }

                processor->processBlock (buffer, midi);

                // Drop the latency at the start; stop at the input's length.
                const int start = (int) std::min<juce::int64> (block, std::max<juce::int64> (0, latency - skipped));
                skipped += start;
                const int count = (int) std::min<juce::int64> (block - start, length - written);

                if (count > 0)
                {
                    if (! writer->writeFromAudioSampleBuffer (buffer, start, count))
                        return false;

                    if (keepForPlot)
                    {
                        outLeft.insert (outLeft.end(), buffer.getReadPointer (0, start), buffer.getReadPointer (0, start) + count);
                        outRight.insert (outRight.end(), buffer.getReadPointer (1, start), buffer.getReadPointer (1, start) + count);
                    }

                    written += count;
                }

                progress.update (written);
            }

            writer.reset(); // finishes the header and closes the file
            return temporary.getSize() > 0;
        });

        if (keepForPlot)
        {
            RenderPlotData data;
            data.sampleRate = rate;
            data.title = "VX-Zavazi STR  -  " + processor->getProgramName (processor->getCurrentProgram());

            const auto& engine = processor->getEngine();
            const int bins = engine.getFftSize() / 2 + 1;
            const bool running = processor->getLiveValue (vxparams::onOff) == 1.0f;
            const float ratio = running ? engine.getStrongFactor() / engine.getImageDepth() : 0.0f;
            const bool morph = running && engine.isMorphOn();
            const float m = engine.isFreezeOn() ? processor->getLiveValue (vxparams::position) : 0.0f;

            for (int k = 0; k < bins; ++k)
            {
                float s = engine.getShape()[k];

                if (morph)
                    s = ((1.0f - m) * engine.getShape()[k] + m * engine.getShape2()[k]) * 0.5f;

                data.leftGain.push_back (1.0f - ratio * s);
                data.rightGain.push_back (1.0f + ratio * s);
            }

            juce::StringArray notes;
            notes.add (running ? "depth ratio " + juce::String (ratio, 4) : "effect off (bypassed)");

            if (morph)
                notes.add (engine.isFreezeOn() ? "morph frozen at " + juce::String (m, 2) : "morph start shown; the curves morph over time");

            if (running && engine.getSweepPeriod() != 0)
                notes.add ("the sweep moves the curves over time");

            data.subtitle = notes.joinIntoString ("  |  ") + "  |  " + juce::String (rate, 0) + " Hz, " + inputFile.getFileName();
            data.leftSpectrum = longTermSpectrum (outLeft, 4096);
            data.rightSpectrum = longTermSpectrum (outRight, 4096);

            const auto plotFile = fileFromArgument (o.plot);
            const auto image = drawRenderPlot (data);

            writeFileAtomically (plotFile, [&] (const juce::File& temporary)
            {
                auto stream = createEmptyStream (temporary);
                juce::PNGImageFormat png;
                return stream != nullptr && png.writeImageToStream (image, *stream) && stream->getStatus().wasOk();
            });
        }

        if (o.savePreset.isNotEmpty())
        {
            juce::MemoryBlock preset;
            processor->getCurrentProgramStateInformation (preset);
            writeFileAtomically (fileFromArgument (o.savePreset), [&] (const juce::File& temporary)
            {
                auto stream = createEmptyStream (temporary);
                return stream != nullptr && stream->write (preset.getData(), preset.getSize()) && stream->getStatus().wasOk();
            });
        }

        return 0;
    }

    int run (const juce::StringArray& args)
    {
        const auto o = parse (args);

        if (o.help)
        {
            std::fputs (usageText, stdout);
            return 0;
        }

        if (o.listParameters)
        {
            std::printf ("%-3s %-15s %-14s %s\n", "#", "name", "id", "default");

            for (int k = 0; k < vxparams::numParameters; ++k)
                std::printf ("%-3d %-15s %-14s %.7g\n", k, vxparams::table[(size_t) k].name, vxparams::table[(size_t) k].bankBase,
                             (double) vxparams::table[(size_t) k].defaultValue);

            return 0;
        }

        if (o.listPrograms)
        {
            auto processor = makeProcessor (o);

            if (o.bank.isNotEmpty())
                std::printf ("bank: %s\n", fileFromArgument (o.bank).getFullPathName().toRawUTF8());
            else if (processor->getFactoryBankFile().isNotEmpty())
                std::printf ("bank: %s\n", processor->getFactoryBankFile().toRawUTF8());
            else
                std::printf ("bank: none found (looked for %s); every program holds the defaults\n",
                             placesLookedIn().toRawUTF8());

            for (int n = 0; n < processor->getNumPrograms(); ++n)
                std::printf ("%3d  %s\n", n, processor->getProgramName (n).toRawUTF8());

            return 0;
        }

        if (o.output.isEmpty())
            throw UsageError { "no output file" };

        return render (o);
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework; // fonts and images for the plot
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        return run (args);
    }
    catch (const UsageError& e)
    {
        std::fprintf (stderr, "vx-zavazi-render: %s\n", e.message.toRawUTF8());
        return 2;
    }
    catch (const RuntimeError& e)
    {
        std::fprintf (stderr, "vx-zavazi-render: %s\n", e.message.toRawUTF8());
        return 1;
    }
}
