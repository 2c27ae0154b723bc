// Renders the plug-in's editor to PNG files.
//
//   vx_editor_snapshot_tool <output folder>
//       for review: four states at 100 %, the analysis view with music playing
//       at 75, 100 and 200 %, and the window at 100 % and 200 % with the
//       program menu open and a tooltip, each from a processor without a
//       factory bank, set to the state's values;
//   vx_editor_snapshot_tool --docs <output folder> <factory bank> [<music.wav>]
//       the README's pictures of the window (editor.png, editor-analysis.png,
//       editor-100.png, editor-200.png), each from a processor with the
//       factory bank and one of its programs, as a user first sees them,
//       playing the music file (44.1 kHz WAV) if one is given.
//
// Each picture is a fresh processor set up like a host would (a program,
// parameter values, some audio through the effect so that the meters and the
// morph show life), with its real editor refreshed a few times and painted
// with the software renderer. The pictures with the program menu open need a
// display (the build runs the tool under xvfb-run); the others do not.

#include "VXPluginAudioProcessor.h"
#include "editor/VXPluginAudioProcessorEditor.h"

#include <juce_audio_formats/juce_audio_formats.h>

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
    bool showAnalysis = false;
    float scale = 1.0f;
};

/** The factory bank and the program (index from 0) a picture starts from;
    no bank: the parameters' defaults, with a few names for the menu. */
struct Start
{
    juce::File bank;
    int program = 0;
};

void setUp (VXPluginAudioProcessor& processor, const Start& start)
{
    if (start.bank != juce::File())
    {
        processor.loadPresets (start.bank.getFullPathName());
        processor.setCurrentProgram (start.program);
    }

    processor.prepareToPlay (44100.0, 512);
}

/** A recording to play instead of the chord (empty: the chord), at 44.1 kHz;
    a mono one feeds both channels. */
juce::AudioBuffer<float> recording;

/** A chord, louder on the left, with a little noise over it (so that every
    band has something to measure), or the recording from its start, through
    the effect. Each picture has its own, from the same start, so that a
    picture never depends on the others; the time runs on from call to call. */
struct Music
{
    double t = 0.0;
    juce::Random noise { 7 };
    int position = 0;

    void play (VXPluginAudioProcessor& processor, int numBuffers)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int n = 0; n < numBuffers; ++n)
        {
            for (int i = 0; recording.getNumSamples() > 0 && i < 512; ++i, position = (position + 1) % recording.getNumSamples())
            {
                buffer.setSample (0, i, recording.getSample (0, position));
                buffer.setSample (1, i, recording.getSample (recording.getNumChannels() - 1, position));
            }

            for (int i = 0; recording.getNumSamples() == 0 && i < 512; ++i, t += 1.0 / 44100.0)
            {
                const double s = 0.30 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t)
                               + 0.20 * std::sin (2.0 * juce::MathConstants<double>::pi * 277.2 * t)
                               + 0.15 * std::sin (2.0 * juce::MathConstants<double>::pi * 329.6 * t);
                const double hiss = 0.04 * (noise.nextDouble() - 0.5);
                buffer.setSample (0, i, (float) (s + hiss));
                buffer.setSample (1, i, (float) (0.7 * s + hiss));
            }

            processor.processBlock (buffer, midi);
        }
    }
};

bool writePicture (const juce::Image& image, const juce::File& file)
{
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

/** The window at a scale with the program menu open over it and the Depth
    slider's tooltip showing, as a user sees them: both are laid into a
    stand-in for the desktop that holds the window. */
bool renderWithMenuAndTooltip (float scale, const Start& start, const juce::File& file)
{
    VXPluginAudioProcessor processor;
    setUp (processor, start);
    Music music;

    if (start.bank == juce::File())
    {
        // A few named programs, as a bank would bring.
        const char* names[] = { "Subtle Air", "Gentle Width", "Wide Pads", "Vocal Spread", "Drum Room", "Guitar Double" };

        for (int i = 0; i < 6; ++i)
            processor.changeProgramName (i, names[i]);

        for (int i = 6; i < VXPluginAudioProcessor::numPrograms; ++i)
            processor.changeProgramName (i, "Init (free " + juce::String (i + 1).paddedLeft ('0', 3) + ")");

        processor.setCurrentProgram (2);
        processor.getParameters()[vxparams::onOff]->setValue (1.0f);
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& vxEditor = dynamic_cast<VXPluginAudioProcessorEditor&> (*editor);
    vxEditor.stopTimer();
    vxEditor.setScale (scale);

    for (int tick = 0; tick < 12; ++tick)
    {
        music.play (processor, 8);
        vxEditor.timerCallback();
    }

    juce::Component desktop;
    desktop.setBounds (editor->getLocalBounds());
    desktop.addAndMakeVisible (*editor);

    // On a real desktop the menu and the tooltip are windows of their own,
    // scaled like the component they belong to; here both live in a layer
    // over the window with the window's scale.
    juce::Component layer;
    layer.setBounds (0, 0, VXPluginAudioProcessorEditor::baseWidth, VXPluginAudioProcessorEditor::baseHeight);
    layer.setTransform (juce::AffineTransform::scale (vxEditor.getScale()));
    desktop.addAndMakeVisible (layer);

    // Both are taken at once: the menu closes and the tooltip hides as soon as
    // their timers find the process in the background with no mouse over them.
    auto& bar = vxEditor.getProgramBar();
    bar.createProgramMenu().showMenuAsync (juce::PopupMenu::Options()
                                               .withParentComponent (&layer)
                                               .withTargetComponent (&bar.getDisplay())
                                               .withMaximumNumColumns (4));

    auto* shapeDisplay = editor->getChildComponent (2);
    juce::TooltipWindow tip (&layer, 0);
    tip.setLookAndFeel (&vxEditor.getTooltipWindow().getLookAndFeel());
    tip.displayTip (shapeDisplay->localPointToGlobal (juce::Point<int> (4, 36)), vxEditor.getTooltipFor (*shapeDisplay));
    tip.toFront (false);

    const auto image = desktop.createComponentSnapshot (desktop.getLocalBounds(), true, 1.0f);
    juce::PopupMenu::dismissAllActiveMenus();
    tip.setLookAndFeel (nullptr);
    desktop.removeAllChildren();
    processor.editorBeingDeleted (editor.get());
    editor.reset();

    return writePicture (image, file);
}

bool render (const State& state, const Start& start, const juce::File& file)
{
    VXPluginAudioProcessor processor;
    setUp (processor, start);
    Music music;

    for (auto [index, value] : state.values)
        processor.getParameters()[index]->setValue (value);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& vxEditor = dynamic_cast<VXPluginAudioProcessorEditor&> (*editor);
    vxEditor.stopTimer();
    vxEditor.setScale (state.scale);

    if (state.showAnalysis)
        vxEditor.getAnalysisSwitch().triggerClick();

    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    // Audio and refreshes interleaved, as in a running host: the meters'
    // hold and fall need several ticks to settle. The analysis view's 30 Hz
    // refresh comes between, about 1470 samples apart at 44.1 kHz.
    for (int tick = 0; tick < 12; ++tick)
    {
        for (int part = 0; part < 3; ++part)
        {
            music.play (processor, 3);

            if (state.showAnalysis)
                vxEditor.getAnalysisView().refresh();
        }

        vxEditor.timerCallback();
    }

    if (state.showInformation)
        if (auto* logo = dynamic_cast<juce::Button*> (editor->getChildComponent (1)))
            vxEditor.buttonClicked (logo);

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    processor.editorBeingDeleted (editor.get());
    editor.reset();

    return writePicture (image, file);
}

bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** The README's pictures, from the factory bank. */
bool renderDocs (const juce::File& folder, const juce::File& bank, const juce::File& music)
{
    if (music != juce::File())
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (music.createInputStream().release(), true));

        if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > 44100 * 600)
        {
            std::cerr << "cannot read " << music.getFullPathName() << " as a WAV file\n";
            return false;
        }

        recording.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&recording, 0, recording.getNumSamples(), 0, true, true);
    }

    if (! hasDisplay())
    {
        std::cerr << "no display: the pictures with the program menu need one (run under xvfb-run)\n";
        return false;
    }

    // The window as a user meets it: a factory program running on the music;
    // the analysis view on a wider program; the program list open.
    const Start wide { bank, 2 };       // 003 Wide Pads
    const Start sweep { bank, 14 };     // 015 Morph and Sweep
    bool ok = render ({ "docs", {} }, sweep, folder.getChildFile ("editor.png"));
    ok = render ({ "docs_analysis", {}, false, true }, wide, folder.getChildFile ("editor-analysis.png")) && ok;

    for (float scale : { 1.0f, 2.0f })
        ok = renderWithMenuAndTooltip (scale, wide, folder.getChildFile ("editor-" + juce::String (juce::roundToInt (scale * 100)) + ".png")) && ok;

    return ok;
}
} // namespace

int main (int argc, char** argv)
{
    const bool docs = (argc == 4 || argc == 5) && juce::String (argv[1]) == "--docs";

    if (argc != 2 && ! docs)
    {
        std::cerr << "usage: vx_editor_snapshot_tool <output folder>\n"
                     "       vx_editor_snapshot_tool --docs <output folder> <factory bank> [<music.wav>]\n";
        return 2;
    }

    // No factory bank: every picture starts from the parameter defaults.
    char empty[] = "/tmp/vx-editor-snapshots-XXXXXX";

    if (mkdtemp (empty) == nullptr)
        return 1;

    setenv ("XDG_DATA_HOME", empty, 1);
    setenv ("XDG_DATA_DIRS", empty, 1);

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const juce::File folder (cwd.getChildFile (argv[docs ? 2 : 1]));
    folder.createDirectory();

    juce::ScopedJuceInitialiser_GUI gui;

    if (docs)
    {
        const auto bank = cwd.getChildFile (argv[3]);

        if (! bank.existsAsFile())
        {
            std::cerr << "no factory bank at " << bank.getFullPathName() << "\n";
            rmdir (empty);
            return 1;
        }

        const bool ok = renderDocs (folder, bank, argc == 5 ? cwd.getChildFile (argv[4]) : juce::File());
        rmdir (empty);
        return ok ? 0 : 1;
    }

    using namespace vxparams;

    const State states[] = {
        { "default", {} },
        { "morph", { { onOff, 1.0f }, { morphOnOff, 1.0f }, { shape, 0.12f }, { shape2, 0.31f }, { imageDepth, 0.8f },
                     { speed, 1.0f }, { sweep, 0.35f } } },
        { "morph_freeze", { { onOff, 1.0f }, { morphOnOff, 1.0f }, { freezeOnOff, 1.0f }, { shape, 0.12f },
                            { shape2, 0.31f }, { imageDepth, 0.8f }, { position, 0.64f }, { sweep, 0.35f } } },
        { "strong_info", { { onOff, 1.0f }, { strongOnOff, 1.0f }, { normalOnOff, 0.0f }, { sweep, 0.0f },
                           { gain, 0.8f }, { leftOnOff, 1.0f }, { stereoOnOff, 0.0f } }, true },
        { "analysis", { { onOff, 1.0f }, { shape, 0.3f }, { imageDepth, 0.85f }, { sweep, 0.35f } }, false, true },
        { "analysis_morph_200", { { onOff, 1.0f }, { morphOnOff, 1.0f }, { shape, 0.12f }, { shape2, 0.31f },
                                  { imageDepth, 0.9f }, { speed, 1.0f }, { sweep, 0.35f } }, false, true, 2.0f },
        { "analysis_strong_75", { { onOff, 1.0f }, { strongOnOff, 1.0f }, { normalOnOff, 0.0f }, { sweep, 0.0f },
                                  { gain, 0.8f }, { shape, 0.05f }, { imageDepth, 0.95f } }, false, true, 0.75f },
        { "analysis_off", { { onOff, 0.0f } }, false, true },
    };

    bool ok = true;

    for (const auto& state : states)
        ok = render (state, {}, folder.getChildFile (juce::String ("editor_") + state.name + ".png")) && ok;

    // Menus need a display to measure (the target runs the tool under xvfb-run).
    if (hasDisplay())
    {
        for (float scale : { 1.0f, 2.0f })
            ok = renderWithMenuAndTooltip (scale, {}, folder.getChildFile ("editor_menu_tooltip_"
                                                                           + juce::String (juce::roundToInt (scale * 100)) + ".png")) && ok;
    }
    else
    {
        std::cerr << "no display: the pictures with the program menu are left out\n";
    }

    rmdir (empty);
    return ok ? 0 : 1;
}
