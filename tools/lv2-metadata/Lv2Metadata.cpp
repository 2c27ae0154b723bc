// Completes the metadata the framework's LV2 helper writes into the bundle
// (manifest.ttl, dsp.ttl), so that the bundle is the same on every build
// machine and validates:
//   - each preset's label becomes the name of the program its state selects,
//     taken from the factory bank's table (the framework asks a processor,
//     which reads whatever bank the build machine's home holds);
//   - the preset state key (the framework's "<URI>:Program", an xsd:int) is
//     declared as a property with a label and a range;
//   - the plug-in is also a lv2:SpatialPlugin and a doap:Project, and names
//     its licence.
// Ports, parameters and every other line stay as the framework wrote them.
// Running it again on its own output changes nothing.
//
// usage: vx-lv2-metadata BUNDLE_DIR PLUGIN_URI BANK_TABLE.tsv
// Exits non-zero before writing anything when the framework's files do not
// have the shape described below (a framework update changed them).

#include "BankTable.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace
{
    // The binary contains the framework, which Debian ships under the GPL v3
    // only (/usr/share/doc/juce-modules-source/copyright).
    const std::string licenceUri = "http://spdx.org/licenses/GPL-3.0-only";
    const std::string pluginClasses = "lv2:Plugin , lv2:SpatialPlugin , doap:Project";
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

    void ensureRdfPrefix (Lines& lines)
    {
        size_t afterPrefixes = 0;

        for (size_t i = 0; i < lines.size(); ++i)
        {
            if (lines[i] == rdfPrefix)
                return;

            if (startsWith (lines[i], "@prefix"))
                afterPrefixes = i + 1;
        }

        lines.insert (lines.begin() + (std::ptrdiff_t) afterPrefixes, rdfPrefix);
    }

    // A preset block as the framework writes it:
    //   <URI:presetN>
    //   	a pset:Preset ;
    //   	lv2:appliesTo <URI> ;
    //   	rdfs:label "..." ;
    //   	state:state [ <KEY> "P"^^xsd:int ; ] .
    // Relabels every preset with the name of program P and returns KEY.
    std::string relabelPresets (Lines& lines, const std::string& uri, const vxbank::Table& table)
    {
        const std::string labelStart = "\trdfs:label ";
        const std::string stateStart = "\tstate:state [ <";
        const std::string stateEnd = "\"^^xsd:int ; ] .";

        std::string key;
        std::vector<bool> seen ((size_t) vxbank::numPrograms, false);

        for (const auto& [first, end] : blocks (lines))
        {
            if (! startsWith (lines[first], "<" + uri + ":preset"))
                continue;

            std::optional<size_t> labelLine;
            std::optional<int> program;

            for (auto i = first + 1; i < end; ++i)
            {
                const auto& line = lines[i];

                if (startsWith (line, labelStart))
                {
                    labelLine = i;
                }
                else if (startsWith (line, stateStart) && line.size() > stateEnd.size()
                         && line.compare (line.size() - stateEnd.size(), stateEnd.size(), stateEnd) == 0)
                {
                    const auto keyEnd = line.find ("> \"", stateStart.size());

                    if (keyEnd == std::string::npos)
                        throw Failure { "manifest.ttl: no state key in: " + line };

                    const auto thisKey = line.substr (stateStart.size(), keyEnd - stateStart.size());
                    const auto number = line.substr (keyEnd + 3, line.size() - stateEnd.size() - keyEnd - 3);

                    if (! key.empty() && thisKey != key)
                        throw Failure { "manifest.ttl: presets with different state keys: " + key + ", " + thisKey };

                    key = thisKey;
                    char* rest = nullptr;
                    const auto value = std::strtol (number.c_str(), &rest, 10);

                    if (number.empty() || *rest != '\0' || value < 0 || value >= vxbank::numPrograms)
                        throw Failure { "manifest.ttl: not a program number: " + line };

                    program = (int) value;
                }
            }

            if (! labelLine || ! program)
                throw Failure { "manifest.ttl: a preset without a label or a program: " + lines[first] };

            if (seen[(size_t) *program])
                throw Failure { "manifest.ttl: two presets select program " + std::to_string (*program) };

            seen[(size_t) *program] = true;
            lines[*labelLine] = labelStart + turtleString (table.programs[(size_t) *program].name) + " ;";
        }

        for (size_t n = 0; n < seen.size(); ++n)
            if (! seen[n])
                throw Failure { "manifest.ttl: no preset selects program " + std::to_string (n) };

        return key;
    }

    // The state key: a property whose values are program numbers. Replaces an
    // earlier declaration, so that a second run writes the same file.
    void declareStateKey (Lines& lines, const std::string& key)
    {
        const std::string subject = "<" + key + ">";

        for (const auto& [first, end] : blocks (lines))
        {
            if (lines[first] == subject)
            {
                const auto from = first > 0 && lines[first - 1].empty() ? first - 1 : first;
                lines.erase (lines.begin() + (std::ptrdiff_t) from, lines.begin() + (std::ptrdiff_t) end);
                break;
            }
        }

        while (! lines.empty() && lines.back().empty())
            lines.pop_back();

        ensureRdfPrefix (lines);

        for (const auto& line : { std::string(),
                                  subject,
                                  std::string ("\ta rdf:Property ;"),
                                  std::string ("\trdfs:label \"Program\" ;"),
                                  std::string ("\trdfs:comment \"The factory program a preset selects, numbered from 0.\" ;"),
                                  std::string ("\trdfs:range xsd:int ."),
                                  std::string() })
            lines.push_back (line);
    }

    // The plug-in's block in dsp.ttl: its classes and its licence.
    void completePluginDescription (Lines& lines, const std::string& uri)
    {
        const std::string classesStart = "\ta ";
        const std::string nameStart = "\tdoap:name ";
        const std::string licenceStart = "\tdoap:license ";

        for (const auto& [first, end] : blocks (lines))
        {
            if (lines[first] != "<" + uri + ">")
                continue;

            std::optional<size_t> classes, name, licence;

            for (auto i = first + 1; i < end; ++i)
            {
                if (! classes && startsWith (lines[i], classesStart)) classes = i;
                if (! name && startsWith (lines[i], nameStart))       name = i;
                if (! licence && startsWith (lines[i], licenceStart)) licence = i;
            }

            if (! classes || ! name)
                throw Failure { "dsp.ttl: the plug-in's classes or name are missing" };

            lines[*classes] = classesStart + pluginClasses + " ;";

            const auto licenceLine = licenceStart + "<" + licenceUri + "> ;";

            if (licence)
                lines[*licence] = licenceLine;
            else
                lines.insert (lines.begin() + (std::ptrdiff_t) *name + 1, licenceLine);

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

    const std::string bundle = argv[1];
    const std::string uri = argv[2];

    try
    {
        const auto table = vxbank::readTable (argv[3]);

        if (! table.error.empty())
            throw Failure { std::string (argv[3]) + ": " + table.error };

        auto manifest = readLines (bundle + "/manifest.ttl");
        auto dsp = readLines (bundle + "/dsp.ttl");

        const auto key = relabelPresets (manifest, uri, table);
        declareStateKey (manifest, key);
        completePluginDescription (dsp, uri);

        writeLines (bundle + "/manifest.ttl", manifest);
        writeLines (bundle + "/dsp.ttl", dsp);
    }
    catch (const Failure& failure)
    {
        std::fprintf (stderr, "vx-lv2-metadata: %s\n", failure.message.c_str());
        return 1;
    }

    return 0;
}
