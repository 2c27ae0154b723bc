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
    Throws a RenderError when a program is asked for and no bank is there. */
ProcessorPtr makeProcessor (const RenderSettings& settings);

/** Throws a RenderError (exit code 2) when --channels names a channel the
    input does not have, or when an input of more than two channels comes
    without --channels. */
void checkChannelChoice (const RenderSettings& settings, const juce::String& inputName, int inputChannels);

/** What a render did. */
struct RenderReport
{
    juce::int64 frames = 0;         // written, the input's real length
    juce::int64 missingFrames = 0;  // claimed by the input's header but not in the file
    double sampleRate = 0.0;
};

/** Whole-file figures of the stereo image: of a render's output, or of an
    input as it is (then without the mono-sum change). */
struct RenderAnalysis
{
    vxStereoFigures figures;
    juce::int64 frames = 0;
    double sampleRate = 0.0;
};

/** Renders input into output (format by its extension) with a new processor,
    aligned with the input and of the same length; draws the plot into
    `plot` when it is given. The output is complete or absent: it is
    written under a temporary name and moved into place at the end. A WAV or
    AIFF input shorter than its header claims is rendered for the frames it
    holds (RenderReport::missingFrames says how many are not). Reports the
    part of the file done to `progress` when it is given. With `analysis`,
    fills it with the figures of the output as written, measured by the
    processor's stereo meter. With `plotData`, fills it with what the plot
    shows (whether or not a plot is drawn). Throws RenderError. */
RenderReport renderFile (const RenderSettings& settings, const juce::File& input, const juce::File& output,
                         PendingFile* plot, RenderProgress* progress, RenderAnalysis* analysis = nullptr,
                         RenderPlotData* plotData = nullptr);

/** The file extension (".wav", ".aiff", ".flac") of a format the renderer
    writes, by its name ("wav", "aiff", "aif", "flac"); empty if unknown. */
juce::String extensionForFormatName (const juce::String& name);
