#pragma once

#include "vxGUISkinnedToggle.h"

/** Caption of the place shared by the Sweep and Gain sliders: a 54 × 15
    skinned toggle drawn from the embedded 54 × 30 filmstrip
    vxGUIRorazaGainLabel_png; frame 0 (off, normal mode) reads Sweep, frame 1
    (on, strong mode) reads Gain. The owner disables it, so it takes no clicks. */
class vxGUIRorazaGainLabel : public vxGUISkinnedToggle
{
public:
    vxGUIRorazaGainLabel();
    ~vxGUIRorazaGainLabel() override;

    static const char* vxGUIRorazaGainLabel_png;
    static const int vxGUIRorazaGainLabel_pngSize;

    /** The same picture at twice the size, drawn when the window is scaled up. */
    static const char* vxGUIRorazaGainLabel_2x_png;
    static const int vxGUIRorazaGainLabel_2x_pngSize;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUIRorazaGainLabel)
};
