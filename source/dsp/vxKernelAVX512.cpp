// The AVX-512 kernel: eight single-precision lanes (256-bit vectors with the
// AVX-512VL encodings and its 32 registers, which let the first stages and
// the three-stage passes keep all their points in registers), and eight
// double-precision lanes in one 512-bit register for the gains and the shape
// tables. On CPUs that execute 512-bit operations as two 256-bit halves this
// is as fast per element as sixteen lanes and needs no 16 x 16 transposes.
// This unit alone is compiled with -mavx512f -mavx512bw -mavx512dq -mavx512vl;
// it runs only after the CPU has reported all four. AVX-512F carries fused
// multiply-adds of its own (and clang drops AVX-512F altogether under
// -mno-fma, so that flag is not used here): what keeps every product rounded
// before its sum is -ffp-contract=off, as for every unit of the library, and
// the intrinsics below, which never ask for a fused operation.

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
        using V = __m256;
        static constexpr int width = 8;
        static constexpr int vectorRegisters = 32;

        static V load (const float* p)      { return _mm256_loadu_ps (p); }
        static void store (float* p, V v)   { _mm256_storeu_ps (p, v); }
        static V set1 (float v)             { return _mm256_set1_ps (v); }
        static V add (V a, V b)             { return _mm256_add_ps (a, b); }
        static V sub (V a, V b)             { return _mm256_sub_ps (a, b); }
        static V mul (V a, V b)             { return _mm256_mul_ps (a, b); }
        static V neg (V a)                  { return _mm256_xor_ps (a, _mm256_set1_ps (-0.0f)); }

        static V reverse (V a)
        {
            return _mm256_permutexvar_ps (_mm256_setr_epi32 (7, 6, 5, 4, 3, 2, 1, 0), a);
        }

        static void loadDeinterleave (const float* p, V& even, V& odd)
        {
            const V a = _mm256_loadu_ps (p);
            const V b = _mm256_loadu_ps (p + 8);
            even = _mm256_permutex2var_ps (a, _mm256_setr_epi32 (0, 2, 4, 6, 8, 10, 12, 14), b);
            odd = _mm256_permutex2var_ps (a, _mm256_setr_epi32 (1, 3, 5, 7, 9, 11, 13, 15), b);
        }

        static void transpose (V (&v)[8])
        {
            const V t0 = _mm256_unpacklo_ps (v[0], v[1]), t1 = _mm256_unpackhi_ps (v[0], v[1]);
            const V t2 = _mm256_unpacklo_ps (v[2], v[3]), t3 = _mm256_unpackhi_ps (v[2], v[3]);
            const V t4 = _mm256_unpacklo_ps (v[4], v[5]), t5 = _mm256_unpackhi_ps (v[4], v[5]);
            const V t6 = _mm256_unpacklo_ps (v[6], v[7]), t7 = _mm256_unpackhi_ps (v[6], v[7]);
            const V s0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
            const V s1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
            const V s2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
            const V s3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
            const V s4 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (1, 0, 1, 0));
            const V s5 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (3, 2, 3, 2));
            const V s6 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (1, 0, 1, 0));
            const V s7 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (3, 2, 3, 2));
            v[0] = _mm256_permute2f128_ps (s0, s4, 0x20);
            v[1] = _mm256_permute2f128_ps (s1, s5, 0x20);
            v[2] = _mm256_permute2f128_ps (s2, s6, 0x20);
            v[3] = _mm256_permute2f128_ps (s3, s7, 0x20);
            v[4] = _mm256_permute2f128_ps (s0, s4, 0x31);
            v[5] = _mm256_permute2f128_ps (s1, s5, 0x31);
            v[6] = _mm256_permute2f128_ps (s2, s6, 0x31);
            v[7] = _mm256_permute2f128_ps (s3, s7, 0x31);
        }

        // Per lane: (float) ((double) x * (1.0 - (double) product)), eight
        // lanes of doubles in one 512-bit register.
        static void applyGain (V product, V& re, V& im)
        {
            const __m512d gain = _mm512_sub_pd (_mm512_set1_pd (1.0), _mm512_cvtps_pd (product));
            re = _mm512_cvtpd_ps (_mm512_mul_pd (_mm512_cvtps_pd (re), gain));
            im = _mm512_cvtpd_ps (_mm512_mul_pd (_mm512_cvtps_pd (im), gain));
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
