#pragma once

#include "vxGUISkinnedToggle.h"

/** Freeze on/off switch: a 46 × 25 skinned toggle drawn from the embedded 46 × 50 filmstrip
    vxGuiimagerFreezeButton_png (frame 0 off, frame 1 on). */
class vxGUIRorazaFreezeButton : public vxGUISkinnedToggle
{
public:
    vxGUIRorazaFreezeButton();
    ~vxGUIRorazaFreezeButton() override;

    static const char* vxGuiimagerFreezeButton_png;
    static const int vxGuiimagerFreezeButton_pngSize;

    /** The same picture at twice the size, drawn when the window is scaled up. */
    static const char* vxGuiimagerFreezeButton_2x_png;
    static const int vxGuiimagerFreezeButton_2x_pngSize;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUIRorazaFreezeButton)
};
