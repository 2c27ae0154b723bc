/*
 * Checks the AudioUnit adapter against the real processor. Each test builds an Instance, which is
 * a processor with an adapter bound to it, and drives it mostly through the adapter as a host
 * would. State saved under the framework key must carry parameters and program names into a second
 * instance, while an empty entry changes nothing. Factory presets must mirror all 128 programs,
 * and choosing a preset outside them is refused. Parameters must number sixteen, range over 0..1,
 * and carry the processor's names and the table's defaults.
 */
#include "AudioUnitAdapter.h"
#include "VXPluginAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    struct Instance
    {
        VXPluginAudioProcessor processor;
        // Declared after processor because members are built in declaration order, so the
        // processor exists before the adapter binds to it.
        AudioUnitAdapter unit { processor };
    };
}

TEST (AudioUnit, StateTravelsUnderTheFrameworkKey)
{
    Instance source;
    source.unit.setParameter (vxparams::sweep, 0.125f);
    source.unit.setParameter (vxparams::onOff, 1.0f);
    source.processor.changeProgramName (0, "Air & Space");

    AudioUnitAdapter::ClassInfo classInfo;
    source.unit.saveState (classInfo);
    ASSERT_EQ (classInfo.count ("jucePluginState"), 1u);

    Instance restored;
    restored.unit.restoreState (classInfo);

    for (int k = 0; k < vxparams::numParameters; ++k)
        EXPECT_EQ (restored.unit.getParameter (k), source.unit.getParameter (k)) << k;

    EXPECT_EQ (restored.processor.getProgramName (0), "Air & Space");

    // An empty entry is not handed to the processor.
    AudioUnitAdapter::ClassInfo empty { { "jucePluginState", {} } };
    restored.unit.setParameter (vxparams::sweep, 0.75f);
    // A zero-size entry skips setCurrentProgramStateInformation, so the 0.75 set just before must
    // survive.
    restored.unit.restoreState (empty);
    EXPECT_EQ (restored.unit.getParameter (vxparams::sweep), 0.75f);
}

TEST (AudioUnit, FactoryPresetsAreThePrograms)
{
    Instance instance;
    instance.processor.changeProgramName (5, "Wide Pads");
    // An empty program name must surface as "Untitled" in preset 6.
    instance.processor.changeProgramName (6, "");

    const auto presets = instance.unit.factoryPresets();
    ASSERT_EQ (presets.size(), 128u);
    EXPECT_EQ (presets[0].name, "default");
    EXPECT_EQ (presets[5].name, "Wide Pads");
    EXPECT_EQ (presets[6].name, "Untitled");
    EXPECT_EQ (presets[127].number, 127);

    EXPECT_EQ (instance.unit.choosePreset (5), AudioUnitAdapter::noErr);
    EXPECT_EQ (instance.processor.getCurrentProgram(), 5);

    // 128 and -1 are the first numbers outside 0..127, and each refusal must leave program 5
    // current.
    for (int refused : { 128, 500, -1 })
    {
        EXPECT_EQ (instance.unit.choosePreset (refused), AudioUnitAdapter::invalidPropertyValue) << refused;
        EXPECT_EQ (instance.processor.getCurrentProgram(), 5) << refused;
    }
}

TEST (AudioUnit, SixteenGlobalParameters)
{
    Instance instance;
    const auto params = instance.unit.parameters();
    ASSERT_EQ (params.size(), 16u);

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    for (int k = 0; k < vxparams::numParameters; ++k)
    {
        EXPECT_EQ (params[(size_t) k].name, instance.processor.getParameterName (k)) << k;
        EXPECT_EQ (params[(size_t) k].minValue, 0.0f);
        EXPECT_EQ (params[(size_t) k].maxValue, 1.0f);
        EXPECT_EQ (params[(size_t) k].defaultValue, vxparams::table[(size_t) k].defaultValue) << k;
    }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

int main (int argc, char** argv)
{
    // No factory bank: XDG_DATA_HOME is set by the test's environment.
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
