/*
 * Shows a version string in a child label created in the constructor and owned through a
 * unique_ptr; setVersion() replaces its text.
 */
#include "vxGUIPluginVersion.h"

vxGUIPluginVersion::vxGUIPluginVersion()
{
    // The label shows "R1.0.0" until setVersion() is called.
    label = std::make_unique<juce::Label> ("new label", "R1.0.0");
    label->setFont (juce::Font ("Verdana", 16.6f, juce::Font::plain));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    label->setColour (juce::Label::textColourId, juce::Colour (0xfffbfbfb));
    addAndMakeVisible (label.get());
    label->setBounds (0, 0, 80, 20);

    setSize (80, 20);
}

vxGUIPluginVersion::~vxGUIPluginVersion()
{
    // Resetting here deletes the label before the Component base destructor runs.
    label.reset();
}

void vxGUIPluginVersion::paint (juce::Graphics&)
{
}

void vxGUIPluginVersion::resized()
{
    label->setBounds (0, 0, 80, 20);
}

void vxGUIPluginVersion::setVersion (juce::String version)
{
    label->setText (version, juce::dontSendNotification);
}
