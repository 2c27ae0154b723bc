#pragma once

#include "OracleTransfer.h"
#include "vxEffect.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace vxoracle
{
    /**
        The test oracle of the stereo imager: the sweep, morph, freeze and
        strong-mode logic driving two oracle spectral transfers, with shapes
        rebuilt on every createShape()/createShape2() call from the shared
        sample rate as it stands at that call. Test-only; same settings and
        block operations as vxRoraza.
    */
    class Imager
    {
    public:
        Imager (int fftSizeToUse, int blockSizeToUse)
            : strLeft (fftSizeToUse, blockSizeToUse, fftSizeToUse - blockSizeToUse),
              strRight (fftSizeToUse, blockSizeToUse, fftSizeToUse - blockSizeToUse),
              shape ((size_t) fftSizeToUse), shapeInverted ((size_t) fftSizeToUse),
              shape2 ((size_t) fftSizeToUse), shape2Inverted ((size_t) fftSizeToUse),
              morphLeft ((size_t) fftSizeToUse), morphRight ((size_t) fftSizeToUse),
              fftSize (fftSizeToUse), blockSize (blockSizeToUse)
        {
            createShape (20.0f);
            createShape2 (20.0f);
        }

        void setBypass (bool b)         { bypass = b; }
        void setImageDepth (float x)    { imageDepth = x; }
        void setStrongMode (float x)    { strongFactor = (x == 1.0f) ? 2.0f : 1.0f; }
        void setMorph (float x)         { morphOn = (x == 1.0f); }
        void setFreeze (float x)        { freezeOn = (x == 1.0f); }
        void setFreezeMorph (float x)   { if (freezeOn) morphPos = x; }

        void setSweep (float x)
        {
            if (x == 0.0f)
            {
                sweepPeriod = 0;
                return;
            }

            const float period = vxEffect::getSampleRate() * 0.5f / x;
            sweepPeriod = saturatingPeriod ((double) period);
        }

        void setMorphSpeed (float x)
        {
            if (x == 0.0f)
            {
                morphPeriod = 1000000;
                return;
            }

            morphPeriod = saturatingPeriod (((double) vxEffect::getSampleRate() / 44100.0) / (double) x);
        }

        void createShape (float x)  { buildShape (shape, shapeInverted, x); }
        void createShape2 (float x) { buildShape (shape2, shape2Inverted, x); }

        void vxOutL1 (float* buffer)
        {
            if (bypass)
                return;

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
                calcSpeed();
                chosen = morphLeft.data();
            }

            strLeft.vxTF_MB_FL (buffer, chosen, strongFactor / imageDepth, sweepPosition);
        }

        void vxOutL2 (float* buffer)
        {
            if (bypass)
                return;

            const float* chosen = morphOn ? morphRight.data() : shapeInverted.data();
            strRight.vxTF_MB_FL (buffer, chosen, strongFactor / imageDepth, sweepPosition);
        }

        void restartTails (const float* olderLeft, const float* olderRight,
                           const float* newerLeft, const float* newerRight)
        {
            strLeft.clear();
            strRight.clear();

            if (morphOn && freezeOn)
                updateMorphMix();

            const float* leftShape = morphOn ? morphLeft.data() : shape.data();
            const float* rightShape = morphOn ? morphRight.data() : shapeInverted.data();
            std::vector<float> work ((size_t) blockSize);

            for (const float* block : { olderLeft, newerLeft })
            {
                std::copy (block, block + blockSize, work.begin());
                strLeft.vxTF_MB_FL (work.data(), leftShape, strongFactor / imageDepth, sweepPosition);
            }

            for (const float* block : { olderRight, newerRight })
            {
                std::copy (block, block + blockSize, work.begin());
                strRight.vxTF_MB_FL (work.data(), rightShape, strongFactor / imageDepth, sweepPosition);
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

            if (value >= 18446744073709551616.0)
                return std::numeric_limits<std::uint64_t>::max();

            return (std::uint64_t) value;
        }

        void buildShape (std::vector<float>& table, std::vector<float>& inverted, float x)
        {
            const double rate = (double) vxEffect::getSampleRate();

            for (int i = 0; i < fftSize; ++i)
            {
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
                morphLeft[i] = (a * shape[i] + m * shape2[i]) * 0.5f;
                morphRight[i] = (a * shapeInverted[i] + m * shape2Inverted[i]) * 0.5f;
            }
        }

        SpectralTransfer strLeft, strRight;
        std::vector<float> shape, shapeInverted, shape2, shape2Inverted, morphLeft, morphRight;
        int fftSize;
        int blockSize;
        bool bypass = false;
        float imageDepth = 1.5f;
        float strongFactor = 1.0f;
        int sweepPosition = 0;
        std::uint64_t sweepCounter = 0;
        std::uint64_t sweepPeriod = 50000;
        std::uint64_t morphCounter = 0;
        std::uint64_t morphPeriod = 50000;
        bool morphOn = false;
        bool morphFalling = false;
        bool freezeOn = false;
        float morphPos = 0.0f;
    };
}
