// processBlock must not allocate or lock once prepared. The test binary
// interposes the C allocation functions and pthread_mutex_lock to count what
// happens on the calling thread while counting is switched on.

#include "ProcessorTestHelpers.h"

// AddressSanitizer and ThreadSanitizer own the allocation functions: the
// counting build is the plain one.
#if ! defined (__SANITIZE_ADDRESS__) && ! defined (__SANITIZE_THREAD__)

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>

namespace
{
    thread_local bool counting = false;
    thread_local int allocations = 0;
    thread_local int locks = 0;
}

// operator new and the C++ library allocate through malloc, so counting the C
// allocation functions covers both.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);

extern "C" void* malloc (std::size_t size)
{
    if (counting)
        ++allocations;

    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    if (counting)
        ++allocations;

    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    if (counting)
        ++allocations;

    return __libc_realloc (p, size);
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    static Lock real = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

    if (counting)
        ++locks;

    return real (mutex);
}

using namespace vxtest;

TEST (Realtime, ProcessBlockNeitherAllocatesNorLocks)
{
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

        counting = true;

        if (call >= 90 && call < 100)
            p->processBlockBypassed (buffer, midi);
        else
            p->processBlock (buffer, midi);

        counting = false;

        ASSERT_EQ (allocations, 0) << "call " << call;
        ASSERT_EQ (locks, 0) << "call " << call;
    }
}

TEST (Realtime, TheCountersWork)
{
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    static void* (*volatile allocate) (std::size_t) = malloc;
    counting = true;
    void* p = allocate (16);
    pthread_mutex_lock (&mutex);
    counting = false;
    pthread_mutex_unlock (&mutex);
    free (p);
    EXPECT_EQ (allocations, 1);
    EXPECT_EQ (locks, 1);
    allocations = 0;
    locks = 0;
}

#endif
