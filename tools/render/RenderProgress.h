#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

/** One progress bar on stderr for a render of one or many files, and the
    lines printed above it. Each file counts as an equal share: a worker
    reports the part of its file that is done (0..1, as it grows) and the
    rest when the file ends, whether it was rendered or failed. The bar
    shows up only when enabled (a terminal) and once the render has taken
    more than a second, so short renders print nothing but their lines.
    Thread-safe. */
class RenderProgress
{
public:
    RenderProgress (bool enabledOnTerminal, int numberOfFiles);
    ~RenderProgress();

    /** Adds to the finished part of one file (fractions of a file). */
    void advance (double fileFraction);

    /** Marks a file as ended, for the "k of n files" count. */
    void fileEnded();

    /** Prints a line on stderr, above the bar. */
    void printLine (const juce::String& line);

private:
    void draw (int percent);
    void clear();

    const bool enabled;
    const int files;
    const juce::uint32 startTime;
    std::mutex lock;
    double done = 0.0;
    int filesEnded = 0, shownPercent = -1;
    bool shown = false;
};
