/*
 * Measures an input file's stereo image without processing and formats the figures for people or
 * for scripts. analyzeFile reads the file in 4096-frame blocks through RenderInput, feeds each
 * block's two sides to a vxStereoMeter and copies the meter's whole-stream figures and the input's
 * frame counts into a RenderAnalysis. analysisTable and analysisJson only read that
 * RenderAnalysis; the helpers in the second anonymous namespace choose the wording for figures
 * that are undefined, silent or at the meter's floor.
 */
#include "RenderAnalysis.h"

#include "RenderInput.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
    const char* const bandNames[3] = { "below 150 Hz", "150 Hz to 2 kHz", "above 2 kHz" };
    const char* const bandKeys[3] = { "below150Hz", "from150HzTo2kHz", "above2kHz" };

    // Inclusive: a value exactly at vxStereoMeter::floorDb counts as at the floor.
    bool atFloor (float dB) { return dB <= vxStereoMeter::floorDb; }

    juce::String signedNumber (double value, int decimals)
    {
        // Only zero and positive values get a plus sign, so 0.25 with 3 decimals becomes +0.250,
        // while negative values keep their own minus.
        return (value >= 0.0 ? "+" : "") + juce::String (value, decimals);
    }
}

RenderAnalysis analyzeFile (const RenderSettings& settings, const juce::File& inputFile)
{
    RenderInput input (inputFile, settings.channels);

    vxStereoMeter meter;
    meter.setSampleRate (input.getSampleRate());
    constexpr int block = 4096;
    juce::AudioBuffer<float> buffer (2, block);
    juce::int64 at = 0;

    // The condition rereads getLength on each pass because a short read inside RenderInput::read
    // can shrink it, and that ends the loop early.
    for (; at < input.getLength(); at += block)
    {
        // For 10000 frames, the blocks start at 0, 4096 and 8192, and the last block reads 10000 -
        // 8192 = 1808 frames.
        const int n = (int) std::min<juce::int64> (block, input.getLength() - at);
        // Zeroes the buffer so that anything the read leaves unwritten is zero rather than the
        // previous block's samples.
        buffer.clear();
        input.read (buffer, at, n);

        // A short read ends the file inside this block.
        const int held = (int) std::min<juce::int64> (n, input.getLength() - at);
        // Only the frames that were really there are measured. If the block at 8192 asked for 4096
        // frames but got half the bytes, the length becomes 8192 + 2048 and held is 2048.
        meter.vxMeasure (buffer.getReadPointer (0), buffer.getReadPointer (1), nullptr, nullptr, 1.0f, held);
        meter.poll (nullptr, 0);
    }

    RenderAnalysis analysis;
    analysis.figures = meter.wholeStream();
    analysis.frames = input.getLength();
    analysis.sampleRate = input.getSampleRate();
    analysis.nonFiniteInput = input.getNonFiniteSamples();
    analysis.missingFrames = input.getClaimedLength() - input.getLength();
    return analysis;
}

namespace
{
    /** What a figure with nothing to measure says instead. */
    juce::String nothing (const RenderAnalysis& a)
    {
        // Keeps an input whose bad samples were zeroed or skipped apart from one that is merely
        // quiet.
        return a.nonFiniteInput > 0 || a.figures.nonFiniteFrames > 0 ? "no finite signal" : "silent";
    }

    juce::String correlationText (const RenderAnalysis& a)
    {
        const auto& f = a.figures;

        if (f.isSilent())
            return nothing (a) + " (both sides at or below " + juce::String (vxStereoMeter::floorDb, 0) + " dB)";

        // When the file is not silent but has no correlation, one side lacks signal. The text
        // names the right side whenever the left side has signal.
        if (! f.hasCorrelation())
            return juce::String ("not defined: the ") + (f.leftHasSignal ? "right" : "left") + " side is silent";

        return signedNumber (f.correlation, 3);
    }

    juce::String monoSumText (const RenderAnalysis& a)
    {
        const auto& f = a.figures;

        // A file measured without a render has no mono-sum change, so the text says so before it
        // looks at the value.
        if (! a.rendered)
            return "not measured (no render)";

        if (std::isnan (f.monoSumChangeDb))
            return "nothing to compare (the input's mono sum is " + nothing (a) + ")";

        if (! atFloor (f.monoSumChangeDb))
            return juce::String (f.monoSumChangeDb, 2) + " dB";

        const auto floor = "at the floor (" + juce::String (vxStereoMeter::floorDb, 0) + " dB or less)";

        // Against an input whose bad samples were replaced, the floor does
        // not make the file mono-safe.
        if (a.nonFiniteInput > 0)
            return floor + " against the input with its " + juce::String (a.nonFiniteInput) + " non-finite samples as 0";

        if (f.nonFiniteFrames > 0)
            return floor + " over the finite frames only";

        return floor + ": mono-safe";
    }

    juce::String balanceText (const vxStereoFigures& f, int band)
    {
        if (! f.bandHasSignal[band])
            return "no signal in this band";

        const auto db = f.bandBalanceDb[band];

        // A balance at or beyond the floor in either direction reads as one side only instead of a
        // number.
        if (db >= -vxStereoMeter::floorDb)
            return "left only";

        if (db <= vxStereoMeter::floorDb)
            return "right only";

        return signedNumber (db, 2) + " dB";
    }
}

juce::String analysisTable (const RenderAnalysis& a, const juce::String& what)
{
    const auto& f = a.figures;
    juce::String t;
    t << "stereo image of " << what << " (whole file, " << juce::String (a.frames) << " frames at "
      << juce::String (a.sampleRate, 0) << " Hz)\n";

    if (a.nonFiniteInput > 0)
        t << "  input samples not finite      " << juce::String (a.nonFiniteInput) << " (NaN or infinite), taken as 0\n";

    if (f.nonFiniteFrames > 0)
        t << "  frames not measured           " << juce::String (f.nonFiniteFrames) << " (a sample NaN or infinite)\n";

    t << "  correlation                   " << correlationText (a) << "\n";
    t << "  mid level                     " << juce::String (f.midDb, 2) << " dB\n";
    t << "  side level                    " << juce::String (f.sideDb, 2) << " dB\n";
    t << "  mono-sum change               " << monoSumText (a) << "\n";

    for (int b = 0; b < 3; ++b)
        t << "  balance L-R " << juce::String (bandNames[b]).paddedRight (' ', 18) << balanceText (f, b) << "\n";

    return t;
}

juce::String analysisJson (const RenderAnalysis& a, const juce::String& what)
{
    const auto& f = a.figures;
    // The var root takes ownership of the new object at once and frees it when the last var
    // referring to it goes away.
    auto* object = new juce::DynamicObject();
    const juce::var root (object);
    // Rounds to four decimals: 0.123456 becomes 1234.56, rounds to 1235 and ends as 0.1235.
    const auto rounded = [] (double value) { return std::round (value * 1.0e4) / 1.0e4; };
    // A NaN change makes both mono-sum keys null rather than NaN, which JSON cannot hold.
    const bool measured = ! std::isnan (f.monoSumChangeDb);

    object->setProperty ("file", what);
    object->setProperty ("frames", a.frames);
    object->setProperty ("sampleRate", a.sampleRate);
    object->setProperty ("silent", f.isSilent());
    object->setProperty ("leftHasSignal", f.leftHasSignal);
    object->setProperty ("rightHasSignal", f.rightHasSignal);
    object->setProperty ("nonFiniteInputSamples", a.nonFiniteInput);
    object->setProperty ("nonFiniteFramesNotMeasured", (juce::int64) f.nonFiniteFrames);
    object->setProperty ("correlation", f.hasCorrelation() ? juce::var (rounded (f.correlation)) : juce::var());
    object->setProperty ("midDb", rounded (f.midDb));
    object->setProperty ("sideDb", rounded (f.sideDb));
    object->setProperty ("monoSumChangeDb", measured ? juce::var (rounded (f.monoSumChangeDb)) : juce::var());
    object->setProperty ("monoSumAtFloor", measured ? juce::var (atFloor (f.monoSumChangeDb)) : juce::var());
    object->setProperty ("floorDb", (double) vxStereoMeter::floorDb);

    auto* bands = new juce::DynamicObject();
    const juce::var bandsVar (bands);

    for (int b = 0; b < 3; ++b)
        bands->setProperty (bandKeys[b], f.bandHasSignal[b] ? juce::var (rounded (f.bandBalanceDb[b])) : juce::var());

    object->setProperty ("bandBalanceDb", bandsVar);
    return juce::JSON::toString (root) + "\n";
}
