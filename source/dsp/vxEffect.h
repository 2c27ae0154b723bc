#pragma once

#include <atomic>

/**
    Base of the DSP effects: a bypass flag, the sample rate shared by every
    effect of the process, and two pass-through output operations that a
    derived effect may replace.
*/
class vxEffect
{
public:
    /** Not bypassed. Leaves the shared sample rate as it is. */
    vxEffect();
    virtual ~vxEffect();

    /** Returns x unchanged. */
    virtual float vxOut (float x);

    /** Returns buffer; the samples and length are not touched. */
    virtual float* vxOut (float* buffer, unsigned int length);

    void setBypass (bool shouldBypass) noexcept { bypass = shouldBypass; }
    bool isBypassed() const noexcept            { return bypass; }

    /** Sets the rate, in hertz, for every effect of the process at once.
        Nothing already derived from the old rate is recomputed. */
    static void setSampleRate (float newRate) noexcept { sampleRate.store (newRate, std::memory_order_relaxed); }

    /** The shared rate: 44100 until a host sets one. */
    static float getSampleRate() noexcept { return sampleRate.load (std::memory_order_relaxed); }

protected:
    /** While set, a derived effect's block operations leave their buffer untouched. */
    bool bypass = false;

    /** One rate for the whole process, written by whichever instance is
        prepared last and read by every effect on its audio thread. */
    static std::atomic<float> sampleRate;
};
