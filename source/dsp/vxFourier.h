#pragma once

#include "vxKernel.h"

#include <memory>

/**
    Discrete Fourier transforms on split real/imaginary single-precision arrays.

    The transforms work in place on caller-owned arrays and allocate nothing.
    Their results are defined to the bit by the plain radix-2 order of
    single-precision operations: the bit-reversal permutation, the butterflies
    t = (br*ur - bi*ui, br*ui + bi*ur), b = a - t, a = a + t (never fused), and
    twiddle factors that start each stage at 1 and are rotated by the
    recurrence U' = U * S from one cosf/sinf pair per stage. That recurrence
    runs once per stage into tables, shared by all transforms of a length
    that exist at the same time; the kernels (see
    vxDispatch.h) run independent butterflies side by side, each lane with the
    scalar sequence, so every instruction set gives the same bits.

    Spectrum layout of realFFT() and realInvFFT() (not packed):
      re[k], im[k] for k = 0..N-1 hold X[k] = sum x[n] e^(-2 pi i k n / N),
      unscaled. im[0] and im[N/2] are exactly 0; bins N/2+1..N-1 are the
      complex conjugates of bins N/2-1..1.

    The object holds only its length, the read-only twiddle tables and the
    chosen kernel, so the transforms are re-entrant.
*/
class vxFourier
{
public:
    /** N must be a power of two and at least 4. Takes the twiddle tables
        of length N (2 * N floats, built by the first transform of that length
        and shared, under a lock, with those constructed while it exists) and
        picks the kernel of vxdsp::selectedIsa(). Not for the audio thread. */
    explicit vxFourier (int length);
    ~vxFourier();

    vxFourier (const vxFourier&) = delete;
    vxFourier& operator= (const vxFourier&) = delete;

    /** Forward complex DFT of length n (a power of two, n >= 2), in place,
        natural-order output, unscaled. Lengths above N work too (their
        extra stages run the recurrence as they go). */
    void FFT (float* re, float* im, int n) const;

    /** Forward DFT of the N real samples in re[0..N-1]; im is overwritten.
        Both arrays must hold N elements. */
    void realFFT (float* re, float* im) const;

    /** Inverse DFT scaled by 1/N of the spectrum in re, im. Reads bins
        0..N/2 only (the upper half is rebuilt from them). On return re holds
        the N time samples and im is all zero. */
    void realInvFFT (float* re, float* im) const;

    /** The spectral filter of vxSTR in one go, with the bits of realFFT(),
        then bins k = 0..N/2 multiplied by g = 1 - depthRatio * shape[(k + shift)
        mod N] (that product in single precision; 1 - product and the products
        with re[k], im[k] in double precision, rounded back to float), then
        realInvFFT(). The gains of bins N/2+1..N-1 are not formed: the inverse
        never reads them.

        @param frame  N time samples, read only; must not alias re or im
        @param shape  N gain-shape values; shift is 0..N
        @param re     N floats: receives the N filtered samples
        @param im     N floats of scratch
        @param work   getWorkSize() floats of scratch; may be the frame array
    */
    void filterReal (const float* frame, const float* shape, float depthRatio, int shift,
                     float* re, float* im, float* work) const;

    /** The spectral filter and overlap-add of vxSTR for blocks of N/2
        samples, with the bits of filterReal() on the frame (N/4 zeros, the
        block, N/4 zeros) followed by vxSTR's overlap-add:

            output[i]       = overlap[N/4 + i]                   (i < N/4, before the update)
            overlap[k]      = filtered[k] + overlap[N/2 + k]     (k < N/2)
            overlap[N/2 + k] = filtered[N/2 + k]                 (k < N/2)
            output[N/4 + i] = overlap[i]                         (i < N/4, after the update)

        The frame is never formed: the block is read where it lies.

        @param block    N/2 samples, read before output is written (output may be block)
        @param overlap  N floats: the running overlap, updated
        @param output   N/2 floats
        @param re, im   N floats of scratch each
        @param work     getWorkSize() floats of scratch
        Needs canFilterHalfBlocks(). */
    void filterHalfBlock (const float* block, const float* shape, float depthRatio, int shift,
                          float* overlap, float* output, float* re, float* im, float* work) const;

    /** True when filterHalfBlock() can be used: N >= 8. */
    bool canFilterHalfBlocks() const noexcept;

    /** Scratch floats filterReal() needs: N + 1. */
    int getWorkSize() const noexcept { return N + 1; }

    int getLength() const noexcept { return N; }

    /** The name of the kernel this object runs ("scalar", "sse2", "avx2", "avx512"). */
    const char* getKernelName() const noexcept { return kernel->name; }

private:
    void stage (float* re, float* im, int n, int LE2) const;

    int N;
    const vxKernel* kernel;
    const vxKernel* fusedKernel;            // kernel, or the scalar one when N is too small for it
    std::shared_ptr<const float[]> twiddles;   // N real, then N imaginary parts; N - 1 of each used: stage of span LE2 at LE2 - 1
};
