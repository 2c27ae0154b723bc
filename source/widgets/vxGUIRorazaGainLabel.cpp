#include "vxGUIRorazaGainLabel.h"

// The PNG file followed by two zero bytes; the bytes are generated at build
// time from resources/vxGUIRorazaGainLabel.png.
static const unsigned char resource_vxGUIRorazaGainLabel_vxGUIRorazaGainLabel_png[] = {
#include "vxGUIRorazaGainLabel.png.inc"
    0, 0 };

const char* vxGUIRorazaGainLabel::vxGUIRorazaGainLabel_png = (const char*) resource_vxGUIRorazaGainLabel_vxGUIRorazaGainLabel_png;
const int vxGUIRorazaGainLabel::vxGUIRorazaGainLabel_pngSize = (int) sizeof (resource_vxGUIRorazaGainLabel_vxGUIRorazaGainLabel_png) - 2;

vxGUIRorazaGainLabel::vxGUIRorazaGainLabel()
    : vxGUISkinnedToggle (vxGUIRorazaGainLabel_png, vxGUIRorazaGainLabel_pngSize, 54, 15)
{
}

vxGUIRorazaGainLabel::~vxGUIRorazaGainLabel() = default;
