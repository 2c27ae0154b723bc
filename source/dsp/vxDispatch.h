#pragma once

#include "vxKernel.h"

namespace vxdsp
{
    /** The instruction sets the kernels are built for. All give the same bits. */
    enum class Isa
    {
        scalar,     // portable, any CPU
        sse2,       // x86-64 baseline
        avx2,       // x86-64 CPUs that report AVX2 (FMA is never used)
        avx512      // x86-64 CPUs that report AVX-512 F, BW, DQ and VL (no fused operations)
    };

    const char* nameOf (Isa isa) noexcept;

    /** True when the kernel is compiled into this build and the CPU can run it. */
    bool isSupported (Isa isa) noexcept;

    /** The fastest supported instruction set. */
    Isa bestSupported() noexcept;

    /** Makes objects constructed from now on use the given instruction set
        (ignored unless supported), for tests and benchmarks. Objects already
        constructed keep theirs. Not for the audio thread. */
    void setDispatchOverride (Isa isa) noexcept;

    /** Back to the fastest supported instruction set. */
    void clearDispatchOverride() noexcept;

    /** The instruction set a transform constructed now would use. */
    Isa selectedIsa() noexcept;

    /** The kernel of a supported instruction set (the scalar one otherwise). */
    const vxKernel& kernelFor (Isa isa) noexcept;
}
