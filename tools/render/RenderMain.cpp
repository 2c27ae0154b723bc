// vx-zavazi-render: runs audio files through the plug-in's own processor.
//
// The output has the input's length and is aligned with it: the processor's
// latency is dropped at the start and its tail flushed at the end. Errors are
// one line on stderr and a non-zero exit (2 for a bad command line, 1 for a
// file that cannot be read or written); every file is written under a
// temporary name and moved into place only when complete.

#include "RenderAnalysis.h"
#include "RenderBatch.h"
#include "RenderJob.h"
#include "RenderProgress.h"
#include "VXPluginAudioProcessor.h"
#include "VXStateFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <thread>
#include <unistd.h>

// A build without the FLAC library (the Windows one) reads and writes WAV and
// AIFF only, and says so.
#if JUCE_USE_FLAC
 #define VX_RENDER_FORMAT_CHOICES "wav|aiff|flac"
 #define VX_RENDER_FORMAT_NAMES   "WAV, AIFF or FLAC"
 #define VX_RENDER_EXTENSIONS     "(.wav, .aif/.aiff, .flac)"
 #define VX_RENDER_FORMAT_WORDS   "wav, aiff or flac"
#else
 #define VX_RENDER_FORMAT_CHOICES "wav|aiff"
 #define VX_RENDER_FORMAT_NAMES   "WAV or AIFF (this build has no FLAC)"
 #define VX_RENDER_EXTENSIONS     "(.wav, .aif/.aiff)"
 #define VX_RENDER_FORMAT_WORDS   "wav or aiff"
#endif

namespace
{
    constexpr const char* usageText =
        "usage: vx-zavazi-render INPUT OUTPUT [options]\n"
        "       vx-zavazi-render --analyze [--analyze-json FILE] [--channels L,R] INPUT\n"
        "       vx-zavazi-render --out-dir DIR [-j N] [--format " VX_RENDER_FORMAT_CHOICES "] [--analyze] [options] INPUT...\n"
        "       vx-zavazi-render --list-programs [--bank FILE]\n"
        "       vx-zavazi-render --list-parameters\n"
        "       vx-zavazi-render --version\n"
        "\n"
        "Runs INPUT (" VX_RENDER_FORMAT_NAMES ", any sample rate, mono or stereo) through\n"
        "VX-Zavazi STR and writes OUTPUT in the format its extension names\n"
        VX_RENDER_EXTENSIONS ", aligned with the input and of the same length.\n"
        "With --out-dir, renders every INPUT with the same settings into DIR under\n"
        "its own name. Without --program-number a render starts from program 1: the\n"
        "factory bank's first program when the bank is found, else the parameters'\n"
        "defaults (see --list-parameters).\n"
        "\n"
        "options:\n"
        "  --bank FILE         read the programs from FILE instead of the installed factory bank\n"
        "  --program-number N  start from program N, 1..128, numbered as in the plug-in's window\n"
        "                      and by --list-programs; needs the factory bank or --bank\n"
        "  --program N         the same counted from 0, as earlier versions did: --program 2 is\n"
        "                      program number 3; kept so that scripts render what they did\n"
        "  --preset FILE       apply a preset file as the plug-in writes it\n"
        "  --set NAME=VALUE    set a parameter, by name, ID or number (see --list-parameters), to\n"
        "                      VALUE from 0 to 1 as hosts send it; repeatable, applied after the\n"
        "                      program and the preset\n"
        "  --channels L,R      feed the left and right input from channels L and R of INPUT\n"
        "                      (counted from 1; one number feeds both); needed for more than two\n"
        "  --save-preset FILE  write the resulting settings as a preset file\n"
        "  --plot FILE.png     draw the render as one picture: the gain curves (for a moving program\n"
        "                      the range they sweep through and the curves at the end), the output's\n"
        "                      mid/side and left/right long-term spectra, its correlation over time,\n"
        "                      and its L-R balance by band and mono-sum change\n"
        "  --analyze           print the stereo image of the whole output after the render: correlation,\n"
        "                      mid and side levels, the mono-sum change against the input (at the\n"
        "                      floor, -90 dB, when the mono sum is kept: mono-safe) and the L-R balance\n"
        "                      below 150 Hz, from 150 Hz to 2 kHz and above 2 kHz; with INPUT alone,\n"
        "                      nothing is rendered and the input is measured as it is; with --out-dir,\n"
        "                      one table per file rendered, titled with its output, as each file ends\n"
        "  --analyze-json FILE write the same figures as JSON to FILE (with or without --analyze);\n"
        "                      one file's figures, so not with --out-dir\n"
        "  --out-dir DIR       render every INPUT into DIR (made if missing), same base names\n"
        "  --format F          with --out-dir: write " VX_RENDER_FORMAT_WORDS " (default: each input's own)\n"
        "  -j N, --jobs N      with --out-dir: render N files at once (default: the number of cores)\n"
        "  --list-programs     print the bank used and the 128 program numbers and names, and exit\n"
        "  --list-parameters   print the parameters' numbers, names, IDs and defaults, and exit\n"
        "  --quiet             no progress bar\n"
        "  --version           print the version and exit\n"
        "  --help              this text\n"
        "\n"
        "A WAV or AIFF input shorter than its header says (a truncated file) is rendered\n"
        "for the frames it holds, with a warning that says how many are missing. Files are\n"
        "written under a temporary name and moved into place when complete: a failed render\n"
        "leaves no file behind, and the input is never written to.\n"
        "\n"
        "exit status: 0 done; 1 a file could not be read or written (with --out-dir: any\n"
        "of them; the others are still rendered); 2 a bad command line.\n";

    struct Options
    {
        juce::String bank, preset, savePreset, plot, outDir, format, analyzeJson;
        juce::StringArray files;
        std::optional<int> program;
        std::vector<std::pair<int, float>> parameters;
        std::vector<int> channels;
        int jobs = std::max (1, (int) std::thread::hardware_concurrency());
        bool listPrograms = false, listParameters = false, quiet = false, help = false, version = false;
        bool analyze = false;

        bool analyzes() const { return analyze || analyzeJson.isNotEmpty(); }
        bool measuresInputOnly() const { return analyzes() && outDir.isEmpty() && files.size() == 1; }
    };

    [[noreturn]] void usageError (const juce::String& message)
    {
        throw RenderError { message, 2 };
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

    std::optional<int> parseWholeNumber (const juce::String& text, int lowest, int highest)
    {
        const auto number = parseNumber (text);

        if (! number || *number != std::floor (*number) || *number < lowest || *number > highest)
            return std::nullopt;

        return (int) *number;
    }

    /** A parameter by its name or ID (any case) or its number. */
    std::optional<int> findParameter (const juce::String& name)
    {
        if (name.containsOnly ("0123456789"))
            return parseWholeNumber (name, 0, vxparams::numParameters - 1);

        for (int k = 0; k < vxparams::numParameters; ++k)
            if (name.equalsIgnoreCase (vxparams::table[(size_t) k].name) || name.equalsIgnoreCase (vxparams::table[(size_t) k].bankBase))
                return k;

        return std::nullopt;
    }

    Options parse (const juce::StringArray& args)
    {
        Options o;

        for (int i = 0; i < args.size(); ++i)
        {
            const auto& arg = args[i];

            auto value = [&] () -> juce::String
            {
                if (i + 1 >= args.size())
                    usageError (arg + " needs a value");

                return args[++i];
            };

            if (arg == "--help" || arg == "-h")        o.help = true;
            else if (arg == "--version")               o.version = true;
            else if (arg == "--list-programs")         o.listPrograms = true;
            else if (arg == "--list-parameters")       o.listParameters = true;
            else if (arg == "--quiet")                 o.quiet = true;
            else if (arg == "--bank")                  o.bank = value();
            else if (arg == "--preset")                o.preset = value();
            else if (arg == "--save-preset")           o.savePreset = value();
            else if (arg == "--plot")                  o.plot = value();
            else if (arg == "--analyze")               o.analyze = true;
            else if (arg == "--analyze-json")          o.analyzeJson = value();
            else if (arg == "--out-dir")               o.outDir = value();
            else if (arg == "--format")
            {
                o.format = value();

                if (extensionForFormatName (o.format).isEmpty())
                    usageError ("--format takes " VX_RENDER_FORMAT_WORDS ", not \"" + o.format + "\"");
            }
            else if (arg == "-j" || arg == "--jobs")
            {
                const auto text = value();
                const auto number = parseWholeNumber (text, 1, 1024);

                if (! number)
                    usageError (arg + " takes a number of files from 1 to 1024, not \"" + text + "\"");

                o.jobs = *number;
            }
            else if (arg == "--program" || arg == "--program-number")
            {
                // One numbering for users, from 1 as in the window; --program
                // keeps the earlier count from 0 for existing scripts.
                const bool fromOne = arg == "--program-number";
                const auto text = value();
                const int first = fromOne ? 1 : 0;
                const int last = first + VXPluginAudioProcessor::numPrograms - 1;
                const auto number = parseWholeNumber (text, first, last);

                if (! number)
                    usageError (arg + " takes a number from " + juce::String (first) + " to " + juce::String (last)
                                + ", not \"" + text + "\"");

                if (o.program)
                    usageError ("give one program: --program-number or --program, once");

                o.program = fromOne ? *number - 1 : *number;
            }
            else if (arg == "--channels")
            {
                const auto text = value();
                auto parts = juce::StringArray::fromTokens (text, ",", {});
                o.channels.clear();

                for (const auto& part : parts)
                    if (const auto number = parseWholeNumber (part, 1, 1024))
                        o.channels.push_back (*number - 1);

                if (parts.size() < 1 || parts.size() > 2 || (int) o.channels.size() != parts.size())
                    usageError ("--channels takes L,R or one channel, counted from 1, not \"" + text + "\"");
            }
            else if (arg == "--set")
            {
                const auto text = value();

                if (! text.contains ("="))
                    usageError ("--set takes NAME=VALUE, not \"" + text + "\"");

                const auto name = text.upToFirstOccurrenceOf ("=", false, false).trim();
                const auto valueText = text.fromFirstOccurrenceOf ("=", false, false);
                const auto index = findParameter (name);

                if (! index)
                    usageError ("unknown parameter \"" + name + "\" (see --list-parameters)");

                const auto number = parseNumber (valueText);

                if (! number)
                    usageError ("the value of " + name + " is not a number: \"" + valueText + "\"");

                // Hosts send 0..1; the engine is not defined outside it.
                if (*number < 0.0 || *number > 1.0)
                    usageError ("the value of " + name + " must be from 0 to 1 (as hosts send it), not " + valueText.trim());

                o.parameters.emplace_back (*index, (float) *number);
            }
            else if (arg.startsWith ("-") && arg.length() > 1)
                usageError ("unknown option " + arg);
            else
                o.files.add (arg);
        }

        if (o.help || o.version || o.listParameters || o.listPrograms)
            return o;

        if (o.outDir.isNotEmpty())
        {
            if (o.files.isEmpty())
                usageError ("--out-dir needs at least one INPUT");

            if (o.plot.isNotEmpty())
                usageError ("--plot draws one render: it cannot be used with --out-dir");

            if (o.analyzeJson.isNotEmpty())
                usageError ("--analyze-json writes the figures of one file: it cannot be used with --out-dir"
                            " (--analyze prints a table per file)");
        }
        else if (o.measuresInputOnly())
        {
            if (o.plot.isNotEmpty())
                usageError ("--plot draws a render: with INPUT alone nothing is rendered (give an OUTPUT)");
        }
        else
        {
            if (o.files.size() != 2)
                usageError (o.files.size() < 2 ? juce::String (o.analyzes() ? "INPUT is needed" : "INPUT and OUTPUT are needed")
                                               : "too many file names (use --out-dir DIR for many inputs)");

            if (o.format.isNotEmpty())
                usageError ("--format goes with --out-dir; a single OUTPUT's extension names its format");
        }

        if (o.analyzeJson.isNotEmpty())
            for (const auto& name : o.files)
                if (juce::File::getCurrentWorkingDirectory().getChildFile (name) == juce::File::getCurrentWorkingDirectory().getChildFile (o.analyzeJson))
                    usageError ("--analyze-json must not write to " + name + ", an audio file of this command");

        if (o.plot.isNotEmpty() && ! o.plot.endsWithIgnoreCase (".png"))
            usageError ("--plot writes a PNG file: its name must end in .png, not \"" + o.plot + "\"");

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
            throw RenderError { "cannot read the " + juce::String (what) + " file " + path, 1 };

        if (vxstate::readContainer (data.getData(), (int) data.getSize(), rootTag) == nullptr)
            throw RenderError { path + " is not a valid " + juce::String (what) + " file", 1 };

        return data;
    }

    RenderSettings settingsFrom (const Options& o)
    {
        RenderSettings s;

        if (o.bank.isNotEmpty())
            s.bank = readStateFile (o.bank, vxparams::bankRootTag, "bank");

        if (o.preset.isNotEmpty())
            s.preset = readStateFile (o.preset, vxparams::presetRootTag, "preset");

        s.program = o.program;
        s.parameters = o.parameters;
        s.channels = o.channels;
        return s;
    }

    void listParameters()
    {
        std::printf ("%-3s %-15s %-14s %s\n", "#", "name", "id", "default");

        for (int k = 0; k < vxparams::numParameters; ++k)
            std::printf ("%-3d %-15s %-14s %.7g\n", k, vxparams::table[(size_t) k].name, vxparams::table[(size_t) k].bankBase,
                         (double) vxparams::table[(size_t) k].defaultValue);
    }

    void listPrograms (const Options& o)
    {
        const auto processor = makeProcessor (settingsFrom (o));

        if (o.bank.isNotEmpty())
            std::printf ("bank: %s\n", fileFromArgument (o.bank).getFullPathName().toRawUTF8());
        else if (processor->getFactoryBankFile().isNotEmpty())
            std::printf ("bank: %s\n", processor->getFactoryBankFile().toRawUTF8());
        else
            std::printf ("bank: none found (looked for %s); every program holds the defaults\n",
                         factoryBankPlaces().toRawUTF8());

        std::printf ("# numbered as in the plug-in's window and as --program-number takes them (--program: the number - 1)\n");

        for (int n = 0; n < processor->getNumPrograms(); ++n)
            std::printf ("%03d  %s\n", n + 1, processor->getProgramName (n).toRawUTF8());
    }

    /** Writes the settings' preset, from a processor made with them. */
    void savePreset (PendingFile& file, const RenderSettings& settings)
    {
        juce::MemoryBlock preset;
        makeProcessor (settings)->getCurrentProgramStateInformation (preset);

        if (! file.stream().write (preset.getData(), preset.getSize()))
            file.throwIfFailed();

        file.commit();
    }

    /** Prints the table (with --analyze) and writes the JSON file (with
        --analyze-json, opened before any work was done). */
    void reportAnalysis (const Options& o, const RenderAnalysis& analysis, const juce::File& measured, std::optional<PendingFile>& json)
    {
        if (o.analyze)
            std::fputs (analysisTable (analysis, measured.getFullPathName()).toRawUTF8(), stdout);

        if (json)
        {
            const auto text = analysisJson (analysis, measured.getFullPathName());

            if (! json->stream().writeText (text, false, false, nullptr))
                json->throwIfFailed();

            json->commit();
        }
    }

    int analyzeOne (const Options& o)
    {
        const auto settings = settingsFrom (o);
        std::optional<PendingFile> json;

        if (o.analyzeJson.isNotEmpty())
            json.emplace (fileFromArgument (o.analyzeJson));

        const auto input = fileFromArgument (o.files[0]);
        reportAnalysis (o, analyzeFile (settings, input), input, json);
        return 0;
    }

    int renderOne (const Options& o)
    {
        const auto settings = settingsFrom (o);
        makeProcessor (settings); // the bank and program are there before any file is touched

        std::optional<PendingFile> plot, preset, json;

        if (o.plot.isNotEmpty())
            plot.emplace (fileFromArgument (o.plot));

        if (o.analyzeJson.isNotEmpty())
            json.emplace (fileFromArgument (o.analyzeJson));

        if (o.savePreset.isNotEmpty())
            preset.emplace (fileFromArgument (o.savePreset));

        RenderProgress progress (! o.quiet && isatty (2), 1);
        const auto input = fileFromArgument (o.files[0]);
        const auto output = fileFromArgument (o.files[1]);
        RenderAnalysis analysis;
        const auto report = renderFile (settings, input, output, plot ? &*plot : nullptr, &progress, o.analyzes() ? &analysis : nullptr);

        if (report.missingFrames > 0)
            progress.printLine ("vx-zavazi-render: warning: " + input.getFullPathName() + " is truncated: "
                                + juce::String (report.missingFrames) + " of the " + juce::String (report.frames + report.missingFrames)
                                + " frames its header claims are missing; rendered the " + juce::String (report.frames) + " that are there");

        if (preset)
            savePreset (*preset, settings);

        if (o.analyzes())
            reportAnalysis (o, analysis, output, json);

        return 0;
    }

    int renderMany (const Options& o)
    {
        const auto settings = settingsFrom (o);
        makeProcessor (settings);

        const auto folder = fileFromArgument (o.outDir);
        std::vector<BatchItem> items;
        std::set<juce::String> outputs;

        for (const auto& name : o.files)
        {
            const auto input = fileFromArgument (name);
            const auto output = o.format.isEmpty() ? folder.getChildFile (input.getFileName())
                                                   : folder.getChildFile (input.getFileNameWithoutExtension() + extensionForFormatName (o.format));

            if (! outputs.insert (output.getFullPathName()).second)
                usageError ("two inputs would be written to " + output.getFullPathName());

            items.push_back ({ input, output });
        }

        if (! folder.isDirectory())
        {
            if (const auto made = folder.createDirectory(); made.failed())
                throw RenderError { "cannot make the folder " + folder.getFullPathName() + ": " + made.getErrorMessage(), 1 };
        }

        std::optional<PendingFile> preset;

        if (o.savePreset.isNotEmpty())
            preset.emplace (fileFromArgument (o.savePreset));

        int failures = 0;

        {
            RenderProgress progress (! o.quiet && isatty (2), (int) items.size());
            failures = renderBatch (settings, items, o.jobs, progress, o.analyze);
        }

        if (preset)
            savePreset (*preset, settings);

        if (failures > 0)
            throw RenderError { juce::String (failures) + " of " + juce::String (items.size()) + " files failed", 1 };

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

        if (o.version)
        {
            std::printf ("vx-zavazi-render %s\n", VX_VERSION);
            return 0;
        }

        if (o.listParameters)
        {
            listParameters();
            return 0;
        }

        if (o.listPrograms)
        {
            listPrograms (o);
            return 0;
        }

        if (o.measuresInputOnly())
            return analyzeOne (o);

        return o.outDir.isNotEmpty() ? renderMany (o) : renderOne (o);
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
    catch (const RenderError& e)
    {
        std::fprintf (stderr, "vx-zavazi-render: %s\n", e.message.toRawUTF8());
        return e.exitCode;
    }
}
