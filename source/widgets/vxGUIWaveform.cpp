/*
 * Draws a zigzag of `lines` straight segments across the component's full width. The segments
 * alternate between waveHeight/2 below and above the vertical middle, in one colour and alpha.
 * Each setter stores its value and repaints; nothing is cached between paints.
 */
#include "vxGUIWaveform.h"

vxGUIWaveform::vxGUIWaveform()
{
    setSize (650, 94);
}

vxGUIWaveform::~vxGUIWaveform() = default;

void vxGUIWaveform::resized()
{
}

void vxGUIWaveform::setLines (int numLines)
{
    lines = numLines;
    repaint();
}

void vxGUIWaveform::setHeight (int heightInPixels)
{
    waveHeight = heightInPixels;
    repaint();
}

void vxGUIWaveform::setWaveColour (int colour, float alpha)
{
    waveColour = (juce::uint32) colour;
    waveAlpha = alpha;
    repaint();
}

void vxGUIWaveform::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (waveColour).withAlpha (waveAlpha));

    const int n = lines;
    const int w = getWidth();
    const int mid = getHeight() / 2;
    const int amp = waveHeight / 2;

    // With zero or negative lines nothing is drawn, which also keeps the divisions by n below from
    // dividing by zero.
    if (n <= 0)
        return;

    // Segment ends: x_i = i * w / n, integer product then truncating division.
    for (int i = 1; i <= n; ++i)
    {
        // For example, w 650 and n 3 give ends at 0, 216, 433 and 650. Neighbouring segments share
        // an end, and the last one always reaches w.
        const int x0 = (i - 1) * w / n;
        const int x1 = i * w / n;
        // Odd segments start below the middle and rise, because y grows downward; even ones fall
        // back, so the lines join into one zigzag.
        const int y0 = (i % 2 != 0) ? mid + amp : mid - amp;
        const int y1 = (i % 2 != 0) ? mid - amp : mid + amp;

        g.drawLine ((float) x0, (float) y0, (float) x1, (float) y1);
    }
}
