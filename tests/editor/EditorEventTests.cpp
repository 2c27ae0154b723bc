/*
 * Checks what clicks on the editor's buttons and changes to its sliders send to the host and show
 * on screen. Each test starts a fresh Session, lets the host set earlier values, opens the editor
 * and acts through the session's helpers. host.take returns and clears the recorded text: "bN" and
 * "eN" bracket a gesture on parameter N, and "N=v" is one value sent. Slider rows pair a slider
 * position with the normalised value the host sees. The refresh run by tick must read that
 * parameter back to the same position without sending anything.
 */
#include "EditorTestHelpers.h"

#include <map>

using namespace vxtest;

TEST (EditorButtons, EachClickSendsItsParametersInsideGestures)
{
    using namespace vxparams;
    using Values = std::map<int, float>;

    struct Row
    {
        const char* what;
        Values before;
        int button;
        const char* sent;
        Values after;
    };

    // Radio buttons send the clicked parameter first, then turn the other members off, each in its
    // own gesture: input left gives 7=1, then 8=0 and 9=0. Clicking the chosen one again sends all
    // three again. Normal also resets gain to 2/3, which is 0 dB on the gain slider, and strong
    // resets sweep to 0. The logo and the disabled gain caption send nothing.
    const Row rows[] = {
        { "power on", {}, power, "b6 6=1 e6", { { onOff, 1 } } },
        { "power off", { { onOff, 1 } }, power, "b6 6=0 e6", { { onOff, 0 } } },
        { "morph on", {}, morph, "b10 10=1 e10", { { morphOnOff, 1 } } },
        { "freeze on", { { morphOnOff, 1 } }, freeze, "b11 11=1 e11", { { freezeOnOff, 1 } } },
        { "input left", {}, inputLeft, "b7 7=1 e7 b8 8=0 e8 b9 9=0 e9",
          { { leftOnOff, 1 }, { rightOnOff, 0 }, { stereoOnOff, 0 } } },
        { "input left again", { { leftOnOff, 1 }, { stereoOnOff, 0 } }, inputLeft, "b7 7=1 e7 b8 8=0 e8 b9 9=0 e9",
          { { leftOnOff, 1 }, { rightOnOff, 0 }, { stereoOnOff, 0 } } },
        { "input right", {}, inputRight, "b8 8=1 e8 b7 7=0 e7 b9 9=0 e9",
          { { leftOnOff, 0 }, { rightOnOff, 1 }, { stereoOnOff, 0 } } },
        { "stereo again", {}, stereo, "b9 9=1 e9 b7 7=0 e7 b8 8=0 e8",
          { { leftOnOff, 0 }, { rightOnOff, 0 }, { stereoOnOff, 1 } } },
        { "normal resets the gain", { { gain, 0.9f } }, normal, "b12 12=1 e12 b13 13=0 e13 b14 14=2/3 e14",
          { { normalOnOff, 1 }, { strongOnOff, 0 }, { gain, 2.0f / 3.0f } } },
        { "normal from strong", { { normalOnOff, 0 }, { strongOnOff, 1 }, { gain, 0.1f } }, normal,
          "b12 12=1 e12 b13 13=0 e13 b14 14=2/3 e14", { { normalOnOff, 1 }, { strongOnOff, 0 }, { gain, 2.0f / 3.0f } } },
        { "strong resets the sweep", { { sweep, 0.8f } }, strong, "b13 13=1 e13 b3 3=0 e3 b12 12=0 e12",
          { { strongOnOff, 1 }, { sweep, 0 }, { normalOnOff, 0 } } },
        { "strong again", { { strongOnOff, 1 }, { normalOnOff, 0 }, { sweep, 0.3f } }, strong,
          "b13 13=1 e13 b3 3=0 e3 b12 12=0 e12", { { strongOnOff, 1 }, { sweep, 0 }, { normalOnOff, 0 } } },
        { "logo", {}, eagle, "", {} },
        { "gain caption (disabled)", {}, gainLabel, "", {} },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        Session s;

        for (auto [index, v] : row.before)
            s.hostSets (index, v);

        s.open();
        s.click (row.button);
        // The whole log since opening must match, so an extra, missing or reordered gesture fails.
        EXPECT_EQ (s.host.take(), row.sent);

        // Only parameters named in the row are checked.
        for (auto [index, v] : row.after)
            EXPECT_EQ (s.value (index), v) << "parameter " << index;
    }
}

TEST (EditorButtons, RadioGroupsShowTheChoiceAtOnceAndTheRestAtTheNextTick)
{
    Session s;
    s.open();

    s.click (inputLeft);
    EXPECT_EQ (s.buttonValue (inputLeft), 1.0);
    EXPECT_EQ (s.buttonValue (stereo), 1.0); // until the refresh
    s.tick();
    EXPECT_EQ (s.buttonValue (inputLeft), 1.0);
    EXPECT_EQ (s.buttonValue (inputRight), 0.0);
    EXPECT_EQ (s.buttonValue (stereo), 0.0);

    // Clicking the chosen one keeps it on.
    s.click (inputLeft);
    EXPECT_EQ (s.buttonValue (inputLeft), 1.0);

    // Strong shows the gain slider and hides sweep at once, and lights the gain caption; normal's
    // own button only drops at the tick.
    s.click (strong);
    EXPECT_EQ (s.buttonValue (strong), 1.0);
    EXPECT_EQ (s.buttonValue (gainLabel), 1.0);
    EXPECT_FALSE (s.visible (sweepSlider));
    EXPECT_TRUE (s.visible (gainSlider));
    s.tick();
    EXPECT_EQ (s.buttonValue (normal), 0.0);
    EXPECT_TRUE (s.visible (gainSlider));

    s.click (normal);
    EXPECT_EQ (s.buttonValue (normal), 1.0);
    EXPECT_EQ (s.buttonValue (gainLabel), 0.0);
    EXPECT_TRUE (s.visible (sweepSlider));
    EXPECT_FALSE (s.visible (gainSlider));
    s.tick();
    EXPECT_EQ (s.buttonValue (strong), 0.0);
}

TEST (EditorButtons, MorphAndFreezeShowTheirControlsAtOnce)
{
    Session s;
    s.open();

    // Morph shows its five controls without waiting for a tick; position stays hidden until freeze
    // is on.
    s.click (morph);
    for (int z : { shape2Slider, freeze, shape2Waveform, speedSlider, morphDisplay })
        EXPECT_TRUE (s.visible (z)) << "child " << z;
    EXPECT_FALSE (s.visible (positionSlider));

    s.click (freeze);
    EXPECT_TRUE (s.visible (positionSlider));

    // Freeze off hides only position; the morph star stays.
    s.click (freeze);
    EXPECT_FALSE (s.visible (positionSlider));
    EXPECT_TRUE (s.visible (morphDisplay));

    s.click (morph);
    for (int z : { shape2Slider, freeze, shape2Waveform, speedSlider, morphDisplay, positionSlider })
        EXPECT_FALSE (s.visible (z)) << "child " << z;
}

TEST (EditorButtons, LogoShowsAndHidesTheInformationPanel)
{
    Session s;
    s.open();

    s.click (eagle);
    EXPECT_TRUE (s.visible (infoPanel));
    EXPECT_TRUE (s.visible (pluginVersion));
    s.tick(); // the refresh leaves it alone
    EXPECT_TRUE (s.visible (infoPanel));

    s.click (eagle);
    EXPECT_FALSE (s.visible (infoPanel));
    EXPECT_FALSE (s.visible (pluginVersion));

    // A click on the panel itself also closes it, and none of these clicks reach the host.
    s.click (eagle);
    s.click (infoPanel);
    EXPECT_FALSE (s.visible (infoPanel));
    EXPECT_FALSE (s.visible (pluginVersion));
    EXPECT_EQ (s.host.take(), "");
}

//==============================================================================
TEST (EditorSliders, ValuesMapToParametersAndBack)
{
    // Slider value → parameter, from hand-computed figures; then the
    // parameter read back by the refresh gives the slider value again.
    struct Row { int z; int parameter; double sliderValue; float parameterValue; };
    // Gain maps -6..+3 dB linearly onto 0..1 as (v + 6) / 9, so -1.5 gives 4.5 / 9 = 0.5 and 0
    // gives 2/3. The percent sliders divide by 100: 12.5 becomes 0.125.
    const Row rows[] = {
        { gainSlider, vxparams::gain, -6.0, 0.0f },
        { gainSlider, vxparams::gain, 0.0, 2.0f / 3.0f },
        { gainSlider, vxparams::gain, 3.0, 1.0f },
        { gainSlider, vxparams::gain, -1.5, 0.5f },
        { depthSlider, vxparams::imageDepth, 25.0, 0.25f },
        { shapeSlider, vxparams::shape, 100.0, 1.0f },
        { shape2Slider, vxparams::shape2, 0.0, 0.0f },
        { speedSlider, vxparams::speed, 75.0, 0.75f },
        { sweepSlider, vxparams::sweep, 50.0, 0.5f },
        { positionSlider, vxparams::position, 12.5, 0.125f },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("child " + std::to_string (row.z) + " at " + std::to_string (row.sliderValue));
        Session s;
        s.hostSets (row.parameter, 0.3f); // so that every row is a change
        s.open();

        s.userSets (row.z, row.sliderValue);
        EXPECT_EQ (s.value (row.parameter), row.parameterValue);
        // One gesture holding one value, formatted the way the log formats values.
        EXPECT_EQ (s.host.take(), "b" + juce::String (row.parameter) + " " + juce::String (row.parameter) + "="
                                      + HostLog::valueText (row.parameterValue) + " e" + juce::String (row.parameter));

        // Moving the parameter away and back through the host, with a tick after each, makes the
        // slider follow from the parameter alone. The refresh must send nothing back.
        s.hostSets (row.parameter, 0.3f);
        s.tick();
        s.hostSets (row.parameter, row.parameterValue);
        s.tick();
        EXPECT_NEAR (s.slider (row.z).getValue(), row.sliderValue, 1e-9);
        EXPECT_EQ (s.host.take(), "");
    }
}

TEST (EditorSliders, SlidersDriveTheirDisplaysAtOnce)
{
    Session s;
    s.hostSets (vxparams::morphOnOff, 1.0f);
    s.hostSets (vxparams::freezeOnOff, 1.0f);
    s.open();

    // Morph and freeze are on so the second display and the star are visible. Each display must
    // match its reference drawing with no tick in between.
    s.userSets (depthSlider, 50.0);
    s.userSets (shapeSlider, 0.0);
    s.userSets (shape2Slider, 100.0);
    EXPECT_TRUE (looksLike (s.child<vxGUIWaveform> (shapeWaveform), *waveform (37, 4)));
    EXPECT_TRUE (looksLike (s.child<vxGUIWaveform> (shape2Waveform), *waveform (37, 104)));

    s.userSets (sweepSlider, 30.0);
    EXPECT_TRUE (looksLike (s.child<vxGUIArrowHorizontalRight> (sweepArrow), *arrow (0.3f)));

    s.userSets (positionSlider, 87.0);
    EXPECT_TRUE (looksLike (s.child<vxGUIMorph> (morphDisplay), *star (87)));
}

TEST (EditorSliders, ADragIsOneGestureAndHeldStillDoesNotJump)
{
    Session s;
    s.open();
    auto& sweep = s.slider (sweepSlider);

    {
        // Opens the gesture. Both values go inside it, and no end is logged until the scope
        // closes.
        juce::Slider::ScopedDragNotification drag (sweep); // mouse-down
        sweep.setValue (40.0, juce::sendNotificationSync);
        sweep.setValue (33.3, juce::sendNotificationSync);
        // 33.3 on the slider is sent as 0.333.
        EXPECT_EQ (s.host.take(), "b3 3=0.4 3=0.333");

        // Held still while the refresh runs: same value, nothing sent back.
        const double held = sweep.getValue();
        s.tick();
        s.tick();
        EXPECT_EQ (sweep.getValue(), held);
        EXPECT_EQ (s.host.take(), "");
    }

    // Leaving the scope reports the drag's end, which closes the gesture.
    EXPECT_EQ (s.host.take(), "e3");
}

TEST (EditorSliders, EveryStepSurvivesTheRoundTripThroughItsParameter)
{
    const int sliders[] = { shapeSlider, depthSlider, sweepSlider, gainSlider, shape2Slider, speedSlider, positionSlider };

    Session s;
    s.hostSets (vxparams::morphOnOff, 1.0f);
    s.open();

    for (int z : sliders)
    {
        auto& slider = s.slider (z);
        // Intervals across the range, rounded so that floating error in the division cannot lose
        // the last step.
        const int steps = juce::roundToInt ((slider.getMaximum() - slider.getMinimum()) / slider.getInterval());

        for (int k = 0; k <= steps; ++k)
        {
            slider.setValue (slider.getMinimum() + k * slider.getInterval(), juce::sendNotificationSync);
            const double dragged = slider.getValue();
            s.tick();
            // The tick reads the parameter back; exact equality requires each step to survive the
            // round trip with no drift.
            ASSERT_EQ (slider.getValue(), dragged) << slider.getName() << " step " << k;
        }
    }
}

TEST (EditorSliders, ClosingTheWindowMidDragEndsTheGesture)
{
    Session s;
    auto& editor = s.open();
    auto& depth = s.slider (depthSlider);
    // Calls the editor's listener directly, as a mouse-down would, so the editor holds an open
    // gesture.
    editor.sliderDragStarted (&depth); // mouse-down, as the slider reports it
    depth.setValue (10.0, juce::sendNotificationSync);
    s.close();
    // Depth is parameter 0. Closing must send the end even though no mouse-up came.
    EXPECT_EQ (s.host.take(), "b0 0=0.1 e0");
}
