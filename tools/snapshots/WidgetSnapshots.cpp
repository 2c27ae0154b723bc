// Renders the widgets to PNG files for review.
//
//   vx_widget_snapshots <output folder>
//
// Every widget alone in its typical states, and window mock-ups: the
// background with every widget and bar slider at the window positions, in the
// default, morph and strong states and with the information panel open.

#include "widgets/vxGUIArrowHorizontalRight.h"
#include "widgets/vxGUIEagle.h"
#include "widgets/vxGUIMorph.h"
#include "widgets/vxGUIPluginVersion.h"
#include "widgets/vxGUIRorazaBG.h"
#include "widgets/vxGUIRorazaFreezeButton.h"
#include "widgets/vxGUIRorazaGainLabel.h"
#include "widgets/vxGUIRorazaInfo.h"
#include "widgets/vxGUIRorazaInputSelectL.h"
#include "widgets/vxGUIRorazaInputSelectR.h"
#include "widgets/vxGUIRorazaMorphButton.h"
#include "widgets/vxGUIRorazaNormalButton.h"
#include "widgets/vxGUIRorazaPowerButton.h"
#include "widgets/vxGUIRorazaStereoSelect.h"
#include "widgets/vxGUIRorazaStrongButton.h"
#include "widgets/vxGUIVU.h"
#include "widgets/vxGUIWaveform.h"

#include <iostream>

namespace
{
// Set by main before any write, and every PNG goes into it.
juce::File outputFolder;
// Cleared by any failed write; main turns it into the exit code.
bool allWritten = true;

void write (juce::Component& c, const juce::String& name)
{
    // Snapshot of the whole component with its children, at scale 1.
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    const auto file = outputFolder.getChildFile (name + ".png");
    // JUCE's FileOutputStream appends to an existing file, so an old PNG is deleted first;
    // otherwise the new image would be added after it.
    file.deleteFile();
    juce::FileOutputStream out (file);

    // An open or encoding failure is reported and the run goes on with the next image.
    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        allWritten = false;
        return;
    }

    std::cout << file.getFileName() << "\n";
}

/** The widget drawn over a mid-grey ground, so transparent parts show. */
void writeOnGround (juce::Component& widget, const juce::String& name)
{
    struct Ground : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xffc9cfd1)); }
    } ground;

    // Leaves a 4-pixel margin of ground on every side of the widget.
    ground.setSize (widget.getWidth() + 8, widget.getHeight() + 8);
    // The widget is borrowed as a child only for the snapshot, and it keeps the position (4, 4)
    // afterwards.
    ground.addAndMakeVisible (widget);
    widget.setTopLeftPosition (4, 4);
    write (ground, name);
    // Detaches the widget before the local ground is destroyed, leaving it without a parent so it
    // can be drawn again.
    ground.removeChildComponent (&widget);
}

void writeToggle (vxGUISkinnedToggle& button, const juce::String& name)
{
    // Two images per toggle, the value 0 named _off and the value 1 named _on.
    button.setValue (0.0, false);
    writeOnGround (button, name + "_off");
    button.setValue (1.0, false);
    writeOnGround (button, name + "_on");
}

//==============================================================================
/** The window as the editor lays it out, fed with fixed values. */
struct Window : juce::Component
{
    // The defaults are the default window; writeWindows changes only the flags each mock-up needs.
    struct State
    {
        bool morph = false, freeze = false, strong = false, info = false;
        float depth = 0.63f, shape = 0.06f, shape2 = 0.21f, sweep = 0.5f, position = 0.3f;
        float inputLevel = 0.4f, outputLevel = 0.55f;
    };

    explicit Window (const State& s)
    {
        // Colours on the window's look and feel, which its children inherit; addSlider gives each
        // slider its own colours as well.
        lookAndFeel.setColour (juce::Slider::backgroundColourId, juce::Colour (0x33bcbec1));
        lookAndFeel.setColour (juce::Slider::thumbColourId, juce::Colour (0x00000000));
        lookAndFeel.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
        lookAndFeel.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0x70000000));
        setLookAndFeel (&lookAndFeel);

        // Children are added in this order, so later ones are drawn above earlier ones: the
        // background first, then the widgets, with the info panel and version label near the end
        // so that they cover the waveforms.
        place (background, 0, 0, 700, 346);
        place (eagle, 292, 20, 123, 40);
        place (shapeWaveform, 25, 74, 650, 94);
        // The second waveform, the morph display and the freeze button show only in morph mode.
        place (shape2Waveform, 25, 170, 650, 94, s.morph);
        place (sweepArrow, 282, 159, 135, 20);
        place (morphDisplay, 562, 119, 100, 100, s.morph);
        place (power, 28, 25, 46, 34);
        place (inputLeft, 107, 32, 28, 22);
        place (inputRight, 147, 32, 28, 22);
        place (stereo, 136, 37, 10, 13);
        place (morphButton, 584, 303, 46, 25);
        place (freezeButton, 629, 303, 46, 25, s.morph);
        place (normal, 86, 303, 46, 25);
        place (strong, 132, 303, 46, 25);
        place (gainLabel, 224, 263, 54, 15);

        // Values are the state's fractions as percent, e.g. a depth of 0.63 shows 63 %.
        addSlider (shapeSlider, 24, 0, 100, 1, "", s.shape * 100.0f, true);
        addSlider (depthSlider, 124, 0, 100, 0.1, " %", s.depth * 100.0f, true);
        // In strong mode the sweep slider is hidden and the gain slider appears in its place at
        // the same x.
        addSlider (sweepSlider, 223, 0, 100, 0.1, " %", s.sweep * 100.0f, ! s.strong);
        addSlider (gainSlider, 223, -6, 3, 0.1, " db", 0.0, s.strong);
        addSlider (shape2Slider, 386, 0, 100, 1, "", s.shape2 * 100.0f, s.morph);
        addSlider (speedSlider, 486, 0, 100, 0.1, " %", 40.0, s.morph);
        // The position slider shows only when morph and freeze are both on.
        addSlider (positionSlider, 584, 0, 100, 0.1, " %", s.position * 100.0f, s.morph && s.freeze);

        place (info, 23, 82, 655, 172, s.info);
        place (version, 366, 221, 70, 20, s.info);
        place (inputMeter, 485, 28, 64, 20);
        place (outputMeter, 600, 28, 64, 20);

        // Heights are truncated, e.g. a depth of 0.63 gives 47 of 75 pixels.
        shapeWaveform.setHeight ((int) (s.depth * 75.0f));
        shapeWaveform.setLines ((int) (s.shape * 100.0f) + 4);
        shape2Waveform.setHeight ((int) (s.depth * 75.0f));
        shape2Waveform.setLines ((int) (s.shape2 * 100.0f) + 4);
        sweepArrow.setArrow ((int) 0x99394a4fu, 6.0f);
        // The arrow is set to 0 in strong mode, where sweep is hidden.
        sweepArrow.setValue (s.strong ? 0.0f : s.sweep);
        morphDisplay.setMorph ((int) (s.position * 100.0f));
        power.setValue (1.0, false);
        stereo.setValue (1.0, false);
        morphButton.setValue (s.morph ? 1.0 : 0.0, false);
        freezeButton.setValue (s.freeze ? 1.0 : 0.0, false);
        normal.setValue (s.strong ? 0.0 : 1.0, false);
        strong.setValue (s.strong ? 1.0 : 0.0, false);
        gainLabel.setValue (s.strong ? 1.0 : 0.0, false);
        version.setVersion ("R1.3.0");
        inputMeter.setLeft (s.inputLevel);
        // The right side is a fraction of the left so the two bars differ, e.g. an input of 0.4
        // gives 0.32.
        inputMeter.setRight (s.inputLevel * 0.8f);
        outputMeter.setLeft (s.outputLevel);
        outputMeter.setRight (s.outputLevel * 0.7f);

        // Same size as the background placed at (0, 0).
        setSize (700, 346);
    }

    // Detaches the look and feel before the lookAndFeel member is destroyed after this body.
    ~Window() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour::greyLevel (0.9f)); }

    void place (juce::Component& c, int x, int y, int w, int h, bool visible = true)
    {
        // Added hidden, then shown only if visible is set.
        addChildComponent (c);
        c.setBounds (x, y, w, h);
        c.setVisible (visible);
    }

    void addSlider (juce::Slider& slider, int x, double min, double max, double interval,
                    const juce::String& suffix, double value, bool visible)
    {
        addChildComponent (slider);
        slider.setRange (min, max, interval);
        // Every bar slider sits on one row at y 279, 88 by 15 pixels, so only x differs.
        slider.setBounds (x, 279, 88, 15);
        slider.setSliderStyle (juce::Slider::LinearBar);
        slider.setTextValueSuffix (suffix);
        // Set without notification, as nothing listens.
        slider.setValue (value, juce::dontSendNotification);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0x73aabbbb));
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (0x33cccccc));
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00cccccc));
        slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff394a4f));
        slider.setVisible (visible);
    }

    juce::LookAndFeel_V1 lookAndFeel;
    vxGUIRorazaBG background;
    vxGUIEagle eagle;
    vxGUIWaveform shapeWaveform, shape2Waveform;
    vxGUIArrowHorizontalRight sweepArrow;
    vxGUIMorph morphDisplay;
    vxGUIRorazaPowerButton power;
    vxGUIRorazaInputSelectL inputLeft;
    vxGUIRorazaInputSelectR inputRight;
    vxGUIRorazaStereoSelect stereo;
    vxGUIRorazaMorphButton morphButton;
    vxGUIRorazaFreezeButton freezeButton;
    vxGUIRorazaNormalButton normal;
    vxGUIRorazaStrongButton strong;
    vxGUIRorazaGainLabel gainLabel;
    juce::Slider shapeSlider { "Shape" }, depthSlider { "Depth" }, sweepSlider { "Sweep" }, gainSlider { "Gain" },
        shape2Slider { "Shape 2" }, speedSlider { "Speed" }, positionSlider { "Position" };
    vxGUIRorazaInfo info;
    vxGUIPluginVersion version;
    vxGUIVU inputMeter, outputMeter;
};

// Between mock-ups the state is reset with = {}, so each differs from the default only in its own
// flags.
void writeWindows()
{
    Window::State state;
    Window plain (state);
    write (plain, "window_default");

    state.morph = true;
    state.freeze = true;
    Window morph (state);
    write (morph, "window_morph_freeze");

    state = {};
    state.strong = true;
    Window strongMode (state);
    write (strongMode, "window_strong");

    state = {};
    state.info = true;
    Window info (state);
    write (info, "window_info");
}

// Each widget is built on its own, at its default size unless set here.
void writeWidgets()
{
    vxGUIRorazaPowerButton power;
    writeToggle (power, "power");
    vxGUIRorazaInputSelectL left;
    writeToggle (left, "input_left");
    vxGUIRorazaInputSelectR right;
    writeToggle (right, "input_right");
    vxGUIRorazaStereoSelect stereo;
    writeToggle (stereo, "stereo");
    vxGUIRorazaMorphButton morph;
    writeToggle (morph, "morph");
    vxGUIRorazaFreezeButton freeze;
    writeToggle (freeze, "freeze");
    vxGUIRorazaNormalButton normal;
    writeToggle (normal, "normal");
    vxGUIRorazaStrongButton strong;
    writeToggle (strong, "strong");
    vxGUIRorazaGainLabel gain;
    writeToggle (gain, "gain_caption");

    vxGUIEagle eagle;
    writeOnGround (eagle, "eagle");

    vxGUIWaveform waveform;
    writeOnGround (waveform, "waveform_default");
    // A second waveform image with 21 lines and a height of 75.
    waveform.setLines (21);
    waveform.setHeight (75);
    writeOnGround (waveform, "waveform_21_lines_height_75");

    vxGUIArrowHorizontalRight arrow;
    arrow.setArrow ((int) 0x99394a4fu, 6.0f);

    for (float fraction : { 0.5f, 1.0f })
    {
        arrow.setValue (fraction);
        // One decimal in the name gives arrow_0.5 and arrow_1.0.
        writeOnGround (arrow, "arrow_" + juce::String (fraction, 1));
    }

    vxGUIMorph star;

    for (int m : { 0, 30, 100 })
    {
        star.setMorph (m);
        // Names morph_0, morph_30 and morph_100.
        writeOnGround (star, "morph_" + juce::String (m));
    }

    vxGUIVU meter;
    meter.setLeft (1.0f);
    meter.setRight (0.1f);
    writeOnGround (meter, "vu_1.0_0.1");

    vxGUIRorazaBG background;
    // The background and the info panel are written at their own bounds without the grey ground.
    write (background, "background");
    vxGUIRorazaInfo info;
    write (info, "info_panel");
    vxGUIPluginVersion version;
    writeOnGround (version, "version_label");
}
} // namespace

int main (int argc, char* argv[])
{
    // Exactly one argument, the output folder; a wrong count exits with 2.
    if (argc != 2)
    {
        std::cerr << "usage: vx_widget_snapshots <output folder>\n";
        return 2;
    }

    // JUCE's GUI subsystems must be running before any component is built or snapshotted.
    juce::ScopedJuceInitialiser_GUI gui;
    // A relative argument is taken from the current directory; an absolute one is used as it is.
    outputFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    // Succeeds if the folder already exists; otherwise the run exits with 1 without writing.
    if (! outputFolder.createDirectory())
        return 1;

    writeWidgets();
    writeWindows();
    // Exit code 1 if any image failed, 0 when every one was written.
    return allWritten ? 0 : 1;
}
