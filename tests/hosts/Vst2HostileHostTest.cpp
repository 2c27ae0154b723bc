// Hosts that misbehave, through the VST 2.4 interface: processing before the
// plug-in was resumed, buffers larger than announced, empty buffers, sample
// rate changes while running, state restored from another thread while the
// audio runs, editors opened and closed while the audio runs, and many
// instances created and destroyed. Also what the processing callback does:
// no allocation and no lock of its own.
//
// While the engine is off (On-Off 0) the output is exactly the input 1024
// samples earlier, whatever the host does around it; several tests use that
// as their measure of "the audio carried on untouched".

#include "Vst2Host.h"
#include "AudioThreadCounters.h"

#include <gtest/gtest.h>

// After the test framework: Xlib defines macros it would trip over.
#include "HostileHost.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <thread>

using namespace vxvst2;
using namespace vxhostile;

namespace
{
    enum Parameter
    {
        imageDepth = 0, shape, shape2, sweep, speed, position, onOff, leftOnOff, rightOnOff,
        stereoOnOff, morphOnOff, freezeOnOff, normalOnOff, strongOnOff, gain
    };

    /** The engine working hard: deep image, moving sweep, morph and strong mode. */
    void driveHard (Vst2Plugin& plugin)
    {
        plugin.set (onOff, 1.0f);
        plugin.set (imageDepth, 0.9f);
        plugin.set (shape, 0.7f);
        plugin.set (shape2, 0.2f);
        plugin.set (sweep, 0.8f);
        plugin.set (speed, 0.9f);
        plugin.set (morphOnOff, 1.0f);
        plugin.set (strongOnOff, 1.0f);
        plugin.set (gain, 0.8f);
    }

    struct Stereo
    {
        std::vector<float> left, right;
    };

    /** Runs a whole input through the plug-in in calls of the given sizes,
        taken in turn; a size of 0 is an empty call. */
    Stereo render (Vst2Plugin& plugin, const Stereo& input, const std::vector<int>& callSizes)
    {
        Stereo output { std::vector<float> (input.left.size()), std::vector<float> (input.right.size()) };
        auto in = input;
        size_t done = 0;

        for (size_t call = 0; done < in.left.size(); ++call)
        {
            const auto n = std::min ((size_t) callSizes[call % callSizes.size()], in.left.size() - done);
            plugin.process (in.left.data() + done, in.right.data() + done,
                            output.left.data() + done, output.right.data() + done, (int) n);
            done += n;
        }

        return output;
    }

    /** Audio processed on a thread of its own in 256-sample calls, until
        stopped, with the bypassed timeline checked on the way. */
    class AudioThread
    {
    public:
        AudioThread (Vst2Plugin& p, bool checkDelay) : plugin (p), checking (checkDelay)
        {
            thread = std::thread ([this] { run(); });
        }

        ~AudioThread()  { stop(); }

        void stop()
        {
            running = false;

            if (thread.joinable())
                thread.join();
        }

        std::atomic<bool> running { true };
        long calls = 0;
        long delayMismatches = 0;
        long badSamples = 0;   // NaN, infinite, subnormal or beyond +-16

    private:
        void run()
        {
            constexpr int block = 256;
            const auto source = noise (1 << 16, 99u);
            std::vector<float> history (latency, 0.0f);  // the input 1024 samples back, as a ring
            std::vector<float> inL (block), inR (block), outL (block), outR (block);
            size_t position = 0, ring = 0;

            while (running)
            {
                for (int i = 0; i < block; ++i)
                {
                    inL[(size_t) i] = source[(position + (size_t) i) % source.size()];
                    inR[(size_t) i] = -inL[(size_t) i];
                }

                plugin.process (inL.data(), inR.data(), outL.data(), outR.data(), block);

                for (size_t i = 0; i < block; ++i)
                {
                    for (auto v : { outL[i], outR[i] })
                        if (! (std::fpclassify (v) == FP_ZERO || std::fpclassify (v) == FP_NORMAL) || std::abs (v) > 16.0f)
                            ++badSamples;

                    if (checking && (outL[i] != history[ring] || outR[i] != -history[ring]))
                        ++delayMismatches;

                    history[ring] = inL[i];
                    ring = (ring + 1) % history.size();
                }

                position += block;
                ++calls;
            }
        }

        Vst2Plugin& plugin;
        const bool checking;
        std::thread thread;
    };
}

//==============================================================================
TEST (Vst2HostileHost, ProcessingBeforeTheHostResumedThePlugin)
{
    Vst2Plugin plugin;   // neither sample rate, block size nor resume
    ASSERT_NE (plugin.effect, nullptr);

    const Stereo input { noise (24 * 256, 1u), noise (24 * 256, 2u) };
    const auto output = render (plugin, input, { 256 });

    for (size_t i = 0; i < latency; ++i)
        ASSERT_EQ (output.left[i], 0.0f) << i;

    EXPECT_EQ (firstDelayMismatch (input.left, output.left), -1);
    EXPECT_EQ (firstDelayMismatch (input.right, output.right), -1);

    // The engine also runs without a resume.
    driveHard (plugin);
    const auto driven = render (plugin, input, { 256 });
    EXPECT_TRUE (allNormalOrZero (driven.left) && allNormalOrZero (driven.right));
    EXPECT_GT (peak (driven.left), 0.01f);
}

TEST (Vst2HostileHost, BypassedFromTheFirstSampleWithLargeBuffers)
{
    // A fresh instance with On-Off at 0 plays the input 1024 late from the
    // first sample, even when the first calls are long ones.
    for (int block : { 512, 4096 })
    {
        Vst2Plugin plugin;
        ASSERT_NE (plugin.effect, nullptr);
        plugin.prepare (44100.0f, block);
        ASSERT_EQ (plugin.get (6), 0.0f);

        const Stereo input { noise (8 * 4096, 5u), noise (8 * 4096, 6u) };
        const auto output = render (plugin, input, { block });

        for (size_t i = 0; i < latency; ++i)
            ASSERT_EQ (output.left[i], 0.0f) << "buffer " << block << ", sample " << i;

        EXPECT_EQ (firstDelayMismatch (input.left, output.left), -1) << "buffer " << block;
        EXPECT_EQ (firstDelayMismatch (input.right, output.right), -1) << "buffer " << block;
    }
}

TEST (Vst2HostileHost, TheSoundDoesNotDependOnHowTheHostSlicesIt)
{
    // Buffers far larger than announced, empty buffers and odd sizes give
    // exactly the sound of steady 512-sample calls; both instances take their
    // settings before the first sample.
    const Stereo input { noise (96 * 512, 3u), noise (96 * 512, 4u) };

    Vst2Plugin steady;
    ASSERT_NE (steady.effect, nullptr);
    steady.prepare (44100.0f, 512);
    driveHard (steady);
    const auto expected = render (steady, input, { 512 });

    Vst2Plugin hostile;
    ASSERT_NE (hostile.effect, nullptr);
    hostile.prepare (44100.0f, 64);   // announces 64, then sends up to 8192
    driveHard (hostile);
    const auto actual = render (hostile, input, { 8192, 0, 1, 4096, 0, 0, 3, 777, 64, 8191, 0, 2048, 5 });

    ASSERT_GT (peak (expected.left), 0.01f);

    for (size_t i = 0; i < input.left.size(); ++i)
    {
        ASSERT_EQ (actual.left[i], expected.left[i]) << "left, sample " << i;
        ASSERT_EQ (actual.right[i], expected.right[i]) << "right, sample " << i;
    }
}

TEST (Vst2HostileHost, SampleRateChangesWhileProcessing)
{
    Vst2Plugin plugin;
    ASSERT_NE (plugin.effect, nullptr);
    plugin.prepare (44100.0f, 256);
    driveHard (plugin);

    const Stereo input { noise (16 * 256, 5u, 0.9f), noise (16 * 256, 6u, 0.9f) };

    // The rate changes with and without a suspend in between, or the host
    // resumes twice in a row, while the plug-in keeps being called.
    struct Change { float rate; bool suspend; bool resumeAgain; };
    const Change changes[] = { { 48000.0f, false, false }, { 96000.0f, true, true }, { 8000.0f, false, true },
                               { 384000.0f, false, false }, { 22050.0f, true, true }, { 192000.0f, false, true },
                               { 44100.0f, false, false } };

    for (const auto& change : changes)
    {
        plugin.call (effSetSampleRate, 0, 0, nullptr, change.rate);

        if (change.suspend)
            plugin.call (effMainsChanged, 0, 0);

        if (change.resumeAgain)
            plugin.call (effMainsChanged, 0, 1);

        const auto output = render (plugin, input, { 256, 100, 1024 });
        EXPECT_TRUE (allNormalOrZero (output.left) && allNormalOrZero (output.right)) << change.rate;
        EXPECT_LT (std::max (peak (output.left), peak (output.right)), 16.0f) << change.rate;
    }

    // The timeline survived: with the engine off the output is again exactly
    // the input 1024 samples earlier.
    plugin.set (onOff, 0.0f);
    render (plugin, input, { 256 });
    const auto output = render (plugin, input, { 256 });
    EXPECT_EQ (firstDelayMismatch (input.left, output.left), -1);
}

TEST (Vst2HostileHost, EveryRateAndBufferSizeGivesCleanOutput)
{
    // What the strictest validators try: 44.1, 48 and 96 kHz with host
    // buffers of 64 to 1024 samples, the engine in its heaviest settings, loud
    // input followed by silence: no NaN, infinity or subnormal value.
    for (float rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        for (int block : { 64, 128, 256, 512, 1024 })
        {
            Vst2Plugin plugin;
            ASSERT_NE (plugin.effect, nullptr);
            plugin.prepare (rate, block);
            driveHard (plugin);

            Stereo input { noise (40 * 1024, 7u, 1.0f), noise (40 * 1024, 8u, 1.0f) };
            std::fill (input.left.begin() + 20 * 1024, input.left.end(), 0.0f);
            std::fill (input.right.begin() + 20 * 1024, input.right.end(), 0.0f);

            const auto output = render (plugin, input, { block });
            EXPECT_TRUE (allNormalOrZero (output.left) && allNormalOrZero (output.right)) << rate << " Hz, " << block;
            EXPECT_GT (peak (output.left), 0.01f) << rate << " Hz, " << block;
            EXPECT_EQ (output.left.back(), 0.0f) << "silence in gives silence out; " << rate << " Hz, " << block;
            EXPECT_EQ (output.right.back(), 0.0f) << rate << " Hz, " << block;
        }
    }
}

TEST (Vst2HostileHost, StateRestoredFromAnotherThreadWhileProcessing)
{
    // Two banks to restore in turn: one with the engine off, one with the
    // engine working hard and other program names.
    std::vector<char> quiet, loud;
    {
        Vst2Plugin source;
        ASSERT_NE (source.effect, nullptr);
        char name[] = "Quiet";
        source.call (effSetProgramName, 0, 0, name);
        source.set (shape, 0.1f);
        quiet = source.chunk (0);

        driveHard (source);
        char other[] = "Loud";
        source.call (effSetProgramName, 0, 0, other);
        source.call (effSetProgram, 0, 17);
        driveHard (source);
        loud = source.chunk (0);
    }
    ASSERT_FALSE (quiet.empty());
    ASSERT_NE (quiet, loud);

    Vst2Plugin plugin;
    ASSERT_NE (plugin.effect, nullptr);
    plugin.prepare (44100.0f, 256);

    AudioThread audio (plugin, false);
    int restores = 0;

    for (; restores < 40; ++restores)
    {
        plugin.setChunk (0, restores % 2 == 0 ? loud : quiet);

        if (restores % 10 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    // The last restore was the quiet bank: after the latency the audio is
    // exactly the delayed input again.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    audio.stop();

    EXPECT_GT (audio.calls, 10);
    EXPECT_EQ (audio.badSamples, 0);
    EXPECT_EQ (plugin.chunk (0), quiet) << "the state is the last one restored, byte for byte";
    EXPECT_EQ (plugin.text (effGetProgramName), "Quiet");

    const Stereo input { noise (12 * 256, 9u), noise (12 * 256, 10u) };
    const auto output = render (plugin, input, { 256 });
    EXPECT_EQ (firstDelayMismatch (input.left, output.left, 2 * latency), -1);
}

TEST (Vst2HostileHost, SixtyFourInstancesCreatedAndDestroyed)
{
    const Stereo input { noise (8 * 256, 11u), noise (8 * 256, 12u) };

    auto oneInstance = [&input]
    {
        Vst2Plugin plugin;

        if (plugin.effect == nullptr)
            return false;

        plugin.prepare (48000.0f, 256);
        driveHard (plugin);
        const auto output = render (plugin, input, { 256 });
        return allNormalOrZero (output.left) && peak (output.left) > 0.01f;
    };

    const auto growth = heapGrowthOverSixtyFourInstances (oneInstance);
    ASSERT_GE (growth, 0.0) << "an instance failed";

    // One instance holds well over 100 kB; 64 leaked ones would show.
    EXPECT_LT (growth, 256.0 * 1024.0);
    std::cout << "heap in use grew by " << growth << " bytes over 64 instances" << std::endl;
}

//==============================================================================
TEST (Vst2HostileHost, TheProcessingCallbackNeitherAllocatesNorLocks)
{
    if (! vxrt::available)
        GTEST_SKIP() << "the sanitizers own the allocation functions";

    Vst2Plugin plugin;
    ASSERT_NE (plugin.effect, nullptr);
    plugin.prepare (44100.0f, 1024);

    const auto source = noise (1024, 13u);
    std::vector<float> inL (source), inR (source), outL (1024), outR (1024);
    const void* callbackLock = nullptr;

    // Between calls the host changes parameters and programs as automation
    // would; the callback takes them over.
    for (int call = 0; call < 160; ++call)
    {
        switch (call)
        {
            case 10:  plugin.set (onOff, 1.0f); break;
            case 20:  plugin.set (morphOnOff, 1.0f); break;
            case 30:  plugin.set (freezeOnOff, 1.0f); plugin.set (position, 0.3f); break;
            case 40:  plugin.set (strongOnOff, 1.0f); break;
            case 50:  plugin.set (leftOnOff, 1.0f); break;
            case 60:  plugin.set (leftOnOff, 0.0f); plugin.set (rightOnOff, 1.0f); break;
            case 70:  plugin.set (onOff, 0.0f); break;
            case 80:  plugin.set (onOff, 1.0f); break;
            case 90:  plugin.call (effSetProgram, 0, 5); break;
            case 100: plugin.set (onOff, 1.0f); plugin.set (shape, 0.9f); plugin.set (sweep, 1.0f); break;
            case 110: plugin.call (effSetProgram, 0, 0); break;
            default:  plugin.set (gain, (float) (call % 10) / 10.0f); break;
        }

        vxrt::startCounting();
        plugin.process (inL.data(), inR.data(), outL.data(), outR.data(), call % 7 == 0 ? 0 : 1024);
        const auto counts = vxrt::stopCounting();

        ASSERT_EQ (counts.allocations, 0) << "call " << call;

        // The framework's wrapper takes the processor's callback lock once per
        // call: the only lock, and always the same one.
        if (callbackLock == nullptr && counts.numMutexes == 1)
            callbackLock = counts.mutexes[0];

        ASSERT_LE (counts.locks, 1) << "call " << call;
        ASSERT_TRUE (counts.lockedOnly (callbackLock)) << "call " << call;
    }

    // The counters do see inside the plug-in: the lock above, and writing
    // the state allocates.
    EXPECT_NE (callbackLock, nullptr);
    vxrt::startCounting();
    plugin.chunk (0);
    EXPECT_GT (vxrt::stopCounting().allocations, 0);
}

// Needs a display: run under xvfb-run (see CMakeLists.txt).
TEST (Vst2HostileHostWithEditors, HundredEditorsOpenedAndClosedWhileAudioRuns)
{
    XInitThreads();
    XSetErrorHandler (countXError);
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "no X display";
    const auto parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 400, 0, 0, 0);
    XMapWindow (display, parent);
    XFlush (display);

    {
        Vst2Plugin plugin;
        ASSERT_NE (plugin.effect, nullptr);
        plugin.prepare (44100.0f, 256);

        // The engine stays off, so the audio must stay exactly the delayed
        // input while the editors come and go and the host automates.
        AudioThread audio (plugin, true);
        std::atomic<bool> automating { true };
        std::thread automation ([&]
        {
            for (int step = 0; automating; ++step)
            {
                plugin.set (shape, (float) (step % 100) / 100.0f);
                plugin.set (imageDepth, (float) ((step * 7) % 100) / 100.0f);
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }
        });

        int opened = 0;

        for (int i = 0; i < 100; ++i)
        {
            t_fstRectangle* rect = nullptr;
            plugin.call (effEditGetRect, 0, 0, &rect);
            ASSERT_NE (rect, nullptr);
            EXPECT_EQ (rect->right - rect->left, 700);
            EXPECT_EQ (rect->bottom - rect->top, 346);

            if (plugin.call (effEditOpen, 0, 0, reinterpret_cast<void*> (parent)) == 1)
                ++opened;

            for (int idle = 0; idle < 3; ++idle)
            {
                plugin.call (effEditIdle);
                std::this_thread::sleep_for (std::chrono::milliseconds (i % 10 == 0 ? 20 : 2));
            }

            plugin.call (effEditClose);
        }

        automating = false;
        automation.join();
        audio.stop();

        EXPECT_EQ (opened, 100);
        EXPECT_GT (audio.calls, 100);
        EXPECT_EQ (audio.badSamples, 0);
        EXPECT_EQ (audio.delayMismatches, 0);
        std::cout << "X errors ignored: " << xErrors << std::endl;
    }

    XDestroyWindow (display, parent);
    XCloseDisplay (display);
}
