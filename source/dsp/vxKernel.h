#pragma once

/**
    The inner loops of the transforms and of the spectral filter, one table of
    functions per instruction set (see vxDispatch.h for the choice).

    Every kernel performs exactly the single-precision operation sequence of
    the plain radix-2 code for every element: vector lanes run independent
    butterflies, each with the scalar order of multiplications, additions and
    roundings (two products then their difference, never fused), and the gain
    step converts to double precision and back at the same points. So all
    kernels give the same bits.

    The shape tables are computed in double precision by a fast sine that
    need not repeat the reference's operations: each kernel proves, element by
    element, that its float is the one the library's sine rounds to, and asks
    the library otherwise (see shapeTable), so all kernels give the same bits
    there too.

    Twiddle tables (twr, twi): for the stage with butterfly span LE2 the LE2
    factors of that stage start at index LE2 - 1.

    Arrays are unaligned-safe; none of the functions allocates.
*/
struct vxKernel
{
    const char* name;

    /** Lanes per vector; the fused paths need n >= width * width complex points. */
    int width;

    /** Fold, bit-reversal permutation and the first log2(width) stages of the
        complex FFT of n points (a power of two, n >= width * width): point p
        of the input is (f[2p], f[2p + 1]) of the 2n-element frame f whose
        elements first..first+count-1 are x[0..count-1] and all others +0
        (first and count multiples of 2 * width); the result goes to
        re[0..n-1], im[0..n-1]. x must not alias re or im. */
    void (*foldPermuteFirstStages) (const float* x, int first, int count, float* re, float* im, int n,
                                    const float* twr, const float* twi);

    /** One butterfly stage of span LE2 (a multiple of width) over n points, in place. */
    void (*stage) (float* re, float* im, int n, int LE2, const float* twr, const float* twi);

    /** The stages of span width, 2 width, ..., lastSpan over n points, in
        place: what foldPermuteFirstStages() leaves to do, up to the last
        stage (lastSpan n/2) or the one before it (n/4). */
    void (*remainingStages) (float* re, float* im, int n, int lastSpan, const float* twr, const float* twi);

    /** The even/odd split of a real transform of length N (N >= 4), in place:
        from the N/2-point spectrum in re, im[0..N/2-1] to the even spectrum
        in the lower and the odd spectrum in the upper half. */
    void (*split) (float* re, float* im, int N);

    /** The last stage of a real transform of length N (N/2 >= width), kept
        for bins 0..N/2, times the gain 1 - depthRatio * shape[(k + shift) mod N]
        (shift 0..N), then the input of the inverse transform: r[k] = Re + Im
        for k <= N/2 and r[N - k] = Re + (-Im) for 0 < k < N/2. r needs N + 1
        elements (r[N] is scratch) and must not alias re or im. */
    void (*lastStageGain) (const float* re, const float* im, int N, const float* twr, const float* twi,
                           const float* shape, float depthRatio, int shift, float* r);

    /** The last stage of a real transform of length N (N/2 >= width), then
        re[k] = (Re[k] + Im[k]) * scale for every k; im is left as scratch. */
    void (*lastStageScale) (float* re, float* im, int N, const float* twr, const float* twi, float scale);

    /** From the complex transform of N/2 points whose last stage (span N/4)
        is still to run (N/8 a multiple of width): that stage, split() and
        lastStageGain() in one pass, with their bits; re and im are only read. */
    void (*splitGain) (const float* re, const float* im, int N, const float* twr, const float* twi,
                       const float* shape, float depthRatio, int shift, float* r);

    /** The same for the inverse: the last complex stage, split() and the last
        stage and scaling of lastStageScale(), the results f[k] not stored but
        added into the overlap of a stream of frames that each hold a block of
        N/2 samples at N/4: first output[i] = overlap[N/4 + i] for i < N/4,
        then for k < N/2 overlap[k] = f[k] + overlap[N/2 + k] and
        overlap[N/2 + k] = f[N/2 + k], and output[N/4 + i] = the new overlap[i]
        for i < N/4. re and im are only read; output must not alias them or
        overlap. */
    void (*splitOverlapAdd) (const float* re, const float* im, int N, const float* twr, const float* twi, float scale,
                             float* overlap, float* output);

    /** A sine table with the bits of the double-precision library sine: for
        i = 0..n-1, with a = (((double) i * 6.28) * inverseSize / divisor) * x,
        every operation rounded to double in this order,
            table[i] = (float) sin (a),  inverted[i] = -table[i].
        inverseSize must be an exact power of two (1 / size for a power-of-two
        size, so that the product is the quotient). A fast double-precision
        sine (angle addition on a rotation recurrence) with a known error bound
        gives the float wherever that bound proves that the exact sine rounds
        to the same float; the other elements (element 0, and those within the
        bound of a float rounding boundary: about one in 10^3 to 10^4) take
        (float) exactSine (a), and so does every element of a table with more
        than 8192 elements, a size that is not a multiple of the lanes, or an
        argument beyond 2^14 in magnitude (or NaN). So the table equals the one
        exactSine alone gives for any exactSine within 2^-41 of the sine
        (relative), which the C library's is by far. Calls the C library's cos
        and sin twice each. Allocates nothing. */
    void (*shapeTable) (float* table, float* inverted, int n, double inverseSize, double divisor, double x,
                        double (*exactSine) (double));
};

namespace vxdsp
{
    /** The portable kernel, one element per step (any CPU). */
    const vxKernel& scalarKernel();

    /** Four lanes, SSE2 (every x86-64 CPU); x86-64 builds only. */
    const vxKernel& sse2Kernel();

    /** Eight lanes, AVX2 without FMA, for CPUs that report AVX2; x86-64 builds only. */
    const vxKernel& avx2Kernel();

    /** Eight lanes with the AVX-512 register file and 512-bit doubles,
        AVX-512 (F, BW, DQ, VL) without fused operations, for
        CPUs that report all four; x86-64 builds only. */
    const vxKernel& avx512Kernel();
}
