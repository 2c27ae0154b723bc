#pragma once

#include "RenderJob.h"

/** One input of a batch and the file its render goes to. */
struct BatchItem
{
    juce::File input, output;
};

/** Renders every item with the same settings, `threads` files at a time
    (each worker renders one file at a time, with a new processor per file,
    exactly as a single render does). A file that fails does not stop the
    others. Prints one summary line per file through `progress`, in the order
    the files end. With `analyze`, also prints the stereo-image table of each
    file rendered on stdout, whole, titled with its output. Returns the number
    of files that failed. */
int renderBatch (const RenderSettings& settings, const std::vector<BatchItem>& items, int threads, RenderProgress& progress,
                 bool analyze = false);
