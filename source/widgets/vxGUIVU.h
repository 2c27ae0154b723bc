#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>

/** Two horizontal level bars, left channel in rows 0–6, right channel in rows
    12–18, each up to 66 pixels long, on a logarithmic scale with hold and fall:
    a new peak shows at once, then during the next vuDelay updates the bar
    moves in equal integer steps from the peak toward the current level, after
    which it follows the level until the next peak. Draws no background.
    66 × 20 at construction. Message thread only. */
class vxGUIVU : public juce::Component
{
public:
    vxGUIVU();
    ~vxGUIVU() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** One update of the upper (left) bar with a sample amplitude. */
    void setLeft (float amplitude);

    /** One update of the lower (right) bar with a sample amplitude. */
    void setRight (float amplitude);

    /** Colours are ARGB, drawn with the given alphas at the left and right ends. */
    void setColorGradient (int startColour, int endColour, float startAlpha, float endAlpha);

    /** Length of a fall in updates; must be at least 1 while a fall runs.
        Does not repaint. */
    void setVUDelay (int numUpdates);

    /** Bar length in pixels for an amplitude:
        int (0.66f · (20 · ln (|a| / 0.775f) + 90)), the quotient in single
        precision, the rest in double, truncated toward zero. 0.775 gives 59,
        1.0 gives 62, 0.01 gives 1. Amplitude 0 and NaN have no finite
        logarithm and give emptyLength, below every other length; an infinite
        quotient gives 1 << 20 (finite non-zero floats stay within ±1400). */
    static int lengthForAmplitude (float amplitude);

    static constexpr int emptyLength = std::numeric_limits<int>::min();

private:
    struct Bar
    {
        int shown = 0;
        int peak = 0;
        int hold = 0;
    };

    void update (Bar&, float amplitude);

    Bar left, right;
    int vuDelay = 50;
    juce::uint32 startColour = 0xff888888;
    juce::uint32 endColour = 0xffffffff;
    float startAlpha = 0.25f;
    float endAlpha = 0.35f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUIVU)
};
