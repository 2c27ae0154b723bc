/*
 * Embeds the strong-mode switch filmstrip, normal and double size, and builds a 46 × 25
 * vxGUISkinnedToggle from it. Everything else, including decoding, drawing, the click-driven value
 * flip and setValue(), is done by the base. The double-size copy is added in the body because the
 * base constructor must have run first.
 */
#include "vxGUIRorazaStrongButton.h"

// The PNG file followed by two zero bytes; the bytes are generated at build
// time from resources/vxGuiimagerStrongButton.png.
static const unsigned char resource_vxGUIRorazaStrongButton_vxGuiimagerStrongButton_png[] = {
#include "vxGuiimagerStrongButton.png.inc"
    0, 0 };

const char* vxGUIRorazaStrongButton::vxGuiimagerStrongButton_png = (const char*) resource_vxGUIRorazaStrongButton_vxGuiimagerStrongButton_png;
// The two appended zeros are part of sizeof, so the − 2 keeps only the PNG bytes in the size.
const int vxGUIRorazaStrongButton::vxGuiimagerStrongButton_pngSize = (int) sizeof (resource_vxGUIRorazaStrongButton_vxGuiimagerStrongButton_png) - 2;

static const unsigned char resource_vxGUIRorazaStrongButton_vxGuiimagerStrongButton_2x_png[] = {
#include "vxGuiimagerStrongButton_2x.png.inc"
    0, 0 };

const char* vxGUIRorazaStrongButton::vxGuiimagerStrongButton_2x_png = (const char*) resource_vxGUIRorazaStrongButton_vxGuiimagerStrongButton_2x_png;
const int vxGUIRorazaStrongButton::vxGuiimagerStrongButton_2x_pngSize = (int) sizeof (resource_vxGUIRorazaStrongButton_vxGuiimagerStrongButton_2x_png) - 2;

vxGUIRorazaStrongButton::vxGUIRorazaStrongButton()
    : vxGUISkinnedToggle (vxGuiimagerStrongButton_png, vxGuiimagerStrongButton_pngSize, 46, 25)
{
    // paintButton() prefers this 92 × 100 strip when it decoded and the pixel scale exceeds 1.
    addDoubleSizePicture (vxGuiimagerStrongButton_2x_png, vxGuiimagerStrongButton_2x_pngSize);
}

vxGUIRorazaStrongButton::~vxGUIRorazaStrongButton() = default;
