#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "vxGainCurveHandover.h"
#include "vxStereoMeter.h"

#include <array>

/**
    The analysis view: what the effect does to the stereo image, in the
    window's display area in place of the shapes.

    - a goniometer of the output (mid up, side across, left channel at the
      upper left), its radius on a 40 dB log scale so that quiet and loud
      material both fill it, with a short afterglow;
    - the correlation of the output, -1 to +1 (none while a side is silent);
    - the mono-sum change (how much the mono sum of the output differs from
      the mono sum of the input, in dB) and whether that is mono-safe;
    - the left-right balance of the output in three bands ("no signal" in a
      band that holds nothing of its own);
    - the gain curves the last block applied to the left and the right
      channel, in dB over a log frequency axis: the engine's own per-bin
      gains, so the view moves with sweep and morph exactly as the sound.
      The output gain is not in them (it is the same for both channels and
      every frequency); the view says so under the curves.

    The view reads the processor's stereo meter and gain-curve handover only
    while it is visible: becoming visible turns the meter's listening on (the
    processor then also publishes the curves), clears it and starts a 30 Hz
    timer; becoming hidden or being deleted stops both. Each refresh repaints
    only the parts whose figures changed; the view caches its picture.

    Message thread only.
*/
class VXAnalysisView : public juce::Component,
                       private juce::Timer
{
public:
    VXAnalysisView (vxStereoMeter&, vxGainCurveHandover&);
    ~VXAnalysisView() override;

    static constexpr int refreshHz = 30;
    static constexpr float noSignalDb = vxStereoMeter::floorDb + 1.0f;  // mid and side both below: no signal

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    /** One refresh, as the timer does it: takes the meter's new frames and
        figures and the newest curves, and repaints what changed. */
    void refresh();

    /** True while the view listens and polls (it is visible). */
    bool isRunning() const noexcept { return isTimerRunning(); }
    int getRefreshIntervalMs() const noexcept { return getTimerInterval(); }

    //==============================================================================
    // What the view shows.

    /** The linear gain shown for a channel (0 left, 1 right) at the bin
        nearest to a frequency; NaN while no curves have come. */
    float shownGain (int channel, double frequencyHz) const noexcept;

    /** The serial of the curves shown (see vxGainCurveHandover), 0 for none. */
    std::uint64_t shownCurveSerial() const noexcept { return curves.serial; }

    /** The figures shown, and whether there was a signal to measure. */
    const vxStereoFigures& shownFigures() const noexcept { return figures; }
    bool hasSignal() const noexcept { return signal; }

    /** The mono-sum readout: "—" with no signal, "< -90 dB" at the meter's
        floor, else the change in dB with one decimal. */
    static juce::String monoSumText (const vxStereoFigures&, bool hasSignal);

    /** The state in plain words: "mono-safe" at the floor, "mono sum
        changes" above it, "no signal" without one. */
    static juce::String monoSumState (const vxStereoFigures&, bool hasSignal);

    /** The correlation readout: "—" with no signal, "L only" or "R only"
        when the other side is silent (no correlation to measure), else the
        figure with two decimals. */
    static juce::String correlationText (const vxStereoFigures&, bool hasSignal);

    /** A band's balance readout: "—" with no signal at all, "no signal"
        in a band that holds nothing of its own, "L only" or "R only" when
        the other side has nothing in it, else the louder side and the
        difference ("L 3.5", "R 0.4", "0.0"). */
    static juce::String balanceText (const vxStereoFigures&, int band, bool hasSignal);

    /** The smallest of 1, 3, 6, 12, 24 dB that holds the curves' largest
        deviation from 0 dB (24 when it is larger). */
    static float curveRangeDb (const vxGainCurveHandover::Curves&) noexcept;

    /** The parts, in the view's coordinates at 100 %. */
    juce::Rectangle<float> goniometerArea() const noexcept;
    juce::Rectangle<float> correlationArea() const noexcept;
    juce::Rectangle<float> monoSumArea() const noexcept;
    juce::Rectangle<float> balanceArea() const noexcept;
    juce::Rectangle<float> curveArea() const noexcept;

private:
    void timerCallback() override { refresh(); }
    void start();
    void stop();

    void paintGoniometer (juce::Graphics&, juce::Rectangle<float>) const;
    void paintCorrelation (juce::Graphics&, juce::Rectangle<float>) const;
    void paintMonoSum (juce::Graphics&, juce::Rectangle<float>) const;
    void paintBalance (juce::Graphics&, juce::Rectangle<float>) const;
    void paintCurves (juce::Graphics&, juce::Rectangle<float>) const;

    /** Fades the afterglow and draws the new points into it; false when
        nothing was left to show before and nothing came. */
    bool drawPoints (int count);
    void rebuildCurvePaths();
    juce::Rectangle<float> curvePlotArea() const noexcept;

    vxStereoMeter& meter;
    vxGainCurveHandover& handover;

    std::array<vxStereoMeter::Pair, 2048> points {};   // one refresh's goniometer points (at most 2048)
    juce::Image afterglow;                             // the goniometer's dots at twice the size, fading
    int glowTicks = 0;                                 // refreshes until the afterglow has faded out

    vxStereoFigures figures {};
    bool signal = false;
    vxGainCurveHandover::Curves curves {};             // the curves shown (serial 0: none yet)
    float rangeDb = 6.0f;
    juce::Path leftPath, rightPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXAnalysisView)
};
