#pragma once

#include "RenderPendingFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace juce { class AudioFormatReader; }

/**
    An audio file as the renderer reads it: the two sides it feeds the
    plug-in, a block at a time, for a render or for a measurement.

    - Opening names what is wrong with a file it cannot read: no such file,
      a WAV whose sample format the framework does not read (64-bit float,
      compressed), or no audio in a known format (RenderError, exit 1), and
      an input of more than two channels without a choice, or a choice of a
      channel it does not have (exit 2).
    - The sides: a mono file feeds both, a stereo file its two channels,
      `channels` (from 0: left, right; one entry feeds both) any two.
    - A file shorter than its header claims (cut off in a copy or a download)
      is read for the frames it holds: WAV and AIFF show it as a short read
      of their data while the render goes, FLAC is decoded once when opened
      and its frames counted. getLength() is the real length as far as it is
      known; the rest of the claim reads as zeros.
    - A sample that is not a finite number (NaN, infinity: a float file
      can hold them) is read as 0 and counted.
*/
class RenderInput
{
public:
    /** Opens the file; throws RenderError. */
    RenderInput (const juce::File& file, const std::vector<int>& channels);
    ~RenderInput();

    RenderInput (const RenderInput&) = delete;
    RenderInput& operator= (const RenderInput&) = delete;

    double getSampleRate() const noexcept;
    int getBitsPerSample() const noexcept;
    bool isFloatingPoint() const noexcept;

    /** The frames the header claims. */
    juce::int64 getClaimedLength() const noexcept { return claimedLength; }

    /** The frames the file holds as far as reading has shown: the claim
        until a WAV or AIFF read comes up short, the counted frames for FLAC. */
    juce::int64 getLength() const noexcept { return length; }

    /** Reads n frames (n <= buffer's length) from `position` into channels 0
        and 1 of `buffer`, from the sample at 0: the chosen sides, zeros past
        the end and in place of non-finite samples. */
    void read (juce::AudioBuffer<float>& buffer, juce::int64 position, int n);

    /** Samples of the chosen channels that were not finite, so far. */
    juce::int64 getNonFiniteSamples() const noexcept { return nonFinite; }

private:
    class CountingStream;

    juce::File file;
    std::unique_ptr<juce::AudioFormatReader> reader;
    CountingStream* counting = nullptr;             // owned by the reader
    bool shortReadsAreTruncation = false;
    int left = 0, right = 1, inputChannels = 1;
    bool chosen = false;                            // channels given
    juce::int64 claimedLength = 0, length = 0, nonFinite = 0;
    std::vector<float*> selection;
};
