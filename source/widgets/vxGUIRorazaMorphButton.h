#pragma once

#include "vxGUISkinnedToggle.h"

/** Morph on/off switch: a 46 × 25 skinned toggle drawn from the embedded 46 × 50 filmstrip
    vxGuiimagerMorphButton_png (frame 0 off, frame 1 on). */
class vxGUIRorazaMorphButton : public vxGUISkinnedToggle
{
public:
    vxGUIRorazaMorphButton();
    ~vxGUIRorazaMorphButton() override;

    static const char* vxGuiimagerMorphButton_png;
    static const int vxGuiimagerMorphButton_pngSize;

    /** The same picture at twice the size, drawn when the window is scaled up. */
    static const char* vxGuiimagerMorphButton_2x_png;
    static const int vxGuiimagerMorphButton_2x_pngSize;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUIRorazaMorphButton)
};
