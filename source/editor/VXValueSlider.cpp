/*
 * Overrides the framework slider's text conversion and arrow keys: text goes through the optional
 * readout and fromReadout functions, text that does not parse keeps the current value, and arrow
 * keys step by the amounts set with setKeySteps.
 */
#include "VXValueSlider.h"
#include "VXReadouts.h"

VXValueSlider::VXValueSlider (const juce::String& name)
    : juce::Slider (name)
{
    // Without focus the arrow keys never reach keyPressed.
    setWantsKeyboardFocus (true);
}

juce::String VXValueSlider::getTextFromValue (double value)
{
    if (readout != nullptr)
        return readout (value);

    return juce::Slider::getTextFromValue (value);
}

double VXValueSlider::getValueFromText (const juce::String& text)
{
    double number = 0.0;
    juce::String rest;

    // A readout that names its lowest value in words ("Off") takes the word.
    if (readout != nullptr && text.trim().equalsIgnoreCase (readout (getMinimum()).trim()))
        return getMinimum();

    if (! vxreadout::parseNumber (text, number, rest))
        return getValue();

    if (rest.startsWithChar ('%') || fromReadout == nullptr)
        return number;

    return fromReadout (number);
}

bool VXValueSlider::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Returning false passes modified keys on to other key handlers.
    if (mods.isCommandDown() || mods.isAltDown() || mods.isCtrlDown())
        return false;

    const double step = mods.isShiftDown() ? fineStep : normalStep;
    double change = 0.0;

    if (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::rightKey))
        change = step;
    else if (key.isKeyCode (juce::KeyPress::downKey) || key.isKeyCode (juce::KeyPress::leftKey))
        change = -step;
    else
        return juce::Slider::keyPressed (key);

    // The framework's setValue keeps the result inside the slider's range, and listeners are
    // notified before this returns.
    setValue (getValue() + change, juce::sendNotificationSync);
    return true;
}
