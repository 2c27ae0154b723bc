/*
 * Exercises the bank and single-program state readers and writers in three ways: bit-exact round
 * trips between fresh instances, a table of hand-written XML documents with the slots and live
 * values each must produce, and malformed or oversized blobs that must leave an instance exactly
 * as it was. container wraps XML text in the binary layout the readers take. readBank and
 * readPreset feed that to setStateInformation and setCurrentProgramStateInformation.
 * fillWithAwkwardState and snapshot give a before and after to compare bit for bit.
 */
#include "ProcessorTestHelpers.h"
#include "VXStateFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace vxtest;

namespace
{
    // Layout: a four-byte magic value, the UTF-8 byte count of the text, the text itself and one
    // zero byte that the count excludes. MemoryOutputStream writes both ints little-endian.
    juce::MemoryBlock container (const juce::String& xml)
    {
        juce::MemoryBlock blob;
        juce::MemoryOutputStream out (blob, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) xml.getNumBytesAsUTF8());
        out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        out.writeByte (0);
        out.flush();
        return blob;
    }

    void readBank (VXPluginAudioProcessor& p, const juce::MemoryBlock& blob)
    {
        p.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    void readPreset (VXPluginAudioProcessor& p, const juce::MemoryBlock& blob)
    {
        p.setCurrentProgramStateInformation (blob.getData(), (int) blob.getSize());
    }

    /** Fills every slot and name with awkward values: extremes of the float
        range, subnormals, negative zero, values outside 0..1, names with
        markup characters and non-ASCII text. */
    void fillWithAwkwardState (VXPluginAudioProcessor& p, unsigned seed)
    {
        std::mt19937 rng (seed);
        const float specials[] = { 0.0f, -0.0f, 1.0f, 0.6666667f, 1.0e-45f, 1.17549435e-38f, 3.4028235e38f,
                                   -2.0f, 1.5f, 0.1f, 1.0f / 3.0f, std::numeric_limits<float>::infinity() };

        // Programs are filled from 127 down to 0 because set edits only the current program's
        // slot, so each program is selected before its values are written.
        for (int n = 127; n >= 0; --n)
        {
            p.setCurrentProgram (n);

            for (int k = 0; k < vxparams::numParameters; ++k)
            {
                // Random bits cover every float pattern, including infinities and subnormals. Any
                // NaN pattern, and about a third of the rest, are swapped for a special value.
                auto bits = (std::uint32_t) rng();
                float value;
                std::memcpy (&value, &bits, sizeof (value));

                if (std::isnan (value) || (rng() % 3) == 0)
                    value = specials[rng() % (sizeof (specials) / sizeof (specials[0]))];

                set (p, k, value);
            }

            // The names carry <, >, &, quotes and non-ASCII text, which the writer must escape and
            // the reader must restore exactly.
            p.changeProgramName (n, juce::String ("Prog <") + juce::String (n) + "> & \"é—ü\" 'x'");
        }

        // Selecting 42 loads its slots into the live values. A bank round trip must therefore
        // carry a non-zero current program, and the preset writer takes program 42's values and
        // name.
        p.setCurrentProgram (42);
    }
}

TEST (State, BankRoundTripIsBitExactOnAFreshInstance)
{
    auto source = makeProcessor();
    fillWithAwkwardState (*source, 1u);
    juce::MemoryBlock blob;
    source->getStateInformation (blob);
    // A bound on the size of a blob holding 128 programs of values and names.
    EXPECT_LT (blob.getSize(), 100000u);

    auto restored = makeProcessor();
    readBank (*restored, blob);
    // differenceFrom yields an empty string only when the current program, its name, and every
    // live value, slot bit pattern and name all match.
    EXPECT_EQ (snapshot (*restored).differenceFrom (snapshot (*source)), "") << "current program, live values, slots and names";
    EXPECT_EQ (restored->getCurrentProgram(), 42);

    juce::MemoryBlock again;
    restored->getStateInformation (again);
    // Writing from a restored instance must reproduce the same bytes, so reading loses no
    // precision.
    EXPECT_TRUE (again == blob) << "a restored instance writes the same bytes";
}

TEST (State, PresetRoundTripIsBitExactOnAFreshInstance)
{
    auto source = makeProcessor();
    fillWithAwkwardState (*source, 2u);
    juce::MemoryBlock blob;
    source->getCurrentProgramStateInformation (blob);

    auto restored = makeProcessor();
    readPreset (*restored, blob);

    for (int k = 0; k < vxparams::numParameters; ++k)
    {
        EXPECT_EQ (bitsOf (restored->getLiveValue (k)), bitsOf (source->getLiveValue (k))) << k;
        // The preset lands in program 0 of the fresh instance, both as live values and as that
        // slot, and matches the source's live values, which are program 42's.
        EXPECT_EQ (bitsOf (restored->getProgramValue (0, k)), bitsOf (source->getLiveValue (k))) << k;
    }

    // The preset carries the name of the program that was current when it was written.
    EXPECT_EQ (restored->getProgramName (0), source->getProgramName (42));
    EXPECT_EQ (restored->getCurrentProgramName(), source->getProgramName (42));
}

TEST (State, ReadingCases)
{
    struct Case
    {
        const char* what;
        bool preset;
        juce::String xml;
        std::function<void (VXPluginAudioProcessor&)> check;
    };

    const float gainDefault = vxparams::table[vxparams::gain].defaultValue;

    const Case cases[] = {
        { "root tag only: every slot copies the live values and currentProgramName", false,
          "<VX-RORAZA_BANK/>",
          [] (VXPluginAudioProcessor& p) {
              for (int n = 0; n < 128; ++n)
              {
                  EXPECT_EQ (p.getProgramName (n), "default");
                  // Slot 3 of every program equals the live Sweep of 0.25 set before the read, so
                  // absent attributes copy live values rather than table defaults.
                  EXPECT_EQ (p.getProgramValue (n, 3), 0.25f); // the live Sweep
              }
          } },
        { "Gain3 only", false,
          "<VX-RORAZA_BANK Gain3=\"0.9\"/>",
          [gainDefault] (VXPluginAudioProcessor& p) {
              // Only program 3 changes. Program 4 and the live gain keep the default, so reading a
              // bank alone does not move live values.
              EXPECT_EQ (p.getProgramValue (3, 14), 0.9f);
              EXPECT_EQ (p.getProgramValue (4, 14), gainDefault);
              EXPECT_EQ (p.getLiveValue (14), gainDefault);
          } },
        { "names ignore case; root tag in lower case; Gain07 and Gain128 are not program 7 or 128", false,
          "<vx-roraza_bank gain7=\"0.1\" GAIN8=\"0.2\" Gain07=\"0.3\" Gain128=\"0.4\" programname9=\"Nine\"/>",
          [gainDefault] (VXPluginAudioProcessor& p) {
              // Attribute names match in any case, but the index must have no leading zeros and be
              // below 128. Gain07 and Gain128 are therefore ignored, and program 127 keeps the
              // default.
              EXPECT_EQ (p.getProgramValue (7, 14), 0.1f);
              EXPECT_EQ (p.getProgramValue (8, 14), 0.2f);
              EXPECT_EQ (p.getProgramValue (127, 14), gainDefault);
              EXPECT_EQ (p.getProgramName (9), "Nine");
          } },
        { "values outside 0..1 and text that is not a number", false,
          "<VX-RORAZA_BANK Gain1=\"1.5\" Gain2=\"-2\" Gain5=\"abc\" Gain6=\"0.75xyz\"/>",
          [] (VXPluginAudioProcessor& p) {
              EXPECT_EQ (p.getProgramValue (1, 14), 1.5f);
              EXPECT_EQ (p.getProgramValue (2, 14), -2.0f);
              // Text that is not a number reads as zero, and a numeric prefix is taken, so 0.75xyz
              // gives 0.75.
              EXPECT_EQ (p.getProgramValue (5, 14), 0.0f);
              EXPECT_EQ (p.getProgramValue (6, 14), 0.75f);
          } },
        { "exponents too long for an int read as infinity or zero (no overflow: run under the sanitizers)", false,
          "<VX-RORAZA_BANK Gain1=\"1e99999999999\" Gain2=\"0.666666E8653488159\" Gain3=\"1e-99999999999\" "
          "Gain4=\"-2E+0000000000000000001\" Gain5=\"0.5e3\" Gain6=\"-3e-2147483649x\" Gain7=\"7e12345\"/>",
          [] (VXPluginAudioProcessor& p) {
              // Overlong exponents saturate instead of wrapping: huge positive ones give infinity,
              // and huge negative ones give zero with the sign kept, so -3e-2147483649 is -0.0. An
              // exponent of +0000000000000000001 is read as 1, giving -2 * 10 = -20.
              EXPECT_EQ (p.getProgramValue (1, 14), std::numeric_limits<float>::infinity());
              EXPECT_EQ (p.getProgramValue (2, 14), std::numeric_limits<float>::infinity());
              EXPECT_EQ (p.getProgramValue (3, 14), 0.0f);
              EXPECT_EQ (p.getProgramValue (4, 14), -20.0f);
              EXPECT_EQ (p.getProgramValue (5, 14), 500.0f);
              EXPECT_EQ (bitsOf (p.getProgramValue (6, 14)), bitsOf (-0.0f));
              EXPECT_EQ (p.getProgramValue (7, 14), std::numeric_limits<float>::infinity());
          } },
        { "an XML declaration and line breaks are accepted", false,
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VX-RORAZA_BANK\n  Gain0=\"0.125\"\n/>\n",
          [] (VXPluginAudioProcessor& p) { EXPECT_EQ (p.getProgramValue (0, 14), 0.125f); } },
        { "preset with fGain only", true,
          "<VX-RORAZA_PRESET fGain=\"1\"/>",
          [] (VXPluginAudioProcessor& p) {
              // A preset sets the live value and program 0's slot for its attributes and leaves
              // the others, so Sweep stays at 0.25 and the name stays default.
              EXPECT_EQ (p.getLiveValue (14), 1.0f);
              EXPECT_EQ (p.getProgramValue (0, 14), 1.0f);
              EXPECT_EQ (p.getLiveValue (3), 0.25f);
              EXPECT_EQ (p.getProgramValue (0, 3), 0.25f);
              EXPECT_EQ (p.getProgramName (0), "default");
          } },
        { "a bank from before Low Focus: every program has it off, the live value is not touched", false,
          "<VX-RORAZA_BANK Gain3=\"0.9\"/>",
          [] (VXPluginAudioProcessor& p) {
              // Missing LowFocus attributes mean off in every slot, unlike other parameters, which
              // copy the live value; the live 0.7 is kept.
              for (int n = 0; n < 128; ++n)
                  EXPECT_EQ (p.getProgramValue (n, vxparams::lowFocus), 0.0f) << n;

              EXPECT_EQ (p.getLiveValue (vxparams::lowFocus), 0.7f);
          } },
        { "a bank from before Low Focus that names its current program: off from then on", false,
          "<VX-RORAZA_BANK Gain3=\"0.9\" CurrentProgram=\"3\"/>",
          [] (VXPluginAudioProcessor& p) { EXPECT_EQ (p.getLiveValue (vxparams::lowFocus), 0.0f); } },
        { "LowFocus per program", false,
          "<VX-RORAZA_BANK LowFocus7=\"0.4\" lowfocus9=\"1\"/>",
          [] (VXPluginAudioProcessor& p) {
              // Program 8 has no attribute and reads off, not the live 0.7.
              EXPECT_EQ (p.getProgramValue (7, vxparams::lowFocus), 0.4f);
              EXPECT_EQ (p.getProgramValue (9, vxparams::lowFocus), 1.0f);
              EXPECT_EQ (p.getProgramValue (8, vxparams::lowFocus), 0.0f);
          } },
        { "a preset from before Low Focus: off", true,
          "<VX-RORAZA_PRESET fGain=\"1\"/>",
          [] (VXPluginAudioProcessor& p) {
              // A preset without fLowFocus turns Low Focus off both live and in the slot.
              EXPECT_EQ (p.getLiveValue (vxparams::lowFocus), 0.0f);
              EXPECT_EQ (p.getProgramValue (0, vxparams::lowFocus), 0.0f);
          } },
        { "a preset with fLowFocus", true,
          "<VX-RORAZA_PRESET fLowFocus=\"0.5\"/>",
          [] (VXPluginAudioProcessor& p) { EXPECT_EQ (p.getLiveValue (vxparams::lowFocus), 0.5f); } },
        { "preset names", true,
          "<VX-RORAZA_PRESET programName=\"Air\" fShapeTwo=\"0.3\"/>",
          [] (VXPluginAudioProcessor& p) {
              // programName sets both program 0's name and the current program name.
              EXPECT_EQ (p.getProgramName (0), "Air");
              EXPECT_EQ (p.getCurrentProgramName(), "Air");
              EXPECT_EQ (p.getLiveValue (2), 0.3f);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto p = makeProcessor();
        // Sweep at 0.25 and Low Focus at 0.7 differ from their defaults, so each case can tell
        // whether a read copied, kept or reset the live values.
        set (*p, 3, 0.25f);
        set (*p, vxparams::lowFocus, 0.7f);
        const auto blob = container (c.xml);

        if (c.preset)
            readPreset (*p, blob);
        else
            readBank (*p, blob);

        c.check (*p);
    }
}

TEST (State, LengthFieldLargerThanTheDataReadsToTheEnd)
{
    auto p = makeProcessor();
    auto blob = container ("<VX-RORAZA_BANK Gain0=\"0.5\"/>");
    // The length field claims 100000 bytes; the reader takes the bytes actually present and still
    // reads the bank.
    static_cast<juce::uint32*> (blob.getData())[1] = 100000;
    readBank (*p, blob);
    EXPECT_EQ (p->getProgramValue (0, 14), 0.5f);
}

TEST (State, BadBlobsChangeNothing)
{
    const juce::String bank = "<VX-RORAZA_BANK Gain0=\"0.5\" ProgramName0=\"x\"/>";
    std::vector<std::pair<std::string, juce::MemoryBlock>> blobs;

    auto add = [&] (std::string what, juce::MemoryBlock b) { blobs.emplace_back (std::move (what), std::move (b)); };
    auto addText = [&] (std::string what, const juce::String& xml) { add (what, container (xml)); };

    // The document of the other reader is bad for each: bank only, preset only.
    const juce::MemoryBlock presetDocument = container ("<VX-RORAZA_PRESET fGain=\"0.5\"/>");
    const juce::MemoryBlock bankDocument = container (bank);

    add ("empty", {});
    // Eight bytes are the two header ints with no text.
    add ("eight bytes", juce::MemoryBlock (container (bank).getData(), 8));
    {
        auto b = container (bank);
        // Flipping one bit of the first byte spoils the magic value.
        static_cast<unsigned char*> (b.getData())[0] ^= 1;
        add ("wrong magic", b);
    }
    {
        auto b = container (bank);
        static_cast<juce::int32*> (b.getData())[1] = 0;
        add ("length zero", b);
        static_cast<juce::int32*> (b.getData())[1] = -5;
        add ("negative length", b);
    }
    addText ("not XML", "hello");
    addText ("other root", "<SOMETHING Gain0=\"0.5\"/>");
    addText ("truncated document", "<VX-RORAZA_BANK Gain0=\"0.5\"><child>");
    addText ("unterminated tag", "<VX-RORAZA_BANK Gain0=\"0.5\"");
    addText ("two roots", bank + bank);
    addText ("doctype", "<!DOCTYPE x [<!ENTITY a \"aaaa\">]><VX-RORAZA_BANK Gain0=\"&a;\"/>");
    addText ("deep nesting", "<VX-RORAZA_BANK>" + juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000) + "</VX-RORAZA_BANK>");
    {
        juce::String many = "<VX-RORAZA_BANK";
        for (int i = 0; i < 5000; ++i)
            many << " a" << i << "=\"1\"";
        addText ("too many attributes", many + "/>");
    }
    addText ("unclosed hex reference at the end", "<VX-RORAZA_BANK Gain0=\"&#x4");
    addText ("unclosed reference", "<VX-RORAZA_BANK ProgramName0=\"a&b\"/>");
    {
        juce::MemoryBlock text;
        // The text stops after the UTF-8 lead byte 0xc3 with no continuation byte, and this blob
        // has no trailing zero.
        text.append ("<VX-RORAZA_BANK ProgramName0=\"\xc3", 31);
        juce::MemoryBlock b;
        juce::MemoryOutputStream out (b, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) text.getSize());
        out.write (text.getData(), text.getSize());
        out.flush();
        add ("ends inside a UTF-8 sequence", b);
    }
    {
        auto b = container (bank);
        auto* bytes = static_cast<char*> (b.getData());
        // Skipping the 8-byte header puts the 0xff 30 bytes into the XML text, inside the
        // ProgramName0 attribute name.
        bytes[8 + 30] = (char) 0xff;
        add ("stray 0xff byte", b);
    }
    {
        // One byte more than vxstate::maxBlobSize, filled with zero bytes.
        juce::MemoryBlock b (vxstate::maxBlobSize + 1);
        add ("oversized", b);
    }

    // Each blob goes through both readers, and each pass adds the other reader's document, so a
    // valid preset must be refused by the bank reader and the reverse.
    for (bool asPreset : { false, true })
    {
        auto cases = blobs;
        cases.emplace_back ("the other reader's document", asPreset ? bankDocument : presetDocument);

        for (const auto& [what, blob] : cases)
        {
            auto p = makeProcessor();
            // A filled state with awkward values makes any partial write visible in the bit
            // comparison.
            fillWithAwkwardState (*p, 3u);
            const auto before = snapshot (*p);

            if (asPreset)
                readPreset (*p, blob);
            else
                readBank (*p, blob);

            EXPECT_EQ (snapshot (*p).differenceFrom (before), "") << what << (asPreset ? " (as preset)" : " (as bank)");
        }
    }
}

TEST (State, FactoryBankIsReadFromItsPath)
{
    const auto path = juce::File (VXPluginAudioProcessor::factoryBankPath());
    // The bank is looked up under the XDG data folders, which the test main points at an empty
    // temporary folder.
    ASSERT_TRUE (path.getFullPathName().endsWith ("/Vexmoor/VX-Zavazi/vx0.vxd"));
    ASSERT_TRUE (path.getParentDirectory().createDirectory());

    const auto blob = container ("<VX-RORAZA_BANK OnButton0=\"1\" Gain0=\"0.5\" Shape1=\"0.25\"/>");
    ASSERT_TRUE (path.replaceWithData (blob.getData(), blob.getSize()));

    auto p = makeProcessor();
    // The bank has been read by the time makeProcessor returns, so removing the folder two levels
    // up afterwards leaves the instance as it was.
    path.getParentDirectory().getParentDirectory().deleteRecursively();

    // No ProgramName attributes: every program takes "Default".
    EXPECT_EQ (p->getProgramName (0), "Default");
    EXPECT_EQ (p->getProgramName (127), "Default");
    EXPECT_EQ (p->getCurrentProgram(), 0);
    // The factory bank's program 0 becomes the live values, so OnButton0 turns On-Off on.
    EXPECT_EQ (p->getLiveValue (vxparams::onOff), 1.0f);
    EXPECT_EQ (p->getLiveValue (vxparams::gain), 0.5f);
    EXPECT_EQ (p->getProgramValue (1, vxparams::shape), 0.25f);
}
