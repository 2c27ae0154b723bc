#pragma once

#include "RenderJob.h"

/** Measures an input file as it is (no processing): the two sides the
    renderer would feed the plug-in (mono feeds both, --channels chooses),
    through the plug-in's stereo meter. The mono-sum change is not defined
    without a render (NaN). Throws RenderError. */
RenderAnalysis analyzeFile (const RenderSettings& settings, const juce::File& input);

/** The figures as a small table for people, one figure a line. */
juce::String analysisTable (const RenderAnalysis& analysis, const juce::String& what);

/** The figures as a JSON object for scripts (levels in dB, the mono-sum
    change null when not measured). */
juce::String analysisJson (const RenderAnalysis& analysis, const juce::String& what);
