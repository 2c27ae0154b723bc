// Writes the factory bank file from its table: the state container (magic
// "VC2!", the text length, the text, a zero byte) around a bank document with
// every value of every program. Values are written so that they read back to
// exactly the table's 32-bit floats.
//
// usage: vx-bank-generator TABLE.tsv OUTPUT.vxd

#include "BankTable.h"

#include <cstdint>
#include <cstdio>

namespace
{
    std::string escape (const std::string& text)
    {
        std::string out;

        for (char c : text)
        {
            switch (c)
            {
                case '&':  out += "&amp;";  break;
                case '<':  out += "&lt;";   break;
                case '>':  out += "&gt;";   break;
                case '"':  out += "&quot;"; break;
                case '\'': out += "&apos;"; break;
                default:   out += c;        break;
            }
        }

        return out;
    }

    std::string number (float value)
    {
        char text[40];
        std::snprintf (text, sizeof (text), "%.17g", (double) value);
        return text;
    }

    void putLittleEndian32 (std::string& out, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out += (char) ((v >> (8 * i)) & 0xff);
    }
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: vx-bank-generator TABLE.tsv OUTPUT.vxd\n");
        return 2;
    }

    const auto table = vxbank::readTable (argv[1]);

    if (! table.error.empty())
    {
        std::fprintf (stderr, "vx-bank-generator: %s: %s\n", argv[1], table.error.c_str());
        return 1;
    }

    std::string xml = "<VX-RORAZA_BANK";

    for (int n = 0; n < vxbank::numPrograms; ++n)
    {
        const auto& program = table.programs[(size_t) n];

        for (int k = 0; k < vxbank::numParameters; ++k)
            xml += " " + table.columns[(size_t) k] + std::to_string (n) + "=\"" + number (program.values[(size_t) k]) + "\"";

        xml += " ProgramName" + std::to_string (n) + "=\"" + escape (program.name) + "\"";
    }

    xml += "/>";

    std::string blob;
    putLittleEndian32 (blob, 0x21324356u);
    putLittleEndian32 (blob, (std::uint32_t) xml.size());
    blob += xml;
    blob += '\0';

    const std::string temporary = std::string (argv[2]) + ".tmp";
    std::FILE* file = std::fopen (temporary.c_str(), "wb");

    if (file == nullptr
        || std::fwrite (blob.data(), 1, blob.size(), file) != blob.size()
        || std::fclose (file) != 0
        || std::rename (temporary.c_str(), argv[2]) != 0)
    {
        std::fprintf (stderr, "vx-bank-generator: cannot write %s\n", argv[2]);
        return 1;
    }

    return 0;
}
