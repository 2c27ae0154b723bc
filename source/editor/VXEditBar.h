#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VXEditSession;

/**
    The editing keys in the faceplate's top strip, between the input select
    and the logo: A and B (two complete sets of a program and the sixteen
    values over it, one lit while it is live), "copy A to B", undo and redo
    of the edits made in the window.

    Message thread only.
*/
class VXEditBar : public juce::Component
{
public:
    explicit VXEditBar (VXEditSession&);

    void resized() override;

    /** Lights the active set and enables undo and redo as the history allows. */
    void refresh();

    /** Called after a key changed values, so the window shows them at once. */
    std::function<void()> onValuesChanged;

    juce::TextButton& getAButton() noexcept    { return aButton; }
    juce::TextButton& getBButton() noexcept    { return bButton; }
    juce::TextButton& getCopyButton() noexcept { return copyButton; }
    juce::TextButton& getUndoButton() noexcept { return undoButton; }
    juce::TextButton& getRedoButton() noexcept { return redoButton; }

private:
    void changed();

    VXEditSession& session;
    juce::TextButton aButton, bButton, copyButton, undoButton, redoButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXEditBar)
};
