/*
 * Embeds the left-channel input switch filmstrip at normal and double size and gives it to
 * vxGUISkinnedToggle with a 28 × 22 frame. That base decodes both copies, sizes the component and
 * draws the off or on frame. Clicking flips the base's value between 0.0 and 1.0 without notifying
 * listeners.
 */
#include "vxGUIRorazaInputSelectL.h"

// The PNG file followed by two zero bytes; the bytes are generated at build
// time from resources/vxGuiimagerInputSelectL.png.
static const unsigned char resource_vxGUIRorazaInputSelectL_vxGuiimagerInputSelectL_png[] = {
#include "vxGuiimagerInputSelectL.png.inc"
    0, 0 };

const char* vxGUIRorazaInputSelectL::vxGuiimagerInputSelectL_png = (const char*) resource_vxGUIRorazaInputSelectL_vxGuiimagerInputSelectL_png;
// Subtracting 2 removes the padding zeros: a 3000-byte PNG gives a 3002-byte array and a size of
// 3000.
const int vxGUIRorazaInputSelectL::vxGuiimagerInputSelectL_pngSize = (int) sizeof (resource_vxGUIRorazaInputSelectL_vxGuiimagerInputSelectL_png) - 2;

static const unsigned char resource_vxGUIRorazaInputSelectL_vxGuiimagerInputSelectL_2x_png[] = {
#include "vxGuiimagerInputSelectL_2x.png.inc"
    0, 0 };

const char* vxGUIRorazaInputSelectL::vxGuiimagerInputSelectL_2x_png = (const char*) resource_vxGUIRorazaInputSelectL_vxGuiimagerInputSelectL_2x_png;
const int vxGUIRorazaInputSelectL::vxGuiimagerInputSelectL_2x_pngSize = (int) sizeof (resource_vxGUIRorazaInputSelectL_vxGuiimagerInputSelectL_2x_png) - 2;

vxGUIRorazaInputSelectL::vxGUIRorazaInputSelectL()
    : vxGUISkinnedToggle (vxGuiimagerInputSelectL_png, vxGuiimagerInputSelectL_pngSize, 28, 22)
{
    // If this picture fails to decode, the base's isValid() check keeps painting the normal
    // filmstrip.
    addDoubleSizePicture (vxGuiimagerInputSelectL_2x_png, vxGuiimagerInputSelectL_2x_pngSize);
}

vxGUIRorazaInputSelectL::~vxGUIRorazaInputSelectL() = default;
