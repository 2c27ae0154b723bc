#pragma once

#include "vxFourier.h"

#include <memory>

/**
    Spectral transfer: filters one channel block by block with a real gain
    curve given over the FFT bins.

    Each call places blockSize samples in the middle of a zero-padded frame of
    fftSize samples (overlapSize / 2 zeros before the block, the rest after
    it), transforms it, multiplies bin k by 1 - depthRatio * shape[(k + shift)
    mod fftSize], transforms back and overlap-adds the whole frame into a
    running accumulator. The block handed back is the filtered stream one block
    earlier: the latency is exactly blockSize samples.

    Sizes: fftSize is a power of two (at least 4) and overlapSize must equal
    fftSize - blockSize. One instance is driven by one thread at a time.
*/
class vxSTR
{
public:
    /** Allocates the accumulator and the scratch arrays (fftSize floats each,
        one more for the transform's work array), all zero, in one block with
        each array on a 64-byte boundary. */
    vxSTR (int fftSize, int blockSize, int overlapSize);
    ~vxSTR();

    vxSTR (const vxSTR&) = delete;
    vxSTR& operator= (const vxSTR&) = delete;

    /** Filters blockSize samples of buffer in place.

        @param shape       fftSize gain-shape values, one per bin
        @param depthRatio  how strongly the shape acts: gain = 1 - depthRatio * shape
        @param shift       bins the shape is moved towards lower bins, 0..fftSize

        Allocates nothing.
    */
    void vxTF_MB_FL (float* buffer, const float* shape, float depthRatio, int shift);

    /** The same, reading the block from `input` and writing the filtered one
        to `output` (blockSize floats each; the same array or two that do not
        overlap). Saves the caller a copy when it keeps its input. */
    void vxTF_MB_FL (const float* input, float* output, const float* shape, float depthRatio, int shift);

    /** Forgets the overlap tail, as after construction. Must not overlap a
        call of vxTF_MB_FL() on the same instance. */
    void clear();

    int getFftSize() const noexcept     { return fftSize; }
    int getBlockSize() const noexcept   { return blockSize; }
    int getOverlapSize() const noexcept { return overlapSize; }

private:
    int fftSize;
    int blockSize;
    int overlapSize;
    std::unique_ptr<vxFourier> fourier;
    static size_t roundedUp (size_t floats) noexcept;
    static size_t arraysSize (int fftSize, int workSize) noexcept;

    std::unique_ptr<float[]> storage;       // the four arrays below, each on a 64-byte boundary
    float* overlapBuffer;                   // fftSize floats: running accumulator, the only state between calls
    float* frameReal;                       // fftSize floats of scratch: real parts, then the filtered frame
    float* outputBuffer;                    // fourier->getWorkSize() floats of scratch: the zero-padded frame, then the inverse's input
    float* frameImag;                       // fftSize floats of scratch: imaginary parts
};
