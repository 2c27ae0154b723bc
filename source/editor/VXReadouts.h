#pragma once

#include <juce_core/juce_core.h>

/**
    The window's value readouts in real units, and their inverses for typed
    text. Slider values are the sliders' own (0..100, Gain in dB); the time
    readouts follow the engine's arithmetic at the given sample rate:

    - Shape: the number of sine periods laid over 0..22 kHz, 40 v + 4 (4..44).
    - Sweep: seconds for the shape to travel one FFT bin. The engine moves one
      bin every trunc(rate * 0.5 / (2000 v)) + 1 blocks of 512 samples; 0 stops it.
    - Speed: seconds for one morph cycle, A to B and back: 200 steps of 0.01,
      one every trunc((rate / 44100) / v) + 1 blocks; 0 all but stops it.
*/
namespace vxreadout
{
    constexpr double blockSamples = 512.0;

    double shapePeriods (double sliderValue);
    double sweepSecondsPerBin (double sliderValue, double sampleRate);   // 0 when stopped
    double morphCycleSeconds (double sliderValue, double sampleRate);

    juce::String shapeText (double sliderValue);
    juce::String sweepText (double sliderValue, double sampleRate);
    juce::String speedText (double sliderValue, double sampleRate);
    juce::String percentText (double sliderValue);
    juce::String gainText (double decibels);

    /** The slider value for a readout number: the inverses of the above
        (nearest setting for the time readouts). */
    double sliderForPeriods (double periods);
    double sliderForSweepSeconds (double seconds, double sampleRate);
    double sliderForMorphSeconds (double seconds, double sampleRate);

    /** The number a typed text begins with (after spaces and a '+'), and the
        rest of the text, trimmed; false when it does not begin with one. */
    bool parseNumber (const juce::String& text, double& number, juce::String& rest);
}
