// The AVX-512 kernel: sixteen lanes. This unit alone is compiled with
// -mavx512f -mavx512bw -mavx512dq -mavx512vl; it runs only after the CPU has
// reported all four. AVX-512F carries fused multiply-adds of its own (and
// clang drops AVX-512F altogether under -mno-fma, so that flag is not used
// here): what keeps every product rounded before its sum is -ffp-contract=off,
// as for every unit of the library, and the intrinsics below, which never ask
// for a fused operation.

#include "vxKernel.h"

// GCC 12's AVX-512 headers build their "undefined" vectors by initialising a
// variable from itself, which its uninitialised-use warnings report wherever
// such an intrinsic is inlined here. Nothing of ours is uninitialised.
#if defined (__GNUC__) && ! defined (__clang__)
 #pragma GCC diagnostic ignored "-Wuninitialized"
 #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

namespace
{
    struct Ops
    {
        using V = __m512;
        static constexpr int width = 16;

        static V load (const float* p)      { return _mm512_loadu_ps (p); }
        static void store (float* p, V v)   { _mm512_storeu_ps (p, v); }
        static V set1 (float v)             { return _mm512_set1_ps (v); }
        static V add (V a, V b)             { return _mm512_add_ps (a, b); }
        static V sub (V a, V b)             { return _mm512_sub_ps (a, b); }
        static V mul (V a, V b)             { return _mm512_mul_ps (a, b); }
        static V neg (V a)                  { return _mm512_xor_ps (a, _mm512_set1_ps (-0.0f)); }

        static V reverse (V a)
        {
            return _mm512_permutexvar_ps (_mm512_setr_epi32 (15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0), a);
        }

        static void loadDeinterleave (const float* p, V& even, V& odd)
        {
            // Index bit 4 picks the second source: elements 0..31 of p, p + 16.
            const V a = _mm512_loadu_ps (p);
            const V b = _mm512_loadu_ps (p + 16);
            even = _mm512_permutex2var_ps (a, _mm512_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30), b);
            odd = _mm512_permutex2var_ps (a, _mm512_setr_epi32 (1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31), b);
        }

        static void transpose (V (&v)[16])
        {
            // Rows 4g..4g+3 become s[4g + c], whose 128-bit lane L holds
            // column 4L + c of those rows (a 4 x 4 transpose within each lane).
            V s[16];

            for (int g = 0; g < 16; g += 4)
            {
                const V t0 = _mm512_unpacklo_ps (v[g], v[g + 1]), t1 = _mm512_unpackhi_ps (v[g], v[g + 1]);
                const V t2 = _mm512_unpacklo_ps (v[g + 2], v[g + 3]), t3 = _mm512_unpackhi_ps (v[g + 2], v[g + 3]);
                s[g] = _mm512_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
                s[g + 1] = _mm512_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
                s[g + 2] = _mm512_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
                s[g + 3] = _mm512_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
            }

            // Then, for each c, the 4 x 4 transpose of the 128-bit lanes of
            // s[c], s[4 + c], s[8 + c], s[12 + c]: row 4L + c gets lane L of each.
            for (int c = 0; c < 4; ++c)
            {
                const V p = _mm512_shuffle_f32x4 (s[c], s[4 + c], _MM_SHUFFLE (2, 0, 2, 0));
                const V q = _mm512_shuffle_f32x4 (s[c], s[4 + c], _MM_SHUFFLE (3, 1, 3, 1));
                const V r = _mm512_shuffle_f32x4 (s[8 + c], s[12 + c], _MM_SHUFFLE (2, 0, 2, 0));
                const V u = _mm512_shuffle_f32x4 (s[8 + c], s[12 + c], _MM_SHUFFLE (3, 1, 3, 1));
                v[c] = _mm512_shuffle_f32x4 (p, r, _MM_SHUFFLE (2, 0, 2, 0));
                v[4 + c] = _mm512_shuffle_f32x4 (q, u, _MM_SHUFFLE (2, 0, 2, 0));
                v[8 + c] = _mm512_shuffle_f32x4 (p, r, _MM_SHUFFLE (3, 1, 3, 1));
                v[12 + c] = _mm512_shuffle_f32x4 (q, u, _MM_SHUFFLE (3, 1, 3, 1));
            }
        }

        // Per lane: (float) ((double) x * (1.0 - (double) product)).
        static void applyGain (V product, V& re, V& im)
        {
            const __m512d one = _mm512_set1_pd (1.0);
            const __m512d gainLo = _mm512_sub_pd (one, _mm512_cvtps_pd (_mm512_castps512_ps256 (product)));
            const __m512d gainHi = _mm512_sub_pd (one, _mm512_cvtps_pd (_mm512_extractf32x8_ps (product, 1)));

            const auto scale = [&] (V x)
            {
                const __m256 lo = _mm512_cvtpd_ps (_mm512_mul_pd (_mm512_cvtps_pd (_mm512_castps512_ps256 (x)), gainLo));
                const __m256 hi = _mm512_cvtpd_ps (_mm512_mul_pd (_mm512_cvtps_pd (_mm512_extractf32x8_ps (x, 1)), gainHi));
                return _mm512_insertf32x8 (_mm512_castps256_ps512 (lo), hi, 1);
            };

            re = scale (re);
            im = scale (im);
        }

        // Double-precision lanes, for the shape tables.
        using D = __m512d;
        static constexpr int dwidth = 8;

        static D dset1 (double v)           { return _mm512_set1_pd (v); }
        static D dindex (int first)         { return _mm512_add_pd (_mm512_set1_pd ((double) first), _mm512_setr_pd (0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0)); }
        static D dadd (D a, D b)            { return _mm512_add_pd (a, b); }
        static D dsub (D a, D b)            { return _mm512_sub_pd (a, b); }
        static D dmul (D a, D b)            { return _mm512_mul_pd (a, b); }
        static D ddiv (D a, D b)            { return _mm512_div_pd (a, b); }
        static D dabs (D a)                 { return _mm512_andnot_pd (_mm512_set1_pd (-0.0), a); }
        static D dload (const double* p)    { return _mm512_loadu_pd (p); }
        static void dstore (double* p, D v) { _mm512_storeu_pd (p, v); }

        using H = __m256;
        static H dtoFloats (D a)            { return _mm512_cvtpd_ps (a); }
        static H hneg (H a)                 { return _mm256_xor_ps (a, _mm256_set1_ps (-0.0f)); }
        static void hstore (float* p, H v)  { _mm256_storeu_ps (p, v); }
        static unsigned hequalMask (H a, H b) { return (unsigned) _mm256_cmp_ps_mask (a, b, _CMP_EQ_OQ); }
    };
}

#include "vxKernelImpl.h"

const vxKernel& vxdsp::avx512Kernel()
{
    return KernelImpl<Ops>::table ("avx512");
}
