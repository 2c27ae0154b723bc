/*
 * Converts the sliders' 0..100 values into readout numbers and text, and typed readout numbers
 * back into slider values. The forward time formulas repeat the engine's float casts and
 * truncations, and the inverses aim at the middle of a truncation step so that the forward formula
 * gives back the same whole block count. parseNumber splits typed text into the leading number and
 * the rest.
 */
#include "VXReadouts.h"

#include <cmath>

namespace vxreadout
{
namespace
{
    // A rate of zero or below falls back to 44100, so readouts still show a number.
    double rateOr44100 (double sampleRate) { return sampleRate > 0.0 ? sampleRate : 44100.0; }

    juce::String seconds (double s)
    {
        // Fewer decimals as the value grows: 3.456 gives "3.46 s" and 12.34 gives "12.3 s".
        return juce::String (s, s < 10.0 ? 2 : (s < 100.0 ? 1 : 0)) + " s";
    }
}

double shapePeriods (double sliderValue)
{
    // Slider 50 gives 40 * 0.5 + 4 = 24 periods.
    return 40.0 * (double) ((float) sliderValue / 100.0f) + 4.0;
}

double sweepSecondsPerBin (double sliderValue, double sampleRate)
{
    const float x = 2000.0f * ((float) sliderValue / 100.0f);

    if (x <= 0.0f)
        return 0.0;

    const double rate = rateOr44100 (sampleRate);
    // The unsigned cast truncates. At 44100 Hz and slider 50, x = 1000 and 22050 / 1000 = 22.05
    // becomes 22, so (22 + 1) * 512 / 44100 is about 0.267 s per bin.
    const auto period = (double) (unsigned int) ((float) rate * 0.5f / x);
    return (period + 1.0) * blockSamples / rate;
}

double morphCycleSeconds (double sliderValue, double sampleRate)
{
    const double rate = rateOr44100 (sampleRate);
    const double v = (double) ((float) sliderValue / 100.0f);
    // At v = 0 the huge period makes the cycle far longer than 3600 s, which speedText shows as
    // "stopped".
    const double period = v <= 0.0 ? 1000000.0 : std::floor ((rate / 44100.0) / v);
    return 200.0 * (period + 1.0) * blockSamples / rate;
}

juce::String shapeText (double sliderValue)    { return juce::String (shapePeriods (sliderValue), 1) + " periods"; }
juce::String percentText (double sliderValue)  { return juce::String (sliderValue, 1) + " %"; }

juce::String gainText (double decibels)
{
    // Values within 0.05 dB of zero show as "0.0 dB", never "-0.0" or "+0.0".
    const double shown = std::abs (decibels) < 0.05 ? 0.0 : decibels;
    return (shown > 0.0 ? "+" : "") + juce::String (shown, 1) + " dB";
}

juce::String sweepText (double sliderValue, double sampleRate)
{
    const double s = sweepSecondsPerBin (sliderValue, sampleRate);
    return s <= 0.0 ? juce::String ("off") : seconds (s) + "/bin";
}

juce::String speedText (double sliderValue, double sampleRate)
{
    const double s = morphCycleSeconds (sliderValue, sampleRate);
    return s >= 3600.0 ? juce::String ("stopped") : seconds (s);
}

double sliderForPeriods (double periods)
{
    return (periods - 4.0) / 40.0 * 100.0;
}

double sliderForSweepSeconds (double seconds, double sampleRate)
{
    if (seconds <= 0.0)
        return 0.0;

    const double rate = rateOr44100 (sampleRate);
    // With at least one block, (blocks - 0.5) puts the engine's quotient halfway into a step. For
    // 0.267 s at 44100 Hz this gives 23 blocks, and 22050 / 22.5 / 2000 * 100 = 49, which
    // truncates back to 22 + 1 = 23 blocks.
    const double blocks = juce::jmax (1.0, std::round (seconds * rate / blockSamples));
    return rate * 0.5 / (blocks - 0.5) / 2000.0 * 100.0;
}

double sliderForMorphSeconds (double seconds, double sampleRate)
{
    const double rate = rateOr44100 (sampleRate);
    // At least 2 blocks per step keeps the floor in the forward formula at 1 or more, so the
    // result stays at or below about 66.7 at 44100 Hz.
    const double blocksPerStep = juce::jmax (2.0, std::round (seconds * rate / (200.0 * blockSamples)));
    return (rate / 44100.0) / (blocksPerStep - 0.5) * 100.0;
}

bool parseNumber (const juce::String& text, double& number, juce::String& rest)
{
    auto t = text.trim();

    while (t.startsWithChar ('+'))
        t = t.substring (1).trimStart();

    const auto digits = t.initialSectionContainingOnly ("0123456789.-");

    // Text with no digit, a '-' after the first character, or two dots is refused: "-3.5 s" gives
    // -3.5 with rest "s", while "1-2" and "1.2.3" fail.
    if (! digits.containsAnyOf ("0123456789") || digits.lastIndexOfChar ('-') > 0
        || digits.indexOfChar ('.') != digits.lastIndexOfChar ('.'))
        return false;

    number = digits.getDoubleValue();
    rest = t.substring (digits.length()).trim();
    // A digit run too long for a double is refused.
    return std::isfinite (number);
}
}
