/*
 * Turns amplitudes into bar lengths and keeps, per bar, the shown length, the last peak and a
 * countdown of remaining fall updates. setLeft and setRight both go through update(), which
 * advances that state one step and repaints. paint() draws both bars with one horizontal gradient,
 * clamped to 0–66 pixels. Because each call is one step, the fall speed follows the caller's
 * update rate.
 */
#include "vxGUIVU.h"

#include <cmath>
#include <cstdint>

vxGUIVU::vxGUIVU()
{
    setSize (66, 20);
}

vxGUIVU::~vxGUIVU() = default;

void vxGUIVU::resized()
{
}

int vxGUIVU::lengthForAmplitude (float amplitude)
{
    const float ratio = std::abs (amplitude) / 0.775f;

    // The negated test catches both 0 and NaN, since NaN compares false with everything.
    if (! (ratio > 0.0f))
        return emptyLength;

    const double length = (20.0 * std::log ((double) ratio) + 90.0) * (double) 0.66f;
    constexpr double limit = (double) (1 << 20);

    // Clamping before the int cast avoids converting an infinite double, which would be undefined.
    return (int) juce::jlimit (-limit, limit, length);
}

void vxGUIVU::update (Bar& bar, float amplitude)
{
    const int target = lengthForAmplitude (amplitude);

    // A target equal to the current peak does not restart the hold; it takes the branches below,
    // where the step is 0 and the bar stays at the peak.
    if (target > bar.peak)
    {
        bar.shown = target;
        bar.hold = vuDelay;
        bar.peak = target;
    }
    else if (bar.hold <= 0)
    {
        // When the hold has run out, the peak tracks the level directly, so any later rise counts
        // as a new peak.
        bar.peak = target;
        bar.shown = target;
    }
    else
    {
        --bar.hold;

        // shown = peak - ((vuDelay - hold) * (peak - target)) / vuDelay, the
        // division truncating toward zero. The peak of a running fall is
        // never emptyLength; an empty target empties the bar at once.
        if (target == emptyLength)
        {
            bar.shown = emptyLength;
        }
        else
        {
            // For example, with vuDelay 50, peak 59 and target 1, the first fall update gives hold
            // 49, step 1·58/50 = 1, shown 58. At hold 0, step is 58 and shown is 1. The 64-bit
            // product avoids int overflow for lengths near ±1 << 20.
            const auto step = (std::int64_t) (vuDelay - bar.hold) * ((std::int64_t) bar.peak - target) / vuDelay;
            bar.shown = (int) (bar.peak - step);
        }
    }

    repaint();
}

void vxGUIVU::setLeft (float amplitude)
{
    update (left, amplitude);
}

void vxGUIVU::setRight (float amplitude)
{
    update (right, amplitude);
}

void vxGUIVU::setColorGradient (int startColourToUse, int endColourToUse, float startAlphaToUse, float endAlphaToUse)
{
    startColour = (juce::uint32) startColourToUse;
    endColour = (juce::uint32) endColourToUse;
    startAlpha = startAlphaToUse;
    endAlpha = endAlphaToUse;
    repaint();
}

void vxGUIVU::setVUDelay (int numUpdates)
{
    vuDelay = numUpdates;
}

void vxGUIVU::paint (juce::Graphics& g)
{
    // The gradient runs from x 0 to 66 at a fixed y, so colour depends only on x and both bars
    // share it.
    g.setGradientFill (juce::ColourGradient (juce::Colour (startColour).withAlpha (startAlpha), 0.0f, 8.0f,
                                             juce::Colour (endColour).withAlpha (endAlpha), 66.0f, 8.0f,
                                             false));

    // The clamp makes negative lengths (quiet input or emptyLength) draw nothing and stops long
    // bars at the right edge.
    g.fillRect (0, 0, juce::jlimit (0, 66, left.shown), 7);
    g.fillRect (0, 12, juce::jlimit (0, 66, right.shown), 7);
}
