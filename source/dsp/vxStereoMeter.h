#pragma once

#include "vxSpscRing.h"

#include <atomic>

/** What the stereo meter reports. Levels are mean squares in dB relative to a
    full-scale 1.0 (a full-scale sine reads -3.01 dB); silence reads floorDb. */
struct vxStereoFigures
{
    float correlation = 0.0f;       // -1..+1 (0 for silence)
    float midDb = 0.0f;             // level of (L + R) / 2
    float sideDb = 0.0f;            // level of (L - R) / 2
    float monoSumChangeDb = 0.0f;   // see vxStereoMeter; NaN when no input was given
    float bandBalanceDb[3] {};      // L level - R level below 150 Hz, 150 Hz..2 kHz, above 2 kHz
};

/**
    Watches a stereo output and says what it does to the image: correlation,
    mid and side levels, the mono-sum change against the input, the left-right
    balance in three bands, and a stream of sample pairs for a goniometer.

    Two sides, one thread each:
    - the producer (the audio thread) calls vxMeasure() on each run of output
      samples. It allocates nothing, takes no lock and does only sums that
      vectorise plus a copy of the samples into a ring;
    - the reader (one thread, e.g. a view polling at 30 Hz on the message
      thread, or the renderer after each block) calls poll(), which takes the
      copied samples out of the ring, runs the band filters on them and hands
      out the goniometer points, then figures() and wholeStream().
    The band filters run on the reader's side because their recursions cost
    several cycles per sample, more than the audio thread's budget allows
    for the whole measurement. Samples the ring cannot take while no reader
    polls are dropped (the band filters then continue across the gap).

    Figures the producer computes reach the reader through relaxed atomics;
    no consistency between different figures is needed.

    Integration: every figure is an exponential average of its mean squares
    or products with a time constant of integrationSeconds, the usual
    correlation-meter ballistics; wholeStream() gives the same figures over
    everything measured since construction or reset().
*/
class vxStereoMeter
{
public:
    static constexpr float floorDb = -90.0f;           // the lowest level and mono-sum change reported
    static constexpr double integrationSeconds = 0.3;
    static constexpr int ringFrames = 8192;            // output pairs the ring holds between polls
    static constexpr int goniometerStride = 4;         // one goniometer point per this many pairs

    struct Pair { float left, right; };

    /** Allocates the ring. Not for the audio thread. */
    vxStereoMeter();

    vxStereoMeter (const vxStereoMeter&) = delete;
    vxStereoMeter& operator= (const vxStereoMeter&) = delete;

    /** The rate the samples come at; any thread. The producer takes it on its
        next call, the reader on its next poll. */
    void setSampleRate (double sampleRate) noexcept;

    /** Forgets everything measured. Only while neither side runs. */
    void reset() noexcept;

    //==============================================================================
    /** Producer. n output pairs (outLeft, outRight) and, for the mono-sum
        change, the input pairs the output was made from (inLeft, inRight,
        the same time line) and the gain applied to them; both input
        pointers null when there is no input to compare with.

        Mono-sum change, in dB: the level of d = (Lo + Ro)/2 - gain (Li + Ri)/2
        relative to the level of gain (Li + Ri)/2. An imager whose two curves
        add up to two leaves d at rounding noise, which reads floorDb. */
    void vxMeasure (const float* outLeft, const float* outRight,
                    const float* inLeft, const float* inRight, float gain, int n) noexcept;

    //==============================================================================
    /** Reader. Takes the samples the producer copied since the last poll,
        runs the band filters over them and writes up to maxPoints goniometer
        points (output pairs, one in goniometerStride, oldest first) to
        points; returns how many it wrote. points may be null with maxPoints 0. */
    int poll (Pair* points, int maxPoints) noexcept;

    /** Reader. The figures now (exponential averages). */
    vxStereoFigures figures() const noexcept;

    /** Reader. The figures over everything measured (the bands over what the
        polls took). */
    vxStereoFigures wholeStream() const noexcept;

    /** Pairs the ring could not take because the reader did not poll. */
    long long getDroppedPairs() const noexcept { return droppedPairs.load (std::memory_order_relaxed); }

private:
    // The sums the producer keeps: products LL, RR, LR of the output, the
    // mono-sum difference squared and its reference (see vxMeasure), and (in
    // the totals only) the number of pairs.
    enum { sumLL, sumRR, sumLR, sumDD, sumRef, sumCount, numSums };

    static vxStereoFigures figuresFrom (const double* sums, double count, bool hasReference, const double* bands);

    // Producer side
    std::atomic<double> sampleRate { 44100.0 };
    double smoothed[numSums] {};
    double total[numSums] {};
    bool referenceSeen = false;
    std::atomic<double> publishedSmoothed[numSums] {};
    std::atomic<double> publishedTotal[numSums] {};
    std::atomic<bool> publishedReference { false };
    std::atomic<long long> droppedPairs { 0 };

    vxSpscRing<Pair> ring { (size_t) ringFrames };

    // Reader side: per channel (left, right) and band, the crossover state.
    struct Biquad
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double s1 = 0, s2 = 0;

        // Transposed direct form II: y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y
        double process (double x) noexcept
        {
            const double y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    void designBands (double rate) noexcept;

    double bandRate = 0.0;
    Biquad lowPass[2][2], midHigh[2][2], midLow[2][2], highPass[2][2];   // [channel][section]
    double bandSmoothed[6] {};                                           // low L, low R, mid L, mid R, high L, high R
    double bandTotal[6] {};
    int goniometerPhase = 0;
    Pair scratch[512];
};
