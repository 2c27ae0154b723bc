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

private:
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUIRorazaBG)
};
