#include "vxSTR.h"

#include <algorithm>

vxSTR::vxSTR (int fftSizeToUse, int blockSizeToUse, int overlapSizeToUse)
    : fftSize (fftSizeToUse),
      blockSize (blockSizeToUse),
      overlapSize (overlapSizeToUse),
      fourier (std::make_unique<vxFourier> (fftSizeToUse)),
      overlapBuffer (new float[(size_t) fftSizeToUse]()),
      frameReal (new float[(size_t) fftSizeToUse]()),
      outputBuffer (new float[(size_t) fftSizeToUse]()),
      frameImag (new float[(size_t) fftSizeToUse]())
{
}

vxSTR::~vxSTR() = default;

void vxSTR::vxTF_MB_FL (float* buffer, const float* shape, float depthRatio, int shift)
{
    const int N = fftSize;
    const int B = blockSize;
    const int O = overlapSize;
    const int h = O / 2;

    float* re = frameReal.get();
    float* im = frameImag.get();
    float* overlap = overlapBuffer.get();
    float* output = outputBuffer.get();

    // Frame: h zeros, the block, zeros to the end.
    std::fill (re, re + h, 0.0f);
    std::copy (buffer, buffer + B, re + h);
    std::fill (re + h + B, re + N, 0.0f);

    fourier->realFFT (re, im);

    // Gain g(k) = 1 - depthRatio * shape[(k + shift) mod N]. The product
    // shape * depthRatio is single precision; 1 - product and the products
    // with the spectrum are double precision, rounded back when stored.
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

    fourier->realInvFFT (re, im);

    // Overlap-add. Steps a and b read the accumulator as it was before this
    // call; step c reads elements at N - O + i >= i, which are not yet rewritten.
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

void vxSTR::clear()
{
    std::fill (overlapBuffer.get(), overlapBuffer.get() + fftSize, 0.0f);
    std::fill (frameReal.get(), frameReal.get() + fftSize, 0.0f);
    std::fill (outputBuffer.get(), outputBuffer.get() + fftSize, 0.0f);
    std::fill (frameImag.get(), frameImag.get() + fftSize, 0.0f);
}
