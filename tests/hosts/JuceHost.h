#pragma once

// Loading the built VST3 and LV2 plug-ins with the framework's own plug-in
// hosts, shared by the host test files.

#include "HostScenario.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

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

   #if JUCE_PLUGINHOST_LV2
    /** Has the given LV2 host search the build's LV2 folder. The framework's
        LV2 host first loads every bundle in ~/.lv2 and in the system's LV2
        folders, and lilv keeps the first copy of a plug-in it finds: with
        another copy of this plug-in there, the test fails here, naming it,
        instead of testing that copy. (The tests' HOME is a folder of the
        build tree; a system-wide install can still be in the way.) */
    inline bool searchBuildsLv2Folder (juce::LV2PluginFormat& format)
    {
        const juce::File buildFolder (VX_LV2_FOLDER);
        const auto defaults = format.getDefaultLocationsToSearch();

        for (int i = 0; i < defaults.getNumPaths(); ++i)
        {
            for (const auto& bundle : defaults[i].findChildFiles (juce::File::findDirectories, false, "*.lv2"))
            {
                if (bundle == buildFolder.getChildFile (bundle.getFileName()))
                    continue;

                if (bundle.getChildFile ("manifest.ttl").loadFileAsString().contains ("<" VX_LV2_URI ">"))
                {
                    ADD_FAILURE() << "the LV2 host would load " << bundle.getFullPathName()
                                  << ", another copy of this plug-in, instead of the build's";
                    return false;
                }
            }
        }

        format.searchPathsForPlugins (juce::FileSearchPath (VX_LV2_FOLDER), true, false);
        return true;
    }

    /** The plug-in from the build's LV2 bundle, through the given host. */
    inline std::unique_ptr<juce::AudioPluginInstance> loadLv2 (juce::LV2PluginFormat& format, bool prepare = true)
    {
        if (! searchBuildsLv2Folder (format))
            return nullptr;

        return load (format, VX_LV2_URI, prepare);
    }
   #endif
}
