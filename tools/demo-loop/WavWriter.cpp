/*
 * Writes a float WAV file in one go. A 58-byte header with fmt, fact and data chunks is built in
 * memory, and each sample's bit pattern follows as little-endian bytes. Both parts are then
 * written to the file.
 */
#include "WavWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
    // Low byte first: 0x0102 becomes the bytes 02 01.
    void put16 (std::vector<unsigned char>& out, std::uint16_t v)
    {
        out.push_back ((unsigned char) (v & 0xff));
        out.push_back ((unsigned char) (v >> 8));
    }

    void put32 (std::vector<unsigned char>& out, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back ((unsigned char) ((v >> (8 * i)) & 0xff));
    }

    void putTag (std::vector<unsigned char>& out, const char* tag)
    {
        out.insert (out.end(), tag, tag + 4);
    }
}

bool writeFloatWav (const std::string& path, const std::vector<float>& interleaved, int channelCount, int sampleRate)
{
    const auto channels = (std::uint16_t) channelCount;
    const std::uint16_t bitsPerSample = 32;
    const std::uint16_t blockAlign = channels * bitsPerSample / 8;
    // Samples that do not fill a whole frame are dropped: 5 samples in 2 channels give 2 frames
    // and 16 data bytes, and the fifth sample is not written.
    const auto frames = (std::uint32_t) (interleaved.size() / channels);
    const std::uint32_t dataBytes = frames * blockAlign;

    std::vector<unsigned char> header;
    putTag (header, "RIFF");
    // The RIFF size counts everything after its own field: 4 bytes for WAVE plus the three chunks,
    // 50 + dataBytes in all.
    put32 (header, 4 + (8 + 18) + (8 + 4) + (8 + dataBytes));
    putTag (header, "WAVE");

    putTag (header, "fmt ");
    put32 (header, 18);
    put16 (header, 3); // WAVE_FORMAT_IEEE_FLOAT
    put16 (header, channels);
    put32 (header, (std::uint32_t) sampleRate);
    // Byte rate: at 44100 Hz mono, this is 44100 × 4 = 176400.
    put32 (header, (std::uint32_t) sampleRate * blockAlign);
    put16 (header, blockAlign);
    put16 (header, bitsPerSample);
    put16 (header, 0); // cbSize

    putTag (header, "fact"); // required for non-PCM formats
    put32 (header, 4);
    put32 (header, frames);

    putTag (header, "data");
    put32 (header, dataBytes);

    std::FILE* file = std::fopen (path.c_str(), "wb");

    if (file == nullptr)
        return false;

    bool ok = std::fwrite (header.data(), 1, header.size(), file) == header.size();

    // Samples are little-endian IEEE floats, as on every platform we build for.
    std::vector<unsigned char> data;
    data.reserve ((size_t) dataBytes);

    for (std::uint32_t i = 0; i < frames * channels; ++i)
    {
        std::uint32_t bits;
        static_assert (sizeof (bits) == sizeof (float), "32-bit float expected");
        std::memcpy (&bits, &interleaved[i], sizeof (bits));
        put32 (data, bits);
    }

    ok = ok && std::fwrite (data.data(), 1, data.size(), file) == data.size();

    // A failed header write still falls through to the data write; the file is closed in every
    // case, and any failure makes the result false.
    return (std::fclose (file) == 0) && ok;
}
