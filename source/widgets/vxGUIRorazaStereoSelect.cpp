/*
 * Embeds the stereo input switch filmstrip in two sizes and makes it a 10 × 13 vxGUISkinnedToggle,
 * the smallest of these switches. The base paints frame 0 or 1 of the 10 × 26 strip by toggle
 * state and keeps the value that clicks flip between 0.0 and 1.0.
 */
#include "vxGUIRorazaStereoSelect.h"

// The PNG file followed by two zero bytes; the bytes are generated at build
// time from resources/vxGuiimagerStereoSelect.png.
static const unsigned char resource_vxGUIRorazaStereoSelect_vxGuiimagerStereoSelect_png[] = {
#include "vxGuiimagerStereoSelect.png.inc"
    0, 0 };

const char* vxGUIRorazaStereoSelect::vxGuiimagerStereoSelect_png = (const char*) resource_vxGUIRorazaStereoSelect_vxGuiimagerStereoSelect_png;
// Subtracting 2 drops the padding zeros: a 400-byte PNG gives a 402-byte array and a size of 400.
const int vxGUIRorazaStereoSelect::vxGuiimagerStereoSelect_pngSize = (int) sizeof (resource_vxGUIRorazaStereoSelect_vxGuiimagerStereoSelect_png) - 2;

static const unsigned char resource_vxGUIRorazaStereoSelect_vxGuiimagerStereoSelect_2x_png[] = {
#include "vxGuiimagerStereoSelect_2x.png.inc"
    0, 0 };

const char* vxGUIRorazaStereoSelect::vxGuiimagerStereoSelect_2x_png = (const char*) resource_vxGUIRorazaStereoSelect_vxGuiimagerStereoSelect_2x_png;
const int vxGUIRorazaStereoSelect::vxGuiimagerStereoSelect_2x_pngSize = (int) sizeof (resource_vxGUIRorazaStereoSelect_vxGuiimagerStereoSelect_2x_png) - 2;

vxGUIRorazaStereoSelect::vxGUIRorazaStereoSelect()
    : vxGUISkinnedToggle (vxGuiimagerStereoSelect_png, vxGuiimagerStereoSelect_pngSize, 10, 13)
{
    // At this small size the 20 × 52 double-size strip matters most on scaled-up windows, where
    // the normal strip would be enlarged.
    addDoubleSizePicture (vxGuiimagerStereoSelect_2x_png, vxGuiimagerStereoSelect_2x_pngSize);
}

vxGUIRorazaStereoSelect::~vxGUIRorazaStereoSelect() = default;
