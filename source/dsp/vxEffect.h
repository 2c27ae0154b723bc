#pragma once

#include <atomic>

/**
    Base of the DSP effects: a bypass flag, the sample rate of this effect, and
    two pass-through output operations that a derived effect may replace.

    Each effect keeps its own rate, so instances of a plug-in prepared at
    different rates in one process each filter at their own.
*/
class vxEffect
{
public:
    /** Not bypassed, at 44100 Hz. */
    vxEffect();
    virtual ~vxEffect();

    /** Returns x unchanged. */
    virtual float vxOut (float x);

    /** Returns buffer; the samples and length are not touched. */
    virtual float* vxOut (float* buffer, unsigned int length);

    void setBypass (bool shouldBypass) noexcept { bypass = shouldBypass; }
    bool isBypassed() const noexcept            { return bypass; }

    /** Sets this effect's rate in hertz. Nothing already derived from the old
        rate is recomputed: shapes and periods follow the new rate when their
        settings are applied again. Written by the host's preparation call,
        read on the audio thread. */
    void setSampleRate (float newRate) noexcept { sampleRate.store (newRate, std::memory_order_relaxed); }

    /** This effect's rate: 44100 until set. */
    float getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

protected:
    /** While set, a derived effect's block operations leave their buffer untouched. */
    bool bypass = false;

private:
    std::atomic<float> sampleRate { 44100.0f };
};
