#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

/**
    Hands the engine's gain curves from the audio thread to one reader (the
    analysis view on the message thread): a triple buffer of fixed slots.

    The writer fills the slot it owns (beginWrite()) and publish() swaps it
    with the middle slot, marking the middle fresh; the reader's fetch()
    swaps its own slot with the middle one when that is fresh. Each side owns
    one slot at every moment and the middle one belongs to nobody, so neither
    ever waits and a reader always sees one complete set: the newest
    published before its fetch(). One atomic exchange per side (acquire and
    release), no allocation, no lock.

    A writer that asks takeRequest() first fills a set only after each
    fetch(): the set a reader then sees is the first completed after its
    previous fetch(), at most one reader period old.

    One writer thread and one reader thread; the slots live inside the object
    (3 x about 4 kB).
*/
class vxGainCurveHandover
{
public:
    /** The bins a set holds: fftSize / 2 + 1 of the engine's 1024-point transform. */
    static constexpr int maxBins = 513;

    /** One set of curves: linear gains per bin, as the filters apply them. */
    struct Curves
    {
        float left[maxBins] {};
        float right[maxBins] {};
        int numBins = 0;               // bins 0 .. numBins - 1 are valid
        int fftSize = 1024;            // bin k lies at k * sampleRate / fftSize Hz
        double sampleRate = 44100.0;
        float outputGain = 1.0f;       // the output gain the processor applies after the curves (not in them)
        float lowFocusHz = 0.0f;       // the low focus in the curves (full width from here up, none an octave below); 0: off
        bool bypassed = false;         // the effect was bypassed (On-Off or the host): all gains are 1
        std::uint64_t serial = 0;      // 1 for the first set published, counting up; 0 for none
    };

    vxGainCurveHandover() = default;
    vxGainCurveHandover (const vxGainCurveHandover&) = delete;
    vxGainCurveHandover& operator= (const vxGainCurveHandover&) = delete;

    //==============================================================================
    /** Writer: the slot to fill. Stays the writer's until publish(). */
    Curves& beginWrite() noexcept { return slots[(std::size_t) back]; }

    /** Writer: hands the filled slot over (numbering it) and takes the middle one. */
    void publish() noexcept
    {
        slots[(std::size_t) back].serial = ++published;
        back = middle.exchange (back | freshBit, std::memory_order_acq_rel) & indexMask;
    }

    /** Writer: whether the reader asked for a set since the last call that
        answered true. A writer that publishes only then fills no set the
        reader would never see: one set per fetch() (the view's 30 Hz)
        instead of one per block. One relaxed load while nothing was asked. */
    bool takeRequest() noexcept
    {
        return requested.load (std::memory_order_relaxed) && requested.exchange (false, std::memory_order_relaxed);
    }

    //==============================================================================
    /** Reader: takes the newest set if one came since the last fetch(); true
        when it did. latest() then shows it. Asks the writer for the next set
        (see takeRequest()). */
    bool fetch() noexcept
    {
        requested.store (true, std::memory_order_relaxed);

        if ((middle.load (std::memory_order_relaxed) & freshBit) == 0)
            return false;

        front = middle.exchange (front, std::memory_order_acq_rel) & indexMask;
        return true;
    }

    /** Reader: the set taken by the last successful fetch() (serial 0 before any). */
    const Curves& latest() const noexcept { return slots[(std::size_t) front]; }

    /** Reader: forgets the set it holds and any set waiting, so that the next
        fetch() can only give a set published after this call began. For a
        reader that starts listening again: a waiting set may be from long ago. */
    void discard() noexcept
    {
        fetch();
        slots[(std::size_t) front].serial = 0;
    }

private:
    static constexpr int freshBit = 4;
    static constexpr int indexMask = 3;

    std::array<Curves, 3> slots {};
    std::atomic<int> middle { 1 };     // a slot index, with freshBit when the writer published into it
    int back = 0;                      // the writer's
    int front = 2;                     // the reader's
    std::uint64_t published = 0;       // the writer's count
    std::atomic<bool> requested { true };
};
