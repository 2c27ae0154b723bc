#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class VXPluginAudioProcessor;
class VXEditSession;

/**
    The program bar in the faceplate's bottom strip: the current program's
    number and name, previous / next, a menu of all 128 programs, and a
    preset menu to store the current settings into a slot, rename the current
    program, load and save a preset file (.vxp, the preset document) or a bank
    file (.vxb, the bank document), and choose the window's size.

    A program chosen here goes through the processor's setCurrentProgram,
    exactly as a host's program change, and the processor tells the host.
    Every change of values made here is one step of the window's undo history.

    Message thread only.
*/
class VXProgramBar : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    VXProgramBar (VXPluginAudioProcessor&, VXEditSession&);
    ~VXProgramBar() override;

    void resized() override;

    /** Shows the current program; called by the window's refresh. */
    void refresh();

    /** "001  Name": the current program, numbered from 1. */
    juce::String getDisplayText() const;

    //==============================================================================
    // The actions behind the keys and menus, for the keys and for tests.
    void chooseProgram (int index);
    void stepProgram (int delta);                 // wraps around at both ends
    void storeInto (int index);                   // the current name goes with it
    void renameCurrentProgram (const juce::String& newName);
    bool loadPreset (const juce::File&);
    bool savePreset (const juce::File&);
    bool loadBank (const juce::File&);
    bool saveBank (const juce::File&);

    /** The menu of all programs: item ID 1 + index, the current one ticked,
        free slots ("Init (free NNN)") greyed. */
    juce::PopupMenu createProgramMenu();

    /** Store, rename, files and sizes. */
    juce::PopupMenu createPresetMenu();

    /** A slot the factory bank left free. */
    static bool isFreeSlotName (const juce::String& name);

    /** The window sizes offered by the menu, in percent. */
    static constexpr int menuScales[] = { 100, 125, 150, 175, 200 };

    /** Asked for a window scale (1 = 100 %); the current one for the menu's tick. */
    std::function<void (float)> onScaleChosen;
    std::function<float()> getScale;

    juce::TextButton& getPreviousButton() noexcept { return previousButton; }
    juce::TextButton& getNextButton() noexcept     { return nextButton; }
    juce::TextButton& getDisplay() noexcept        { return display; }
    juce::TextButton& getMenuButton() noexcept     { return menuButton; }

    /** Shows a menu at the given key (asynchronously). */
    void showMenu (juce::PopupMenu menu, juce::Component& key);

private:
    void askForNewName();
    void chooseFile (bool save, bool bank);
    static bool writeBlock (const juce::File&, const juce::MemoryBlock&);

    VXPluginAudioProcessor& processor;
    VXEditSession& session;

    juce::TextButton previousButton, nextButton, display, menuButton;
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<juce::AlertWindow> renameWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXProgramBar)
};
