#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The window's bar slider: a framework slider whose readout can be in a real
    unit, whose text entry leaves the value alone when the text is not a
    number, and whose arrow keys nudge it (Shift for fine steps).

    Typed text: a number alone, or followed by the readout's unit, is read in
    the readout's unit; a number followed by "%" is the slider's own value.
*/
class VXValueSlider : public juce::Slider
{
public:
    explicit VXValueSlider (const juce::String& name);

    /** The readout for a value, unit included; unset: the framework's text. */
    std::function<juce::String (double)> readout;

    /** The slider value for a number typed in the readout's unit; unset: the
        number is the slider's value. */
    std::function<double (double)> fromReadout;

    /** Arrow-key steps: plain and with Shift. */
    void setKeySteps (double normal, double fine) noexcept { normalStep = normal; fineStep = fine; }

    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    double normalStep = 1.0, fineStep = 0.1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXValueSlider)
};
