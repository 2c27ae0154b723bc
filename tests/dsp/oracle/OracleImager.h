/*
 * Models the stereo imager for tests. Each block passes through two spectral transfers: the left
 * one uses a shape table and the right one its negation. Each bin takes the table value, rotated
 * by the sweep position, times a low-focus weight. With morph on, both channels use a half-scaled
 * cross-fade of the two shape pairs, which steps back and forth or, under freeze, holds where
 * setFreezeMorph put it. vxOutL1 advances the sweep and morph and vxOutL2 reuses that state, so
 * each block needs vxOutL1 first.
 */
#pragma once

#include "OracleTransfer.h"
#include "vxEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <limits>
#include <vector>

namespace vxoracle
{
    /**
        The test oracle of the stereo imager: the sweep, morph, freeze and
        strong-mode logic driving two oracle spectral transfers, with shapes
        rebuilt on every createShape()/createShape2() call from the oracle's
        sample rate as it stands at that call, and the low focus as a weight
        on each bin's shape value. Test-only; same settings and
        block operations as vxRoraza.
    */
    class Imager
    {
    public:
        // The default shapes are built from 20 at the default 44100 rate. A later setSampleRate
        // reaches the tables only when createShape or createShape2 runs again.
        Imager (int fftSizeToUse, int blockSizeToUse)
            : strLeft (fftSizeToUse, blockSizeToUse, fftSizeToUse - blockSizeToUse),
              strRight (fftSizeToUse, blockSizeToUse, fftSizeToUse - blockSizeToUse),
              shape ((size_t) fftSizeToUse), shapeInverted ((size_t) fftSizeToUse),
              shape2 ((size_t) fftSizeToUse), shape2Inverted ((size_t) fftSizeToUse),
              morphLeft ((size_t) fftSizeToUse), morphRight ((size_t) fftSizeToUse),
              weights ((size_t) fftSizeToUse, 1.0f),
              fftSize (fftSizeToUse), blockSize (blockSizeToUse)
        {
            createShape (20.0f);
            createShape2 (20.0f);
        }

        void setSampleRate (float r)    { rate = r; }
        float getSampleRate() const     { return rate; }
        void setBypass (bool b)         { bypass = b; }
        void setImageDepth (float x)    { imageDepth = x; }
        void setStrongMode (float x)    { strongFactor = (x == 1.0f) ? 2.0f : 1.0f; }
        void setMorph (float x)         { morphOn = (x == 1.0f); }
        void setFreeze (float x)        { freezeOn = (x == 1.0f); }
        // Ignored unless freeze is already on.
        void setFreezeMorph (float x)   { if (freezeOn) morphPos = x; }

        void setSweep (float x)
        {
            if (x == 0.0f)
            {
                sweepPeriod = 0;
                return;
            }

            // Counts vxOutL1 calls between sweep steps: 44100 Hz and x = 1 give 22050. A negative
            // or NaN result becomes 0, which pins the sweep at position 0.
            const float period = rate * 0.5f / x;
            sweepPeriod = saturatingPeriod ((double) period);
        }

        void setMorphSpeed (float x)
        {
            if (x == 0.0f)
            {
                morphPeriod = 1000000;
                return;
            }

            // At 44100 Hz, x = 0.01 gives 100. Any x above 1 truncates to 0, so the morph steps on
            // every call.
            morphPeriod = saturatingPeriod (((double) rate / 44100.0) / (double) x);
        }

        void createShape (float x)  { buildShape (shape, shapeInverted, x, shapeBuiltFrom); }
        void createShape2 (float x) { buildShape (shape2, shape2Inverted, x, shape2BuiltFrom); }

        /** The weight of every bin from its frequency: 0 up to the focus,
            sin^2 rising in log frequency to 1 at the top of the fade, an
            octave above the focus or four bins, whichever is higher; no focus
            at 0 or below. */
        void setLowFocus (float hz)
        {
            weights.assign ((size_t) fftSize, 1.0f);

            if (! (hz > 0.0f))
                return;

            // At 44100 Hz with 1024 bins and hz = 100, top is max(200, 272.3) = 272.3. Bin 2 (86
            // Hz) gets 0, bin 3 (129 Hz) 0.15, bin 6 (258 Hz) 0.99, and bin 7 keeps 1. Bins above
            // fftSize/2 always keep 1.
            const double top = std::max (2.0 * (double) hz, (double) hz + 4.0 * (double) rate / (double) fftSize);

            for (int k = 0; k <= fftSize / 2; ++k)
            {
                const double f = (double) k * (double) rate / (double) fftSize;

                if (f >= top)
                    continue;

                const double t = f <= (double) hz ? 0.0 : std::log (f / (double) hz) / std::log (top / (double) hz);
                const double s = std::sin (1.5707963267948966 * t);
                weights[(size_t) k] = (float) (s * s);
            }
        }

        void vxOutL1 (float* buffer)
        {
            if (bypass)
                return;

            // Steps once every sweepPeriod + 1 calls (every third call for a period of 2), through
            // positions 0..fftSize; position fftSize rotates the table the same as 0.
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

            const float* chosen = shape.data();

            if (morphOn)
            {
                // Rebuilding here lets a rebuilt shape reach the mix on calls where calcSpeed does
                // not step.
                if (morphStale)
                    updateMorphMix();

                calcSpeed();
                chosen = morphLeft.data();
            }

            filter (strLeft, buffer, chosen);
        }

        void vxOutL2 (float* buffer)
        {
            if (bypass)
                return;

            filter (strRight, buffer, morphOn ? morphRight.data() : shapeInverted.data());
        }

        // Refills both transfers' overlap from blocks already played, older first, without moving
        // the sweep or morph. The blocks are copied, so they stay untouched, and the filtered
        // output is dropped.
        void restartTails (const float* olderLeft, const float* olderRight,
                           const float* newerLeft, const float* newerRight)
        {
            strLeft.clear();
            strRight.clear();

            // Matches vxOutL1, which rebuilds the mix on every call under freeze and whenever it
            // is stale.
            if (morphOn && (freezeOn || morphStale))
                updateMorphMix();

            const float* leftShape = morphOn ? morphLeft.data() : shape.data();
            const float* rightShape = morphOn ? morphRight.data() : shapeInverted.data();
            std::vector<float> work ((size_t) blockSize);

            for (const float* block : { olderLeft, newerLeft })
            {
                std::copy (block, block + blockSize, work.begin());
                filter (strLeft, work.data(), leftShape);
            }

            for (const float* block : { olderRight, newerRight })
            {
                std::copy (block, block + blockSize, work.begin());
                filter (strRight, work.data(), rightShape);
            }
        }

        const std::vector<float>& getShape() const         { return shape; }
        const std::vector<float>& getShapeInverted() const { return shapeInverted; }
        const std::vector<float>& getShape2() const        { return shape2; }
        const std::vector<float>& getShape2Inverted() const { return shape2Inverted; }
        float getMorphPosition() const                     { return morphPos; }

    private:
        static std::uint64_t saturatingPeriod (double value)
        {
            if (! (value > 0.0))
                return 0;

            // Converting a double of 2^64 or more to uint64 is undefined, so the value saturates
            // instead.
            if (value >= 18446744073709551616.0)
                return std::numeric_limits<std::uint64_t>::max();

            return (std::uint64_t) value;
        }

        /** The block through one channel's transfer: the shape value each
            bin takes, after the shift, times the bin's focus weight. */
        void filter (SpectralTransfer& transfer, float* buffer, const float* table)
        {
            std::vector<float> perBin ((size_t) fftSize);

            // The sweep rotates only the table, so the transfer gets shift 0 and the focus weights
            // stay on fixed bins while the shape moves.
            for (int k = 0; k < fftSize; ++k)
                perBin[(size_t) k] = table[(k + sweepPosition) % fftSize] * weights[(size_t) k];

            transfer.vxTF_MB_FL (buffer, perBin.data(), strongFactor / imageDepth, 0);
        }

        void buildShape (std::vector<float>& table, std::vector<float>& inverted, float x, std::pair<float, float>& builtFrom)
        {
            // A new value (or rate) leaves the morph mix to be rebuilt.
            const std::pair<float, float> now { x, rate };

            // The comparison is bitwise, so the NaN start makes the first build count as new,
            // while repeating a NaN x does not.
            if (std::memcmp (&now, &builtFrom, sizeof (now)) != 0)
                morphStale = true;

            builtFrom = now;

            for (int i = 0; i < fftSize; ++i)
            {
                // At 44100 Hz, with 1024 bins and x = 20, the argument grows about 0.246 per bin,
                // giving about 40 sine periods across the table.
                table[(size_t) i] = (float) std::sin ((((double) i * 6.28 / (double) fftSize) / (22000.0 / rate)) * (double) x);
                inverted[(size_t) i] = -table[(size_t) i];
            }
        }

        void calcSpeed()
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

            // The position steps by 0.01 every morphPeriod + 1 calls. Values at the ends still
            // step, so the position can sit up to 0.01 past either end for one period before the
            // next step clamps it and reverses direction.
            float m = morphPos;

            if (m >= 0.0f && m <= 1.0f)
                m = (float) ((double) m + (morphFalling ? -0.01 : 0.01));
            else if (m > 1.0f)
            {
                morphFalling = true;
                m = 1.0f;
            }
            else
            {
                morphFalling = false;
                m = 0.0f;
            }

            morphPos = m;
            updateMorphMix();
            morphCounter = 0;
        }

        void updateMorphMix()
        {
            const float m = morphPos;
            const float a = 1.0f - m;

            for (size_t i = 0; i < (size_t) fftSize; ++i)
            {
                // m = 0 gives half of shape and m = 1 half of shape2. The right mix takes the
                // inverted tables, so it is the left mix with its sign flipped.
                morphLeft[i] = (a * shape[i] + m * shape2[i]) * 0.5f;
                morphRight[i] = (a * shapeInverted[i] + m * shape2Inverted[i]) * 0.5f;
            }

            morphStale = false;
        }

        SpectralTransfer strLeft, strRight;
        std::vector<float> shape, shapeInverted, shape2, shape2Inverted, morphLeft, morphRight;
        std::vector<float> weights;
        std::pair<float, float> shapeBuiltFrom { std::numeric_limits<float>::quiet_NaN(), 0.0f };
        std::pair<float, float> shape2BuiltFrom { std::numeric_limits<float>::quiet_NaN(), 0.0f };
        bool morphStale = true;
        float rate = 44100.0f;
        int fftSize;
        int blockSize;
        bool bypass = false;
        float imageDepth = 1.5f;
        float strongFactor = 1.0f;
        int sweepPosition = 0;
        std::uint64_t sweepCounter = 0;
        // These counters and periods count vxOutL1 calls, not samples.
        std::uint64_t sweepPeriod = 50000;
        std::uint64_t morphCounter = 0;
        std::uint64_t morphPeriod = 50000;
        bool morphOn = false;
        bool morphFalling = false;
        bool freezeOn = false;
        float morphPos = 0.0f;
    };
}
