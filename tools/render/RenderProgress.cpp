/*
 * Every public call takes the mutex, so workers may report from any thread, while draw and clear
 * expect it held. The bar is one line rewritten in place after a carriage return, and printLine
 * erases it with an ANSI clear-to-end-of-line before printing and then redraws it. When disabled,
 * advance draws nothing, so shown stays false and the other calls only print lines.
 */
#include "RenderProgress.h"

#include <cstdio>
#include <string>

RenderProgress::RenderProgress (bool enabledOnTerminal, int numberOfFiles)
    : enabled (enabledOnTerminal), files (std::max (1, numberOfFiles)), startTime (juce::Time::getMillisecondCounter())
{
}

RenderProgress::~RenderProgress()
{
    // Ends the bar's line so that later output starts on a fresh one.
    if (shown)
        std::fprintf (stderr, "\n");
}

void RenderProgress::advance (double fileFraction)
{
    if (! enabled)
        return;

    const std::lock_guard<std::mutex> guard (lock);
    done += fileFraction;
    // Done over files, e.g. 2.5 of 4 files gives 62 %, clamped to 0..100 so that extra reports
    // cannot overrun the bar.
    const int percent = juce::jlimit (0, 100, (int) (100.0 * done / files));

    // Redraws only when the whole percent changes, which keeps writes to stderr few.
    if (percent != shownPercent && juce::Time::getMillisecondCounter() - startTime > 1000)
        draw (percent);
}

void RenderProgress::fileEnded()
{
    const std::lock_guard<std::mutex> guard (lock);
    ++filesEnded;

    if (shown)
        draw (shownPercent);
}

void RenderProgress::printLine (const juce::String& line)
{
    const std::lock_guard<std::mutex> guard (lock);
    clear();
    std::fprintf (stderr, "%s\n", line.toRawUTF8());

    if (shown)
        draw (shownPercent);

    std::fflush (stderr);
}

void RenderProgress::draw (int percent)
{
    shown = true;
    shownPercent = percent;
    const int filled = percent * 40 / 100;
    std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                  std::string ((size_t) (40 - filled), '.').c_str(), percent);

    if (files > 1)
        std::fprintf (stderr, "  %d of %d files", filesEnded, files);

    std::fflush (stderr);
}

void RenderProgress::clear()
{
    if (shown)
        std::fprintf (stderr, "\r\033[K");
}
