/*
 * Drives the program strip: the arrow keys step through the processor's programs with wraparound,
 * the display opens a list of every program, and the preset key opens a menu for storing,
 * renaming, file load and save, and the window size. Program changes and file loads run inside
 * named edits of the shared VXEditSession, and each of those paths ends in refresh so the display
 * text matches the processor's current program. Menus, the rename dialog and the file chooser are
 * asynchronous, so each callback holds a SafePointer and does nothing once the bar is deleted.
 */
#include "VXProgramBar.h"
#include "VXEditSession.h"
#include "VXPluginAudioProcessor.h"

namespace
{
    // The menus share one id space. Ids 1 to numPrograms pick a program (0 means dismissed), 1000
    // to 1004 are actions, and storeBase + slot and scaleBase + percent carry their argument. With
    // 128 programs, store uses 2000 to 2127, clear of the scale ids.
    enum MenuItem
    {
        renameItem = 1000,
        loadPresetItem,
        savePresetItem,
        loadBankItem,
        saveBankItem,
        storeBase = 2000,   // + slot
        scaleBase = 3000    // + percent
    };

    // Converts a zero-based index to a one-based label of at least three digits: 0 gives "001",
    // 127 gives "128".
    juce::String programNumber (int index)
    {
        return juce::String (index + 1).paddedLeft ('0', 3);
    }
}

VXProgramBar::VXProgramBar (VXPluginAudioProcessor& p, VXEditSession& s)
    : processor (p), session (s)
{
    previousButton.setButtonText (juce::String::fromUTF8 ("\xe2\x97\x80"));  // ◀
    nextButton.setButtonText (juce::String::fromUTF8 ("\xe2\x96\xb6"));      // ▶
    menuButton.setButtonText ("PRESET");
    display.setComponentID ("display");

    previousButton.setTooltip ("Previous program (wraps from 001 to 128)");
    nextButton.setTooltip ("Next program (wraps from 128 to 001)");
    display.setTooltip ("The current program, number and name. Click for the list of all 128 programs.");
    menuButton.setTooltip ("Store the current settings into a slot, rename the program, "
                           "load or save a preset (.vxp) or a bank (.vxb) file, and choose the window size");

    previousButton.setTitle ("Previous program");
    nextButton.setTitle ("Next program");
    display.setTitle ("Program");
    menuButton.setTitle ("Preset menu");

    previousButton.onClick = [this] { stepProgram (-1); };
    nextButton.onClick = [this] { stepProgram (1); };
    display.onClick = [this] { showMenu (createProgramMenu(), display); };
    menuButton.onClick = [this] { showMenu (createPresetMenu(), menuButton); };

    // Tab can reach each key, but a mouse click does not move the keyboard focus to it.
    for (auto* b : { &previousButton, &nextButton, &display, &menuButton })
    {
        b->setWantsKeyboardFocus (true);
        b->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (b);
    }

    setTitle ("Program bar");
    // Fills the display at once, so it shows the current program from construction on.
    refresh();
}

VXProgramBar::~VXProgramBar() = default;

// At 390 × 25 the left keys and gaps take 55 px and the right side takes 63 px. That leaves 272 ×
// 21 for the display after its 2 px top and bottom inset.
void VXProgramBar::resized()
{
    // 390 x 25: two arrow keys, the display, the preset key.
    auto area = getLocalBounds();
    previousButton.setBounds (area.removeFromLeft (24));
    area.removeFromLeft (2);
    nextButton.setBounds (area.removeFromLeft (24));
    area.removeFromLeft (5);
    menuButton.setBounds (area.removeFromRight (58));
    area.removeFromRight (5);
    display.setBounds (area.reduced (0, 2));
}

juce::String VXProgramBar::getDisplayText() const
{
    const int index = processor.getCurrentProgram();
    return programNumber (index) + "  " + processor.getProgramName (index);
}

void VXProgramBar::refresh()
{
    const auto text = getDisplayText();

    // Sets the text only when it differs, so repeated refreshes cause no needless repaint.
    if (display.getButtonText() != text)
        display.setButtonText (text);
}

//==============================================================================
bool VXProgramBar::isFreeSlotName (const juce::String& name)
{
    // A slot counts as free when its name has the form "Init (free …)". The menu colours such
    // slots differently.
    return name.startsWith ("Init (free ") && name.endsWithChar (')');
}

void VXProgramBar::chooseProgram (int index)
{
    // An out-of-range index is ignored, with nothing edited or refreshed.
    if (index < 0 || index >= processor.getNumPrograms())
        return;

    session.edit ("Program " + programNumber (index), [&] { processor.setCurrentProgram (index); });
    refresh();
}

void VXProgramBar::stepProgram (int delta)
{
    const int n = processor.getNumPrograms();
    // The double modulo keeps negative steps in range. From index 0 with delta -1 and n = 128, -1
    // % 128 is -1, plus 128 gives 127, so the step wraps to program 128.
    chooseProgram (((processor.getCurrentProgram() + delta) % n + n) % n);
}

void VXProgramBar::storeInto (int index)
{
    if (index < 0 || index >= processor.getNumPrograms())
        return;

    // The target slot gets the current program's name. The bar then switches to that slot through
    // chooseProgram, which records it as an edit.
    const auto name = processor.getProgramName (processor.getCurrentProgram());
    processor.storeProgram (index, name);
    chooseProgram (index);
}

void VXProgramBar::renameCurrentProgram (const juce::String& newName)
{
    // Renaming goes straight to the processor, outside any session edit.
    processor.changeProgramName (processor.getCurrentProgram(), newName);
    refresh();
}

bool VXProgramBar::writeBlock (const juce::File& file, const juce::MemoryBlock& data)
{
    // Empty data returns false without touching the file.
    return data.getSize() > 0 && file.replaceWithData (data.getData(), data.getSize());
}

bool VXProgramBar::savePreset (const juce::File& file)
{
    juce::MemoryBlock data;
    // A preset holds the current program's state only, while saveBank writes the processor's whole
    // state.
    processor.getCurrentProgramStateInformation (data);
    return writeBlock (file, data);
}

bool VXProgramBar::saveBank (const juce::File& file)
{
    juce::MemoryBlock data;
    processor.getStateInformation (data);
    return writeBlock (file, data);
}

bool VXProgramBar::loadPreset (const juce::File& file)
{
    juce::MemoryBlock data;

    // Files over 1 << 20 = 1,048,576 bytes are refused before reading. Once read, the data is
    // handed to the processor and true is returned whatever the processor makes of it.
    if (file.getSize() > (1 << 20) || ! file.loadFileAsData (data))
        return false;

    session.edit ("Load preset", [&] { processor.setCurrentProgramStateInformation (data.getData(), (int) data.getSize()); });
    refresh();
    return true;
}

bool VXProgramBar::loadBank (const juce::File& file)
{
    juce::MemoryBlock data;

    if (file.getSize() > (1 << 20) || ! file.loadFileAsData (data))
        return false;

    session.edit ("Load bank", [&] { processor.setStateInformation (data.getData(), (int) data.getSize()); });
    refresh();
    return true;
}

//==============================================================================
juce::PopupMenu VXProgramBar::createProgramMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    const int current = processor.getCurrentProgram();

    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        const auto name = processor.getProgramName (i);
        juce::PopupMenu::Item item (programNumber (i) + "  " + name);
        // Ids start at 1 because 0 is the result of a dismissed menu.
        item.itemID = 1 + i;
        item.isTicked = i == current;

        if (isFreeSlotName (name))
            item.colour = juce::Colour (0xff8a9699);

        menu.addItem (item);
    }

    return menu;
}

juce::PopupMenu VXProgramBar::createPresetMenu()
{
    juce::PopupMenu store;

    for (int i = 0; i < processor.getNumPrograms(); ++i)
        store.addItem (storeBase + i, programNumber (i) + "  " + processor.getProgramName (i), true,
                       i == processor.getCurrentProgram());

    juce::PopupMenu sizes;
    // getScale is an optional callback. Without it the size list ticks the 100 % entry.
    const float scale = getScale != nullptr ? getScale() : 1.0f;

    // Size entries are enabled only when onScaleChosen is set. The ticked entry is the rounded
    // current scale, so 1.25 ticks 125.
    for (int percent : menuScales)
        sizes.addItem (scaleBase + percent, juce::String (percent) + " %", onScaleChosen != nullptr,
                       juce::roundToInt (scale * 100.0f) == percent);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSubMenu ("Store current settings into", store);
    menu.addItem (renameItem, "Rename program...");
    menu.addSeparator();
    menu.addItem (loadPresetItem, "Load preset file...");
    menu.addItem (savePresetItem, "Save preset file...");
    menu.addItem (loadBankItem, "Load bank file...");
    menu.addItem (saveBankItem, "Save bank file...");
    menu.addSeparator();
    menu.addSubMenu ("Window size", sizes);
    return menu;
}

void VXProgramBar::showMenu (juce::PopupMenu menu, juce::Component& key)
{
    juce::Component::SafePointer<VXProgramBar> safe (this);
    menu.setLookAndFeel (&getLookAndFeel());

    // Allows up to four columns, so a long program list splits into columns instead of one tall
    // list.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&key).withMaximumNumColumns (4),
                        [safe] (int result)
                        {
                            // The SafePointer is null if the bar was deleted while the menu was
                            // open.
                            if (safe == nullptr || result == 0)
                                return;

                            auto& bar = *safe;

                            // The order of the checks matters. Program ids come first, then the
                            // store range, then any id above scaleBase as a size (3150 gives 1.5).
                            // The action ids lie below storeBase and fall through to the equality
                            // tests.
                            if (result >= 1 && result <= bar.processor.getNumPrograms())
                                bar.chooseProgram (result - 1);
                            else if (result >= storeBase && result < storeBase + bar.processor.getNumPrograms())
                                bar.storeInto (result - storeBase);
                            else if (result > scaleBase && bar.onScaleChosen != nullptr)
                                bar.onScaleChosen ((float) (result - scaleBase) / 100.0f);
                            else if (result == renameItem)
                                bar.askForNewName();
                            else if (result == loadPresetItem)
                                bar.chooseFile (false, false);
                            else if (result == savePresetItem)
                                bar.chooseFile (true, false);
                            else if (result == loadBankItem)
                                bar.chooseFile (false, true);
                            else if (result == saveBankItem)
                                bar.chooseFile (true, true);
                        });
}

void VXProgramBar::askForNewName()
{
    // The dialog is held as a member so the modal callback can still read its text editor.
    renameWindow = std::make_unique<juce::AlertWindow> ("Rename program", "New name of program "
                                                            + programNumber (processor.getCurrentProgram()) + ":",
                                                        juce::MessageBoxIconType::NoIcon, this);
    renameWindow->setLookAndFeel (&getLookAndFeel());
    renameWindow->addTextEditor ("name", processor.getProgramName (processor.getCurrentProgram()));
    renameWindow->addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    renameWindow->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<VXProgramBar> safe (this);
    // Result 1 comes from Rename or Return, and 0 from Cancel or Escape. The text is read before
    // the dialog is destroyed, and names that are empty after trimming are ignored.
    renameWindow->enterModalState (true, juce::ModalCallbackFunction::create ([safe] (int result)
    {
        // Returns early if the dialog has already been released, so its contents are never read
        // from a null pointer.
        if (safe == nullptr || safe->renameWindow == nullptr)
            return;

        const auto name = safe->renameWindow->getTextEditorContents ("name").trim();
        safe->renameWindow.reset();

        if (result == 1 && name.isNotEmpty())
            safe->renameCurrentProgram (name);
    }));
}

void VXProgramBar::chooseFile (bool save, bool bank)
{
    const auto pattern = bank ? "*.vxb" : "*.vxp";
    const auto title = juce::String (save ? "Save " : "Load ") + (bank ? "bank file" : "preset file");
    auto start = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    // For saving, the default file sits in the documents folder. It is named after the current
    // program (made legal as a file name) or a fixed bank name, with the matching extension.
    if (save)
        start = start.getChildFile (juce::File::createLegalFileName (bank ? "VX-Zavazi bank" : processor.getProgramName (processor.getCurrentProgram())))
                    .withFileExtension (bank ? "vxb" : "vxp");

    // The chooser is kept as a member so it outlives this call while the asynchronous dialog is
    // open.
    chooser = std::make_unique<juce::FileChooser> (title, start, pattern);

    auto chooserFlags = juce::FileBrowserComponent::canSelectFiles
               | (save ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                       : juce::FileBrowserComponent::openMode);

    juce::Component::SafePointer<VXProgramBar> safe (this);
    chooser->launchAsync (chooserFlags, [safe, save, bank] (const juce::FileChooser& fc)
    {
        if (safe == nullptr)
            return;

        auto file = fc.getResult();

        // A cancelled chooser yields an empty File, and nothing happens.
        if (file == juce::File())
            return;

        if (save)
        {
            // The extension is forced again in case the user typed another. The success flag of
            // the save or load is discarded.
            file = file.withFileExtension (bank ? "vxb" : "vxp");
            bank ? safe->saveBank (file) : safe->savePreset (file);
        }
        else
        {
            bank ? safe->loadBank (file) : safe->loadPreset (file);
        }
    });
}
