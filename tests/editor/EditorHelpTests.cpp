// Every control explains itself, reads out in real units, resets to its
// default, ignores text that is not a number and answers the keyboard.

#include "EditorTestHelpers.h"
#include "editor/VXEditSession.h"
#include "editor/VXReadouts.h"

using namespace vxtest;

namespace
{
// A mouse event at a fixed local point on c, with c as both event and origin component, at the
// current time, with the given modifiers and click count.
juce::MouseEvent mouseAt (juce::Component& c, juce::ModifierKeys mods, int clicks)
{
    const juce::Point<float> p (10.0f, 7.0f);
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, p, now, clicks, false };
}

// Returns the first Label among the slider's children and throws if there is none, so a slider
// without a text box fails the test.
juce::Label& valueBox (juce::Slider& slider)
{
    for (auto* c : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (c))
            return *label;

    throw std::runtime_error ("the slider has no value box");
}

// Every slider child, walked by the reset test.
const int sliderChildren[] = { shapeSlider, depthSlider, sweepSlider, gainSlider, shape2Slider, speedSlider, positionSlider };
}

TEST (EditorHelp, EveryControlAndDisplayHasATitleAndATooltip)
{
    Session s;
    auto& editor = s.open();

    // Starts at 1, so child 0 is not checked.
    for (int z = 1; z < numChildren; ++z)
    {
        auto& c = *editor.getChildComponent (z);
        SCOPED_TRACE ("child " + std::to_string (z) + " " + c.getTitle().toStdString());
        EXPECT_TRUE (c.getTitle().isNotEmpty());
        // Longer than 20 characters, so a stub tooltip fails.
        EXPECT_TRUE (editor.getTooltipFor (c).length() > 20);

        EXPECT_TRUE (c.isAccessible()); // a screen reader reads the title (handlers need a window)
    }

    // Inside a slider the value box is what lies under the mouse.
    EXPECT_EQ (editor.getTooltipFor (valueBox (s.slider (depthSlider))), editor.getTooltipFor (s.slider (depthSlider)));

    // Ranges and units are named where there are any.
    EXPECT_TRUE (editor.getTooltipFor (s.slider (gainSlider)).contains ("-6 to +3 dB"));
    // Shape's range is named in periods, not in slider percent.
    EXPECT_TRUE (editor.getTooltipFor (s.slider (shapeSlider)).contains ("4 to 44"));
    EXPECT_TRUE (editor.getTooltipFor (s.slider (depthSlider)).contains ("0 to 100 %"));

    auto& bar = editor.getProgramBar();
    auto& keys = editor.getEditBar();

    for (auto* b : { &bar.getPreviousButton(), &bar.getNextButton(), &bar.getDisplay(), &bar.getMenuButton(),
                     &keys.getAButton(), &keys.getBButton(), &keys.getCopyButton(), &keys.getUndoButton(), &keys.getRedoButton() })
    {
        SCOPED_TRACE (b->getTitle());
        EXPECT_TRUE (b->getTitle().isNotEmpty());
        EXPECT_TRUE (editor.getTooltipFor (*b).isNotEmpty());
    }
}

TEST (EditorHelp, ReadoutsAreInRealUnits)
{
    // Hand-computed from the engine's arithmetic: Sweep 50 % at 44.1 kHz is
    // trunc(22050 / 1000) + 1 = 23 blocks of 512 per bin, 0.267 s; Speed 100 %
    // is 200 steps of 2 blocks, 4.644 s; Speed 50 % at 96 kHz steps every
    // trunc(2.177 / 0.5) + 1 = 5 blocks, 5.333 s per cycle.
    struct Row { int z; double value; double rate; const char* text; };
    // Shape reads as 4 + 0.4 × value periods: 50 gives 24.0, 0 gives 4.0 and 100 gives 44.0. Gain
    // shows a plus only above zero. Sweep and Speed at 0 read as words, not numbers.
    const Row rows[] = {
        { depthSlider,  50.0,  44100.0, "50.0 %" },
        { gainSlider,   0.0,   44100.0, "0.0 dB" },
        { gainSlider,   -6.0,  44100.0, "-6.0 dB" },
        { gainSlider,   1.5,   44100.0, "+1.5 dB" },
        { shapeSlider,  50.0,  44100.0, "24.0 periods" },
        { shapeSlider,  0.0,   44100.0, "4.0 periods" },
        { shape2Slider, 100.0, 44100.0, "44.0 periods" },
        { sweepSlider,  50.0,  44100.0, "0.27 s/bin" },
        { sweepSlider,  100.0, 44100.0, "0.14 s/bin" },
        { sweepSlider,  0.0,   44100.0, "off" },
        { speedSlider,  100.0, 44100.0, "4.64 s" },
        { speedSlider,  50.0,  96000.0, "5.33 s" },
        { speedSlider,  0.0,   44100.0, "stopped" },
        { positionSlider, 12.5, 44100.0, "12.5 %" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.text);
        Session s;
        // The sample rate feeds the seconds readouts: Speed 50 % reads 5.33 s at 96 kHz.
        s.processor->setRateAndBufferSizeDetails (row.rate, 512);
        s.open();
        auto& slider = s.slider (row.z);
        slider.setValue (row.value, juce::dontSendNotification);
        EXPECT_EQ (slider.getTextFromValue (slider.getValue()), row.text);
        // The text box must agree with getTextFromValue even though the value was set without
        // notification.
        EXPECT_EQ (valueBox (slider).getText(), row.text);
    }
}

TEST (EditorHelp, TypedTextSetsTheValueOnlyWhenItIsANumber)
{
    // Sentinel values that no row uses as a real expectation; they tell the loop which check to
    // run.
    enum { unchanged = -1000, readsBack = -2000 };  // readsBack: the readout shows the typed text
    struct Row { int z; const char* text; double expected; };
    // No number, an empty box or two decimal points leave the value unchanged and send nothing.
    // Units are optional: " 75.5 %" gives 75.5. A shape typed in periods converts back, (14 - 4) /
    // 0.4 = 25, while "30 %" is taken as the slider value itself.
    const Row rows[] = {
        { depthSlider, "abc", unchanged },
        { depthSlider, "", unchanged },
        { depthSlider, "  %", unchanged },
        { depthSlider, "1.2.3", unchanged },
        { depthSlider, "75", 75.0 },
        { depthSlider, " 75.5 %", 75.5 },
        { gainSlider, "-3 dB", -3.0 },
        { gainSlider, "+1.5", 1.5 },
        { gainSlider, "loud", unchanged },
        { shapeSlider, "14 periods", 25.0 },
        { shapeSlider, "30 %", 30.0 },
        { sweepSlider, "0.14 s/bin", readsBack },
        { speedSlider, "6.97 s", readsBack },
        { speedSlider, "fast", unchanged },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string ("\"") + row.text + "\"");
        Session s;
        s.open();
        auto& slider = s.slider (row.z);
        const double before = slider.getValue();
        // Clears whatever was logged while opening, so only the typed text's effect is checked.
        s.host.take();

        valueBox (slider).setText (row.text, juce::sendNotificationSync);

        if (row.expected == unchanged)
        {
            EXPECT_EQ (slider.getValue(), before);
            EXPECT_EQ (s.host.take(), "");
        }
        else if (row.expected == readsBack)
        {
            // These rows check only that the value the text produced reads back as the same text,
            // trimmed.
            EXPECT_EQ (slider.getTextFromValue (slider.getValue()), juce::String (row.text).trim());
        }
        else
        {
            EXPECT_NEAR (slider.getValue(), row.expected, 1e-9);
        }
    }
}

TEST (EditorHelp, DoubleClickOrCtrlClickResetsASliderToItsDefaultInOneStep)
{
    for (int z : sliderChildren)
    {
        for (int clicks : { 1, 2 })
        {
            SCOPED_TRACE ("child " + std::to_string (z) + (clicks == 1 ? ", Ctrl+click" : ", double-click"));
            Session s;
            auto& editor = s.open();
            auto& slider = s.slider (z);
            // Starting at the minimum makes the reset a change; the undo check below confirms it
            // moved.
            s.userSets (z, slider.getMinimum());
            // Maps the slider child to its parameter; any child not listed falls through to
            // position.
            const int index = z == gainSlider ? vxparams::gain
                            : z == depthSlider ? vxparams::imageDepth
                            : z == shapeSlider ? vxparams::shape
                            : z == shape2Slider ? vxparams::shape2
                            : z == sweepSlider ? vxparams::sweep
                            : z == speedSlider ? vxparams::speed : vxparams::position;
            s.host.take();

            if (clicks == 1)
            {
                // commandModifier is Ctrl on Windows and Linux and Cmd on macOS; the press and
                // release together form the single click.
                const auto e = mouseAt (slider, juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier, 1);
                slider.mouseDown (e);
                slider.mouseUp (e);
            }
            else
            {
                slider.mouseDoubleClick (mouseAt (slider, juce::ModifierKeys::leftButtonModifier, 2));
            }

            const float def = vxparams::table[(size_t) index].defaultValue;
            EXPECT_EQ (s.value (index), def);
            const auto i = juce::String (index);
            // The reset must be one gesture holding one value.
            EXPECT_EQ (s.host.take(), "b" + i + " " + i + "=" + HostLog::valueText (def) + " e" + i);

            // A single undo must take the whole reset back.
            ASSERT_TRUE (editor.getEditSession().undo());
            EXPECT_NE (s.value (index), def) << "the reset was one undo step";
        }
    }
}

TEST (EditorKeyboard, ArrowsNudgeTheSliderShiftForFineSteps)
{
    struct Row { int z; int key; bool shift; double start, expected; };
    // Plain arrows step depth by 1, shape by 5 and gain by 0.5; with shift the steps are 0.1, 1
    // and 0.1. Gain already at +3 stays there.
    const Row rows[] = {
        { depthSlider, juce::KeyPress::upKey,    false, 50.0, 51.0 },
        { depthSlider, juce::KeyPress::rightKey, true,  50.0, 50.1 },
        { depthSlider, juce::KeyPress::downKey,  false, 50.0, 49.0 },
        { shapeSlider, juce::KeyPress::rightKey, false, 50.0, 55.0 },
        { shapeSlider, juce::KeyPress::leftKey,  true,  50.0, 49.0 },
        { gainSlider,  juce::KeyPress::upKey,    false, 0.0,  0.5 },
        { gainSlider,  juce::KeyPress::downKey,  true,  0.0,  -0.1 },
        { gainSlider,  juce::KeyPress::upKey,    false, 3.0,  3.0 },   // held at the end
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("child " + std::to_string (row.z) + ", key " + std::to_string (row.key));
        Session s;
        s.open();
        auto& slider = s.slider (row.z);
        slider.setValue (row.start, juce::dontSendNotification);
        const auto mods = row.shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys::noModifiers;

        // The slider must report the key as handled.
        EXPECT_TRUE (slider.keyPressed (juce::KeyPress (row.key, mods, 0)));
        EXPECT_NEAR (slider.getValue(), row.expected, 1e-9);
    }
}

TEST (EditorKeyboard, TabReachesEveryVisibleControlAndTheBarKeys)
{
    Session s;
    auto& editor = s.open();
    EXPECT_TRUE (editor.isKeyboardFocusContainer());

    // Every component the editor's traverser can reach.
    const auto reachable = editor.createKeyboardFocusTraverser()->getAllComponents (&editor);
    const auto reaches = [&] (juce::Component* c) { return std::find (reachable.begin(), reachable.end(), c) != reachable.end(); };

    // Only controls shown with default settings are required; the morph-only sliders and the gain
    // slider start hidden.
    for (int z : { power, inputLeft, inputRight, stereo, morph, normal, strong, shapeSlider, depthSlider, sweepSlider })
        EXPECT_TRUE (reaches (editor.getChildComponent (z))) << "child " << z;

    EXPECT_TRUE (reaches (&editor.getProgramBar().getNextButton()));
    EXPECT_TRUE (reaches (&editor.getEditBar().getAButton()));
}
