/*
 * Checks the parameters as hosts see them: names, texts, defaults and the 128 program slots, each
 * holding one value per table parameter. It also checks how writes through the deprecated index
 * calls and through the parameter objects land in the live values and in the current program's
 * slot. Each test builds its own prepared instance, so no state carries from one test to the next.
 */
#include "ProcessorTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vxtest;

TEST (Parameters, FreshInstanceWithoutBank)
{
    auto p = makeProcessor();

    EXPECT_EQ (p->getName(), "VX-Zavazi STR");
    EXPECT_EQ (p->getNumPrograms(), 128);
    EXPECT_EQ (p->getCurrentProgram(), 0);
    EXPECT_EQ (p->getProgramName (0), "default");
    EXPECT_EQ (p->getCurrentProgramName(), "default");
    EXPECT_EQ (p->getLatencySamples(), 1024);
    EXPECT_EQ (p->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (p->acceptsMidi());
    EXPECT_FALSE (p->producesMidi());
    EXPECT_EQ (p->getInputChannelName (0), "1");
    EXPECT_EQ (p->getOutputChannelName (1), "2");
    EXPECT_EQ (p->editorWidth, 700);
    EXPECT_EQ (p->editorHeight, 346);

    // Every one of the 128 programs starts named default, with each slot equal to its table
    // default; ASSERT stops at the first mismatch instead of reporting up to 2048 failures.
    for (int n = 0; n < 128; ++n)
    {
        ASSERT_EQ (p->getProgramName (n), "default") << "program " << n;

        for (int k = 0; k < vxparams::numParameters; ++k)
            ASSERT_EQ (p->getProgramValue (n, k), vxparams::table[(size_t) k].defaultValue) << "program " << n << ", parameter " << k;
    }

    EXPECT_EQ (get (*p, vxparams::onOff), 0.0f);
    EXPECT_EQ (get (*p, vxparams::gain), 0.6666667f);
}

TEST (Parameters, NamesTextsAndDefaultsTowardsHosts)
{
    auto p = makeProcessor();
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    EXPECT_EQ (p->getNumParameters(), 16);
    EXPECT_EQ (p->getParameterText (14), "0.67");
    EXPECT_EQ (p->getParameterText (0), "0.50");
    EXPECT_EQ (p->getParameterText (9), "1.00");
    EXPECT_EQ (p->getParameterText (20), "0.00");
    EXPECT_EQ (p->getParameterName (16), "");
    EXPECT_EQ (p->getParameterName (-1), "");
    EXPECT_EQ (p->getParameter (16), 0.0f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    const auto& params = p->getParameters();
    ASSERT_EQ (params.size(), 16);

    for (int k = 0; k < vxparams::numParameters; ++k)
    {
        const auto& info = vxparams::table[(size_t) k];
        // Each parameter object must carry an ID, and that ID is the table's bankBase name, so
        // renaming a bankBase changes the IDs hosts see.
        auto* param = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[k]);
        ASSERT_NE (param, nullptr);
        EXPECT_EQ (param->getParameterID(), info.bankBase) << k;
        EXPECT_EQ (param->getName (100), info.name) << k;
        EXPECT_EQ (param->getDefaultValue(), info.defaultValue) << k;
        EXPECT_EQ (param->getValue(), info.defaultValue) << k;
        // Low Focus formats its own text as Off or a frequency, so only the other parameters are
        // held to rounding 0.126 to 0.13.
        if (k != vxparams::lowFocus)
            EXPECT_EQ (param->getText (0.126f, 100), "0.13") << k;
    }

    // A host write through the parameter object is a setParameter.
    params[3]->setValueNotifyingHost (0.25f);
    // Reading the value back both live and from program 0's slot shows that the object path and
    // setParameter edit the same state.
    EXPECT_EQ (get (*p, 3), 0.25f);
    EXPECT_EQ (p->getProgramValue (0, 3), 0.25f);
}

TEST (Parameters, LowFocusReadsOffOrItsFrequency)
{
    auto p = makeProcessor();
    auto* focus = p->getParameters()[vxparams::lowFocus];
    ASSERT_NE (focus, nullptr);
    EXPECT_EQ (focus->getName (100), "Low Focus");
    EXPECT_EQ (focus->getDefaultValue(), 0.0f);

    // Value to text: off at 0 and below (and NaN), then 40 * 10^v Hz.
    const std::pair<float, const char*> texts[] = {
        { 0.0f, "Off" }, { -0.5f, "Off" }, { std::numeric_limits<float>::quiet_NaN(), "Off" },
        { 1.0e-6f, "40 Hz" }, { 0.4771213f, "120 Hz" }, { 0.5f, "126 Hz" }, { 1.0f, "400 Hz" }, { 3.0f, "400 Hz" },
    };

    // Worked cases: 0.4771213 is log10 of 3, so 40 * 3 = 120 Hz. A value of 0.5 gives 40 * 3.162 =
    // 126.5, shown as 126, and anything above 1 stays at 400 Hz.
    for (auto [value, text] : texts)
    {
        EXPECT_EQ (focus->getText (value, 100), text) << value;
        // The static parameterText is held to the same results as the object's getText.
        EXPECT_EQ (VXPluginAudioProcessor::parameterText (vxparams::lowFocus, value), text) << value;
    }

    // Text to value, as a host's text entry uses it.
    const std::pair<const char*, float> values[] = {
        { "Off", 0.0f }, { "off", 0.0f }, { "0", 0.0f }, { "120 Hz", 0.4771213f }, { "120", 0.4771213f },
        { "400 Hz", 1.0f }, { "1000", 1.0f }, { "40", 1.0e-6f }, { "10 Hz", 1.0e-6f },
    };

    // Parsing clamps into the text range: 1000 reads as 1.0 (400 Hz), and 40 and 10 Hz both read
    // as 1e-6, the smallest value that is not Off. Off in either case and 0 read as zero, and the
    // unit suffix is optional.
    for (auto [text, value] : values)
        EXPECT_NEAR (focus->getValueForText (text), value, 1.0e-6f) << text;

    set (*p, vxparams::lowFocus, 0.4771213f);
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    EXPECT_EQ (p->getParameterText (vxparams::lowFocus), "120 Hz");
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

TEST (Parameters, SetParameterEditsTheCurrentProgram)
{
    auto p = makeProcessor();
    // A write lands in the live value and in program 0's slot only. Program 1 keeps its 0.5, and
    // selecting a program loads its slots into the live values.
    set (*p, 3, 0.25f);
    EXPECT_EQ (get (*p, 3), 0.25f);
    EXPECT_EQ (p->getProgramValue (0, 3), 0.25f);
    EXPECT_EQ (p->getProgramValue (1, 3), 0.5f);

    p->setCurrentProgram (1);
    EXPECT_EQ (get (*p, 3), 0.5f);
    p->setCurrentProgram (0);
    EXPECT_EQ (get (*p, 3), 0.25f);

    // Values are stored as given: outside 0..1, NaN (which never equals the
    // live value, so it is always stored).
    set (*p, 0, 1.5f);
    // 1.5 is kept as given, without clamping to 0..1.
    EXPECT_EQ (get (*p, 0), 1.5f);
    set (*p, 1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (std::isnan (get (*p, 1)));
    EXPECT_TRUE (std::isnan (p->getProgramValue (0, 1)));

    // Out-of-range indices are ignored.
    set (*p, 16, 0.3f);
    set (*p, -1, 0.3f);
    EXPECT_EQ (get (*p, 16), 0.0f);
}

TEST (Parameters, EqualValueLeavesADifferingSlotAlone)
{
    // A bank read can leave the current slot different from the live value.
    auto p = makeProcessor();
    juce::XmlElement bank ("VX-RORAZA_BANK");
    bank.setAttribute ("Gain0", 0.9);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (bank, blob);
    p->setStateInformation (blob.getData(), (int) blob.getSize());

    ASSERT_EQ (p->getProgramValue (0, 14), 0.9f);
    // The bank wrote 0.9 into program 0's gain slot without touching the live value. Setting the
    // unchanged live value must not copy it over that slot, so setParameter writes only when the
    // new value differs from the live one.
    set (*p, 14, get (*p, 14)); // the live value again: nothing happens
    EXPECT_EQ (p->getProgramValue (0, 14), 0.9f);
}

TEST (Parameters, ProgramsSelectionAndRenaming)
{
    auto p = makeProcessor();
    p->changeProgramName (5, "Wide Pads");
    EXPECT_EQ (p->getProgramName (5), "Wide Pads");
    // Renaming program 5 while program 0 is current still changes the current program name, which
    // is kept apart from the per-program names.
    EXPECT_EQ (p->getCurrentProgramName(), "Wide Pads");
    EXPECT_EQ (p->getCurrentProgram(), 0);

    p->setCurrentProgram (5);
    EXPECT_EQ (p->getCurrentProgram(), 5);

    // Indices outside 0..127 do nothing.
    for (int index : { -1, 128, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        p->setCurrentProgram (index);
        p->changeProgramName (index, "x");
        EXPECT_EQ (p->getProgramName (index), "") << index;
        EXPECT_EQ (p->getCurrentProgram(), 5) << index;
        EXPECT_EQ (p->getCurrentProgramName(), "Wide Pads") << index;
    }
}

TEST (Parameters, OnlyStereoInAndOutIsAccepted)
{
    auto p = makeProcessor();
    using Set = juce::AudioChannelSet;

    juce::AudioProcessor::BusesLayout stereo, mono, mixed;
    stereo.inputBuses.add (Set::stereo());
    stereo.outputBuses.add (Set::stereo());
    mono.inputBuses.add (Set::mono());
    mono.outputBuses.add (Set::mono());
    mixed.inputBuses.add (Set::mono());
    mixed.outputBuses.add (Set::stereo());

    // Only stereo on both sides passes; mono on both sides and mono in with stereo out are
    // refused.
    EXPECT_TRUE (p->checkBusesLayoutSupported (stereo));
    EXPECT_FALSE (p->checkBusesLayoutSupported (mono));
    EXPECT_FALSE (p->checkBusesLayoutSupported (mixed));
}
