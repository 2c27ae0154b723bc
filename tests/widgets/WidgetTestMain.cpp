#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// The framework's GUI support for every test; no display is needed, widgets
// are painted into images with the software renderer.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
