#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VXPluginAudioProcessor;

/** What a host sees of one of the sixteen parameters. It holds no value of
    its own: reads and writes go to the processor's indexed parameter
    operations, so the host, the editor and the state readers all work on the
    processor's live values. The ID is the parameter's bank attribute base
    name, stable across versions so saved host automation keeps working. */
class VXHostParameter : public juce::AudioProcessorParameterWithID
{
public:
    VXHostParameter (VXPluginAudioProcessor& owner, int index);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getText (float value, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isAutomatable() const override { return true; }

private:
    VXPluginAudioProcessor& processor;
    const int parameterIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXHostParameter)
};
