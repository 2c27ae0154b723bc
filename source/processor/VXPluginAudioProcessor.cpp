#include "VXPluginAudioProcessor.h"

VXPluginAudioProcessor::VXPluginAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      roraza (std::make_unique<vxRoraza> (1024, 512))
{
}

VXPluginAudioProcessor::~VXPluginAudioProcessor() = default;

void VXPluginAudioProcessor::prepareToPlay (double sampleRate, int)
{
    vxEffect::setSampleRate ((float) sampleRate);
}

void VXPluginAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VXPluginAudioProcessor();
}
