#include "vxFourier.h"

#include <cmath>
#include <utility>

namespace
{
    // The single-precision value nearest to pi.
    constexpr float PI_F = 3.14159265358979323846f;

    /** log2 of a power of two: double-precision logarithms, the ratio rounded
        to single precision and truncated (exact for every power of two). */
    int stageCount (int n)
    {
        return (int) (float) (std::log ((double) n) / std::log (2.0));
    }

    /** One radix-2 decimation-in-time stage with butterflies of span LE2 over
        n points. The twiddle factor starts at 1 and is rotated by the
        recurrence U' = U * S after each group J. */
    void butterflyStage (float* re, float* im, int n, int LE)
    {
        const int LE2 = LE / 2;
        const float SR = std::cos (PI_F / (float) LE2);
        const float SI = std::sin (-PI_F / (float) LE2);
        float UR = 1.0f;
        float UI = 0.0f;

        for (int J = 1; J <= LE2; ++J)
        {
            for (int I = J - 1; I <= n - 1; I += LE)
            {
                const int IP = I + LE2;
                const float TR = re[IP] * UR - im[IP] * UI;
                const float TI = re[IP] * UI + im[IP] * UR;
                re[IP] = re[I] - TR;
                im[IP] = im[I] - TI;
                re[I] = re[I] + TR;
                im[I] = im[I] + TI;
            }

            const float oldUR = UR;
            UR = oldUR * SR - UI * SI;
            UI = UI * SR + oldUR * SI;
        }
    }
}

vxFourier::vxFourier (int length)
    : N (length)
{
}

void vxFourier::FFT (float* re, float* im, int n) const
{
    // Bit-reversal permutation with a running reversed counter j.
    int j = n / 2;

    for (int i = 1; i <= n - 2; ++i)
    {
        if (i < j)
        {
            std::swap (re[i], re[j]);
            std::swap (im[i], im[j]);
        }

        int k = n / 2;

        while (k <= j)
        {
            j -= k;
            k /= 2;
        }

        j += k;
    }

    const int M = stageCount (n);

    for (int L = 1; L <= M; ++L)
        butterflyStage (re, im, n, 1 << L);
}

void vxFourier::realFFT (float* re, float* im) const
{
    const int H = N / 2;
    const int Q = N / 4;

    // Fold the even samples into re and the odd ones into im (ascending i, so
    // every source is read before it is overwritten).
    for (int i = 0; i < H; ++i)
    {
        re[i] = re[2 * i];
        im[i] = re[2 * i + 1];
    }

    FFT (re, im, H);

    // Split the half-length spectrum into the spectra of the even and the odd
    // samples: even parts stay in 0..H-1, odd parts go to H..N-1.
    for (int i = 1; i <= Q - 1; ++i)
    {
        const int IM = H - i;
        const int IP2 = i + H;
        const int IPM = IM + H;

        re[IP2] = (im[i] + im[IM]) * 0.5f;
        re[IPM] = re[IP2];
        im[IP2] = (re[i] - re[IM]) * (-0.5f);
        im[IPM] = -im[IP2];
        re[i] = (re[i] + re[IM]) * 0.5f;
        re[IM] = re[i];
        im[i] = (im[i] - im[IM]) * 0.5f;
        im[IM] = -im[i];
    }

    re[3 * Q] = im[Q];
    re[H] = im[0];
    im[3 * Q] = 0.0f;
    im[H] = 0.0f;
    im[Q] = 0.0f;
    im[0] = 0.0f;

    // Join the two halves with the last stage of a length-N transform.
    butterflyStage (re, im, N, N);
}

void vxFourier::realInvFFT (float* re, float* im) const
{
    const int H = N / 2;

    for (int k = H + 1; k <= N - 1; ++k)
    {
        re[k] = re[N - k];
        im[k] = -im[N - k];
    }

    // The inverse of a conjugate-symmetric spectrum is the forward transform
    // of Re + Im, read back as Re + Im and scaled by 1/N.
    for (int k = 0; k < N; ++k)
        re[k] = re[k] + im[k];

    realFFT (re, im);

    const float length = (float) N;

    for (int k = 0; k < N; ++k)
    {
        re[k] = (re[k] + im[k]) / length;
        im[k] = 0.0f;
    }
}
