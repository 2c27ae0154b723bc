#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>

/**
    A single-producer single-consumer ring of frames of `channels` floats,
    one array per channel: one thread writes, one other thread reads, no lock
    on either side.

    The storage is allocated by the constructor; push() and pop() allocate
    nothing and never wait, and each channel moves as one or two plain
    copies. The producer owns writePosition, the consumer readPosition; each
    publishes its position with a release store and reads the other's with
    an acquire load, so the frames a reader sees are complete. Positions count
    frames forever (size_t wraps harmlessly).
*/
template <int channels>
class vxSpscRing
{
public:
    /** capacity: the most frames the ring holds at once (at least 1). */
    explicit vxSpscRing (size_t capacityToUse)
        : capacity (std::max<size_t> (capacityToUse, 1)), storage (new float[capacity * channels]())
    {
    }

    vxSpscRing (const vxSpscRing&) = delete;
    vxSpscRing& operator= (const vxSpscRing&) = delete;

    size_t getCapacity() const noexcept { return capacity; }

    /** Producer: appends as many of the n frames (sources[c][i] for channel
        c of frame i) as fit, in order, and returns how many that was. */
    size_t push (const float* const* sources, size_t n) noexcept
    {
        const size_t write = writePosition.load (std::memory_order_relaxed);
        const size_t read = readPosition.load (std::memory_order_acquire);
        const size_t count = std::min (n, capacity - (write - read));
        const size_t at = write % capacity;
        const size_t first = std::min (count, capacity - at);

        for (int c = 0; c < channels; ++c)
        {
            float* const data = storage.get() + (size_t) c * capacity;
            std::copy_n (sources[c], first, data + at);
            std::copy_n (sources[c] + first, count - first, data);
        }

        writePosition.store (write + count, std::memory_order_release);
        return count;
    }

    /** Consumer: takes up to maxFrames of the oldest frames, in order, into
        destinations[c], and returns how many it took. */
    size_t pop (float* const* destinations, size_t maxFrames) noexcept
    {
        const size_t read = readPosition.load (std::memory_order_relaxed);
        const size_t write = writePosition.load (std::memory_order_acquire);
        const size_t count = std::min (maxFrames, write - read);
        const size_t at = read % capacity;
        const size_t first = std::min (count, capacity - at);

        for (int c = 0; c < channels; ++c)
        {
            const float* const data = storage.get() + (size_t) c * capacity;
            std::copy_n (data + at, first, destinations[c]);
            std::copy_n (data, count - first, destinations[c] + first);
        }

        readPosition.store (read + count, std::memory_order_release);
        return count;
    }

private:
    const size_t capacity;
    std::unique_ptr<float[]> storage;   // channel c at c * capacity
    alignas (64) std::atomic<size_t> writePosition { 0 };
    alignas (64) std::atomic<size_t> readPosition { 0 };
};
