#include "VXPluginAudioProcessor.h"
#include "editor/VXPluginAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

// The audio thread processes, a host thread automates parameters and selects
// programs, and the message thread refreshes the editor (with the analysis
// view open, so the meter's ring and the gain curves' hand-over run too) and
// clicks and drags its controls, all at once for a few seconds. The output
// must stay finite.
TEST (Threads, AudioHostAndEditorAtOnce)
{
    VXPluginAudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    std::unique_ptr<juce::AudioProcessorEditor> editorHolder (processor.createEditor());
    auto* editor = dynamic_cast<VXPluginAudioProcessorEditor*> (editorHolder.get());
    ASSERT_NE (editor, nullptr);

    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };
    std::atomic<int> audioBlocks { 0 }, hostChanges { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        std::mt19937 rng (1u);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, noise (rng));

            if (audioBlocks % 50 == 49)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);

            if (! std::isfinite (buffer.getSample (0, 255)) || ! std::isfinite (buffer.getSample (1, 255)))
                finite = false;

            ++audioBlocks;
        }
    });

    std::thread host ([&]
    {
        std::mt19937 rng (2u);
        std::uniform_real_distribution<float> value (0.0f, 1.0f);
        auto& parameters = processor.getParameters();

        while (running)
        {
            const auto index = (int) (rng() % vxparams::numParameters);
            parameters[index]->setValue (index == vxparams::onOff ? 1.0f : value (rng));

            if (rng() % 64 == 0)
                processor.setCurrentProgram ((int) (rng() % 128));

            ++hostChanges;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    // The analysis view listens: the audio thread feeds the meter and
    // publishes the gain curves, the message thread takes both.
    editor->showAnalysis (true);

    // The message thread: the 50 ms refresh and the analysis view's, plus
    // clicks and drags.
    std::mt19937 rng (3u);
    // At least 3 s and 100 refreshes: under the thread sanitizer a refresh
    // that measures a ring's worth of frames takes tens of milliseconds.
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds (3);
    const auto limit = start + std::chrono::seconds (60);
    int refreshes = 0;

    while (std::chrono::steady_clock::now() < end || (refreshes <= 100 && std::chrono::steady_clock::now() < limit))
    {
        editor->timerCallback();
        editor->getAnalysisView().refresh();
        ++refreshes;

        for (auto* child : editor->getChildren())
        {
            if (rng() % 8 != 0 || ! child->isVisible())
                continue;

            if (auto* button = dynamic_cast<juce::Button*> (child))
            {
                button->setToggleState (! button->getToggleState(), juce::dontSendNotification);
                editor->buttonClicked (button);
            }
            else if (auto* slider = dynamic_cast<juce::Slider*> (child))
            {
                slider->setValue (slider->getMinimum() + (slider->getMaximum() - slider->getMinimum()) * (double) (rng() % 1000) / 1000.0,
                                  juce::sendNotificationSync);
            }
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    running = false;
    audio.join();
    host.join();

    EXPECT_TRUE (finite);
    EXPECT_GT (audioBlocks.load(), 100);
    EXPECT_GT (hostChanges.load(), 100);
    EXPECT_GT (refreshes, 100);
    EXPECT_NE (editor->getAnalysisView().shownCurveSerial(), 0u);
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
