/*
 * Stores the arrow's look and length and asks for a repaint; paint() then draws from those stored
 * values only.
 */
#include "vxGUIArrowHorizontalRight.h"

vxGUIArrowHorizontalRight::vxGUIArrowHorizontalRight()
{
    setSize (135, 20);
}

vxGUIArrowHorizontalRight::~vxGUIArrowHorizontalRight() = default;

void vxGUIArrowHorizontalRight::resized()
{
}

void vxGUIArrowHorizontalRight::setArrow (int colour, float thickness)
{
    arrowColour = (juce::uint32) colour;
    arrowThickness = thickness;
    repaint();
}

void vxGUIArrowHorizontalRight::setValue (float fraction)
{
    // With width 135 and fraction 0.5 the tip lands at x = 67, as 67.5 is truncated.
    arrowLength = (int) ((float) getWidth() * fraction);
    repaint();
}

void vxGUIArrowHorizontalRight::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (arrowColour));

    const float y = (float) getHeight() * 0.5f;
    g.drawArrow ({ 0.0f, y, (float) arrowLength, y },
                 arrowThickness, 2.0f * arrowThickness, 2.0f * arrowThickness);
}
