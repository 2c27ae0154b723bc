// Renders the plug-in's editor to PNG files for review.
//
//   vx_editor_snapshot_tool <output folder>
//
// Each picture is a fresh processor without a factory bank, set up like a
// host would (parameter values, some audio through the effect so that the
// meters and the morph show life), with its real editor refreshed a few times
// and painted with the software renderer. No display is needed.

#include "VXPluginAudioProcessor.h"
#include "editor/VXPluginAudioProcessorEditor.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <unistd.h>

namespace
{
using Values = std::map<int, float>;

struct State
{
    const char* name;
    Values values;
    bool showInformation = false;
};

/** Two seconds of a chord, louder on the left, through the effect. */
void play (VXPluginAudioProcessor& processor, int numBuffers)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    double t = 0.0;

    for (int n = 0; n < numBuffers; ++n)
    {
        for (int i = 0; i < 512; ++i, t += 1.0 / 44100.0)
        {
            const double s = 0.30 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                           + 0.20 * std::sin (2.0 * juce::MathConstants<double>::pi * 277.2 * t)
                           + 0.15 * std::sin (2.0 * juce::MathConstants<double>::pi * 329.6 * t);
            buffer.setSample (0, i, (float) s);
            buffer.setSample (1, i, (float) (0.7 * s));
        }

        processor.processBlock (buffer, midi);
    }
}

bool render (const State& state, const juce::File& folder)
{
    VXPluginAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);

    for (auto [index, value] : state.values)
        processor.getParameters()[index]->setValue (value);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& vxEditor = dynamic_cast<VXPluginAudioProcessorEditor&> (*editor);
    vxEditor.stopTimer();

    // Audio and refreshes interleaved, as in a running host: the meters'
    // hold and fall need several ticks to settle.
    for (int tick = 0; tick < 12; ++tick)
    {
        play (processor, 8);
        vxEditor.timerCallback();
    }

    if (state.showInformation)
        if (auto* logo = dynamic_cast<juce::Button*> (editor->getChildComponent (1)))
            vxEditor.buttonClicked (logo);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    processor.editorBeingDeleted (editor.get());
    editor.reset();

    const auto file = folder.getChildFile (juce::String ("editor_") + state.name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    std::cout << file.getFullPathName() << "\n";
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: vx_editor_snapshot_tool <output folder>\n";
        return 2;
    }

    // No factory bank: every picture starts from the parameter defaults.
    char empty[] = "/tmp/vx-editor-snapshots-XXXXXX";

    if (mkdtemp (empty) == nullptr)
        return 1;

    setenv ("XDG_DATA_HOME", empty, 1);
    setenv ("XDG_DATA_DIRS", empty, 1);

    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    juce::ScopedJuceInitialiser_GUI gui;
    using namespace vxparams;

    const State states[] = {
        { "default", {} },
        { "morph", { { onOff, 1.0f }, { morphOnOff, 1.0f }, { shape, 0.12f }, { shape2, 0.31f }, { imageDepth, 0.8f },
                     { speed, 1.0f }, { sweep, 0.35f } } },
        { "morph_freeze", { { onOff, 1.0f }, { morphOnOff, 1.0f }, { freezeOnOff, 1.0f }, { shape, 0.12f },
                            { shape2, 0.31f }, { imageDepth, 0.8f }, { position, 0.64f }, { sweep, 0.35f } } },
        { "strong_info", { { onOff, 1.0f }, { strongOnOff, 1.0f }, { normalOnOff, 0.0f }, { sweep, 0.0f },
                           { gain, 0.8f }, { leftOnOff, 1.0f }, { stereoOnOff, 0.0f } }, true },
    };

    bool ok = true;

    for (const auto& state : states)
        ok = render (state, folder) && ok;

    rmdir (empty);
    return ok ? 0 : 1;
}
