#include "vxSTR.h"

#include <algorithm>
#include <cstdint>

vxSTR::vxSTR (int fftSizeToUse, int blockSizeToUse, int overlapSizeToUse)
    : fftSize (fftSizeToUse),
      blockSize (blockSizeToUse),
      overlapSize (overlapSizeToUse),
      fourier (std::make_unique<vxFourier> (fftSizeToUse)),
      storage (new float[arraysSize (fftSizeToUse, fourier->getWorkSize()) + 16]())
{
    // Four arrays in one allocation, each starting on a 64-byte boundary
    // (a cache line: whole-line vector loads and stores where the indices allow).
    const auto offset = (16 - (reinterpret_cast<std::uintptr_t> (storage.get()) / sizeof (float)) % 16) % 16;
    float* p = storage.get() + offset;
    const size_t stride = roundedUp ((size_t) fftSize);
    overlapBuffer = p;
    frameReal = p + stride;
    frameImag = p + 2 * stride;
    outputBuffer = p + 3 * stride;
}

size_t vxSTR::roundedUp (size_t floats) noexcept
{
    return (floats + 15) / 16 * 16;
}

size_t vxSTR::arraysSize (int fftSize, int workSize) noexcept
{
    return 3 * roundedUp ((size_t) fftSize) + roundedUp ((size_t) workSize);
}

vxSTR::~vxSTR() = default;

void vxSTR::vxTF_MB_FL (float* buffer, const float* shape, float depthRatio, int shift)
{
    vxTF_MB_FL (buffer, buffer, shape, depthRatio, shift);
}

void vxSTR::vxTF_MB_FL (const float* input, float* buffer, const float* shape, float depthRatio, int shift)
{
    const int N = fftSize;
    const int B = blockSize;
    const int O = overlapSize;
    const int h = O / 2;

    float* frame = outputBuffer;
    float* re = frameReal;
    float* overlap = overlapBuffer;

    // Blocks of half the frame (the engine's 512 in 1024): the same
    // arithmetic without forming the frame or storing the filtered one.
    if (2 * B == N && O == B && fourier->canFilterHalfBlocks())
    {
        fourier->filterHalfBlock (input, shape, depthRatio, shift, overlap, buffer, re, frameImag, frame);
        return;
    }

    // Frame: h zeros, the block, zeros to the end.
    std::fill (frame, frame + h, 0.0f);
    std::copy (input, input + B, frame + h);
    std::fill (frame + h + B, frame + N, 0.0f);

    // Forward transform, gain 1 - depthRatio * shape[(k + shift) mod N] per
    // bin (the product in single, the rest in double precision), inverse
    // transform: re receives the filtered frame.
    fourier->filterReal (frame, shape, depthRatio, shift, re, frameImag, outputBuffer);

    // Overlap-add. The output block is elements h..h+B-1 of accumulator plus
    // frame shifted by B (accumulator[i] for i < B, accumulator[i] +
    // frame[i - B] from B on), read before the accumulator moves on.
    const int fromAccumulator = std::max (0, B - h);

    for (int i = 0; i < fromAccumulator; ++i)
        buffer[i] = overlap[h + i];

    for (int i = fromAccumulator; i < B; ++i)
        buffer[i] = overlap[h + i] + re[h + i - B];

    // The new accumulator: frame plus the old tail (elements at N - O + i >= i
    // are read before they are rewritten), then the frame's own tail.
    for (int i = 0; i < O; ++i)
        overlap[i] = re[i] + overlap[N - O + i];

    for (int i = O; i < N; ++i)
        overlap[i] = re[i];
}

void vxSTR::clear()
{
    std::fill (overlapBuffer, overlapBuffer + fftSize, 0.0f);
    std::fill (frameReal, frameReal + fftSize, 0.0f);
    std::fill (outputBuffer, outputBuffer + fourier->getWorkSize(), 0.0f);
    std::fill (frameImag, frameImag + fftSize, 0.0f);
}
