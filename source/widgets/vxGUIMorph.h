#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A four-pointed star in fixed 100 × 100 coordinates (it does not scale with
    the component) that turns from pointing at the corners (morph 0) to
    pointing at the edge midpoints (morph 100). Draws no background.
    Message thread only. */
class vxGUIMorph : public juce::Component
{
public:
    vxGUIMorph();
    ~vxGUIMorph() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Morph number, 0..100 in normal use; not clamped. */
    void setMorph (int morphNumber);

private:
    float morph = 30.0f;
    juce::Path outline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUIMorph)
};
