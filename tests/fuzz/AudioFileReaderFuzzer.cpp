// The renderer's audio-file input (RenderInput) on arbitrary files: WAV, AIFF
// and FLAC headers, cut-off files, odd chunk sizes. The first byte of the
// input chooses the file's extension (which picks the reader) and the
// channels asked for; the rest is the file. Opening either works or throws
// RenderError; a file that opens is read to its end, or to the first
// maxFrames frames of its claim. After every read: the frames known never
// grow past the claim and never grow at all, every sample given is finite
// (a float file's NaN and infinities are read as 0 and counted), the count
// of such samples never exceeds what was read, and nothing is given past
// the known end (the frames there stay as the buffer had them).

#include "FuzzSupport.h"
#include "RenderInput.h"
#include "RenderJob.h"

#include <unistd.h>

namespace
{
    constexpr juce::int64 maxFrames = 1 << 16;   // the most frames read per input
    constexpr int block = 512;                   // the renderer's block
    constexpr float untouched = 12345.0f;        // what the buffer holds where nothing may be read

    juce::File folder;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    vxfuzz::useEmptyDataHome();
    char path[] = "/tmp/vx-fuzz-audio-XXXXXX";

    if (mkdtemp (path) == nullptr)
        vxfuzz::fail ("no scratch folder");

    folder = juce::File (path);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    static const char* const extensions[] = { ".wav", ".aiff", ".flac", ".aif" };
    const auto choice = data[0];
    const auto file = folder.getChildFile (juce::String ("input") + extensions[choice & 3]);

    if (! file.replaceWithData (data + 1, size - 1))
        vxfuzz::fail ("cannot write the scratch file");

    // Bits 2..4: no choice, or one or two of the channels 0..2.
    std::vector<int> channels;

    switch ((choice >> 2) & 7)
    {
        case 1:  channels = { 0 }; break;
        case 2:  channels = { 1, 0 }; break;
        case 3:  channels = { 0, 2 }; break;
        case 4:  channels = { 1 }; break;
        default: break;
    }

    try
    {
        RenderInput input (file, channels);
        const auto claimed = input.getClaimedLength();
        vxfuzz::check (claimed >= 0, "a negative claimed length");
        vxfuzz::check (input.getLength() <= claimed, "more frames known than claimed");

        juce::AudioBuffer<float> buffer (2, block);
        juce::int64 read = 0;

        for (juce::int64 position = 0; position < std::min (input.getLength(), maxFrames); position += block)
        {
            const auto lengthBefore = input.getLength();
            const auto nonFiniteBefore = input.getNonFiniteSamples();
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), untouched, block);

            input.read (buffer, position, block);
            const auto given = (int) std::clamp<juce::int64> (lengthBefore - position, 0, block);
            read += given;

            vxfuzz::check (input.getLength() <= lengthBefore, "the known length grew");
            vxfuzz::check (input.getNonFiniteSamples() >= nonFiniteBefore
                               && input.getNonFiniteSamples() - nonFiniteBefore <= 2 * (juce::int64) given,
                           "more non-finite samples counted than read");

            for (int ch = 0; ch < 2; ++ch)
            {
                for (int i = 0; i < block; ++i)
                {
                    const float x = buffer.getSample (ch, i);

                    if (i < given)
                        vxfuzz::check (std::isfinite (x), "a non-finite sample given at frame " + juce::String (position + i));
                    else
                        vxfuzz::check (x == untouched, "a sample written past the known end at frame " + juce::String (position + i));
                }
            }
        }

        vxfuzz::check (read <= claimed, "more frames read than claimed");
    }
    catch (const RenderError&)
    {
        // Refused with a message: what an unreadable file should get.
    }

    return 0;
}
