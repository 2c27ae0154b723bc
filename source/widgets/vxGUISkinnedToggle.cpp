/*
 * Implements the two-frame toggle. The constructor decodes the filmstrip and sizes the component
 * to one frame. clicked() and setValue() keep the toggle state and numeric value in step, and
 * paintButton() shifts the strip so the chosen frame covers the component. Subclasses call
 * addDoubleSizePicture() in their own constructor bodies.
 */
#include "vxGUISkinnedToggle.h"

vxGUISkinnedToggle::vxGUISkinnedToggle (const char* png, int pngSize, int width, int frameHeightToUse)
    : juce::Button (juce::String()),
      frameWidth (width),
      frameHeight (frameHeightToUse)
{
    // Both handles share one decoded picture through the image cache.
    offImage = juce::ImageCache::getFromMemory (png, pngSize);
    onImage = juce::ImageCache::getFromMemory (png, pngSize);
    // The component takes exactly one frame's size; the strip is twice as tall and is moved, not
    // clipped by size, to show a frame.
    setSize (frameWidth, frameHeight);
    value = 0.0;
}

vxGUISkinnedToggle::~vxGUISkinnedToggle() = default;

void vxGUISkinnedToggle::resized()
{
}

double vxGUISkinnedToggle::getValue() const
{
    return value;
}

void vxGUISkinnedToggle::setValue (double v, bool)
{
    // For example, setValue(0.5) stores 0.5 and shows frame 0; the next click then sets (off,
    // 0.0), so the picture changes only on a second click.
    setToggleState (v == 1.0, juce::dontSendNotification);
    value = v;
}

void vxGUISkinnedToggle::clicked()
{
    if (value == 0.0)
    {
        setToggleState (true, juce::dontSendNotification);
        value = 1.0;
    }
    else
    {
        setToggleState (false, juce::dontSendNotification);
        value = 0.0;
    }
}

void vxGUISkinnedToggle::addDoubleSizePicture (const char* png, int pngSize)
{
    doubleSizeImage = juce::ImageCache::getFromMemory (png, pngSize);
}

void vxGUISkinnedToggle::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (juce::Colours::black);

    // This branch is tested first and returns, so when it applies the offImage and onImage paths
    // are never used; the strip fills the same 2 · frameHeight rectangle, halved in size.
    if (doubleSizeImage.isValid() && g.getInternalContext().getPhysicalPixelScaleFactor() > 1.0f)
    {
        // With frameHeight 25, drawing from y −25 over 50 rows puts frame 1 on rows 0–24 of the
        // component.
        g.drawImageWithin (doubleSizeImage, 0, getToggleState() ? -frameHeight : 0, frameWidth, 2 * frameHeight,
                           juce::RectanglePlacement::centred, false);
        return;
    }

    // The filmstrip is placed so that the chosen frame covers the component:
    // one frame height up for frame 1, at the origin for frame 0.
    if (getToggleState())
        g.drawImageWithin (onImage, 0, -frameHeight, frameWidth, 2 * frameHeight,
                           juce::RectanglePlacement::centred, false);
    else
        g.drawImageWithin (offImage, 0, 0, frameWidth, 2 * frameHeight,
                           juce::RectanglePlacement::centred, false);
}
