#pragma once

// Counts heap allocations and mutex locks made by one thread while counting is
// switched on. The executable that links AudioThreadCounters.cpp interposes
// the C allocation functions and pthread_mutex_lock for the whole process,
// including plug-in libraries loaded with dlopen, so a host test can watch
// what a plug-in does inside its processing callback.
//
// AddressSanitizer and ThreadSanitizer own the allocation functions: under
// them nothing is interposed and `available` is false.

#include <cstddef>

namespace vxrt
{
   #if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    constexpr bool available = false;
   #else
    constexpr bool available = true;
   #endif

    /** One allocation or lock, with the call stack that made it. */
    struct Event
    {
        static constexpr int maxFrames = 12;

        bool isLock = false;
        const void* mutex = nullptr;
        void* frames[maxFrames] {};
        int numFrames = 0;
    };

    /** What one thread did while counting. The lock list keeps the first few
        distinct mutexes, so a test can tell a framework's one callback lock
        from anything else; the first events keep their call stacks, so a test
        can tell what a plug-in did from what the host around it did. */
    struct Counts
    {
        static constexpr int maxMutexes = 8;
        static constexpr int maxEvents = 24;

        int allocations = 0;
        int locks = 0;
        const void* mutexes[maxMutexes] {};
        int numMutexes = 0;  // distinct ones recorded, at most maxMutexes
        Event events[maxEvents];
        int numEvents = 0;   // recorded, at most maxEvents

        bool lockedOnly (const void* mutex) const noexcept
        {
            return numMutexes == 0 || (numMutexes == 1 && mutexes[0] == mutex);
        }

        /** The allocations and locks made by code in the loaded object whose
            file path contains `objectName`: the first frame of the call stack
            outside the C and C++ runtime libraries decides. Not for the
            audio thread (it looks the addresses up). Only recorded events are
            attributed, so a test should also check that none were dropped. */
        struct Share
        {
            int allocations = 0;
            int locks = 0;
            const void* mutexes[maxMutexes] {};
            int numMutexes = 0;

            bool lockedOnly (const void* mutex) const noexcept
            {
                return numMutexes == 0 || (numMutexes == 1 && mutexes[0] == mutex);
            }
        };

        Share madeBy (const char* objectName) const;
        bool complete() const noexcept  { return numEvents == allocations + locks; }
    };

    /** Starts counting on this thread, from zero. */
    void startCounting() noexcept;

    /** Stops counting on this thread and returns what was counted. */
    Counts stopCounting() noexcept;

    /** Counts while it exists. */
    struct CountingScope
    {
        CountingScope() noexcept  { startCounting(); }
        ~CountingScope()          { if (! stopped) stopCounting(); }

        Counts stop() noexcept    { stopped = true; return stopCounting(); }

        bool stopped = false;
    };
}
