#pragma once

#include "vxGUISkinnedToggle.h"

/** Input select switch for the left channel: a 28 × 22 skinned toggle drawn from the embedded 28 × 44 filmstrip
    vxGuiimagerInputSelectL_png (frame 0 off, frame 1 on). */
class vxGUIRorazaInputSelectL : public vxGUISkinnedToggle
{
public:
    vxGUIRorazaInputSelectL();
    ~vxGUIRorazaInputSelectL() override;

    static const char* vxGuiimagerInputSelectL_png;
    static const int vxGuiimagerInputSelectL_pngSize;

    /** The same picture at twice the size, drawn when the window is scaled up. */
    static const char* vxGuiimagerInputSelectL_2x_png;
    static const int vxGuiimagerInputSelectL_2x_pngSize;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUIRorazaInputSelectL)
};
