#pragma once

#include "VXPluginAudioProcessor.h"
#include "editor/VXPluginAudioProcessorEditor.h"
#include "editor/VXShinyLook.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace vxtest
{
/** The editor's children in creation order, which is their z order. */
enum Child
{
    background, eagle, shapeWaveform, shape2Waveform, sweepArrow, morphDisplay,
    power, inputLeft, inputRight, stereo, morph, freeze, normal, strong, gainLabel,
    shapeSlider, depthSlider, sweepSlider, gainSlider, shape2Slider, speedSlider, positionSlider,
    infoPanel, pluginVersion, inputMeter, outputMeter,
    numChildren
};

/** Everything the processor tells its host, in order, as text: "b7" for a
    gesture begin on parameter 7, "7=1" for a new value, "e7" for the end,
    "changed" for any other notice. Two thirds reads "2/3". */
struct HostLog : juce::AudioProcessorListener
{
    juce::StringArray events;

    static juce::String valueText (float v)
    {
        if (v == 2.0f / 3.0f)
            return "2/3";

        return v == (float) (int) v ? juce::String ((int) v) : juce::String (v);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float v) override { events.add (juce::String (i) + "=" + valueText (v)); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override                 { events.add ("changed"); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override            { events.add ("b" + juce::String (i)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override              { events.add ("e" + juce::String (i)); }

    juce::String take()
    {
        auto text = events.joinIntoString (" ");
        events.clear();
        return text;
    }
};

/** The framework's GUI support, one processor without a factory bank, a
    listener standing in for the host and at most one open editor. The
    editor's own timer is stopped unless asked for, so that tests run the
    refresh themselves with tick(). */
struct Session
{
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<VXPluginAudioProcessor> processor = std::make_unique<VXPluginAudioProcessor>();
    HostLog host;
    VXPluginAudioProcessorEditor* editor = nullptr;

    Session()
    {
        processor->addListener (&host);
        // A new instance tells its host every value once; the log starts after.
        processor->getHostNotifier().flush();
        host.take();
    }

    ~Session()
    {
        close();
        processor->removeListener (&host);
    }

    /** What a host does to a parameter: the value, no notification. */
    void hostSets (int index, float value) { processor->getParameters()[index]->setValue (value); }
    float value (int index) const          { return processor->getLiveValue (index); }

    VXPluginAudioProcessorEditor& open (bool keepTimerRunning = false)
    {
        close();
        editor = dynamic_cast<VXPluginAudioProcessorEditor*> (processor->createEditorIfNeeded());

        if (editor == nullptr)
            throw std::runtime_error ("createEditor did not make a VXPluginAudioProcessorEditor");

        if (! keepTimerRunning)
            editor->stopTimer();

        return *editor;
    }

    void close()
    {
        if (editor == nullptr)
            return;

        processor->editorBeingDeleted (editor);
        delete editor;
        editor = nullptr;
    }

    void tick() { editor->timerCallback(); }

    template <typename Type>
    Type& child (int z) const
    {
        auto* c = dynamic_cast<Type*> (editor->getChildComponent (z));

        if (c == nullptr)
            throw std::runtime_error ("child " + std::to_string (z) + " is not of the expected type");

        return *c;
    }

    bool visible (int z) const          { return editor->getChildComponent (z)->isVisible(); }
    double buttonValue (int z) const    { return child<vxGUISkinnedToggle> (z).getValue(); }
    juce::Slider& slider (int z) const  { return child<juce::Slider> (z); }

    /** A click as the framework delivers it: through the message loop. */
    void click (int z)
    {
        child<juce::Button> (z).triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    /** A user's change of a slider outside a drag (keyboard, typed value). */
    void userSets (int z, double v) { slider (z).setValue (v, juce::sendNotificationSync); }

    /** Runs audio through the processor in 512-sample host buffers. */
    void play (int numBuffers, float amplitude = 0.5f)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int n = 0; n < numBuffers; ++n)
        {
            for (int i = 0; i < 512; ++i)
            {
                const float s = amplitude * (float) std::sin (0.05 * (n * 512 + i));
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, -s);
            }

            processor->processBlock (buffer, midi);
        }
    }
};

/** The component painted on its own into a transparent image of its size. */
inline juce::Image picture (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

/** True when both components paint exactly the same pixels. */
inline bool looksLike (juce::Component& shown, juce::Component& reference)
{
    if (shown.getWidth() != reference.getWidth() || shown.getHeight() != reference.getHeight())
        return false;

    const auto a = picture (shown);
    const auto b = picture (reference);

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** Reference displays, configured directly, at the editor's sizes. */
inline std::unique_ptr<vxGUIWaveform> waveform (int height, int lines)
{
    auto w = std::make_unique<vxGUIWaveform>();
    w->setSize (650, 94);
    w->setHeight (height);
    w->setLines (lines);
    return w;
}

inline std::unique_ptr<vxGUIMorph> star (int morphNumber)
{
    auto m = std::make_unique<vxGUIMorph>();
    m->setSize (100, 100);
    m->setMorph (morphNumber);
    return m;
}

inline std::unique_ptr<vxGUIArrowHorizontalRight> arrow (float fraction)
{
    auto a = std::make_unique<vxGUIArrowHorizontalRight>();
    a->setSize (135, 20);
    a->setArrow ((int) 0x99394a4fu, 6.0f);
    a->setValue (fraction);
    return a;
}
} // namespace vxtest
