/*
 * Renders a list of files on a small pool of threads that share one atomic index into the items,
 * so each item is taken by exactly one worker. Each worker renders its file, prints the file's
 * analysis table under a mutex when asked, and then reports the file's summary line through the
 * shared progress object.
 */
#include "RenderBatch.h"

#include "RenderAnalysis.h"
#include "RenderProgress.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

int renderBatch (const RenderSettings& settings, const std::vector<BatchItem>& items, int threads, RenderProgress& progress,
                 bool analyze)
{
    // next++ hands each worker a distinct item until the index passes the end.
    std::atomic<size_t> next { 0 };
    std::atomic<int> failures { 0 };
    std::mutex tables; // one table at a time on stdout

    auto worker = [&]
    {
        for (size_t k = next++; k < items.size(); k = next++)
        {
            const auto& item = items[k];
            juce::String line;

            try
            {
                RenderAnalysis analysis;
                const auto report = renderFile (settings, item.input, item.output, nullptr, &progress, analyze ? &analysis : nullptr);

                if (analyze)
                {
                    // Holding the lock through the flush keeps each table whole on stdout.
                    const std::lock_guard<std::mutex> guard (tables);
                    std::fputs (analysisTable (analysis, item.output.getFullPathName()).toRawUTF8(), stdout);
                    std::fflush (stdout);
                }

                line = "done " + item.input.getFullPathName() + " -> " + item.output.getFullPathName() + " ("
                     + juce::String (report.frames) + " frames, " + juce::String ((double) report.frames / report.sampleRate, 1) + " s)";

                for (const auto& warning : renderWarnings (report, item.input.getFullPathName(), item.output.getFullPathName()))
                    line << "; warning: " << warning;
            }
            catch (const RenderError& e)
            {
                // A failure is only counted, and the worker goes on to the next item.
                ++failures;
                line = "FAILED " + item.input.getFullPathName() + ": " + e.message;
            }

            progress.fileEnded();
            progress.printLine ("vx-zavazi-render: " + line);
        }
    };

    std::vector<std::thread> pool;

    // Starts one thread fewer than min(threads, items). With threads at 4 and 2 items, this adds
    // one thread, and the caller is the second worker.
    for (int t = 1; t < std::min<int> (threads, (int) items.size()); ++t)
        pool.emplace_back (worker);

    worker(); // the calling thread is one of the workers

    for (auto& thread : pool)
        thread.join();

    return failures;
}
