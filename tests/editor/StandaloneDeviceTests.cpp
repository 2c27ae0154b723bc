// The standalone application's audio device types: the framework's device
// manager as the shared code builds it, which is the one the standalone runs.
// The types are made, not scanned: no device is opened and no JACK library
// loaded.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

TEST (StandaloneDevices, JackIsOfferedBesideAlsa)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::AudioDeviceManager devices;
    juce::OwnedArray<juce::AudioIODeviceType> types;
    devices.createAudioDeviceTypes (types);
    juce::StringArray names;

    for (auto* type : types)
        names.add (type->getTypeName());

   #if JUCE_LINUX
    for (const auto* expected : { "ALSA", "JACK" })
        EXPECT_TRUE (names.contains (expected)) << expected << " is not among: " << names.joinIntoString (", ");
   #else
    EXPECT_FALSE (names.isEmpty());
   #endif
}
