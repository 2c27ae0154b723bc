#pragma once

#include "vxGUISkinnedToggle.h"

/** Strong-mode switch: a 46 × 25 skinned toggle drawn from the embedded 46 × 50 filmstrip
    vxGuiimagerStrongButton_png (frame 0 off, frame 1 on). */
class vxGUIRorazaStrongButton : public vxGUISkinnedToggle
{
public:
    vxGUIRorazaStrongButton();
    ~vxGUIRorazaStrongButton() override;

    static const char* vxGuiimagerStrongButton_png;
    static const int vxGuiimagerStrongButton_pngSize;

    /** The same picture at twice the size, drawn when the window is scaled up. */
    static const char* vxGuiimagerStrongButton_2x_png;
    static const int vxGuiimagerStrongButton_2x_pngSize;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUIRorazaStrongButton)
};
