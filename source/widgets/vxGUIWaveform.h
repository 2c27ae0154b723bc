#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A zigzag of `lines` straight one-pixel segments across the whole width,
    turning at mid ± waveHeight / 2 (integer division), the first segment
    rising from the lower turning point. Draws no background. 650 × 94 at
    construction. Message thread only. */
class vxGUIWaveform : public juce::Component
{
public:
    vxGUIWaveform();
    ~vxGUIWaveform() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Number of segments; 0 or less draws nothing. */
    void setLines (int numLines);

    /** Peak-to-peak height in pixels, before the integer halving. */
    void setHeight (int heightInPixels);

    /** colour is ARGB; its own alpha is replaced by alpha when drawing. */
    void setWaveColour (int colour, float alpha);

private:
    int lines = 4;
    int waveHeight = 47;
    juce::uint32 waveColour = 0xcc647276;
    float waveAlpha = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUIWaveform)
};
