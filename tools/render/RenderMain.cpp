// vx-zavazi-render: runs audio files through the plug-in's own processor.
//
// The output has the input's length and is aligned with it: the processor's
// latency is dropped at the start and its tail flushed at the end. Errors are
// one line on stderr and a non-zero exit (2 for a bad command line, 1 for a
// file that cannot be read or written); every file is written under a
// temporary name and moved into place only when complete, and a signal that
// stops the process deletes the temporaries first. No file the command reads
// is ever written.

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
 // Each macro below is spliced into usageText or error messages by string-literal concatenation,
 // so both builds describe only the formats they have.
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
    // One string put together at compile time from the format macros. --help prints it whole.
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
        "  --bits N            the output's samples: 16 or 24 (integer: clips beyond full scale, with\n"
        "                      a warning) or 32 (float, WAV only: keeps any level); default: the\n"
        "                      input's where the output format has them, else 24\n"
        "  --plot FILE.png     draw the render as one picture: the gain curves (for a moving program\n"
        "                      the range they sweep through and the curves at the end), the output's\n"
        "                      mid/side and left/right long-term spectra, its correlation over time,\n"
        "                      and its L-R balance by band and mono-sum change; gains and balances\n"
        "                      on a fixed +-12 dB axis, the same for every render\n"
        "  --plot-fit          fit the plot's gain and balance axes to this render instead\n"
        "  --analyze           print the stereo image of the whole output after the render: correlation,\n"
        "                      mid and side levels, the mono-sum change against the input (at the\n"
        "                      floor, -90 dB, when the mono sum is kept: mono-safe) and the L-R balance\n"
        "                      below 150 Hz, from 150 Hz to 2 kHz and above 2 kHz; with INPUT alone,\n"
        "                      nothing is rendered and the input is measured as it is; with INPUT and\n"
        "                      OUTPUT and no setting, an OUTPUT that exists is refused (it may be a\n"
        "                      file to measure: give one file at a time to measure it as it is);\n"
        "                      with --out-dir, one table per file rendered, titled with its output, as\n"
        "                      each file ends. A figure with nothing to measure says so (silent, no\n"
        "                      signal in a band)\n"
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
        "An input shorter than its header says (a truncated WAV, AIFF or FLAC file) is\n"
        "rendered for the frames it holds, with a warning that says how many are missing.\n"
        "Samples that are not finite (NaN, infinity) are rendered as 0, with a warning;\n"
        "so are samples an integer output clips. Files are written under a temporary name\n"
        "and moved into place when complete: a failed or interrupted render (Ctrl-C,\n"
        "SIGTERM, SIGHUP) leaves no file behind, and no file the command reads is written.\n"
        "\n"
        "exit status: 0 done; 1 a file could not be read or written (with --out-dir: any\n"
        "of them; the others are still rendered); 2 a bad command line.\n";

    // Filled by parse in one pass. Most options simply store their text; files are read and
    // checked later, in settingsFrom and checkNothingReadIsWritten.
    struct Options
    {
        juce::String bank, preset, savePreset, plot, outDir, format, analyzeJson;
        juce::StringArray files;
        std::optional<int> program;
        std::vector<std::pair<int, float>> parameters;
        std::vector<int> channels;
        // hardware_concurrency may return 0, so at least one job is kept.
        int jobs = std::max (1, (int) std::thread::hardware_concurrency());
        int bits = 0;
        bool listPrograms = false, listParameters = false, quiet = false, help = false, version = false;
        bool analyze = false, plotFit = false;

        // True for a printed table, a JSON file, or both.
        bool analyzes() const { return analyze || analyzeJson.isNotEmpty(); }

        /** Whether the command says how to render (more than the defaults). */
        bool namesRenderSettings() const
        {
            // Channels, format and output folder do not count as settings, so `--analyze
            // --channels 1,2 a.wav b.wav` still refuses an existing b.wav.
            return program.has_value() || ! parameters.empty() || bits != 0
                || bank.isNotEmpty() || preset.isNotEmpty() || plot.isNotEmpty() || savePreset.isNotEmpty();
        }
        // Exactly one file with --analyze or --analyze-json and no --out-dir measures that file
        // without rendering.
        bool measuresInputOnly() const { return analyzes() && outDir.isEmpty() && files.size() == 1; }
    };

    [[noreturn]] void usageError (const juce::String& message)
    {
        // Exit code 2 marks every command-line error.
        throw RenderError { message, 2 };
    }

    std::optional<double> parseNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();
        char* end = nullptr;
        // Needs the whole trimmed text to be one finite number. Example: "0.5" parses, while
        // "0.5x", "" and "inf" are refused.
        const double value = std::strtod (trimmed.toRawUTF8(), &end);

        if (trimmed.isEmpty() || *end != '\0' || ! std::isfinite (value))
            return std::nullopt;

        return value;
    }

    std::optional<int> parseWholeNumber (const juce::String& text, int lowest, int highest)
    {
        const auto number = parseNumber (text);

        // The range is inclusive, and whole values written with decimals pass. Example: "2.0"
        // gives 2, while "2.5" gives nothing.
        if (! number || *number != std::floor (*number) || *number < lowest || *number > highest)
            return std::nullopt;

        return (int) *number;
    }

    /** A parameter by its name or ID (any case) or its number. */
    std::optional<int> findParameter (const juce::String& name)
    {
        // A text of digits only is taken as the parameter's number within 0..numParameters-1.
        // Anything else, such as "-1", is looked up by name.
        if (name.containsOnly ("0123456789"))
            return parseWholeNumber (name, 0, vxparams::numParameters - 1);

        // Matches the display name or the ID in any case; the first parameter that matches wins.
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

            // Takes the next argument as this option's value whatever it looks like, so `--plot
            // -x.png` writes "-x.png". A missing value is a command-line error.
            auto value = [&] () -> juce::String
            {
                if (i + 1 >= args.size())
                    usageError (arg + " needs a value");

                return args[++i];
            };

            // Repeating most options keeps the last value; only the program options refuse a
            // second use.
            if (arg == "--help" || arg == "-h")        o.help = true;
            else if (arg == "--version")               o.version = true;
            else if (arg == "--list-programs")         o.listPrograms = true;
            else if (arg == "--list-parameters")       o.listParameters = true;
            else if (arg == "--quiet")                 o.quiet = true;
            else if (arg == "--bank")                  o.bank = value();
            else if (arg == "--preset")                o.preset = value();
            else if (arg == "--save-preset")           o.savePreset = value();
            else if (arg == "--plot")                  o.plot = value();
            else if (arg == "--plot-fit")              o.plotFit = true;
            else if (arg == "--analyze")               o.analyze = true;
            else if (arg == "--analyze-json")          o.analyzeJson = value();
            else if (arg == "--out-dir")               o.outDir = value();
            else if (arg == "--format")
            {
                o.format = value();

                // Checked at once, so a bad --format fails even when --out-dir is missing.
                if (extensionForFormatName (o.format).isEmpty())
                    usageError ("--format takes " VX_RENDER_FORMAT_WORDS ", not \"" + o.format + "\"");
            }
            else if (arg == "-j" || arg == "--jobs")
            {
                const auto text = value();
                // A job count outside 1..1024, or not whole, is refused.
                const auto number = parseWholeNumber (text, 1, 1024);

                if (! number)
                    usageError (arg + " takes a number of files from 1 to 1024, not \"" + text + "\"");

                o.jobs = *number;
            }
            else if (arg == "--bits")
            {
                const auto text = value();
                const auto number = parseWholeNumber (text, 16, 32);

                // Example: "24" and "24.0" pass, while "20" is in range but refused.
                if (! number || (*number != 16 && *number != 24 && *number != 32))
                    usageError ("--bits takes 16, 24 or 32 (float), not \"" + text + "\"");

                o.bits = *number;
            }
            else if (arg == "--program" || arg == "--program-number")
            {
                // One numbering for users, from 1 as in the window; --program
                // keeps the earlier count from 0 for existing scripts.
                const bool fromOne = arg == "--program-number";
                const auto text = value();
                const int first = fromOne ? 1 : 0;
                // Example: --program-number 3 and --program 2 both store index 2. The upper bound
                // follows numPrograms.
                const int last = first + VXPluginAudioProcessor::numPrograms - 1;
                const auto number = parseWholeNumber (text, first, last);

                if (! number)
                    usageError (arg + " takes a number from " + juce::String (first) + " to " + juce::String (last)
                                + ", not \"" + text + "\"");

                // Checked after the range, so a second program option is refused even when both
                // name the same program.
                if (o.program)
                    usageError ("give one program: --program-number or --program, once");

                o.program = fromOne ? *number - 1 : *number;
            }
            else if (arg == "--channels")
            {
                const auto text = value();
                // Example: "3,4" gives {2, 3}, and "1" gives {0}, which feeds both sides. "1,x"
                // and "1,2,3" are refused, since either a part fails or there are too many. A
                // later --channels replaces an earlier one.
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

                // Splits at the first '=': "Gain=0.5=1" gives the value text "0.5=1", which is
                // then refused as not a number. The name is trimmed before lookup.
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

                // Kept in command-line order, since makeProcessor applies them in that order.
                o.parameters.emplace_back (*index, (float) *number);
            }
            else if (arg.startsWith ("-") && arg.length() > 1)
                usageError ("unknown option " + arg);
            else
                o.files.add (arg);
        }

        // Help, version and the lists run without the mode checks below; any file names given with
        // them are ignored.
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
            // Outside the other two modes a single render needs exactly INPUT and OUTPUT. Example:
            // "a.wav" alone without --analyze gives "INPUT and OUTPUT are needed".
            if (o.files.size() != 2)
                usageError (o.files.size() < 2 ? juce::String (o.analyzes() ? "INPUT is needed" : "INPUT and OUTPUT are needed")
                                               : "too many file names (use --out-dir DIR for many inputs)");

            if (o.format.isNotEmpty())
                usageError ("--format goes with --out-dir; a single OUTPUT's extension names its format");
        }

        // The extension is compared in any case, so "plot.PNG" is accepted.
        if (o.plot.isNotEmpty() && ! o.plot.endsWithIgnoreCase (".png"))
            usageError ("--plot writes a PNG file: its name must end in .png, not \"" + o.plot + "\"");

        if (o.plotFit && o.plot.isEmpty())
            usageError ("--plot-fit goes with --plot");

        return o;
    }

    juce::File fileFromArgument (const juce::String& path)
    {
        // Relative paths resolve against the current working directory at the time of the call.
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    /** The files a single command writes (OUTPUT, --plot, --save-preset,
        --analyze-json), as option name and file. */
    std::vector<std::pair<juce::String, juce::File>> writtenFiles (const Options& o)
    {
        std::vector<std::pair<juce::String, juce::File>> written;

        // An OUTPUT is listed only for a single render. With --out-dir the outputs are derived and
        // checked in renderMany.
        if (! o.measuresInputOnly() && o.outDir.isEmpty() && o.files.size() == 2)
            written.push_back ({ "OUTPUT", fileFromArgument (o.files[1]) });

        for (const auto& [option, name] : { std::pair { "--plot", o.plot }, std::pair { "--save-preset", o.savePreset },
                                            std::pair { "--analyze-json", o.analyzeJson } })
            if (name.isNotEmpty())
                written.push_back ({ option, fileFromArgument (name) });

        return written;
    }

    /** No file the command reads (the inputs, --bank, --preset) is written,
        no file is written twice, and `--analyze a.wav b.wav`, which reads
        like the measuring of two files, does not render over b.wav: with
        --analyze and no setting, an existing OUTPUT is refused. */
    void checkNothingReadIsWritten (const Options& o)
    {
        std::vector<juce::File> read;

        // In a single render the second file is the output, not read. In --out-dir and measuring
        // modes every file is an input.
        for (int k = 0; k < o.files.size(); ++k)
            if (! (k == 1 && o.outDir.isEmpty() && ! o.measuresInputOnly()))
                read.push_back (fileFromArgument (o.files[k]));

        for (const auto& name : { o.bank, o.preset })
            if (name.isNotEmpty())
                read.push_back (fileFromArgument (name));

        const auto written = writtenFiles (o);

        for (size_t k = 0; k < written.size(); ++k)
        {
            const auto& [option, file] = written[k];

            for (const auto& input : read)
            {
                if (! sameFile (file, input))
                    continue;

                // Files other than OUTPUT get a message naming their option. OUTPUT gets the
                // plainer message when it collides with INPUT itself.
                if (option != "OUTPUT")
                    usageError (option + " must not write to " + input.getFullPathName() + ", a file this command reads");

                usageError (sameFile (input, fileFromArgument (o.files[0])) ? "the output must not be the input file (" + input.getFullPathName() + ")"
                                                                           : "the output must not be " + input.getFullPathName() + ", a file this command reads");
            }

            // Each written file is compared only with earlier ones, so a collision is reported
            // once, naming the later option.
            for (size_t j = 0; j < k; ++j)
                if (sameFile (file, written[j].second))
                    usageError (option + " must not write to " + file.getFullPathName()
                                + (written[j].first == "OUTPUT" ? juce::String (", an audio file of this command")
                                                                : ", which " + written[j].first + " writes"));
        }

        // Refuses only an OUTPUT that already exists. A new file is rendered, since nothing could
        // be measured there.
        if (o.analyzes() && ! o.namesRenderSettings() && ! written.empty() && written.front().first == "OUTPUT"
            && written.front().second.exists())
            usageError (o.files[1] + " exists: with --analyze the second file is the render's output, and without a setting"
                        " (--program, --set, --preset, ...) the command reads like measuring two files, so it is not rendered over."
                        " To measure files as they are, give one at a time (--analyze FILE); to render into it, name a setting");
    }

    juce::MemoryBlock readStateFile (const juce::String& path, const char* rootTag, const char* what)
    {
        const auto file = fileFromArgument (path);
        juce::MemoryBlock data;

        // The size is checked before loading, so an oversized file is refused without being read.
        // Every failure here exits 1.
        if (! file.existsAsFile() || file.getSize() > (juce::int64) vxstate::maxBlobSize || ! file.loadFileAsData (data))
            throw RenderError { "cannot read the " + juce::String (what) + " file " + path, 1 };

        // The whole container is parsed once here, so each render can reuse the bytes without
        // checking them again.
        if (vxstate::readContainer (data.getData(), (int) data.getSize(), rootTag) == nullptr)
            throw RenderError { path + " is not a valid " + juce::String (what) + " file", 1 };

        return data;
    }

    // Reads and checks --bank and --preset, so it throws before any output exists. The same
    // settings serve every file.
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
        s.bits = o.bits;
        s.plotFitsAxes = o.plotFit;
        return s;
    }

    void listParameters()
    {
        // Column widths match the rows below; %.7g prints defaults without trailing zeros.
        std::printf ("%-3s %-15s %-14s %s\n", "#", "name", "id", "default");

        for (int k = 0; k < vxparams::numParameters; ++k)
            std::printf ("%-3d %-15s %-14s %.7g\n", k, vxparams::table[(size_t) k].name, vxparams::table[(size_t) k].bankBase,
                         (double) vxparams::table[(size_t) k].defaultValue);
    }

    void listPrograms (const Options& o)
    {
        // Built with the command's settings, so a --program given without a bank throws here just
        // as it would for a render.
        const auto processor = makeProcessor (settingsFrom (o));

        // An explicit --bank is named by its path. Otherwise the factory bank is named if one was
        // found, and "none found" explains that programs are defaults.
        if (o.bank.isNotEmpty())
            std::printf ("bank: %s\n", fileFromArgument (o.bank).getFullPathName().toRawUTF8());
        else if (processor->getFactoryBankFile().isNotEmpty())
            std::printf ("bank: %s\n", processor->getFactoryBankFile().toRawUTF8());
        else
            std::printf ("bank: none found (looked for %s); every program holds the defaults\n",
                         factoryBankPlaces().toRawUTF8());

        std::printf ("# numbered as in the plug-in's window and as --program-number takes them (--program: the number - 1)\n");

        // Printed with three digits from 1 (001, 002, ...) to match --program-number.
        for (int n = 0; n < processor->getNumPrograms(); ++n)
            std::printf ("%03d  %s\n", n + 1, processor->getProgramName (n).toRawUTF8());
    }

    /** Writes the settings' preset, from a processor made with them. */
    void savePreset (PendingFile& file, const RenderSettings& settings)
    {
        juce::MemoryBlock preset;
        // A new processor, so the preset holds the program, the preset file and every --set,
        // untouched by playback.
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

            // Written as UTF-8 without a byte-order mark, with line endings kept as in the text.
            if (! json->stream().writeText (text, false, false, nullptr))
                json->throwIfFailed();

            json->commit();
        }
    }

    int analyzeOne (const Options& o)
    {
        const auto settings = settingsFrom (o);
        std::optional<PendingFile> json;

        // Opened before the measurement, so a JSON path that cannot be written fails before the
        // work is done.
        if (o.analyzeJson.isNotEmpty())
            json.emplace (fileFromArgument (o.analyzeJson));

        const auto input = fileFromArgument (o.files[0]);
        const auto analysis = analyzeFile (settings, input);

        // Warnings go to stderr and do not change the exit status.
        for (const auto& warning : analysisWarnings (analysis, input.getFullPathName()))
            std::fprintf (stderr, "vx-zavazi-render: warning: %s\n", warning.toRawUTF8());

        reportAnalysis (o, analysis, input, json);
        return 0;
    }

    int renderOne (const Options& o)
    {
        const auto settings = settingsFrom (o);
        // Throws for a missing bank before any pending file exists. The processor is destroyed at
        // once.
        makeProcessor (settings); // the bank and program are there before any file is touched

        // Each is committed only after its content is written, so a render that throws leaves none
        // of them at their names.
        std::optional<PendingFile> plot, preset, json;

        if (o.plot.isNotEmpty())
            plot.emplace (fileFromArgument (o.plot));

        if (o.analyzeJson.isNotEmpty())
            json.emplace (fileFromArgument (o.analyzeJson));

        if (o.savePreset.isNotEmpty())
            preset.emplace (fileFromArgument (o.savePreset));

        // A progress bar only when not quiet and stderr is a terminal, counting one file.
        RenderProgress progress (! o.quiet && isatty (2), 1);
        const auto input = fileFromArgument (o.files[0]);
        const auto output = fileFromArgument (o.files[1]);
        RenderAnalysis analysis;
        // The analysis is filled only when a table or JSON is wanted; otherwise renderFile skips
        // the stereo meter.
        const auto report = renderFile (settings, input, output, plot ? &*plot : nullptr, &progress, o.analyzes() ? &analysis : nullptr);

        // Printed through the progress so the lines do not run into the bar.
        for (const auto& warning : renderWarnings (report, input.getFullPathName(), output.getFullPathName()))
            progress.printLine ("vx-zavazi-render: warning: " + warning);

        // Saved only after the render succeeded, so a failed render leaves no preset either.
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
            // Example: "in/a.flac" gives DIR/a.flac by default, or DIR/a.wav with --format wav.
            const auto output = o.format.isEmpty() ? folder.getChildFile (input.getFileName())
                                                   : folder.getChildFile (input.getFileNameWithoutExtension() + extensionForFormatName (o.format));

            // Two inputs that map to one output are refused, such as "x/a.wav" and "y/a.wav", or
            // "a.wav" and "a.aiff" with --format flac.
            if (! outputs.insert (output.getFullPathName()).second)
                usageError ("two inputs would be written to " + output.getFullPathName());

            items.push_back ({ input, output });
        }

        // An input whose output would be another input (an input already in
        // DIR, under the name another input is written to) would be lost.
        for (const auto& item : items)
            for (const auto& other : items)
                if (&item != &other && sameFile (item.output, other.input))
                    usageError ("the output of " + item.input.getFullPathName() + " would be written over "
                                + other.input.getFullPathName() + ", another input");

        // --bank, --preset and --save-preset must not name any derived output.
        for (const auto& name : { o.bank, o.preset, o.savePreset })
            for (const auto& item : items)
                if (name.isNotEmpty() && sameFile (fileFromArgument (name), item.output))
                    usageError ("the output of " + item.input.getFullPathName() + " would be written over " + item.output.getFullPathName()
                                + ", which this command also names");

        // The folder is made only after every check passed, so a bad command line leaves no new
        // folder.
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
            // Scoped so the progress ends before the preset is saved and the failure count is
            // reported.
            RenderProgress progress (! o.quiet && isatty (2), (int) items.size());
            // Returns how many files failed; the others are still rendered.
            failures = renderBatch (settings, items, o.jobs, progress, o.analyze);
        }

        if (preset)
            savePreset (*preset, settings);

        // Any failed file makes the whole command exit 1 after the batch.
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

        // Runs in every mode that reads or writes files, before any of them is opened.
        checkNothingReadIsWritten (o);

        if (o.measuresInputOnly())
            return analyzeOne (o);

        return o.outDir.isNotEmpty() ? renderMany (o) : renderOne (o);
    }
}

int main (int argc, char** argv)
{
    // Installed first, so a signal at any later point removes the temporaries.
    removeUnfinishedFilesOnSignals();
    juce::ScopedJuceInitialiser_GUI framework; // fonts and images for the plot
    juce::StringArray args;

    // Arguments are taken as UTF-8, so non-ASCII paths reach juce::File intact.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        return run (args);
    }
    catch (const RenderError& e)
    {
        // Every RenderError ends as one line on stderr, with its own exit code: 2 for the command
        // line, 1 for files.
        std::fprintf (stderr, "vx-zavazi-render: %s\n", e.message.toRawUTF8());
        return e.exitCode;
    }
}
