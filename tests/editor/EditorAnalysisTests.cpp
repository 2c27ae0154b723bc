/*
 * Drives the editor's analysis view through a test Session and checks several things: the switch
 * that trades it for the shape displays, the stereo meter's listening and the view's polling, the
 * curves it shows against a second processor's engine gains, its text readouts, the areas it
 * repaints and its layout. Each test builds its own Session, opens an editor and sets parameters
 * as the host. It then feeds 512-sample buffers through processBlock and calls refresh on the view
 * to read what it would show. The audio helpers and the bin arithmetic assume 44.1 kHz and a
 * 1024-point spectrum.
 */
#include "EditorTestHelpers.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace vxtest;

namespace
{
    /** One 512-sample host buffer of a chord with some of it on one side. */
    void fill (juce::AudioBuffer<float>& buffer, int call)
    {
        // The time counts samples across calls, so each call continues the previous buffer's
        // waveform without a phase jump: call 2, sample 10 is sample 1034 of the stream.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const double t = (call * buffer.getNumSamples() + i) / 44100.0;
            // Left carries a 220 Hz and a 3100 Hz sine. Right carries 0.6 of that plus a 90 Hz
            // tone the left lacks, so the channels differ in both level and content.
            const double s = 0.3 * std::sin (2.0 * 3.14159265358979 * 220.0 * t) + 0.2 * std::sin (2.0 * 3.14159265358979 * 3100.0 * t);
            buffer.setSample (0, i, (float) s);
            buffer.setSample (1, i, (float) (0.6 * s + 0.1 * std::sin (2.0 * 3.14159265358979 * 90.0 * t)));
        }
    }

    // Compares raw bytes, so even a one-ulp difference or a negative zero fails. Only channels 0
    // and 1 are compared.
    bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < 2; ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }
}

TEST (EditorAnalysis, ShapesByDefaultAndTheSwitchTogglesListeningAndPolling)
{
    Session s;
    auto& editor = s.open();
    auto& view = editor.getAnalysisView();
    auto& meter = s.processor->getStereoMeter();

    // Default: the shapes view, nobody listening or polling.
    EXPECT_FALSE (editor.isShowingAnalysis());
    EXPECT_FALSE (editor.getAnalysisSwitch().getToggleState());
    EXPECT_FALSE (meter.isListening());
    EXPECT_FALSE (view.isRunning());
    EXPECT_TRUE (s.visible (shapeWaveform));
    EXPECT_TRUE (s.visible (sweepArrow));

    // Three clicks from the default off state (on, off, on again); each row is the state expected
    // after one click.
    struct Row { bool on; bool listening, polling, shapes; };
    const Row rows[] = { { true, true, true, false }, { false, false, false, true }, { true, true, true, false } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.on ? "switched on" : "switched off");
        editor.getAnalysisSwitch().triggerClick();
        // Runs the message loop for up to 20 ms so that asynchronous work caused by the click is
        // handled before the session ticks and the assertions read state.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        s.tick();

        EXPECT_EQ (editor.isShowingAnalysis(), row.on);
        EXPECT_EQ (editor.getAnalysisSwitch().getToggleState(), row.on);
        EXPECT_EQ (meter.isListening(), row.listening);
        EXPECT_EQ (view.isRunning(), row.polling);
        EXPECT_EQ (s.visible (shapeWaveform), row.shapes);
        EXPECT_EQ (s.visible (sweepArrow), row.shapes);

        if (row.polling)
        {
            // Integer division, so the interval is truncated to whole milliseconds.
            EXPECT_EQ (view.getRefreshIntervalMs(), 1000 / VXAnalysisView::refreshHz);
        }
    }

    // With morph on, the second shape and the star give way to the view too.
    s.hostSets (vxparams::morphOnOff, 1.0f);
    s.tick();
    EXPECT_FALSE (s.visible (shape2Waveform));
    EXPECT_FALSE (s.visible (morphDisplay));
    // The shape-2 slider stays visible; only the displays give way to the view.
    EXPECT_TRUE (s.visible (shape2Slider));

    // The next window of this instance opens as this one was; closing one
    // stops the listening.
    s.close();
    EXPECT_FALSE (meter.isListening());
    auto& reopened = s.open();
    EXPECT_TRUE (reopened.isShowingAnalysis());
    EXPECT_TRUE (meter.isListening());
    // Switching off on the reopened window stops listening and brings both morph displays back.
    reopened.showAnalysis (false);
    EXPECT_FALSE (meter.isListening());
    EXPECT_TRUE (s.visible (shape2Waveform));
    EXPECT_TRUE (s.visible (morphDisplay));
}

TEST (EditorAnalysis, TheViewChangesNoDocument)
{
    Session s;
    juce::MemoryBlock bankBefore, presetBefore, bankAfter, presetAfter;
    // Both the whole-bank state and the current program's state are captured before the view is
    // ever shown.
    s.processor->getStateInformation (bankBefore);
    s.processor->getCurrentProgramStateInformation (presetBefore);

    s.open().showAnalysis (true);
    s.play (4);
    s.processor->getStateInformation (bankAfter);
    s.processor->getCurrentProgramStateInformation (presetAfter);

    // MemoryBlock equality compares contents, so any parameter or document change caused by
    // showing the view or running audio under it fails here.
    EXPECT_TRUE (bankBefore == bankAfter);
    EXPECT_TRUE (presetBefore == presetAfter);
}

// The curves the view shows, fetched after every host buffer, against the
// engine's own per-bin gains on a second processor that nobody listens to
// and that gets the same values and audio (its output must stay the same
// bits: listening changes no sound). The host's bypass shows 1 everywhere;
// so does On-Off, through the engine.
TEST (EditorAnalysis, CurvesShownAreTheEnginesGains)
{
    using namespace vxparams;
    using Values = std::vector<std::pair<int, float>>;
    // expectMovement says whether the shown curve at 990.5 Hz on channel 0 must change at some
    // point over the 60 buffers.
    struct Row { const char* what; Values values; bool hostBypass; bool expectMovement; };
    const Row rows[] = {
        { "sweeping", { { onOff, 1 }, { sweep, 1.0f }, { imageDepth, 0.9f }, { shape, 0.3f } }, false, true },
        { "morphing", { { onOff, 1 }, { morphOnOff, 1 }, { speed, 1.0f }, { shape, 0.1f }, { shape2, 0.8f },
                        { imageDepth, 0.8f }, { sweep, 0.0f } }, false, true },
        { "strong",   { { onOff, 1 }, { strongOnOff, 1 }, { normalOnOff, 0 }, { sweep, 0.0f }, { imageDepth, 0.95f } }, false, false },
        { "off",      { { onOff, 0 }, { imageDepth, 0.9f } }, false, false },
        { "host bypass", { { onOff, 1 }, { imageDepth, 0.9f } }, true, false },
    };
    // Each frequency is a whole multiple of 44100 / 1024 = 43.06640625 Hz, so the rounding below
    // lands exactly: 990.52734375 * 1024 / 44100 = 23.
    const double frequencies[] = { 43.06640625, 990.52734375, 5039.0625, 15000.29296875 };   // bins 1, 23, 117, 348

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        Session s;
        // Has no editor and gets the same values and audio, so its engine is the reference that no
        // listener touches.
        VXPluginAudioProcessor quiet;

        for (auto [index, value] : row.values)
        {
            s.hostSets (index, value);
            // Set on the parameter object directly, since this processor has no session host.
            quiet.getParameters()[index]->setValue (value);
        }

        auto& view = s.open().getAnalysisView();
        s.editor->showAnalysis (true);

        juce::AudioBuffer<float> buffer (2, 512), same (2, 512);
        juce::MidiBuffer midi;
        // 513 gains per channel: half of a 1024-point spectrum plus one.
        float gains[2][513];
        float firstShown = 0.0f;
        bool moved = false;

        // 60 buffers of 512 samples, just under 0.7 s at 44.1 kHz.
        for (int call = 0; call < 60; ++call)
        {
            fill (buffer, call);
            same.makeCopyOf (buffer);

            if (row.hostBypass)
            {
                s.processor->processBlockBypassed (buffer, midi);
                quiet.processBlockBypassed (same, midi);
            }
            else
            {
                s.processor->processBlock (buffer, midi);
                quiet.processBlock (same, midi);
            }

            ASSERT_TRUE (sameBits (buffer, same)) << "call " << call;

            if (call == 0)
                continue; // no block completed yet

            view.refresh();
            // A zero serial means no curves were taken; after a completed block the refresh must
            // have fetched some.
            ASSERT_NE (view.shownCurveSerial(), 0u) << "call " << call;
            // Read after the refresh, from the quiet engine after the same number of buffers, so
            // both sides describe the same block.
            quiet.getEngine().getGainCurves (gains[0], gains[1], 513);

            for (int channel = 0; channel < 2; ++channel)
            {
                for (double f : frequencies)
                {
                    const int bin = (int) std::lround (f * 1024.0 / 44100.0);
                    // Under the host's bypass the view must show unity gain, whatever the engine
                    // holds.
                    const float expected = row.hostBypass ? 1.0f : gains[channel][bin];
                    ASSERT_EQ (view.shownGain (channel, f), expected) << "call " << call << ", channel " << channel << ", " << f << " Hz";
                }
            }

            // Movement is judged against what was shown after the first completed block.
            if (call == 1)
                firstShown = view.shownGain (0, frequencies[1]);

            moved = moved || view.shownGain (0, frequencies[1]) != firstShown;
        }

        // Only the sweeping and morphing rows may change. Strong with sweep 0, effect off and host
        // bypass must stay flat for all 60 buffers.
        EXPECT_EQ (moved, row.expectMovement) << "the curves should move exactly when the program moves";
    }
}

TEST (EditorAnalysis, MonoSumReadoutInPlainWords)
{
    struct Row { float changeDb; bool signal; const char* text; const char* state; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // -90 is the boundary: it and anything lower give the capped text and "mono-safe". -89.96
    // rounds to 90.0 in the text but is above the boundary, so its state is "mono sum changes". A
    // positive change shows no sign prefix. No signal or a NaN change both give the placeholder
    // and "no signal".
    const Row rows[] = {
        { -90.0f,  true,  "< \xe2\x88\x92" "90 dB", "mono-safe" },
        { -120.0f, true,  "< \xe2\x88\x92" "90 dB", "mono-safe" },
        { -89.96f, true,  "\xe2\x88\x92" "90.0 dB", "mono sum changes" },
        { -12.34f, true,  "\xe2\x88\x92" "12.3 dB", "mono sum changes" },
        { 2.0f,    true,  "2.0 dB", "mono sum changes" },
        { -90.0f,  false, "\xe2\x80\x94", "no signal" },
        { nan,     true,  "\xe2\x80\x94", "no signal" },
    };

    for (const auto& row : rows)
    {
        // Only monoSumChangeDb is set; the other figures keep their defaults.
        vxStereoFigures f;
        f.monoSumChangeDb = row.changeDb;
        SCOPED_TRACE (std::to_string (row.changeDb) + (row.signal ? " with signal" : " without"));
        EXPECT_EQ (VXAnalysisView::monoSumText (f, row.signal), juce::String::fromUTF8 (row.text));
        EXPECT_EQ (VXAnalysisView::monoSumState (f, row.signal), row.state);
    }
}

TEST (EditorAnalysis, WhatHasNothingToMeasureSaysSo)
{
    // Signals through the plug-in with the effect off (the output is the
    // input) and the view's readouts after a second: a silent side leaves no
    // correlation, and a band that only catches a neighbour's skirt shows no
    // balance of its own.
    struct Row
    {
        const char* what;
        double hz, leftLevel, rightLevel;
        const char* correlation;
        const char* bands[3];
    };

    // Left 0.4 against right 0.2 is 20 log10(2) = 6.02 dB, read as "L 6.0". The same waveform in
    // both channels gives a correlation of +1.00. A silent side gives "L only" or "R only". Each
    // tone lands in one of the three bands, and the other two read "no signal".
    const Row rows[] = {
        { "80 Hz, left 6 dB up",  80.0,   0.4, 0.2, "+1.00",  { "L 6.0", "no signal", "no signal" } },
        { "1 kHz, left only",     1000.0, 0.4, 0.0, "L only", { "no signal", "L only", "no signal" } },
        { "5 kHz, right only",    5000.0, 0.0, 0.3, "R only", { "no signal", "no signal", "R only" } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        Session s;
        auto& editor = s.open();
        editor.showAnalysis (true);
        auto& view = editor.getAnalysisView();
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        // 90 buffers are 46080 samples, about 1.04 s at 44.1 kHz. The view is refreshed every
        // eighth buffer, as its polling would.
        for (int call = 0; call < 90; ++call)
        {
            for (int i = 0; i < 512; ++i)
            {
                const double v = std::sin (2.0 * 3.14159265358979 * row.hz * (call * 512 + i) / 44100.0);
                buffer.setSample (0, i, (float) (row.leftLevel * v));
                buffer.setSample (1, i, (float) (row.rightLevel * v));
            }

            s.processor->processBlock (buffer, midi);

            if (call % 8 == 7)
                view.refresh();
        }

        view.refresh();
        ASSERT_TRUE (view.hasSignal());
        // Expected strings are written with ASCII hyphens and converted to the readout's sign
        // character before comparing.
        EXPECT_EQ (VXAnalysisView::correlationText (view.shownFigures(), true), juce::String::fromUTF8 (row.correlation).replace ("-", "\xe2\x88\x92"));

        for (int band = 0; band < 3; ++band)
            EXPECT_EQ (VXAnalysisView::balanceText (view.shownFigures(), band, true), row.bands[band]) << "band " << band;
    }

    // Default figures without signal give the placeholder for both readouts.
    EXPECT_EQ (VXAnalysisView::correlationText ({}, false), juce::String::fromUTF8 ("\xe2\x80\x94"));
    EXPECT_EQ (VXAnalysisView::balanceText ({}, 0, false), juce::String::fromUTF8 ("\xe2\x80\x94"));
}

TEST (EditorAnalysis, RepaintsOnlyThePartsThatChanged)
{
    // The view repaints a part when its figure moved; a still program's
    // curves repaint once, then not again while they stay.
    Session s;
    s.hostSets (vxparams::onOff, 1.0f);
    // Sweep 0 keeps the program's curves still across buffers.
    s.hostSets (vxparams::sweep, 0.0f);
    auto& editor = s.open();
    editor.showAnalysis (true);
    auto& view = editor.getAnalysisView();

    // Two buffers complete a block, so the first refresh fetches curves and gives a non-zero
    // serial.
    s.play (2);
    view.refresh();
    const auto serial = view.shownCurveSerial();
    ASSERT_NE (serial, 0u);

    // Repaint requests reach the view's cached image as invalidated areas:
    // a recorder in its place notes them.
    s.play (2);
    // The recorder can only stand in for a cached image the view already uses.
    ASSERT_NE (view.getCachedComponentImage(), nullptr) << "the view caches its picture";

    // Notes every area the view invalidates instead of painting. invalidateAll is recorded as one
    // rectangle large enough to cover the whole view.
    struct Recorder : juce::CachedComponentImage
    {
        juce::RectangleList<int> areas;
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { areas.add ({ 0, 0, 10000, 10000 }); return true; }
        bool invalidate (const juce::Rectangle<int>& r) override { areas.add (r); return true; }
        void releaseResources() override {}
    };

    // The view takes ownership of the recorder, and setting nullptr at the end deletes it.
    auto* recorder = new Recorder();
    view.setCachedComponentImage (recorder);
    recorder->areas.clear();  // installing it repaints the whole view
    view.refresh();

    // A higher serial shows the curves were fetched again even though their values stayed the
    // same.
    EXPECT_GT (view.shownCurveSerial(), serial);
    // Shrunk by 3 pixels so that another part's repaint touching the curve area's edge does not
    // count.
    EXPECT_FALSE (recorder->areas.intersects (view.curveArea().toNearestInt().reduced (3)))
        << "still curves must not repaint";
    EXPECT_TRUE (recorder->areas.intersects (view.goniometerArea().toNearestInt()))
        << "new points must repaint the goniometer";
    view.setCachedComponentImage (nullptr);
}

TEST (EditorAnalysis, TheViewCoversBothDisplaysAndTheSwitchSitsApart)
{
    Session s;
    auto& editor = s.open();
    // The region both shape displays occupy, which the analysis view must fill exactly.
    const auto displays = editor.getChildComponent (shapeWaveform)->getBounds()
                              .getUnion (editor.getChildComponent (shape2Waveform)->getBounds());

    EXPECT_EQ (editor.getAnalysisView().getBounds(), displays);
    EXPECT_EQ (editor.getAnalysisView().getParentComponent(), editor.getChildComponent (background));
    EXPECT_EQ (editor.getAnalysisSwitch().getBounds(), VXPluginAudioProcessorEditor::analysisSwitchBounds());
    EXPECT_EQ (editor.getAnalysisSwitch().getParentComponent(), editor.getChildComponent (background));

    // The switch must overlap neither the program bar, nor the edit bar, nor the displays the view
    // covers.
    for (const auto& bar : { VXPluginAudioProcessorEditor::programBarBounds(), VXPluginAudioProcessorEditor::editBarBounds(), displays })
        EXPECT_FALSE (VXPluginAudioProcessorEditor::analysisSwitchBounds().intersects (bar)) << bar.toString();
}
