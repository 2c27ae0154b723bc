#include "RenderJob.h"

#include "RenderPlot.h"
#include "RenderProgress.h"
#include "VXPluginAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <mutex>
#include <optional>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
    std::mutex& processorLifecycle()
    {
        static std::mutex lock;
        return lock;
    }

    /** A file's input stream that counts the bytes asked for and the bytes
        delivered, so that a reader's short read (a truncated file: the
        framework's WAV and AIFF readers fill what is missing with zeros and
        report success) can be seen. */
    class CountingInputStream final : public juce::InputStream
    {
    public:
        explicit CountingInputStream (std::unique_ptr<juce::FileInputStream> source) : file (std::move (source)) {}

        juce::int64 getTotalLength() override       { return file->getTotalLength(); }
        bool isExhausted() override                 { return file->isExhausted(); }
        juce::int64 getPosition() override          { return file->getPosition(); }
        bool setPosition (juce::int64 pos) override { return file->setPosition (pos); }

        int read (void* destination, int maxBytes) override
        {
            const int got = file->read (destination, maxBytes);
            asked += maxBytes;
            delivered += std::max (0, got);
            return got;
        }

        juce::int64 asked = 0, delivered = 0;

    private:
        std::unique_ptr<juce::FileInputStream> file;
    };

    /** Tells the progress the part of one file that is done, and at its end
        (rendered or failed) the rest, so that every file counts as one. */
    class ProgressShare
    {
    public:
        explicit ProgressShare (RenderProgress* p) : progress (p) {}
        ~ProgressShare() { set (1.0); }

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

    /** The plot's title and notes: the program, what moves the curves, the
        file. */
    void describe (RenderPlotData& data, VXPluginAudioProcessor& processor, const juce::File& input)
    {
        data.title = "VX-Zavazi STR  -  " + processor.getProgramName (processor.getCurrentProgram());

        const auto& engine = processor.getEngine();
        const bool running = processor.getLiveValue (vxparams::onOff) == 1.0f;
        juce::StringArray notes;
        notes.add (running ? "depth ratio " + juce::String (engine.getStrongFactor() / engine.getImageDepth(), 4) : "effect off (bypassed)");

        if (running && engine.isMorphOn())
            notes.add (engine.isFreezeOn() ? "morph frozen at " + juce::String (processor.getLiveValue (vxparams::position), 2)
                                           : "morph running");

        if (running && engine.getSweepPeriod() != 0)
            notes.add ("sweep running");

        notes.add (juce::String (data.sampleRate, 0) + " Hz");
        notes.add (input.getFileName() + ", " + juce::String ((double) data.frames / data.sampleRate, 2) + " s");
        data.subtitle = notes.joinIntoString ("  |  ");
    }
}

juce::String factoryBankPlaces()
{
    return VXPluginAudioProcessor::factoryBankCandidates (juce::AudioProcessor::wrapperType_Undefined).joinIntoString (", ");
}

void ProcessorDeleter::operator() (VXPluginAudioProcessor* processor) const
{
    const std::lock_guard<std::mutex> guard (processorLifecycle());
    delete processor;
}

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

void checkChannelChoice (const RenderSettings& settings, const juce::String& inputName, int inputChannels)
{
    for (int channel : settings.channels)
        if (channel >= inputChannels)
            throw RenderError { inputName + " has " + juce::String (inputChannels) + " channel" + (inputChannels == 1 ? "" : "s")
                                + "; --channels asks for channel " + juce::String (channel + 1), 2 };

    if (inputChannels > 2 && settings.channels.empty())
        throw RenderError { inputName + " has " + juce::String (inputChannels) + " channels and the plug-in takes two:"
                            " choose them with --channels L,R (counted from 1)", 2 };
}

ProcessorPtr makeProcessor (const RenderSettings& settings)
{
    ProcessorPtr processor;

    {
        const std::lock_guard<std::mutex> guard (processorLifecycle());
        processor.reset (dynamic_cast<VXPluginAudioProcessor*> (createPluginFilter()));
    }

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

    if (! settings.preset.isEmpty())
        processor->setCurrentProgramStateInformation (settings.preset.getData(), (int) settings.preset.getSize());

    for (const auto& [index, value] : settings.parameters)
        processor->setParameter (index, value);

    return processor;
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

juce::String extensionForFormatName (const juce::String& name)
{
    const auto lower = name.toLowerCase();

    if (lower == "wav")                     return ".wav";
    if (lower == "aiff" || lower == "aif")  return ".aiff";
   #if JUCE_USE_FLAC
    if (lower == "flac")                    return ".flac";
   #endif

    return {};
}

RenderReport renderFile (const RenderSettings& settings, const juce::File& inputFile, const juce::File& outputFile,
                         PendingFile* plot, RenderProgress* progress, RenderAnalysis* analysis, RenderPlotData* plotData)
{
    ProgressShare share (progress);
    const auto inputName = inputFile.getFullPathName();

    if (! inputFile.existsAsFile())
        throw RenderError { "cannot read " + inputName + ": no such file", 1 };

    if (inputFile == outputFile || (outputFile.exists() && inputFile.getLinkedTarget() == outputFile.getLinkedTarget()))
        throw RenderError { "the output must not be the input file (" + inputName + ")", 2 };

    auto fileStream = std::make_unique<juce::FileInputStream> (inputFile);

    if (fileStream->failedToOpen())
        throw RenderError { "cannot read " + inputName + ": " + fileStream->getStatus().getErrorMessage(), 1 };

    // The formats that claim the file's extension, each given the stream in
    // turn, as the framework's createReaderFor (File) does.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto counting = std::make_unique<CountingInputStream> (std::move (fileStream));
    std::unique_ptr<juce::AudioFormatReader> reader;

    for (int k = 0; k < formats.getNumKnownFormats() && reader == nullptr; ++k)
    {
        if (formats.getKnownFormat (k)->canHandleFile (inputFile))
        {
            counting->setPosition (0);
            reader.reset (formats.getKnownFormat (k)->createReaderFor (counting.get(), false));
        }
    }

    if (reader == nullptr || reader->numChannels < 1 || reader->sampleRate <= 0)
        throw RenderError { "cannot read " + inputName + ": not an audio file in a known format", 1 };

    auto* input = counting.release(); // the reader owns it from here on
    // Only the uncompressed formats read exactly the bytes of the frames asked for.
    const bool shortReadsAreTruncation = reader->getFormatName() == juce::WavAudioFormat().getFormatName()
                                      || reader->getFormatName() == juce::AiffAudioFormat().getFormatName();
    const int inputChannels = (int) reader->numChannels;

    checkChannelChoice (settings, inputName, inputChannels);

    auto outputFormat = formatForExtension (outputFile);

    if (outputFormat == nullptr)
        throw RenderError { "unknown output format \"" + outputFile.getFileExtension() + "\" (use "
                            + juce::String (JUCE_USE_FLAC ? ".wav, .aiff or .flac" : ".wav or .aiff") + ")", 2 };

    PendingFile output (outputFile);
    auto processor = makeProcessor (settings);
    const double rate = reader->sampleRate;
    constexpr int block = 512;
    const int latency = processor->getLatencySamples();
    const auto claimedLength = reader->lengthInSamples;
    auto length = claimedLength; // becomes the real length when the file turns out shorter

    // The first call after the prepare takes the settings before its first
    // sample, so the whole file is rendered with them.
    processor->setPlayConfigDetails (2, 2, rate, block);
    processor->prepareToPlay (rate, block);

    // The plot is built as the render goes, from the engine after every
    // call that writes frames and from the frames as they are written.
    std::optional<RenderPlotRecorder> recorder;

    if (plot != nullptr || plotData != nullptr)
        recorder.emplace (rate);

    const bool metering = analysis != nullptr || recorder.has_value();

    if (metering)
    {
        processor->getStereoMeter().setListening (true);
        processor->getStereoMeter().reset();
    }

    // The input's resolution where the output format has it (32-bit WAV and
    // AIFF are float), else 24 bits.
    int bits = (int) reader->bitsPerSample;

    if (! outputFormat->getPossibleBitDepths().contains (bits))
        bits = 24;

    auto forwarding = output.createForwardingStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (outputFormat->createWriterFor (forwarding.get(), rate, 2, bits, {}, 0));

    if (writer == nullptr)
        throw RenderError { "cannot write " + outputFile.getFullPathName() + ": the format cannot take "
                            + juce::String (rate, 0) + " Hz at " + juce::String (bits) + " bits", 1 };

    forwarding.release(); // the writer owns it from here on

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::int64 readPosition = 0, written = 0, skipped = 0;
    bool processed = false;
    std::vector<float*> selection ((size_t) inputChannels, nullptr);

    while (written < length)
    {
        buffer.clear();
        const auto toRead = (int) std::min<juce::int64> (block, length - readPosition);

        if (toRead > 0)
        {
            input->asked = input->delivered = 0;

            if (settings.channels.empty())
            {
                reader->read (&buffer, 0, toRead, readPosition, true, inputChannels > 1);

                if (inputChannels == 1)
                    buffer.copyFrom (1, 0, buffer, 0, 0, toRead);
            }
            else
            {
                // The chosen channels straight into the two sides; a channel
                // chosen twice is read once and copied.
                const int left = settings.channels[0], right = settings.channels.back();
                std::fill (selection.begin(), selection.end(), nullptr);
                selection[(size_t) left] = buffer.getWritePointer (0);

                if (right != left)
                    selection[(size_t) right] = buffer.getWritePointer (1);

                reader->read (selection.data(), inputChannels, readPosition, toRead);

                if (right == left)
                    buffer.copyFrom (1, 0, buffer, 0, 0, toRead);
            }

            // A short read: the file ends inside this block. What was not
            // there was read as zeros, which is what the render feeds after
            // the end anyway.
            if (shortReadsAreTruncation && input->delivered < input->asked)
                length = readPosition + input->delivered * toRead / input->asked;

            readPosition += toRead;
        }

        // The last call stops where the output file ends (the processor's
        // output does not depend on how its calls are cut), so that the
        // stereo meter sees exactly the frames written.
        const auto wanted = std::min<juce::int64> (block, length - written + latency - skipped);
        juce::AudioBuffer<float> call (buffer.getArrayOfWritePointers(), 2, (int) std::max<juce::int64> (wanted, 0));
        processor->processBlock (call, midi);
        processed = true;

        // Drop the latency at the start; stop at the input's length.
        const int start = (int) std::min<juce::int64> (block, std::max<juce::int64> (0, latency - skipped));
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
        const int count = (int) std::min<juce::int64> (block - start, length - written);

        if (count > 0)
        {
            if (! writer->writeFromAudioSampleBuffer (buffer, start, count))
            {
                output.throwIfFailed();
                throw RenderError { "cannot write " + outputFile.getFullPathName(), 1 };
            }

            // The curves of the block that made these frames (a call whose
            // output is all latency has run no block of the file yet).
            if (recorder)
            {
                recorder->addGainCurves (processor->getEngine());
                recorder->addOutput (buffer.getReadPointer (0, start), buffer.getReadPointer (1, start), count);
            }

            written += count;
        }

        if (length > 0)
            share.set ((double) written / (double) length);
    }

    // An empty input gets no processing call, yet the plot shows the
    // engine's settings: one empty call takes them.
    if (! processed)
    {
        juce::AudioBuffer<float> empty (2, 0);
        processor->processBlock (empty, midi);

        if (recorder)
            recorder->addGainCurves (processor->getEngine());
    }

    writer.reset(); // writes the final header
    output.commit();

    vxStereoFigures whole;

    if (metering)
    {
        auto& meter = processor->getStereoMeter();
        meter.poll (nullptr, 0);
        whole = meter.wholeStream();
    }

    if (analysis != nullptr)
        *analysis = { whole, written, rate };

    if (recorder)
    {
        auto data = recorder->data();
        data.imageMeasured = written > 0;
        data.image = whole;
        describe (data, *processor, inputFile);

        if (plot != nullptr)
        {
            const auto image = drawRenderPlot (data);
            juce::PNGImageFormat png;

            if (! png.writeImageToStream (image, plot->stream()))
            {
                plot->throwIfFailed();
                throw RenderError { "cannot write " + plot->getTarget().getFullPathName() + ": the PNG encoder failed", 1 };
            }

            plot->commit();
        }

        if (plotData != nullptr)
            *plotData = std::move (data);
    }

    return { written, claimedLength - length, rate };
}
