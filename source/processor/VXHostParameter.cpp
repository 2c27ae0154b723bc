/*
 * Presents one entry of the parameter table to the host and forwards every read, write and text
 * conversion to the owning processor, so this object holds no value of its own. Names and defaults
 * come from the table by index.
 */
#include "VXHostParameter.h"
#include "VXParameterTable.h"
#include "VXPluginAudioProcessor.h"

// The table's bank base name, with version hint 1, becomes the host ID; the index must lie within
// the table.
VXHostParameter::VXHostParameter (VXPluginAudioProcessor& owner, int index)
    : AudioProcessorParameterWithID (juce::ParameterID { vxparams::table[(size_t) index].bankBase, 1 },
                                     vxparams::table[(size_t) index].name),
      processor (owner),
      parameterIndex (index)
{
}

float VXHostParameter::getValue() const
{
    return processor.getLiveValue (parameterIndex);
}

void VXHostParameter::setValue (float newValue)
{
    // The value is applied only if the host notifier accepts it and the calling thread is not the
    // processor's controller-only thread.
    processor.setParameterFromHost (parameterIndex, newValue);
}

float VXHostParameter::getDefaultValue() const
{
    return vxparams::table[(size_t) parameterIndex].defaultValue;
}

juce::String VXHostParameter::getName (int maximumStringLength) const
{
    return juce::String (vxparams::table[(size_t) parameterIndex].name).substring (0, maximumStringLength);
}

juce::String VXHostParameter::getText (float value, int maximumStringLength) const
{
    return VXPluginAudioProcessor::parameterText (parameterIndex, value).substring (0, maximumStringLength);
}

float VXHostParameter::getValueForText (const juce::String& text) const
{
    return VXPluginAudioProcessor::parameterValueForText (parameterIndex, text);
}
