#pragma once

#include "RenderPendingFile.h"
#include "vxStereoMeter.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

class VXPluginAudioProcessor;
class RenderProgress;
struct RenderPlotData;

/** What every file of a render is rendered with. The bank and preset files
    are read (and checked) once, before any file is rendered. */
struct RenderSettings
{
    juce::MemoryBlock bank, preset;                 // file contents; empty: none given
    std::optional<int> program;                     // 0..127
    std::vector<std::pair<int, float>> parameters;  // parameter index, value 0..1; applied in order
    std::vector<int> channels;                      // input channels (from 0) for left and right;
                                                    // empty: mono feeds both sides, stereo as it is
    int bits = 0;                                   // output samples: 16 or 24 (integer), 32 (float);
                                                    // 0: the input's where the format has them, else 24
    bool plotFitsAxes = false;                      // the plot's gain and balance axes fitted to the
                                                    // render instead of the effect's whole range
};

/** Deletes a processor under the lock that also guards construction: the
    framework's processors are created and destroyed one at a time, whatever
    thread does it. */
struct ProcessorDeleter
{
    void operator() (VXPluginAudioProcessor*) const;
};

using ProcessorPtr = std::unique_ptr<VXPluginAudioProcessor, ProcessorDeleter>;

/** Where the factory bank is looked for, in order, as one line. */
juce::String factoryBankPlaces();

/** A new processor with the bank, program, preset and parameters applied.
    Throws a RenderError when a program is asked for and no bank is there.
    With `edited`, tells whether the parameters changed any value of the
    program (and preset) they were applied to. */
ProcessorPtr makeProcessor (const RenderSettings& settings, bool* edited = nullptr);

/** Throws a RenderError (exit code 2) when `channels` (--channels, from 0)
    names a channel the input does not have, or when an input of more than
    two channels comes without a choice. */
void checkChannelChoice (const std::vector<int>& channels, const juce::String& inputName, int inputChannels);

/** What a render did. */
struct RenderReport
{
    juce::int64 frames = 0;             // written, the input's real length
    juce::int64 missingFrames = 0;      // claimed by the input's header but not in the file
    double sampleRate = 0.0;
    juce::int64 nonFiniteInput = 0;     // input samples that were not finite (rendered as 0)
    bool integerOutput = false;         // the output holds integer samples, which clip beyond full scale
    int outputBits = 0;
    juce::int64 clippedSamples = 0;     // output samples beyond full scale (clipped when integer)
    juce::int64 nonFiniteOutput = 0;    // output samples that were not finite
    float peak = 0.0f;                  // the largest magnitude of a finite output sample, 1 = full scale
    double gainDb = 0.0;                // the output gain applied (0 while the effect is off)
    bool gainApplies = false;           // the effect was on, so the Gain parameter set the level
};

/** The warnings a render's report calls for, one sentence each (no prefix),
    about `input` and `output`: a truncated input, non-finite input samples,
    clipped or non-finite output samples. Empty when all went well. */
juce::StringArray renderWarnings (const RenderReport& report, const juce::String& input, const juce::String& output);

/** Whole-file figures of the stereo image: of a render's output, or of an
    input as it is (then without the mono-sum change). */
struct RenderAnalysis
{
    vxStereoFigures figures;
    juce::int64 frames = 0;
    double sampleRate = 0.0;
    bool rendered = false;              // the figures are of a render's output
    juce::int64 nonFiniteInput = 0;     // input samples that were not finite, taken as 0
    juce::int64 missingFrames = 0;      // claimed by the input's header but not in the file
};

/** The warnings about an input measured as it is (truncated, non-finite
    samples), as renderWarnings words them. */
juce::StringArray analysisWarnings (const RenderAnalysis& analysis, const juce::String& input);

/** Renders input into output (format by its extension) with a new processor,
    aligned with the input and of the same length; draws the plot into
    `plot` when it is given. The output is complete or absent: it is
    written under a temporary name and moved into place at the end. A WAV or
    AIFF input shorter than its header claims is rendered for the frames it
    holds (RenderReport::missingFrames says how many are not); so is a FLAC
    input that decodes to fewer frames than its header's total. Non-finite
    input samples are rendered as 0 and counted. Reports the
    part of the file done to `progress` when it is given. With `analysis`,
    fills it with the figures of the output as written, measured by the
    processor's stereo meter. With `plotData`, fills it with what the plot
    shows (whether or not a plot is drawn). Throws RenderError. */
RenderReport renderFile (const RenderSettings& settings, const juce::File& input, const juce::File& output,
                         PendingFile* plot, RenderProgress* progress, RenderAnalysis* analysis = nullptr,
                         RenderPlotData* plotData = nullptr);

/** Whether two names are one file: the same path, the same target of
    symbolic links, or (POSIX) the same device and inode, as hard links and
    paths through a linked folder are. */
bool sameFile (const juce::File& a, const juce::File& b);

/** The file extension (".wav", ".aiff", ".flac") of a format the renderer
    writes, by its name ("wav", "aiff", "aif", "flac"); empty if unknown. */
juce::String extensionForFormatName (const juce::String& name);
