#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <optional>
#include <vector>

/**
    What an AudioUnit host sees of the processor, where the AudioUnit
    platform does not exist: a small stand-in for the framework's AudioUnit
    adapter that drives the processor the same way.

    - State: saved under "jucePluginState" from the current program's state,
      only when that is not empty; restored from a non-empty entry.
    - Factory presets: one per program, 0..127, named by the program's name
      ("Untitled" for an empty one); choosing preset n selects program n,
      numbers of 128 or more are refused.
    - Parameters: global, 0..1, named by the processor; the default is the
      parameter's own default.
*/
class AudioUnitAdapter
{
public:
    using ClassInfo = std::map<juce::String, juce::MemoryBlock>;

    struct ParameterInfo
    {
        juce::String name;
        float minValue, maxValue, defaultValue;
    };

    struct Preset
    {
        int number;
        juce::String name;
    };

    static constexpr int noErr = 0;
    static constexpr int invalidPropertyValue = -10851; // kAudioUnitErr_InvalidPropertyValue

    explicit AudioUnitAdapter (juce::AudioProcessor& processorToUse) : processor (processorToUse) {}

    void saveState (ClassInfo& classInfo)
    {
        juce::MemoryBlock state;
        processor.getCurrentProgramStateInformation (state);

        if (state.getSize() > 0)
            classInfo["jucePluginState"] = state;
    }

    void restoreState (const ClassInfo& classInfo)
    {
        const auto it = classInfo.find ("jucePluginState");

        if (it != classInfo.end() && it->second.getSize() > 0)
            processor.setCurrentProgramStateInformation (it->second.getData(), (int) it->second.getSize());
    }

    std::vector<Preset> factoryPresets()
    {
        std::vector<Preset> presets;

        for (int n = 0; n < processor.getNumPrograms(); ++n)
        {
            auto name = processor.getProgramName (n);
            presets.push_back ({ n, name.isEmpty() ? juce::String ("Untitled") : name });
        }

        return presets;
    }

    int choosePreset (int number)
    {
        if (number < 0 || number >= processor.getNumPrograms())
            return invalidPropertyValue;

        processor.setCurrentProgram (number);
        return noErr;
    }

    std::vector<ParameterInfo> parameters()
    {
        std::vector<ParameterInfo> result;

        for (auto* p : processor.getParameters())
            result.push_back ({ p->getName (52), 0.0f, 1.0f, p->getDefaultValue() });

        return result;
    }

    float getParameter (int index)                 { return processor.getParameters()[index]->getValue(); }
    void setParameter (int index, float value)     { processor.getParameters()[index]->setValue (value); }

private:
    juce::AudioProcessor& processor;
};
