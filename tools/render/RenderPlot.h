#pragma once

#include "vxStereoMeter.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <memory>
#include <vector>

class vxFourier;
class vxRoraza;

/** What the plot shows of one render.

    Gains are linear, over the filters' bins 0..N/2. Over the render the
    curves may move (sweep, morph): lowest and highest hold, per bin, the
    extremes of every curve sampled (one per processing call that wrote
    output); leftGain and rightGain are the curves of the last one. A static program has
    lowest == highest == the one curve.

    Spectra are long-term power per bin (0..M/2) of the output's left, right,
    mid (L + R) / 2 and side (L - R) / 2. Correlation is one value per window
    of correlationWindow frames of the output (the last window may be
    shorter), -1..+1, NaN where a side is silent (at or below the stereo
    meter's floor). */
struct RenderPlotData
{
    double sampleRate = 44100.0;
    juce::String title, subtitle;

    std::vector<float> leftGain, rightGain;
    std::vector<float> leftLowest, leftHighest, rightLowest, rightHighest;
    bool curvesMove = false;                        // some bin's lowest < highest

    std::vector<double> leftSpectrum, rightSpectrum, midSpectrum, sideSpectrum;

    int correlationWindow = 2205;                   // frames (50 ms at 44.1 kHz)
    std::vector<float> correlation;

    bool fitAxes = false;                           // gain and balance axes fitted to this render; else
                                                    // the fixed range of every render (see plotGainAxis)
    bool imageMeasured = false;                     // false: no frames were measured
    vxStereoFigures image;                          // the stereo meter over the whole output
    juce::int64 frames = 0;                         // frames of output measured
};

/** Long-term average power spectrum of a signal given a run at a time:
    Hann-windowed frames of `length` samples (a power of two), half
    overlapping, from the first sample; a last partial frame is not used.
    Keeps one frame of samples, whatever the signal's length. */
class LongTermSpectrum
{
public:
    explicit LongTermSpectrum (int length);
    ~LongTermSpectrum();

    LongTermSpectrum (const LongTermSpectrum&) = delete;
    LongTermSpectrum& operator= (const LongTermSpectrum&) = delete;

    void add (const float* samples, int n);

    /** Mean power per bin 0..length/2 over the frames so far (zeros before
        the first whole frame). */
    std::vector<double> power() const;

private:
    void analyseFrame();

    int length;
    std::unique_ptr<vxFourier> fourier;
    std::vector<float> window, frame, re, im;
    std::vector<double> sum;
    int filled = 0, frames = 0;
};

/** The same, of a whole signal at once. */
std::vector<double> longTermSpectrum (const std::vector<float>& signal, int length);

/** Builds the plot's data while a render runs, without keeping the output:
    the renderer gives it the engine after every processing call that writes
    output and the output frames as they are written. Gains, spectra and correlation as in
    RenderPlotData; the title, subtitle and stereo figures are the caller's. */
class RenderPlotRecorder
{
public:
    static constexpr double correlationSeconds = 0.05;
    static constexpr int spectrumLength = 4096;

    explicit RenderPlotRecorder (double sampleRate);

    /** Takes the gain curves the engine applied in its last block. Call on
        the rendering thread between processing calls. */
    void addGainCurves (const vxRoraza& engine);

    /** Takes n output frames. */
    void addOutput (const float* left, const float* right, int n);

    /** The data so far. */
    RenderPlotData data() const;

private:
    void closeCorrelationWindow();

    RenderPlotData building;
    std::vector<float> curveLeft, curveRight, mid, side;
    LongTermSpectrum leftSpectrum { spectrumLength }, rightSpectrum { spectrumLength },
                     midSpectrum { spectrumLength }, sideSpectrum { spectrumLength };
    double sumLL = 0.0, sumRR = 0.0, sumLR = 0.0;
    int inWindow = 0;
    bool curvesSeen = false;
};

/** The gain panel's range, +-halfRange dB with a grid line every step dB:
    the smallest of 1, 2, 3, 6, 12, 18, 24, 36, 48 that holds largestDb, and
    60 for anything larger (curves beyond are drawn at the edge). */
struct GainAxis
{
    double halfRange, step;
};

GainAxis gainAxisFor (double largestDb);

/** The largest |gain| in dB over the curves and their envelope (a gain of
    0 counts as -120 dB). */
double largestGainDb (const RenderPlotData& data);

/** The range every plot shows unless fitted: +-12 dB in steps of 3. It holds
    the largest gain the effect applies, 3 (+9.5 dB: Strong at full depth,
    1 + 2 s with the shape s at 1), so that the plots of any two renders
    compare by eye; deeper cuts, down to a gain of 0, are drawn at the edge.
    The band balance uses the same range. */
constexpr GainAxis fixedGainAxis { 12.0, 3.0 };

/** The gain panel's axis: fixedGainAxis, or with fitAxes the one
    gainAxisFor gives the render's curves. */
GainAxis plotGainAxis (const RenderPlotData& data);

/** The balance bars' half range in dB: fixedGainAxis's, or with fitAxes the
    one gainAxisFor gives the largest balance. */
double plotBalanceRange (const RenderPlotData& data);

/** Draws the plot into an image of plotWidth x plotHeight. */
juce::Image drawRenderPlot (const RenderPlotData& data);

constexpr int plotWidth = 1200;
constexpr int plotHeight = 900;
