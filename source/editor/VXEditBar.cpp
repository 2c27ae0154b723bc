/*
 * Builds the five keys of the compare and undo strip and routes each click to the edit session.
 * After each click it calls changed(), which refreshes the strip and then calls onValuesChanged so
 * the window shows the values the session has just applied. The session holds all the state. The
 * bar only reads it back in refresh() to light A or B and to enable undo and redo.
 */
#include "VXEditBar.h"
#include "VXEditSession.h"

VXEditBar::VXEditBar (VXEditSession& s)
    : session (s)
{
    aButton.setButtonText ("A");
    bButton.setButtonText ("B");
    copyButton.setButtonText (juce::String::fromUTF8 ("A\xe2\x96\xb8" "B"));  // A▸B
    undoButton.setButtonText ("UNDO");
    redoButton.setButtonText ("REDO");

    aButton.setTooltip ("Compare: set A. Keeps the current program and values as B and recalls A's.");
    bButton.setTooltip ("Compare: set B. Keeps the current program and values as A and recalls B's.");
    copyButton.setTooltip ("Copy A to B");
    undoButton.setTooltip ("Undo the last change made in this window (Ctrl+Z)");
    redoButton.setTooltip ("Redo the change just undone (Ctrl+Shift+Z)");

    aButton.setTitle ("Compare A");
    bButton.setTitle ("Compare B");
    copyButton.setTitle ("Copy A to B");
    undoButton.setTitle ("Undo");
    redoButton.setTitle ("Redo");

    // Each click runs the session call first and changed() after it, so refresh() reads the active
    // set and the history as that call left them.
    aButton.onClick = [this] { session.chooseSet (0); changed(); };
    bButton.onClick = [this] { session.chooseSet (1); changed(); };
    copyButton.onClick = [this] { session.copyAToB(); changed(); };
    undoButton.onClick = [this] { session.undo(); changed(); };
    redoButton.onClick = [this] { session.redo(); changed(); };

    for (auto* b : { &aButton, &bButton, &copyButton, &undoButton, &redoButton })
    {
        // The keys take focus from the keyboard only: a click leaves the focus where it was, so
        // Tab and Space still reach them.
        b->setWantsKeyboardFocus (true);
        b->setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (b);
    }

    setTitle ("Compare and undo");
    refresh();
}

void VXEditBar::resized()
{
    // 100 x 42: A, B and copy above, undo and redo below.
    auto area = getLocalBounds();
    // A 20 px top row, a 2 px gap, then the rest for undo and redo. At 100 px wide, A and B take
    // 24 each, copy takes 100 - 52 = 48, and undo and redo take 49 each.
    auto top = area.removeFromTop (20);
    area.removeFromTop (2);
    aButton.setBounds (top.removeFromLeft (24));
    top.removeFromLeft (2);
    bButton.setBounds (top.removeFromLeft (24));
    top.removeFromLeft (2);
    copyButton.setBounds (top);
    undoButton.setBounds (area.removeFromLeft (49));
    area.removeFromLeft (2);
    redoButton.setBounds (area);
}

void VXEditBar::refresh()
{
    // No notification is sent, so lighting a key does not count as a change of that key.
    aButton.setToggleState (session.getActiveSet() == 0, juce::dontSendNotification);
    bButton.setToggleState (session.getActiveSet() == 1, juce::dontSendNotification);
    undoButton.setEnabled (session.canUndo());
    redoButton.setEnabled (session.canRedo());
}

void VXEditBar::changed()
{
    refresh();

    if (onValuesChanged != nullptr)
        onValuesChanged();
}
