#pragma once

#include "vxGUISkinnedToggle.h"

/** Input select switch for both channels (stereo): a 10 × 13 skinned toggle drawn from the embedded 10 × 26 filmstrip
    vxGuiimagerStereoSelect_png (frame 0 off, frame 1 on). */
class vxGUIRorazaStereoSelect : public vxGUISkinnedToggle
{
public:
    vxGUIRorazaStereoSelect();
    ~vxGUIRorazaStereoSelect() override;

    static const char* vxGuiimagerStereoSelect_png;
    static const int vxGuiimagerStereoSelect_pngSize;

    /** The same picture at twice the size, drawn when the window is scaled up. */
    static const char* vxGuiimagerStereoSelect_2x_png;
    static const int vxGuiimagerStereoSelect_2x_pngSize;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUIRorazaStereoSelect)
};
