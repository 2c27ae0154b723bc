// processBlock must not allocate or lock once prepared. The test executable
// interposes the C allocation functions and pthread_mutex_lock (see
// AudioThreadCounters.h) to count what happens on the calling thread.

#include "ProcessorTestHelpers.h"
#include "AudioThreadCounters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <pthread.h>

using namespace vxtest;

TEST (Realtime, ProcessBlockNeitherAllocatesNorLocks)
{
    if (! vxrt::available)
        GTEST_SKIP() << "the sanitizers own the allocation functions";

    auto p = makeProcessor (44100.0, 4096);
    set (*p, vxparams::onOff, 1.0f);
    set (*p, vxparams::morphOnOff, 1.0f);

    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;

    // Every path: running, morphing, frozen, bypassed by On-Off and by the
    // host, input select, program and parameter changes between calls.
    for (int call = 0; call < 120; ++call)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, (float) ((i * 7 + call) % 100) / 100.0f - 0.5f);

        if (call == 20) set (*p, vxparams::freezeOnOff, 1.0f);
        if (call == 40) set (*p, vxparams::onOff, 0.0f);
        if (call == 50) set (*p, vxparams::onOff, 1.0f);
        if (call == 60) set (*p, vxparams::leftOnOff, 1.0f);
        if (call == 70) set (*p, vxparams::strongOnOff, 1.0f);
        if (call == 80) p->setCurrentProgram (3);

        // The meter is fed, and the gain curves published, from call 10 on,
        // as when the analysis view starts reading.
        if (call == 10)
        {
            p->getStereoMeter().setListening (true);
            p->getStereoMeter().reset();
        }

        vxrt::startCounting();

        if (call >= 90 && call < 100)
            p->processBlockBypassed (buffer, midi);
        else
            p->processBlock (buffer, midi);

        const auto counts = vxrt::stopCounting();
        ASSERT_EQ (counts.allocations, 0) << "call " << call;
        ASSERT_EQ (counts.locks, 0) << "call " << call;

        // The stereo meter's reader and the gain curves' hand-over, as the
        // analysis view takes them, neither allocate nor lock either.
        vxrt::startCounting();
        vxStereoMeter::Pair points[256];
        p->getStereoMeter().poll (points, 256);
        const auto figures = p->getStereoMeter().figures();
        p->getGainCurveHandover().fetch();
        const auto readerCounts = vxrt::stopCounting();
        ASSERT_EQ (readerCounts.allocations, 0) << "call " << call;
        ASSERT_EQ (readerCounts.locks, 0) << "call " << call;
        ASSERT_TRUE (std::isfinite (figures.correlation));
    }

    // The calls above were measured, and published their gain curves.
    EXPECT_GT (p->getStereoMeter().wholeStream().midDb, vxStereoMeter::floorDb);
    EXPECT_NE (p->getGainCurveHandover().latest().serial, 0u);
}

TEST (Realtime, TheCountersWork)
{
    if (! vxrt::available)
        GTEST_SKIP() << "the sanitizers own the allocation functions";

    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    static void* (*volatile allocate) (std::size_t) = malloc;
    static int (*volatile alignedAllocate) (void**, std::size_t, std::size_t) = posix_memalign;

    vxrt::startCounting();
    void* p = allocate (16);
    void* q = nullptr;
    alignedAllocate (&q, 64, 128);
    pthread_mutex_lock (&mutex);
    pthread_mutex_unlock (&mutex);
    pthread_mutex_lock (&mutex);
    const auto counts = vxrt::stopCounting();
    pthread_mutex_unlock (&mutex);
    free (p);
    free (q);

    EXPECT_EQ (counts.allocations, 2);
    EXPECT_EQ (counts.locks, 2);
    EXPECT_TRUE (counts.lockedOnly (&mutex));
    EXPECT_FALSE (counts.lockedOnly (&counts));
}
