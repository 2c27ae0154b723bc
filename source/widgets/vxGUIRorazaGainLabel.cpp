/*
 * Embeds the Sweep/Gain caption filmstrip at normal and double size and passes it to
 * vxGUISkinnedToggle with a 54 × 15 frame, so the base's toggle state alone decides which caption
 * is drawn. The double-size copy is attached after the base constructor has sized the component.
 */
#include "vxGUIRorazaGainLabel.h"

// The PNG file followed by two zero bytes; the bytes are generated at build
// time from resources/vxGUIRorazaGainLabel.png.
static const unsigned char resource_vxGUIRorazaGainLabel_vxGUIRorazaGainLabel_png[] = {
#include "vxGUIRorazaGainLabel.png.inc"
    0, 0 };

const char* vxGUIRorazaGainLabel::vxGUIRorazaGainLabel_png = (const char*) resource_vxGUIRorazaGainLabel_vxGUIRorazaGainLabel_png;
// The − 2 drops the two zeros appended after the PNG, leaving exactly the file's byte count for
// the decoder.
const int vxGUIRorazaGainLabel::vxGUIRorazaGainLabel_pngSize = (int) sizeof (resource_vxGUIRorazaGainLabel_vxGUIRorazaGainLabel_png) - 2;

static const unsigned char resource_vxGUIRorazaGainLabel_vxGUIRorazaGainLabel_2x_png[] = {
#include "vxGUIRorazaGainLabel_2x.png.inc"
    0, 0 };

const char* vxGUIRorazaGainLabel::vxGUIRorazaGainLabel_2x_png = (const char*) resource_vxGUIRorazaGainLabel_vxGUIRorazaGainLabel_2x_png;
const int vxGUIRorazaGainLabel::vxGUIRorazaGainLabel_2x_pngSize = (int) sizeof (resource_vxGUIRorazaGainLabel_vxGUIRorazaGainLabel_2x_png) - 2;

vxGUIRorazaGainLabel::vxGUIRorazaGainLabel()
    : vxGUISkinnedToggle (vxGUIRorazaGainLabel_png, vxGUIRorazaGainLabel_pngSize, 54, 15)
{
    // Lets paintButton() switch to the 108 × 60 picture whenever the context's physical pixel
    // scale exceeds 1.
    addDoubleSizePicture (vxGUIRorazaGainLabel_2x_png, vxGUIRorazaGainLabel_2x_pngSize);
}

vxGUIRorazaGainLabel::~vxGUIRorazaGainLabel() = default;
