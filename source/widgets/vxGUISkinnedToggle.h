#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A button drawn from a two-frame vertical filmstrip (frame 0 above: off,
    frame 1 below: on), each frame exactly the size of the component, keeping a
    numeric value of its own beside the framework's toggle state.

    The toggle state alone chooses the frame; the value is what the owner reads
    and writes. setValue() turns the state on only for exactly 1.0; clicked()
    turns a value of exactly 0.0 into (on, 1.0) and anything else, NaN included,
    into (off, 0.0). Message thread only.
*/
class vxGUISkinnedToggle : public juce::Button
{
public:
    ~vxGUISkinnedToggle() override;

    void resized() override;
    void clicked() override;
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

    double getValue() const;

    /** Stores v unchanged; the toggle state becomes on only when v == 1.0.
        Listeners are not notified; the bool is accepted and ignored. */
    void setValue (double v, bool notify);

protected:
    /** png and pngSize: a complete PNG file in memory, pngSize bytes, that must
        outlive every instance. width × frameHeight is the component size; the
        picture is width × (2 · frameHeight). */
    vxGUISkinnedToggle (const char* png, int pngSize, int width, int frameHeight);

    /** The filmstrip at twice the size (2 · width × 4 · frameHeight), drawn
        instead whenever the context's physical pixels are finer than the
        component's, so that a scaled-up window stays sharp. */
    void addDoubleSizePicture (const char* png, int pngSize);

private:
    const int frameWidth;
    const int frameHeight;
    double value = 0.0;
    juce::Image offImage;
    juce::Image onImage;
    juce::Image doubleSizeImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUISkinnedToggle)
};
