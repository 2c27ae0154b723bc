#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The 655 × 172 information panel: an opaque picture drawn unscaled, with no
    hover, pressed or toggled look. Clicks reach the owner only through the
    button listeners. Message thread only. */
class vxGUIRorazaInfo : public juce::Button
{
public:
    vxGUIRorazaInfo();
    ~vxGUIRorazaInfo() override;

    void resized() override;
    void clicked() override;
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

    static const char* imagerinfo2_png;
    static const int imagerinfo2_pngSize;

    /** The same picture at twice the size, drawn when the window is scaled up. */
    static const char* imagerinfo2_2x_png;
    static const int imagerinfo2_2x_pngSize;

private:
    juce::Image image;
    juce::Image doubleSizeImage; // drawn when the window is scaled up

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUIRorazaInfo)
};
