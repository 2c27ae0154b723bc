#include "RenderInput.h"

#include "RenderJob.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#if JUCE_USE_FLAC
 #include <FLAC/stream_decoder.h>
#endif

/** A file's input stream that counts the bytes asked for and the bytes
    delivered, so that a reader's short read (a truncated file: the
    framework's WAV and AIFF readers fill what is missing with zeros and
    report success) can be seen. */
class RenderInput::CountingStream final : public juce::InputStream
{
public:
    explicit CountingStream (std::unique_ptr<juce::FileInputStream> source) : file (std::move (source)) {}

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

namespace
{
    /** Why the framework refuses a WAV file it could have read the header
        of, in the user's words; empty when the header looks readable (or is
        not a WAV header at all). Reads the RIFF (or RF64/BW64) chunks up to
        the format chunk. */
    juce::String unreadableWavReason (const juce::File& file)
    {
        juce::FileInputStream in (file);

        if (in.failedToOpen())
            return {};

        char riff[4] {}, wave[4] {};
        in.read (riff, 4);
        in.readInt();
        in.read (wave, 4);

        const auto is = [] (const char* bytes, const char* name) { return std::memcmp (bytes, name, 4) == 0; };

        if (! (is (riff, "RIFF") || is (riff, "RF64") || is (riff, "BW64")) || ! is (wave, "WAVE"))
            return {};

        while (! in.isExhausted())
        {
            char id[4] {};

            if (in.read (id, 4) != 4)
                return {};

            const auto size = (juce::int64) (juce::uint32) in.readInt();
            const auto next = in.getPosition() + size + (size & 1);

            if (! is (id, "fmt "))
            {
                if (! in.setPosition (next))
                    return {};

                continue;
            }

            auto tag = (int) (unsigned short) in.readShort();
            in.skipNextBytes (12); // channels, rate, bytes per second, block align
            const int bits = (int) (unsigned short) in.readShort();

            if (tag == 0xfffe && size >= 40)
            {
                in.skipNextBytes (8); // extension size, valid bits, channel mask
                tag = (int) (unsigned short) in.readShort(); // the sub-format GUID starts with the format tag
            }

            if (tag == 3)
                return bits == 32 ? juce::String() : juce::String (bits) + "-bit float WAV is not supported; use 32-bit float";

            if (tag == 1)
                return bits <= 32 ? juce::String() : juce::String (bits) + "-bit integer WAV is not supported; use 16, 24 or 32 bits";

            return "a compressed WAV (format 0x" + juce::String::toHexString (tag).paddedLeft ('0', 4)
                 + ") is not supported; use PCM (16 or 24 bits) or 32-bit float";
        }

        return {};
    }

   #if JUCE_USE_FLAC
    /** The frames a FLAC file holds, decoded from its start to its end (a
        file cut short decodes fewer than its header's total); -1 if the
        decoder cannot be set up. */
    juce::int64 decodableFlacFrames (const juce::File& file)
    {
        auto* decoder = FLAC__stream_decoder_new();

        if (decoder == nullptr)
            return -1;

        FLAC__stream_decoder_set_md5_checking (decoder, false);
        juce::int64 frames = 0;

        const auto onFrame = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const*, void* counted)
        {
            *static_cast<juce::int64*> (counted) += frame->header.blocksize;
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        };

        const auto onError = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};

        juce::int64 result = -1;

        if (FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), onFrame, nullptr, onError, &frames)
                == FLAC__STREAM_DECODER_INIT_STATUS_OK)
        {
            FLAC__stream_decoder_process_until_end_of_stream (decoder);
            FLAC__stream_decoder_finish (decoder);
            result = frames;
        }

        FLAC__stream_decoder_delete (decoder);
        return result;
    }
   #endif

    /** Replaces every sample that is not finite with 0; returns how many. */
    juce::int64 zeroNonFinite (float* samples, int n) noexcept
    {
        juce::int64 count = 0;

        for (int i = 0; i < n; ++i)
        {
            if (! std::isfinite (samples[i]))
            {
                samples[i] = 0.0f;
                ++count;
            }
        }

        return count;
    }
}

RenderInput::RenderInput (const juce::File& inputFile, const std::vector<int>& channels)
    : file (inputFile)
{
    const auto name = file.getFullPathName();

    if (! file.existsAsFile())
        throw RenderError { "cannot read " + name + ": no such file", 1 };

    auto fileStream = std::make_unique<juce::FileInputStream> (file);

    if (fileStream->failedToOpen())
        throw RenderError { "cannot read " + name + ": " + fileStream->getStatus().getErrorMessage(), 1 };

    // The formats that claim the file's extension, each given the stream in
    // turn, as the framework's createReaderFor (File) does.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto stream = std::make_unique<CountingStream> (std::move (fileStream));

    for (int k = 0; k < formats.getNumKnownFormats() && reader == nullptr; ++k)
    {
        if (formats.getKnownFormat (k)->canHandleFile (file))
        {
            stream->setPosition (0);
            reader.reset (formats.getKnownFormat (k)->createReaderFor (stream.get(), false));
        }
    }

    if (reader != nullptr)
        counting = stream.release(); // the reader owns it from here on

    if (reader == nullptr || reader->numChannels < 1 || reader->sampleRate <= 0)
    {
        const auto reason = unreadableWavReason (file);
        throw RenderError { "cannot read " + name + ": " + (reason.isNotEmpty() ? reason : "not an audio file in a known format"), 1 };
    }
    inputChannels = (int) reader->numChannels;
    checkChannelChoice (channels, name, inputChannels);

    chosen = ! channels.empty();
    left = chosen ? channels.front() : 0;
    right = chosen ? channels.back() : std::min (1, inputChannels - 1);
    selection.resize ((size_t) inputChannels, nullptr);

    claimedLength = length = reader->lengthInSamples;

    // Only the uncompressed formats read exactly the bytes of the frames asked for.
    shortReadsAreTruncation = reader->getFormatName() == juce::WavAudioFormat().getFormatName()
                           || reader->getFormatName() == juce::AiffAudioFormat().getFormatName();

   #if JUCE_USE_FLAC
    if (reader->getFormatName() == juce::FlacAudioFormat().getFormatName())
    {
        const auto frames = decodableFlacFrames (file);

        if (frames >= 0 && frames < claimedLength)
            length = frames;
    }
   #endif
}

RenderInput::~RenderInput() = default;

double RenderInput::getSampleRate() const noexcept    { return reader->sampleRate; }
int RenderInput::getBitsPerSample() const noexcept    { return (int) reader->bitsPerSample; }
bool RenderInput::isFloatingPoint() const noexcept    { return reader->usesFloatingPointData; }

void RenderInput::read (juce::AudioBuffer<float>& buffer, juce::int64 position, int n)
{
    n = (int) std::min<juce::int64> (n, std::max<juce::int64> (0, length - position));

    if (n <= 0)
        return;

    counting->asked = counting->delivered = 0;
    // The second side is a channel of its own, or a copy of the first.
    const bool twoSources = left != right;

    if (! chosen)
    {
        reader->read (&buffer, 0, n, position, true, inputChannels > 1);
    }
    else
    {
        // The chosen channels straight into the two sides; a channel chosen
        // twice is read once and copied.
        std::fill (selection.begin(), selection.end(), nullptr);
        selection[(size_t) left] = buffer.getWritePointer (0);

        if (twoSources)
            selection[(size_t) right] = buffer.getWritePointer (1);

        reader->read (selection.data(), inputChannels, position, n);
    }

    if (reader->usesFloatingPointData)
    {
        nonFinite += zeroNonFinite (buffer.getWritePointer (0), n);

        if (twoSources)
            nonFinite += zeroNonFinite (buffer.getWritePointer (1), n);
    }

    if (! twoSources)
        buffer.copyFrom (1, 0, buffer, 0, 0, n);

    // A short read: the file ends inside this block. What was not there was
    // read as zeros, which is what the render feeds after the end anyway.
    if (shortReadsAreTruncation && counting->delivered < counting->asked)
        length = position + counting->delivered * n / counting->asked;
}
