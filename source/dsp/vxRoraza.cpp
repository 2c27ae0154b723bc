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

    /** The reference of every shape element: the double-precision C library sine. */
    double librarySine (double a)
    {
        return std::sin (a);
    }

    std::uint32_t bitsOf (float x) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }
}

vxRoraza::vxRoraza (int fftSizeToUse, int blockSizeToUse, std::uint64_t initialSweepPeriod)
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
      fftSize (fftSizeToUse),
      blockSize (blockSizeToUse),
      sweepPeriod (initialSweepPeriod)
{
}

vxRoraza::vxRoraza (int fftSizeToUse, int blockSizeToUse)
    : vxRoraza (fftSizeToUse, blockSizeToUse, 50000)
{
    createShape (20.0f);
    createShape2 (20.0f);
}

vxRoraza::vxRoraza()
    : vxRoraza (256, 200, 10000)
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
        table[i] = (float) std::sin ((((double) i * 6.28 / (double) size) / (22000.0 / rate)) * (double) x);
        inverted[i] = -table[i];
    }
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
        calcSpeed();
        chosen = morphLeft.get();
    }

    strLeft->vxTF_MB_FL (input, output, chosen, depthRatio(), sweepPosition);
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

    const float* chosen = morphOn ? morphRight.get() : shapeInverted.get();
    strRight->vxTF_MB_FL (input, output, chosen, depthRatio(), sweepPosition);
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
}

void vxRoraza::clearSTR()
{
    strLeft->clear();
    strRight->clear();
}

void vxRoraza::restartTails (const float* olderLeft, const float* olderRight,
                             const float* newerLeft, const float* newerRight)
{
    clearSTR();

    // While frozen, every block call rebuilds the mix from the position first.
    if (morphOn && freezeOn)
        updateMorphMix();

    const float* leftShape = morphOn ? morphLeft.get() : shape.get();
    const float* rightShape = morphOn ? morphRight.get() : shapeInverted.get();
    const float ratio = depthRatio();
    float* work = scratch.get();

    for (const float* block : { olderLeft, newerLeft })
    {
        std::copy (block, block + blockSize, work);
        strLeft->vxTF_MB_FL (work, leftShape, ratio, sweepPosition);
    }

    for (const float* block : { olderRight, newerRight })
    {
        std::copy (block, block + blockSize, work);
        strRight->vxTF_MB_FL (work, rightShape, ratio, sweepPosition);
    }
}
