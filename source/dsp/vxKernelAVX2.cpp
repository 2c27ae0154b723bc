// The AVX2 kernel: eight lanes. This unit alone is compiled with -mavx2 (and
// never with -mfma); it runs only after the CPU has reported AVX2.

#include "vxKernel.h"

#include <immintrin.h>

namespace
{
    // The primitives the shared kernel template is instantiated with: eight float lanes for the
    // transforms and gains, and four double lanes for the shape tables, so one template gives
    // every kernel function for AVX2.
    struct Ops
    {
        using V = __m256;
        static constexpr int width = 8;
        // The number of ymm registers available without AVX-512; the AVX-512 unit declares 32
        // here.
        static constexpr int vectorRegisters = 16;

        static V load (const float* p)      { return _mm256_loadu_ps (p); }
        static void store (float* p, V v)   { _mm256_storeu_ps (p, v); }
        static V set1 (float v)             { return _mm256_set1_ps (v); }
        static V add (V a, V b)             { return _mm256_add_ps (a, b); }
        static V sub (V a, V b)             { return _mm256_sub_ps (a, b); }
        static V mul (V a, V b)             { return _mm256_mul_ps (a, b); }
        // Negates by flipping only the sign bit, which is exact for every input: +0 becomes -0, as
        // the scalar unary minus gives, where 0 - a would give +0.
        static V neg (V a)                  { return _mm256_xor_ps (a, _mm256_set1_ps (-0.0f)); }

        static V reverse (V a)
        {
            // Lane i receives lane 7 - i. This permute crosses the 128-bit halves, which
            // _mm256_shuffle_ps cannot.
            return _mm256_permutevar8x32_ps (a, _mm256_setr_epi32 (7, 6, 5, 4, 3, 2, 1, 0));
        }

        // Reads p[0..15]: even receives p[0], p[2], ..., p[14] and odd receives p[1], ..., p[15],
        // in that order.
        static void loadDeinterleave (const float* p, V& even, V& odd)
        {
            const V a = _mm256_loadu_ps (p);
            const V b = _mm256_loadu_ps (p + 8);
            // Within 128-bit halves: a0 a2 b0 b2 | a4 a6 b4 b6; then the
            // 64-bit pairs are put in order a0a2 a4a6 b0b2 b4b6.
            const V e = _mm256_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
            const V o = _mm256_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
            // The control (3, 1, 2, 0) picks 64-bit pairs 0, 2, 1, 3, which swaps the two middle
            // pairs of the shuffled vector.
            even = _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (e), _MM_SHUFFLE (3, 1, 2, 0)));
            odd = _mm256_castpd_ps (_mm256_permute4x64_pd (_mm256_castps_pd (o), _MM_SHUFFLE (3, 1, 2, 0)));
        }

        // In-place 8 x 8 transpose: afterwards lane j of v[i] holds the former lane i of v[j].
        static void transpose (V (&v)[8])
        {
            const V t0 = _mm256_unpacklo_ps (v[0], v[1]), t1 = _mm256_unpackhi_ps (v[0], v[1]);
            const V t2 = _mm256_unpacklo_ps (v[2], v[3]), t3 = _mm256_unpackhi_ps (v[2], v[3]);
            const V t4 = _mm256_unpacklo_ps (v[4], v[5]), t5 = _mm256_unpackhi_ps (v[4], v[5]);
            const V t6 = _mm256_unpacklo_ps (v[6], v[7]), t7 = _mm256_unpackhi_ps (v[6], v[7]);
            // Row pairs were interleaved by the unpacks above. Each shuffle now gathers four rows
            // of one column within each 128-bit half: s0 holds column 0 of rows 0..3, then column
            // 4.
            const V s0 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
            const V s1 = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
            const V s2 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
            const V s3 = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
            const V s4 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (1, 0, 1, 0));
            const V s5 = _mm256_shuffle_ps (t4, t6, _MM_SHUFFLE (3, 2, 3, 2));
            const V s6 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (1, 0, 1, 0));
            const V s7 = _mm256_shuffle_ps (t5, t7, _MM_SHUFFLE (3, 2, 3, 2));
            // Control 0x20 joins the low halves of its two sources and 0x31 the high halves,
            // giving columns 0..3 and 4..7.
            v[0] = _mm256_permute2f128_ps (s0, s4, 0x20);
            v[1] = _mm256_permute2f128_ps (s1, s5, 0x20);
            v[2] = _mm256_permute2f128_ps (s2, s6, 0x20);
            v[3] = _mm256_permute2f128_ps (s3, s7, 0x20);
            v[4] = _mm256_permute2f128_ps (s0, s4, 0x31);
            v[5] = _mm256_permute2f128_ps (s1, s5, 0x31);
            v[6] = _mm256_permute2f128_ps (s2, s6, 0x31);
            v[7] = _mm256_permute2f128_ps (s3, s7, 0x31);
        }

        // Per lane: (float) ((double) x * (1.0 - (double) product)).
        static void applyGain (V product, V& re, V& im)
        {
            const __m256d one = _mm256_set1_pd (1.0);
            // Widening float to double is exact, so the only rounding in the gain is that of the
            // double subtraction, as in the scalar expression.
            const __m256d gainLo = _mm256_sub_pd (one, _mm256_cvtps_pd (_mm256_castps256_ps128 (product)));
            const __m256d gainHi = _mm256_sub_pd (one, _mm256_cvtps_pd (_mm256_extractf128_ps (product, 1)));

            const auto scale = [&] (V x)
            {
                // One double rounding for the product, then one to float in the narrowing
                // conversion: the same two steps as the scalar cast.
                const __m128 lo = _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_cvtps_pd (_mm256_castps256_ps128 (x)), gainLo));
                const __m128 hi = _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_cvtps_pd (_mm256_extractf128_ps (x, 1)), gainHi));
                // The lower four results go back into lanes 0..3 and the upper four into lanes
                // 4..7.
                return _mm256_insertf128_ps (_mm256_castps128_ps256 (lo), hi, 1);
            };

            re = scale (re);
            im = scale (im);
        }

        // Double-precision lanes, for the shape tables.
        using D = __m256d;
        static constexpr int dwidth = 4;

        static D dset1 (double v)           { return _mm256_set1_pd (v); }
        // The lanes hold first to first + 3. Every int converts to double exactly.
        static D dindex (int first)         { return _mm256_add_pd (_mm256_set1_pd ((double) first), _mm256_setr_pd (0.0, 1.0, 2.0, 3.0)); }
        static D dadd (D a, D b)            { return _mm256_add_pd (a, b); }
        static D dsub (D a, D b)            { return _mm256_sub_pd (a, b); }
        static D dmul (D a, D b)            { return _mm256_mul_pd (a, b); }
        static D ddiv (D a, D b)            { return _mm256_div_pd (a, b); }
        // Clears only the sign bit.
        static D dabs (D a)                 { return _mm256_andnot_pd (_mm256_set1_pd (-0.0), a); }
        static D dload (const double* p)    { return _mm256_loadu_pd (p); }
        static void dstore (double* p, D v) { _mm256_storeu_pd (p, v); }

        using H = __m128;
        static H dtoFloats (D a)            { return _mm256_cvtpd_ps (a); }
        static H hneg (H a)                 { return _mm_xor_ps (a, _mm_set1_ps (-0.0f)); }
        static void hstore (float* p, H v)  { _mm_storeu_ps (p, v); }
        // Bit i, for i = 0..3, is set when lane i of a equals lane i of b. The comparison is
        // ordered, so a NaN lane leaves its bit clear.
        static unsigned hequalMask (H a, H b) { return (unsigned) _mm_movemask_ps (_mm_cmpeq_ps (a, b)); }
    };
}

#include "vxKernelImpl.h"

const vxKernel& vxdsp::avx2Kernel()
{
    // Per the header, this is used only in x86-64 builds on CPUs that report AVX2.
    return KernelImpl<Ops>::table ("avx2");
}
