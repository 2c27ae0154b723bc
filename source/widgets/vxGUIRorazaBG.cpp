/*
 * Embeds a normal and a double-resolution PNG in the binary and decodes both through the image
 * cache at construction. paint() fills white, then draws the finer image centred in 700 × 346 when
 * the screen has more than one physical pixel per logical pixel and that image decoded, else the
 * normal one.
 */
#include "vxGUIRorazaBG.h"

// The PNG file followed by two zero bytes; the bytes are generated at build
// time from resources/vxGuiimagerBg.png.
static const unsigned char resource_vxGUIRorazaBG_vxGuiimagerBg_png[] = {
#include "vxGuiimagerBg.png.inc"
    0, 0 };

const char* vxGUIRorazaBG::vxGuiimagerBg_png = (const char*) resource_vxGUIRorazaBG_vxGuiimagerBg_png;
// Subtracting 2 leaves out the two appended zero bytes, so the size handed to the decoder is the
// PNG's own length.
const int vxGUIRorazaBG::vxGuiimagerBg_pngSize = (int) sizeof (resource_vxGUIRorazaBG_vxGuiimagerBg_png) - 2;

static const unsigned char resource_vxGUIRorazaBG_vxGuiimagerBg_2x_png[] = {
#include "vxGuiimagerBg_2x.png.inc"
    0, 0 };

const char* vxGUIRorazaBG::vxGuiimagerBg_2x_png = (const char*) resource_vxGUIRorazaBG_vxGuiimagerBg_2x_png;
const int vxGUIRorazaBG::vxGuiimagerBg_2x_pngSize = (int) sizeof (resource_vxGUIRorazaBG_vxGuiimagerBg_2x_png) - 2;

vxGUIRorazaBG::vxGUIRorazaBG()
{
    image = juce::ImageCache::getFromMemory (vxGuiimagerBg_png, vxGuiimagerBg_pngSize);
    doubleSizeImage = juce::ImageCache::getFromMemory (vxGuiimagerBg_2x_png, vxGuiimagerBg_2x_pngSize);
    setSize (700, 346);
}

vxGUIRorazaBG::~vxGUIRorazaBG() = default;

void vxGUIRorazaBG::resized()
{
}

void vxGUIRorazaBG::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    const bool finer = g.getInternalContext().getPhysicalPixelScaleFactor() > 1.0f;
    g.drawImageWithin (finer && doubleSizeImage.isValid() ? doubleSizeImage : image, 0, 0, 700, 346,
                       juce::RectanglePlacement::centred, false);
}
