#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** What the plot shows: the left and right gain curves over the bins 1..N/2
    (linear gains), and the long-term power spectra of the two output
    channels (linear power per bin of an analysis of the given length). */
struct RenderPlotData
{
    double sampleRate = 44100.0;
    juce::String title, subtitle;
    std::vector<float> leftGain, rightGain;         // bins 0..N/2 of the filter
    std::vector<double> leftSpectrum, rightSpectrum; // bins 0..M/2 of the analysis
};

/** Long-term average power spectrum of a signal: Hann-windowed frames of
    `length` samples (a power of two), half overlapping. */
std::vector<double> longTermSpectrum (const std::vector<float>& signal, int length);

/** Draws the plot into an image of plotWidth x plotHeight. */
juce::Image drawRenderPlot (const RenderPlotData& data);

constexpr int plotWidth = 1000;
constexpr int plotHeight = 640;
