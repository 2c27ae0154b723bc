#pragma once

#include "OracleFourier.h"

#include <algorithm>
#include <vector>

namespace vxoracle
{
    /**
        The test oracle of the spectral transfer: frame, real transform, gain
        pass (the shape * depthRatio product in single precision, 1 - product
        and the products with the spectrum in double precision), inverse
        transform and overlap-add, all in the plain order the product must
        reproduce bit for bit. Test-only; same contracts as vxSTR.
    */
    class SpectralTransfer
    {
    public:
        SpectralTransfer (int fftSizeToUse, int blockSizeToUse, int overlapSizeToUse)
            : fftSize (fftSizeToUse), blockSize (blockSizeToUse), overlapSize (overlapSizeToUse),
              fourier (fftSizeToUse),
              overlapBuffer ((size_t) fftSizeToUse), frameReal ((size_t) fftSizeToUse),
              outputBuffer ((size_t) fftSizeToUse), frameImag ((size_t) fftSizeToUse)
        {
        }

        void vxTF_MB_FL (float* buffer, const float* shape, float depthRatio, int shift)
        {
            const int N = fftSize;
            const int B = blockSize;
            const int O = overlapSize;
            const int h = O / 2;

            float* re = frameReal.data();
            float* im = frameImag.data();
            float* overlap = overlapBuffer.data();
            float* output = outputBuffer.data();

            std::fill (re, re + h, 0.0f);
            std::copy (buffer, buffer + B, re + h);
            std::fill (re + h + B, re + N, 0.0f);

            fourier.realFFT (re, im);

            for (int k = 0; k < N; ++k)
            {
                int index = k + shift;
                if (index >= N)
                    index -= N;

                const float product = shape[index] * depthRatio;
                const double gain = 1.0 - (double) product;
                re[k] = (float) ((double) re[k] * gain);
                im[k] = (float) ((double) im[k] * gain);
            }

            fourier.realInvFFT (re, im);

            for (int i = 0; i < B; ++i)
                output[i] = overlap[i];

            for (int i = B; i < N; ++i)
                output[i] = overlap[i] + re[i - B];

            for (int i = 0; i < O; ++i)
                overlap[i] = re[i] + overlap[N - O + i];

            for (int i = O; i < N; ++i)
                overlap[i] = re[i];

            std::copy (output + h, output + h + B, buffer);
        }

        void clear()
        {
            for (auto* v : { &overlapBuffer, &frameReal, &outputBuffer, &frameImag })
                std::fill (v->begin(), v->end(), 0.0f);
        }

    private:
        int fftSize;
        int blockSize;
        int overlapSize;
        Fourier fourier;
        std::vector<float> overlapBuffer, frameReal, outputBuffer, frameImag;
    };
}
