/*
 * Embeds the morph switch filmstrip, normal and double size, and builds a 46 × 25
 * vxGUISkinnedToggle from it. Painting, value keeping and click handling all live in that base;
 * this class only supplies the pictures and frame size. The double-size copy is attached after the
 * base constructor has run.
 */
#include "vxGUIRorazaMorphButton.h"

// The PNG file followed by two zero bytes; the bytes are generated at build
// time from resources/vxGuiimagerMorphButton.png.
static const unsigned char resource_vxGUIRorazaMorphButton_vxGuiimagerMorphButton_png[] = {
#include "vxGuiimagerMorphButton.png.inc"
    0, 0 };

const char* vxGUIRorazaMorphButton::vxGuiimagerMorphButton_png = (const char*) resource_vxGUIRorazaMorphButton_vxGuiimagerMorphButton_png;
// sizeof includes the appended zero pair, hence the − 2; a 500-byte file yields a size of 500.
const int vxGUIRorazaMorphButton::vxGuiimagerMorphButton_pngSize = (int) sizeof (resource_vxGUIRorazaMorphButton_vxGuiimagerMorphButton_png) - 2;

static const unsigned char resource_vxGUIRorazaMorphButton_vxGuiimagerMorphButton_2x_png[] = {
#include "vxGuiimagerMorphButton_2x.png.inc"
    0, 0 };

const char* vxGUIRorazaMorphButton::vxGuiimagerMorphButton_2x_png = (const char*) resource_vxGUIRorazaMorphButton_vxGuiimagerMorphButton_2x_png;
const int vxGUIRorazaMorphButton::vxGuiimagerMorphButton_2x_pngSize = (int) sizeof (resource_vxGUIRorazaMorphButton_vxGuiimagerMorphButton_2x_png) - 2;

vxGUIRorazaMorphButton::vxGUIRorazaMorphButton()
    : vxGUISkinnedToggle (vxGuiimagerMorphButton_png, vxGuiimagerMorphButton_pngSize, 46, 25)
{
    // The base draws this 92 × 100 strip instead of the normal one when physical pixels are finer
    // than component pixels.
    addDoubleSizePicture (vxGuiimagerMorphButton_2x_png, vxGuiimagerMorphButton_2x_pngSize);
}

vxGUIRorazaMorphButton::~vxGUIRorazaMorphButton() = default;
