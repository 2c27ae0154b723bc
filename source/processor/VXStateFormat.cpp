#include "VXStateFormat.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace vxstate
{
namespace
{
    constexpr juce::uint32 magicNumber = 0x21324356;

    juce::uint32 readLittleEndian32 (const unsigned char* p)
    {
        return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24);
    }

    bool startsWith (const char* text, size_t length, size_t at, const char* prefix)
    {
        const size_t n = std::strlen (prefix);
        return at + n <= length && std::memcmp (text + at, prefix, n) == 0;
    }

    /** Index just past the first occurrence of terminator at or after from, or
        length + 1 when there is none. */
    size_t skipPast (const char* text, size_t length, size_t from, const char* terminator)
    {
        const size_t n = std::strlen (terminator);

        for (size_t i = from; i + n <= length; ++i)
            if (std::memcmp (text + i, terminator, n) == 0)
                return i + n;

        return length + 1;
    }

    bool isValidUtf8 (const unsigned char* s, size_t length)
    {
        size_t i = 0;

        while (i < length)
        {
            const unsigned char c = s[i];

            if (c < 0x80)
            {
                if (c == 0)
                    return false; // the parser would stop early at a NUL

                ++i;
                continue;
            }

            int extra;
            juce::uint32 codePoint;

            if ((c & 0xe0) == 0xc0)      { extra = 1; codePoint = c & 0x1fu; }
            else if ((c & 0xf0) == 0xe0) { extra = 2; codePoint = c & 0x0fu; }
            else if ((c & 0xf8) == 0xf0) { extra = 3; codePoint = c & 0x07u; }
            else                         return false;

            if (i + (size_t) extra >= length)
                return false; // truncated sequence at the end

            for (int k = 1; k <= extra; ++k)
            {
                const unsigned char cc = s[i + (size_t) k];

                if ((cc & 0xc0) != 0x80)
                    return false;

                codePoint = (codePoint << 6) | (cc & 0x3fu);
            }

            static constexpr juce::uint32 minimum[] = { 0, 0x80, 0x800, 0x10000 };

            if (codePoint < minimum[extra] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;

            i += (size_t) extra + 1;
        }

        return true;
    }
}

juce::String withBoundedExponents (const juce::String& text)
{
    if (! text.containsAnyOf ("eE"))
        return text;

    // The framework's number reader gathers the exponent's digits in an int
    // without a bound: ten digits and more overflow it, which is undefined.
    // An exponent of five significant digits or more means infinity or zero
    // for a double already, so it is read as 9999.
    const auto utf8 = text.toStdString();
    std::string bounded;
    bounded.reserve (utf8.size());
    size_t i = 0;

    while (i < utf8.size())
    {
        const char c = utf8[i];
        bounded += c;
        ++i;

        if (c != 'e' && c != 'E')
            continue;

        if (i < utf8.size() && (utf8[i] == '+' || utf8[i] == '-'))
            bounded += utf8[i++];

        size_t end = i;

        while (end < utf8.size() && utf8[end] >= '0' && utf8[end] <= '9')
            ++end;

        size_t significant = i;

        while (significant < end && utf8[significant] == '0')
            ++significant;

        if (end - significant > 4)
            bounded += "9999";
        else
            bounded.append (utf8, i, end - i);

        i = end;
    }

    return juce::String::fromUTF8 (bounded.data(), (int) bounded.size());
}

bool isAcceptableXmlText (const char* text, size_t length)
{
    if (! isValidUtf8 (reinterpret_cast<const unsigned char*> (text), length))
        return false;

    int depth = 0;
    int attributes = 0;
    int rootElements = 0;
    size_t i = 0;

    while (i < length)
    {
        const char c = text[i];

        if (c == '&')
        {
            // A reference must be closed by ';' within a short distance.
            size_t j = i + 1;

            while (j < length && j - i <= 12 && text[j] != ';')
                ++j;

            if (j >= length || text[j] != ';')
                return false;

            i = j + 1;
            continue;
        }

        if (c != '<')
        {
            ++i;
            continue;
        }

        if (startsWith (text, length, i, "<!--"))
        {
            i = skipPast (text, length, i + 4, "-->");
        }
        else if (startsWith (text, length, i, "<![CDATA["))
        {
            if (depth == 0)
                return false;

            i = skipPast (text, length, i + 9, "]]>");
        }
        else if (startsWith (text, length, i, "<!"))
        {
            return false; // DOCTYPE, ENTITY and any other declaration
        }
        else if (startsWith (text, length, i, "<?"))
        {
            i = skipPast (text, length, i + 2, "?>");
        }
        else if (startsWith (text, length, i, "</"))
        {
            if (--depth < 0)
                return false;

            i = skipPast (text, length, i + 2, ">");
        }
        else
        {
            // A start tag: scan to its '>' outside quotes, counting attributes.
            if (depth == 0 && ++rootElements > 1)
                return false;

            size_t j = i + 1;
            char quote = 0;

            for (; j < length; ++j)
            {
                const char ch = text[j];

                if (quote != 0)
                {
                    if (ch == quote)
                        quote = 0;
                    else if (ch == '&')
                    {
                        size_t k = j + 1;

                        while (k < length && k - j <= 12 && text[k] != ';')
                            ++k;

                        if (k >= length || text[k] != ';')
                            return false;

                        j = k;
                    }
                }
                else if (ch == '"' || ch == '\'')
                {
                    quote = ch;
                }
                else if (ch == '=')
                {
                    if (++attributes > maxAttributes)
                        return false;
                }
                else if (ch == '>' || ch == '<')
                {
                    break;
                }
            }

            if (j >= length || text[j] != '>')
                return false;

            if (text[j - 1] != '/' && ++depth > maxNestingDepth)
                return false;

            i = j + 1;
        }

        if (i > length)
            return false; // an unterminated comment, CDATA section, instruction or end tag
    }

    return depth == 0 && rootElements == 1;
}

std::unique_ptr<juce::XmlElement> readContainer (const void* data, int size, const char* expectedRootTag)
{
    if (data == nullptr || size < 9 || (size_t) size > maxBlobSize)
        return nullptr;

    const auto* bytes = static_cast<const unsigned char*> (data);

    if (readLittleEndian32 (bytes) != magicNumber)
        return nullptr;

    const auto declaredLength = (juce::int32) readLittleEndian32 (bytes + 4);

    if (declaredLength <= 0)
        return nullptr;

    const size_t length = juce::jmin ((size_t) declaredLength, (size_t) size - 8);
    const char* text = reinterpret_cast<const char*> (bytes + 8);

    // The container's trailing zero byte (or any zeros a writer padded with)
    // is not part of the text.
    size_t textLength = length;

    while (textLength > 0 && text[textLength - 1] == 0)
        --textLength;

    if (! isAcceptableXmlText (text, textLength))
        return nullptr;

    juce::XmlDocument document (juce::String::fromUTF8 (text, (int) textLength));
    auto root = document.getDocumentElement();

    if (root == nullptr || document.getLastParseError().isNotEmpty())
        return nullptr;

    if (! root->getTagName().equalsIgnoreCase (expectedRootTag))
        return nullptr;

    return root;
}

void writeContainer (const juce::XmlElement& document, juce::MemoryBlock& destination)
{
    juce::AudioProcessor::copyXmlToBinary (document, destination);
}

Attributes::Attributes (juce::XmlElement& element)
{
    for (;;)
    {
        // Copies: removing the attribute frees what these refer to.
        const juce::String name = element.getAttributeName (0);

        if (name.isEmpty())
            break; // no attribute left (a parsed name is never empty)

        values.emplace (name.toLowerCase(), element.getAttributeValue (0));
        element.removeAttribute (name); // the first with this name: this one
    }
}

const juce::String* Attributes::find (const juce::String& name) const
{
    const auto it = values.find (name.toLowerCase());
    return it != values.end() ? &it->second : nullptr;
}

bool Attributes::contains (const juce::String& name) const
{
    return find (name) != nullptr;
}

double Attributes::getDouble (const juce::String& name, double defaultValue) const
{
    const auto* text = find (name);

    if (text == nullptr)
        return defaultValue;

    // The framework's reader drops the sign of a negative zero; keep it, so a
    // stored -0 comes back bit for bit.
    const double value = withBoundedExponents (*text).getDoubleValue();
    return (value == 0.0 && text->trimStart().startsWithChar ('-')) ? -0.0 : value;
}

juce::String Attributes::getString (const juce::String& name, const juce::String& defaultValue) const
{
    const auto* text = find (name);
    return text != nullptr ? *text : defaultValue;
}

juce::String floatToText (float value)
{
    if (std::isnan (value))
        return "nan";

    if (std::isinf (value))
        return value > 0 ? "inf" : "-inf";

    // 17 significant digits give back the exact double, which is the float.
    char buffer[40];
    std::snprintf (buffer, sizeof (buffer), "%.17g", (double) value);
    return buffer;
}
}
