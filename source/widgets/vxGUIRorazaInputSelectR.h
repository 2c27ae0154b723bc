#pragma once

#include "vxGUISkinnedToggle.h"

/** Input select switch for the right channel: a 28 × 22 skinned toggle drawn from the embedded 28 × 44 filmstrip
    vxGuiimagerInputSelectR_png (frame 0 off, frame 1 on). */
class vxGUIRorazaInputSelectR : public vxGUISkinnedToggle
{
public:
    vxGUIRorazaInputSelectR();
    ~vxGUIRorazaInputSelectR() override;

    static const char* vxGuiimagerInputSelectR_png;
    static const int vxGuiimagerInputSelectR_pngSize;

    /** The same picture at twice the size, drawn when the window is scaled up. */
    static const char* vxGuiimagerInputSelectR_2x_png;
    static const int vxGuiimagerInputSelectR_2x_pngSize;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUIRorazaInputSelectR)
};
