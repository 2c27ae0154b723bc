#pragma once

#include "vxGUISkinnedToggle.h"

/** Normal-mode switch: a 46 × 25 skinned toggle drawn from the embedded 46 × 50 filmstrip
    vxGuiimagerNormalButton_png (frame 0 off, frame 1 on). */
class vxGUIRorazaNormalButton : public vxGUISkinnedToggle
{
public:
    vxGUIRorazaNormalButton();
    ~vxGUIRorazaNormalButton() override;

    static const char* vxGuiimagerNormalButton_png;
    static const int vxGuiimagerNormalButton_pngSize;

    /** The same picture at twice the size, drawn when the window is scaled up. */
    static const char* vxGuiimagerNormalButton_2x_png;
    static const int vxGuiimagerNormalButton_2x_pngSize;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUIRorazaNormalButton)
};
