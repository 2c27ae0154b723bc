// Completes the metadata the framework's LV2 helper writes into the bundle
// (manifest.ttl, dsp.ttl) and writes the bundle's presets.ttl, so that the
// bundle is the same on every build machine, validates, and shows hosts the
// plug-in as it is:
//   - the sixteen parameters are control input ports (index 9 on, after the
//     framework's ports; the LV2 entry routes them), with the factory bank's
//     program 0 as their defaults, which is what a new instance of the
//     installed plug-in holds; the
//     framework's patch-property declarations of them are removed, so that
//     hosts show the ports only;
//   - every port carries an rdfs:comment;
//   - the factory presets live in presets.ttl: each sets the ports to its
//     program's values and selects the program through the state (the
//     framework's "<URI>:Program" key, an xsd:int, declared there, with the
//     entry's "<URI>:PortsHoldValues" 1: the ports' values are taken), and
//     has a label from the bank's table and a comment; the manifest lists
//     them;
//   - the plug-in is also a lv2:SpatialPlugin and a doap:Project, names its
//     licence, a short description and its project, gives an even minor
//     version (hosts read an odd one as a development build: 1.3.0 gives
//     minor version 6, twice the release's minor number, micro version 0),
//     and asks for no feature a host may leave out (options and bounded block
//     lengths are optional: the entry supplies a maximum block length).
// Every other line stays as the framework wrote it. Running it again on its
// own output changes nothing.
//
// usage: vx-lv2-metadata BUNDLE_DIR PLUGIN_URI BANK_TABLE.tsv
// Exits non-zero before writing anything when the framework's files do not
// have the shape described below (a framework update changed them).

#include "BankTable.h"
#include "VXParameterTable.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
    // The binary contains the framework, which Debian ships under the GPL v3
    // only (/usr/share/doc/juce-modules-source/copyright).
    const std::string licenceUri = "http://spdx.org/licenses/GPL-3.0-only";
    const std::string pluginClasses = "lv2:Plugin , lv2:SpatialPlugin , doap:Project";
    const std::string shortDescription = "Stereo image widener";
    const std::string homepage = "https://vexmoor.com";
    const std::string projectName = "VX-Zavazi STR";
    const std::string presetFile = "presets.ttl";

    // The first port index after the framework's: four audio ports, the
    // control input and output, latency, free-wheeling and enabled.
    constexpr int firstParameterPort = 9;

    // What each parameter's port does, in index order.
    constexpr std::array<const char*, vxparams::numParameters> parameterComments { {
        "Strength of the stereo imaging, 0 to 1.",
        "The spectral shape the imaging follows: 0 to 1 picks shape 4 to 44.",
        "The second spectral shape, the morph's target; used while Morph is on.",
        "How fast the shape sweeps through the spectrum; 0 holds it still.",
        "How fast the morph moves between the two shapes; used while Morph is on.",
        "The morph position held while Freeze is on.",
        "Runs the imager; off passes the input through, delayed by the latency, at unity gain.",
        "Feeds the left input to both channels.",
        "Feeds the right input to both channels; Left wins when both are on.",
        "Both inputs as they are: the input choice shown while Left and Right are off; the sound does not depend on it.",
        "Morphs between the two shapes.",
        "Holds the morph at Position; used while Morph is on.",
        "Normal mode, the counterpart of Strong in the window's two-way choice; the sound does not depend on it.",
        "Strong mode of the imager.",
        "Output gain, 9 v - 6 dB: -6 dB at 0, 0 dB at two thirds, +3 dB at 1.",
        "Keeps the low end centred below a frequency: 0 is off; above 0 the frequency is 40 * 10^v Hz, 40 to 400 Hz.",
    } };

    // The framework's ports, by symbol.
    const std::map<std::string, std::string> frameworkPortComments {
        { "audio_in_1", "Left input." },
        { "audio_in_2", "Right input." },
        { "audio_out_1", "Left output, the left input imaged, 1024 samples later." },
        { "audio_out_2", "Right output, the right input imaged, 1024 samples later." },
        { "in", "Messages from the host: transport position, and parameter values as patch messages." },
        { "out", "Messages to the host: state changes, and parameter values as patch messages." },
        { "latency", "The output's delay behind the input, in samples: always 1024." },
        { "freeWheeling", "Set by the host while it renders faster than real time." },
        { "enabled", "Off bypasses the imager: the output is the input, 1024 samples later." },
    };

    bool isToggle (int index)
    {
        return index >= vxparams::onOff && index <= vxparams::strongOnOff;
    }

    // A decimal Turtle literal that reads back as the same float: the fewest
    // significant digits (six to nine) that do, with a point or an exponent so that it is not an
    // integer literal.
    std::string floatLiteral (float value)
    {
        char text[32] {};

        for (int digits = 6; digits <= 9; ++digits)
        {
            std::snprintf (text, sizeof (text), "%.*g", digits, (double) value);

            if ((float) std::strtod (text, nullptr) == value)
                break;
        }

        std::string result = text;

        if (result.find_first_of (".e") == std::string::npos)
            result += ".0";

        return result;
    }
    const std::string rdfPrefix = "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .";

    struct Failure
    {
        std::string message;
    };

    using Lines = std::vector<std::string>;

    Lines readLines (const std::string& path)
    {
        std::ifstream file (path, std::ios::binary);

        if (! file)
            throw Failure { "cannot read " + path };

        Lines lines;
        std::string line;

        while (std::getline (file, line))
            lines.push_back (line);

        return lines;
    }

    void writeLines (const std::string& path, const Lines& lines)
    {
        std::string text;

        for (const auto& line : lines)
            text += line + "\n";

        const auto temporary = path + ".tmp";
        std::FILE* file = std::fopen (temporary.c_str(), "wb");

        if (file == nullptr
            || std::fwrite (text.data(), 1, text.size(), file) != text.size()
            || std::fclose (file) != 0
            || std::rename (temporary.c_str(), path.c_str()) != 0)
            throw Failure { "cannot write " + path };
    }

    bool startsWith (const std::string& text, const std::string& prefix)
    {
        return text.compare (0, prefix.size(), prefix) == 0;
    }

    // A Turtle string literal: "..." with the characters the grammar does not
    // allow raw (quote, backslash, line breaks) and other control characters
    // escaped. UTF-8 passes through.
    std::string turtleString (const std::string& text)
    {
        std::string out = "\"";

        for (const char c : text)
        {
            switch (c)
            {
                case '"':  out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n";  break;
                case '\r': out += "\\r";  break;
                case '\t': out += "\\t";  break;
                default:
                    if ((unsigned char) c < 0x20 || c == 0x7f)
                    {
                        char escaped[8];
                        std::snprintf (escaped, sizeof (escaped), "\\u%04X", (unsigned) (unsigned char) c);
                        out += escaped;
                    }
                    else
                    {
                        out += c;
                    }
            }
        }

        return out + "\"";
    }

    // The statement blocks of a framework file: runs of non-empty lines, the
    // first line the subject. Returns the [first, end) line ranges.
    std::vector<std::pair<size_t, size_t>> blocks (const Lines& lines)
    {
        std::vector<std::pair<size_t, size_t>> result;

        for (size_t i = 0; i < lines.size();)
        {
            if (lines[i].empty() || startsWith (lines[i], "@prefix"))
            {
                ++i;
                continue;
            }

            const auto first = i;

            while (i < lines.size() && ! lines[i].empty())
                ++i;

            result.emplace_back (first, i);
        }

        return result;
    }

    // The block of `subject`, erased with the empty line before it; returns
    // whether there was one.
    bool eraseBlock (Lines& lines, const std::string& subject)
    {
        for (const auto& [first, end] : blocks (lines))
        {
            if (lines[first] == subject)
            {
                const auto from = first > 0 && lines[first - 1].empty() ? first - 1 : first;
                lines.erase (lines.begin() + (std::ptrdiff_t) from, lines.begin() + (std::ptrdiff_t) end);
                return true;
            }
        }

        return false;
    }

    void appendBlock (Lines& lines, const Lines& block)
    {
        while (! lines.empty() && lines.back().empty())
            lines.pop_back();

        lines.push_back ({});
        lines.insert (lines.end(), block.begin(), block.end());
        lines.push_back ({});
    }

    std::string presetUri (const std::string& uri, int program)
    {
        return uri + ":preset" + std::to_string (program + 1);
    }

    std::string presetComment (const vxbank::Table& table, int program)
    {
        const auto number = std::to_string (program + 1);

        if (program < table.namedPrograms)
            return "Factory program " + number + " of " + std::to_string (vxbank::numPrograms) + ": the bank's \""
                   + table.programs[(size_t) program].name + "\".";

        return "Factory program " + number + " of " + std::to_string (vxbank::numPrograms)
               + ": a free slot of the bank, with its starting values.";
    }

    // The framework lists each program as a preset in manifest.ttl:
    //   <URI:presetN>
    //   	a pset:Preset ;
    //   	lv2:appliesTo <URI> ;
    //   	rdfs:label "..." ;
    //   	state:state [ <URI:Program> "P"^^xsd:int ; ] .
    // with P = N - 1. Each becomes a listing of the preset, labelled with the
    // program's name from the table, that points to presets.ttl; the state
    // key's declaration moves there too.
    void listPresets (Lines& lines, const std::string& uri, const vxbank::Table& table)
    {
        const std::string presetStart = "<" + uri + ":preset";
        const std::string stateStart = "\tstate:state [ <";
        const std::string key = uri + ":Program";
        std::vector<bool> seen ((size_t) vxbank::numPrograms, false);

        for (size_t b = blocks (lines).size(); b-- > 0;)
        {
            const auto [first, end] = blocks (lines)[b];

            if (! startsWith (lines[first], presetStart) || lines[first].back() != '>')
                continue;

            const auto number = lines[first].substr (presetStart.size(), lines[first].size() - presetStart.size() - 1);
            char* rest = nullptr;
            const auto n = std::strtol (number.c_str(), &rest, 10);

            if (number.empty() || *rest != '\0' || n < 1 || n > vxbank::numPrograms)
                throw Failure { "manifest.ttl: not a preset of a program: " + lines[first] };

            const int program = (int) n - 1;

            for (auto i = first + 1; i < end; ++i)
                if (startsWith (lines[i], stateStart)
                    && lines[i] != stateStart + key + "> \"" + std::to_string (program) + "\"^^xsd:int ; ] .")
                    throw Failure { "manifest.ttl: a preset whose state is not its program: " + lines[i] };

            if (seen[(size_t) program])
                throw Failure { "manifest.ttl: two presets select program " + std::to_string (program) };

            seen[(size_t) program] = true;

            const Lines listing { lines[first],
                                  "\ta pset:Preset ;",
                                  "\tlv2:appliesTo <" + uri + "> ;",
                                  "\trdfs:label " + turtleString (table.programs[(size_t) program].name) + " ;",
                                  "\trdfs:seeAlso <" + presetFile + "> ." };

            lines.erase (lines.begin() + (std::ptrdiff_t) first, lines.begin() + (std::ptrdiff_t) end);
            lines.insert (lines.begin() + (std::ptrdiff_t) first, listing.begin(), listing.end());
        }

        for (size_t n = 0; n < seen.size(); ++n)
            if (! seen[n])
                throw Failure { "manifest.ttl: no preset selects program " + std::to_string (n) };

        // The state key's declaration, and the prefix it needed, as an
        // earlier version of this tool left them.
        eraseBlock (lines, "<" + key + ">");
        lines.erase (std::remove (lines.begin(), lines.end(), rdfPrefix), lines.end());

        while (! lines.empty() && lines.back().empty())
            lines.pop_back();

        lines.push_back ({});
    }

    // presets.ttl: each program's preset sets every port to the program's
    // value and selects the program in the state.
    Lines presetDescriptions (const std::string& uri, const vxbank::Table& table)
    {
        const auto key = uri + ":Program";
        const auto portsKey = uri + ":PortsHoldValues";
        Lines lines { "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .",
                      "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .",
                      rdfPrefix,
                      "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .",
                      "@prefix state: <http://lv2plug.in/ns/ext/state#> .",
                      "@prefix xsd:   <http://www.w3.org/2001/XMLSchema#> .",
                      "",
                      "<" + key + ">",
                      "\ta rdf:Property ;",
                      "\trdfs:label \"Program\" ;",
                      "\trdfs:comment \"The factory program a preset selects, numbered from 0.\" ;",
                      "\trdfs:range xsd:int .",
                      "",
                      "<" + portsKey + ">",
                      "\ta rdf:Property ;",
                      "\trdfs:label \"Ports hold the values\" ;",
                      "\trdfs:comment \"1: the state's control port values are the parameters' values, not the program's.\" ;",
                      "\trdfs:range xsd:int ." };

        for (int program = 0; program < vxbank::numPrograms; ++program)
        {
            const auto& values = table.programs[(size_t) program].values;
            lines.push_back ({});
            lines.push_back ("<" + presetUri (uri, program) + ">");
            lines.push_back ("\ta pset:Preset ;");
            lines.push_back ("\tlv2:appliesTo <" + uri + "> ;");
            lines.push_back ("\trdfs:label " + turtleString (table.programs[(size_t) program].name) + " ;");
            lines.push_back ("\trdfs:comment " + turtleString (presetComment (table, program)) + " ;");
            lines.push_back ("\tlv2:port [");

            for (int k = 0; k < vxparams::numParameters; ++k)
            {
                lines.push_back (std::string ("\t\tlv2:symbol \"") + vxparams::table[(size_t) k].bankBase + "\" ;");
                lines.push_back ("\t\tpset:value " + floatLiteral (values[(size_t) k]));
                lines.push_back (k + 1 < vxparams::numParameters ? "\t] , [" : "\t] ;");
            }

            lines.push_back ("\tstate:state [ <" + key + "> \"" + std::to_string (program) + "\"^^xsd:int ; <" + portsKey
                             + "> \"1\"^^xsd:int ; ] .");
        }

        lines.push_back ({});
        return lines;
    }

    // The statement of the plug-in's block that starts at a line beginning
    // with `start` and runs to the line that ends in ";": its [first, last]
    // lines.
    std::optional<std::pair<size_t, size_t>> statement (const Lines& lines, size_t first, size_t end, const std::string& start)
    {
        for (auto i = first; i < end; ++i)
        {
            if (! startsWith (lines[i], start))
                continue;

            auto last = i;

            while (last < end && (lines[last].empty() || lines[last].back() != ';'))
                ++last;

            if (last == end)
                throw Failure { "dsp.ttl: an unterminated statement: " + lines[i] };

            return std::make_pair (i, last);
        }

        return std::nullopt;
    }

    void replaceStatement (Lines& lines, size_t& end, std::pair<size_t, size_t> range, const std::string& line)
    {
        lines.erase (lines.begin() + (std::ptrdiff_t) range.first, lines.begin() + (std::ptrdiff_t) range.second + 1);
        lines.insert (lines.begin() + (std::ptrdiff_t) range.first, line);
        end -= range.second - range.first;
    }

    // One control input port per parameter, from index 9 on.
    Lines parameterPort (int index, float defaultValue)
    {
        const auto& info = vxparams::table[(size_t) index];
        Lines port { "\t\ta lv2:InputPort , lv2:ControlPort ;",
                     "\t\tlv2:index " + std::to_string (firstParameterPort + index) + " ;",
                     std::string ("\t\tlv2:symbol \"") + info.bankBase + "\" ;",
                     "\t\tlv2:name " + turtleString (info.name) + " ;",
                     "\t\trdfs:comment " + turtleString (parameterComments[(size_t) index]) + " ;",
                     "\t\tlv2:default " + floatLiteral (defaultValue) + " ;",
                     "\t\tlv2:minimum 0.0 ;",
                     "\t\tlv2:maximum 1.0 ;" };

        if (isToggle (index))
            port.push_back ("\t\tlv2:portProperty lv2:toggled ;");
        else
            port.push_back ("\t\tunits:unit units:coef ;");

        if (index == vxparams::gain)
            port.push_back ("\t\tlv2:scalePoint [ rdfs:label \"0 dB\" ; rdf:value " + floatLiteral (2.0f / 3.0f) + " ] ;");

        if (index == vxparams::lowFocus)
            port.push_back ("\t\tlv2:scalePoint [ rdfs:label \"Off\" ; rdf:value 0.0 ] ;");

        return port;
    }

    // The port list of the plug-in's block, "\tlv2:port [" to "\t] ;", its
    // entries separated by "\t] , [": the framework's entries keep their
    // lines and get a comment; the parameters' ports follow them.
    void completePorts (Lines& lines, size_t first, size_t& end, const vxbank::Table& table)
    {
        size_t open = first;

        while (open < end && lines[open] != "\tlv2:port [")
            ++open;

        if (open == end)
            throw Failure { "dsp.ttl: the plug-in has no port list" };

        std::vector<Lines> entries (1);
        size_t close = open + 1;

        for (; close < end; ++close)
        {
            if (lines[close] == "\t] , [")
                entries.emplace_back();
            else if (lines[close] == "\t] ;")
                break;
            else
                entries.back().push_back (lines[close]);
        }

        if (close == end)
            throw Failure { "dsp.ttl: the port list does not end" };

        std::vector<Lines> result;

        for (auto& entry : entries)
        {
            std::optional<std::string> symbol;
            std::optional<size_t> nameLine;

            for (size_t i = 0; i < entry.size(); ++i)
            {
                if (startsWith (entry[i], "\t\tlv2:symbol \"") && entry[i].size() > 16)
                    symbol = entry[i].substr (14, entry[i].find ('"', 14) - 14);

                if (startsWith (entry[i], "\t\tlv2:name "))
                    nameLine = i;
            }

            if (! symbol || ! nameLine)
                throw Failure { "dsp.ttl: a port without a symbol or a name" };

            bool isParameter = false;

            for (const auto& info : vxparams::table)
                isParameter = isParameter || *symbol == info.bankBase;

            if (isParameter)
                continue;

            const auto comment = frameworkPortComments.find (*symbol);

            if (comment == frameworkPortComments.end())
                throw Failure { "dsp.ttl: a port of the framework's not known here: " + *symbol };

            const auto commentLine = "\t\trdfs:comment " + turtleString (comment->second) + " ;";

            if (*nameLine + 1 < entry.size() && startsWith (entry[*nameLine + 1], "\t\trdfs:comment "))
                entry[*nameLine + 1] = commentLine;
            else
                entry.insert (entry.begin() + (std::ptrdiff_t) *nameLine + 1, commentLine);

            result.push_back (entry);
        }

        for (int k = 0; k < vxparams::numParameters; ++k)
            result.push_back (parameterPort (k, table.programs[0].values[(size_t) k]));

        Lines list { "\tlv2:port [" };

        for (size_t e = 0; e < result.size(); ++e)
        {
            list.insert (list.end(), result[e].begin(), result[e].end());
            list.push_back (e + 1 < result.size() ? "\t] , [" : "\t] ;");
        }

        lines.erase (lines.begin() + (std::ptrdiff_t) open, lines.begin() + (std::ptrdiff_t) close + 1);
        lines.insert (lines.begin() + (std::ptrdiff_t) open, list.begin(), list.end());
        end = end - (close + 1 - open) + list.size();
    }

    // The framework declares each parameter as a patch property (a block
    // "plug:ID" with "a lv2:Parameter") and lists them as writable and
    // readable in the plug-in's block; the ports replace them.
    void removeParameterProperties (Lines& lines)
    {
        for (size_t b = blocks (lines).size(); b-- > 0;)
        {
            const auto [first, end] = blocks (lines)[b];

            if (end - first >= 2 && startsWith (lines[first], "plug:") && lines[first + 1] == "\ta lv2:Parameter ;")
            {
                const auto to = end < lines.size() && lines[end].empty() ? end + 1 : end;
                lines.erase (lines.begin() + (std::ptrdiff_t) first, lines.begin() + (std::ptrdiff_t) to);
            }
        }
    }

    // The plug-in's block in dsp.ttl.
    void completePluginDescription (Lines& lines, const std::string& uri, const vxbank::Table& table)
    {
        const std::string classesStart = "\ta ";
        const std::string nameStart = "\tdoap:name ";
        const std::string licenceStart = "\tdoap:license ";

        for (const auto& [blockFirst, blockEnd] : blocks (lines))
        {
            if (lines[blockFirst] != "<" + uri + ">")
                continue;

            const auto first = blockFirst;
            auto end = blockEnd;

            for (const auto* header : { "\tpatch:writable", "\tpatch:readable" })
                if (const auto range = statement (lines, first, end, header))
                {
                    lines.erase (lines.begin() + (std::ptrdiff_t) range->first, lines.begin() + (std::ptrdiff_t) range->second + 1);
                    end -= range->second - range->first + 1;
                }

            const auto required = statement (lines, first, end, "\tlv2:requiredFeature");
            const auto optional = statement (lines, first, end, "\tlv2:optionalFeature");

            if (! required || ! optional)
                throw Failure { "dsp.ttl: the plug-in's required or optional features are missing" };

            // Later statements first, so that the earlier one's lines stay put.
            const auto [firstFeatures, secondFeatures] = required->first < optional->first ? std::make_pair (*required, *optional)
                                                                                          : std::make_pair (*optional, *required);
            const auto featureLine = [&] (std::pair<size_t, size_t> range)
            {
                return range == *required ? std::string ("\tlv2:requiredFeature urid:map ;")
                                          : std::string ("\tlv2:optionalFeature lv2:hardRTCapable , opts:options , bufs:boundedBlockLength ;");
            };
            replaceStatement (lines, end, secondFeatures, featureLine (secondFeatures));
            replaceStatement (lines, end, firstFeatures, featureLine (firstFeatures));

            std::optional<size_t> classes, name, licence, shortdesc, project, minor, micro, revision;

            for (auto i = first + 1; i < end; ++i)
            {
                if (! classes && startsWith (lines[i], classesStart))                  classes = i;
                if (! name && startsWith (lines[i], nameStart))                        name = i;
                if (! licence && startsWith (lines[i], licenceStart))                  licence = i;
                if (! shortdesc && startsWith (lines[i], "\tdoap:shortdesc "))         shortdesc = i;
                if (! project && startsWith (lines[i], "\tlv2:project "))              project = i;
                if (! minor && startsWith (lines[i], "\tlv2:minorVersion "))           minor = i;
                if (! micro && startsWith (lines[i], "\tlv2:microVersion "))           micro = i;
                if (! revision && startsWith (lines[i], "\t\tdoap:revision \""))       revision = i;
            }

            if (! classes || ! name || ! minor || ! micro || ! revision)
                throw Failure { "dsp.ttl: the plug-in's classes, name or version are missing" };

            // doap:revision "MAJOR.MINOR.MICRO"
            const auto& revisionLine = lines[*revision];
            const auto versionStart = revisionLine.find ('"') + 1;
            const auto version = revisionLine.substr (versionStart, revisionLine.find ('"', versionStart) - versionStart);
            const auto dot = version.find ('.');
            const auto releaseMinor = dot == std::string::npos ? -1 : std::atoi (version.c_str() + dot + 1);

            if (releaseMinor < 0)
                throw Failure { "dsp.ttl: no release version: " + revisionLine };

            lines[*classes] = classesStart + pluginClasses + " ;";
            lines[*minor] = "\tlv2:minorVersion " + std::to_string (2 * releaseMinor) + " ;";
            lines[*micro] = "\tlv2:microVersion 0 ;";

            const Lines afterName { "\tdoap:license <" + licenceUri + "> ;",
                                    "\tdoap:shortdesc " + turtleString (shortDescription) + " ;",
                                    "\tlv2:project <" + uri + ":project> ;" };

            for (const auto& line : { licence, shortdesc, project })
                if (line)
                    lines[*line].clear();

            lines.insert (lines.begin() + (std::ptrdiff_t) *name + 1, afterName.begin(), afterName.end());
            end += afterName.size();

            for (auto i = end; i-- > first;)
                if (lines[i].empty())
                {
                    lines.erase (lines.begin() + (std::ptrdiff_t) i);
                    --end;
                }

            completePorts (lines, first, end, table);

            eraseBlock (lines, "<" + uri + ":project>");
            appendBlock (lines, { "<" + uri + ":project>",
                                  "\ta doap:Project ;",
                                  "\tdoap:name " + turtleString (projectName) + " ;",
                                  "\tdoap:shortdesc " + turtleString (shortDescription) + " ;",
                                  "\tdoap:homepage <" + homepage + "> ;",
                                  "\tdoap:license <" + licenceUri + "> ." });
            return;
        }

        throw Failure { "dsp.ttl: no description of <" + uri + ">" };
    }
}

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: vx-lv2-metadata BUNDLE_DIR PLUGIN_URI BANK_TABLE.tsv\n");
        return 2;
    }

    try
    {
        const auto table = vxbank::readTable (argv[3]);

        if (! table.error.empty())
            throw Failure { std::string (argv[3]) + ": " + table.error };

        for (int k = 0; k < vxparams::numParameters; ++k)
            if (table.columns[(size_t) k] != vxparams::table[(size_t) k].bankBase)
                throw Failure { std::string (argv[3]) + ": column " + std::to_string (k + 2) + " is not "
                                + vxparams::table[(size_t) k].bankBase };

        const std::string bundle = argv[1];
        const std::string uri = argv[2];

        auto manifest = readLines (bundle + "/manifest.ttl");
        auto dsp = readLines (bundle + "/dsp.ttl");

        listPresets (manifest, uri, table);
        removeParameterProperties (dsp);
        completePluginDescription (dsp, uri, table);

        writeLines (bundle + "/manifest.ttl", manifest);
        writeLines (bundle + "/dsp.ttl", dsp);
        writeLines (bundle + "/" + presetFile, presetDescriptions (uri, table));
    }
    catch (const Failure& failure)
    {
        std::fprintf (stderr, "vx-lv2-metadata: %s\n", failure.message.c_str());
        return 1;
    }

    return 0;
}
