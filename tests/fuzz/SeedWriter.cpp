// Writes the seed corpora: real bank and preset blobs from the processor's
// writers, hand-made and broken variants of them, and processor scripts
// encoded for FuzzedDataProvider. Usage: vx_seed_writer <corpus folder>;
// the outputs are committed in corpus/<name>/.

#include "FuzzSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>
#include <optional>

namespace
{
    // Deprecation warnings are silenced for every helper in this namespace, up to the matching end
    // macro before the namespace closes.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

    juce::File corpus;

    // Writes corpus/<fuzzer>/<name>, creating the folder first and replacing any earlier file.
    // main must set corpus before the first call.
    void write (const char* fuzzer, const char* name, const void* data, size_t size)
    {
        auto file = corpus.getChildFile (fuzzer).getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (data, size);
    }

    void write (const char* fuzzer, const char* name, const juce::MemoryBlock& block)
    {
        write (fuzzer, name, block.getData(), block.getSize());
    }

    // Frames the XML as the state readers expect: a fixed header int, a length int, then the UTF-8
    // bytes. declaredLength lets a seed lie about the length, e.g. 100000 for a short body or -5.
    juce::MemoryBlock container (const juce::String& xml, std::optional<int> declaredLength = {})
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        const auto utf8 = xml.toUTF8();
        // The size from toUTF8 counts the terminating zero, so the body written ends with it and
        // the default length includes it.
        const auto length = (int) utf8.sizeInBytes();
        out.writeInt (declaredLength.value_or (length));
        out.write (utf8.getAddress(), (size_t) length);
        // The flush trims the block to the bytes actually written before it is returned.
        out.flush();
        return block;
    }

    /** Builds the bytes of a FuzzedDataProvider script: bytes taken with
        ConsumeBytes come from the front, integers from the back. */
    struct Script
    {
        // FuzzedDataProvider takes ConsumeBytes data from the front of the input and every
        // integer, bool and float from the back. So integers are collected in the order the fuzzer
        // consumes them and reversed in bytes().
        std::vector<std::uint8_t> front, back;

        // Mirrors ConsumeIntegralInRange: it takes one byte per 8 bits needed to cover the range,
        // then reduces the result modulo range + 1. For example, inRange (4096, 0, 8192) has range
        // 8192, so two bytes 0x10, 0x00 are pushed and read back as 0x1000.
        void integer (std::uint64_t offsetFromMinimum, std::uint64_t range)
        {
            std::vector<std::uint8_t> taken;

            for (int shift = 0; shift < 64 && (range >> shift) != 0; shift += 8)
                taken.push_back (0);

            // The first byte taken is the most significant.
            for (size_t i = 0; i < taken.size(); ++i)
                back.push_back ((std::uint8_t) (offsetFromMinimum >> (8 * (taken.size() - 1 - i))));
        }

        void inRange (int value, int minimum, int maximum) { integer ((std::uint64_t) (value - minimum), (std::uint64_t) (maximum - minimum)); }
        // One byte: the fuzzer's specialOrArbitraryFloat picks specials[b % 16] for b below 32, a
        // 0..1 float for b below 200, and otherwise raw bits from a following word.
        void byte (std::uint8_t value)                      { integer (value, 255); }
        void boolean (bool value)                           { byte (value ? 1 : 0); }
        void word (std::uint32_t value)                     { integer (value, 0xffffffffu); }
        // ConsumeFloatingPointInRange on a float draws a uint32 fraction of its range, so p = 0.5
        // gives half the range.
        void probability32 (double p)                       { word ((std::uint32_t) (p * 4294967295.0)); }
        // A double draws a uint64 instead. The factor is the largest double below 2^64, so p = 1
        // still converts to an in-range value.
        void probability64 (double p)                       { integer ((std::uint64_t) (p * 18446744073709549568.0), ~std::uint64_t (0)); }

        // The values 0..8 must follow the order of the fuzzer's Step enum; 7 is processStep and 8
        // is processBypassedStep.
        void step (int s)                                   { inRange (s, 0, 8); }

        // The hard-coded -2..16 has to match the fuzzer's -2..numParameters+1 bounds, or every
        // later byte is misread.
        void setParameter (int index, std::uint8_t special) { step (0); inRange (index, -2, 16); byte (special); }
        void setParameterBits (int index, float value)
        {
            // The special byte 255 sends specialOrArbitraryFloat to its raw-bits branch, which
            // reads the word pushed next.
            step (0); inRange (index, -2, 16); byte (255);
            std::uint32_t bits;
            std::memcpy (&bits, &value, sizeof (bits));
            word (bits);
        }
        void selectProgram (int index)                      { step (1); boolean (true); inRange (index, 0, 127); }
        // false selects the fuzzer's ConsumeIntegral<int>, whose offset is from INT_MIN: -1
        // becomes 0x7fffffff, and 128 becomes 0x80000080.
        void selectAnyProgram (int index)                   { step (1); boolean (false); word ((std::uint32_t) ((std::int64_t) index - std::numeric_limits<int>::min())); }
        // The name goes to the front, where ConsumeBytes reads it after its length. Names longer
        // than 64 bytes would not be reproduced.
        void renameProgram (int index, const char* name)
        {
            step (2); boolean (true); inRange (index, 0, 127);
            const auto n = (int) std::strlen (name);
            inRange (n, 0, 64);
            front.insert (front.end(), name, name + n);
        }
        // The fuzzer draws the cut in 0..saved size. These three bytes line up only while that
        // size needs three bytes, and the value is then reduced modulo size + 1.
        void saveAndRestoreBank (std::uint32_t cut)         { step (3); integer (cut, 0xffffff); }
        void saveAndRestorePreset()                         { step (4); }
        // The rate becomes a fraction of the fuzzer's 8000..384000 range. For 44100, p = 36100 /
        // 376000.
        void prepare (double rate, int block)               { step (6); probability64 ((rate - 8000.0) / 376000.0); inRange (block, 0, 8192); }
        // The consumption order follows process and fillBuffer: length, mode, frequency,
        // amplitude, then the noise seed word.
        void process (int length, int mode, bool bypassed, float frequency, float amplitude)
        {
            step (bypassed ? 8 : 7);
            inRange (length, 0, 8192);
            inRange (mode, 0, 2);
            probability32 (frequency / 0.5f);
            probability32 (amplitude / 4.0f);
            word (0x9e3779b9u);

            // The fuzzer reads these 24 bytes as floats, alternating left and right, so 0.5 and
            // -0.5 land in frame 0.
            if (mode == 1)
            {
                // Arbitrary sample bits, interleaved left/right.
                const float values[] = { 0.5f, -0.5f, std::numeric_limits<float>::denorm_min(), -1e-40f, 1.0f, -1.0f };
                inRange ((int) sizeof (values), 0, 2048);
                const auto* b = reinterpret_cast<const std::uint8_t*> (values);
                front.insert (front.end(), b, b + sizeof (values));
            }
            else if (mode == 2)
            {
                // NaN, +inf and a subnormal at chosen positions.
                inRange (3, 0, 16);
                // Indices into the fuzzer's specials table for the three positions, at 0, 100 and
                // 200 and each reduced modulo length. Frames shorter than 201 samples fold them.
                const std::uint8_t specials[] = { 7, 9, 11 };

                for (int i = 0; i < 3; ++i)
                {
                    inRange (i % 2, 0, 1);
                    inRange (100 * i, 0, length - 1);
                    byte (specials[i]);
                }
            }
        }

        // The back half is appended reversed, so the first integer pushed sits at the very end,
        // where the provider reads first.
        std::vector<std::uint8_t> bytes() const
        {
            std::vector<std::uint8_t> all (front);
            all.insert (all.end(), back.rbegin(), back.rend());
            return all;
        }
    };

    void write (const char* name, const Script& script)
    {
        const auto bytes = script.bytes();
        write ("processor", name, bytes.data(), bytes.size());
    }

    /** A short audio file written by the framework's writer, behind the
        audio-file fuzzer's first byte (extension: 0 .wav, 1 .aiff, 2 .flac;
        bits 2..4 the channel choice), cut to `keep` bytes when given. */
    void writeAudio (const char* name, juce::AudioFormat&& format, std::uint8_t extension, int channels, int bits,
                     int frames, std::optional<size_t> keep = {}, bool nonFinite = false)
    {
        juce::MemoryBlock file;
        {
            // On success the writer owns the stream; the failure path deletes it explicitly. The
            // inner braces end the writer before the block is read, so the file is complete.
            auto* stream = new juce::MemoryOutputStream (file, false);
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream, 44100.0, (unsigned int) channels, bits, {}, 0));

            if (writer == nullptr)
            {
                delete stream;
                std::fprintf (stderr, "no writer for %s\n", name);
                return;
            }

            juce::AudioBuffer<float> signal (channels, frames);

            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < frames; ++i)
                    signal.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (i * (ch + 1))));

            // The NaN goes to channel 0 at frame 1 and -inf to the last channel at frame 3, which
            // for mono is the same channel.
            if (nonFinite && frames > 3)
            {
                signal.setSample (0, 1, std::numeric_limits<float>::quiet_NaN());
                signal.setSample (channels - 1, 3, -std::numeric_limits<float>::infinity());
            }

            writer->writeFromAudioSampleBuffer (signal, 0, frames);
        }

        std::vector<std::uint8_t> bytes { extension };
        const auto* data = static_cast<const std::uint8_t*> (file.getData());
        // keep cuts the file after the extension byte; a keep larger than the file writes it
        // whole.
        bytes.insert (bytes.end(), data, data + std::min (file.getSize(), keep.value_or (file.getSize())));
        write ("audio_file_reader", name, bytes.data(), bytes.size());
    }

    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 1;
    }

    // Without a factory bank, every blob below comes from the constructor's defaults.
    vxfuzz::useEmptyDataHome();
    corpus = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);

    VXPluginAudioProcessor p;
    juce::MemoryBlock bank, preset;

    p.getStateInformation (bank);
    p.getCurrentProgramStateInformation (preset);
    write ("bank_reader", "fresh-bank", bank);
    write ("preset_reader", "fresh-preset", preset);
    // Each reader also gets the other's blob, which it must reject unchanged.
    write ("bank_reader", "preset-given-as-bank", preset);
    write ("preset_reader", "bank-given-as-preset", bank);

    // An edited instance: odd values, a renamed program, another current program.
    vxtest::set (p, 3, 0.25f);
    vxtest::set (p, 14, std::numeric_limits<float>::quiet_NaN());
    vxtest::set (p, 0, std::numeric_limits<float>::infinity());
    vxtest::set (p, 1, -2.0f);
    vxtest::set (p, 2, std::numeric_limits<float>::denorm_min());
    p.changeProgramName (0, juce::String::fromUTF8 (u8"Fl\u00e4che & <\"weit\">"));
    p.setCurrentProgram (5);
    vxtest::set (p, 6, 1.0f);
    p.changeProgramName (5, "Wide");

    juce::MemoryBlock editedBank, editedPreset;
    p.getStateInformation (editedBank);
    p.getCurrentProgramStateInformation (editedPreset);
    write ("bank_reader", "edited-bank", editedBank);
    write ("preset_reader", "edited-preset", editedPreset);

    // Hand-made containers probe the reader: lower-case tags, lying or negative lengths, a DTD,
    // nested content, and half of a real bank.
    write ("bank_reader", "only-root", container ("<VX-RORAZA_BANK/>"));
    write ("bank_reader", "gain3-lower-case", container ("<vx-roraza_bank gain3=\"0.9\" GAIN07=\"1\" Gain128=\"0\" programname2=\"x\" CurrentProgram=\"3\"/>"));
    write ("bank_reader", "length-beyond-data", container ("<VX-RORAZA_BANK Gain1=\"0.5\"/>", 100000));
    write ("bank_reader", "negative-length", container ("<VX-RORAZA_BANK/>", -5));
    write ("bank_reader", "doctype", container ("<!DOCTYPE a [<!ENTITY e \"x\">]><VX-RORAZA_BANK Gain1=\"&e;\"/>"));
    write ("bank_reader", "nested", container ("<VX-RORAZA_BANK><a><b><c/></b></a><!-- c --><![CDATA[x]]></VX-RORAZA_BANK>"));
    write ("bank_reader", "truncated", editedBank.getData(), editedBank.getSize() / 2);

    write ("preset_reader", "only-gain", container ("<VX-RORAZA_PRESET fGain=\"1\"/>"));
    write ("preset_reader", "odd-values", container ("<vx-roraza_preset fgain=\"nan\" fSweep=\"-inf\" fShape=\"1e400\" fSpeed=\"abc\" fPosition=\"-0\" programName=\"&#x1F600;&amp;\"/>"));
    write ("preset_reader", "unterminated", container ("<VX-RORAZA_PRESET fGain=\"1"));
    write ("preset_reader", "bad-utf8", container (juce::String ("<VX-RORAZA_PRESET programName=\"") + "\xc3\x28" + "\"/>"));

    Script plain;
    plain.process (4096, 0, false, 0.01f, 0.5f);
    plain.setParameter (6, 1);  // On-Off = 1
    plain.process (8192, 0, false, 0.02f, 1.0f);
    plain.process (1000, 0, true, 0.05f, 1.0f);
    plain.process (0, 0, false, 0.0f, 0.0f);
    plain.process (3000, 0, false, 0.3f, 1.0f);
    write ("engine-on", plain);

    Script morph;
    morph.setParameter (6, 1);
    morph.setParameter (10, 1);  // Morph-On-Off = 1
    morph.setParameter (13, 1);  // Strong-On-Off = 1
    morph.setParameter (11, 2);  // Freeze = 0.5
    // The morph script alternates the highest and lowest sample rates with the smallest and
    // largest buffers.
    morph.prepare (384000.0, 64);
    for (int i = 0; i < 8; ++i)
        morph.process (512, 0, false, 0.1f, 2.0f);
    morph.prepare (8000.0, 8192);
    morph.process (8192, 0, false, 0.4f, 3.0f);
    write ("morph-strong-rates", morph);

    Script special;
    special.setParameter (6, 1);
    special.process (2048, 2, false, 0.1f, 1.0f);
    special.setParameter (14, 7);   // Gain = NaN
    special.setParameter (0, 9);    // Image Depth = +inf
    special.process (4096, 0, false, 0.1f, 1.0f);
    special.setParameterBits (3, 1e30f);
    special.process (4096, 1, false, 0.1f, 1.0f);
    write ("extreme-values", special);

    Script programs;
    programs.renameProgram (3, "Three");
    programs.selectProgram (3);
    programs.setParameter (3, 2);
    programs.saveAndRestoreBank (30000);
    programs.saveAndRestorePreset();
    // -1 and 128 fall outside 0..127, so the fuzzer checks that they change nothing.
    programs.selectAnyProgram (-1);
    programs.selectAnyProgram (128);
    programs.selectProgram (127);
    programs.process (600, 0, false, 0.2f, 1.0f);
    write ("programs-and-state", programs);

    writeAudio ("wav-16-stereo", juce::WavAudioFormat(), 0, 2, 16, 700);
    writeAudio ("wav-24-mono", juce::WavAudioFormat(), 0, 1, 24, 600);
    writeAudio ("wav-float-nonfinite", juce::WavAudioFormat(), 0, 2, 32, 600, {}, true);
    // 3 << 2 keeps the WAV extension and puts 3 in bits 2..4, the channel choice.
    writeAudio ("wav-3-channels-choice", juce::WavAudioFormat(), 3 << 2, 3, 16, 300);
    writeAudio ("wav-cut-in-data", juce::WavAudioFormat(), 0, 2, 16, 700, 1000);
    writeAudio ("wav-cut-in-header", juce::WavAudioFormat(), 0, 2, 16, 700, 30);
    writeAudio ("aiff-16-stereo", juce::AiffAudioFormat(), 1, 2, 16, 700);
    writeAudio ("aiff-24-cut", juce::AiffAudioFormat(), 1 | (2 << 2), 2, 24, 700, 1500);
    writeAudio ("flac-16-stereo", juce::FlacAudioFormat(), 2, 2, 16, 5000);
    writeAudio ("flac-24-cut", juce::FlacAudioFormat(), 2 | (1 << 2), 2, 24, 5000, 4000);

    return 0;
}
