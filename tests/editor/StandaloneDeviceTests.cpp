// The standalone application's audio device types: the framework's device
// manager as the shared code builds it, which is the one the standalone runs.

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

TEST (StandaloneDevices, JackIsOfferedBesideAlsa)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::AudioDeviceManager devices;
    juce::StringArray types;

    for (auto* type : devices.getAvailableDeviceTypes())
        types.add (type->getTypeName());

   #if JUCE_LINUX
    for (const auto* expected : { "ALSA", "JACK" })
        EXPECT_TRUE (types.contains (expected)) << expected << " is not among: " << types.joinIntoString (", ");
   #else
    EXPECT_FALSE (types.isEmpty());
   #endif
}
