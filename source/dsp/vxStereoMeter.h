#pragma once

#include "vxSpscRing.h"

#include <atomic>
#include <memory>

/** What the stereo meter reports. Levels are mean squares in dB relative to a
    full-scale 1.0 (a full-scale sine reads -3.01 dB); silence reads floorDb.
    A figure that has nothing to measure says so through the flags: the
    numbers it would have are 0 (or NaN for the mono-sum change). */
struct vxStereoFigures
{
    float correlation = 0.0f;       // -1..+1; 0 unless both sides have a signal
    float midDb = 0.0f;             // level of (L + R) / 2
    float sideDb = 0.0f;            // level of (L - R) / 2
    float monoSumChangeDb = 0.0f;   // see vxStereoMeter; NaN when no input was given, or when
                                    // the input's mono sum and the change are both silent
    float bandBalanceDb[3] {};      // L level - R level below 150 Hz, 150 Hz..2 kHz, above 2 kHz;
                                    // 0 in a band without a signal of its own
    bool leftHasSignal = false;     // the side's level is above floorDb
    bool rightHasSignal = false;
    bool bandHasSignal[3] {};       // the band holds a signal of its own (see vxStereoMeter)
    long long nonFiniteFrames = 0;  // frames left out because a sample was NaN or infinite

    bool isSilent() const noexcept       { return ! leftHasSignal && ! rightHasSignal; }
    bool hasCorrelation() const noexcept { return leftHasSignal && rightHasSignal; }
};

/**
    Watches a stereo output and says what it does to the image: correlation,
    mid and side levels, the mono-sum change against the input, the left-right
    balance in three bands, and a stream of sample pairs for a goniometer.

    Two sides, one thread each:
    - the producer (the audio thread) either calls vxMeasure() on each run of
      output samples, which copies the output pairs and the gained input mid
      into a single-producer single-consumer ring (plain copies and one
      product per sample), or works in the meter's own blocks (beginBlock()):
      its engine writes each output block into one and it copies its input
      into one, so that the meter reads them where they are and the producer
      only says, once per run, how far it has played. No allocation, no lock
      on either way;
    - the reader (one thread: a view polling at 30 Hz on the message thread,
      or the renderer after each block) calls poll(), which takes the frames
      out of the ring, measures them and hands out the goniometer points,
      then figures() and wholeStream().
    The measuring is the reader's because it costs several nanoseconds per
    sample (the band filters are recursions), far more than the audio thread
    can spend on it. Frames the ring or the blocks cannot take while nobody
    polls are dropped and counted; the figures then continue as if the gap
    had not been there.

    Integration: every figure is an exponential average, per sample, of its
    mean squares or products with a time constant of integrationSeconds (the
    usual correlation-meter ballistics); wholeStream() gives the same figures
    over every frame polled since construction or reset().

    Nothing to measure: a side has no signal at or below floorDb, and the
    correlation needs both. A band has a signal of its own when its level,
    measured again through crossovers of twice the order (eighth: a tone an
    octave outside the band is 40 dB down or more there, against 20 dB in
    the fourth-order band filters), is within bandPresenceDb of the whole
    signal's and above floorDb; otherwise its balance would only repeat the
    balance of the neighbouring band that leaks into it. A frame with a
    sample that is not finite (NaN, infinity) is counted and left out, so
    that it cannot stop the filters for good.
*/
class vxStereoMeter
{
public:
    static constexpr float floorDb = -90.0f;           // the lowest level and mono-sum change reported
    static constexpr float bandPresenceDb = -40.0f;    // a band this far below the whole signal holds nothing
    static constexpr double integrationSeconds = 0.3;
    static constexpr int ringFrames = 8192;            // frames the ring holds between polls (186 ms at 44.1 kHz)
    static constexpr int goniometerStride = 4;         // one goniometer point per this many frames

    struct Pair { float left, right; };

    /** Allocates the ring. Not for the audio thread. */
    vxStereoMeter();

    vxStereoMeter (const vxStereoMeter&) = delete;
    vxStereoMeter& operator= (const vxStereoMeter&) = delete;

    /** The rate the samples come at; any thread. The reader takes it on its
        next poll. */
    void setSampleRate (double sampleRate) noexcept;

    //==============================================================================
    /** Producer. n output pairs (outLeft, outRight) and, for the mono-sum
        change, the input pairs the output was made from (inLeft, inRight,
        on the output's time line) and the gain applied to them; both input
        pointers null when there is no input to compare with.

        Mono-sum change, in dB: the level of d = (Lo + Ro)/2 - gain (Li + Ri)/2
        relative to the level of gain (Li + Ri)/2. An imager whose two curves
        add up to two leaves d at rounding noise, which reads floorDb. */
    void vxMeasure (const float* outLeft, const float* outRight,
                    const float* inLeft, const float* inRight, float gain, int n) noexcept;

    //==============================================================================
    /** Producer, second way in: whole engine blocks the producer writes in
        place, so that nothing is copied per frame. A block holds the output
        before its gain (outLeft, outRight: the producer's engine writes its
        output block there and plays it from there) and the sum of the two
        input channels the output was made from (inSum = Li + Ri in single
        precision, on the output's time line). The
        producer takes blocks in the order it will play them (beginBlock()),
        says after each run which frames are final and with what gain
        (publishFrames()), and gives the block up with endBlock(); the reader
        measures frame i as outLeft[i] * gain, outRight[i] * gain, with the
        reference gain * inSum[i] (what vxMeasure() computes) from frame
        referenceFrom on.
        The producer writes a block's samples only before publishing them,
        and may read them until endBlock(). A producer uses one of the two
        ways, vxMeasure() or blocks. Audio thread; no allocation, no lock. */
    static constexpr int blockFrames = 512;
    static constexpr int numBlocks = ringFrames / blockFrames;

    struct Block
    {
        float* outLeft = nullptr;
        float* outRight = nullptr;
        float* inSum = nullptr;

    private:
        friend class vxStereoMeter;
        int referenceFrom = blockFrames;     // the input is known from this frame on
        std::atomic<int> numGains { 0 };     // gainOf[k] from frame gainFrom[k] on; entries only added
        int gainFrom[blockFrames] {};
        float gainOf[blockFrames] {};
        std::atomic<int> framesReady { 0 };  // frames 0 .. framesReady - 1 are final (release)
        std::atomic<bool> ended { false };
        int framesTaken = 0;                 // the reader's
        int gainTaken = 0;                   // the reader's
    };

    /** The next free block, queued behind the blocks taken before it, with
        its input known from frame referenceFrom on (blockFrames: none); null
        when every block waits for the reader (its frames are then counted as
        dropped). */
    Block* beginBlock (int referenceFrom) noexcept;

    /** Frames up to (not including) end of the block are final; those not
        published before were played with the given gain. */
    void publishFrames (Block& block, int end, float gain) noexcept
    {
        const int gains = block.numGains.load (std::memory_order_relaxed);

        if (gains == 0 || block.gainOf[gains - 1] != gain)
        {
            block.gainFrom[gains] = block.framesReady.load (std::memory_order_relaxed);
            block.gainOf[gains] = gain;
            block.numGains.store (gains + 1, std::memory_order_release);
        }

        block.framesReady.store (end, std::memory_order_release);
    }

    /** The producer is done with the block; the reader takes it back once it
        has measured its frames. */
    void endBlock (Block& block) noexcept { block.ended.store (true, std::memory_order_release); }

    /** Whether the producer copies anything: a meter nobody reads costs the
        audio thread one relaxed load per vxMeasure() call. On by default; a
        processor turns it on only while a view or a renderer reads. Any
        thread. The reader should reset() after turning it on, so that frames
        from an earlier listening period are not taken for new ones. */
    void setListening (bool shouldListen) noexcept   { listening.store (shouldListen, std::memory_order_relaxed); }
    bool isListening() const noexcept                { return listening.load (std::memory_order_relaxed); }

    /** Frames the ring could not take because the reader did not poll. Any thread. */
    long long getDroppedFrames() const noexcept { return droppedFrames.load (std::memory_order_relaxed); }

    //==============================================================================
    /** Reader. Measures the frames the producer copied since the last poll
        (at most ringFrames, so that a producer faster than real time cannot
        keep it busy; the rest wait for the next call) and writes up to maxPoints goniometer points (output pairs, one in
        goniometerStride, oldest first) to points; returns how many it wrote.
        points may be null with maxPoints 0. Allocates nothing. */
    int poll (Pair* points, int maxPoints) noexcept;

    /** Reader. Throws away the frames copied since the last poll (at most
        ringFrames) without measuring them; returns how many that was. */
    int skipPending() noexcept;

    /** Reader. The figures now (exponential averages). */
    vxStereoFigures figures() const noexcept;

    /** Reader. The figures over every frame polled. */
    vxStereoFigures wholeStream() const noexcept;

    /** Reader. Forgets everything measured and the frames not yet polled. */
    void reset() noexcept;

private:
    // What the reader sums per frame: the output's products LL, RR, LR, the
    // bands' squares (low, mid, high; left then right), the mono-sum
    // difference squared and its reference (see vxMeasure), and the bands'
    // squares through the steeper crossovers (left plus right).
    enum { sumLL, sumRR, sumLR, sumLowL, sumLowR, sumMidL, sumMidR, sumHighL, sumHighR, sumDD, sumRef,
           sumLowPresent, sumMidPresent, sumHighPresent, numSums };

    void measureFrame (float lo, float ro, float ref, Pair* points, int maxPoints, int& written) noexcept;
    int takeBlocks (Pair* points, int maxPoints, int& written, size_t budget, bool measure) noexcept;

    static vxStereoFigures figuresFrom (const double* sums, double count, bool hasReference, long long nonFinite);
    void designFilters (double rate) noexcept;

    // Producer side
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<long long> droppedFrames { 0 };
    std::atomic<bool> listening { true };
    float reference[512] {};                       // gain (Li + Ri) of one run, or NaN without an input

    // Output left, output right, reference.
    vxSpscRing<3> ring { (size_t) ringFrames };

    // The blocks: storage for numBlocks x 3 channels, and the queue. The
    // producer owns blocks begun and not yet released (blocksBegun counts
    // them forever); the reader releases them in order (blocksReleased).
    std::unique_ptr<float[]> blockStorage;
    std::unique_ptr<Block[]> blocks;
    alignas (64) std::atomic<size_t> blocksBegun { 0 };
    alignas (64) std::atomic<size_t> blocksReleased { 0 };

    // Reader side.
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

    double filterRate = 0.0;
    double averagingWeight = 0.0;                   // 1 - e^(-1 / (integrationSeconds * rate))
    Biquad lowPass[2][2], midHigh[2][2], midLow[2][2], highPass[2][2];   // [channel][section]
    Biquad lowMore[2][2], midHighMore[2][2], midLowMore[2][2], highMore[2][2];  // the same again, after them
    double averaged[numSums] {};
    double total[numSums] {};
    double totalFrames = 0.0;
    long long nonFiniteFrames = 0;
    bool referenceSeen = false;
    int goniometerPhase = 0;
    float scratch[3][512] {};
};
