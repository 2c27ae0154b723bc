// Internal to the kernel translation units: each includes this once, after
// defining its vector operations as `struct Ops` in an anonymous namespace,
// and builds its vxKernel table from KernelImpl<Ops>. Everything here has
// internal linkage and uses no library templates (only C library functions),
// so code compiled for one instruction set can never be picked by the linker
// for another unit.
//
// Ops provides: V, width (a power of two), vectorRegisters (the register
// file's size, for the blocking), load, store, set1, add, sub, mul,
// neg (sign flip), reverse (lane order), loadDeinterleave (2 * width floats
// into even and odd elements), transpose (width x width, rows in place) and
// applyGain (x = (float) ((double) x * (1.0 - (double) product)) per lane);
// for double-precision lanes D, dwidth lanes: dset1, dindex (first,
// first + 1, ...), dload, dstore, dadd, dsub, dmul, ddiv, dabs; H, a vector of
// dwidth floats: dtoFloats (each lane rounded to float), hneg, hstore and
// hequalMask (bit l set where lane l of a equals that of b; false for NaN).

#pragma once

#include "vxKernel.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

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
    static void foldPermuteFirstStages (const float* x, int first, int count, float* re, float* im, int n,
                                        const float* twr, const float* twi)
    {
        const int m = log2Of (n);
        const int G = n / W;
        const int blocks = G / W;
        const int restBits = m - 2 * logW;

        for (int c = 0; c < blocks; ++c)
        {
            V vr[W], vi[W];
            bool zero[W];

           #pragma GCC unroll 16
            for (int k = 0; k < W; ++k)
            {
                // 2 W frame elements from here, all inside the samples or all zeros.
                const int at = 2 * (reverseBits (k, logW) * G + W * c) - first;

                zero[k] = ! (at >= 0 && at < count);

                if (! zero[k])
                {
                    Ops::loadDeinterleave (x + at, vr[k], vi[k]);
                }
                else
                {
                    vr[k] = Ops::set1 (0.0f);
                    vi[k] = Ops::set1 (0.0f);
                }
            }

            // The first stage's factor is (1, 0), so a butterfly whose second
            // point is +0 has t = (+0, +0) exactly and leaves a + t, a - t:
            // the same two operations on the same operands.
            if constexpr (W > 1)
            {
                const V z = Ops::set1 (0.0f);

               #pragma GCC unroll 16
                for (int a = 0; a < W; a += 2)
                {
                    if (zero[a + 1])
                    {
                        vr[a + 1] = Ops::sub (vr[a], z);
                        vi[a + 1] = Ops::sub (vi[a], z);
                        vr[a] = Ops::add (vr[a], z);
                        vi[a] = Ops::add (vi[a], z);
                    }
                    else
                    {
                        butterfly (vr[a], vi[a], vr[a + 1], vi[a + 1], Ops::set1 (twr[0]), Ops::set1 (twi[0]));
                    }
                }

                groupStages<2> (vr, vi, twr, twi);
            }
            else
            {
                groupStages<1> (vr, vi, twr, twi);
            }

            // One array at a time, so that the other's registers are free.
            const int column = W * reverseBits (c, restBits);
            Ops::transpose (vr);

           #pragma GCC unroll 16
            for (int t = 0; t < W; ++t)
                Ops::store (re + reverseBits (t, logW) * G + column, vr[t]);

            Ops::transpose (vi);

           #pragma GCC unroll 16
            for (int t = 0; t < W; ++t)
                Ops::store (im + reverseBits (t, logW) * G + column, vi[t]);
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

    /** Three stages at once, spans LE2, 2 LE2 and 4 LE2 (LE2 a multiple of
        W): each group of eight points at distance LE2 takes the first stage's
        four butterflies, the second's four and the third's four, the same
        butterflies as three separate passes. Its sixteen vectors need a
        register file of 32. */
    static void stageTriple (float* re, float* im, int n, int LE2, const float* twr, const float* twi)
    {
        const float* w1r = twr + LE2 - 1;
        const float* w1i = twi + LE2 - 1;
        const float* w2r = twr + 2 * LE2 - 1;
        const float* w2i = twi + 2 * LE2 - 1;
        const float* w3r = twr + 4 * LE2 - 1;
        const float* w3i = twi + 4 * LE2 - 1;

        for (int s = 0; s < n; s += 8 * LE2)
        {
            float* r0 = re + s;
            float* i0 = im + s;

            for (int j = 0; j < LE2; j += W)
            {
                V pr[8], pi[8];

               #pragma GCC unroll 8
                for (int q = 0; q < 8; ++q)
                {
                    pr[q] = Ops::load (r0 + q * LE2 + j);
                    pi[q] = Ops::load (i0 + q * LE2 + j);
                }

                const V u1r = Ops::load (w1r + j), u1i = Ops::load (w1i + j);

               #pragma GCC unroll 8
                for (int q = 0; q < 8; q += 2)
                    butterfly (pr[q], pi[q], pr[q + 1], pi[q + 1], u1r, u1i);

               #pragma GCC unroll 8
                for (int q = 0; q < 8; q += 4)
                {
                    butterfly (pr[q], pi[q], pr[q + 2], pi[q + 2], Ops::load (w2r + j), Ops::load (w2i + j));
                    butterfly (pr[q + 1], pi[q + 1], pr[q + 3], pi[q + 3], Ops::load (w2r + LE2 + j), Ops::load (w2i + LE2 + j));
                }

               #pragma GCC unroll 8
                for (int q = 0; q < 4; ++q)
                    butterfly (pr[q], pi[q], pr[q + 4], pi[q + 4], Ops::load (w3r + q * LE2 + j), Ops::load (w3i + q * LE2 + j));

               #pragma GCC unroll 8
                for (int q = 0; q < 8; ++q)
                {
                    Ops::store (r0 + q * LE2 + j, pr[q]);
                    Ops::store (i0 + q * LE2 + j, pi[q]);
                }
            }
        }
    }

    /** Stages of span W, 2 W, ... up to lastSpan: in threes where the
        registers allow, then in pairs where possible. */
    static void remainingStages (float* re, float* im, int n, int lastSpan, const float* twr, const float* twi)
    {
        int LE2 = W;

        if constexpr (Ops::vectorRegisters >= 32)
            for (; 4 * LE2 <= lastSpan; LE2 *= 8)
                stageTriple (re, im, n, LE2, twr, twi);

        for (; 2 * LE2 <= lastSpan; LE2 *= 4)
            stagePair (re, im, n, LE2, twr, twi);

        if (LE2 <= lastSpan)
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
    // mirrored indices in reversed lane order. When Q is a multiple of W the
    // last vector also takes i = Q, which the loop does not: its lanes write
    // only elements Q, 3Q (both rewritten by the closing assignments, which
    // read the im[Q] saved before) and re[Q], restored after.
    static void split (float* re, float* im, int N)
    {
        const int H = N / 2;
        const int Q = N / 4;
        const V half = Ops::set1 (0.5f);
        const V minusHalf = Ops::set1 (-0.5f);
        const float savedReQ = re[Q];
        const float savedImQ = im[Q];
        const int vectorEnd = (W > 1 && Q % W == 0) ? Q : Q - 1;
        int i = 1;

        for (; i + W - 1 <= vectorEnd; i += W)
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

        re[Q] = savedReQ;
        re[3 * Q] = savedImQ;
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

    //==============================================================================
    // The last stage of the complex transform of H = N/2 points (span Q =
    // N/4), the even/odd split and the last stage of the real transform, in
    // one pass. Butterfly j of the complex stage gives X[j] and X[j + Q];
    // split iteration i reads X[i] and X[H - i] = X[(Q - i) + Q], so it needs
    // butterflies i and Q - i; it gives the real stage's inputs of bins i
    // (even part a, odd part b) and H - i. A step takes the W butterflies
    // from j0 and the W mirrored ones ending at Q - j0, splits both runs of
    // i and hands the four runs of bins (those of H - i descending) to
    // finishRun, one after the other (slots 0 to 3), after startStep has been
    // told their lowest bins. j0 runs from 1 by W up to N/8 - W + 1, so the last
    // step meets i = N/8 (bins N/8 and H - N/8, in slots 0 and 2, 1 and 3)
    // twice, with the same values. Butterfly 0 and the bins 0, Q and H are
    // the caller's (see endBins).
    struct Bins
    {
        int k0;                 // the lowest of W bins
        V ar, ai, br, bi;       // even and odd parts, the inputs of the real stage
        bool descending;        // lane l holds bin k0 + W - 1 - l (else k0 + l)
    };

    /** The same bins in ascending lane order. */
    static Bins ascending (const Bins& b)
    {
        if (! b.descending)
            return b;

        return { b.k0, Ops::reverse (b.ar), Ops::reverse (b.ai), Ops::reverse (b.br), Ops::reverse (b.bi), false };
    }

    template <typename StartStep, typename FinishRun>
    static void splitFromLastComplexStage (const float* re, const float* im, int N, const float* twr, const float* twi,
                                           StartStep&& startStep, FinishRun&& finishRun)
    {
        const int H = N / 2;
        const int Q = N / 4;
        const float* wr = twr + Q - 1;
        const float* wi = twi + Q - 1;

        for (int j0 = 1; j0 + W - 1 <= N / 8; j0 += W)
        {
            const int m0 = Q - j0 - (W - 1);

            V xr = Ops::load (re + j0), xi = Ops::load (im + j0);
            V xqr = Ops::load (re + Q + j0), xqi = Ops::load (im + Q + j0);
            butterfly (xr, xi, xqr, xqi, Ops::load (wr + j0), Ops::load (wi + j0));

            V mr = Ops::load (re + m0), mi = Ops::load (im + m0);
            V mqr = Ops::load (re + Q + m0), mqi = Ops::load (im + Q + m0);
            butterfly (mr, mi, mqr, mqi, Ops::load (wr + m0), Ops::load (wi + m0));

            startStep (j0, H - j0 - (W - 1), m0, H - m0 - (W - 1));

            Bins low, high;
            splitRun (xr, xi, Ops::reverse (mqr), Ops::reverse (mqi), j0, H, low, high);
            finishRun (low, 0);
            finishRun (high, 1);
            splitRun (mr, mi, Ops::reverse (xqr), Ops::reverse (xqi), m0, H, low, high);
            finishRun (low, 2);
            finishRun (high, 3);
        }
    }

    /** Split iterations i = i0 .. i0 + W - 1 with X[i] = (xr, xi) and
        X[H - i] = (yr, yi), the operations of split(): bins i0.. get
        a = (re[i], im[i]), b = (re[H + i], im[H + i]); bins H - i0 - W + 1..
        get a = (re[H - i], im[H - i]), b = (re[N - i], im[N - i]). */
    static void splitRun (V xr, V xi, V yr, V yi, int i0, int H, Bins& low, Bins& high)
    {
        const V half = Ops::set1 (0.5f);
        const V oddRe = Ops::mul (Ops::add (xi, yi), half);
        const V oddIm = Ops::mul (Ops::sub (xr, yr), Ops::set1 (-0.5f));
        const V evenRe = Ops::mul (Ops::add (xr, yr), half);
        const V evenIm = Ops::mul (Ops::sub (xi, yi), half);

        low = { i0, evenRe, evenIm, oddRe, oddIm, false };
        high = { H - i0 - (W - 1), evenRe, Ops::neg (evenIm), oddRe, Ops::neg (oddIm), W > 1 };
    }

    /** Butterfly 0 of the last complex stage and the split's closing
        assignments: the real stage's inputs of bins 0 and Q (both parts
        with imaginary +0), and the rest of bin 0's butterfly, whose
        difference is bin H. */
    struct EndBins
    {
        float a0r, b0r, aQr, bQr;
    };

    static EndBins endBins (const float* re, const float* im, int N, const float* twr, const float* twi)
    {
        const int Q = N / 4;
        float ar = re[0], ai = im[0], br = re[Q], bi = im[Q];
        const float ur = twr[Q - 1], ui = twi[Q - 1];
        const float tr = br * ur - bi * ui;
        const float ti = br * ui + bi * ur;
        br = ar - tr;
        bi = ai - ti;
        ar = ar + tr;
        ai = ai + ti;
        // re[0] = X[0].re, re[H] = X[0].im, re[Q] = X[Q].re, re[3Q] = X[Q].im.
        return { ar, ai, br, bi };
    }

    /** x = (float) ((double) x * (1.0 - (double) product)), as applyGain. */
    static float gained (float x, float product)
    {
        return (float) ((double) x * (1.0 - (double) product));
    }

    static void splitGain (const float* re, const float* im, int N, const float* twr, const float* twi,
                           const float* shape, float depthRatio, int shift, float* r)
    {
        const int H = N / 2;
        const int Q = N / 4;
        const float* wr = twr + H - 1;
        const float* wi = twi + H - 1;
        const V ratio = Ops::set1 (depthRatio);

        splitFromLastComplexStage (re, im, N, twr, twi, [] (int, int, int, int) {}, [&] (const Bins& b, int)
        {
            gainRun (b, N, wr, wi, shape, ratio, shift, r);
        });

        // Bins 0 and H from a = (re[0], +0), b = (re[H], +0); bin Q from
        // a = (re[Q], +0), b = (re[3Q], +0); as lastStageGain().
        const auto e = endBins (re, im, N, twr, twi);
        const auto shapeAt = [&] (int k) { const int index = k + shift; return shape[index >= N ? index - N : index]; };

        for (const int k : { 0, Q })
        {
            const float ar = (k == 0) ? e.a0r : e.aQr, br = (k == 0) ? e.b0r : e.bQr;
            const float ai = 0.0f, bi = 0.0f;
            const float tr = br * wr[k] - bi * wi[k];
            const float ti = br * wi[k] + bi * wr[k];
            const float p = shapeAt (k) * depthRatio;
            const float xr = gained (ar + tr, p), xi = gained (ai + ti, p);
            r[k] = xr + xi;
            r[N - k] = xr + (-xi);

            if (k == 0)
            {
                const float pH = shape[(H + shift) % N] * depthRatio;
                r[H] = gained (ar - tr, pH) + gained (ai - ti, pH);
            }
        }
    }

    /** lastStageGain()'s work for the W bins of a run, in the run's lane
        order: a descending run takes its factors, shapes and first result
        reversed, and stores its mirrored result as it stands. */
    static inline void gainRun (const Bins& b, int N, const float* wr, const float* wi,
                                const float* shape, V ratio, int shift, float* r)
    {
        const auto inOrder = [&] (V v) { return b.descending ? Ops::reverse (v) : v; };
        const int k0 = b.k0;

        const V ur = inOrder (Ops::load (wr + k0)), ui = inOrder (Ops::load (wi + k0));
        const V tr = Ops::sub (Ops::mul (b.br, ur), Ops::mul (b.bi, ui));
        const V ti = Ops::add (Ops::mul (b.br, ui), Ops::mul (b.bi, ur));
        V xr = Ops::add (b.ar, tr);
        V xi = Ops::add (b.ai, ti);

        int index = k0 + shift;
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

        Ops::applyGain (Ops::mul (inOrder (s), ratio), xr, xi);

        const V sum = Ops::add (xr, xi);
        const V difference = Ops::add (xr, Ops::neg (xi));

        if (b.descending)
        {
            Ops::store (r + k0, Ops::reverse (sum));
            Ops::store (r + N - k0 - (W - 1), difference);
        }
        else
        {
            Ops::store (r + k0, sum);
            Ops::store (r + N - k0 - (W - 1), Ops::reverse (difference));
        }
    }

    static void splitOverlapAdd (const float* re, const float* im, int N, const float* twr, const float* twi, float scale,
                                 float* overlap, float* output)
    {
        const int H = N / 2;
        const int Q = N / 4;
        const float* wr = twr + H - 1;
        const float* wi = twi + H - 1;
        const V s = Ops::set1 (scale);

        for (int i = 0; i < Q; i += W)
            Ops::store (output + i, Ops::load (overlap + Q + i));

        // Bin k touches only overlap[k] and overlap[H + k]; a step reads all
        // four runs' old values before it writes, so the bins it meets twice
        // get the same values twice.
        V old[4];

        const auto startStep = [&] (int k0, int k1, int k2, int k3)
        {
            old[0] = Ops::load (overlap + H + k0);
            old[1] = Ops::load (overlap + H + k1);
            old[2] = Ops::load (overlap + H + k2);
            old[3] = Ops::load (overlap + H + k3);
        };

        splitFromLastComplexStage (re, im, N, twr, twi, startStep, [&] (const Bins& run, int slot)
        {
            const Bins b = ascending (run);
            V ar = b.ar, ai = b.ai, br = b.br, bi = b.bi;
            butterfly (ar, ai, br, bi, Ops::load (wr + b.k0), Ops::load (wi + b.k0));
            const V sum = Ops::add (Ops::mul (Ops::add (ar, ai), s), old[slot]);
            Ops::store (overlap + b.k0, sum);
            Ops::store (overlap + H + b.k0, Ops::mul (Ops::add (br, bi), s));

            if (b.k0 < Q)
                Ops::store (output + Q + b.k0, sum);
        });

        const auto e = endBins (re, im, N, twr, twi);

        for (const int k : { 0, Q })
        {
            float ar = (k == 0) ? e.a0r : e.aQr, br = (k == 0) ? e.b0r : e.bQr;
            float ai = 0.0f, bi = 0.0f;
            const float tr = br * wr[k] - bi * wi[k];
            const float ti = br * wi[k] + bi * wr[k];
            br = ar - tr;
            bi = ai - ti;
            ar = ar + tr;
            ai = ai + ti;
            const float sum = (ar + ai) * scale + overlap[H + k];
            overlap[k] = sum;
            overlap[H + k] = (br + bi) * scale;

            if (k < Q)
                output[Q + k] = sum;
        }
    }

    //==============================================================================
    using D = typename Ops::D;
    static constexpr int DW = Ops::dwidth;

    /** The largest table and argument the fast path takes. */
    static constexpr int fastTableMax = 8192;
    static constexpr double fastArgumentMax = 0x1p14;

    /** step rounded toward zero to 53 - bits significant bits, so that its
        products with integers below 2^bits are exact. */
    static double keepLeadingBits (double step, int bits)
    {
        std::uint64_t b;
        std::memcpy (&b, &step, sizeof (b));
        b &= ~((std::uint64_t (1) << bits) - 1u);
        std::memcpy (&step, &b, sizeof (b));
        return step;
    }

    /** See vxKernel::shapeTable. With a_i the arguments, d a step close to
        a_(n-1) / (n-1) whose products i d are exact, and delta_i = a_i - i d
        (exact: the two are within 2^-38 of each other relative to a_i):

            sin(a_i) = sin(i d) cos(delta_i) + cos(i d) sin(delta_i)
                     ~ S_i + C_i delta_i,

        with S_i, C_i = sin, cos (i d) from a rotation recurrence in double
        precision: lane l starts at l d (l rotations by d from (1, 0)) and each
        step rotates by dwidth d, both rotations from the library's cos and
        sin. |delta_i| <= 2^-24.9 for |a_i| <= 2^14 (the a_i grow in magnitude
        with i, so the last is the largest), so dropping delta^2 / 2 and
        delta^3 / 6 costs at most 2^-50.7; each rotation adds at most 2^-50 to
        the error of (C, S) (roundings, and rotation factors within 2^-52 of
        the exact ones). So after j steps y is within E = (dwidth + j + 1)
        2^-50 of sin(a_i).

        The proof: with m = 2^-40 |y| + 4 E, y - m and y + m (even as
        rounded) enclose both sin(a_i) and any sine within 2^-41 |y| of it, the
        library's among them. Rounding to float is monotonic, so when the two
        ends round to the same float (neither is ever near zero, where +0 and
        -0 would compare equal) every value between them, the library's sine
        included, rounds to that float. Otherwise the element takes the
        library's sine itself. */
    static void shapeTable (float* table, float* inverted, int n, double inverseSize, double divisor, double x,
                            double (*exactSine) (double))
    {
        const auto argument = [=] (int i) { return (((double) i * 6.28 * inverseSize) / divisor) * x; };

        const auto exactElement = [=] (int i, double a)
        {
            const float exact = (float) exactSine (a);
            table[i] = exact;
            inverted[i] = -exact;
        };

        const double last = (n >= 2) ? argument (n - 1) : 0.0;

        if (n < 2 || n < DW || n % DW != 0 || n > fastTableMax || ! (std::fabs (last) <= fastArgumentMax))
        {
            for (int i = 0; i < n; ++i)
                exactElement (i, argument (i));

            return;
        }

        int indexBits = 0;

        while ((1 << indexBits) <= n - 1)
            ++indexBits;

        const double step = keepLeadingBits (last / (double) (n - 1), indexBits);
        const double c1 = std::cos (step), s1 = std::sin (step);
        const double cw = std::cos (DW * step), sw = std::sin (DW * step);

        double startC[DW], startS[DW];
        double c = 1.0, s = 0.0;

        for (int l = 0; l < DW; ++l)
        {
            startC[l] = c;
            startS[l] = s;
            const double nextC = c * c1 - s * s1;
            s = s * c1 + c * s1;
            c = nextC;
        }

        D C = Ops::dload (startC), S = Ops::dload (startS);
        const D rotateC = Ops::dset1 (cw), rotateS = Ops::dset1 (sw);
        const D steps = Ops::dset1 (step);
        const D factor = Ops::dset1 (6.28), scale = Ops::dset1 (inverseSize);
        const D div = Ops::dset1 (divisor), gain = Ops::dset1 (x);
        const D relativeMargin = Ops::dset1 (0x1p-40);
        const D absoluteMargin = Ops::dset1 ((double) (DW + n / DW + 1) * 0x1p-48);
        constexpr unsigned allLanes = (1u << DW) - 1u;

        for (int i = 0; i < n; i += DW)
        {
            const D index = Ops::dindex (i);
            const D a = Ops::dmul (Ops::ddiv (Ops::dmul (Ops::dmul (index, factor), scale), div), gain);
            const D delta = Ops::dsub (a, Ops::dmul (index, steps));
            const D y = Ops::dadd (S, Ops::dmul (C, delta));

            const D m = Ops::dadd (Ops::dmul (Ops::dabs (y), relativeMargin), absoluteMargin);
            const unsigned proven = Ops::hequalMask (Ops::dtoFloats (Ops::dsub (y, m)), Ops::dtoFloats (Ops::dadd (y, m)));
            const auto rounded = Ops::dtoFloats (y);
            Ops::hstore (table + i, rounded);
            Ops::hstore (inverted + i, Ops::hneg (rounded));

            if (proven != allLanes)
            {
                double args[DW];
                Ops::dstore (args, a);

                for (int l = 0; l < DW; ++l)
                    if ((proven >> l & 1u) == 0)
                        exactElement (i + l, args[l]);
            }

            const D nextC = Ops::dsub (Ops::dmul (C, rotateC), Ops::dmul (S, rotateS));
            S = Ops::dadd (Ops::dmul (S, rotateC), Ops::dmul (C, rotateS));
            C = nextC;
        }
    }

    static const vxKernel& table (const char* name)
    {
        static const vxKernel kernel { name, W, foldPermuteFirstStages, stage, remainingStages, split, lastStageGain, lastStageScale,
                                       splitGain, splitOverlapAdd, shapeTable };
        return kernel;
    }
};
}
