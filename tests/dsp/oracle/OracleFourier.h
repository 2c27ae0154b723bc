/*
 * Computes in-place discrete Fourier transforms on split real and imaginary float arrays. FFT
 * bit-reverses the order, then runs one radix-2 butterfly stage per bit of n. realFFT packs N real
 * samples into an N/2-point FFT, splits that result into the spectra of the even and odd samples,
 * and joins them with one last N-point stage. realInvFFT gets a signal back out of realFFT.
 * Lengths are powers of two, with N at least 4.
 */
#pragma once

#include <cmath>
#include <utility>

namespace vxoracle
{
    /**
        The test oracle of the transforms: the plain scalar radix-2 code the
        product's kernels must match bit for bit. Twiddle factors are made per
        stage by the rotation recurrence from one cosf/sinf pair, exactly as
        written here; every operation is single precision and none may be
        fused (the test target is built with -ffp-contract=off).

        Test-only. Same contracts and layout as vxFourier.
    */
    class Fourier
    {
    public:
        explicit Fourier (int length) : N (length) {}

        /* Swaps each index with its bit-reversed partner j only when i < j, so every pair is
           exchanged once; the inner loop then moves j on in reversed bit order. */
        void FFT (float* re, float* im, int n) const
        {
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

        /* Reads N real samples from re. im is overwritten before it is read, and the two arrays
           return all N bins. */
        void realFFT (float* re, float* im) const
        {
            const int H = N / 2;
            const int Q = N / 4;

            for (int i = 0; i < H; ++i)
            {
                re[i] = re[2 * i];
                im[i] = re[2 * i + 1];
            }

            FFT (re, im, H);

            /* Separates the even-sample spectrum, kept in 0..H-1, from the odd-sample one, moved
               to H..N-1, using their conjugate symmetry. */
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

            butterflyStage (re, im, N, N);
        }

        void realInvFFT (float* re, float* im) const
        {
            const int H = N / 2;

            for (int k = H + 1; k <= N - 1; ++k)
            {
                re[k] = re[N - k];
                im[k] = -im[N - k];
            }

            /* The mirror loop makes the spectrum conjugate-symmetric. The forward transform of re
               + im then gives the signal once its real and imaginary outputs are summed and
               divided by N. */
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

    private:
        static constexpr float PI_F = 3.14159265358979323846f;

        /* Casting the double quotient to float rounds it to the nearest float first, so a result a
           hair below an integer still truncates to that integer. */
        static int stageCount (int n)
        {
            return (int) (float) (std::log ((double) n) / std::log (2.0));
        }

        static void butterflyStage (float* re, float* im, int n, int LE)
        {
            const int LE2 = LE / 2;
            /* The twiddle starts at 1 and is rotated by this one cos/sin pair after each J, so
               each stage evaluates the trig functions only once. */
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

        int N;
    };
}
