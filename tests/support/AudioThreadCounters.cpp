#include "AudioThreadCounters.h"

#if ! defined (__SANITIZE_ADDRESS__) && ! defined (__SANITIZE_THREAD__)

#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>

namespace
{
    // Plain thread-locals of the executable: static TLS, reached without any
    // allocation, so the interposed functions can use them.
    thread_local bool counting = false;
    thread_local vxrt::Counts counts;

    void countAllocation() noexcept
    {
        if (counting)
            ++counts.allocations;
    }
}

namespace vxrt
{
    void startCounting() noexcept
    {
        counts = {};
        counting = true;
    }

    Counts stopCounting() noexcept
    {
        counting = false;
        return counts;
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
    countAllocation();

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
    static const Lock real = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

    if (counting)
    {
        ++counts.locks;
        bool known = false;

        for (int i = 0; i < counts.numMutexes; ++i)
            known = known || counts.mutexes[i] == mutex;

        if (! known && counts.numMutexes < vxrt::Counts::maxMutexes)
            counts.mutexes[counts.numMutexes++] = mutex;
    }

    return real (mutex);
}

#endif
