#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vxtest
{
/** The component painted on its own into a transparent ARGB image of its size. */
inline juce::Image paint (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

inline int alphaAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getAlpha();
}

/** True when no pixel of the image has any coverage. */
inline bool isEmpty (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (alphaAt (image, x, y) != 0)
                return false;

    return true;
}
} // namespace vxtest
