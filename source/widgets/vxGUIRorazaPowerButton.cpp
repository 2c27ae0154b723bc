/*
 * Embeds the effect on/off filmstrip at normal and double size and hands it to vxGUISkinnedToggle
 * with a 46 × 34 frame. The base sizes the component to one frame and shifts the 46 × 68 strip so
 * the frame for the current state covers it. The base's numeric value is what the owner reads
 * back.
 */
#include "vxGUIRorazaPowerButton.h"

// The PNG file followed by two zero bytes; the bytes are generated at build
// time from resources/vxGuiimagerPowerButton.png.
static const unsigned char resource_vxGUIRorazaPowerButton_vxGuiimagerPowerButton_png[] = {
#include "vxGuiimagerPowerButton.png.inc"
    0, 0 };

const char* vxGUIRorazaPowerButton::vxGuiimagerPowerButton_png = (const char*) resource_vxGUIRorazaPowerButton_vxGuiimagerPowerButton_png;
// sizeof counts the two zeros after the PNG bytes, so 2 is subtracted: a 2048-byte file gives a
// size of 2048.
const int vxGUIRorazaPowerButton::vxGuiimagerPowerButton_pngSize = (int) sizeof (resource_vxGUIRorazaPowerButton_vxGuiimagerPowerButton_png) - 2;

static const unsigned char resource_vxGUIRorazaPowerButton_vxGuiimagerPowerButton_2x_png[] = {
#include "vxGuiimagerPowerButton_2x.png.inc"
    0, 0 };

const char* vxGUIRorazaPowerButton::vxGuiimagerPowerButton_2x_png = (const char*) resource_vxGUIRorazaPowerButton_vxGuiimagerPowerButton_2x_png;
const int vxGUIRorazaPowerButton::vxGuiimagerPowerButton_2x_pngSize = (int) sizeof (resource_vxGUIRorazaPowerButton_vxGuiimagerPowerButton_2x_png) - 2;

vxGUIRorazaPowerButton::vxGUIRorazaPowerButton()
    : vxGUISkinnedToggle (vxGuiimagerPowerButton_png, vxGuiimagerPowerButton_pngSize, 46, 34)
{
    // The double-size strip here is 92 × 136 and replaces the normal one at pixel scales above 1.
    addDoubleSizePicture (vxGuiimagerPowerButton_2x_png, vxGuiimagerPowerButton_2x_pngSize);
}

vxGUIRorazaPowerButton::~vxGUIRorazaPowerButton() = default;
