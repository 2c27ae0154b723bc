/*
 * Chooses which instruction-set kernel the DSP transforms use. isSupported checks both the build
 * and the CPU, and bestSupported takes the widest set that passes. A process-wide atomic override,
 * which only accepts a supported set, takes precedence in selectedIsa. kernelFor maps a set to its
 * kernel and falls back to the scalar one.
 */
#include "vxDispatch.h"

#include <atomic>
#include <initializer_list>

namespace
{
    // -1: no override.
    std::atomic<int> dispatchOverride { -1 };
}

const char* vxdsp::nameOf (Isa isa) noexcept
{
    switch (isa)
    {
        case Isa::scalar: return "scalar";
        case Isa::sse2:   return "sse2";
        case Isa::avx2:   return "avx2";
        case Isa::avx512: return "avx512";
    }

    // This line is reached only for a value outside the enumerators, such as an integer cast to
    // Isa.
    return "unknown";
}

bool vxdsp::isSupported (Isa isa) noexcept
{
    switch (isa)
    {
        case Isa::scalar:
            return true;

       #if VX_X86_KERNELS
        case Isa::sse2:
            return true;

        case Isa::avx2:
            // Also checks that the operating system saves the AVX registers.
            return __builtin_cpu_supports ("avx2");

        case Isa::avx512:
            // As for AVX2: the features are only reported when the operating
            // system also saves the opmask and 512-bit registers.
            return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512bw")
                && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512vl");
       #else
        case Isa::sse2:
        case Isa::avx2:
        case Isa::avx512:
            return false;
       #endif
    }

    return false;
}

vxdsp::Isa vxdsp::bestSupported() noexcept
{
    // Tries the sets from widest to narrowest, so the first match is the fastest; scalar needs no
    // check.
    for (auto isa : { Isa::avx512, Isa::avx2, Isa::sse2 })
        if (isSupported (isa))
            return isa;

    return Isa::scalar;
}

void vxdsp::setDispatchOverride (Isa isa) noexcept
{
    // A request for an unsupported set is dropped, and any earlier override stays in force.
    if (isSupported (isa))
        dispatchOverride.store ((int) isa, std::memory_order_relaxed);
}

void vxdsp::clearDispatchOverride() noexcept
{
    dispatchOverride.store (-1, std::memory_order_relaxed);
}

vxdsp::Isa vxdsp::selectedIsa() noexcept
{
    const int forced = dispatchOverride.load (std::memory_order_relaxed);
    // The override holds the enumerator's integer value, with -1 meaning none.
    return forced >= 0 ? (Isa) forced : bestSupported();
}

const vxKernel& vxdsp::kernelFor (Isa isa) noexcept
{
   #if VX_X86_KERNELS
    // Support is checked again here, so asking for AVX-512 on a CPU without it yields the scalar
    // kernel rather than AVX2.
    if (isa == Isa::avx512 && isSupported (Isa::avx512))
        return avx512Kernel();

    if (isa == Isa::avx2 && isSupported (Isa::avx2))
        return avx2Kernel();

    if (isa == Isa::sse2)
        return sse2Kernel();
   #endif

    (void) isa;
    return scalarKernel();
}
