/*
 * Embeds an information picture at normal and double size, decodes both through the image cache in
 * the constructor, and paints one of them into 655 × 172 with no state-dependent look. The larger
 * one is chosen only when the context maps a component pixel to more than one physical pixel and
 * that picture decoded. Clicks change nothing here.
 */
#include "vxGUIRorazaInfo.h"

// The PNG file followed by two zero bytes; the bytes are generated at build
// time from resources/imagerinfo2.png.
static const unsigned char resource_vxGUIRorazaInfo_imagerinfo2_png[] = {
#include "imagerinfo2.png.inc"
    0, 0 };

const char* vxGUIRorazaInfo::imagerinfo2_png = (const char*) resource_vxGUIRorazaInfo_imagerinfo2_png;
// The array ends in two extra zeros, so the size subtracts 2 to cover only the PNG bytes.
const int vxGUIRorazaInfo::imagerinfo2_pngSize = (int) sizeof (resource_vxGUIRorazaInfo_imagerinfo2_png) - 2;

static const unsigned char resource_vxGUIRorazaInfo_imagerinfo2_2x_png[] = {
#include "imagerinfo2_2x.png.inc"
    0, 0 };

const char* vxGUIRorazaInfo::imagerinfo2_2x_png = (const char*) resource_vxGUIRorazaInfo_imagerinfo2_2x_png;
const int vxGUIRorazaInfo::imagerinfo2_2x_pngSize = (int) sizeof (resource_vxGUIRorazaInfo_imagerinfo2_2x_png) - 2;

vxGUIRorazaInfo::vxGUIRorazaInfo()
    : juce::Button (juce::String())
{
    image = juce::ImageCache::getFromMemory (imagerinfo2_png, imagerinfo2_pngSize);
    doubleSizeImage = juce::ImageCache::getFromMemory (imagerinfo2_2x_png, imagerinfo2_2x_pngSize);
    setSize (655, 172);
}

vxGUIRorazaInfo::~vxGUIRorazaInfo() = default;

void vxGUIRorazaInfo::resized()
{
}

void vxGUIRorazaInfo::clicked()
{
}

void vxGUIRorazaInfo::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (juce::Colours::black);
    // For example, a scale factor of 2.0 picks the double-size picture, while exactly 1.0 keeps
    // the normal one.
    const bool finer = g.getInternalContext().getPhysicalPixelScaleFactor() > 1.0f;
    // With onlyReduceInSize false the double-size picture is scaled down into the same 655 × 172
    // rectangle, so both choices give the same layout.
    g.drawImageWithin (finer && doubleSizeImage.isValid() ? doubleSizeImage : image, 0, 0, 655, 172,
                       juce::RectanglePlacement::centred, false);
}
