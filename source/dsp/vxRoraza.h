#pragma once

#include "vxEffect.h"
#include "vxKernel.h"
#include "vxSTR.h"

#include <atomic>
#include <cstdint>
#include <memory>

/**
    The stereo imager. The left and the right channel are filtered by two
    spectral transfers with opposite gain curves, 1 - r*s on the left and
    1 + r*s on the right (s the shape value of the bin after the sweep shift,
    r = strongFactor / imageDepth), so the two gains always add up to 2.

    The shape is sin(6.28 * x * f / 22000) of each bin's frequency f. The sweep
    moves it one bin every sweepPeriod + 1 blocks; the morph cross-fades it
    with a second shape by a triangle oscillator; the freeze holds the morph at
    a position given from outside. The low focus fades the effect out below a
    frequency: with its weight w of each bin (0 no imaging, 1 full width) the
    gains are 1 - r*s*w and 1 + r*s*w.

    Rates, periods and bin frequencies come from this engine's own sample rate.

    Threads: settings and block calls come from the audio thread, vxOutL1()
    always before vxOutL2() for the same block. getMorphPosition() may be read
    from any thread.
*/
class vxRoraza : public vxEffect
{
public:
    /** The engine the processor uses, with (1024, 512). Builds both shapes
        with x = 20 at the given rate, which becomes the engine's. */
    vxRoraza (int fftSize, int blockSize, float sampleRate = 44100.0f);

    /** A small engine: fftSize 256, blockSize 200, sweepPeriod 10000; only the
        first shape is built (the second stays 0 until createShape2()). */
    vxRoraza();

    ~vxRoraza() override;

    vxRoraza (const vxRoraza&) = delete;
    vxRoraza& operator= (const vxRoraza&) = delete;

    /** Pass-through, as in vxEffect. */
    float vxOut (float x) override;
    float* vxOut (float* buffer, unsigned int length) override;

    //==============================================================================
    /** Divisor of the strength: larger is weaker. Must not be 0. */
    void setImageDepth (float x);

    /** Strong mode (strongFactor 2) only for exactly 1.0; normal (1) otherwise. */
    void setStrongMode (float x);

    /** 0 stops the sweep; otherwise one bin every (sampleRate * 0.5 / x) + 1
        blocks. The single-precision period saturates into 0..2^64-1 (NaN as 0). */
    void setSweep (float x);

    /** Morph mode only for exactly 1.0. */
    void setMorph (float x);

    /** 0 gives a morph step every 1000001 blocks; otherwise every
        (sampleRate / 44100) / x + 1 blocks, computed in double precision and
        saturated into 0..2^64-1 (NaN as 0). */
    void setMorphSpeed (float x);

    /** Freeze only for exactly 1.0. */
    void setFreeze (float x);

    /** Sets the morph position, used as given; ignored unless frozen. */
    void setFreezeMorph (float x);

    /** Builds shape and shapeInverted with x periods of 6.28 radians between
        0 and 22000 Hz at the engine's sample rate. The tables are rebuilt only
        when x or the rate differs (bitwise) from the last build; otherwise
        they already hold exactly what a rebuild would give. Every element has
        the bits of the double-precision library sine rounded to float; for a
        power-of-two fftSize the kernel's fast sine gives them, with the
        library sine only where a rounding cannot be proven otherwise (see
        vxKernel::shapeTable). Allocates nothing. */
    void createShape (float x);

    /** Builds shape2 and shape2Inverted the same way. */
    void createShape2 (float x);

    /** Low focus: up to focusHz the two channels' gains are 1, so the low
        end keeps the image it came with (the gains still add up to 2). The
        weight of bin k, at f = k * sampleRate / fftSize, is 0 up to focusHz,
        rises as sin^2 in log frequency up to top = max (2 focusHz, focusHz +
        4 sampleRate / fftSize) and is 1 from there. (The fade lies above the
        focus, an octave or four bins wide, because a bin's gain reaches
        about two bins to either side: a steeper fade, or one below the
        focus, would leave the tones under the focus partly imaged.) 0, a negative value or NaN switches it off; the
        filters then take the shape tables exactly as without it. The weights
        are recomputed (in double precision, rounded to float) only when the
        frequency or the engine's rate differs from the last call. Allocates
        nothing. */
    void setLowFocus (float focusHz);

    /** The focus frequency in hertz, 0 when off. */
    float getLowFocus() const noexcept { return lowFocusHz; }

    /** The weight of bin k = 0 .. fftSize / 2: 1 above the focus and
        everywhere while it is off. */
    float getLowFocusWeight (int bin) const noexcept;

    //==============================================================================
    /** Filters the left block in place and returns it; advances the sweep and,
        in morph mode, the morph oscillator. Always processes blockSize samples
        (length is not used). Untouched while bypassed. */
    float* vxOutL1 (float* buffer, unsigned int length);

    /** Filters the right block in place with the sweep position and morph mix
        left by the preceding vxOutL1(). Untouched while bypassed. */
    float* vxOutL2 (float* buffer, unsigned int length);

    /** vxOutL1() and vxOutL2() reading the block from `input` and writing the
        result to `output` (blockSize floats each, the same array or two that
        do not overlap); while bypassed the input is copied. Returns output. */
    float* vxOutL1 (const float* input, float* output);
    float* vxOutL2 (const float* input, float* output);

    /** One tick of the morph oscillator. */
    void calcSpeed();

    /** Whether the morph mix must be rebuilt before the next morph-mode
        block: it has never been built, or a shape table changed since. The
        rebuild takes the current position and moves nothing else. */
    bool isMorphMixStale() const noexcept { return morphMixStale; }

    /** Forgets both overlap tails. */
    void clearSTR();

    /** Brings the overlap tails to where a running engine would have them
        after the two given input blocks (blockSize samples each, oldest
        first), with the settings as they stand: clears both tails, then runs
        each block through its channel's spectral transfer with the array and
        shift the block calls would use now, discarding the output. The sweep
        and the morph do not step. Used when the engine leaves bypass, so that
        its next block continues the stream without replaying a stale tail or
        dropping a block. Allocates nothing. */
    void restartTails (const float* olderLeft, const float* olderRight,
                       const float* newerLeft, const float* newerRight);

    //==============================================================================
    /** 0 is the first shape, 1 the second. Safe to call from any thread. */
    float getMorphPosition() const noexcept { return morphPos.load (std::memory_order_relaxed); }

    int getFftSize() const noexcept             { return fftSize; }
    int getBlockSize() const noexcept           { return blockSize; }
    float getImageDepth() const noexcept        { return imageDepth; }
    float getStrongFactor() const noexcept      { return strongFactor; }
    int getSweepPosition() const noexcept       { return sweepPosition; }
    std::uint64_t getSweepPeriod() const noexcept { return sweepPeriod; }
    std::uint64_t getMorphPeriod() const noexcept { return morphPeriod; }
    bool isMorphOn() const noexcept             { return morphOn; }
    bool isMorphFalling() const noexcept        { return morphFalling; }
    bool isFreezeOn() const noexcept            { return freezeOn; }

    /** The gain each of the bins k = 0 .. numBins - 1 (at most fftSize / 2 + 1)
        got in the last block, left and right: what the filters multiply the
        bin's spectrum by, 1 - r * s[(k + sweep) mod fftSize] * w[k] with the
        shape or the morph mix the block used and the low focus weight w,
        rounded as the filters round it; 1 while bypassed. Reads the engine's state: call it on the thread that
        runs the blocks, between blocks. */
    void getGainCurves (float* left, float* right, int numBins) const noexcept;

    /** The fftSize-element shape tables, for displays and tests. */
    const float* getShape() const noexcept          { return shape.get(); }
    const float* getShapeInverted() const noexcept  { return shapeInverted.get(); }
    const float* getShape2() const noexcept         { return shape2.get(); }
    const float* getShape2Inverted() const noexcept { return shape2Inverted.get(); }
    const float* getMorphLeft() const noexcept      { return morphLeft.get(); }
    const float* getMorphRight() const noexcept     { return morphRight.get(); }

private:
    vxRoraza (int fftSize, int blockSize, std::uint64_t initialSweepPeriod, float sampleRate);

    /** The argument and the rate a shape table was last built from. */
    struct ShapeKey
    {
        bool built = false;
        std::uint32_t argumentBits = 0;
        std::uint32_t rateBits = 0;
    };

    void buildShape (float* table, float* inverted, ShapeKey& key, float x);
    void updateMorphMix();
    float depthRatio() const noexcept { return strongFactor / imageDepth; }

    /** The table a channel's filter takes, with its shift: the table itself
        while the focus is off; otherwise `rotated`, holding for the bins
        k = 0 .. fftSize / 2 (all the filters read) table[(k + shift) mod
        fftSize] times the bin's weight, and shift becomes 0. */
    const float* focused (const float* table, float* rotated, int& shift) const noexcept;

    const vxKernel* kernel;             // the instruction set chosen at construction, for the shape tables
    std::unique_ptr<vxSTR> strLeft;
    std::unique_ptr<vxSTR> strRight;
    std::unique_ptr<float[]> shape;
    std::unique_ptr<float[]> shapeInverted;
    std::unique_ptr<float[]> shape2;
    std::unique_ptr<float[]> shape2Inverted;
    std::unique_ptr<float[]> morphLeft;
    std::unique_ptr<float[]> morphRight;
    std::unique_ptr<float[]> scratch;   // blockSize floats for restartTails()
    std::unique_ptr<float[]> focusWeights; // fftSize / 2 + 1 weights of the low focus
    std::unique_ptr<float[]> focusLeft;    // fftSize floats: the left table, rotated and weighted
    std::unique_ptr<float[]> focusRight;   // the same for the right
    ShapeKey shapeKey;
    ShapeKey shape2Key;
    float lowFocusHz = 0.0f;            // 0: off
    std::uint32_t focusRateBits = 0;    // the rate the weights were computed at
    int focusBins = 0;                  // leading bins whose weight is below 1; 0 while off
    bool morphMixStale = true;
    int fftSize;
    int blockSize;
    float imageDepth = 1.5f;
    float strongFactor = 1.0f;
    int sweepPosition = 0;              // current shift in bins, 0..fftSize
    std::uint64_t sweepCounter = 0;     // blocks since the last sweep step
    std::uint64_t sweepPeriod = 50000;  // blocks between sweep steps; 0 stops the sweep
    std::uint64_t morphCounter = 0;     // blocks since the last morph step
    std::uint64_t morphPeriod = 50000;  // blocks between morph steps
    bool morphOn = false;
    bool morphFalling = false;          // direction of the morph oscillator
    bool freezeOn = false;
    std::atomic<float> morphPos { 0.0f }; // written on the audio thread, read by the editor
};
