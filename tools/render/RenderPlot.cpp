/*
 * Gathers measurements of a rendered stereo output and draws them into one image.
 * RenderPlotRecorder is fed as the render runs: addGainCurves takes each snapshot of the engine's
 * filter gains and widens a per-bin lowest/highest envelope, and addOutput feeds four spectrum
 * accumulators (left, right, mid, side) and sums L·L, R·R and L·R over fixed-length correlation
 * windows. data() works on a copy of what has been built, adding the unfinished last window and
 * averaging the spectra without touching the running state, so it can be called at any point.
 * drawRenderPlot lays out four panels from that data: gain curves, two spectrum panels,
 * correlation over time and a stereo-image summary, with gain and balance axes either fixed or
 * fitted by gainAxisFor.
 */
#include "RenderPlot.h"

#include "vxFourier.h"
#include "vxRoraza.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>

//==============================================================================
LongTermSpectrum::LongTermSpectrum (int frameLength)
    : length (frameLength),
      fourier (std::make_unique<vxFourier> (frameLength)),
      window ((size_t) frameLength), frame ((size_t) frameLength), re ((size_t) frameLength), im ((size_t) frameLength),
      sum ((size_t) frameLength / 2 + 1, 0.0)
{
    // A periodic Hann window of period length, so it starts at 0 and peaks at i = length/2; for
    // length 4 the weights are 0, 0.5, 1, 0.5.
    for (size_t i = 0; i < window.size(); ++i)
        window[i] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) length));
}

LongTermSpectrum::~LongTermSpectrum() = default;

// Accepts any block size, including 0; samples are buffered in frame until a full frame exists, so
// results do not depend on how the signal is split into calls.
void LongTermSpectrum::add (const float* samples, int n)
{
    while (n > 0)
    {
        // Takes only what fits in the current frame; the loop continues with the rest of the
        // block.
        const int take = std::min (n, length - filled);
        std::copy_n (samples, take, frame.data() + filled);
        filled += take;
        samples += take;
        n -= take;

        // After the first frame each new frame needs only length/2 fresh samples; with length 8,
        // frames cover samples 0..7, 4..11, 8..15 and so on.
        if (filled == length)
        {
            analyseFrame();

            // Half overlapping: the second half starts the next frame.
            std::copy (frame.begin() + length / 2, frame.end(), frame.begin());
            filled = length / 2;
        }
    }
}

// Windows the frame into re, transforms it in place, and adds the power of bins 0..length/2 to the
// running sums.
void LongTermSpectrum::analyseFrame()
{
    for (size_t i = 0; i < frame.size(); ++i)
        re[i] = frame[i] * window[i];

    fourier->realFFT (re.data(), im.data());

    // Power of bin k is re² + im², summed in double so that long renders do not lose small bins to
    // rounding.
    for (size_t k = 0; k < sum.size(); ++k)
        sum[k] += (double) re[k] * re[k] + (double) im[k] * im[k];

    ++frames;
}

// The mean power per frame for each bin; with no complete frame yet (fewer than length samples
// added) every bin is still 0.
std::vector<double> LongTermSpectrum::power() const
{
    auto mean = sum;

    if (frames > 0)
        for (auto& p : mean)
            p /= frames;

    return mean;
}

// Convenience for a whole signal at once; a signal shorter than length yields all zeros.
std::vector<double> longTermSpectrum (const std::vector<float>& signal, int length)
{
    LongTermSpectrum spectrum (length);
    spectrum.add (signal.data(), (int) signal.size());
    return spectrum.power();
}

//==============================================================================
namespace
{
    /** Correlation of one window from its sums of LL, RR and LR: NaN when
        both sides are silent, 0 when one is (as the stereo meter reads it). */
    /** The correlation of a window of n frames; NaN where a side has no
        signal (at or below the stereo meter's floor), as the meter has none
        then either. */
    float windowCorrelation (double ll, double rr, double lr, int n)
    {
        // The meter's floor turned from dB into a mean square; the sums cover n frames, so the
        // threshold is scaled by n. For example a floor of −60 dB gives 1e-6, so a window of 100
        // frames needs ll and rr above 1e-4.
        const double floorMeanSquare = std::pow (10.0, vxStereoMeter::floorDb / 10.0);

        // Written as a negation so that NaN sums also give NaN rather than a number.
        if (! (ll > floorMeanSquare * n && rr > floorMeanSquare * n))
            return std::numeric_limits<float>::quiet_NaN();

        // Pearson correlation of the window without removing the mean; clamping keeps rounding
        // from reaching slightly past ±1.
        return (float) std::clamp (lr / std::sqrt (ll * rr), -1.0, 1.0);
    }
}

RenderPlotRecorder::RenderPlotRecorder (double sampleRate)
{
    building.sampleRate = sampleRate;
    // Window length in frames, at least 1 so a very low rate cannot make an empty window; at 48000
    // Hz a 0.05 s window would be 2400 frames.
    building.correlationWindow = std::max (1, (int) std::lround (sampleRate * correlationSeconds));
}

void RenderPlotRecorder::addGainCurves (const vxRoraza& engine)
{
    // The engine reports fftSize/2 + 1 bins, from 0 Hz up to half the sample rate.
    const int bins = engine.getFftSize() / 2 + 1;
    curveLeft.resize ((size_t) bins);
    curveRight.resize ((size_t) bins);
    engine.getGainCurves (curveLeft.data(), curveRight.data(), bins);

    // The first snapshot seeds the envelope so that the min/max below start from real values
    // instead of defaults.
    if (! curvesSeen)
    {
        building.leftLowest = building.leftHighest = curveLeft;
        building.rightLowest = building.rightHighest = curveRight;
        curvesSeen = true;
    }

    for (size_t k = 0; k < (size_t) bins; ++k)
    {
        building.leftLowest[k] = std::min (building.leftLowest[k], curveLeft[k]);
        building.leftHighest[k] = std::max (building.leftHighest[k], curveLeft[k]);
        building.rightLowest[k] = std::min (building.rightLowest[k], curveRight[k]);
        building.rightHighest[k] = std::max (building.rightHighest[k], curveRight[k]);
    }

    // The latest snapshot is kept as the curves "at the end"; each call overwrites it.
    building.leftGain = curveLeft;
    building.rightGain = curveRight;
}

void RenderPlotRecorder::addOutput (const float* left, const float* right, int n)
{
    leftSpectrum.add (left, n);
    rightSpectrum.add (right, n);

    // Scratch buffers reused across calls; they only grow or shrink to the current block size.
    mid.resize ((size_t) n);
    side.resize ((size_t) n);

    for (size_t i = 0; i < (size_t) n; ++i)
    {
        // Mid and side are halved sums and differences, so a signal equal on both sides gives mid
        // equal to it and side of 0.
        mid[i] = (left[i] + right[i]) * 0.5f;
        side[i] = (left[i] - right[i]) * 0.5f;
    }

    midSpectrum.add (mid.data(), n);
    sideSpectrum.add (side.data(), n);

    for (int i = 0; i < n; ++i)
    {
        sumLL += (double) left[i] * left[i];
        sumRR += (double) right[i] * right[i];
        sumLR += (double) left[i] * right[i];

        // Windows close inside the sample loop, so their boundaries fall every correlationWindow
        // frames of the whole render regardless of block size.
        if (++inWindow == building.correlationWindow)
            closeCorrelationWindow();
    }

    building.frames += n;
}

// Appends the finished window's correlation (NaN when a side is at the floor) and resets the sums
// for the next one.
void RenderPlotRecorder::closeCorrelationWindow()
{
    building.correlation.push_back (windowCorrelation (sumLL, sumRR, sumLR, inWindow));
    sumLL = sumRR = sumLR = 0.0;
    inWindow = 0;
}

// Returns by value from a copy, so it can be called mid-render and again later without losing the
// open window.
RenderPlotData RenderPlotRecorder::data() const
{
    auto d = building;

    // A final window shorter than correlationWindow is still reported, judged against the floor
    // for its own frame count.
    if (inWindow > 0)
        d.correlation.push_back (windowCorrelation (sumLL, sumRR, sumLR, inWindow));

    // True when any bin's lowest and highest differ, meaning the curves changed over the render;
    // with no snapshot the vectors are empty and equal, so it is false.
    d.curvesMove = d.leftLowest != d.leftHighest || d.rightLowest != d.rightHighest;
    d.leftSpectrum = leftSpectrum.power();
    d.rightSpectrum = rightSpectrum.power();
    d.midSpectrum = midSpectrum.power();
    d.sideSpectrum = sideSpectrum.power();
    return d;
}

//==============================================================================
GainAxis gainAxisFor (double largestDb)
{
    // Ranges whose grid lands on whole dB with 2 to 6 lines a side.
    const GainAxis ranges[] = { { 1, 0.5 }, { 2, 1 }, { 3, 1 }, { 6, 2 }, { 12, 3 }, { 18, 6 },
                                { 24, 6 }, { 36, 12 }, { 48, 12 }, { 60, 12 } };

    for (const auto& range : ranges)
        if (largestDb <= range.halfRange)
            return range;

    // Anything above the widest range gets the widest; values past it are pinned to the panel edge
    // by Axes::y.
    return ranges[std::size (ranges) - 1];
}

namespace
{
    // Magnitude in dB with a floor of 1e-6 (−120 dB), so a zero or negative gain still gives a
    // finite value.
    double gainDb (float gain)
    {
        return 20.0 * std::log10 (std::max (1.0e-6, (double) std::abs (gain)));
    }
}

// The largest distance from 0 dB across all six curves, cuts and boosts alike; starts at 0 so
// empty curves give 0. A gain of 0 counts as 120 dB and selects the widest range.
double largestGainDb (const RenderPlotData& data)
{
    double largest = 0.0;

    for (const auto* curve : { &data.leftGain, &data.rightGain, &data.leftLowest, &data.leftHighest,
                               &data.rightLowest, &data.rightHighest })
        for (float gain : *curve)
            largest = std::max (largest, std::abs (gainDb (gain)));

    return largest;
}

GainAxis plotGainAxis (const RenderPlotData& data)
{
    // With fitAxes off every plot uses the same fixed axis, so plots of different renders can be
    // compared directly.
    return data.fitAxes ? gainAxisFor (largestGainDb (data)) : fixedGainAxis;
}

double plotBalanceRange (const RenderPlotData& data)
{
    if (! data.fitAxes)
        return fixedGainAxis.halfRange;

    double largest = 0.0;

    // Only bands with signal count, since a silent band's balance value is not drawn as a bar.
    for (int b = 0; b < 3; ++b)
        if (data.image.bandHasSignal[b])
            largest = std::max (largest, (double) std::abs (data.image.bandBalanceDb[b]));

    return gainAxisFor (largest).halfRange;
}

//==============================================================================
namespace
{
    // Colours shared by all panels; left, right, mid and side each keep one colour everywhere so
    // the legends match across panels.
    const juce::Colour background (0xff1e272a);
    const juce::Colour panel (0xff263236);
    const juce::Colour grid (0xff3a4a4f);
    const juce::Colour text (0xffc9d6d8);
    const juce::Colour dimText (0xff8fa3a7);
    const juce::Colour leftColour (0xff4fd1c5);
    const juce::Colour rightColour (0xfff2a65a);
    const juce::Colour midColour (0xff8ab4ff);
    const juce::Colour sideColour (0xffe879c9);
    const juce::Colour goodColour (0xff7ed67e);
    const juce::Colour badColour (0xffef6f6c);

    juce::Font font (float height, bool bold = false)
    {
        return juce::Font ("DejaVu Sans", height, bold ? juce::Font::bold : juce::Font::plain);
    }

    juce::String hzLabel (double hz)
    {
        // Frequencies from 1000 Hz up are shown in kHz with a "k" suffix; lower ones as whole Hz.
        return hz >= 1000.0 ? juce::String (hz / 1000.0) + "k" : juce::String ((int) hz);
    }

    juce::String signedText (double value, int decimals)
    {
        // Only positive values get a "+"; negatives carry their own minus and zero has no sign.
        return (value > 0.0 ? "+" : "") + juce::String (value, decimals);
    }

    /** A log-frequency, linear-value panel. */
    struct Axes
    {
        juce::Rectangle<float> area;
        double minHz, maxHz, minDb, maxDb;

        float x (double hz) const
        {
            // Logarithmic position: t is 0 at minHz and 1 at maxHz; on 20 Hz to 20 kHz, about 632
            // Hz (their geometric mean) lands at the middle.
            const auto t = std::log (hz / minHz) / std::log (maxHz / minHz);
            return area.getX() + (float) t * area.getWidth();
        }

        // The inverse of x(), used to find which frequencies a pixel column covers.
        double hzAt (float px) const
        {
            return minHz * std::pow (maxHz / minHz, (double) (px - area.getX()) / area.getWidth());
        }

        float y (double db) const
        {
            // Values are clamped to the range first, so anything outside draws along the top or
            // bottom edge instead of leaving the panel.
            const auto t = (juce::jlimit (minDb, maxDb, db) - minDb) / (maxDb - minDb);
            return area.getBottom() - (float) t * area.getHeight();
        }
    };

    void drawHeading (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& heading)
    {
        g.setColour (text);
        g.setFont (font (13.0f, true));
        // The heading sits in an 18 px strip just above the panel, not inside it.
        g.drawText (heading, juce::Rectangle<float> (area.getX(), area.getY() - 21.0f, area.getWidth(), 18.0f),
                    juce::Justification::centredLeft);
    }

    void drawValueGrid (juce::Graphics& g, juce::Rectangle<float> area, double low, double high, double step,
                        const std::function<float (double)>& y, const std::function<juce::String (double)>& label)
    {
        g.setFont (font (11.0f));

        // The small tolerance keeps the top line when accumulated floating error puts low + k·step
        // a hair above high.
        for (int k = 0; low + k * step <= high + 1.0e-9; ++k)
        {
            const double value = low + k * step;
            const auto py = y (value);
            // The zero line is drawn brighter than the others to mark the centre.
            g.setColour (std::abs (value) < 1.0e-9 ? grid.brighter (0.5f) : grid);
            g.drawHorizontalLine ((int) std::lround (py), area.getX(), area.getRight());
            g.setColour (dimText);
            // Labels go in a 44 px margin left of the panel, so callers must leave that room.
            g.drawText (label (value), juce::Rectangle<float> (area.getX() - 44.0f, py - 7.0f, 38.0f, 14.0f),
                        juce::Justification::centredRight);
        }
    }

    void drawFrequencyFrame (juce::Graphics& g, const Axes& axes, const juce::String& heading, double dbStep,
                             const juce::String& unit)
    {
        g.setColour (panel);
        g.fillRect (axes.area);
        g.setFont (font (11.0f));

        // Only the marks within the panel's range are drawn; at a 22050 Hz sample rate the top is
        // 11025 Hz and the 20 kHz mark is skipped.
        for (double hz : { 20.0, 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0 })
        {
            if (hz < axes.minHz || hz > axes.maxHz)
                continue;

            const auto x = axes.x (hz);
            g.setColour (grid);
            g.drawVerticalLine ((int) std::lround (x), axes.area.getY(), axes.area.getBottom());
            g.setColour (dimText);
            g.drawText (hzLabel (hz), juce::Rectangle<float> (x - 20.0f, axes.area.getBottom() + 3.0f, 40.0f, 14.0f),
                        juce::Justification::centred);
        }

        // A half-dB step needs one decimal in its labels; whole-dB steps need none.
        const auto decimals = dbStep < 1.0 ? 1 : 0;
        drawValueGrid (g, axes.area, axes.minDb, axes.maxDb, dbStep, [&] (double db) { return axes.y (db); },
                       [&] (double db) { return std::abs (db) < 1.0e-9 ? juce::String ("0") : signedText (db, decimals); });

        drawHeading (g, axes.area, heading);
        g.setColour (dimText);
        g.setFont (font (11.0f));
        g.drawText ("Hz", juce::Rectangle<float> (axes.area.getRight() + 4.0f, axes.area.getBottom() + 3.0f, 30.0f, 14.0f),
                    juce::Justification::centredLeft);
        g.drawText (unit, juce::Rectangle<float> (axes.area.getX() - 44.0f, axes.area.getY() - 19.0f, 38.0f, 14.0f),
                    juce::Justification::centredRight);
    }

    /** A line through the bins 1..size-1 in their frequency range. */
    template <typename ValueOfBin>
    juce::Path binPath (const Axes& axes, size_t bins, double binHz, ValueOfBin valueOfBin)
    {
        juce::Path path;
        bool started = false;

        // Starts at bin 1 because bin 0 is 0 Hz, which has no place on a log axis. Bins outside
        // the range are skipped, so the path runs only over the visible ones.
        for (size_t k = 1; k < bins; ++k)
        {
            const double hz = (double) k * binHz;

            if (hz < axes.minHz || hz > axes.maxHz)
                continue;

            const juce::Point<float> point (axes.x (hz), axes.y (valueOfBin (k)));

            if (! started)
                path.startNewSubPath (point);
            else
                path.lineTo (point);

            started = true;
        }

        return path;
    }

    /** The band between two curves over the bins, filled. */
    void fillBand (juce::Graphics& g, const Axes& axes, const std::vector<float>& lowest, const std::vector<float>& highest,
                   double binHz, juce::Colour colour)
    {
        juce::Path band;
        bool started = false;

        // The outline runs forward along the highest curve, then back along the lowest one, so
        // that closing it encloses the swept range.
        for (size_t k = 1; k < highest.size(); ++k)
        {
            const double hz = (double) k * binHz;

            if (hz < axes.minHz || hz > axes.maxHz)
                continue;

            const juce::Point<float> point (axes.x (hz), axes.y (gainDb (highest[k])));

            if (! started)
                band.startNewSubPath (point);
            else
                band.lineTo (point);

            started = true;
        }

        // The return leg uses lineTo only, continuing the same sub-path started on the highest
        // curve.
        for (size_t k = lowest.size() - 1; k >= 1; --k)
        {
            const double hz = (double) k * binHz;

            if (hz >= axes.minHz && hz <= axes.maxHz)
                band.lineTo (axes.x (hz), axes.y (gainDb (lowest[k])));
        }

        band.closeSubPath();
        g.setColour (colour.withAlpha (0.28f));
        g.fillPath (band);
    }

    /** A power spectrum in dB relative to `reference`, one value per pixel
        column: where a column spans several bins their mean power, elsewhere
        the power between the two nearest bins. */
    void drawSpectrum (juce::Graphics& g, const Axes& axes, const std::vector<double>& power, double binHz,
                       double reference, juce::Colour colour)
    {
        // Needs at least two bins to interpolate between.
        if (power.size() < 2)
            return;

        juce::Path path;
        const auto last = (double) (power.size() - 1);

        for (float px = axes.area.getX(); px <= axes.area.getRight(); px += 1.0f)
        {
            // Bin positions (fractional) of the column's left and right edges, half a pixel either
            // side of its centre.
            const double from = axes.hzAt (px - 0.5f) / binHz, to = axes.hzAt (px + 0.5f) / binHz;
            const auto first = (size_t) std::ceil (from), end = (size_t) std::floor (to);
            double p = 0.0;

            // When at least one whole bin falls inside the column (high frequencies, where a pixel
            // spans many bins), their powers are averaged.
            if (end >= first && (double) first <= last)
            {
                for (size_t k = first; k <= std::min (end, power.size() - 1); ++k)
                    p += power[k];

                // Averaged over the bins actually summed, capped at the last bin near the top
                // edge.
                p /= (double) (std::min (end, power.size() - 1) - first + 1);
            }
            else
            {
                // When no bin centre lies in the column (low frequencies, where bins are wider
                // than a pixel), power is interpolated linearly between the bins either side; at
                // 48 kHz with 1025 bins they are 23.4 Hz apart.
                const double at = std::min (last, axes.hzAt (px) / binHz);
                const auto below = (size_t) std::floor (at);
                const auto above = std::min (below + 1, power.size() - 1);
                const double t = at - (double) below;
                p = (1.0 - t) * power[below] + t * power[above];
            }

            // dB relative to the reference; the 1e-30 floor keeps log10 finite for an empty bin,
            // and y() pins anything below the axis to the bottom.
            const juce::Point<float> point (px, axes.y (10.0 * std::log10 (std::max (1.0e-30, p) / reference)));

            if (px == axes.area.getX())
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }

        g.setColour (colour);
        g.strokePath (path, juce::PathStrokeType (1.4f));
    }

    void drawLegend (juce::Graphics& g, juce::Rectangle<float> area,
                     std::initializer_list<std::pair<juce::String, juce::Colour>> entries, bool asBands = false)
    {
        g.setFont (font (11.0f));

        // Each entry uses an 18 px swatch then its label plus 12 px; bands are shown as
        // translucent blocks and lines as 3 px bars.
        for (const auto& [label, colour] : entries)
        {
            const auto width = (float) font (11.0f).getStringWidth (label) + 12.0f;
            auto swatch = area.removeFromLeft (18.0f);
            g.setColour (asBands ? colour.withAlpha (0.5f) : colour);
            g.fillRect (asBands ? swatch.withSizeKeepingCentre (16.0f, 9.0f) : swatch.withSizeKeepingCentre (18.0f, 3.0f));
            g.setColour (text);
            g.drawText (label, area.removeFromLeft (width).withTrimmedLeft (6.0f), juce::Justification::centredLeft);
        }
    }

    /** Legend entries right-aligned with the panel's right edge. */
    void drawLegendRight (juce::Graphics& g, juce::Rectangle<float> panelArea,
                          std::initializer_list<std::pair<juce::String, juce::Colour>> entries, bool asBands = false)
    {
        float width = 0.0f;

        // Adds up the same widths drawLegend will use, so the row ends exactly at the panel's
        // right edge.
        for (const auto& entry : entries)
            width += 18.0f + (float) font (11.0f).getStringWidth (entry.first) + 12.0f;

        // 20 px above the panel, on the same line as the heading.
        drawLegend (g, { panelArea.getRight() - width, panelArea.getY() - 20.0f, width, 16.0f }, entries, asBands);
    }

    //==============================================================================
    void drawGains (juce::Graphics& g, const RenderPlotData& data, juce::Rectangle<float> area)
    {
        const auto axis = plotGainAxis (data);
        // The frequency axis runs from 20 Hz to half the sample rate; the gain axis is symmetric
        // around 0 dB.
        const Axes axes { area, 20.0, data.sampleRate / 2.0, -axis.halfRange, axis.halfRange };
        drawFrequencyFrame (g, axes, data.curvesMove ? "Gain curves: the range swept over the render and the curves at its end"
                                                     : "Gain curves of the filters", axis.step, "dB");

        if (data.leftGain.size() < 2)
            return;

        // With fftSize/2 + 1 bins the spacing is sampleRate / fftSize; 1025 bins at 48 kHz give
        // 23.4375 Hz.
        const double binHz = data.sampleRate / (2.0 * (double) (data.leftGain.size() - 1));

        g.saveState();
        // Clipping to the panel keeps line thickness at the clamped top and bottom edges from
        // spilling into the margins.
        g.reduceClipRegion (area.toNearestInt());

        // The swept bands go under the curves so the end-of-render lines stay visible on top.
        if (data.curvesMove)
        {
            fillBand (g, axes, data.leftLowest, data.leftHighest, binHz, leftColour);
            fillBand (g, axes, data.rightLowest, data.rightHighest, binHz, rightColour);
        }

        for (const auto& [curve, colour] : { std::pair { &data.leftGain, leftColour }, std::pair { &data.rightGain, rightColour } })
        {
            // A named copy of the binding for the lambda (clang 14 cannot capture a structured binding).
            const auto* gains = curve;
            g.setColour (colour);
            g.strokePath (binPath (axes, gains->size(), binHz, [&] (size_t k) { return gainDb ((*gains)[k]); }),
                          juce::PathStrokeType (1.5f));
        }

        g.restoreState();

        if (data.curvesMove)
        {
            // Trimmed by 190 px so the range legend sits to the left of the end-curves legend on
            // the same line.
            drawLegendRight (g, area.withTrimmedRight (190.0f), { { "Left range", leftColour }, { "Right range", rightColour } }, true);
            drawLegendRight (g, area, { { "Left at end", leftColour }, { "Right at end", rightColour } });
        }
        else
        {
            drawLegendRight (g, area, { { "Left", leftColour }, { "Right", rightColour } });
        }
    }

    void drawSpectra (juce::Graphics& g, const RenderPlotData& data, juce::Rectangle<float> midSideArea,
                      juce::Rectangle<float> leftRightArea)
    {
        // One reference for both panels, the loudest bin of any of the four,
        // so that the levels compare across them.
        double reference = 1.0e-30;

        // Bin 0 is skipped so a DC offset cannot set the 0 dB level.
        for (const auto* spectrum : { &data.leftSpectrum, &data.rightSpectrum, &data.midSpectrum, &data.sideSpectrum })
            for (size_t k = 1; k < spectrum->size(); ++k)
                reference = std::max (reference, (*spectrum)[k]);

        // The loudest bin is at 0 dB and the panels show 90 dB below it.
        const Axes midSide { midSideArea, 20.0, data.sampleRate / 2.0, -90.0, 0.0 };
        const Axes leftRight { leftRightArea, 20.0, data.sampleRate / 2.0, -90.0, 0.0 };
        drawFrequencyFrame (g, midSide, "Long-term spectrum: mid and side", 10.0, "dB");
        drawFrequencyFrame (g, leftRight, "Long-term spectrum: left and right", 10.0, "dB");
        drawLegendRight (g, midSideArea, { { "Mid", midColour }, { "Side", sideColour } });
        drawLegendRight (g, leftRightArea, { { "Left", leftColour }, { "Right", rightColour } });

        // The bin spacing below is taken from the mid spectrum for all four, which holds as long
        // as they share one frame length.
        if (data.midSpectrum.size() < 2)
            return;

        const double binHz = data.sampleRate / (2.0 * (double) (data.midSpectrum.size() - 1));
        drawSpectrum (g, midSide, data.midSpectrum, binHz, reference, midColour);
        drawSpectrum (g, midSide, data.sideSpectrum, binHz, reference, sideColour);
        drawSpectrum (g, leftRight, data.leftSpectrum, binHz, reference, leftColour);
        drawSpectrum (g, leftRight, data.rightSpectrum, binHz, reference, rightColour);
    }

    /** A step for time labels that gives at most about ten of them. */
    double timeStep (double seconds)
    {
        // The first step that gives at most ten intervals; 47 s gives 47 / 5 = 9.4, so labels
        // every 5 s.
        for (double step : { 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 1200.0, 1800.0 })
            if (seconds / step <= 10.0)
                return step;

        // Beyond 18000 s the step is one hour, which can give more than ten labels.
        return 3600.0;
    }

    juce::String timeLabel (double seconds, double step)
    {
        // Steps of a minute or more are shown as minutes:seconds; 90 s is "1:30".
        if (step >= 60.0)
        {
            const auto whole = (int) std::lround (seconds);
            return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
        }

        // Sub-second steps need one decimal so labels like 0.1 and 0.2 stay distinct.
        return juce::String (seconds, step < 1.0 ? 1 : 0);
    }

    void drawCorrelation (juce::Graphics& g, const RenderPlotData& data, juce::Rectangle<float> area)
    {
        g.setColour (panel);
        g.fillRect (area);

        // Maps correlation −1..+1 to the panel's bottom..top, so 0 is the middle line.
        auto y = [&] (double c) { return area.getBottom() - (float) ((c + 1.0) / 2.0) * area.getHeight(); };
        drawValueGrid (g, area, -1.0, 1.0, 0.5, y, [] (double c) { return std::abs (c) < 1.0e-9 ? juce::String ("0") : signedText (c, 1); });
        drawHeading (g, area, "Correlation over time (" + juce::String (juce::roundToInt (RenderPlotRecorder::correlationSeconds * 1000.0)) + " ms windows)");

        const double seconds = (double) data.frames / data.sampleRate;
        const double step = timeStep (seconds);
        // Time 0 is the left edge and the end of the render the right edge; with no frames
        // everything collapses to the left edge.
        auto x = [&] (double t) { return area.getX() + (seconds > 0.0 ? (float) (t / seconds) * area.getWidth() : 0.0f); };
        g.setFont (font (11.0f));

        if (seconds > 0.0)
        {
            for (int k = 0; k * step <= seconds + 1.0e-9; ++k)
            {
                const auto px = x (k * step);
                g.setColour (grid);
                g.drawVerticalLine ((int) std::lround (px), area.getY(), area.getBottom());
                g.setColour (dimText);
                g.drawText (timeLabel (k * step, step), juce::Rectangle<float> (px - 24.0f, area.getBottom() + 3.0f, 48.0f, 14.0f),
                            juce::Justification::centred);
            }
        }

        g.setColour (dimText);
        // Clear of the last time label, which is centred on the right edge.
        g.drawText (step >= 60.0 ? "m:s" : "s", juce::Rectangle<float> (area.getRight() + 26.0f, area.getBottom() + 3.0f, 30.0f, 14.0f),
                    juce::Justification::centredLeft);

        // Each window from its start to its end; silent windows leave a gap.
        juce::Path line, fill;
        bool open = false;
        float runStart = 0.0f, lastX = 0.0f;

        // Closes a run of non-silent windows by dropping to the zero line and back to the run's
        // start, so the fill covers the area between the curve and 0.
        auto closeRun = [&]
        {
            if (open)
            {
                fill.lineTo (lastX, y (0.0));
                fill.lineTo (runStart, y (0.0));
                fill.closeSubPath();
            }

            open = false;
        };

        for (size_t w = 0; w < data.correlation.size(); ++w)
        {
            const float c = data.correlation[w];
            // Each window's start and end in seconds; the end is capped at the render's length
            // because the last window may be partial.
            const auto from = x ((double) w * data.correlationWindow / data.sampleRate);
            const auto to = x (std::min (seconds, (double) (w + 1) * data.correlationWindow / data.sampleRate));

            // A NaN window (a side at the floor) ends the current run, leaving a gap in both line
            // and fill.
            if (std::isnan (c))
            {
                closeRun();
                continue;
            }

            const auto py = y (c);

            if (! open)
            {
                line.startNewSubPath (from, py);
                fill.startNewSubPath (from, py);
                runStart = from;
                open = true;
            }
            else
            {
                // A vertical step from the previous window's level, since each window is drawn
                // flat over its own span.
                line.lineTo (from, py);
                fill.lineTo (from, py);
            }

            line.lineTo (to, py);
            fill.lineTo (to, py);
            lastX = to;
        }

        closeRun();

        // Fill colour depends on height: the good colour towards +1, the bad colour towards −1,
        // with a fainter stop at 0.
        juce::ColourGradient shade (goodColour.withAlpha (0.45f), 0.0f, y (1.0), badColour.withAlpha (0.45f), 0.0f, y (-1.0), false);
        shade.addColour (0.5, juce::Colour (0xffd8c65a).withAlpha (0.15f));
        g.setGradientFill (shade);
        g.fillPath (fill);
        g.setColour (text);
        g.strokePath (line, juce::PathStrokeType (1.3f));

        // The whole-file correlation appears as a dashed horizontal line only when the image
        // measurement has one.
        if (data.imageMeasured && data.image.hasCorrelation())
        {
            g.setColour (text.withAlpha (0.8f));
            const float dashes[] = { 5.0f, 4.0f };
            juce::Path wholeLine;
            wholeLine.startNewSubPath (area.getX(), y (data.image.correlation));
            wholeLine.lineTo (area.getRight(), y (data.image.correlation));
            juce::Path dashed;
            // Turns the straight line into filled dash shapes of 5 px on and 4 px off.
            juce::PathStrokeType (1.0f).createDashedStroke (dashed, wholeLine, dashes, 2);
            g.fillPath (dashed);
            drawLegendRight (g, area, { { "per window", text }, { "whole file (dashed)", text.withAlpha (0.5f) } });
        }
    }

    void drawImageSummary (juce::Graphics& g, const RenderPlotData& data, juce::Rectangle<float> area)
    {
        g.setColour (panel);
        g.fillRect (area);
        drawHeading (g, area, "Stereo image of the whole output");

        auto inner = area.reduced (14.0f, 10.0f);

        if (! data.imageMeasured)
        {
            g.setColour (dimText);
            g.setFont (font (12.0f));
            g.drawText ("no output to measure", inner, juce::Justification::centred);
            return;
        }

        const auto& f = data.image;
        auto row = [&] (const juce::String& name, const juce::String& value, juce::Colour colour)
        {
            auto line = inner.removeFromTop (19.0f);
            g.setFont (font (12.0f));
            g.setColour (dimText);
            g.drawText (name, line.removeFromLeft (128.0f), juce::Justification::centredLeft);
            g.setColour (colour);
            g.setFont (font (12.0f, true));
            g.drawText (value, line, juce::Justification::centredLeft);
        };

        // Mono-safe needs both a mono-sum change at or below the meter's floor and no non-finite
        // frames in the output.
        const bool monoSafe = f.monoSumChangeDb <= vxStereoMeter::floorDb && f.nonFiniteFrames == 0;
        // A NaN change means there was nothing to compare, which takes precedence over the
        // mono-safe test below.
        const bool compared = ! std::isnan (f.monoSumChangeDb);
        // Correlation text falls back to "silent" for a silent output and "one side silent"
        // otherwise; a negative correlation is shown in the bad colour.
        row ("Correlation", f.hasCorrelation() ? signedText (f.correlation, 3) : f.isSilent() ? juce::String ("silent")
                                                                                             : juce::String ("one side silent"),
             ! f.hasCorrelation() ? dimText : f.correlation < 0.0f ? badColour : text);
        row ("Mid / side level", juce::String (f.midDb, 1) + " / " + juce::String (f.sideDb, 1) + " dB", text);
        row ("Mono-sum change", ! compared ? juce::String ("nothing to compare (silent)")
                                : monoSafe ? juce::String (juce::CharPointer_UTF8 ("mono-safe (\xe2\x89\xa4 ")) + juce::String (vxStereoMeter::floorDb, 0) + " dB)"
                                           : signedText (f.monoSumChangeDb, 2) + " dB",
             ! compared ? dimText : monoSafe ? goodColour : badColour);

        inner.removeFromTop (10.0f);
        g.setColour (text);
        g.setFont (font (12.0f, true));
        g.drawText (juce::CharPointer_UTF8 ("Balance L\xe2\x88\x92R by band"), inner.removeFromTop (18.0f), juce::Justification::centredLeft);

        // Bars from the centre: towards L where the left is louder.
        const double scale = plotBalanceRange (data);
        const char* const names[3] = { "below 150 Hz", "150 Hz - 2 kHz", "above 2 kHz" };
        // The bottom strip is taken first for the scale labels, so the three rows share what
        // remains.
        auto scaleRow = inner.removeFromBottom (14.0f);
        const float labelWidth = 96.0f, valueWidth = 64.0f;
        const auto barsX = inner.getX() + labelWidth, barsWidth = inner.getWidth() - labelWidth - valueWidth;
        const auto centre = barsX + barsWidth / 2.0f;
        // Rows are at most 26 px high and shrink to a third of the remaining space when it is
        // smaller.
        const float rowHeight = std::min (26.0f, inner.getHeight() / 3.0f);

        g.setColour (grid.brighter (0.5f));
        g.drawVerticalLine ((int) std::lround (centre), inner.getY(), inner.getY() + 3.0f * rowHeight);

        for (int b = 0; b < 3; ++b)
        {
            auto line = inner.removeFromTop (rowHeight);
            g.setColour (dimText);
            g.setFont (font (11.0f));
            g.drawText (names[b], line.removeFromLeft (labelWidth), juce::Justification::centredLeft);
            const double value = f.bandBalanceDb[b];

            if (! f.bandHasSignal[b])
            {
                g.setColour (grid);
                g.fillRect (juce::Rectangle<float> (barsX, line.getCentreY() - 6.0f, barsWidth, 12.0f).withTrimmedTop (5.0f).withTrimmedBottom (5.0f));
                g.setColour (dimText);
                g.setFont (font (11.0f));
                g.drawText ("no signal", line.removeFromRight (valueWidth), juce::Justification::centredRight);
                continue;
            }

            // Positive values (left louder) give a positive length; clamped to ±scale, so with
            // scale 6 a value of +3 fills half of the half-width.
            const auto length = (float) (juce::jlimit (-scale, scale, value) / scale) * barsWidth / 2.0f;
            // Positive lengths extend left of the centre line, negative ones to the right.
            const auto bar = juce::Rectangle<float> (length >= 0.0f ? centre - length : centre, line.getCentreY() - 6.0f,
                                                     std::abs (length), 12.0f);
            g.setColour (grid);
            g.fillRect (juce::Rectangle<float> (barsX, line.getCentreY() - 6.0f, barsWidth, 12.0f).withTrimmedTop (5.0f).withTrimmedBottom (5.0f));
            g.setColour (value >= 0.0 ? leftColour : rightColour);
            // A bar narrower than 1 px is widened to 1 px around its position so a near-zero
            // balance stays visible.
            g.fillRect (bar.getWidth() < 1.0f ? bar.withSizeKeepingCentre (1.0f, bar.getHeight()) : bar);
            g.setColour (text);
            g.setFont (font (11.0f, true));
            // A balance as large as the meter's floor range reads as one side only, as the other
            // is below the floor.
            g.drawText (std::abs (value) >= -vxStereoMeter::floorDb ? juce::String (value > 0.0 ? "left only" : "right only")
                                                                    : signedText (value, 2) + " dB",
                        line.removeFromRight (valueWidth), juce::Justification::centredRight);
        }

        g.setColour (dimText);
        g.setFont (font (10.0f));
        const auto scaleText = juce::String (scale, scale < 1.0 ? 1 : 0) + " dB";
        g.drawText ("L +" + scaleText, juce::Rectangle<float> (barsX, scaleRow.getY(), barsWidth / 2.0f, 14.0f), juce::Justification::centredLeft);
        g.drawText ("R +" + scaleText, juce::Rectangle<float> (centre, scaleRow.getY(), barsWidth / 2.0f, 14.0f), juce::Justification::centredRight);
    }
}

juce::Image drawRenderPlot (const RenderPlotData& data)
{
    // A fixed-size opaque image cleared before drawing; the layout below uses absolute positions
    // within it.
    juce::Image image (juce::Image::RGB, plotWidth, plotHeight, true);
    juce::Graphics g (image);
    g.fillAll (background);

    g.setColour (juce::Colours::white);
    g.setFont (font (18.0f, true));
    g.drawText (data.title, 20, 10, plotWidth - 40, 24, juce::Justification::centredLeft);
    g.setColour (text);
    g.setFont (font (12.0f));
    g.drawText (data.subtitle, 20, 34, plotWidth - 40, 16, juce::Justification::centredLeft);

    // A 70 px left margin leaves room for the value labels each panel draws to its left.
    const float left = 70.0f, right = (float) plotWidth - 40.0f;
    drawGains (g, data, { left, 90.0f, right - left, 230.0f });

    // The two spectrum panels share the width with an 80 px gap, which holds the right panel's
    // value labels.
    const float half = (right - left - 80.0f) / 2.0f;
    drawSpectra (g, data, { left, 378.0f, half, 210.0f }, { right - half, 378.0f, half, 210.0f });

    const float summaryWidth = 360.0f;
    // The correlation panel takes what is left of the row after the summary and a 70 px gap, room
    // for the summary's labels and the time unit.
    drawCorrelation (g, data, { left, 646.0f, right - left - summaryWidth - 70.0f, 210.0f });
    drawImageSummary (g, data, { right - summaryWidth, 646.0f, summaryWidth, 210.0f });

    return image;
}
