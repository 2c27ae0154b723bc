#include "RenderAnalysis.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
    const char* const bandNames[3] = { "below 150 Hz", "150 Hz to 2 kHz", "above 2 kHz" };
    const char* const bandKeys[3] = { "below150Hz", "from150HzTo2kHz", "above2kHz" };

    bool atFloor (float dB) { return dB <= vxStereoMeter::floorDb; }

    juce::String signedNumber (double value, int decimals)
    {
        return (value >= 0.0 ? "+" : "") + juce::String (value, decimals);
    }
}

RenderAnalysis analyzeFile (const RenderSettings& settings, const juce::File& inputFile)
{
    const auto inputName = inputFile.getFullPathName();

    if (! inputFile.existsAsFile())
        throw RenderError { "cannot read " + inputName + ": no such file", 1 };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inputFile));

    if (reader == nullptr || reader->numChannels < 1 || reader->sampleRate <= 0)
        throw RenderError { "cannot read " + inputName + ": not an audio file in a known format", 1 };

    const int inputChannels = (int) reader->numChannels;

    checkChannelChoice (settings, inputName, inputChannels);

    const int left = settings.channels.empty() ? 0 : settings.channels[0];
    const int right = settings.channels.empty() ? std::min (1, inputChannels - 1) : settings.channels.back();

    vxStereoMeter meter;
    meter.setSampleRate (reader->sampleRate);
    constexpr int block = 4096;
    juce::AudioBuffer<float> buffer (inputChannels, block);

    for (juce::int64 at = 0; at < reader->lengthInSamples; at += block)
    {
        const int n = (int) std::min<juce::int64> (block, reader->lengthInSamples - at);
        buffer.clear();
        reader->read (&buffer, 0, n, at, true, true);
        meter.vxMeasure (buffer.getReadPointer (left), buffer.getReadPointer (right), nullptr, nullptr, 1.0f, n);
        meter.poll (nullptr, 0);
    }

    return { meter.wholeStream(), reader->lengthInSamples, reader->sampleRate };
}

juce::String analysisTable (const RenderAnalysis& a, const juce::String& what)
{
    const auto& f = a.figures;
    juce::String t;
    t << "stereo image of " << what << " (whole file, " << juce::String (a.frames) << " frames at "
      << juce::String (a.sampleRate, 0) << " Hz)\n";
    t << "  correlation                   " << signedNumber (f.correlation, 3) << "\n";
    t << "  mid level                     " << juce::String (f.midDb, 2) << " dB\n";
    t << "  side level                    " << juce::String (f.sideDb, 2) << " dB\n";

    if (std::isnan (f.monoSumChangeDb))
        t << "  mono-sum change               not measured (no render)\n";
    else if (atFloor (f.monoSumChangeDb))
        t << "  mono-sum change               at the floor (" << juce::String (vxStereoMeter::floorDb, 0) << " dB or less): mono-safe\n";
    else
        t << "  mono-sum change               " << juce::String (f.monoSumChangeDb, 2) << " dB\n";

    for (int b = 0; b < 3; ++b)
        t << "  balance L-R " << juce::String (bandNames[b]).paddedRight (' ', 18) << signedNumber (f.bandBalanceDb[b], 2) << " dB\n";

    return t;
}

juce::String analysisJson (const RenderAnalysis& a, const juce::String& what)
{
    const auto& f = a.figures;
    auto* object = new juce::DynamicObject();
    const juce::var root (object);
    const auto rounded = [] (double value) { return std::round (value * 1.0e4) / 1.0e4; };

    object->setProperty ("file", what);
    object->setProperty ("frames", a.frames);
    object->setProperty ("sampleRate", a.sampleRate);
    object->setProperty ("correlation", rounded (f.correlation));
    object->setProperty ("midDb", rounded (f.midDb));
    object->setProperty ("sideDb", rounded (f.sideDb));
    object->setProperty ("monoSumChangeDb", std::isnan (f.monoSumChangeDb) ? juce::var() : juce::var (rounded (f.monoSumChangeDb)));
    object->setProperty ("monoSumAtFloor", std::isnan (f.monoSumChangeDb) ? juce::var() : juce::var (atFloor (f.monoSumChangeDb)));
    object->setProperty ("floorDb", (double) vxStereoMeter::floorDb);

    auto* bands = new juce::DynamicObject();
    const juce::var bandsVar (bands);

    for (int b = 0; b < 3; ++b)
        bands->setProperty (bandKeys[b], rounded (f.bandBalanceDb[b]));

    object->setProperty ("bandBalanceDb", bandsVar);
    return juce::JSON::toString (root) + "\n";
}
