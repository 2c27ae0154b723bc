/*
 * An invisible button: nothing is painted and clicked() is empty, so clicks reach only the
 * listeners.
 */
#include "vxGUIEagle.h"

vxGUIEagle::vxGUIEagle()
    : juce::Button (juce::String())
{
    setSize (123, 40);
}

vxGUIEagle::~vxGUIEagle() = default;

void vxGUIEagle::resized()
{
}

void vxGUIEagle::clicked()
{
}

void vxGUIEagle::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (juce::Colours::transparentBlack);
}
