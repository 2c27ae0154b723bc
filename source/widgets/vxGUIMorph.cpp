/*
 * Rebuilds the outline member from scratch on each paint from the stored morph value and fills it
 * with a translucent radial gradient; setMorph() only stores the value and repaints.
 */
#include "vxGUIMorph.h"

vxGUIMorph::vxGUIMorph()
{
    setSize (100, 100);
}

vxGUIMorph::~vxGUIMorph() = default;

void vxGUIMorph::resized()
{
}

void vxGUIMorph::setMorph (int morphNumber)
{
    morph = (float) morphNumber;
    repaint();
}

void vxGUIMorph::paint (juce::Graphics& g)
{
    // Single precision throughout. Axis points lie 25 + m/4 from the centre
    // (50, 50); diagonal points lie m/3 in from the nearest corner.
    const float m = morph;

    outline.clear();
    // At m = 0 the axis points sit 25 from the centre and the diagonals at the corners; at m = 60
    // the top point is (50, 10) and the top-right point (80, 20).
    outline.startNewSubPath (50.0f, 25.0f - m / 4.0f);
    outline.lineTo (100.0f - m / 3.0f, m / 3.0f);
    outline.lineTo (75.0f + m / 4.0f, 50.0f);
    outline.lineTo (100.0f - m / 3.0f, 100.0f - m / 3.0f);
    outline.lineTo (50.0f, 75.0f + m / 4.0f);
    outline.lineTo (m / 3.0f, 100.0f - m / 3.0f);
    outline.lineTo (25.0f - m / 4.0f, 50.0f);
    outline.lineTo (m / 3.0f, m / 3.0f);
    outline.closeSubPath();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb7bfc1).withAlpha (0.7f), 50.0f, 50.0f,
                                             juce::Colour (0xff3f5155).withAlpha (0.7f), 100.0f, 100.0f,
                                             true));
    g.fillPath (outline);
}
