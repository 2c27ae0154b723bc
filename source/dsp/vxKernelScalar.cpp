// The portable kernel: one element per step, for any CPU.

#include "vxKernel.h"

#include <cmath>

namespace
{
    // Gives the kernel the same operation set as the vector kernels with one lane of each type, so
    // it needs no instruction set extension. scalarKernel passes it to KernelImpl and returns the
    // table built under the name scalar.
    struct Ops
    {
        using V = float;
        static constexpr int width = 1;
        static constexpr int vectorRegisters = 16;

        static V load (const float* p)              { return *p; }
        static void store (float* p, V v)           { *p = v; }
        static V set1 (float v)                     { return v; }
        static V add (V a, V b)                     { return a + b; }
        static V sub (V a, V b)                     { return a - b; }
        static V mul (V a, V b)                     { return a * b; }
        static V neg (V a)                          { return -a; }
        // A one-lane vector is its own reverse, and a 1x1 block is its own transpose, so both of
        // these operations leave the data as it is.
        static V reverse (V a)                      { return a; }
        static void transpose (V (&)[1])            {}

        static void loadDeinterleave (const float* p, V& even, V& odd)
        {
            // The one-lane case of splitting interleaved pairs: reads two floats, p[0] as even and
            // p[1] as odd.
            even = p[0];
            odd = p[1];
        }

        static void applyGain (V product, V& re, V& im)
        {
            // The gain is formed in double and each product is rounded to float once, the same
            // steps as each SSE2 lane; e.g. product 0.25 gives gain 0.75 and re 2 becomes 1.5.
            const double gain = 1.0 - (double) product;
            re = (float) ((double) re * gain);
            im = (float) ((double) im * gain);
        }

        // Double-precision lanes, for the shape tables.
        using D = double;
        static constexpr int dwidth = 1;

        static D dset1 (double v)                   { return v; }
        static D dindex (int first)                 { return (double) first; }
        static D dadd (D a, D b)                    { return a + b; }
        static D dsub (D a, D b)                    { return a - b; }
        static D dmul (D a, D b)                    { return a * b; }
        static D ddiv (D a, D b)                    { return a / b; }
        static D dabs (D a)                         { return std::fabs (a); }
        static D dload (const double* p)            { return *p; }
        static void dstore (double* p, D v)         { *p = v; }

        using H = float;
        static H dtoFloats (D a)                    { return (float) a; }
        static H hneg (H a)                         { return -a; }
        static void hstore (float* p, H v)          { *p = v; }
        // Returns 1 in bit 0 when equal; a NaN operand gives 0.
        static unsigned hequalMask (H a, H b)       { return a == b ? 1u : 0u; }
    };
}

#include "vxKernelImpl.h"

const vxKernel& vxdsp::scalarKernel()
{
    return KernelImpl<Ops>::table ("scalar");
}
