#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

/** The binary container around the state documents, and the checks that keep
    untrusted bytes away from the XML parser's weak spots.

    Container: magic 0x21324356 (little-endian, "VC2!"), a signed 32-bit
    little-endian text length L, L bytes of UTF-8 XML text, a zero byte. The
    reader takes min(L, size - 8) bytes of text.
*/
namespace vxstate
{
    /** Far above any real document (a full bank is well under 100 KB). */
    constexpr size_t maxBlobSize = 1 << 20;

    /** Our documents are one element deep; a little room for comments or
        child elements that are ignored. */
    constexpr int maxNestingDepth = 8;

    /** A bank carries 128 x 16 attributes plus the current program. */
    constexpr int maxAttributes = 4096;

    /** Returns the document in the container when the bytes form a complete,
        well-formed XML document that passes the checks below and whose root tag
        equals expectedRootTag (compared ignoring case); otherwise nullptr.
        Never reads outside [data, data + size). */
    std::unique_ptr<juce::XmlElement> readContainer (const void* data, int size, const char* expectedRootTag);

    /** Wraps the document in the container (the framework's XML-in-binary form). */
    void writeContainer (const juce::XmlElement& document, juce::MemoryBlock& destination);

    /** The checks made on the text before it reaches the parser: strictly valid
        UTF-8 (no overlong forms, surrogates or truncated sequences), no
        DOCTYPE or other markup declaration, element nesting measured without
        recursion and capped, an attribute count cap, every character or
        entity reference closed, every tag, comment, CDATA section and
        processing instruction closed, and exactly one complete root element. */
    bool isAcceptableXmlText (const char* text, size_t length);

    /** The text with every exponent of five or more significant digits (after
        an 'e' or 'E' and its sign) written as 9999, which reads as the same
        infinity or zero; the framework's number reader would overflow an int
        on the longer ones. */
    juce::String withBoundedExponents (const juce::String& text);

    /** The attributes of a document's root, looked up without regard to
        letter case; where two names differ only in case, the first one in the
        document counts. Numbers read as the framework reads them: the decimal
        number the text begins with, 0 when it begins with none.

        The attributes are taken out of the element: the framework keeps them
        in a list where reaching the n-th one walks n nodes, so reading a bank's
        thousands of them in place would take quadratic time, while taking the
        first one and removing it is constant. */
    class Attributes
    {
    public:
        explicit Attributes (juce::XmlElement& element);

        bool contains (const juce::String& name) const;
        double getDouble (const juce::String& name, double defaultValue) const;
        juce::String getString (const juce::String& name, const juce::String& defaultValue) const;

    private:
        const juce::String* find (const juce::String& name) const;

        std::map<juce::String, juce::String> values; // keys in lower case
    };

    /** Text that reads back (as a double, then rounded to float) to exactly
        the same 32-bit value, infinities included; NaN is written as "nan". */
    juce::String floatToText (float value);
}
