#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "vxRoraza.h"

#include <memory>

/** The object a host talks to for each plug-in instance. */
class VXPluginAudioProcessor : public juce::AudioProcessor
{
public:
    VXPluginAudioProcessor();
    ~VXPluginAudioProcessor() override;

    const juce::String getName() const override { return "VX-Zavazi STR"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    int editorWidth = 700;
    int editorHeight = 346;

private:
    std::unique_ptr<vxRoraza> roraza;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXPluginAudioProcessor)
};
