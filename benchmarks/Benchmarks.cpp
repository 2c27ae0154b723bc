// One program, one run: the engine per stereo 512-sample block on every
// instruction set the CPU supports, the scalar oracle, an FFTW-based filter
// with the same framing, gains and overlap-add, the memory passes alone, one
// shape-table build (the old way and on every instruction set), the gain
// curves' publication for the analysis view, and (when the
// plug-in is built) processBlock with 64- and 512-sample host buffers. At the
// end it prints each block's time relative to FFTW, each shape build's
// relative to the old way, the per-sample cost of processBlock, instances per
// core and memory per instance.

#include "vxDispatch.h"
#include "vxGainCurveHandover.h"
#include "vxRoraza.h"
#include "vxStereoMeter.h"
#include "oracle/OracleImager.h"

#if VX_BENCH_PROCESSOR
 #include "VXPluginAudioProcessor.h"
#endif

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <string>
#include <tuple>
#include <vector>

//==============================================================================
// Heap accounting for the memory-per-instance figures: every allocation of the
// process goes through these.
namespace
{
    std::atomic<long long> liveBytes { 0 };

    void* countedAlloc (std::size_t size)
    {
        auto* block = static_cast<std::size_t*> (std::malloc (size + 16));

        if (block == nullptr)
            throw std::bad_alloc();

        block[0] = size;
        liveBytes.fetch_add ((long long) size, std::memory_order_relaxed);
        return reinterpret_cast<char*> (block) + 16;
    }

    void countedFree (void* p) noexcept
    {
        if (p == nullptr)
            return;

        auto* block = reinterpret_cast<std::size_t*> (static_cast<char*> (p) - 16);
        liveBytes.fetch_sub ((long long) block[0], std::memory_order_relaxed);
        std::free (block);
    }
}

void* operator new (std::size_t size)                       { return countedAlloc (size); }
void* operator new[] (std::size_t size)                     { return countedAlloc (size); }
void operator delete (void* p) noexcept                     { countedFree (p); }
void operator delete[] (void* p) noexcept                   { countedFree (p); }
void operator delete (void* p, std::size_t) noexcept        { countedFree (p); }
void operator delete[] (void* p, std::size_t) noexcept      { countedFree (p); }

//==============================================================================
namespace
{
    constexpr int N = 1024;
    constexpr int B = 512;
    constexpr int h = (N - B) / 2;

    std::vector<float> noise (size_t length, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        std::vector<float> v (length);

        for (auto& x : v)
            x = dist (rng);

        return v;
    }

    std::vector<float> sineShape (float x)
    {
        std::vector<float> s (N);

        for (int i = 0; i < N; ++i)
            s[(size_t) i] = (float) std::sin ((((double) i * 6.28 / N) / (22000.0 / 44100.0)) * (double) x);

        return s;
    }

    /** One channel of the same filter on FFTW's real transforms: the frame,
        r2c, the gains of bins 0..N/2 (product in single, the rest in double
        precision), c2r, 1/N and the overlap-add. Plans made once with
        FFTW_MEASURE. When transforms is false it does everything but the
        two transforms: the memory passes alone. */
    class FftwChannel
    {
    public:
        FftwChannel()
            : frame (fftwf_alloc_real (N)), spectrum (fftwf_alloc_complex (N / 2 + 1)),
              filtered (fftwf_alloc_real (N)), overlap ((size_t) N, 0.0f)
        {
            forward = fftwf_plan_dft_r2c_1d (N, frame, spectrum, FFTW_MEASURE);
            inverse = fftwf_plan_dft_c2r_1d (N, spectrum, filtered, FFTW_MEASURE);

            for (int i = 0; i < N; ++i)
                frame[i] = filtered[i] = 0.0f;

            for (int k = 0; k <= N / 2; ++k)
                spectrum[k][0] = spectrum[k][1] = 0.0f;
        }

        ~FftwChannel()
        {
            fftwf_destroy_plan (forward);
            fftwf_destroy_plan (inverse);
            fftwf_free (frame);
            fftwf_free (spectrum);
            fftwf_free (filtered);
        }

        void process (float* buffer, const float* shape, float depthRatio, int shift, bool transforms)
        {
            for (int i = 0; i < h; ++i)
                frame[i] = 0.0f;

            for (int i = 0; i < B; ++i)
                frame[h + i] = buffer[i];

            for (int i = h + B; i < N; ++i)
                frame[i] = 0.0f;

            if (transforms)
                fftwf_execute (forward);

            // Bins 0..N/2 with shape[(k + shift) mod N], as two branch-free
            // runs so that the compiler vectorises them.
            const int wrapAt = std::min (N / 2 + 1, N - shift);
            applyGains (0, wrapAt, shape, shift, depthRatio);
            applyGains (wrapAt, N / 2 + 1, shape, shift - N, depthRatio);

            if (transforms)
                fftwf_execute (inverse);

            const float scale = 1.0f / (float) N;

            for (int i = 0; i < B - h; ++i)
                buffer[i] = overlap[(size_t) (h + i)];

            for (int i = B - h; i < B; ++i)
                buffer[i] = overlap[(size_t) (h + i)] + filtered[h + i - B] * scale;

            for (int i = 0; i < N - B; ++i)
                overlap[(size_t) i] = filtered[i] * scale + overlap[(size_t) (B + i)];

            for (int i = N - B; i < N; ++i)
                overlap[(size_t) i] = filtered[i] * scale;
        }

    private:
        void applyGains (int from, int to, const float* shape, int offset, float depthRatio)
        {
            for (int k = from; k < to; ++k)
            {
                const double gain = 1.0 - (double) (shape[k + offset] * depthRatio);
                spectrum[k][0] = (float) ((double) spectrum[k][0] * gain);
                spectrum[k][1] = (float) ((double) spectrum[k][1] * gain);
            }
        }

        float* frame;
        fftwf_complex* spectrum;
        float* filtered;
        std::vector<float> overlap;
        fftwf_plan forward {}, inverse {};
    };

    /** The sweep as the imager runs it at its fastest: one bin every 2 blocks. */
    struct Sweep
    {
        int counter = 0, position = 0;

        int next()
        {
            if (++counter == 2)
            {
                counter = 0;
                position = (position >= N) ? 0 : position + 1;
            }

            return position;
        }
    };
}

//==============================================================================
// One stereo block (vxOutL1 + vxOutL2) with a non-trivial shape and a moving
// sweep, on the given instruction set.
static void engineBlock (benchmark::State& state, vxdsp::Isa isa)
{
    if (! vxdsp::isSupported (isa))
    {
        state.SkipWithError ("instruction set not available");
        return;
    }

    vxdsp::setDispatchOverride (isa);
    vxRoraza engine (N, B);
    vxdsp::clearDispatchOverride();
    engine.createShape (27.0f);
    engine.setImageDepth (1.5f);
    engine.setSweep (22050.0f);

    const auto input = noise (B, 7u);
    std::vector<float> left (B), right (B);

    for (auto _ : state)
    {
        std::copy (input.begin(), input.end(), left.begin());
        std::copy (input.begin(), input.end(), right.begin());
        engine.vxOutL1 (left.data(), B);
        engine.vxOutL2 (right.data(), B);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
}
// The same stereo block on the machine's own instruction set, with Low Focus
// off and at 120 Hz and 400 Hz (the rotated, weighted copies of the two
// tables the filters then take); the sweep moves, as above.
static void engineBlockLowFocus (benchmark::State& state)
{
    vxRoraza engine (N, B);
    engine.createShape (27.0f);
    engine.setImageDepth (1.5f);
    engine.setSweep (22050.0f);
    engine.setLowFocus ((float) state.range (0));

    const auto input = noise (B, 7u);
    std::vector<float> left (B), right (B);

    for (auto _ : state)
    {
        engine.vxOutL1 (input.data(), left.data());
        engine.vxOutL2 (input.data(), right.data());
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
}
BENCHMARK (engineBlockLowFocus)->Arg (0)->Arg (120)->Arg (400);

BENCHMARK_CAPTURE (engineBlock, avx512, vxdsp::Isa::avx512);
BENCHMARK_CAPTURE (engineBlock, avx2, vxdsp::Isa::avx2);
BENCHMARK_CAPTURE (engineBlock, sse2, vxdsp::Isa::sse2);
BENCHMARK_CAPTURE (engineBlock, scalar, vxdsp::Isa::scalar);

static void oracleBlock (benchmark::State& state)
{
    vxoracle::Imager engine (N, B);
    engine.createShape (27.0f);
    engine.setImageDepth (1.5f);
    engine.setSweep (22050.0f);

    const auto input = noise (B, 7u);
    std::vector<float> left (B), right (B);

    for (auto _ : state)
    {
        std::copy (input.begin(), input.end(), left.begin());
        std::copy (input.begin(), input.end(), right.begin());
        engine.vxOutL1 (left.data());
        engine.vxOutL2 (right.data());
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
}
BENCHMARK (oracleBlock);

static void fftwBlock (benchmark::State& state, bool transforms)
{
    FftwChannel leftChannel, rightChannel;
    const auto shape = sineShape (27.0f);
    std::vector<float> inverted (shape);

    for (auto& v : inverted)
        v = -v;

    const auto input = noise (B, 7u);
    std::vector<float> left (B), right (B);
    Sweep sweep;
    const float ratio = 1.0f / 1.5f;

    for (auto _ : state)
    {
        std::copy (input.begin(), input.end(), left.begin());
        std::copy (input.begin(), input.end(), right.begin());
        const int shift = sweep.next();
        leftChannel.process (left.data(), shape.data(), ratio, shift, transforms);
        rightChannel.process (right.data(), inverted.data(), ratio, shift, transforms);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
}
BENCHMARK_CAPTURE (fftwBlock, fftw, true);
BENCHMARK_CAPTURE (fftwBlock, memoryPassesOnly, false);

// One build of a 1024-element shape table, with a new argument every time:
// the old way (the double-precision library sine for every element, kept as
// the tests' oracle) and the engine's on each instruction set.
static void shapeTableOld (benchmark::State& state)
{
    vxoracle::Imager oracle (N, B);
    float x = 4.0f;

    for (auto _ : state)
    {
        oracle.createShape (x);
        x = (x < 44.0f) ? x + 0.5f : 4.0f;
        benchmark::ClobberMemory();
    }
}
BENCHMARK (shapeTableOld);

static void shapeTable (benchmark::State& state, vxdsp::Isa isa)
{
    if (! vxdsp::isSupported (isa))
    {
        state.SkipWithError ("instruction set not available");
        return;
    }

    vxdsp::setDispatchOverride (isa);
    vxRoraza engine (N, B);
    vxdsp::clearDispatchOverride();
    float x = 4.0f;

    for (auto _ : state)
    {
        engine.createShape (x);
        x = (x < 44.0f) ? x + 0.5f : 4.0f;
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE (shapeTable, avx512, vxdsp::Isa::avx512);
BENCHMARK_CAPTURE (shapeTable, avx2, vxdsp::Isa::avx2);
BENCHMARK_CAPTURE (shapeTable, sse2, vxdsp::Isa::sse2);
BENCHMARK_CAPTURE (shapeTable, scalar, vxdsp::Isa::scalar);

static void createShape (benchmark::State& state, bool moving)
{
    vxRoraza engine (N, B);
    float x = 4.0f;

    for (auto _ : state)
    {
        engine.createShape (x);

        if (moving)
            x = (x < 44.0f) ? x + 0.5f : 4.0f;

        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE (createShape, rebuild, true);
BENCHMARK_CAPTURE (createShape, unchanged, false);

// What the audio thread adds per completed 512-sample block while the
// analysis view is open: the engine's 513 left and right gains into the
// hand-over's slot, and the publication (one atomic exchange).
static void gainCurvePublication (benchmark::State& state)
{
    vxRoraza engine (N, B);
    engine.setImageDepth (3.0f);
    static vxGainCurveHandover handover;

    for (auto _ : state)
    {
        auto& curves = handover.beginWrite();
        curves.numBins = N / 2 + 1;
        engine.getGainCurves (curves.left, curves.right, curves.numBins);
        handover.publish();
        benchmark::ClobberMemory();
    }
}
BENCHMARK (gainCurvePublication);

// The stereo meter's audio-thread side as processBlock runs it: runs of
// state.range(0) output pairs with the input pairs they were made from. One
// iteration is as many runs as fill the ring (ringFrames pairs), timed by
// hand; the ring is then emptied, as a polling reader would, untimed.
static void stereoMeter (benchmark::State& state)
{
    const int n = (int) state.range (0);
    vxStereoMeter meter;
    const auto outLeft = noise ((size_t) n, 21u), outRight = noise ((size_t) n, 22u);
    const auto inLeft = noise ((size_t) n, 23u), inRight = noise ((size_t) n, 24u);
    const int runsPerRing = vxStereoMeter::ringFrames / n;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();

        for (int run = 0; run < runsPerRing; ++run)
        {
            meter.vxMeasure (outLeft.data(), outRight.data(), inLeft.data(), inRight.data(), 0.9f, n);
            benchmark::ClobberMemory();
        }

        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        meter.skipPending();
    }

    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * runsPerRing * n,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (stereoMeter)->Arg (64)->Arg (512)->UseManualTime();

//==============================================================================
#if VX_BENCH_PROCESSOR
namespace
{
    std::unique_ptr<VXPluginAudioProcessor> makeRunningProcessor (int hostBuffer)
    {
        // No factory bank: a fixed starting point.
        setenv ("XDG_DATA_HOME", "/nonexistent-vx-bench", 1);
        auto p = std::make_unique<VXPluginAudioProcessor>();
        p->prepareToPlay (44100.0, hostBuffer);

        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        p->setParameter (vxparams::onOff, 1.0f);
        p->setParameter (vxparams::shape, 0.6f);
        p->setParameter (vxparams::sweep, 1.0f);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        return p;
    }
}

// processBlock per host buffer of state.range(0) samples, stereo, the engine
// running. Moving: the Shape and Sweep parameters change before every
// callback (so every engine update rebuilds the shape); static: they stay.
static void processBlock (benchmark::State& state, bool moving)
{
    const int hostBuffer = (int) state.range (0);
    auto p = makeRunningProcessor (hostBuffer);
    juce::AudioBuffer<float> buffer (2, hostBuffer);
    juce::MidiBuffer midi;
    const auto input = noise (2 * (size_t) hostBuffer, 11u);
    int callback = 0;

    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, input.data() + ch * hostBuffer, hostBuffer);

        if (moving)
        {
            ++callback;
            JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
            p->setParameter (vxparams::shape, (float) (callback % 101) / 100.0f);
            p->setParameter (vxparams::sweep, 0.5f + (float) (callback % 37) / 100.0f);
            JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        }

        p->processBlock (buffer, midi);
        benchmark::ClobberMemory();
    }

    state.counters["ns_per_sample"] = benchmark::Counter ((double) state.iterations() * hostBuffer,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE (processBlock, static, false)->Arg (64)->Arg (512);
BENCHMARK_CAPTURE (processBlock, moving, true)->Arg (64)->Arg (512);

// What the analysis view costs processBlock while it is open, measured on
// processBlock itself: two processors with the same settings and input, one
// with its stereo meter listening and its reader polling as the view does
// (30 times per second of audio: the meter's figures, the goniometer points
// and the gain curves), one without. One iteration is a 30th of a second of
// audio in calls of state.range(0) frames on each, the two timed by hand in
// turn (so that a slow stretch of a shared machine falls on both); the
// reader's work is the message thread's and is not timed. Counters: ns per
// frame without and with the view, and the share the view adds, in per cent.
static void analysisShare (benchmark::State& state)
{
    const int hostBuffer = (int) state.range (0);
    auto quiet = makeRunningProcessor (hostBuffer);
    auto watched = makeRunningProcessor (hostBuffer);
    watched->getStereoMeter().setListening (true);
    watched->getStereoMeter().reset();
    watched->getGainCurveHandover().discard();

    juce::AudioBuffer<float> buffer (2, hostBuffer);
    juce::MidiBuffer midi;
    const int calls = std::max (1, 44100 / 30 / hostBuffer);
    const auto input = noise (2 * (size_t) hostBuffer * (size_t) calls, 11u);
    std::vector<vxStereoMeter::Pair> points (4096);
    double without = 0.0, with = 0.0;

    const auto run = [&] (VXPluginAudioProcessor& p)
    {
        // The host's refill of its buffer is timed too, as in processBlock above.
        const auto start = std::chrono::steady_clock::now();

        for (int call = 0; call < calls; ++call)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input.data() + ((size_t) call * 2 + (size_t) ch) * (size_t) hostBuffer, hostBuffer);

            p.processBlock (buffer, midi);
            benchmark::ClobberMemory();
        }

        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    };

    bool quietFirst = true;

    for (auto _ : state)
    {
        // In turns, first one then the other: the one right after the
        // reader's poll finds less of its state in the caches.
        const double a = run (quietFirst ? *quiet : *watched);
        const double b = run (quietFirst ? *watched : *quiet);
        const double listening = quietFirst ? b : a;
        without += quietFirst ? a : b;
        with += listening;
        quietFirst = ! quietFirst;
        state.SetIterationTime (listening);

        watched->getStereoMeter().poll (points.data(), (int) points.size());
        benchmark::DoNotOptimize (watched->getStereoMeter().figures());
        watched->getGainCurveHandover().fetch();
    }

    const double frames = (double) state.iterations() * calls * hostBuffer;
    state.counters["ns_without"] = 1.0e9 * without / frames;
    state.counters["ns_with"] = 1.0e9 * with / frames;
    state.counters["share_percent"] = 100.0 * (with - without) / without;
    state.counters["dropped"] = (double) watched->getStereoMeter().getDroppedFrames();
}
BENCHMARK (analysisShare)->Arg (64)->Arg (512)->UseManualTime();

// Loud input, then state.range(0) seconds of silence, then timed: 512-sample
// callbacks of silence, the engine in its heaviest settings (strong mode,
// morph, deep image, moving sweep). With 0 the timing starts right after the
// loud part, with 180 after three minutes of silence: had the tails decayed
// through subnormal numbers, the later figure would be the larger. The
// counter "nonzero" counts output samples that are not exactly zero in the
// timed calls (0 once the tails have gone).
static void silenceAfterLoud (benchmark::State& state)
{
    const int seconds = (int) state.range (0);
    constexpr int hostBuffer = 512;
    auto p = makeRunningProcessor (hostBuffer);

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    p->setParameter (vxparams::imageDepth, 1.0f);
    p->setParameter (vxparams::strongOnOff, 1.0f);
    p->setParameter (vxparams::morphOnOff, 1.0f);
    p->setParameter (vxparams::speed, 1.0f);
    p->setParameter (vxparams::gain, 1.0f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    juce::AudioBuffer<float> buffer (2, hostBuffer);
    juce::MidiBuffer midi;
    const auto loud = noise (2 * (size_t) hostBuffer, 17u);

    for (int call = 0; call < 2 * 44100 / hostBuffer; ++call)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < hostBuffer; ++i)
                buffer.setSample (ch, i, 2.0f * loud[(size_t) (ch * hostBuffer + i)]);

        p->processBlock (buffer, midi);
    }

    for (long call = 0; call < (long) seconds * 44100 / hostBuffer; ++call)
    {
        buffer.clear();
        p->processBlock (buffer, midi);
    }

    double nonzero = 0.0;

    for (auto _ : state)
    {
        buffer.clear();
        p->processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < hostBuffer; ++i)
                nonzero += buffer.getSample (ch, i) != 0.0f ? 1.0 : 0.0;
    }

    state.counters["nonzero"] = nonzero;
}
BENCHMARK (silenceAfterLoud)->Arg (0)->Arg (180)->Unit (benchmark::kMicrosecond);

// The soak: one instance runs an hour of audio at 44.1 kHz in 64-sample
// calls, every parameter automated at random (before each call each of the
// sixteen takes a new value with probability 1/16, so that each moves about
// every 23 ms: the continuous ones anywhere in 0..1, the switches on or off,
// On-Off on nine times in ten and the input selects on one time in ten, so
// that the engine mostly runs), on noise at full scale and
// -60 dB with stretches of silence between (10 s each in turn), which is
// where subnormal numbers would appear. Each call is timed; the figures are
// per minute of audio. Counters: the mean ns per call of the first and the
// last minute, the fastest and the slowest minute, the slowest single
// call, the output samples that were not finite, the largest magnitude out,
// and the heap the process gained after the first minute. One run; it takes
// several seconds.
static void soak (benchmark::State& state)
{
    constexpr int hostBuffer = 64;
    constexpr double rate = 44100.0;
    constexpr long long callsPerMinute = (long long) (60.0 * rate) / hostBuffer;
    constexpr int minutes = 60;
    auto p = makeRunningProcessor (hostBuffer);
    juce::AudioBuffer<float> buffer (2, hostBuffer);
    juce::MidiBuffer midi;
    std::mt19937 rng (2026u);
    std::uniform_real_distribution<float> value (0.0f, 1.0f);
    std::uniform_int_distribution<int> oneIn16 (0, 15);
    std::uint32_t noiseState = 0x9e3779b9u;

    for (auto _ : state)
    {
        std::vector<double> minuteNs ((size_t) minutes, 0.0);
        double slowestCall = 0.0, largest = 0.0, nonFinite = 0.0;
        long long heapAfterFirstMinute = 0;
        long long frame = 0;

        for (int minute = 0; minute < minutes; ++minute)
        {
            for (long long call = 0; call < callsPerMinute; ++call, frame += hostBuffer)
            {
                JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
                for (int k = 0; k < vxparams::numParameters; ++k)
                {
                    if (oneIn16 (rng) != 0)
                        continue;

                    const float x = value (rng);

                    if (k == vxparams::onOff)
                        p->setParameter (k, x < 0.9f ? 1.0f : 0.0f);
                    else if (k == vxparams::leftOnOff || k == vxparams::rightOnOff)
                        p->setParameter (k, x < 0.1f ? 1.0f : 0.0f);
                    else if (k >= vxparams::stereoOnOff && k <= vxparams::strongOnOff)
                        p->setParameter (k, x < 0.5f ? 1.0f : 0.0f);
                    else
                        p->setParameter (k, x);
                }
                JUCE_END_IGNORE_WARNINGS_GCC_LIKE

                // 10 s of full-scale noise, 10 s of silence, 10 s at -60 dB, 10 s of silence.
                const int stretch = (int) ((frame / (long long) (10 * rate)) % 4);
                const float level = stretch == 0 ? 1.0f : stretch == 2 ? 0.001f : 0.0f;

                for (int ch = 0; ch < 2; ++ch)
                {
                    auto* samples = buffer.getWritePointer (ch);

                    for (int i = 0; i < hostBuffer; ++i)
                    {
                        noiseState ^= noiseState << 13; noiseState ^= noiseState >> 17; noiseState ^= noiseState << 5;
                        samples[i] = level * ((float) (noiseState >> 8) / 8388608.0f - 1.0f);
                    }
                }

                const auto start = std::chrono::steady_clock::now();
                p->processBlock (buffer, midi);
                const double ns = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
                minuteNs[(size_t) minute] += ns;
                slowestCall = std::max (slowestCall, ns);

                for (int ch = 0; ch < 2; ++ch)
                {
                    for (int i = 0; i < hostBuffer; ++i)
                    {
                        const float x = buffer.getSample (ch, i);

                        if (! std::isfinite (x))
                            nonFinite += 1.0;
                        else
                            largest = std::max (largest, (double) std::abs (x));
                    }
                }
            }

            if (minute == 0)
                heapAfterFirstMinute = liveBytes.load();
        }

        for (auto& ns : minuteNs)
            ns /= (double) callsPerMinute;

        state.counters["first_minute_ns"] = minuteNs.front();
        state.counters["last_minute_ns"] = minuteNs.back();
        state.counters["fastest_minute_ns"] = *std::min_element (minuteNs.begin(), minuteNs.end());
        state.counters["slowest_minute_ns"] = *std::max_element (minuteNs.begin(), minuteNs.end());
        state.counters["slowest_call_ns"] = slowestCall;
        state.counters["non_finite"] = nonFinite;
        state.counters["largest_out"] = largest;
        state.counters["heap_growth"] = (double) (liveBytes.load() - heapAfterFirstMinute);
        state.counters["minutes"] = (double) minutes;
    }
}
BENCHMARK (soak)->Iterations (1)->Repetitions (1)->Unit (benchmark::kSecond);

// A whole bank (128 programs and their names) written and read back, as a
// host saves and restores a project.
static void bankState (benchmark::State& state, bool restore)
{
    auto p = makeRunningProcessor (512);
    juce::MemoryBlock bank;
    p->getStateInformation (bank);

    for (auto _ : state)
    {
        if (restore)
        {
            p->setStateInformation (bank.getData(), (int) bank.getSize());
        }
        else
        {
            juce::MemoryBlock written;
            p->getStateInformation (written);
            benchmark::DoNotOptimize (written.getData());
        }
    }

    state.counters["bytes"] = (double) bank.getSize();
}
BENCHMARK_CAPTURE (bankState, write, false)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (bankState, read, true)->Unit (benchmark::kMillisecond);

// Many instances on one core: every iteration runs one 64-sample callback on
// each of state.range(0) processors in turn, static parameters, so their
// state no longer fits the caches as it does for one instance.
static void processBlockInstances (benchmark::State& state)
{
    const int count = (int) state.range (0);
    constexpr int hostBuffer = 64;
    std::vector<std::unique_ptr<VXPluginAudioProcessor>> processors;
    std::vector<juce::AudioBuffer<float>> buffers;

    for (int i = 0; i < count; ++i)
    {
        processors.push_back (makeRunningProcessor (hostBuffer));
        buffers.emplace_back (2, hostBuffer);
    }

    const auto input = noise (2 * (size_t) hostBuffer, 13u);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
        {
            auto& buffer = buffers[(size_t) i];

            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, input.data() + ch * hostBuffer, hostBuffer);

            processors[(size_t) i]->processBlock (buffer, midi);
        }

        benchmark::ClobberMemory();
    }
}
BENCHMARK (processBlockInstances)->Arg (256);
#endif

//==============================================================================
namespace
{
    /** Console output as usual; keeps the time per iteration of each run
        (the median when repetitions are aggregated) for the closing table. */
    class TableReporter : public benchmark::ConsoleReporter
    {
    public:
        std::map<std::string, double> nanoseconds;
        std::map<std::string, std::map<std::string, double>> counters;

        void ReportRuns (const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns (runs);

            for (const auto& run : runs)
            {
                if (run.error_occurred)
                    continue;

                const bool aggregate = run.run_type == Run::RT_Aggregate;

                if (aggregate && run.aggregate_name != "median")
                    continue;

                const auto name = run.run_name.str();

                if (aggregate || nanoseconds.count (name) == 0)
                {
                    nanoseconds[name] = run.GetAdjustedRealTime() * 1.0e9
                                        / benchmark::GetTimeUnitMultiplier (run.time_unit);

                    for (const auto& [counter, value] : run.counters)
                        counters[name][counter] = value.value;
                }
            }
        }
    };

    /** Heap bytes an object keeps: the growth of the live heap while make()
        creates one more, after a first one has paid for any one-time
        allocations of the process. */
    long long heapBytesOf (void (*make)())
    {
        make();
        const auto before = liveBytes.load();
        make();
        return liveBytes.load() - before;
    }

    void printTable (const std::map<std::string, double>& ns, const std::map<std::string, std::map<std::string, double>>& counters)
    {
        // A counter of the first benchmark whose name starts with the given one; NaN when none ran.
        const auto counter = [&] (const std::string& name, const std::string& which)
        {
            for (const auto& [run, values] : counters)
                if (run.rfind (name, 0) == 0)
                    if (auto it = values.find (which); it != values.end())
                        return it->second;

            return std::numeric_limits<double>::quiet_NaN();
        };

        const auto find = [&] (const std::string& name) { auto it = ns.find (name); return it == ns.end() ? -1.0 : it->second; };
        const double fftw = find ("fftwBlock/fftw");

        std::printf ("\nPer stereo 512-sample block (median real time)\n");
        std::printf ("  %-34s %10s %10s\n", "", "us", "x FFTW");

        for (const char* name : { "engineBlock/avx512", "engineBlock/avx2", "engineBlock/sse2", "engineBlock/scalar", "oracleBlock",
                                  "fftwBlock/fftw", "fftwBlock/memoryPassesOnly" })
        {
            const double t = find (name);

            if (t > 0.0)
                std::printf ("  %-34s %10.2f %10.2f\n", name, t / 1000.0, fftw > 0.0 ? t / fftw : 0.0);
        }

        const double rebuild = find ("createShape/rebuild"), unchanged = find ("createShape/unchanged");

        if (rebuild > 0.0)
            std::printf ("  %-34s %10.2f   (unchanged argument: %.3f us)\n", "createShape, new argument", rebuild / 1000.0, unchanged / 1000.0);

        const double oldShape = find ("shapeTableOld");

        if (oldShape > 0.0)
        {
            std::printf ("\nOne 1024-element shape table, new argument (median real time)\n");
            std::printf ("  %-34s %10s %10s\n", "", "us", "x old");

            for (const char* name : { "shapeTableOld", "shapeTable/avx512", "shapeTable/avx2", "shapeTable/sse2", "shapeTable/scalar" })
            {
                const double t = find (name);

                if (t > 0.0)
                    std::printf ("  %-34s %10.2f %10.2f\n", name, t / 1000.0, t / oldShape);
            }

            // The processor runs an engine block every 8th and updates the
            // engine (a shape build when Shape moved) every 6th callback.
            const double block = find (std::string ("engineBlock/") + vxdsp::nameOf (vxdsp::bestSupported()));

            if (block > 0.0 && rebuild > 0.0)
            {
                const double still = block / 8.0, moving = still + rebuild / 6.0;
                std::printf ("  Engine per 64-sample callback (%s): static %.0f ns, Shape moving %.0f ns (x %.2f; %.2f with the old tables)\n",
                             vxdsp::nameOf (vxdsp::bestSupported()), still, moving, moving / still, (still + oldShape / 6.0) / still);
            }
        }

       #if VX_BENCH_PROCESSOR
        std::printf ("\nprocessBlock, stereo, ns per sample frame\n");
        std::printf ("  %-10s %10s %10s %14s\n", "", "64", "512", "64 / 512");

        for (const char* kind : { "static", "moving" })
        {
            const double at64 = find (std::string ("processBlock/") + kind + "/64") / 64.0;
            const double at512 = find (std::string ("processBlock/") + kind + "/512") / 512.0;
            std::printf ("  %-10s %10.2f %10.2f %14.3f\n", kind, at64, at512, at512 > 0.0 ? at64 / at512 : 0.0);
        }

        // While the analysis view is open (analysisShare): processBlock with
        // the stereo meter's blocks and the gain curves for a reader polling
        // 30 times per second of audio, against the same without a reader.
        std::printf ("  %-10s %10.2f %10.2f   (without a reader, timed beside the next row)\n", "view shut",
                     counter ("analysisShare/64/", "ns_without"), counter ("analysisShare/512/", "ns_without"));
        std::printf ("  %-10s %10.2f %10.2f   (analysis view open: + %.2f %% at 64, + %.2f %% at 512)\n", "view open",
                     counter ("analysisShare/64/", "ns_with"), counter ("analysisShare/512/", "ns_with"),
                     counter ("analysisShare/64/", "share_percent"), counter ("analysisShare/512/", "share_percent"));

        // The parts: the curves once per poll of the reader (30 per second
        // of audio at 44.1 kHz), and the copying way into the meter, which
        // processBlock no longer takes (the renderer's and the tests' way).
        const double curvesPerSet = find ("gainCurvePublication");

        if (curvesPerSet > 0.0)
            std::printf ("  %-10s %10.3f %10.3f   (gain curves, %.0f ns per set, one set per poll at 30 Hz)\n",
                         "curves", curvesPerSet * 30.0 / 44100.0, curvesPerSet * 30.0 / 44100.0, curvesPerSet);

        const auto copiedPerFrame = [&] (int size) { return find ("stereoMeter/" + std::to_string (size) + "/manual_time") / vxStereoMeter::ringFrames; };

        if (copiedPerFrame (64) > 0.0)
            std::printf ("  %-10s %10.2f %10.2f   (vxMeasure, the copying way in, for comparison)\n", "copying", copiedPerFrame (64), copiedPerFrame (512));

        const double many = find ("processBlockInstances/256") / (256.0 * 64.0);

        if (many > 0.0)
            std::printf ("  %-10s %10.2f   (256 instances in turn, static)\n", "many", many);

        // What the processor adds around the engine: static processBlock per
        // frame against the engine's own block per frame, on the instruction
        // set the processor runs.
        const double engineFrame = find (std::string ("engineBlock/") + vxdsp::nameOf (vxdsp::bestSupported())) / 512.0;

        if (engineFrame > 0.0)
            std::printf ("  static / engine (%s, %.2f ns per frame): %.3f at 64, %.3f at 512\n", vxdsp::nameOf (vxdsp::bestSupported()),
                         engineFrame, find ("processBlock/static/64") / 64.0 / engineFrame, find ("processBlock/static/512") / 512.0 / engineFrame);

        std::printf ("\nInstances in real time on one core at 44.1 kHz, 64-sample buffers\n");

        for (auto [label, name, divisor] : { std::tuple { "one instance, static parameters", "processBlock/static/64", 64.0 },
                                             std::tuple { "one instance, moving parameters", "processBlock/moving/64", 64.0 },
                                             std::tuple { "256 instances in turn, static parameters", "processBlockInstances/256", 256.0 * 64.0 } })
        {
            const double perSample = find (name) / divisor;

            if (perSample > 0.0)
                std::printf ("  %-42s %8.0f\n", label, 1.0e9 / (perSample * 44100.0));
        }

        const auto processorBytes = heapBytesOf ([]
        {
            static std::vector<std::unique_ptr<VXPluginAudioProcessor>> kept;
            kept.push_back (makeRunningProcessor (512));
        });
        std::printf ("Heap per plug-in instance (processor prepared for 512-sample buffers): %lld bytes (%.1f KiB) + sizeof %zu\n",
                     processorBytes, (double) processorBytes / 1024.0, sizeof (VXPluginAudioProcessor));
       #endif

        // Each goal beside the figure of this run.
        std::printf ("\nGoals (this run)\n");
        std::printf ("  %-58s %10s %10s\n", "", "measured", "goal");
        const auto goal = [] (const char* what, double value, const char* unit, const char* target)
        {
            if (std::isfinite (value))
                std::printf ("  %-58s %8.2f %s %10s\n", what, value, unit, target);
        };
        const double bestEngine = find (std::string ("engineBlock/") + vxdsp::nameOf (vxdsp::bestSupported()));
        goal ((std::string ("engine per stereo block, ") + vxdsp::nameOf (vxdsp::bestSupported()) + " / FFTW").c_str(),
              fftw > 0.0 && bestEngine > 0.0 ? bestEngine / fftw : std::numeric_limits<double>::quiet_NaN(), "x", "<= 0.50");
       #if VX_BENCH_PROCESSOR
        goal ("analysis view open, added to processBlock, 64-sample calls", counter ("analysisShare/64/", "share_percent"), "%", "<= 3 %");
        goal ("analysis view open, added to processBlock, 512-sample calls", counter ("analysisShare/512/", "share_percent"), "%", "<= 3 %");
        if (bestEngine > 0.0)
            goal ("processBlock (static) / engine per frame, 64-sample calls", find ("processBlock/static/64") / 64.0 / (bestEngine / 512.0),
                  "x", "<= 1.15");
        if (const double first = counter ("soak", "first_minute_ns"); std::isfinite (first))
        {
            goal ("soak, 1 h at 64: last minute / first minute, ns per call", counter ("soak", "last_minute_ns") / first, "x", "no drift");
            goal ("soak: slowest minute / fastest minute", counter ("soak", "slowest_minute_ns") / counter ("soak", "fastest_minute_ns"), "x", "no drift");
            goal ("soak: output samples not finite", counter ("soak", "non_finite"), " ", "0");
            goal ("soak: heap gained after the first minute, bytes", counter ("soak", "heap_growth"), " ", "0");
            std::printf ("  (soak: first minute %.0f ns per call, last %.0f, fastest %.0f, slowest %.0f; slowest call %.1f us; largest output %.3g)\n",
                         first, counter ("soak", "last_minute_ns"), counter ("soak", "fastest_minute_ns"), counter ("soak", "slowest_minute_ns"),
                         counter ("soak", "slowest_call_ns") / 1000.0, counter ("soak", "largest_out"));
        }
        std::printf ("  (analysis: processBlock %.2f ns per frame without the view and %.2f with it at 64, %.2f and %.2f at 512;"
                     " frames the meter dropped: %.0f)\n",
                     counter ("analysisShare/64/", "ns_without"), counter ("analysisShare/64/", "ns_with"),
                     counter ("analysisShare/512/", "ns_without"), counter ("analysisShare/512/", "ns_with"),
                     counter ("analysisShare/64/", "dropped") + counter ("analysisShare/512/", "dropped"));
       #endif

        const auto engineBytes = heapBytesOf ([]
        {
            static std::vector<std::unique_ptr<vxRoraza>> kept;
            kept.reserve (2);
            kept.push_back (std::make_unique<vxRoraza> (N, B));
        });
        std::printf ("Heap per engine (vxRoraza 1024/512, included above): %lld bytes (%.1f KiB)\n",
                     engineBytes, (double) engineBytes / 1024.0);
    }
}

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    printTable (reporter.nanoseconds, reporter.counters);
    benchmark::Shutdown();
    return 0;
}
