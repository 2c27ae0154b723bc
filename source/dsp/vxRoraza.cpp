#include "vxRoraza.h"
#include "vxDispatch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace
{
    /** A non-negative period from a computed value: truncation toward zero,
        saturated into the 64-bit unsigned range so that no value a host can
        send (NaN, infinities, negative or tiny settings) reaches an undefined
        float-to-integer conversion. NaN and negative values count as 0. */
    std::uint64_t saturatingPeriod (double value)
    {
        if (! (value > 0.0))
            return 0;

        // 2^64 is exactly representable; anything at or above it saturates.
        if (value >= 18446744073709551616.0)
            return std::numeric_limits<std::uint64_t>::max();

        return (std::uint64_t) value;
    }

   #ifdef _WIN32
    /** sin(a) for the Windows build. MinGW-w64's sin is the x87 fsin
        instruction, whose reduction by a 66-bit pi loses relative accuracy
        near multiples of pi (errors up to 1.4e-10 relative measured on the
        engine's arguments, where glibc's stays within half an ulp), and a few
        shape elements then rounded to another float than on Linux. Here the
        argument is reduced by pi/2 in three parts, each product exact, to
        y0 + y1 with |y0| <= pi/4 (good to 151 bits in the worst case), and
        only the sine or cosine of y0 is left to the x87 unit, which needs no
        reduction there and is accurate to its 64 bits; the result has
        glibc's accuracy up to a few thousandths of an ulp. No x87 arithmetic
        is used (a host may run with 53-bit x87 precision): the long doubles
        are only rounded to doubles, and P - hi below is exact. */
    double accurateSine (double a)
    {
        if (! (std::fabs (a) < 0x1p20) || std::fabs (a) < 0x1p-26)
            return std::fabs (a) < 0x1p-26 ? a : std::sin (a);

        constexpr double twoOverPi = 0x1.45f306dc9c883p-1;
        constexpr double pio2_1 = 0x1.921fb544p+0,   pio2_1t = 0x1.0b4611a626331p-34;
        constexpr double pio2_2 = 0x1.0b4611a6p-34,  pio2_2t = 0x1.3198a2e037073p-69;
        constexpr double pio2_3 = 0x1.3198a2ep-69,   pio2_3t = 0x1.b839a252049c1p-104;

        const double fn = std::rint (a * twoOverPi);
        const int quadrant = (int) fn & 3;
        double r = a - fn * pio2_1;
        double w = fn * pio2_1t;
        double y0 = r - w;

        if (std::ilogb (a) - std::ilogb (y0) > 16)
        {
            const double t = r;
            w = fn * pio2_2;
            r = t - w;
            w = fn * pio2_2t - ((t - r) - w);
            y0 = r - w;

            if (std::ilogb (a) - std::ilogb (y0) > 49)
            {
                const double t2 = r;
                w = fn * pio2_3;
                r = t2 - w;
                w = fn * pio2_3t - ((t2 - r) - w);
                y0 = r - w;
            }
        }

        const double y1 = (r - y0) - w;
        const long double s = sinl ((long double) y0), c = cosl ((long double) y0);

        // sin(y0 + y1) = sin y0 + y1 cos y0, cos(y0 + y1) = cos y0 - y1 sin y0.
        const long double p = (quadrant & 1) == 0 ? s : c;
        const double correction = (quadrant & 1) == 0 ? (double) c * y1 : -(double) s * y1;
        const double hi = (double) p;
        const double lo = (double) (p - (long double) hi);
        const double result = hi + (lo + correction);
        return quadrant >= 2 ? -result : result;
    }
   #endif

    /** The reference of every shape element: the double-precision sine of
        the C library (glibc's on Linux), or one as accurate on Windows. */
    double librarySine (double a)
    {
       #ifdef _WIN32
        return accurateSine (a);
       #else
        return std::sin (a);
       #endif
    }

    std::uint32_t bitsOf (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }
}

vxRoraza::vxRoraza (int fftSizeToUse, int blockSizeToUse, std::uint64_t initialSweepPeriod, float rate)
    : kernel (&vxdsp::kernelFor (vxdsp::selectedIsa())),
      strLeft (std::make_unique<vxSTR> (fftSizeToUse, blockSizeToUse, fftSizeToUse - blockSizeToUse)),
      strRight (std::make_unique<vxSTR> (fftSizeToUse, blockSizeToUse, fftSizeToUse - blockSizeToUse)),
      shape (new float[(size_t) fftSizeToUse]()),
      shapeInverted (new float[(size_t) fftSizeToUse]()),
      shape2 (new float[(size_t) fftSizeToUse]()),
      shape2Inverted (new float[(size_t) fftSizeToUse]()),
      morphLeft (new float[(size_t) fftSizeToUse]()),
      morphRight (new float[(size_t) fftSizeToUse]()),
      scratch (new float[(size_t) blockSizeToUse]()),
      focusWeights (new float[(size_t) (fftSizeToUse / 2 + 1)]),
      focusLeft (new float[(size_t) fftSizeToUse]()),
      focusRight (new float[(size_t) fftSizeToUse]()),
      fftSize (fftSizeToUse),
      blockSize (blockSizeToUse),
      sweepPeriod (initialSweepPeriod)
{
    std::fill_n (focusWeights.get(), fftSize / 2 + 1, 1.0f);
    setSampleRate (rate);
}

vxRoraza::vxRoraza (int fftSizeToUse, int blockSizeToUse, float rate)
    : vxRoraza (fftSizeToUse, blockSizeToUse, 50000, rate)
{
    createShape (20.0f);
    createShape2 (20.0f);
}

vxRoraza::vxRoraza()
    : vxRoraza (256, 200, 10000, 44100.0f)
{
    createShape (20.0f);
}

vxRoraza::~vxRoraza() = default;

float vxRoraza::vxOut (float x)
{
    return x;
}

float* vxRoraza::vxOut (float* buffer, unsigned int)
{
    return buffer;
}

//==============================================================================
void vxRoraza::setImageDepth (float x)
{
    imageDepth = x;
}

void vxRoraza::setStrongMode (float x)
{
    strongFactor = (x == 1.0f) ? 2.0f : 1.0f;
}

void vxRoraza::setSweep (float x)
{
    if (x == 0.0f)
    {
        sweepPeriod = 0;
        return;
    }

    // Single precision, e.g. 44100 * 0.5 / 2000 = 11.025 -> 11.
    const float period = getSampleRate() * 0.5f / x;
    sweepPeriod = saturatingPeriod ((double) period);
}

void vxRoraza::setMorph (float x)
{
    morphOn = (x == 1.0f);
}

void vxRoraza::setMorphSpeed (float x)
{
    if (x == 0.0f)
    {
        morphPeriod = 1000000;
        return;
    }

    // Double precision, e.g. (44100 / 44100) / 0.5 = 2.
    morphPeriod = saturatingPeriod (((double) getSampleRate() / 44100.0) / (double) x);
}

void vxRoraza::setFreeze (float x)
{
    freezeOn = (x == 1.0f);
}

void vxRoraza::setFreezeMorph (float x)
{
    if (freezeOn)
        morphPos.store (x, std::memory_order_relaxed);
}

void vxRoraza::createShape (float x)
{
    buildShape (shape.get(), shapeInverted.get(), shapeKey, x);
}

void vxRoraza::createShape2 (float x)
{
    buildShape (shape2.get(), shape2Inverted.get(), shape2Key, x);
}

void vxRoraza::buildShape (float* table, float* inverted, ShapeKey& key, float x)
{
    // The tables are a function of the bits of x and of the rate alone (so
    // -0 and +0, which give table[0] = -0 and +0, are different keys).
    const float sampleRateNow = getSampleRate();
    const ShapeKey wanted { true, bitsOf (x), bitsOf (sampleRateNow) };

    if (key.built && key.argumentBits == wanted.argumentBits && key.rateBits == wanted.rateBits)
        return;

    key = wanted;
    morphMixStale = true;

    // shape[i] = sin(((i * 6.28 / size) / (22000 / sampleRate)) * x), in double
    // precision in exactly this order. 6.28, not 2 pi: x periods of 6.28
    // radians between 0 and 22000 Hz.
    const double rate = (double) sampleRateNow;
    const int size = fftSize;

    // For a power of two, i * 6.28 / size is the exact product by 1 / size.
    if (size > 0 && (size & (size - 1)) == 0)
    {
        kernel->shapeTable (table, inverted, size, 1.0 / (double) size, 22000.0 / rate, (double) x, librarySine);
        return;
    }

    for (int i = 0; i < size; ++i)
    {
        table[i] = (float) librarySine ((((double) i * 6.28 / (double) size) / (22000.0 / rate)) * (double) x);
        inverted[i] = -table[i];
    }
}

void vxRoraza::setLowFocus (float focusHz)
{
    const float wanted = (focusHz > 0.0f) ? focusHz : 0.0f;
    const float rate = getSampleRate();

    if (bitsOf (wanted) == bitsOf (lowFocusHz) && bitsOf (rate) == focusRateBits)
        return;

    lowFocusHz = wanted;
    focusRateBits = bitsOf (rate);

    const int bins = fftSize / 2 + 1;
    std::fill_n (focusWeights.get(), bins, 1.0f);
    focusBins = 0;

    if (wanted == 0.0f)
        return;

    // w = sin^2 (pi/2 * t), t = log (f / focus) / log (top / focus)
    // clamped to 0..1: 0 up to the focus, 1 from the top of the fade up. The
    // fade spans an octave, and at least four bins: a bin's gain reaches
    // about two bins to either side, so a steeper fade would image the
    // tones just below the focus (at 44.1 kHz the fade is wider than an
    // octave for a focus below 172 Hz).
    const double focus = (double) wanted;
    const double binWidth = (double) rate / (double) fftSize;
    const double top = std::max (2.0 * focus, focus + 4.0 * binWidth);
    const double halfPi = 1.5707963267948966;

    for (int k = 0; k < bins; ++k)
    {
        const double f = (double) k * binWidth;

        if (! (f < top))
            break;

        const double t = f > focus ? std::log (f / focus) / std::log (top / focus) : 0.0;
        const double s = std::sin (halfPi * t);
        focusWeights[(size_t) k] = (float) (s * s);
        focusBins = k + 1;
    }
}

float vxRoraza::getLowFocusWeight (int bin) const noexcept
{
    if (bin < 0 || bin > fftSize / 2)
        return 1.0f;

    return focusWeights[(size_t) bin];
}

const float* vxRoraza::focused (const float* table, float* rotated, int& shift) const noexcept
{
    if (focusBins == 0)
        return table;

    // Bins 0 .. fftSize / 2 take table[shift ..] up to the end, then the
    // table from its start.
    const int bins = fftSize / 2 + 1;
    const int start = shift >= fftSize ? shift - fftSize : shift;
    const int before = std::min (bins, fftSize - start);
    std::copy_n (table + start, before, rotated);
    std::copy_n (table, bins - before, rotated + before);

    for (int k = 0; k < focusBins; ++k)
        rotated[k] *= focusWeights[(size_t) k];

    shift = 0;
    return rotated;
}

//==============================================================================
float* vxRoraza::vxOutL1 (float* buffer, unsigned int)
{
    return vxOutL1 (buffer, buffer);
}

float* vxRoraza::vxOutL2 (float* buffer, unsigned int)
{
    return vxOutL2 (buffer, buffer);
}

float* vxRoraza::vxOutL1 (const float* input, float* output)
{
    if (bypass)
    {
        if (input != output)
            std::copy_n (input, blockSize, output);

        return output;
    }

    if (sweepCounter < sweepPeriod)
    {
        ++sweepCounter;
    }
    else if (sweepPeriod != 0)
    {
        sweepPosition = (sweepPosition >= fftSize) ? 0 : sweepPosition + 1;
        sweepCounter = 0;
    }
    else
    {
        sweepPosition = 0;
    }

    const float* chosen = shape.get();

    if (morphOn)
    {
        // A mix never built, or built from shapes that have changed since,
        // is brought up to date from the position before the oscillator runs.
        if (morphMixStale)
            updateMorphMix();

        calcSpeed();
        chosen = morphLeft.get();
    }

    int shift = sweepPosition;
    chosen = focused (chosen, focusLeft.get(), shift);
    strLeft->vxTF_MB_FL (input, output, chosen, depthRatio(), shift);
    return output;
}

float* vxRoraza::vxOutL2 (const float* input, float* output)
{
    if (bypass)
    {
        if (input != output)
            std::copy_n (input, blockSize, output);

        return output;
    }

    int shift = sweepPosition;
    const float* chosen = focused (morphOn ? morphRight.get() : shapeInverted.get(), focusRight.get(), shift);
    strRight->vxTF_MB_FL (input, output, chosen, depthRatio(), shift);
    return output;
}

void vxRoraza::calcSpeed()
{
    if (freezeOn)
    {
        updateMorphMix();
        return;
    }

    if (morphCounter < morphPeriod)
    {
        ++morphCounter;
        return;
    }

    float m = morphPos.load (std::memory_order_relaxed);

    if (m >= 0.0f && m <= 1.0f)
    {
        // Steps of 0.01 added in double precision to the float position.
        m = (float) ((double) m + (morphFalling ? -0.01 : 0.01));
    }
    else if (m > 1.0f)
    {
        morphFalling = true;
        m = 1.0f;
    }
    else
    {
        // Below 0, or not a number.
        morphFalling = false;
        m = 0.0f;
    }

    morphPos.store (m, std::memory_order_relaxed);
    updateMorphMix();
    morphCounter = 0;
}

void vxRoraza::updateMorphMix()
{
    // The mix is halved: morph mode has half the strength of the plain shape.
    const float m = morphPos.load (std::memory_order_relaxed);
    const float a = 1.0f - m;

    for (int i = 0; i < fftSize; ++i)
    {
        morphLeft[(size_t) i] = (a * shape[(size_t) i] + m * shape2[(size_t) i]) * 0.5f;
        morphRight[(size_t) i] = (a * shapeInverted[(size_t) i] + m * shape2Inverted[(size_t) i]) * 0.5f;
    }

    morphMixStale = false;
}

void vxRoraza::clearSTR()
{
    strLeft->clear();
    strRight->clear();
}

// A clone's resolver runs while the dynamic loader relocates, before any
// sanitizer runtime is set up; instrumented, it crashes there. Sanitized
// builds keep the one plain version.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define VX_SANITIZED_BUILD 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer) || __has_feature (memory_sanitizer)
  #define VX_SANITIZED_BUILD 1
 #endif
#endif
#ifndef VX_SANITIZED_BUILD
 #define VX_SANITIZED_BUILD 0
#endif

namespace
{
    // gains[k] = 1 - (table[k + offset] w[k]) ratio, the product in single and
    // the difference in double precision, for k in from..to - 1. Each step is
    // one correctly rounded operation (no fused multiply-add: the library is
    // built with -ffp-contract=off), so every instruction set gives the same
    // bits; where the toolchain can, a clone for wider vectors is chosen at
    // load time (the analysis view takes a set per poll on the audio thread).
   #if defined (__GNUC__) && defined (__ELF__) && defined (__x86_64__) && ! VX_SANITIZED_BUILD
    __attribute__ ((target_clones ("avx512f", "avx2", "default")))
   #endif
    void fillGainCurve (const float* table, const float* weights, float ratio, float* gains, int from, int to, int offset) noexcept
    {
        for (int k = from; k < to; ++k)
            gains[k] = (float) (1.0 - (double) ((table[k + offset] * weights[k]) * ratio));
    }
}

void vxRoraza::getGainCurves (float* left, float* right, int numBins) const noexcept
{
    numBins = std::clamp (numBins, 0, fftSize / 2 + 1);

    if (bypass)
    {
        std::fill_n (left, numBins, 1.0f);
        std::fill_n (right, numBins, 1.0f);
        return;
    }

    const float* leftShape = morphOn ? morphLeft.get() : shape.get();
    const float* rightShape = morphOn ? morphRight.get() : shapeInverted.get();
    const float ratio = depthRatio();

    // Bin k takes the shape at (k + shift) mod fftSize: the bins before the
    // index wraps, then the rest. The filters form the products in single
    // precision (the focus weight first, as focused() does; a weight of 1
    // changes nothing) and apply 1 - product in double.
    const int shift = sweepPosition % fftSize;
    const int unwrapped = std::min (numBins, fftSize - shift);
    const float* weights = focusWeights.get();

    fillGainCurve (leftShape, weights, ratio, left, 0, unwrapped, shift);
    fillGainCurve (leftShape, weights, ratio, left, unwrapped, numBins, shift - fftSize);
    fillGainCurve (rightShape, weights, ratio, right, 0, unwrapped, shift);
    fillGainCurve (rightShape, weights, ratio, right, unwrapped, numBins, shift - fftSize);
}

void vxRoraza::restartTails (const float* olderLeft, const float* olderRight,
                             const float* newerLeft, const float* newerRight)
{
    clearSTR();

    // While frozen, every block call rebuilds the mix from the position
    // first; a stale mix is rebuilt by the next block call too.
    if (morphOn && (freezeOn || morphMixStale))
        updateMorphMix();

    int shift = sweepPosition;
    const float* leftShape = focused (morphOn ? morphLeft.get() : shape.get(), focusLeft.get(), shift);
    shift = sweepPosition;
    const float* rightShape = focused (morphOn ? morphRight.get() : shapeInverted.get(), focusRight.get(), shift);
    const float ratio = depthRatio();
    float* work = scratch.get();

    for (const float* block : { olderLeft, newerLeft })
    {
        std::copy (block, block + blockSize, work);
        strLeft->vxTF_MB_FL (work, leftShape, ratio, shift);
    }

    for (const float* block : { olderRight, newerRight })
    {
        std::copy (block, block + blockSize, work);
        strRight->vxTF_MB_FL (work, rightShape, ratio, shift);
    }
}
