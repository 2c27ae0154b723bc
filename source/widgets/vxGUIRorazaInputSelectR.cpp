/*
 * Embeds the right-channel input switch filmstrip at normal and double size for
 * vxGUISkinnedToggle, with a 28 × 22 frame over a 28 × 44 strip. The base keeps the numeric value
 * and toggle state and draws whichever frame the state selects. Registering the double-size copy
 * keeps the switch sharp on scaled-up windows.
 */
#include "vxGUIRorazaInputSelectR.h"

// The PNG file followed by two zero bytes; the bytes are generated at build
// time from resources/vxGuiimagerInputSelectR.png.
static const unsigned char resource_vxGUIRorazaInputSelectR_vxGuiimagerInputSelectR_png[] = {
#include "vxGuiimagerInputSelectR.png.inc"
    0, 0 };

const char* vxGUIRorazaInputSelectR::vxGuiimagerInputSelectR_png = (const char*) resource_vxGUIRorazaInputSelectR_vxGuiimagerInputSelectR_png;
// The two trailing zeros are counted by sizeof, so 2 is subtracted to give the PNG's own length.
const int vxGUIRorazaInputSelectR::vxGuiimagerInputSelectR_pngSize = (int) sizeof (resource_vxGUIRorazaInputSelectR_vxGuiimagerInputSelectR_png) - 2;

static const unsigned char resource_vxGUIRorazaInputSelectR_vxGuiimagerInputSelectR_2x_png[] = {
#include "vxGuiimagerInputSelectR_2x.png.inc"
    0, 0 };

const char* vxGUIRorazaInputSelectR::vxGuiimagerInputSelectR_2x_png = (const char*) resource_vxGUIRorazaInputSelectR_vxGuiimagerInputSelectR_2x_png;
const int vxGUIRorazaInputSelectR::vxGuiimagerInputSelectR_2x_pngSize = (int) sizeof (resource_vxGUIRorazaInputSelectR_vxGuiimagerInputSelectR_2x_png) - 2;

vxGUIRorazaInputSelectR::vxGUIRorazaInputSelectR()
    : vxGUISkinnedToggle (vxGuiimagerInputSelectR_png, vxGuiimagerInputSelectR_pngSize, 28, 22)
{
    // At a pixel scale above 1, the 56 × 88 picture is drawn shrunk into the 28 × 44 strip area.
    addDoubleSizePicture (vxGuiimagerInputSelectR_2x_png, vxGuiimagerInputSelectR_2x_pngSize);
}

vxGUIRorazaInputSelectR::~vxGUIRorazaInputSelectR() = default;
