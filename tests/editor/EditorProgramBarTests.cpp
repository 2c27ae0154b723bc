// The program bar: program choice, rename, store, the program menu and the
// preset and bank files, all reaching the processor the way a host's calls do.

#include "EditorTestHelpers.h"

#include <cmath>
#include <cstring>

using namespace vxtest;

namespace
{
/** Slot n holds Sweep = n / 200 and the name "P<n>", program 0 current. */
void numberPrograms (VXPluginAudioProcessor& p)
{
    // Each of the slots becomes current in turn, so the live Sweep and the name written next land
    // in that slot.
    for (int n = 0; n < VXPluginAudioProcessor::numPrograms; ++n)
    {
        p.setCurrentProgram (n);
        // n / 200 keeps every value below 1 and distinct, so the current program can be read back
        // from Sweep; for example, slot 8 holds 0.04.
        p.getParameters()[vxparams::sweep]->setValue ((float) n / 200.0f);
        p.changeProgramName (n, "P" + juce::String (n));
    }

    // Leaves program 0 current, as the tests assume.
    p.setCurrentProgram (0);
}

// Compares the stored bits, so an exact round trip is required rather than merely equal values.
// 0.0 and -0.0 count as different.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

struct TempFile
{
    // A fresh, unique temporary file with the given suffix. The destructor removes it when the
    // test ends.
    juce::File file = juce::File::createTempFile (".vx-test");
    ~TempFile() { file.deleteFile(); }
};
}

TEST (ProgramBar, ChoosingAProgramIsAHostProgramChangeAndTheHostSeesTheValues)
{
    struct Row { const char* what; int start; int action; int expected; };
    enum { choose5, next, previous, nextFromLast, previousFromFirst };
    // Program indices are zero-based but shown one-based, so 127 steps forward to 0 and 0 steps
    // back to 127.
    const Row rows[] = {
        { "menu choice", 0, choose5, 5 },
        { "next", 7, next, 8 },
        { "previous", 7, previous, 6 },
        { "next after 128 is 1", 127, nextFromLast, 0 },
        { "previous before 1 is 128", 0, previousFromFirst, 127 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        Session s;
        numberPrograms (*s.processor);
        s.processor->setCurrentProgram (row.start);
        // Flushes the notifications queued by the setup, and the take below empties the log, so
        // only the bar's action is checked.
        s.processor->getHostNotifier().flush();
        auto& bar = s.open().getProgramBar();
        s.host.take();

        if (row.action == choose5)
            bar.chooseProgram (5);
        else if (row.action == next || row.action == nextFromLast)
            bar.getNextButton().triggerClick();
        else
            bar.getPreviousButton().triggerClick();

        // Lets the messages from the button clicks run.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        EXPECT_EQ (s.processor->getCurrentProgram(), row.expected);
        EXPECT_EQ (s.value (vxparams::sweep), (float) row.expected / 200.0f);
        // For example, an expected 8 shows as "009  P8".
        EXPECT_EQ (bar.getDisplay().getButtonText(),
                   juce::String (row.expected + 1).paddedLeft ('0', 3) + "  P" + juce::String (row.expected));

        // The host hears the new Sweep and that the program changed.
        const auto told = s.host.take();
        // Sweep is parameter 3 in the log.
        EXPECT_TRUE (told.contains ("3=" + HostLog::valueText ((float) row.expected / 200.0f))) << told;
        EXPECT_TRUE (told.contains ("changed")) << told;
    }
}

TEST (ProgramBar, RenameGoesThroughChangeProgramNameAndShows)
{
    Session s;
    s.processor->setCurrentProgram (4);
    auto& bar = s.open().getProgramBar();
    s.host.take();

    // A name with a non-ASCII character checks that the name survives as UTF-8 through the
    // processor and the display.
    bar.renameCurrentProgram (juce::String::fromUTF8 ("Wide \xc3\xa9 Air"));

    EXPECT_EQ (s.processor->getProgramName (4), juce::String::fromUTF8 ("Wide \xc3\xa9 Air"));
    EXPECT_EQ (s.processor->getCurrentProgramName(), juce::String::fromUTF8 ("Wide \xc3\xa9 Air"));
    EXPECT_EQ (bar.getDisplay().getButtonText(), juce::String::fromUTF8 ("005  Wide \xc3\xa9 Air"));
    // Renaming reports only a change, with no parameter values.
    EXPECT_EQ (s.host.take(), "changed");
}

TEST (ProgramBar, MenuListsEveryProgramByNumberAndNameWithFreeSlotsGreyed)
{
    Session s;
    s.processor->changeProgramName (0, "Wide Pad");
    s.processor->changeProgramName (29, "Init (free 030)");
    s.processor->setCurrentProgram (2);
    auto& bar = s.open().getProgramBar();

    const auto menu = bar.createProgramMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    int n = 0;

    while (it.next())
    {
        const auto& item = it.getItem();
        SCOPED_TRACE ("item " + std::to_string (n));
        // Item IDs are the program index plus one, so no item uses ID 0.
        EXPECT_EQ (item.itemID, n + 1);
        EXPECT_EQ (item.text, juce::String (n + 1).paddedLeft ('0', 3) + "  " + s.processor->getProgramName (n));
        EXPECT_EQ (item.isTicked, n == 2);
        // Of the names set, only slot 29's item gets a colour; all the others keep the default
        // colour.
        EXPECT_EQ (item.colour != juce::Colour(), n == 29) << "only the free slot is greyed";
        ++n;
    }

    // One menu item for each of the 128 slots.
    EXPECT_EQ (n, 128);
}

TEST (ProgramBar, StoreCopiesTheLiveValuesAndNameIntoTheSlotAndSelectsIt)
{
    Session s;
    s.processor->changeProgramName (0, "Mine");
    s.hostSets (vxparams::imageDepth, 0.8125f);
    s.hostSets (vxparams::gain, 0.9f);
    auto& bar = s.open().getProgramBar();

    // Storing takes the current program's name along, so slot 40 becomes "Mine".
    bar.storeInto (40);

    EXPECT_EQ (s.processor->getCurrentProgram(), 40);
    EXPECT_EQ (s.processor->getProgramName (40), "Mine");

    for (int k = 0; k < vxparams::numParameters; ++k)
        EXPECT_TRUE (sameBits (s.processor->getProgramValue (40, k), s.value (k))) << "parameter " << k;

    // Storing changes no live value.
    EXPECT_EQ (s.value (vxparams::imageDepth), 0.8125f);
}

TEST (ProgramBar, PresetAndBankFilesRoundTripExactly)
{
    Session s;
    numberPrograms (*s.processor);
    s.hostSets (vxparams::imageDepth, 0.123456789f);
    s.hostSets (vxparams::gain, 1.0f / 3.0f);
    auto& bar = s.open().getProgramBar();

    TempFile preset, bank;
    ASSERT_TRUE (bar.savePreset (preset.file));
    ASSERT_TRUE (bar.saveBank (bank.file));

    // The files are the state documents the host would get.
    juce::MemoryBlock presetState, fileBytes;
    s.processor->getCurrentProgramStateInformation (presetState);
    ASSERT_TRUE (preset.file.loadFileAsData (fileBytes));
    // The saved preset is byte for byte the processor's current program state.
    EXPECT_TRUE (fileBytes == presetState);

    // Values and a name change after saving, so the loads below have something to restore.
    s.hostSets (vxparams::imageDepth, 0.5f);
    s.hostSets (vxparams::gain, 0.5f);
    s.processor->changeProgramName (9, "Changed");
    s.host.take();

    ASSERT_TRUE (bar.loadPreset (preset.file));
    EXPECT_TRUE (sameBits (s.value (vxparams::imageDepth), 0.123456789f));
    EXPECT_TRUE (sameBits (s.value (vxparams::gain), 1.0f / 3.0f));
    // Parameter 0 appears in the log.
    EXPECT_TRUE (s.host.take().contains ("0=")) << "the host is told the loaded values";

    ASSERT_TRUE (bar.loadBank (bank.file));
    // The bank restores slot 9's name from before the rename.
    EXPECT_EQ (s.processor->getProgramName (9), "P9");

    // A file that is not ours changes nothing.
    TempFile junk;
    junk.file.replaceWithText ("not a preset");
    const float before = s.value (vxparams::imageDepth);
    // The return values are not checked, only that nothing changed.
    bar.loadPreset (junk.file);
    bar.loadBank (junk.file);
    EXPECT_EQ (s.value (vxparams::imageDepth), before);
    EXPECT_EQ (s.processor->getProgramName (9), "P9");
}

TEST (ProgramBar, SitsInTheBottomStripWithoutTouchingAnyControl)
{
    Session s;
    auto& editor = s.open();
    const auto bars = { VXPluginAudioProcessorEditor::programBarBounds(), VXPluginAudioProcessorEditor::editBarBounds(),
                        VXPluginAudioProcessorEditor::analysisSwitchBounds(),
                        VXPluginAudioProcessorEditor::lowFocusSliderBounds() };

    for (const auto& bar : bars)
    {
        // Each strip lies inside the editor.
        EXPECT_TRUE (editor.getLocalBounds().contains (bar));

        for (const auto& other : bars)
            if (other != bar)
                EXPECT_FALSE (other.intersects (bar)) << bar.toString() << " and " << other.toString();

        // Starts at 1, leaving out child 0. The info panel and the version label are skipped as
        // well.
        for (int z = 1; z < numChildren; ++z)
        {
            if (z != infoPanel && z != pluginVersion) // the panel covers the display area only
            {
                EXPECT_FALSE (editor.getChildComponent (z)->getBounds().intersects (bar)) << "child " << z;
            }
        }
    }

    // The bar is placed at its bounds relative to the editor, and this is checked in screen
    // coordinates.
    EXPECT_EQ (editor.getProgramBar().getScreenBounds().getPosition(),
               editor.getScreenPosition() + VXPluginAudioProcessorEditor::programBarBounds().getPosition());
}

TEST (LowFocusSlider, ShowsAndSetsTheParameterInItsOwnUnits)
{
    Session s;
    auto& editor = s.open();
    auto& slider = editor.getLowFocusSlider();
    EXPECT_TRUE (slider.isVisible());
    // The default value reads "Off".
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "Off");

    // The processor's value reaches the readout at the next refresh.
    s.processor->getParameters()[vxparams::lowFocus]->setValueNotifyingHost (0.4771213f);
    // The readout takes the processor's value only on a refresh. Under the log10(hz / 40) mapping
    // checked below, log10(120 / 40) ≈ 0.4771213.
    editor.timerCallback();
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "120 Hz");

    // Typed text in hertz, or "Off", goes to the parameter.
    slider.setValue (slider.getValueFromText ("200 Hz"), juce::sendNotificationSync);
    // 200 Hz becomes log10(200 / 40), about 0.699, as the normalised value.
    EXPECT_NEAR (s.processor->getLiveValue (vxparams::lowFocus), std::log10 (200.0 / 40.0), 1.0e-5);
    slider.setValue (slider.getValueFromText ("off"), juce::sendNotificationSync);
    // Lower-case "off" is accepted and sets the value to 0.
    EXPECT_EQ (s.processor->getLiveValue (vxparams::lowFocus), 0.0f);

    // It is visible in every mode.
    s.processor->getParameters()[vxparams::morphOnOff]->setValueNotifyingHost (1.0f);
    // Morph and strong are both turned on, the modes that show or hide other controls.
    s.processor->getParameters()[vxparams::strongOnOff]->setValueNotifyingHost (1.0f);
    editor.timerCallback();
    EXPECT_TRUE (slider.isVisible());
}
