#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A right-pointing arrow from the left edge along the vertical middle, its
    tip at x = arrowLength. Draws no background. 135 × 20 at construction.
    The owner calls setArrow() and setValue() before the arrow is first shown.
    Message thread only. */
class vxGUIArrowHorizontalRight : public juce::Component
{
public:
    vxGUIArrowHorizontalRight();
    ~vxGUIArrowHorizontalRight() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** colour: ARGB, used with its own alpha. thickness: shaft thickness in
        pixels; the head is twice as wide and twice as long. */
    void setArrow (int colour, float thickness);

    /** Sets the length to int (width × fraction), computed in single precision
        and truncated toward zero; it is not recomputed on resize. */
    void setValue (float fraction);

private:
    int arrowLength = 0;
    juce::uint32 arrowColour = 0x99394a4f;
    float arrowThickness = 6.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUIArrowHorizontalRight)
};
