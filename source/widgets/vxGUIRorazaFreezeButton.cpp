/*
 * Embeds the freeze switch's filmstrip at normal and double size and hands both to
 * vxGUISkinnedToggle. The base decodes them, sizes the component to one 46 × 25 frame and draws
 * frame 0 or 1 according to the toggle state. The base constructor runs first, so the double-size
 * picture can only be added in the body.
 */
#include "vxGUIRorazaFreezeButton.h"

// The PNG file followed by two zero bytes; the bytes are generated at build
// time from resources/vxGuiimagerFreezeButton.png.
static const unsigned char resource_vxGUIRorazaFreezeButton_vxGuiimagerFreezeButton_png[] = {
#include "vxGuiimagerFreezeButton.png.inc"
    0, 0 };

const char* vxGUIRorazaFreezeButton::vxGuiimagerFreezeButton_png = (const char*) resource_vxGUIRorazaFreezeButton_vxGuiimagerFreezeButton_png;
// sizeof counts the two appended zeros, hence the − 2: a 1000-byte PNG gives a 1002-byte array and
// a size of 1000.
const int vxGUIRorazaFreezeButton::vxGuiimagerFreezeButton_pngSize = (int) sizeof (resource_vxGUIRorazaFreezeButton_vxGuiimagerFreezeButton_png) - 2;

static const unsigned char resource_vxGUIRorazaFreezeButton_vxGuiimagerFreezeButton_2x_png[] = {
#include "vxGuiimagerFreezeButton_2x.png.inc"
    0, 0 };

const char* vxGUIRorazaFreezeButton::vxGuiimagerFreezeButton_2x_png = (const char*) resource_vxGUIRorazaFreezeButton_vxGuiimagerFreezeButton_2x_png;
const int vxGUIRorazaFreezeButton::vxGuiimagerFreezeButton_2x_pngSize = (int) sizeof (resource_vxGUIRorazaFreezeButton_vxGuiimagerFreezeButton_2x_png) - 2;

vxGUIRorazaFreezeButton::vxGUIRorazaFreezeButton()
    : vxGUISkinnedToggle (vxGuiimagerFreezeButton_png, vxGuiimagerFreezeButton_pngSize, 46, 25)
{
    // Without this call the switch draws only the normal filmstrip, even where physical pixels are
    // finer.
    addDoubleSizePicture (vxGuiimagerFreezeButton_2x_png, vxGuiimagerFreezeButton_2x_pngSize);
}

vxGUIRorazaFreezeButton::~vxGUIRorazaFreezeButton() = default;
