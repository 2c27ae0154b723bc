#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>

/**
    A single-producer single-consumer ring of trivially copyable elements:
    one thread writes, one other thread reads, no lock on either side.

    The storage is allocated by the constructor; push() and pop() allocate
    nothing and never wait. The producer owns writePosition, the consumer
    readPosition; each publishes its position with a release store and reads
    the other's with an acquire load, so the elements a reader sees are
    complete. Positions count elements forever (size_t wraps harmlessly).
*/
template <typename T>
class vxSpscRing
{
public:
    /** capacity: the most elements the ring holds at once (at least 1). */
    explicit vxSpscRing (size_t capacityToUse)
        : capacity (std::max<size_t> (capacityToUse, 1)), storage (new T[capacity]())
    {
    }

    vxSpscRing (const vxSpscRing&) = delete;
    vxSpscRing& operator= (const vxSpscRing&) = delete;

    size_t getCapacity() const noexcept { return capacity; }

    /** Producer: appends as many of the n elements as fit, in order, and
        returns how many that was. */
    size_t push (const T* items, size_t n) noexcept
    {
        return pushFrom (n, [items] (size_t i) { return items[i]; });
    }

    /** Producer: the same for elements made by itemAt (i) for i = 0..n-1,
        e.g. pairs taken from two separate arrays. */
    template <typename Source>
    size_t pushFrom (size_t n, Source&& itemAt) noexcept
    {
        const size_t write = writePosition.load (std::memory_order_relaxed);
        const size_t read = readPosition.load (std::memory_order_acquire);
        const size_t count = std::min (n, capacity - (write - read));
        const size_t at = write % capacity;
        const size_t first = std::min (count, capacity - at);
        T* const data = storage.get();

        for (size_t i = 0; i < first; ++i)
            data[at + i] = itemAt (i);

        for (size_t i = first; i < count; ++i)
            data[i - first] = itemAt (i);

        writePosition.store (write + count, std::memory_order_release);
        return count;
    }

    /** Consumer: takes up to maxItems of the oldest elements, in order, and
        returns how many it took. */
    size_t pop (T* items, size_t maxItems) noexcept
    {
        const size_t read = readPosition.load (std::memory_order_relaxed);
        const size_t write = writePosition.load (std::memory_order_acquire);
        const size_t count = std::min (maxItems, write - read);
        const size_t at = read % capacity;
        const size_t first = std::min (count, capacity - at);

        std::copy_n (storage.get() + at, first, items);
        std::copy_n (storage.get(), count - first, items + first);
        readPosition.store (read + count, std::memory_order_release);
        return count;
    }

private:
    const size_t capacity;
    std::unique_ptr<T[]> storage;
    alignas (64) std::atomic<size_t> writePosition { 0 };
    alignas (64) std::atomic<size_t> readPosition { 0 };
};
