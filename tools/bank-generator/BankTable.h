/*
 * Reads the bank table in one pass. Each line that is not empty and does not start with '#' is
 * split on tabs: the first such line gives the column names, each later one becomes a Program, and
 * a {free} row is set aside as a template. Afterwards the list is checked against 128 slots and
 * padded with renamed copies of the template. The first failure stops reading and is reported
 * through error.
 */
#pragma once

// The factory bank's readable source: a tab-separated table with a header row
// of column names (Name, then the sixteen bank attribute base names), one row
// per program from program 0, '#' comment lines, and an optional row named
// "{free}" whose values fill the slots after the last program, named
// "Init (free NNN)" with NNN the program number counted from 1.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vxbank
{
    constexpr int numPrograms = 128;
    constexpr int numParameters = 16;

    struct Program
    {
        std::string name;
        std::array<float, numParameters> values {};
    };

    struct Table
    {
        std::array<std::string, numParameters> columns;   // bank attribute base names
        std::vector<Program> programs;                    // all 128, free slots filled in
        // Rows read from the file, counted before any free slots were added.
        int namedPrograms = 0;
        std::string error;                                // empty when the table is good
    };

    // Empty fields between tabs are kept, but a line ending in a tab gives no empty last field,
    // because getline stops at the end: "1<tab>2<tab>" splits into two fields.
    inline std::vector<std::string> splitTabs (const std::string& line)
    {
        std::vector<std::string> fields;
        std::stringstream stream (line);
        std::string field;

        while (std::getline (stream, field, '\t'))
            fields.push_back (field);

        return fields;
    }

    // Accepts only text that strtod consumes completely; value is written only on success,
    // narrowed from double to float.
    inline bool parseValue (const std::string& text, float& value)
    {
        char* end = nullptr;
        const double v = std::strtod (text.c_str(), &end);

        // strtod on empty text consumes nothing and leaves end on the terminator, so only the
        // empty check rejects it; any trailing characters also fail.
        if (text.empty() || *end != '\0')
            return false;

        value = (float) v;
        return true;
    }

    inline std::string freeSlotName (int program)
    {
        char name[32];
        // Slot index 0 gives "Init (free 001)" and index 127 gives "Init (free 128)".
        std::snprintf (name, sizeof (name), "Init (free %03d)", program + 1);
        return name;
    }

    inline Table readTable (const std::string& path)
    {
        Table table;
        std::ifstream file (path);

        if (! file)
        {
            table.error = "cannot read " + path;
            return table;
        }

        bool haveHeader = false;
        Program freeTemplate;
        bool haveFree = false;
        std::string line;
        int lineNumber = 0;

        while (std::getline (file, line))
        {
            ++lineNumber;

            if (line.empty() || line[0] == '#')
                continue;

            const auto fields = splitTabs (line);

            // The header row must also have seventeen fields, though its first one is ignored.
            if (fields.size() != numParameters + 1)
            {
                table.error = "line " + std::to_string (lineNumber) + ": expected 17 tab-separated fields";
                return table;
            }

            if (! haveHeader)
            {
                for (int k = 0; k < numParameters; ++k)
                    table.columns[(size_t) k] = fields[(size_t) k + 1];

                haveHeader = true;
                continue;
            }

            Program program;
            program.name = fields[0];

            for (int k = 0; k < numParameters; ++k)
            {
                if (! parseValue (fields[(size_t) k + 1], program.values[(size_t) k]))
                {
                    table.error = "line " + std::to_string (lineNumber) + ": not a number: " + fields[(size_t) k + 1];
                    return table;
                }
            }

            // A {free} row takes no slot and may stand anywhere in the file; when there are
            // several, the last one read becomes the template.
            if (program.name == "{free}")
            {
                freeTemplate = program;
                haveFree = true;
            }
            else
            {
                table.programs.push_back (program);
            }
        }

        if ((int) table.programs.size() > numPrograms)
        {
            table.error = "more than 128 programs";
            return table;
        }

        table.namedPrograms = (int) table.programs.size();

        while ((int) table.programs.size() < numPrograms)
        {
            // Exactly 128 named rows need no {free} row; without one, any shortfall is an error.
            if (! haveFree)
            {
                table.error = "fewer than 128 programs and no {free} row";
                return table;
            }

            auto program = freeTemplate;
            // The size before the push is the new slot's index: with 100 named rows, the padding
            // is named "Init (free 101)" through "Init (free 128)".
            program.name = freeSlotName ((int) table.programs.size());
            table.programs.push_back (program);
        }

        return table;
    }
}
