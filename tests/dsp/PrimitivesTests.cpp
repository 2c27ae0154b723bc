/*
 * Pins the results of the scalar helpers in vxPrimitives to fixed figures: waveforms, phase
 * accumulators and wrapping, clamps, smoothing, interpolation and cross-fades, the random state,
 * latches and delays, pan and balance, and unit conversions. One table drives most of it. Each row
 * names a call, evaluates it through a lambda on its own local state, and compares the result with
 * an expected double at a tolerance. Two further tests cover the sign of zero and NaN through
 * vxabs, and that vxPhase's return value equals the phase it stores.
 */
#include "vxPrimitives.h"
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace
{
    // One table row. The name is streamed into the failure message, so a failing row can be
    // identified among the many.
    struct Fact
    {
        std::string what;
        // Returns double, so float and int results both widen exactly for comparison.
        std::function<double()> compute;
        double expected;
        // Exact rows rely on the expected value being built with the same float operations the
        // helper should perform.
        double tolerance; // 0: exact
    };
}

// The waveform rows take the phase in cycles. vxSine gives 0.99999905 at 0 and exactly 0 at 0.25,
// and tracks cos(2π·0.125) only within 5e-3. vxCos takes radians and is checked against std::cos.
// vxTri peaks at 0.25, while vxTriangle reaches 1 at phase 0. vxWarp must match tan(π·1000/44100)
// within 1e-5.
TEST (Primitives, Figures)
{
    // Used by the vxClipMin row, which expects the bound 0.3 back for NaN input. The vxclipF rows
    // clamp 30000 to 44100/2.125 and 0.5 to 44100/24576, and leave 440 as it is.
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // Phase rows: 0.4 advanced by 0.3 per unit rate wraps to 0.3+0.4−1. A negative frequency
    // returns the phase 0.2 unchanged, and 30000 Hz at 44100 returns 0.5. vxWrapper(0.5) keeps 0.5
    // while vxWrap(0.5) gives −0.5. vxRound sends 2.5 to 3, −2.5 to −2 and −1.7 to −1. Random:
    // from state 1 the new state is 1·1103515245+12345 = 1103527590. The wrap row computes its
    // expected state in unsigned arithmetic, then converts it to int. vxBalance's centre row packs
    // both channels into one figure: 1 + 10·2 = 21.
    const Fact facts[] = {
        // Waveforms
        { "vxSine(0)",      [] { return vxSine (0.0f); },   0.99999905, 1.0e-8 },
        { "vxSine(0.25)",   [] { return vxSine (0.25f); },  0.0, 0.0 },
        { "vxSine(-0.5)",   [] { return vxSine (-0.5f); },  -0.99999905, 1.0e-8 },
        { "vxSine(0.125)",  [] { return vxSine (0.125f); }, std::cos (2.0 * M_PI * 0.125), 5.0e-3 },
        { "vxCos(0)",       [] { return vxCos (0.0f); },    1.0, 0.0 },
        { "vxCos(1)",       [] { return vxCos (1.0f); },    std::cos (1.0), 1.0e-4 },
        { "vxCos(pi)",      [] { return vxCos (3.14159265f); }, -1.0, 2.0e-4 },
        { "vxTri(0.25)",    [] { return vxTri (0.25f); },   1.0, 0.0 },
        { "vxTri(0.5)",     [] { return vxTri (0.5f); },    0.0, 0.0 },
        { "vxTri(-0.25)",   [] { return vxTri (-0.25f); },  -1.0, 0.0 },
        { "vxTriangle(0)",  [] { return vxTriangle (0.0f); },  1.0, 0.0 },
        { "vxTriangle(-0.5)", [] { return vxTriangle (-0.5f); }, -1.0, 0.0 },
        { "vxPar(0.25)",    [] { return vxPar (0.25f); },   1.0, 0.0 },
        { "vxPar(-0.25)",   [] { return vxPar (-0.25f); },  -1.0, 0.0 },
        { "vxTan(0.1)",     [] { return vxTan (0.1f); },    std::tan (0.1), 1.0e-6 },
        { "vxWarp(1000, 44100)", [] { return vxWarp (1000.0f, 44100.0f); }, std::tan (M_PI * 1000.0 / 44100.0), 1.0e-5 },
        // Phases and wrapping
        { "vxPhase 0.3 from 0.4", [] { float p = 0.4f; vxPhase (0.3f, 1.0f, &p); return p; }, (double) (0.3f + 0.4f - 1.0f), 0.0 },
        { "vxPhase negative freq", [] { float p = 0.2f; return vxPhase (-5.0f, 44100.0f, &p); }, (double) 0.2f, 0.0 },
        { "vxPhase above rate/2", [] { float p = 0.0f; return vxPhase (30000.0f, 44100.0f, &p); }, 0.5, 0.0 },
        { "vxWrapper(0.75)", [] { return vxWrapper (0.75f); }, -0.25, 0.0 },
        { "vxWrapper(0.5)",  [] { return vxWrapper (0.5f); },  0.5, 0.0 },
        { "vxWrap(0.5)",     [] { return vxWrap (0.5f); },     -0.5, 0.0 },
        { "vxWrap(-0.5)",    [] { return vxWrap (-0.5f); },    0.5, 0.0 },
        { "vxWrap(2.25)",    [] { return vxWrap (2.25f); },    0.25, 0.0 },
        { "vxPhase2 wraps",  [] { float p = 0.45f, inc = 0.0f; return vxPhase2 (0.1f, 1.0f, &p, &inc); }, (double) ((0.45f + 0.1f) - 1.0f), 0.0 },
        { "vxPhase2 stores phase + 1e-13", [] { float p = 0.0f, inc = 0.0f; vxPhase2 (0.25f, 1.0f, &p, &inc); return p; }, (double) (0.25f + 1e-13f), 0.0 },
        { "vxPhase2 stores inc", [] { float p = 0.0f, inc = 0.0f; vxPhase2 (441.0f, 44100.0f, &p, &inc); return inc; }, (double) (float) (441.0 / 44100.0), 0.0 },
        { "vxRound(2.5)",    [] { return vxRound (2.5f); },    3.0, 0.0 },
        { "vxRound(-2.5)",   [] { return vxRound (-2.5f); },   -2.0, 0.0 },
        { "vxRound(-1.7)",   [] { return vxRound (-1.7f); },   -1.0, 0.0 },
        // Clamps
        { "vxClipMinMax(0, 1, 1.5)", [] { return vxClipMinMax (0.0f, 1.0f, 1.5f); }, 1.0, 0.0 },
        { "vxClipMinMax(0, 1, -2)",  [] { return vxClipMinMax (0.0f, 1.0f, -2.0f); }, 0.0, 0.0 },
        { "vxClipMin(NaN, 0.3)", [nan] { return vxClipMin (nan, 0.3f); }, (double) 0.3f, 0.0 },
        { "vxclipF high",    [] { return vxclipF (30000.0f, 44100.0f); }, (double) (44100.0f / 2.125f), 0.0 },
        { "vxclipF low",     [] { return vxclipF (0.5f, 44100.0f); },     (double) (44100.0f / 24576.0f), 0.0 },
        { "vxclipF inside",  [] { return vxclipF (440.0f, 44100.0f); },   440.0, 0.0 },
        { "vxVarCalc 0..1",  [] { return vxVarCalc (0.5f, 2.0f, 0.5f); }, 1.0, 0.0 },
        { "vxVarCalc 0..max", [] { return vxVarCalc (-3.0f, 1.0f, 1.0f, 4.0f); }, 0.0, 0.0 },
        { "vxVarCalc min..max", [] { return vxVarCalc (0.0f, 1.0f, 0.1f, 4.0f, 0.25f); }, 0.25, 0.0 },
        { "vxVarCalc max",   [] { return vxVarCalc (3.0f, 2.0f, 1.0f, 4.0f); }, 4.0, 0.0 },
        // Filters, smoothing, interpolation, cross-fades
        { "vxSmooth below one sample", [] { float s = 0.0f; return vxSmooth (1.0f, 0.1f, 1.0f, &s); }, (double) 0.693147f, 0.0 },
        { "vxSmooth 100 samples", [] { float s = 1.0f; return vxSmooth (0.0f, 1.0f, 100.0f, &s); }, (double) (1.0f - 0.693147f / 100.0f), 0.0 },
        { "vxBiLinI y",      [] { float y = 2.0f, x = 3.0f; return vxBiLinI (1.0f, 0.5f, 0.25f, 0.125f, &y, &x); }, 0.25 + 1.0 + 0.375, 0.0 },
        { "vxBiLinI stores x", [] { float y = 0.0f, x = 0.0f; vxBiLinI (7.0f, 0.5f, 0.25f, 0.125f, &y, &x); return x; }, 7.0, 0.0 },
        { "vxInterpol4p t=0", [] { return vxInterpol4p (0.0f, 1.0f, 2.0f, 4.0f, 8.0f); }, 2.0, 0.0 },
        { "vxInterpol4p t=1", [] { return vxInterpol4p (1.0f, 1.0f, 2.0f, 4.0f, 8.0f); }, 4.0, 1.0e-6 },
        { "vxInterpol4p line", [] { return vxInterpol4p (0.5f, 0.0f, 1.0f, 2.0f, 3.0f); }, 1.5, 1.0e-6 },
        { "vxXFadeLin mid",  [] { return vxXFadeLin (2.0f, 4.0f, 0.5f); }, 3.0, 0.0 },
        { "vxXFadePar t=0",  [] { return vxXFadePar (2.0f, 4.0f, 0.0f); }, 2.0, 0.0 },
        { "vxXFadePar t=1",  [] { return vxXFadePar (2.0f, 4.0f, 1.0f); }, 4.0, 0.0 },
        { "vxXFadePar t=0.5", [] { return vxXFadePar (1.0f, 1.0f, 0.5f); }, 1.5, 0.0 },
        // Random
        { "vxRand new state", [] { int s = 1; vxRand (0.0f, 1.0f, &s); return s; }, 1103527590.0, 0.0 },
        { "vxRand value",    [] { int s = 1; return vxRand (2.0f, 4.0f, &s); }, (double) (float) (2.0 + (1103527590.0 * 4.6567e-10) * 2.0), 0.0 },
        { "vxRand wraps",    [] { int s = 2147483647; vxRand (0.0f, 1.0f, &s); return s; }, (double) (int) (2147483647u * 1103515245u + 12345u), 0.0 },
        { "vxSRand",         [] { int s = 0; vxSRand (-77, &s); return s; }, -77.0, 0.0 },
        // Hold and delay
        { "vxLatch closed returns held", [] { float held = 0.5f; return vxLatch (9.0f, false, &held); }, 0.5, 0.0 },
        { "vxLatch closed keeps held",   [] { float held = 0.5f; vxLatch (9.0f, false, &held); return held; }, 0.5, 0.0 },
        { "vxLatch open",    [] { float held = 0.5f; vxLatch (9.0f, true, &held); return held; }, 9.0, 0.0 },
        { "vxZDNC first",    [] { float z = 0.0f; return vxZDNC (0.0f, &z); }, 0.0, 0.0 },
        { "vxZDNC second",   [] { float z = 0.0f; vxZDNC (0.0f, &z); return vxZDNC (0.0f, &z); }, (double) 1e-13f, 0.0 },
        { "vxZNDNC",         [] { float z = 0.0f; vxZNDNC (3.0f, &z); return vxZNDNC (0.0f, &z); }, 3.0, 0.0 },
        // Pan and balance
        { "vxPan left",      [] { float o[2]; vxPan (2.0f, o, 0.25f); return o[0]; }, 1.5, 0.0 },
        { "vxPan right",     [] { float o[2]; vxPan (2.0f, o, 0.25f); return o[1]; }, 0.5, 0.0 },
        { "vxPanStereo centre L", [] { float i[] = { 1.0f, 2.0f }, o[2]; vxPanStereo (i, o, 0.5f); return o[0]; }, 1.0, 0.0 },
        { "vxPanStereo centre R", [] { float i[] = { 1.0f, 2.0f }, o[2]; vxPanStereo (i, o, 0.5f); return o[1]; }, 2.0, 0.0 },
        { "vxPanStereo full left L", [] { float i[] = { 1.0f, 2.0f }, o[2]; vxPanStereo (i, o, 0.0f); return o[0]; }, 3.0, 0.0 },
        { "vxPanStereo full left R", [] { float i[] = { 1.0f, 2.0f }, o[2]; vxPanStereo (i, o, 0.0f); return o[1]; }, 0.0, 0.0 },
        { "vxPanStereo full right L", [] { float i[] = { 1.0f, 2.0f }, o[2]; vxPanStereo (i, o, 1.0f); return o[0]; }, 0.0, 0.0 },
        { "vxPanStereo full right R", [] { float i[] = { 1.0f, 2.0f }, o[2]; vxPanStereo (i, o, 1.0f); return o[1]; }, 3.0, 0.0 },
        { "vxBalance left",  [] { float p[] = { 1.0f, 2.0f }; vxBalance (p, 0.25f); return p[1]; }, 1.0, 0.0 },
        { "vxBalance right", [] { float p[] = { 1.0f, 2.0f }; vxBalance (p, 0.75f); return p[0]; }, 0.5, 0.0 },
        { "vxBalance centre", [] { float p[] = { 1.0f, 2.0f }; vxBalance (p, 0.5f); return p[0] + 10.0f * p[1]; }, 21.0, 0.0 },
        // Conversions
        { "vxDP2FF(12)",     [] { return vxDP2FF (12.0f); }, (double) (float) std::pow ((double) 1.05946f, 12.0), 0.0 },
        { "vxDB2AF(2)",      [] { return vxDB2AF (2.0f); },  (double) (float) ((double) 1.2202f * (double) 1.2202f), 0.0 },
        { "vxP2F(0)",        [] { return vxP2F (0.0f); },    (double) 8.17742f, 0.0 },
        { "vxP2F(69)",       [] { return vxP2F (69.0f); },   440.0, 0.05 },
        { "vxP2T(69)",       [] { return vxP2T (69.0f); },   1.0 / 440.0, 1.0e-7 },
        { "vxF2P(440)",      [] { return vxF2P (440.0f); },  69.0, 1.0e-3 },
        { "vxabs(-0.5)",     [] { return vxabs (-0.5f); },   0.5, 0.0 },
    };

    // EXPECT rather than ASSERT lets every row run, so one check reports all the rows that fail.
    for (const auto& fact : facts)
    {
        // Each lambda builds its state afresh, so rows do not depend on one another or on their
        // order.
        const double value = fact.compute();

        // A zero tolerance demands bit-for-bit agreement: a result off by one float ulp fails.
        if (fact.tolerance == 0.0)
            EXPECT_EQ (value, fact.expected) << fact.what;
        else
            EXPECT_NEAR (value, fact.expected, fact.tolerance) << fact.what;
    }
}

TEST (Primitives, AbsKeepsNegativeZeroAndNaN)
{
    // vxabs must leave −0.0 with its sign bit set and pass NaN through as NaN, not return +0 or a
    // number.
    EXPECT_TRUE (std::signbit (vxabs (-0.0f)));
    EXPECT_TRUE (std::isnan (vxabs (std::numeric_limits<float>::quiet_NaN())));
}

TEST (Primitives, PhaseStoresWhatItReturns)
{
    float phase = 0.4f;
    // Starting from 0.4 and adding 0.3 wraps past 1, so both the stored phase and the returned
    // value must be about −0.3.
    const float p = vxPhase (0.3f, 1.0f, &phase);
    EXPECT_EQ (p, phase);
    EXPECT_NEAR (p, -0.3f, 1.0e-6f);
}
