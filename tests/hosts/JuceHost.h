#pragma once

// Loading the built VST3 and LV2 plug-ins with the framework's own plug-in
// hosts, shared by the host test files.

#include "HostScenario.h"

#include <juce_audio_processors/juce_audio_processors.h>

#ifndef VX_VST3_BUNDLE
 #error "VX_VST3_BUNDLE must name the built VST3 bundle"
#endif

namespace vxhost
{
    inline const char* const parameterNames[] = { "Image Depth", "Shape", "Shape2", "Sweep", "Speed", "Position", "On-Off",
                                           "Left-On-Off", "Right-On-Off", "Stereo-On-Off", "Morph-On-Off",
                                           "Freeze-On-Off", "Normal-On-Off", "Strong-On-Off", "Gain", "Low Focus" };

    inline const float parameterDefaults[] = { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.6666667f, 0.0f };

    /** Loads a plug-in; prepares it at the scenario's rate and block size
        unless told not to. */
    inline std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& identifier,
                                                            bool prepare = true)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, identifier);

        if (types.isEmpty())
            return nullptr;

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], vxscenario::sampleRate, vxscenario::blockSize, error);

        if (instance != nullptr)
        {
            instance->enableAllBuses();

            if (prepare)
                instance->prepareToPlay (vxscenario::sampleRate, vxscenario::blockSize);
        }

        return instance;
    }

    /** The plug-in's own parameter (not one the format adds) by its name. */
    inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (100) == name)
                return p;

        return nullptr;
    }

    inline std::unique_ptr<juce::AudioPluginInstance> loadVst3 (bool prepare = true)
    {
        static juce::VST3PluginFormat format;
        return load (format, VX_VST3_BUNDLE, prepare);
    }
}
