#include "vxGUIRorazaFreezeButton.h"

// The PNG file followed by two zero bytes; the bytes are generated at build
// time from resources/vxGuiimagerFreezeButton.png.
static const unsigned char resource_vxGUIRorazaFreezeButton_vxGuiimagerFreezeButton_png[] = {
#include "vxGuiimagerFreezeButton.png.inc"
    0, 0 };

const char* vxGUIRorazaFreezeButton::vxGuiimagerFreezeButton_png = (const char*) resource_vxGUIRorazaFreezeButton_vxGuiimagerFreezeButton_png;
const int vxGUIRorazaFreezeButton::vxGuiimagerFreezeButton_pngSize = (int) sizeof (resource_vxGUIRorazaFreezeButton_vxGuiimagerFreezeButton_png) - 2;

vxGUIRorazaFreezeButton::vxGUIRorazaFreezeButton()
    : vxGUISkinnedToggle (vxGuiimagerFreezeButton_png, vxGuiimagerFreezeButton_pngSize, 46, 25)
{
}

vxGUIRorazaFreezeButton::~vxGUIRorazaFreezeButton() = default;
