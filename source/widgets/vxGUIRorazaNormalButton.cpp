/*
 * Embeds the normal-mode switch filmstrip in two sizes and builds a 46 × 25 vxGUISkinnedToggle
 * from it. The base decodes the strips, sets the component size and paints the frame matching its
 * toggle state. A click flips the stored value between 0.0 and 1.0 with the state, and no
 * notification is sent.
 */
#include "vxGUIRorazaNormalButton.h"

// The PNG file followed by two zero bytes; the bytes are generated at build
// time from resources/vxGuiimagerNormalButton.png.
static const unsigned char resource_vxGUIRorazaNormalButton_vxGuiimagerNormalButton_png[] = {
#include "vxGuiimagerNormalButton.png.inc"
    0, 0 };

const char* vxGUIRorazaNormalButton::vxGuiimagerNormalButton_png = (const char*) resource_vxGUIRorazaNormalButton_vxGuiimagerNormalButton_png;
// The array holds the PNG plus two zeros; the − 2 leaves the exact PNG length passed to the
// decoder.
const int vxGUIRorazaNormalButton::vxGuiimagerNormalButton_pngSize = (int) sizeof (resource_vxGUIRorazaNormalButton_vxGuiimagerNormalButton_png) - 2;

static const unsigned char resource_vxGUIRorazaNormalButton_vxGuiimagerNormalButton_2x_png[] = {
#include "vxGuiimagerNormalButton_2x.png.inc"
    0, 0 };

const char* vxGUIRorazaNormalButton::vxGuiimagerNormalButton_2x_png = (const char*) resource_vxGUIRorazaNormalButton_vxGuiimagerNormalButton_2x_png;
const int vxGUIRorazaNormalButton::vxGuiimagerNormalButton_2x_pngSize = (int) sizeof (resource_vxGUIRorazaNormalButton_vxGuiimagerNormalButton_2x_png) - 2;

vxGUIRorazaNormalButton::vxGUIRorazaNormalButton()
    : vxGUISkinnedToggle (vxGuiimagerNormalButton_png, vxGuiimagerNormalButton_pngSize, 46, 25)
{
    // Adds the 92 × 100 strip; should it fail to decode, the normal one is still drawn.
    addDoubleSizePicture (vxGuiimagerNormalButton_2x_png, vxGuiimagerNormalButton_2x_pngSize);
}

vxGUIRorazaNormalButton::~vxGUIRorazaNormalButton() = default;
