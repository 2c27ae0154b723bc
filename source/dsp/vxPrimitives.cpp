/*
 * Implements the declarations of vxPrimitives.h as free functions that call only each other and
 * <cmath>: vxSine builds on vxabs, and vxP2T divides by vxP2F. Each stateful primitive reads the
 * caller's variable, computes, and writes the variable back before returning, so one call advances
 * that state by one sample.
 */
#include "vxPrimitives.h"

#include <cmath>

// Casts to double mark the steps evaluated in double precision; the cast back
// to float is where such a step is rounded.

float vxabs (float x)
{
    return x < 0.0f ? -x : x;
}

float vxWrapper (float x)
{
    return x > 0.5f ? x - 1.0f : x;
}

float vxPhase (float freq, float rate, float* phase)
{
    // e.g. 440 Hz at 44100 gives about 0.009977 cycles per sample.
    float inc = (float) ((double) freq * (1.0 / (double) rate));

    if (inc < 0.0f)
        inc = 0.0f;
    else if (inc > 0.5f)
        inc = 0.5f;

    float p = inc + *phase;

    // Wraps once: a phase of 0.49 plus 0.02 gives -0.49, while a phase already below -0.5 is not
    // raised.
    if (p > 0.5f)
        p = p - 1.0f;

    *phase = p;
    return p;
}

float vxSine (float p)
{
    // y = 0.25 - |p|; cos(2 pi p) ~ 6.25488 y - 41.1555 y^3 + 81.2377 y^5
    const float y = 0.25f - vxabs (p);
    const float y2 = y * y;
    const float y3 = y * y2;
    const float y5 = y3 * y2;
    // At p = 0, y = 0.25 and the three terms sum to about 1.00000; at p = 0.25, y = 0 and the
    // result is 0.
    return (float) (6.25488 * (double) y) + ((float) (81.2377 * (double) y5) + (float) (-41.1555 * (double) y3));
}

float vxCos (float x)
{
    // cos(x) ~ 1 + s (-0.499923 + s (0.0416666 + s (-0.00138884 + s (2.47609e-5 - 2.605e-7 s)))), s = x^2
    const float s = x * x;
    float c = (float) (-2.605e-7 * (double) s + 2.47609e-5);
    c = (float) ((double) (c * s) - 0.00138884);
    c = (float) ((double) (c * s) + 0.0416666);
    c = (float) ((double) (c * s) - 0.499923);
    return s * c + 1.0f;
}

float vxTriangle (float p)
{
    return (float) (1.0 - 4.0 * std::fabs ((double) p));
}

float vxTan (float x)
{
    const float s = x * x;
    const float x3 = s * x;
    const float x5 = x3 * s;
    return x + ((float) (0.133333 * (double) x5) + (float) (0.3333333 * (double) x3));
}

float vxclipF (float freq, float rate)
{
    // At 44100 Hz the range is about 1.794 to 20752.9; a NaN freq fails both tests and is returned
    // as it is.
    const float hi = rate / 2.125f;

    if (freq > hi)
        return hi;

    const float lo = rate / 24576.0f;
    return lo > freq ? lo : freq;
}

float vxWarp (float freq, float rate)
{
    const float w = (float) ((double) freq * (3.14159 / (double) rate));
    const float w2 = w * w;
    const float w3 = w2 * w;
    const float w5 = w3 * w2;
    return w + ((float) (0.133333 * (double) w5) + (float) (0.3333333 * (double) w3));
}

float vxBiLinI (float x, float a, float b, float c, float* yPrev, float* xPrev)
{
    const float y = (b * x + a * (*yPrev)) + c * (*xPrev);
    *xPrev = x;
    *yPrev = y;
    return y;
}

float vxSmooth (float target, float time, float rate, float* state)
{
    // e.g. 0.01 s at 44100 gives d = 441 and k about 0.00157; any d below 1 gives k = ln 2.
    float d = time * rate;

    if (1.0f > d)
        d = 1.0f;

    const float k = 0.693147f / d;
    const float y = *state + k * (target - *state);
    *state = y;
    return y;
}

float vxInterpol4p (float t, float ym1, float y0, float y1, float y2)
{
    const float c = (y1 - ym1) * 0.5f;
    const float v = y0 - y1;
    const float w = c + v;
    const float a = (float) (((double) y2 - (double) y0) * 0.5 + (double) w) + v;
    const float b = w + a;
    // At t = 1, a - b + c + y0 reduces to y0 - v, which is y1.
    return ((a * t - b) * t + c) * t + y0;
}

float vxPar (float p)
{
    // p = 0.25 gives (-4 + 8) * 0.25 = 1; p = 0.5 gives 0.
    return (float) ((-16.0 * std::fabs ((double) p) + 8.0) * (double) p);
}

float vxXFadePar (float a, float b, float t)
{
    const float u = 1.0f - t;
    // At t = 0.5 both gains are 0.75, so equal inputs come out 1.5 times as large at the midpoint.
    const float ga = (float) ((2.0 - (double) u) * (double) u);
    const float gb = (float) ((2.0 - (double) t) * (double) t);
    return gb * b + ga * a;
}

float vxXFadeLin (float a, float b, float t)
{
    return (float) ((double) a * (1.0 - (double) t)) + b * t;
}

float vxVarCalc (float a, float b, float c)
{
    const float v = b * c + a;
    return v < 0.0f ? 0.0f : (1.0f < v ? 1.0f : v);
}

float vxVarCalc (float a, float b, float c, float max)
{
    const float v = b * c + a;
    return v < 0.0f ? 0.0f : (max < v ? max : v);
}

float vxVarCalc (float a, float b, float c, float max, float min)
{
    const float v = b * c + a;
    // max is passed before min; min is tested first, so it wins when min > max.
    return min > v ? min : (max < v ? max : v);
}

float vxRand (float lo, float hi, int* state)
{
    // s = state * 1103515245 + 12345 with 32-bit wrap-around (done unsigned,
    // where wrapping is defined, then read back as two's complement).
    const unsigned int next = (unsigned int) *state * 1103515245u + 12345u;
    // e.g. a state of 0 becomes 12345; products that wrap past INT_MAX read back negative.
    const int s = (int) next;
    *state = s;
    const float range = hi - lo;
    // s spans the int range, so s * 4.6567e-10 stays within about -1..1 before it scales the
    // range.
    return (float) ((double) lo + ((double) s * 4.6567e-10) * (double) range);
}

void vxSRand (int seed, int* state)
{
    *state = seed;
}

float vxLatch (float x, bool gate, float* held)
{
    if (gate)
    {
        *held = x;
        return x;
    }

    return *held;
}

float vxClipMin (float x, float min)
{
    return x > min ? x : min;
}

float vxClipMinMax (float min, float max, float x)
{
    return min > x ? min : (max < x ? max : x);
}

float vxZDNC (float x, float* z)
{
    const float old = *z;
    *z = x + 1e-13f;
    return old;
}

float vxZNDNC (float x, float* z)
{
    const float old = *z;
    *z = x;
    return old;
}

void vxPan (float x, float* out, float pan)
{
    out[0] = (float) ((double) x * (1.0 - (double) pan));
    out[1] = x * pan;
}

void vxPanStereo (const float* in, float* out, float pan)
{
    const float p = (float) (2.0 * (double) pan - 1.0);

    if (p <= 0.0f)
    {
        out[0] = in[0] - in[1] * p;
        out[1] = (float) (((double) p + 1.0) * (double) in[1]);
    }
    else
    {
        out[0] = (float) ((double) in[0] * (1.0 - (double) p));
        out[1] = p * in[0] + in[1];
    }
}

void vxBalance (float* pair, float bal)
{
    const float p = (float) (2.0 * (double) bal - 1.0);

    if (p < 0.0f)
        pair[1] = (float) (((double) p + 1.0) * (double) pair[1]);
    else if (p > 0.0f)
        pair[0] = (float) ((1.0 - (double) p) * (double) pair[0]);
}

float vxTri (float p)
{
    const float y = p > 0.25f ? 0.5f - p : (p < -0.25f ? -0.5f - p : p);
    return 4.0f * y;
}

int vxRound (float x)
{
    // Truncation makes negatives round up: -0.7 gives (int) -0.2, which is 0.
    return (int) (x + 0.5f);
}

float vxWrap (float x)
{
    // e.g. 2.3 gives 0.3, and 0.5 gives -0.5.
    return x - std::round (x);
}

float vxPhase2 (float freq, float rate, float* phase, float* inc)
{
    // Unlike vxPhase, the increment is not clamped; std::round wraps any sum.
    const float i = (float) ((double) freq * (1.0 / (double) rate));
    float p = *phase + i;
    p = p - std::round (p);
    *inc = i;
    *phase = p + 1e-13f;
    // The returned phase lacks the 1e-13 offset that the stored one carries.
    return p;
}

float vxDP2FF (float semitones)
{
    // The float constant is widened to double with its float rounding kept; 12 semitones give
    // about 2.
    return (float) std::pow ((double) 1.05946f, (double) semitones);
}

float vxDB2AF (float x)
{
    return (float) std::pow ((double) 1.2202f, (double) x);
}

float vxP2F (float pitch)
{
    // Pitch 69 gives about 440 Hz.
    return (float) (std::pow ((double) 1.05946f, (double) pitch) * 8.17742);
}

float vxP2T (float pitch)
{
    return 1.0f / vxP2F (pitch);
}

float vxF2P (float freq)
{
    // 0.122288 is about 1 / 8.17742 and 17.3132159 about 1 / ln 1.05946, so 440 Hz gives about 69;
    // a freq of 0 gives -infinity.
    return (float) (std::log ((double) freq * 0.122288) * 17.3132159);
}
