// Internal to the kernel translation units: each includes this once, after
// defining its vector operations as `struct Ops` in an anonymous namespace,
// and builds its vxKernel table from KernelImpl<Ops>. Everything here has
// internal linkage and uses no library templates, so code compiled for one
// instruction set can never be picked by the linker for another unit.
//
// Ops provides: V, width (a power of two), load, store, set1, add, sub, mul,
// neg (sign flip), reverse (lane order), loadDeinterleave (2 * width floats
// into even and odd elements), transpose (width x width, rows in place) and
// applyGain (x = (float) ((double) x * (1.0 - (double) product)) per lane).

#pragma once

#include "vxKernel.h"

namespace
{
template <typename Ops>
struct KernelImpl
{
    using V = typename Ops::V;
    static constexpr int W = Ops::width;

    static constexpr int log2Of (int v)
    {
        int r = 0;
        while ((1 << r) < v)
            ++r;
        return r;
    }

    static constexpr int logW = log2Of (W);

    static int reverseBits (int v, int bits)
    {
        int r = 0;

        for (int b = 0; b < bits; ++b)
        {
            r = (r << 1) | (v & 1);
            v >>= 1;
        }

        return r;
    }

    /** The radix-2 butterfly on (a, b) with twiddle u, in the scalar order:
        t = (br*ur - bi*ui, br*ui + bi*ur); b = a - t; a = a + t. */
    static inline void butterfly (V& ar, V& ai, V& br, V& bi, V ur, V ui)
    {
        const V tr = Ops::sub (Ops::mul (br, ur), Ops::mul (bi, ui));
        const V ti = Ops::add (Ops::mul (br, ui), Ops::mul (bi, ur));
        br = Ops::sub (ar, tr);
        bi = Ops::sub (ai, ti);
        ar = Ops::add (ar, tr);
        ai = Ops::add (ai, ti);
    }

    // Position p = W g + k of the permuted array holds point rev(p). With
    // G = n / W groups, lane t of block c gathers group rev(W c + t), whose
    // element k is point rev_w(k) G + W c + t: contiguous over t. The first
    // log2(W) stages act within groups, i.e. lane-wise on the W vectors; a
    // transpose then makes each group contiguous again, at rev_w(t) G + W rev(c).
    static void foldPermuteFirstStages (const float* x, float* re, float* im, int n,
                                        const float* twr, const float* twi)
    {
        const int m = log2Of (n);
        const int G = n / W;
        const int blocks = G / W;
        const int restBits = m - 2 * logW;

        for (int c = 0; c < blocks; ++c)
        {
            V vr[W], vi[W];

           #pragma GCC unroll 16
            for (int k = 0; k < W; ++k)
                Ops::loadDeinterleave (x + 2 * (reverseBits (k, logW) * G + W * c), vr[k], vi[k]);

            groupStages<1> (vr, vi, twr, twi);

            Ops::transpose (vr);
            Ops::transpose (vi);

            const int column = W * reverseBits (c, restBits);

           #pragma GCC unroll 16
            for (int t = 0; t < W; ++t)
            {
                const int at = reverseBits (t, logW) * G + column;
                Ops::store (re + at, vr[t]);
                Ops::store (im + at, vi[t]);
            }
        }
    }

    /** The stages of span LE2, 2 LE2, ... below W, lane-wise on the W
        vectors of a block (fully unrolled, so the vectors stay in registers). */
    template <int LE2>
    static inline void groupStages (V (&vr)[W], V (&vi)[W], const float* twr, const float* twi)
    {
        if constexpr (LE2 < W)
        {
           #pragma GCC unroll 16
            for (int j = 0; j < LE2; ++j)
            {
                const V ur = Ops::set1 (twr[LE2 - 1 + j]);
                const V ui = Ops::set1 (twi[LE2 - 1 + j]);

               #pragma GCC unroll 16
                for (int a = j; a < W; a += 2 * LE2)
                    butterfly (vr[a], vi[a], vr[a + LE2], vi[a + LE2], ur, ui);
            }

            groupStages<2 * LE2> (vr, vi, twr, twi);
        }
    }

    /** Two stages at once, spans LE2 and 2 LE2 (LE2 a multiple of W): each
        group of four points a, b, c, d at distance LE2 takes the first
        stage's butterflies (a, b) and (c, d), then the second's (a, c) and
        (b, d), the same butterflies as two separate passes, with half the
        loads and stores. */
    static void stagePair (float* re, float* im, int n, int LE2, const float* twr, const float* twi)
    {
        const float* w1r = twr + LE2 - 1;
        const float* w1i = twi + LE2 - 1;
        const float* w2r = twr + 2 * LE2 - 1;
        const float* w2i = twi + 2 * LE2 - 1;

        for (int s = 0; s < n; s += 4 * LE2)
        {
            float* r0 = re + s;
            float* i0 = im + s;

            for (int j = 0; j < LE2; j += W)
            {
                V ar = Ops::load (r0 + j),           ai = Ops::load (i0 + j);
                V br = Ops::load (r0 + LE2 + j),     bi = Ops::load (i0 + LE2 + j);
                V cr = Ops::load (r0 + 2 * LE2 + j), ci = Ops::load (i0 + 2 * LE2 + j);
                V dr = Ops::load (r0 + 3 * LE2 + j), di = Ops::load (i0 + 3 * LE2 + j);

                const V u1r = Ops::load (w1r + j), u1i = Ops::load (w1i + j);
                butterfly (ar, ai, br, bi, u1r, u1i);
                butterfly (cr, ci, dr, di, u1r, u1i);
                butterfly (ar, ai, cr, ci, Ops::load (w2r + j), Ops::load (w2i + j));
                butterfly (br, bi, dr, di, Ops::load (w2r + LE2 + j), Ops::load (w2i + LE2 + j));

                Ops::store (r0 + j, ar);           Ops::store (i0 + j, ai);
                Ops::store (r0 + LE2 + j, br);     Ops::store (i0 + LE2 + j, bi);
                Ops::store (r0 + 2 * LE2 + j, cr); Ops::store (i0 + 2 * LE2 + j, ci);
                Ops::store (r0 + 3 * LE2 + j, dr); Ops::store (i0 + 3 * LE2 + j, di);
            }
        }
    }

    /** Stages of span W, 2 W, ... up to n/2, in pairs where possible. */
    static void remainingStages (float* re, float* im, int n, const float* twr, const float* twi)
    {
        int LE2 = W;

        for (; 2 * LE2 <= n / 2; LE2 *= 4)
            stagePair (re, im, n, LE2, twr, twi);

        if (LE2 <= n / 2)
            stage (re, im, n, LE2, twr, twi);
    }

    static void stage (float* re, float* im, int n, int LE2, const float* twr, const float* twi)
    {
        const float* wr = twr + LE2 - 1;
        const float* wi = twi + LE2 - 1;

        for (int s = 0; s < n; s += 2 * LE2)
        {
            float* r0 = re + s;
            float* i0 = im + s;
            float* r1 = r0 + LE2;
            float* i1 = i0 + LE2;

            for (int j = 0; j < LE2; j += W)
            {
                V ar = Ops::load (r0 + j), ai = Ops::load (i0 + j);
                V br = Ops::load (r1 + j), bi = Ops::load (i1 + j);
                butterfly (ar, ai, br, bi, Ops::load (wr + j), Ops::load (wi + j));
                Ops::store (r0 + j, ar);
                Ops::store (i0 + j, ai);
                Ops::store (r1 + j, br);
                Ops::store (i1 + j, bi);
            }
        }
    }

    // Iteration i of the split touches only i, H - i, H + i and N - i, so the
    // iterations are independent; a vector takes W consecutive i and the
    // mirrored indices in reversed lane order.
    static void split (float* re, float* im, int N)
    {
        const int H = N / 2;
        const int Q = N / 4;
        const V half = Ops::set1 (0.5f);
        const V minusHalf = Ops::set1 (-0.5f);
        int i = 1;

        for (; i + W - 1 <= Q - 1; i += W)
        {
            const int mirror = H - i - (W - 1);   // lowest of the H - i indices
            const V ar = Ops::load (re + i), ai = Ops::load (im + i);
            const V mr = Ops::reverse (Ops::load (re + mirror));
            const V mi = Ops::reverse (Ops::load (im + mirror));

            const V oddRe = Ops::mul (Ops::add (ai, mi), half);
            const V oddIm = Ops::mul (Ops::sub (ar, mr), minusHalf);
            const V evenRe = Ops::mul (Ops::add (ar, mr), half);
            const V evenIm = Ops::mul (Ops::sub (ai, mi), half);

            Ops::store (re + H + i, oddRe);
            Ops::store (re + N - i - (W - 1), Ops::reverse (oddRe));
            Ops::store (im + H + i, oddIm);
            Ops::store (im + N - i - (W - 1), Ops::reverse (Ops::neg (oddIm)));
            Ops::store (re + i, evenRe);
            Ops::store (re + mirror, Ops::reverse (evenRe));
            Ops::store (im + i, evenIm);
            Ops::store (im + mirror, Ops::reverse (Ops::neg (evenIm)));
        }

        for (; i <= Q - 1; ++i)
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
    }

    static void lastStageGain (const float* re, const float* im, int N, const float* twr, const float* twi,
                               const float* shape, float depthRatio, int shift, float* r)
    {
        const int H = N / 2;
        const float* wr = twr + H - 1;
        const float* wi = twi + H - 1;

        {
            // Bin H: the difference output of the butterfly at 0.
            const float TR = re[H] * wr[0] - im[H] * wi[0];
            const float TI = re[H] * wi[0] + im[H] * wr[0];
            V xr = Ops::set1 (re[0] - TR);
            V xi = Ops::set1 (im[0] - TI);
            const int index = (H + shift) % N;
            Ops::applyGain (Ops::set1 (shape[index] * depthRatio), xr, xi);
            float sumRe[W], sumIm[W];
            Ops::store (sumRe, xr);
            Ops::store (sumIm, xi);
            r[H] = sumRe[0] + sumIm[0];
        }

        const V ratio = Ops::set1 (depthRatio);

        for (int k = 0; k < H; k += W)
        {
            const V ar = Ops::load (re + k), ai = Ops::load (im + k);
            const V br = Ops::load (re + H + k), bi = Ops::load (im + H + k);
            const V ur = Ops::load (wr + k), ui = Ops::load (wi + k);
            const V tr = Ops::sub (Ops::mul (br, ur), Ops::mul (bi, ui));
            const V ti = Ops::add (Ops::mul (br, ui), Ops::mul (bi, ur));
            V xr = Ops::add (ar, tr);
            V xi = Ops::add (ai, ti);

            int index = k + shift;
            if (index >= N)
                index -= N;

            V s;

            if (index + W <= N)
            {
                s = Ops::load (shape + index);
            }
            else
            {
                float wrapped[W];

                for (int l = 0; l < W; ++l)
                    wrapped[l] = shape[(index + l < N) ? index + l : index + l - N];

                s = Ops::load (wrapped);
            }

            Ops::applyGain (Ops::mul (s, ratio), xr, xi);

            // r[k] = Re + Im; the mirrored bin N - k gets Re + (-Im). For
            // k = 0 the mirrored store writes the scratch element r[N].
            Ops::store (r + k, Ops::add (xr, xi));
            Ops::store (r + N - k - (W - 1), Ops::reverse (Ops::add (xr, Ops::neg (xi))));
        }
    }

    static void lastStageScale (float* re, float* im, int N, const float* twr, const float* twi, float scale)
    {
        const int H = N / 2;
        const float* wr = twr + H - 1;
        const float* wi = twi + H - 1;
        const V s = Ops::set1 (scale);

        for (int k = 0; k < H; k += W)
        {
            V ar = Ops::load (re + k), ai = Ops::load (im + k);
            V br = Ops::load (re + H + k), bi = Ops::load (im + H + k);
            butterfly (ar, ai, br, bi, Ops::load (wr + k), Ops::load (wi + k));
            Ops::store (re + k, Ops::mul (Ops::add (ar, ai), s));
            Ops::store (re + H + k, Ops::mul (Ops::add (br, bi), s));
        }
    }

    static const vxKernel& table (const char* name)
    {
        static const vxKernel kernel { name, W, foldPermuteFirstStages, stage, remainingStages, split, lastStageGain, lastStageScale };
        return kernel;
    }
};
}
