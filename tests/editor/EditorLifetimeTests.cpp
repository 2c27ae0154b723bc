#include "EditorTestHelpers.h"

#include <vector>

using namespace vxtest;

// Hosts open and close editors many times, run several instances and release
// the framework when the last instance goes. Every child an editor creates
// must go with it; the shared look-and-feel must be the same object for every
// editor while the framework lives, and must be gone once it shuts down.
TEST (EditorLifetime, ManyEditorsOnSeveralProcessorsLeaveNothingBehind)
{
    {
        juce::ScopedJuceInitialiser_GUI gui;
        std::vector<std::unique_ptr<VXPluginAudioProcessor>> processors;

        for (int i = 0; i < 3; ++i)
            processors.push_back (std::make_unique<VXPluginAudioProcessor>());

        juce::LookAndFeel* shared = nullptr;

        for (int round = 0; round < 20; ++round)
        {
            std::vector<juce::AudioProcessorEditor*> editors;
            std::vector<juce::Component::SafePointer<juce::Component>> children;

            for (auto& p : processors)
            {
                auto* editor = p->createEditorIfNeeded();
                ASSERT_NE (editor, nullptr);
                editors.push_back (editor);

                for (auto* c : editor->getChildren())
                    children.emplace_back (c);

                dynamic_cast<VXPluginAudioProcessorEditor&> (*editor).timerCallback();
            }

            if (shared == nullptr)
                shared = VXShinyLook::getSharedIfCreated();

            EXPECT_EQ (VXShinyLook::getSharedIfCreated(), shared);
            EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);

            for (size_t i = 0; i < editors.size(); ++i)
            {
                processors[i]->editorBeingDeleted (editors[i]);
                delete editors[i];
            }

            for (auto& c : children)
                EXPECT_EQ (c.getComponent(), nullptr) << "a child outlived its editor";
        }

        // Kept for the next editor while the framework lives.
        EXPECT_EQ (VXShinyLook::getSharedIfCreated(), shared);
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);
    }

    // The framework's shutdown took it.
    EXPECT_EQ (VXShinyLook::getSharedIfCreated(), nullptr);

    // A host that loads the plug-in again gets a fresh one.
    Session again;
    again.open();
    EXPECT_NE (VXShinyLook::getSharedIfCreated(), nullptr);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), VXShinyLook::getSharedIfCreated());
}

TEST (EditorLifetime, ProcessorCreatesThisEditor)
{
    Session s;
    EXPECT_TRUE (s.processor->hasEditor());
    EXPECT_NO_THROW (s.open());
}
