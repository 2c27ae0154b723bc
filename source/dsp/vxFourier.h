#pragma once

/**
    Discrete Fourier transforms on split real/imaginary single-precision arrays.

    All three transforms work in place on two caller-owned arrays and allocate
    nothing. The order of every single-precision operation is fixed, because
    the spectral transfer's output is defined by it: do not reorder, fuse or
    vectorise the arithmetic here without keeping each operation's rounding.

    Spectrum layout of realFFT() and realInvFFT() (not packed):
      re[k], im[k] for k = 0..N-1 hold X[k] = sum x[n] e^(-2 pi i k n / N),
      unscaled. im[0] and im[N/2] are exactly 0; bins N/2+1..N-1 are the
      complex conjugates of bins N/2-1..1.

    A vxFourier keeps nothing but its length, so the transforms are re-entrant.
*/
class vxFourier
{
public:
    /** N must be a power of two and at least 4. */
    explicit vxFourier (int length);

    /** Forward complex DFT of length n (a power of two, n >= 2), in place,
        natural-order output, unscaled. Does not read the object's length. */
    void FFT (float* re, float* im, int n) const;

    /** Forward DFT of the N real samples in re[0..N-1]; im is overwritten.
        Both arrays must hold N elements. */
    void realFFT (float* re, float* im) const;

    /** Inverse DFT scaled by 1/N of the spectrum in re, im. Reads bins
        0..N/2 only (the upper half is rebuilt from them). On return re holds
        the N time samples and im is all zero. */
    void realInvFFT (float* re, float* im) const;

    int getLength() const noexcept { return N; }

private:
    int N;
};
