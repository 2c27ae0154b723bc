/*
 * Renders audio files through a new plug-in processor and turns what happened into a report,
 * warnings, stereo figures and plot data. renderFile checks the input and output, then opens the
 * input with RenderInput, picks the output format and bit depth, and builds the processor with
 * makeProcessor. It then runs 512-frame blocks: read, process, drop the processor's latency at the
 * start, count peaks, clipped and non-finite samples, write, record curves and advance the
 * progress. After the loop it finalises the header, commits the temporary output and fills the
 * report, analysis and plot. Processors are created and deleted under one shared mutex, so
 * makeProcessor and ProcessorDeleter never overlap.
 */
#include "RenderJob.h"

#include "RenderInput.h"
#include "RenderPlot.h"
#include "RenderProgress.h"
#include "VXPluginAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#ifndef _WIN32
 #include <sys/stat.h>
#endif

// The plug-in's factory function; makeProcessor calls it only while holding the lifecycle lock.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
    // A function-local static, so every caller on every thread gets the same mutex, built on first
    // use. Both processor creation and ProcessorDeleter lock it.
    std::mutex& processorLifecycle()
    {
        static std::mutex lock;
        return lock;
    }

    /** Tells the progress the part of one file that is done, and at its end
        (rendered or failed) the rest, so that every file counts as one. */
    class ProgressShare
    {
    public:
        // A null progress is accepted; set then does nothing.
        explicit ProgressShare (RenderProgress* p) : progress (p) {}
        // Runs on every way out of renderFile, including a throw, so a failed file still adds up
        // to exactly 1.0.
        ~ProgressShare() { set (1.0); }

        // Only forward movement is reported, as the difference from what was already sent.
        // Example: set(0.25), then set(0.6), then the destructor advances 0.25, 0.35 and 0.4. A
        // part equal to or below the last one is ignored.
        void set (double part)
        {
            if (progress != nullptr && part > reported)
            {
                progress->advance (part - reported);
                reported = part;
            }
        }

    private:
        RenderProgress* progress;
        double reported = 0.0;
    };

    // The extension is compared in lower case, so ".WAV" and ".Aiff" match too. A null result
    // becomes renderFile's exit-2 "unknown output format" error.
    std::unique_ptr<juce::AudioFormat> formatForExtension (const juce::File& file)
    {
        const auto extension = file.getFileExtension().toLowerCase();

        if (extension == ".wav")                          return std::make_unique<juce::WavAudioFormat>();
        if (extension == ".aif" || extension == ".aiff")  return std::make_unique<juce::AiffAudioFormat>();
       #if JUCE_USE_FLAC
        if (extension == ".flac")                         return std::make_unique<juce::FlacAudioFormat>();
       #endif

        return nullptr;
    }

    /** The plot's title and notes: the program (edited when --set changed
        it), the output gain, what moves the curves, the file. */
    void describe (RenderPlotData& data, VXPluginAudioProcessor& processor, const juce::File& input, bool edited)
    {
        const auto& engine = processor.getEngine();
        // The effect counts as running only when the on/off value is exactly 1.0. Otherwise the
        // title and notes say the effect is off.
        const bool running = processor.getLiveValue (vxparams::onOff) == 1.0f;
        const auto gainDb = 20.0 * std::log10 ((double) processor.getOutputGain());

        // Gains within 0.05 dB of zero are printed as 0.0 without a sign, and those at or above
        // 0.05 get a "+". Example: 3.04 dB reads "Gain +3.0 dB", and -0.04 dB reads "Gain 0.0 dB"
        // rather than "-0.0".
        data.title = "VX-Zavazi STR  -  " + processor.getProgramName (processor.getCurrentProgram()) + (edited ? " (edited)" : "")
                   + "  -  " + (running ? "Gain " + juce::String (gainDb >= 0.05 ? "+" : "") + juce::String (std::abs (gainDb) < 0.05 ? 0.0 : gainDb, 1) + " dB"
                                        : juce::String ("effect off"));
        juce::StringArray notes;
        notes.add (running ? "depth ratio " + juce::String (engine.getStrongFactor() / engine.getImageDepth(), 4) : "effect off (bypassed)");

        // Morph and sweep notes appear only while the effect runs. When frozen, the position is
        // shown with two decimals.
        if (running && engine.isMorphOn())
            notes.add (engine.isFreezeOn() ? "morph frozen at " + juce::String (processor.getLiveValue (vxparams::position), 2)
                                           : "morph running");

        if (running && engine.getSweepPeriod() != 0)
            notes.add ("sweep running");

        // The rate is shown without decimals and the length in seconds with two. Example: 96000
        // frames at 48000 Hz gives "48000 Hz" and "2.00 s".
        notes.add (juce::String (data.sampleRate, 0) + " Hz");
        notes.add (input.getFileName() + ", " + juce::String ((double) data.frames / data.sampleRate, 2) + " s");
        data.subtitle = notes.joinIntoString ("  |  ");
    }

    // renderWarnings calls this only when samples clipped, so the magnitude is above 1 and the
    // result carries a "+". Example: a peak of 2.0 gives "+6.0 dBFS".
    juce::String dBFS (float magnitude)
    {
        const auto db = 20.0 * std::log10 ((double) magnitude);
        return (db > 0.0 ? "+" : "") + juce::String (db, 1) + " dBFS";
    }
}

juce::String factoryBankPlaces()
{
    // Shared by makeProcessor's error message and by listPrograms, so both name the same places.
    return VXPluginAudioProcessor::factoryBankCandidates (juce::AudioProcessor::wrapperType_Undefined).joinIntoString (", ");
}

void ProcessorDeleter::operator() (VXPluginAudioProcessor* processor) const
{
    // The same lock as creation, so a processor is never deleted while another one is being built.
    const std::lock_guard<std::mutex> guard (processorLifecycle());
    delete processor;
}

// Covers checkChannelChoice and makeProcessor: the older setParameter call that makeProcessor uses
// is deprecated in JUCE.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

void checkChannelChoice (const std::vector<int>& channels, const juce::String& inputName, int inputChannels)
{
    // Channels are counted from 0 here and shown from 1. Example: a stereo file with channels {0,
    // 2} gives "has 2 channels; --channels asks for channel 3". A bad channel is reported before a
    // missing choice.
    for (int channel : channels)
        if (channel >= inputChannels)
            throw RenderError { inputName + " has " + juce::String (inputChannels) + " channel" + (inputChannels == 1 ? "" : "s")
                                + "; --channels asks for channel " + juce::String (channel + 1), 2 };

    // Mono and stereo inputs need no choice; only three or more channels without --channels are
    // refused.
    if (inputChannels > 2 && channels.empty())
        throw RenderError { inputName + " has " + juce::String (inputChannels) + " channels and the plug-in takes two:"
                            " choose them with --channels L,R (counted from 1)", 2 };
}

ProcessorPtr makeProcessor (const RenderSettings& settings, bool* edited)
{
    ProcessorPtr processor;

    {
        // Only creation is locked. The bank, program, preset and parameters below are applied
        // after the lock is released.
        const std::lock_guard<std::mutex> guard (processorLifecycle());
        processor.reset (dynamic_cast<VXPluginAudioProcessor*> (createPluginFilter()));
    }

    // A given bank replaces the processor's state, and the program defaults to index 0.
    if (! settings.bank.isEmpty())
    {
        processor->setStateInformation (settings.bank.getData(), (int) settings.bank.getSize());
        processor->setCurrentProgram (settings.program.value_or (0));
    }
    else if (settings.program)
    {
        // Without a bank every program is the defaults: rendering "program
        // N" would quietly be something else.
        if (processor->getFactoryBankFile().isEmpty())
            throw RenderError { "--program needs the factory bank, which was not found (looked for "
                                + factoryBankPlaces() + "); give one with --bank FILE", 1 };

        processor->setCurrentProgram (*settings.program);
    }

    // A preset is applied after the program, so its values override the program's.
    if (! settings.preset.isEmpty())
        processor->setCurrentProgramStateInformation (settings.preset.getData(), (int) settings.preset.getSize());

    // A snapshot of every live value before --set, so that `edited` reflects only what the
    // parameters changed.
    std::vector<float> before;

    for (int k = 0; k < vxparams::numParameters; ++k)
        before.push_back (processor->getLiveValue (k));

    // Applied in command-line order, so a later --set of the same parameter wins.
    for (const auto& [index, value] : settings.parameters)
        processor->setParameter (index, value);

    if (edited != nullptr)
    {
        *edited = false;

        // Written as !(a == b), so a value that became NaN also counts as changed. A --set to the
        // value the program already has leaves `edited` false.
        for (int k = 0; k < vxparams::numParameters; ++k)
            *edited = *edited || ! (processor->getLiveValue (k) == before[(size_t) k]);
    }

    return processor;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

bool sameFile (const juce::File& a, const juce::File& b)
{
    // Equal paths match even when the file does not exist. Past this point, a name with no file
    // behind it never matches, so a new output cannot equal the input.
    if (a == b)
        return true;

    if (! a.exists() || ! b.exists())
        return false;

    // Covers symbolic links. On non-POSIX builds this is the last check that can return true.
    if (a.getLinkedTarget() == b.getLinkedTarget())
        return true;

   #ifndef _WIN32
    struct stat sa {}, sb {};

    // If either stat fails the function falls through to false; otherwise the device and inode
    // decide, which catches hard links.
    if (::stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
   #endif

    return false;
}

juce::String extensionForFormatName (const juce::String& name)
{
    const auto lower = name.toLowerCase();

    if (lower == "wav")                     return ".wav";
    // Both spellings map to ".aiff", so a --format aif output is still named .aiff.
    if (lower == "aiff" || lower == "aif")  return ".aiff";
   #if JUCE_USE_FLAC
    if (lower == "flac")                    return ".flac";
   #endif

    return {};
}

namespace
{
    juce::String samples (juce::int64 count)
    {
        // Supplies the verb as well as the noun, so the sentences read right for 1 and for many.
        return juce::String (count) + (count == 1 ? " sample that is" : " samples that are");
    }

    // `frames + missing` is the header's claim. Example: a claim of 1000 frames with 900 present
    // gives "100 of the 1000 frames its header claims are missing; rendered the 900 that are
    // there". `done` is "rendered" or "measured".
    juce::StringArray inputWarnings (juce::int64 frames, juce::int64 missing, juce::int64 nonFinite, const juce::String& input,
                                     const char* done)
    {
        juce::StringArray warnings;

        if (missing > 0)
            warnings.add (input + " is truncated: " + juce::String (missing) + " of the " + juce::String (frames + missing)
                          + " frames its header claims are missing; " + done + " the " + juce::String (frames) + " that are there");

        if (nonFinite > 0)
            warnings.add (input + " holds " + samples (nonFinite) + " not a number or infinite; " + done + " as 0");

        return warnings;
    }
}

juce::StringArray renderWarnings (const RenderReport& r, const juce::String& input, const juce::String& output)
{
    auto warnings = inputWarnings (r.frames, r.missingFrames, r.nonFiniteInput, input, "rendered");

    if (r.nonFiniteOutput > 0)
        warnings.add (output + " holds " + samples (r.nonFiniteOutput) + " not a number or infinite: the input is too loud for the effect");

    // Only integer outputs clip. A 32-bit float output keeps the samples, so it gets no clip
    // warning.
    if (r.clippedSamples > 0 && r.integerOutput)
    {
        auto line = output + ": " + juce::String (r.clippedSamples) + (r.clippedSamples == 1 ? " sample" : " samples")
                  + " clipped (peak " + dBFS (r.peak) + ", beyond the full scale of " + juce::String (r.outputBits)
                  + "-bit samples); a float output keeps them (--bits 32, WAV)";

        // Gain is 9 v - 6 dB for the value v: the value that takes the peak
        // to 0.1 dB below full scale, rounded down.
        const double wantedDb = r.gainDb - 20.0 * std::log10 ((double) r.peak) - 0.1;
        // Worked example: gain 3.0 dB and peak 1.5 (+3.52 dBFS) give wantedDb -0.62 and value
        // floor(597.6)/1000 = 0.597, which is shown as "Gain of -0.6 dB (--set Gain=0.597)".
        const double value = std::floor ((wantedDb + 6.0) / 9.0 * 1000.0) / 1000.0;

        // Skipped when the effect is off, since Gain does not set the level then. Also skipped
        // when the value needed is below 0, the lowest a --set takes.
        if (r.gainApplies && value >= 0.0)
            line << ", or a Gain of " << juce::String (9.0 * value - 6.0, 1) << " dB (--set Gain=" << juce::String (value, 3) << ")";

        warnings.add (line);
    }

    return warnings;
}

juce::StringArray analysisWarnings (const RenderAnalysis& a, const juce::String& input)
{
    return inputWarnings (a.frames, a.missingFrames, a.nonFiniteInput, input, "measured");
}

RenderReport renderFile (const RenderSettings& settings, const juce::File& inputFile, const juce::File& outputFile,
                         PendingFile* plot, RenderProgress* progress, RenderAnalysis* analysis, RenderPlotData* plotData)
{
    // Declared first, so its destructor runs after every other local and reports this file's whole
    // share even when a later step throws.
    ProgressShare share (progress);
    const auto inputName = inputFile.getFullPathName();

    // These two checks run before RenderInput opens anything: a missing input exits 1, and an
    // input named as the output exits 2.
    if (! inputFile.existsAsFile())
        throw RenderError { "cannot read " + inputName + ": no such file", 1 };

    if (sameFile (inputFile, outputFile))
        throw RenderError { "the output must not be the input file (" + inputName + ")", 2 };

    // Throws its own RenderError for unreadable files and bad channel choices.
    RenderInput input (inputFile, settings.channels);

    auto outputFormat = formatForExtension (outputFile);

    if (outputFormat == nullptr)
        throw RenderError { "unknown output format \"" + outputFile.getFileExtension() + "\" (use "
                            + juce::String (JUCE_USE_FLAC ? ".wav, .aiff or .flac" : ".wav or .aiff") + ")", 2 };

    // The bits asked for, else the input's resolution where the output
    // format has it (32-bit WAV is float), else 24 bits.
    int bits = settings.bits;

    // Example: with no --bits, a 16-bit input keeps 16 when the format lists it. An input whose
    // depth the output format does not list gets 24.
    if (bits == 0)
    {
        bits = input.getBitsPerSample();

        if (! outputFormat->getPossibleBitDepths().contains (bits))
            bits = 24;
    }
    else if (! outputFormat->getPossibleBitDepths().contains (bits))
    {
        // An explicit --bits the format cannot take is a command-line error (exit 2); 32 gets a
        // hint that float needs WAV.
        throw RenderError { "cannot write " + outputFile.getFullPathName() + " with --bits " + juce::String (bits)
                            + ": its format takes 16 or 24 bits" + (bits == 32 ? " (32-bit float needs a .wav output)" : ""), 2 };
    }

    // The output goes to a temporary file until commit() below. Any throw before that leaves
    // nothing at the output's name.
    PendingFile output (outputFile);
    bool edited = false;
    // Each file gets a new processor, so no state carries over from one render to the next.
    auto processor = makeProcessor (settings, &edited);
    const double rate = input.getSampleRate();
    constexpr int block = 512;
    const int latency = processor->getLatencySamples();

    // The first call after the prepare takes the settings before its first
    // sample, so the whole file is rendered with them.
    processor->setPlayConfigDetails (2, 2, rate, block);
    processor->prepareToPlay (rate, block);

    // The plot is built as the render goes, from the engine after every
    // call that writes frames and from the frames as they are written.
    std::optional<RenderPlotRecorder> recorder;

    // The recorder exists only when a plot is drawn or its data is wanted.
    if (plot != nullptr || plotData != nullptr)
        recorder.emplace (rate);

    const bool metering = analysis != nullptr || recorder.has_value();

    if (metering)
    {
        // Listening is switched on and reset before the first block, so the whole-stream figures
        // cover only this render.
        processor->getStereoMeter().setListening (true);
        processor->getStereoMeter().reset();
    }

    auto forwarding = output.createForwardingStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (outputFormat->createWriterFor (forwarding.get(), rate, 2, bits, {}, 0));

    // `forwarding` still owns the stream at this point, so a failed writer leaves it to be deleted
    // here. Ownership passes only after success.
    if (writer == nullptr)
        throw RenderError { "cannot write " + outputFile.getFullPathName() + ": the format cannot take "
                            + juce::String (rate, 0) + " Hz at " + juce::String (bits) + " bits", 1 };

    forwarding.release(); // the writer owns it from here on

    RenderReport report;
    report.sampleRate = rate;
    report.outputBits = bits;
    // Taken from the writer itself, because whether samples clip depends on the format actually
    // written.
    report.integerOutput = ! writer->isFloatingPoint();

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    // readPosition counts input frames fed in, written counts output frames kept, and skipped
    // counts latency frames dropped from the start.
    juce::int64 readPosition = 0, written = 0, skipped = 0;
    bool processed = false;

    // The loop runs past the end of the input, feeding zeros, until the latency tail has produced
    // every frame. getLength() can shrink mid-loop when a WAV or AIFF read comes up short. An
    // empty input never enters the loop.
    while (written < input.getLength())
    {
        buffer.clear();
        const auto toRead = (int) std::min<juce::int64> (block, input.getLength() - readPosition);

        if (toRead > 0)
        {
            input.read (buffer, readPosition, toRead);
            readPosition += toRead;
        }

        // The input's real length, as far as the reads have shown it.
        const auto length = input.getLength();

        // The last call stops where the output file ends (the processor's
        // output does not depend on how its calls are cut), so that the
        // stereo meter sees exactly the frames written.
        const auto wanted = std::min<juce::int64> (block, length - written + latency - skipped);
        // Worked example: latency 1024 and length 1000. The first two calls are 512 frames,
        // entirely latency, with nothing written. The third writes 512 frames from silence-fed
        // output. The fourth is a 488-frame call that writes the last 488. The call is a view over
        // buffer's channels, never below 0 frames.
        juce::AudioBuffer<float> call (buffer.getArrayOfWritePointers(), 2, (int) std::max<juce::int64> (wanted, 0));
        processor->processBlock (call, midi);
        processed = true;

        // Drop the latency at the start; stop at the input's length.
        const int start = (int) std::min<juce::int64> (block, std::max<juce::int64> (0, latency - skipped));
        // start is where kept frames begin in this block. Example: latency 100 gives start 100 in
        // the first block, with up to 412 frames kept.
        skipped += start;

        if (metering)
        {
            // A call whose output is all latency is not measured (the
            // latency is a whole number of blocks).
            if (start == block)
                processor->getStereoMeter().reset();
            else
                processor->getStereoMeter().poll (nullptr, 0);
        }
        // Frames to write from this block: those after the dropped latency, cut at the input's
        // length.
        const int count = (int) std::min<juce::int64> (block - start, length - written);

        if (count > 0)
        {
            // What the writer will do to the frames: an integer format
            // clips beyond full scale.
            for (int channel = 0; channel < 2; ++channel)
            {
                const float* samples = buffer.getReadPointer (channel, start);

                for (int i = 0; i < count; ++i)
                {
                    const float sample = samples[i];
                    const float magnitude = std::abs (sample);

                    // Non-finite samples are counted apart and never raise the peak or the clip
                    // count. A magnitude of exactly 1.0 is not counted as clipped.
                    if (! std::isfinite (sample))
                        ++report.nonFiniteOutput;
                    else if (magnitude > report.peak)
                        report.peak = magnitude;

                    if (magnitude > 1.0f && std::isfinite (sample))
                        ++report.clippedSamples;
                }
            }

            if (! writer->writeFromAudioSampleBuffer (buffer, start, count))
            {
                // A failure the pending file recorded throws first with its own message; otherwise
                // a generic exit-1 error follows.
                output.throwIfFailed();
                throw RenderError { "cannot write " + outputFile.getFullPathName(), 1 };
            }

            // The curves of the block that made these frames (a call whose
            // output is all latency has run no block of the file yet).
            if (recorder)
            {
                // Recorded only when frames were written, so the curves line up with the output
                // the plot shows.
                recorder->addGainCurves (processor->getEngine());
                recorder->addOutput (buffer.getReadPointer (0, start), buffer.getReadPointer (1, start), count);
            }

            written += count;
        }

        // The length check avoids dividing by zero. An empty input gets its share from
        // ProgressShare's destructor.
        if (length > 0)
            share.set ((double) written / (double) length);
    }

    // An empty input gets no processing call, yet the plot shows the
    // engine's settings: one empty call takes them.
    if (! processed)
    {
        juce::AudioBuffer<float> empty (2, 0);
        // A zero-frame call, so the engine takes the settings before describe and the recorder
        // read them.
        processor->processBlock (empty, midi);

        if (recorder)
            recorder->addGainCurves (processor->getEngine());
    }

    // The header must be final before commit() moves the file into place.
    writer.reset(); // writes the final header
    output.commit();

    vxStereoFigures whole;

    if (metering)
    {
        auto& meter = processor->getStereoMeter();
        // A last poll gathers what the meter holds after the final call. Without metering, `whole`
        // stays default-constructed.
        meter.poll (nullptr, 0);
        whole = meter.wholeStream();
    }

    // Gain is stored in dB even while the effect is off; gainApplies tells renderWarnings whether
    // a Gain hint makes sense.
    report.gainApplies = processor->getLiveValue (vxparams::onOff) == 1.0f;
    report.gainDb = 20.0 * std::log10 ((double) processor->getOutputGain());
    report.frames = written;
    // Zero for a complete file. Positive when reading found fewer frames than the header claims.
    report.missingFrames = input.getClaimedLength() - input.getLength();
    report.nonFiniteInput = input.getNonFiniteSamples();

    if (analysis != nullptr)
        *analysis = { whole, written, rate, true, report.nonFiniteInput, report.missingFrames };

    if (recorder)
    {
        auto data = recorder->data();
        // An empty render has no measured stereo image, and the plot is told so.
        data.imageMeasured = written > 0;
        data.image = whole;
        data.fitAxes = settings.plotFitsAxes;
        describe (data, *processor, inputFile, edited);

        if (plot != nullptr)
        {
            // The PNG is drawn after the audio is committed, so a plot failure throws with the
            // output already in place.
            const auto image = drawRenderPlot (data);
            juce::PNGImageFormat png;

            if (! png.writeImageToStream (image, plot->stream()))
            {
                plot->throwIfFailed();
                // As with the audio writer, the pending file's own failure is thrown first;
                // otherwise a generic encoder error follows.
                throw RenderError { "cannot write " + plot->getTarget().getFullPathName() + ": the PNG encoder failed", 1 };
            }

            plot->commit();
        }

        // Moved only after the plot was drawn from it.
        if (plotData != nullptr)
            *plotData = std::move (data);
    }

    return report;
}
