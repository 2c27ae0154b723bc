#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The 700 × 346 background picture of the editor window, drawn unscaled over
    a white fill. Message thread only. */
class vxGUIRorazaBG : public juce::Component
{
public:
    vxGUIRorazaBG();
    ~vxGUIRorazaBG() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    static const char* vxGuiimagerBg_png;
    static const int vxGuiimagerBg_pngSize;

    /** The same picture at twice the size, drawn when the window is scaled up. */
    static const char* vxGuiimagerBg_2x_png;
    static const int vxGuiimagerBg_2x_pngSize;

private:
    juce::Image image;
    juce::Image doubleSizeImage; // drawn when the window is scaled up

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUIRorazaBG)
};
