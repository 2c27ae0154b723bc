// The SSE2 kernel: four lanes. SSE2 is part of every x86-64 CPU.

#include "vxKernel.h"

#include <emmintrin.h>

namespace
{
    // Gives the kernel its SSE2 operations: four float lanes in an __m128, two double lanes in an
    // __m128d, and a half-vector H of two floats in the low 64 bits of an __m128. The struct only
    // wraps intrinsics and holds no state; sse2Kernel passes it to KernelImpl, included after it,
    // and returns the table built under the name sse2.
    struct Ops
    {
        using V = __m128;
        static constexpr int width = 4;
        static constexpr int vectorRegisters = 16;

        static V load (const float* p)      { return _mm_loadu_ps (p); }
        static void store (float* p, V v)   { _mm_storeu_ps (p, v); }
        static V set1 (float v)             { return _mm_set1_ps (v); }
        static V add (V a, V b)             { return _mm_add_ps (a, b); }
        static V sub (V a, V b)             { return _mm_sub_ps (a, b); }
        static V mul (V a, V b)             { return _mm_mul_ps (a, b); }
        // XOR with -0.0f flips only the sign bit, so +0 becomes -0, unlike 0 - a, which gives +0.
        static V neg (V a)                  { return _mm_xor_ps (a, _mm_set1_ps (-0.0f)); }
        // Lanes [a0, a1, a2, a3] come back as [a3, a2, a1, a0].
        static V reverse (V a)              { return _mm_shuffle_ps (a, a, _MM_SHUFFLE (0, 1, 2, 3)); }

        static void loadDeinterleave (const float* p, V& even, V& odd)
        {
            const V a = _mm_loadu_ps (p);
            const V b = _mm_loadu_ps (p + 4);
            // Reads p[0..7]: even gets p0, p2, p4, p6 and odd gets p1, p3, p5, p7.
            even = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
            odd = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
        }

        static void transpose (V (&v)[4])
        {
            _MM_TRANSPOSE4_PS (v[0], v[1], v[2], v[3]);
        }

        // Per lane: (float) ((double) x * (1.0 - (double) product)).
        static void applyGain (V product, V& re, V& im)
        {
            const __m128d one = _mm_set1_pd (1.0);
            const __m128d gainLo = _mm_sub_pd (one, _mm_cvtps_pd (product));
            // The upper two lanes of product are moved down before widening, so each of the four
            // lanes gets its own double gain and one rounding back to float, the same steps as the
            // scalar kernel.
            const __m128d gainHi = _mm_sub_pd (one, _mm_cvtps_pd (_mm_movehl_ps (product, product)));

            const auto scale = [&] (V x)
            {
                const __m128 lo = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (x), gainLo));
                const __m128 hi = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (x, x)), gainHi));
                return _mm_movelh_ps (lo, hi);
            };

            re = scale (re);
            im = scale (im);
        }

        // Double-precision lanes, for the shape tables.
        using D = __m128d;
        static constexpr int dwidth = 2;

        static D dset1 (double v)           { return _mm_set1_pd (v); }
        // Lanes first and first + 1, e.g. 8 gives {8.0, 9.0}.
        static D dindex (int first)         { return _mm_add_pd (_mm_set1_pd ((double) first), _mm_setr_pd (0.0, 1.0)); }
        static D dadd (D a, D b)            { return _mm_add_pd (a, b); }
        static D dsub (D a, D b)            { return _mm_sub_pd (a, b); }
        static D dmul (D a, D b)            { return _mm_mul_pd (a, b); }
        static D ddiv (D a, D b)            { return _mm_div_pd (a, b); }
        static D dabs (D a)                 { return _mm_andnot_pd (_mm_set1_pd (-0.0), a); }
        static D dload (const double* p)    { return _mm_loadu_pd (p); }
        static void dstore (double* p, D v) { _mm_storeu_pd (p, v); }

        // dwidth floats: the low half of a vector.
        using H = __m128;
        static H dtoFloats (D a)            { return _mm_cvtpd_ps (a); }
        static H hneg (H a)                 { return _mm_xor_ps (a, _mm_set1_ps (-0.0f)); }
        static void hstore (float* p, H v)  { _mm_storel_pi (reinterpret_cast<__m64*> (p), v); }
        // Bit 0 is set when lane 0 is equal and bit 1 for lane 1; & 3 drops the two upper lanes,
        // which cvtpd_ps zeroes and which would always compare equal. A NaN lane compares unequal.
        static unsigned hequalMask (H a, H b) { return (unsigned) _mm_movemask_ps (_mm_cmpeq_ps (a, b)) & 3u; }
    };
}

#include "vxKernelImpl.h"

const vxKernel& vxdsp::sse2Kernel()
{
    return KernelImpl<Ops>::table ("sse2");
}
