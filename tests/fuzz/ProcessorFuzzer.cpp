// The processor driven by a script of host calls read from the input bytes.
// After every step: the sanitizers have nothing to report, a rejected state
// read changed nothing, the live values equal the current program's slot, and
// a processed buffer is finite whenever every input sample and every live
// value since the processor was made was finite and within range.
//
// What one input may cost is bounded, so that the fuzzer runs hundreds of
// inputs a second: at most frameBudget frames processed and
// maxStateRoundTrips bank or preset round trips per input (the steps beyond
// take their bytes and do nothing). When the input's length is odd the
// stereo meter listens, and a reader polls it and fetches the gain curves
// after every processing step, as the analysis view does; the choice takes
// no byte, so that a script reads the same either way.

#include "FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cfloat>
#include <iterator>
#include <limits>

namespace
{
    constexpr int maxSteps = 48;
    constexpr int maxBufferLength = 8192;
    constexpr int frameBudget = 32768;
    constexpr int maxStateRoundTrips = 2;

    /** Audio samples whose magnitude is at most this, and which are finite,
        are in range for the finiteness check: 2^20 is 120 dB above full scale,
        far beyond any real signal, yet no filter of the engine can carry it
        past the largest float. */
    constexpr float largestCleanSample = 1048576.0f;

    enum Step
    {
        setParameterStep,
        selectProgramStep,
        renameProgramStep,
        saveAndRestoreBankStep,
        saveAndRestorePresetStep,
        readForeignStateStep,
        prepareStep,
        processStep,
        processBypassedStep,
        numSteps
    };

    float specialOrArbitraryFloat (FuzzedDataProvider& in)
    {
        static const float specials[] = {
            0.0f, 1.0f, 0.5f, 2.0f / 3.0f, -0.0f, 1.5f, -2.0f,
            std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
            std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
            std::numeric_limits<float>::denorm_min(), FLT_MIN / 2.0f, FLT_MAX, -FLT_MAX, 1.0f - FLT_EPSILON / 2.0f,
        };

        const auto choice = in.ConsumeIntegral<std::uint8_t>();

        if (choice < 2 * std::size (specials))
            return specials[choice % std::size (specials)];

        if (choice < 200)
            return in.ConsumeFloatingPointInRange (0.0f, 1.0f);

        std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    bool isCleanParameter (float v)  { return std::isfinite (v) && v >= 0.0f && v <= 1.0f; }
    bool isCleanSample (float v)     { return std::isfinite (v) && std::abs (v) <= largestCleanSample; }

    /** Fills both channels: a tone with noise, arbitrary bits from the script,
        or a tone with special values (NaN, infinities, subnormals, huge
        values) at chosen positions. */
    void fillBuffer (FuzzedDataProvider& in, juce::AudioBuffer<float>& buffer)
    {
        const int length = buffer.getNumSamples();
        const auto mode = in.ConsumeIntegralInRange (0, 2);
        const float frequency = in.ConsumeFloatingPointInRange (0.0f, 0.5f);
        const float amplitude = in.ConsumeFloatingPointInRange (0.0f, 4.0f);
        std::uint32_t noise = in.ConsumeIntegral<std::uint32_t>() | 1u;

        for (int ch = 0; ch < 2; ++ch)
        {
            auto* samples = buffer.getWritePointer (ch);

            for (int i = 0; i < length; ++i)
            {
                noise ^= noise << 13; noise ^= noise >> 17; noise ^= noise << 5;
                const float n = (float) (noise >> 8) / 16777216.0f - 0.5f;
                samples[i] = amplitude * (std::sin (6.2831853f * frequency * (float) (i + ch)) + 0.1f * n);
            }
        }

        if (mode == 1)
        {
            const auto bytes = in.ConsumeBytes<std::uint8_t> ((size_t) in.ConsumeIntegralInRange (0, 2048));

            for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
            {
                const auto index = (int) (i / 4);
                float value;
                std::memcpy (&value, bytes.data() + i, sizeof (value));

                if (index / 2 < length)
                    buffer.setSample (index % 2, index / 2, value);
            }
        }
        else if (mode == 2)
        {
            for (int count = in.ConsumeIntegralInRange (0, 16); count > 0 && length > 0; --count)
            {
                const int ch = in.ConsumeIntegralInRange (0, 1);
                const int at = in.ConsumeIntegralInRange (0, length - 1);
                buffer.setSample (ch, at, specialOrArbitraryFloat (in));
            }
        }
    }

    struct ScriptRunner
    {
        VXPluginAudioProcessor p;
        bool everythingClean = true;      // every sample and live value processed so far was in range
        bool liveMatchesCurrentSlot = true; // false after a foreign bank that names no current program
        juce::MidiBuffer midi;
        int framesLeft = frameBudget;
        int roundTripsLeft = maxStateRoundTrips;
        bool listening = false;
        vxStereoMeter::Pair points[512];

        void listen()
        {
            listening = true;
            p.getStereoMeter().setListening (true);
            p.getStereoMeter().reset();
            p.getGainCurveHandover().discard();
        }

        /** The analysis view's poll: the meter's frames, its figures, the curves. */
        void readAnalysis()
        {
            auto& meter = p.getStereoMeter();
            const int got = meter.poll (points, (int) std::size (points));
            vxfuzz::check (got >= 0 && got <= (int) std::size (points), "the meter wrote more points than asked for");

            const auto figures = meter.figures();
            vxfuzz::check (! (figures.correlation < -1.0f || figures.correlation > 1.0f), "correlation outside -1..1");

            if (p.getGainCurveHandover().fetch())
            {
                const auto& curves = p.getGainCurveHandover().latest();
                vxfuzz::check (curves.numBins >= 0 && curves.numBins <= vxGainCurveHandover::maxBins, "curves with an impossible bin count");
            }
        }

        void checkLiveMatchesCurrentSlot (const char* context)
        {
            if (! liveMatchesCurrentSlot)
                return;

            const int current = p.getCurrentProgram();

            for (int k = 0; k < vxparams::numParameters; ++k)
            {
                const auto live = vxtest::bitsOf (p.getLiveValue (k));
                const auto stored = vxtest::bitsOf (p.getProgramValue (current, k));
                vxfuzz::check (live == stored || (vxfuzz::isNaNBits (live) && vxfuzz::isNaNBits (stored)),
                               juce::String (context) + ": live value " + juce::String (k) + " differs from slot "
                                   + juce::String (current));
            }
        }

        /** After a saved state is read back, everything is as before except
            the current program name, which a rename of another program can
            leave different from the current slot's name; the documents carry
            only slot names, so the read brings it back to the slot's name. */
        void checkRestored (vxtest::Snapshot before, const char* context)
        {
            auto after = vxtest::snapshot (p);
            vxfuzz::check (after.currentProgramName == p.getProgramName (p.getCurrentProgram()),
                           juce::String (context) + ": the current name is not the slot's name");
            before.currentProgramName = after.currentProgramName;
            vxfuzz::checkUnchanged (before, after, context);
        }

        void process (FuzzedDataProvider& in, bool hostBypassed)
        {
            const int length = std::min (in.ConsumeIntegralInRange (0, maxBufferLength), framesLeft);
            framesLeft -= length;
            juce::AudioBuffer<float> buffer (2, length);
            fillBuffer (in, buffer);

            bool clean = true;

            for (int k = 0; k < vxparams::numParameters; ++k)
                clean = clean && isCleanParameter (p.getLiveValue (k));

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    clean = clean && isCleanSample (buffer.getSample (ch, i));

            everythingClean = everythingClean && clean;

            if (hostBypassed)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);

            if (listening)
                readAnalysis();

            if (! everythingClean)
                return;

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    vxfuzz::check (std::isfinite (buffer.getSample (ch, i)),
                                   "non-finite output " + juce::String (buffer.getSample (ch, i)) + " at channel "
                                       + juce::String (ch) + " sample " + juce::String (i) + " of " + juce::String (length)
                                       + (hostBypassed ? " (host bypass)" : ""));
        }

        void step (FuzzedDataProvider& in)
        {
            switch (in.ConsumeIntegralInRange (0, (int) numSteps - 1))
            {
                case setParameterStep:
                {
                    const int index = in.ConsumeIntegralInRange (-2, vxparams::numParameters + 1);
                    const float value = specialOrArbitraryFloat (in);
                    const auto before = vxtest::snapshot (p);
                    vxtest::set (p, index, value);

                    if (index < 0 || index >= vxparams::numParameters)
                    {
                        vxfuzz::checkUnchanged (before, vxtest::snapshot (p), "setParameter outside 0..14");
                        vxfuzz::check (vxtest::get (p, index) == 0.0f, "getParameter outside 0..14 is not 0");
                    }
                    else
                    {
                        vxfuzz::check (vxtest::bitsOf (p.getLiveValue (index)) == vxtest::bitsOf (value)
                                           || (std::isnan (value) && std::isnan (p.getLiveValue (index)))
                                           || p.getLiveValue (index) == value,
                                       "setParameter did not store the value");
                    }
                    break;
                }

                case selectProgramStep:
                {
                    const int index = in.ConsumeBool() ? in.ConsumeIntegralInRange (0, VXPluginAudioProcessor::numPrograms - 1)
                                                       : in.ConsumeIntegral<int>();
                    const auto before = vxtest::snapshot (p);
                    p.setCurrentProgram (index);

                    if (index < 0 || index >= VXPluginAudioProcessor::numPrograms)
                    {
                        vxfuzz::checkUnchanged (before, vxtest::snapshot (p), "setCurrentProgram outside 0..127");
                    }
                    else
                    {
                        vxfuzz::check (p.getCurrentProgram() == index, "setCurrentProgram did not select");
                        liveMatchesCurrentSlot = true;
                    }
                    break;
                }

                case renameProgramStep:
                {
                    const int index = in.ConsumeBool() ? in.ConsumeIntegralInRange (0, VXPluginAudioProcessor::numPrograms - 1)
                                                       : in.ConsumeIntegral<int>();
                    const auto bytes = in.ConsumeBytes<char> ((size_t) in.ConsumeIntegralInRange (0, 64));
                    const auto name = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
                    const auto before = vxtest::snapshot (p);
                    p.changeProgramName (index, name);

                    if (index < 0 || index >= VXPluginAudioProcessor::numPrograms)
                        vxfuzz::checkUnchanged (before, vxtest::snapshot (p), "changeProgramName outside 0..127");
                    else
                        vxfuzz::check (p.getProgramName (index) == name && p.getCurrentProgramName() == name,
                                       "changeProgramName did not rename");
                    break;
                }

                case saveAndRestoreBankStep:
                {
                    if (roundTripsLeft <= 0)
                    {
                        in.ConsumeIntegral<std::uint32_t>();
                        break;
                    }

                    --roundTripsLeft;
                    juce::MemoryBlock saved;
                    p.getStateInformation (saved);
                    const auto before = vxtest::snapshot (p);
                    p.setStateInformation (saved.getData(), (int) saved.getSize());

                    if (liveMatchesCurrentSlot)
                        checkRestored (before, "saved bank read back differently");

                    // A cut-off copy of the same blob.
                    const auto cut = (size_t) in.ConsumeIntegralInRange<size_t> (0, saved.getSize());
                    vxfuzz::readAndCheckRejection (p, saved.getData(), cut, vxparams::bankRootTag,
                                                   [this] (const void* d, int n) { p.setStateInformation (d, n); },
                                                   "rejected cut-off bank changed the state");
                    liveMatchesCurrentSlot = true;
                    break;
                }

                case saveAndRestorePresetStep:
                {
                    if (roundTripsLeft <= 0)
                        break;

                    --roundTripsLeft;
                    juce::MemoryBlock saved;
                    p.getCurrentProgramStateInformation (saved);
                    const auto before = vxtest::snapshot (p);
                    p.setCurrentProgramStateInformation (saved.getData(), (int) saved.getSize());

                    if (liveMatchesCurrentSlot)
                        checkRestored (before, "saved preset read back differently");

                    liveMatchesCurrentSlot = true;
                    break;
                }

                case readForeignStateStep:
                {
                    const bool asBank = in.ConsumeBool();
                    const auto bytes = in.ConsumeBytes<std::uint8_t> ((size_t) in.ConsumeIntegralInRange (0, 512));

                    if (asBank)
                    {
                        if (vxfuzz::readAndCheckRejection (p, bytes.data(), bytes.size(), vxparams::bankRootTag,
                                                           [this] (const void* d, int n) { p.setStateInformation (d, n); },
                                                           "rejected bank changed the state"))
                            liveMatchesCurrentSlot = false;
                    }
                    else
                    {
                        if (vxfuzz::readAndCheckRejection (p, bytes.data(), bytes.size(), vxparams::presetRootTag,
                                                           [this] (const void* d, int n) { p.setCurrentProgramStateInformation (d, n); },
                                                           "rejected preset changed the state"))
                            liveMatchesCurrentSlot = true;
                    }
                    break;
                }

                case prepareStep:
                    p.prepareToPlay (in.ConsumeFloatingPointInRange (8000.0, 384000.0), in.ConsumeIntegralInRange (0, maxBufferLength));
                    break;

                case processStep:
                    process (in, false);
                    break;

                case processBypassedStep:
                    process (in, true);
                    break;

                default:
                    break;
            }

            checkLiveMatchesCurrentSlot ("after a step");
        }
    };
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    vxfuzz::useEmptyDataHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    FuzzedDataProvider in (data, size);
    ScriptRunner runner;
    runner.p.prepareToPlay (44100.0, 512);

    if (size % 2 == 1)
        runner.listen();

    for (int i = 0; i < maxSteps && in.remaining_bytes() > 0; ++i)
        runner.step (in);

    return 0;
}
