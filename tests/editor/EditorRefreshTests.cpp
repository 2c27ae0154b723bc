/*
 * Tests that the editor's timer-driven refresh shows host-set parameter values, the engine's morph
 * position and meter levels, and tolerates values no control can show. Each test builds a Session
 * and sets values as a host does, without notification. It opens the editor with its timer
 * stopped, calls tick() for each refresh, and then inspects the children by their z order.
 */
#include "EditorTestHelpers.h"

using namespace vxtest;

TEST (EditorRefresh, HostChangesShowAfterOneTickAndAreNotSentBack)
{
    using namespace vxparams;
    Session s;
    s.open();

    // One value per parameter index, in index order. The slider rows below expect 0.2 to show as
    // 20 and 0.35 as 35.
    const float values[numParameters] = { 0.2f, 0.7f, 0.9f, 0.1f, 0.35f, 0.6f, 1, 1, 0, 0, 1, 1, 0, 1, 1 };

    for (int i = 0; i < numParameters; ++i)
        s.hostSets (i, values[i]);

    // A single refresh must be enough for every control to show its value.
    s.tick();

    struct SliderRow { int z; double shown; };
    const SliderRow sliderRows[] = {
        { depthSlider, 20 }, { shapeSlider, 70 }, { shape2Slider, 90 }, { sweepSlider, 10 },
        { speedSlider, 35 }, { positionSlider, 60 }, { gainSlider, 3 },
    };

    for (const auto& row : sliderRows)
        EXPECT_NEAR (s.slider (row.z).getValue(), row.shown, 1e-9) << "child " << row.z;

    struct ButtonRow { int z; int parameter; };
    // gainLabel is a toggle tied to the same parameter as strong, so both must show strongOnOff.
    const ButtonRow buttonRows[] = {
        { power, onOff }, { inputLeft, leftOnOff }, { inputRight, rightOnOff }, { stereo, stereoOnOff },
        { morph, morphOnOff }, { freeze, freezeOnOff }, { normal, normalOnOff }, { strong, strongOnOff },
        { gainLabel, strongOnOff },
    };

    for (const auto& row : buttonRows)
        EXPECT_EQ (s.buttonValue (row.z), (double) values[row.parameter]) << "child " << row.z;

    EXPECT_TRUE (looksLike (s.child<vxGUIWaveform> (shapeWaveform), *waveform (15, 74)));
    EXPECT_TRUE (looksLike (s.child<vxGUIWaveform> (shape2Waveform), *waveform (15, 94)));
    EXPECT_TRUE (looksLike (s.child<vxGUIArrowHorizontalRight> (sweepArrow), *arrow (0.1f)));
    EXPECT_TRUE (s.visible (gainSlider));
    EXPECT_FALSE (s.visible (sweepSlider));
    EXPECT_TRUE (s.visible (positionSlider));

    // The refresh must only read values: an empty log means nothing was echoed back to the host as
    // a change or gesture.
    EXPECT_EQ (s.host.take(), "");

    // The live values must still be exactly what the host set, so the controls' display scaling
    // did not round-trip into them.
    for (int i = 0; i < numParameters; ++i)
        EXPECT_EQ (s.value (i), values[i]) << "parameter " << i;
}

TEST (EditorRefresh, MorphStarFollowsTheEngineUnfrozenAndThePositionFrozen)
{
    using namespace vxparams;
    Session s;
    s.hostSets (onOff, 1.0f);
    s.hostSets (morphOnOff, 1.0f);
    s.hostSets (speed, 1.0f);
    s.hostSets (position, 0.42f);
    s.open();

    auto& shown = s.child<vxGUIMorph> (morphDisplay);
    // Starting at -1 lets the first round's inequality pass for any morph number, including 0.
    int previous = -1;

    for (int round = 0; round < 3; ++round)
    {
        s.play (60);
        // The star's number is the engine's morph position times 100, truncated; for example 0.427
        // gives 42.
        const int expected = (int) (s.processor->getMorphPosition() * 100.0f);
        EXPECT_NE (expected, previous) << "the engine should have moved";
        previous = expected;
        s.tick();
        EXPECT_TRUE (looksLike (shown, *star (expected))) << "round " << round << ", morph " << expected;
    }

    // When frozen, the star follows the position parameter instead of the engine, so 0.42 shows as
    // 42 and further audio leaves it there.
    s.hostSets (freezeOnOff, 1.0f);
    s.tick();
    EXPECT_TRUE (looksLike (shown, *star (42)));

    s.play (60);
    s.tick();
    EXPECT_TRUE (looksLike (shown, *star (42)));

    // A user's slider change redraws the star at once, without a tick; 7 on the 0..100 slider
    // gives star 7.
    s.userSets (positionSlider, 7.0);
    EXPECT_TRUE (looksLike (shown, *star (7)));
}

TEST (EditorRefresh, MetersShowTheLastSamples)
{
    Session s;
    s.hostSets (vxparams::onOff, 1.0f);
    auto& editor = s.open();
    s.play (4, 0.8f);

    auto& input = s.child<vxGUIVU> (inputMeter);
    auto& output = s.child<vxGUIVU> (outputMeter);
    vxGUIVU expectedInput, expectedOutput;
    expectedInput.setSize (64, 20);
    expectedOutput.setSize (64, 20);

    // Audio alone does not update the meters: before the first tick they still paint as an empty
    // 64 x 20 meter.
    EXPECT_TRUE (looksLike (input, expectedInput));
    s.tick();

    expectedInput.setLeft (s.processor->getInputLevelLeft());
    expectedInput.setRight (s.processor->getInputLevelRight());
    expectedOutput.setLeft (s.processor->getOutputLevelLeft());
    expectedOutput.setRight (s.processor->getOutputLevelRight());

    // A non-zero level ensures the matches below are not just two empty meters agreeing.
    EXPECT_NE (s.processor->getInputLevelLeft(), 0.0f);
    EXPECT_FALSE (looksLike (input, *std::make_unique<vxGUIVU>())) << "the meter should show a level";
    EXPECT_TRUE (looksLike (input, expectedInput));
    EXPECT_TRUE (looksLike (output, expectedOutput));
    juce::ignoreUnused (editor);
}

TEST (EditorRefresh, ValuesNoControlCanShowDoNotBreakTheDisplays)
{
    // The processor clamps nothing: a host may send NaN or values far outside 0..1.
    using namespace vxparams;

    // NaN and both extremes each get a fresh session.
    for (float odd : { std::numeric_limits<float>::quiet_NaN(), 1.0e30f, -1.0e30f })
    {
        SCOPED_TRACE (odd);
        Session s;

        for (int i : { imageDepth, shape, shape2, sweep, position, gain })
            s.hostSets (i, odd);

        s.open();
        s.tick();
        EXPECT_EQ (s.host.take(), "");

        // Whatever the parameter holds, each slider must show a value within its own range.
        for (int z : { shapeSlider, depthSlider, sweepSlider, gainSlider, shape2Slider, speedSlider, positionSlider })
        {
            auto& slider = s.slider (z);
            EXPECT_TRUE (slider.getValue() >= slider.getMinimum() && slider.getValue() <= slider.getMaximum())
                << slider.getName() << " shows " << slider.getValue();
        }

        // Painting the whole editor with these values must complete without failing.
        s.editor->createComponentSnapshot (s.editor->getLocalBounds());
    }
}
