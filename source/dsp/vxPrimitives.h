#pragma once

/**
    Per-sample signal primitives.

    Phases are in cycles (one period is -0.5..0.5, or 0..1 wrapped), except for
    vxCos() and vxTan(), which take radians. None keeps state of its own: where
    a primitive needs memory (a phase, a filter's previous values, a random
    state, a held value) the caller owns it and passes a pointer.

    Precision: everything is single precision in the order written, except the
    steps marked "double", which are evaluated in double precision from the
    single-precision operands and rounded back to float where the comment says.
*/

/** |x|: x < 0 ? -x : x (-0 and NaN come back unchanged). */
float vxabs (float x);

/** x > 0.5 ? x - 1 : x. */
float vxWrapper (float x);

/** Phase accumulator: inc = double(freq * (1 / rate)) clamped to 0..0.5;
    p = inc + *phase, wrapped once above 0.5. Stores and returns p. */
float vxPhase (float freq, float rate, float* phase);

/** cos(2 pi p) for p in -0.5..0.5, by a fifth-order polynomial in y = 0.25 - |p|. */
float vxSine (float p);

/** cos(x) for |x| <= pi, x in radians, by a polynomial in x^2. */
float vxCos (float x);

/** double(1 - 4|p|): 1 at 0, -1 at +-0.5. */
float vxTriangle (float p);

/** tan(x) for small x in radians: x + x^3/3 + 2x^5/15. */
float vxTan (float x);

/** Keeps a frequency between rate / 24576 and rate / 2.125. */
float vxclipF (float freq, float rate);

/** tan(pi * freq / rate), the pre-warped frequency of the bilinear transform
    (3.14159 for pi, and the vxTan() polynomial). */
float vxWarp (float freq, float rate);

/** First-order section y[n] = b x[n] + c x[n-1] + a y[n-1], evaluated as
    (b x + a y[n-1]) + c x[n-1]. Stores x and y. */
float vxBiLinI (float x, float a, float b, float c, float* yPrev, float* xPrev);

/** One-pole smoother; the coefficient is ln 2 over the time in samples (at
    least 1). Stores and returns the new value. */
float vxSmooth (float target, float time, float rate, float* state);

/** 4-point third-order Hermite interpolation between y0 (t = 0) and y1 (t = 1). */
float vxInterpol4p (float t, float ym1, float y0, float y1, float y2);

/** sin(2 pi p) for p in -0.5..0.5, parabolic: 8p - 16p|p|. */
float vxPar (float p);

/** a (1 - t^2) + b (2t - t^2). */
float vxXFadePar (float a, float b, float t);

/** a (1 - t) + b t. */
float vxXFadeLin (float a, float b, float t);

/** b c + a, clamped to 0..1. */
float vxVarCalc (float a, float b, float c);

/** b c + a, clamped to 0..max. */
float vxVarCalc (float a, float b, float c, float max);

/** b c + a, clamped to min..max. */
float vxVarCalc (float a, float b, float c, float max, float min);

/** Linear congruential random value between lo - (hi - lo) and hi; advances *state. */
float vxRand (float lo, float hi, int* state);

/** Seeds a vxRand() state. */
void vxSRand (int seed, int* state);

/** Sample and hold: with the gate open stores and returns x, else returns *held. */
float vxLatch (float x, bool gate, float* held);

/** x > min ? x : min (min also for NaN). */
float vxClipMin (float x, float min);

/** x clamped to min..max; the value to clip is the last argument. */
float vxClipMinMax (float min, float max, float x);

/** One-sample delay with a 1e-13 offset against denormals: returns the old *z. */
float vxZDNC (float x, float* z);

/** One-sample delay without offset: returns the old *z. */
float vxZNDNC (float x, float* z);

/** Linear pan of a mono sample into out[0], out[1]. */
void vxPan (float x, float* out, float pan);

/** Pans a stereo pair: pan below 0.5 moves the right channel into the left,
    above 0.5 the left into the right; 0.5 passes it unchanged. in and out are
    separate pairs. */
void vxPanStereo (const float* in, float* out, float pan);

/** Balance in place: below 0.5 attenuates the right sample, above 0.5 the left. */
void vxBalance (float* pair, float bal);

/** Triangle on a phase in cycles: 0 at 0, 1 at 0.25, -1 at -0.25, 0 at +-0.5. */
float vxTri (float p);

/** x + 0.5 truncated toward zero (-2.5 gives -2). */
int vxRound (float x);

/** x - roundf(x): the fractional part in -0.5..0.5, halves rounded away from zero. */
float vxWrap (float x);

/** Phase accumulator wrapped to -0.5..0.5; stores the increment, and the
    phase plus a 1e-13 offset against denormals. */
float vxPhase2 (float freq, float rate, float* phase, float* inc);

/** Semitones to a frequency factor: 1.05946^semitones. */
float vxDP2FF (float semitones);

/** 1.2202^x (base 1.2202, not 1.12202). */
float vxDB2AF (float x);

/** Note number to hertz: 8.17742 * 1.05946^pitch (0 is 8.17742 Hz). */
float vxP2F (float pitch);

/** Note number to the period in seconds of its frequency. */
float vxP2T (float pitch);

/** Hertz to note number, the inverse of vxP2F() within the constants' precision. */
float vxF2P (float freq);
