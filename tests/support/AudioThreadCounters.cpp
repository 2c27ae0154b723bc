/*
 * Counts heap allocations and mutex locks per thread by defining the C allocation functions and
 * pthread_mutex_lock in the executable, each of which forwards to the C library's own function.
 * startCounting resets the thread-local Counts and raises the thread-local flag. While the flag is
 * up, each interposed call adds to a total and stores its call stack through record, up to
 * maxEvents stacks. stopCounting lowers the flag and returns the counts by value. madeBy later
 * walks the stored stacks with dladdr to credit each event to a loaded object.
 */
#include "AudioThreadCounters.h"

#if ! defined (__SANITIZE_ADDRESS__) && ! defined (__SANITIZE_THREAD__)

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <initializer_list>
#include <pthread.h>

namespace
{
    // Plain thread-locals of the executable: static TLS, reached without any
    // allocation, so the interposed functions can use them.
    thread_local bool counting = false;
    thread_local vxrt::Counts counts;

    // Records the call stack of an event; inlined into each interposed
    // function, so the first frame is that function.
    __attribute__ ((always_inline)) inline void record (bool isLock, const void* mutex) noexcept
    {
        // Past maxEvents the totals still grow but no stack is kept, so complete() reports false
        // from then on.
        if (counts.numEvents >= vxrt::Counts::maxEvents)
            return;

        auto& event = counts.events[counts.numEvents++];
        event.isLock = isLock;
        event.mutex = mutex;
        counting = false; // the unwinder must not count itself
        event.numFrames = backtrace (event.frames, vxrt::Event::maxFrames);
        counting = true;
    }

    __attribute__ ((always_inline)) inline void countAllocation() noexcept
    {
        if (counting)
        {
            ++counts.allocations;
            record (false, nullptr);
        }
    }

    bool isRuntimeLibrary (const char* path) noexcept
    {
        for (const char* name : { "/libc.so", "/libstdc++.so", "/libgcc_s.so", "/libm.so", "/libpthread.so", "/ld-linux" })
            if (std::strstr (path, name) != nullptr)
                return true;

        return false;
    }
}

namespace vxrt
{
    void startCounting() noexcept
    {
        // The first backtrace() loads the unwinder: do that before counting.
        static const bool unwinderLoaded = []
        {
            void* frames[2];
            return backtrace (frames, 2) > 0;
        }();
        (void) unwinderLoaded;

        // Clears totals, mutex list and events, so each counting run starts from zero.
        counts = {};
        counting = true;
    }

    Counts stopCounting() noexcept
    {
        counting = false;
        return counts;
    }

    Counts::Share Counts::madeBy (const char* objectName) const
    {
        Share share;

        for (int e = 0; e < numEvents; ++e)
        {
            const auto& event = events[e];

            // Frame 0 is the interposed function itself.
            for (int f = 1; f < event.numFrames; ++f)
            {
                Dl_info info {};

                // Unresolved frames and runtime frames are skipped. For a stack of the interposed
                // malloc, operator new in libstdc++ and then a plug-in function, the plug-in frame
                // decides.
                if (dladdr (event.frames[f], &info) == 0 || info.dli_fname == nullptr || isRuntimeLibrary (info.dli_fname))
                    continue;

                if (std::strstr (info.dli_fname, objectName) != nullptr)
                {
                    if (! event.isLock)
                    {
                        ++share.allocations;
                    }
                    else
                    {
                        ++share.locks;
                        bool known = false;

                        // Keeps the same first-distinct-mutexes rule as pthread_mutex_lock, so
                        // Share::lockedOnly reads like Counts::lockedOnly.
                        for (int i = 0; i < share.numMutexes; ++i)
                            known = known || share.mutexes[i] == event.mutex;

                        if (! known && share.numMutexes < maxMutexes)
                            share.mutexes[share.numMutexes++] = event.mutex;
                    }
                }

                // Only the first frame outside the runtimes decides, whether it matches or not. An
                // event whose frames all lie in the runtimes is credited to no object.
                break;
            }
        }

        return share;
    }
}

// operator new and the C++ library allocate through these.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);

extern "C" void* malloc (std::size_t size)
{
    countAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    countAllocation();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    countAllocation();
    return __libc_realloc (p, size);
}

extern "C" void* memalign (std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

extern "C" void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

extern "C" int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    // The call is counted before the alignment is checked, so a rejected request still counts as
    // an allocation.
    countAllocation();

    // The alignment must be a power of two and a multiple of the pointer size. For example, 24
    // fails because 24 & 23 is 16.
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL

    void* p = __libc_memalign (alignment, size);

    if (p == nullptr)
        return 12; // ENOMEM

    *result = p;
    return 0;
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    // The real function is looked up once, on the first lock, as the next definition after this
    // executable.
    static const Lock real = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

    if (counting)
    {
        ++counts.locks;
        bool known = false;

        for (int i = 0; i < counts.numMutexes; ++i)
            known = known || counts.mutexes[i] == mutex;

        // Once maxMutexes distinct mutexes are listed, further ones still raise locks but are not
        // listed.
        if (! known && counts.numMutexes < vxrt::Counts::maxMutexes)
            counts.mutexes[counts.numMutexes++] = mutex;

        record (true, mutex);
    }

    return real (mutex);
}

#else

// Nothing is interposed; the tests that count skip themselves.
namespace vxrt
{
    // These stubs never count, so the totals stay zero and complete() holds, since 0 equals 0 + 0.
    void startCounting() noexcept {}
    Counts stopCounting() noexcept { return {}; }
    Counts::Share Counts::madeBy (const char*) const { return {}; }
}

#endif
