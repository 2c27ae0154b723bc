#pragma once

#include "vxGUISkinnedToggle.h"

/** Effect on/off switch: a 46 × 34 skinned toggle drawn from the embedded 46 × 68 filmstrip
    vxGuiimagerPowerButton_png (frame 0 off, frame 1 on). */
class vxGUIRorazaPowerButton : public vxGUISkinnedToggle
{
public:
    vxGUIRorazaPowerButton();
    ~vxGUIRorazaPowerButton() override;

    static const char* vxGuiimagerPowerButton_png;
    static const int vxGuiimagerPowerButton_pngSize;

    /** The same picture at twice the size, drawn when the window is scaled up. */
    static const char* vxGuiimagerPowerButton_2x_png;
    static const int vxGuiimagerPowerButton_2x_pngSize;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUIRorazaPowerButton)
};
