// The portable kernel: one element per step, for any CPU.

#include "vxKernel.h"

namespace
{
    struct Ops
    {
        using V = float;
        static constexpr int width = 1;

        static V load (const float* p)              { return *p; }
        static void store (float* p, V v)           { *p = v; }
        static V set1 (float v)                     { return v; }
        static V add (V a, V b)                     { return a + b; }
        static V sub (V a, V b)                     { return a - b; }
        static V mul (V a, V b)                     { return a * b; }
        static V neg (V a)                          { return -a; }
        static V reverse (V a)                      { return a; }
        static void transpose (V (&)[1])            {}

        static void loadDeinterleave (const float* p, V& even, V& odd)
        {
            even = p[0];
            odd = p[1];
        }

        static void applyGain (V product, V& re, V& im)
        {
            const double gain = 1.0 - (double) product;
            re = (float) ((double) re * gain);
            im = (float) ((double) im * gain);
        }
    };
}

#include "vxKernelImpl.h"

const vxKernel& vxdsp::scalarKernel()
{
    return KernelImpl<Ops>::table ("scalar");
}
