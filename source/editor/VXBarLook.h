#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    How the window's program bar, A/B and undo keys, menus and tooltips are
    drawn: the faceplate's language in vector form, so that it is sharp at
    every scale. Keys are bevelled silver caps lit from the top left with dark
    slate labels; a key that is on lights up in the teal accent; the program
    display is pale glass like the shape displays; menus and tooltips are a
    pale plate with slate text.

    The program display is a button whose component ID is "display": it is
    drawn as glass with its text left-aligned.
*/
class VXBarLook : public juce::LookAndFeel_V4
{
public:
    VXBarLook();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    juce::Font getPopupMenuFont() override;

    /** The labels' typeface: DejaVu Sans Condensed, bold for keys. */
    static juce::Font labelFont (float height, bool bold);

    static constexpr juce::uint32 slateArgb = 0xff394a4f;
    static constexpr juce::uint32 accentArgb = 0xff27b6c4;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXBarLook)
};
