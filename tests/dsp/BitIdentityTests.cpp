// The product's transforms, spectral transfer and imager against the plain
// scalar oracle in tests/dsp/oracle: every output bit must be the same, for
// every size, setting, shift and input below, on every instruction set this
// CPU can run.
//
// NaN results are compared as NaN: IEEE 754 leaves the sign and payload of a
// NaN produced from several NaN operands to the implementation (the scalar
// oracle's compiler may swap the operands of a commutative operation), so
// they are no part of the contract. Every other result, signed zeros and
// subnormals included, must match bit for bit.

#include "vxDispatch.h"
#include "vxFourier.h"
#include "vxRoraza.h"
#include "vxSTR.h"
#include "DspTestHelpers.h"
#include "oracle/OracleFourier.h"
#include "oracle/OracleImager.h"
#include "oracle/OracleTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
    // Kinds of test signal. The tests loop over allInputs rather than over the enum, so a new kind
    // needs an entry there as well as in nameOf and signal.
    enum class Input { noise, silence, negativeZeros, impulses, loud, tiny, infinities };

    // Used only to label failure messages; the final return covers a value that matches no case.
    const char* nameOf (Input kind)
    {
        switch (kind)
        {
            case Input::noise:          return "noise";
            case Input::silence:        return "silence";
            case Input::negativeZeros:  return "negative zeros";
            case Input::impulses:       return "impulses";
            case Input::loud:           return "loud";
            case Input::tiny:           return "tiny";
            case Input::infinities:     return "infinities";
        }

        return "?";
    }

    /** A test signal of the given kind: loud is noise near 1e30, tiny is noise
        near 1e-36 (its spectra and filtered frames reach subnormal values),
        infinities is noise with a few infinite samples of either sign. */
    std::vector<float> signal (Input kind, size_t length, std::uint32_t seed)
    {
        // Every kind starts as the same seeded noise, so silence and negative zeros do not depend
        // on the seed, while loud, tiny and infinities keep the noise's pattern.
        auto x = vxtest::noise (length, seed);

        switch (kind)
        {
            case Input::noise:          break;
            case Input::silence:        std::fill (x.begin(), x.end(), 0.0f); break;
            case Input::negativeZeros:  std::fill (x.begin(), x.end(), -0.0f); break;
            case Input::impulses:
                // Ones at indices 5, 102, 199, …; negative zeros at 3, 92, 181, … unless that
                // index already holds a one; all other samples are positive zero. With length 4,
                // only index 3 is set, to -0.
                for (size_t i = 0; i < length; ++i)
                    x[i] = (i % 97 == 5) ? 1.0f : ((i % 89 == 3) ? -0.0f : 0.0f);
                break;
            // Uniform noise in -1..1 times 1e30 stays finite, since the largest float is about
            // 3.4e38.
            case Input::loud:           for (auto& v : x) v *= 1.0e30f; break;
            // Noise samples below about 0.0118 in magnitude land under the smallest normal float,
            // about 1.18e-38, so subnormals appear in the input itself and not only in results.
            case Input::tiny:           for (auto& v : x) v *= 1.0e-36f; break;
            case Input::infinities:
                // Every 331st sample from index 0 is replaced, even indices by +inf and odd ones
                // by -inf: index 0 is +inf, 331 is -inf, 662 is +inf.
                for (size_t i = 0; i < length; i += 331)
                    x[i] = (i % 2 == 0) ? std::numeric_limits<float>::infinity()
                                        : -std::numeric_limits<float>::infinity();
                break;
        }

        return x;
    }

    const Input allInputs[] = { Input::noise, Input::silence, Input::negativeZeros, Input::impulses,
                                Input::loud, Input::tiny, Input::infinities };

    /** Index of the first element whose bits differ (NaN matching any NaN), or -1. */
    long firstDifference (const float* a, const float* b, size_t n)
    {
        // Bits are compared first, so identical NaNs and all equal values pass without the NaN
        // test; +0 against -0 differs in bits with neither a NaN, so it counts as a difference.
        // The result is a long so that -1 can mean none.
        for (size_t i = 0; i < n; ++i)
            if (vxtest::bitsOf (a[i]) != vxtest::bitsOf (b[i]) && ! (std::isnan (a[i]) && std::isnan (b[i])))
                return (long) i;

        return -1;
    }

    ::testing::AssertionResult sameBits (const std::vector<float>& actual, const std::vector<float>& expected)
    {
        // The length comes from expected, and the index found is also used on actual, so actual
        // must be at least as long.
        const auto at = firstDifference (actual.data(), expected.data(), expected.size());

        if (at < 0)
            return ::testing::AssertionSuccess();

        // Each value is printed beside its hex bit pattern, so differences a decimal print hides,
        // such as the sign of a zero or a NaN payload, still show; std::dec switches back for the
        // expected value.
        return ::testing::AssertionFailure() << "first difference at " << at << ": "
               << actual[(size_t) at] << " (0x" << std::hex << vxtest::bitsOf (actual[(size_t) at]) << ") instead of "
               << std::dec << expected[(size_t) at] << " (0x" << std::hex << vxtest::bitsOf (expected[(size_t) at]) << ")";
    }

    /** Gain shapes of the kinds the imager produces, plus random ones. */
    enum class Shape { sine, negatedSine, morphMix, random, constant };

    // The phase a rises by 6.28 / n per index, times 44100 / 22000. For n = 1024 and i = 1, a ≈
    // 0.01229, so the sine shape gives sin(0.332) ≈ 0.326. Random gains reach about ±1.7; the
    // morph mix halves a 0.7 and 0.3 blend.
    std::vector<float> makeShape (Shape kind, int n)
    {
        std::vector<float> s ((size_t) n);
        // Drawn with a fixed seed whatever the kind, so every random shape of a given length has
        // the same values.
        const auto r = vxtest::noise ((size_t) n, 4242u);

        for (int i = 0; i < n; ++i)
        {
            const double a = (double) i * 6.28 / (double) n / (22000.0 / 44100.0);

            switch (kind)
            {
                case Shape::sine:        s[(size_t) i] = (float) std::sin (a * 27.0); break;
                case Shape::negatedSine: s[(size_t) i] = -(float) std::sin (a * 9.0); break;
                case Shape::morphMix:    s[(size_t) i] = (0.7f * (float) std::sin (a * 27.0) + 0.3f * (float) std::sin (a * 9.0)) * 0.5f; break;
                case Shape::random:      s[(size_t) i] = r[(size_t) i] * 1.7f; break;
                case Shape::constant:    s[(size_t) i] = 0.375f; break;
            }
        }

        return s;
    }
}

//==============================================================================
namespace
{
    /** Runs each test once per instruction set: objects constructed inside
        the test use that kernel. Skipped where the CPU lacks it. Every test
        leaves the shared rate and the dispatch as it found them. */
    class BitIdentity : public ::testing::TestWithParam<vxdsp::Isa>
    {
    protected:
        void SetUp() override
        {
            if (! vxdsp::isSupported (GetParam()))
                GTEST_SKIP() << vxdsp::nameOf (GetParam()) << " is not available on this machine";

            vxdsp::setDispatchOverride (GetParam());
            // A throwaway 1024-point transform built after the override must report this set's
            // kernel name; otherwise the test could compare the oracle with some other kernel and
            // pass without testing this set.
            ASSERT_STREQ (vxFourier (1024).getKernelName(), vxdsp::nameOf (GetParam()));
        }

        void TearDown() override
        {
            // gtest calls TearDown even after a skip or a failed assertion in SetUp or the test,
            // so no override outlives its test.
            vxdsp::clearDispatchOverride();
        }
    };
}

// The name generator labels each instance with vxdsp::nameOf of its set instead of an index, so a
// failure names the instruction set.
INSTANTIATE_TEST_SUITE_P (EveryInstructionSet, BitIdentity,
                          ::testing::Values (vxdsp::Isa::scalar, vxdsp::Isa::sse2, vxdsp::Isa::avx2, vxdsp::Isa::avx512),
                          [] (const ::testing::TestParamInfo<vxdsp::Isa>& row) { return std::string (vxdsp::nameOf (row.param)); });

TEST_P (BitIdentity, TransformsMatchTheOracle)
{
    // Lengths 4, 8, …, 4096, eleven in all, each with all seven input kinds and a fresh product
    // and oracle per pair, so nothing carries over between pairs.
    for (int n = 4; n <= 4096; n *= 2)
    {
        for (auto kind : allInputs)
        {
            const vxFourier product (n);
            const vxoracle::Fourier oracle (n);
            const auto what = "length " + std::to_string (n) + ", " + nameOf (kind);

            // Forward real transform.
            auto re = signal (kind, (size_t) n, 31u + (unsigned) n);
            // im is filled and compared too, so whatever realFFT does with it, product and oracle
            // must leave the same bits there; here it is plain noise for every kind.
            auto im = signal (Input::noise, (size_t) n, 37u);
            // Copies are taken before the product runs, because both transforms overwrite their
            // arrays and the oracle must start from the same input.
            auto oracleRe = re, oracleIm = im;
            product.realFFT (re.data(), im.data());
            oracle.realFFT (oracleRe.data(), oracleIm.data());
            ASSERT_TRUE (sameBits (re, oracleRe)) << what << ", realFFT re";
            ASSERT_TRUE (sameBits (im, oracleIm)) << what << ", realFFT im";

            // Inverse of a spectrum whose upper half holds junk.
            re = signal (kind, (size_t) n, 41u + (unsigned) n);
            // Unlike the forward case, both arrays take the input kind, with different seeds, so
            // infinities, negative zeros and tiny values also reach the imaginary part.
            im = signal (kind, (size_t) n, 43u + (unsigned) n);
            oracleRe = re, oracleIm = im;
            product.realInvFFT (re.data(), im.data());
            oracle.realInvFFT (oracleRe.data(), oracleIm.data());
            ASSERT_TRUE (sameBits (re, oracleRe)) << what << ", realInvFFT re";
            ASSERT_TRUE (sameBits (im, oracleIm)) << what << ", realInvFFT im";

            // Complex transforms of every length up to twice the object's.
            for (int m = 2; m <= 2 * n; m *= 2)
            {
                re = signal (kind, (size_t) m, 47u + (unsigned) m);
                im = signal (Input::noise, (size_t) m, 53u + (unsigned) m);
                oracleRe = re, oracleIm = im;
                product.FFT (re.data(), im.data(), m);
                oracle.FFT (oracleRe.data(), oracleIm.data(), m);
                ASSERT_TRUE (sameBits (re, oracleRe)) << what << ", FFT of length " << m << " re";
                ASSERT_TRUE (sameBits (im, oracleIm)) << what << ", FFT of length " << m << " im";
            }
        }
    }
}

//==============================================================================
namespace
{
    /** Shifts per block: every position 0..fftSize in turn, or one fixed value. */
    constexpr int everyShift = -1;

    // One spectral-transfer run; both engines get the overlap fftSize - blockSize, and every block
    // gets the same shape array and depth ratio.
    struct TransferCase
    {
        int fftSize;
        int blockSize;
        Shape shape;
        float depthRatio;
        int shift;          // everyShift, or the shift of every block
        Input input;
        int blocks;         // for everyShift: fftSize + 1 blocks
    };

    // The shape prints as its enum ordinal, sine 0 to constant 4, and std::to_string gives a float
    // six decimals, so a ratio of 2 / 1.25 prints as 1.600000.
    std::string describe (const TransferCase& c)
    {
        return "N " + std::to_string (c.fftSize) + ", B " + std::to_string (c.blockSize)
             + ", shape " + std::to_string ((int) c.shape) + ", ratio " + std::to_string (c.depthRatio)
             + ", shift " + (c.shift == everyShift ? std::string ("0..N") : std::to_string (c.shift))
             + ", " + nameOf (c.input);
    }

    // 3 full sweeps, 21 shifts × 7 inputs = 147 edge cases, 3 shapes × 5 ratios = 15, and 2 per
    // size × 9 sizes = 18: 183 cases in all.
    std::vector<TransferCase> transferCases()
    {
        std::vector<TransferCase> cases;

        // Every shift of the engine's size, the imager's depth ratios.
        for (float ratio : { 1.0f / 1.5f, 2.0f / 1.25f, 2.0f })
            cases.push_back ({ 1024, 512, Shape::sine, ratio, everyShift, Input::noise, 1025 });

        // Edge shifts around lane and half boundaries, every input kind.
        for (int shift : { 0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 255, 256, 511, 512, 513, 1016, 1017, 1020, 1023, 1024 })
            for (auto kind : allInputs)
                cases.push_back ({ 1024, 512, Shape::random, 0.8f, shift, kind, 4 });

        // The other shapes and ratios, including 0 and gains below zero.
        for (auto shape : { Shape::negatedSine, Shape::morphMix, Shape::constant })
            for (float ratio : { 0.0f, 0.5f, 1.0f / 1.5f, 2.0f / 1.5f, 3.0f })
                cases.push_back ({ 1024, 512, shape, ratio, 300, Input::noise, 4 });

        // Other sizes, among them the small engine's and sizes below the
        // vector kernels' minimum.
        for (auto [n, b] : { std::pair { 256, 200 }, { 2048, 1024 }, { 512, 256 }, { 128, 64 },
                             { 64, 40 }, { 32, 16 }, { 16, 8 }, { 8, 5 }, { 4, 2 } })
        {
            cases.push_back ({ n, b, Shape::sine, 2.0f / 1.5f, everyShift, Input::noise, n + 1 });
            // The fixed shift n / 2 + 1 is one past the middle: 513 for n = 1024, 3 for n = 4.
            cases.push_back ({ n, b, Shape::random, 1.1f, n / 2 + 1, Input::impulses, 4 });
        }

        return cases;
    }
}

TEST_P (BitIdentity, SpectralTransferMatchesTheOracle)
{
    for (const auto& c : transferCases())
    {
        // The third argument is the overlap: 512 for N 1024 with B 512, and 56 for N 256 with B
        // 200.
        vxSTR product (c.fftSize, c.blockSize, c.fftSize - c.blockSize);
        vxoracle::SpectralTransfer oracle (c.fftSize, c.blockSize, c.fftSize - c.blockSize);
        const auto shape = makeShape (c.shape, c.fftSize);
        // One input for all blocks, copied into actual and expected so each engine works in place
        // on its own copy.
        const auto input = signal (c.input, (size_t) c.blocks * (size_t) c.blockSize, 71u);
        std::vector<float> actual (input), expected (input);

        // Blocks go through in order, so whatever state either engine keeps follows the same
        // sequence, and each block is compared at once, so the report names the first block that
        // differs.
        for (int k = 0; k < c.blocks; ++k)
        {
            // With everyShift the shift is the block index: block 0 uses 0, block 1024 uses 1024.
            const int shift = (c.shift == everyShift) ? k : c.shift;
            float* a = actual.data() + (size_t) k * (size_t) c.blockSize;
            float* e = expected.data() + (size_t) k * (size_t) c.blockSize;
            product.vxTF_MB_FL (a, shape.data(), c.depthRatio, shift);
            oracle.vxTF_MB_FL (e, shape.data(), c.depthRatio, shift);

            const auto at = firstDifference (a, e, (size_t) c.blockSize);
            // The message is evaluated only when the assertion fails, so a[at] and e[at] are read
            // only with a valid index.
            ASSERT_LT (at, 0) << describe (c) << ": block " << k << ", shift " << shift << ", sample " << at
                              << ": 0x" << std::hex << vxtest::bitsOf (a[at]) << " instead of 0x" << vxtest::bitsOf (e[at]);
        }
    }
}

//==============================================================================
namespace
{
    // Every op but sampleRate and restart maps to one setter in apply; those two are carried out
    // by the scenario loop, which has the arguments they need, and apply does nothing for them.
    enum class Op { imageDepth, strong, sweep, morph, morphSpeed, freeze, freezeMorph,
                    shape, shape2, sampleRate, bypass, restart, lowFocus };

    struct Action
    {
        int block;      // applied before this block
        Op op;
        float value;
    };

    struct Scenario
    {
        const char* name;
        int blocks;
        Input input;
        std::vector<Action> actions;
    };

    // One template drives both engines, so product and oracle receive the same calls with the same
    // values in the same order.
    template <typename Engine>
    void apply (Engine& e, Op op, float v)
    {
        switch (op)
        {
            case Op::imageDepth:  e.setImageDepth (v); break;
            case Op::strong:      e.setStrongMode (v); break;
            case Op::sweep:       e.setSweep (v); break;
            case Op::morph:       e.setMorph (v); break;
            case Op::morphSpeed:  e.setMorphSpeed (v); break;
            case Op::freeze:      e.setFreeze (v); break;
            case Op::freezeMorph: e.setFreezeMorph (v); break;
            case Op::shape:       e.createShape (v); break;
            case Op::shape2:      e.createShape2 (v); break;
            // Bypass is on only for exactly 1.0; any other value turns it off.
            case Op::bypass:      e.setBypass (v == 1.0f); break;
            case Op::lowFocus:    e.setLowFocus (v); break;
            case Op::sampleRate:
            case Op::restart:     break;
        }
    }

    // Actions of one block run in listed order, so where a sample-rate change and a shape build
    // share a block, the rate changes first and the shape is built at the new rate.
    const Scenario scenarios[] = {
        { "sweep through every position, two blocks per bin", 2060, Input::noise,
          { { 0, Op::sweep, 22050.0f }, { 0, Op::shape, 27.0f } } },
        { "strong mode at full depth: gains -1..3", 300, Input::noise,
          { { 0, Op::imageDepth, 1.0f }, { 0, Op::strong, 1.0f }, { 0, Op::sweep, 20000.0f }, { 150, Op::strong, 0.5f } } },
        { "morph running fast while both shapes change", 420, Input::noise,
          { { 0, Op::shape, 31.0f }, { 0, Op::shape2, 7.0f }, { 0, Op::morph, 1.0f }, { 0, Op::morphSpeed, 1.0f },
            { 0, Op::sweep, 2000.0f }, { 100, Op::shape2, 44.0f }, { 200, Op::shape, 4.0f }, { 300, Op::morph, 0.0f },
            { 310, Op::morph, 1.0f } } },
        { "freeze at positions inside and outside 0..1, then release", 200, Input::noise,
          { { 0, Op::shape2, 13.0f }, { 0, Op::morph, 1.0f }, { 0, Op::freeze, 1.0f }, { 0, Op::freezeMorph, 0.3f },
            { 40, Op::freezeMorph, 1.7f }, { 80, Op::freezeMorph, -0.4f }, { 120, Op::freeze, 0.0f }, { 120, Op::morphSpeed, 1.0f } } },
        { "shape arguments back and forth, repeated, and of either zero", 120, Input::noise,
          { { 0, Op::sweep, 5000.0f }, { 10, Op::shape, 12.0f }, { 20, Op::shape, 12.0f }, { 30, Op::shape, 40.0f },
            { 40, Op::shape, 12.0f }, { 50, Op::shape, -0.0f }, { 60, Op::shape, 0.0f }, { 70, Op::shape, -0.0f },
            { 80, Op::shape, 44.0f }, { 90, Op::shape, 44.0f } } },
        { "sample rate changes between shape builds with the same argument", 120, Input::noise,
          { { 0, Op::shape, 20.0f }, { 0, Op::shape2, 30.0f }, { 0, Op::morph, 1.0f }, { 0, Op::morphSpeed, 0.5f },
            { 20, Op::sampleRate, 48000.0f }, { 20, Op::shape, 20.0f }, { 20, Op::shape2, 30.0f },
            { 50, Op::sampleRate, 96000.0f }, { 50, Op::shape, 20.0f },
            { 70, Op::sampleRate, 44100.0f }, { 70, Op::shape, 20.0f }, { 70, Op::shape2, 30.0f } } },
        { "bypass and restart of the tails", 60, Input::noise,
          { { 0, Op::sweep, 8000.0f }, { 10, Op::bypass, 1.0f }, { 20, Op::bypass, 0.0f }, { 20, Op::restart, 0.0f },
            { 30, Op::morph, 1.0f }, { 30, Op::freeze, 1.0f }, { 30, Op::freezeMorph, 0.6f },
            { 40, Op::bypass, 1.0f }, { 45, Op::bypass, 0.0f }, { 45, Op::restart, 0.0f } } },
        { "low focus through sweep, strong mode, morph and rate changes", 700, Input::noise,
          { { 0, Op::lowFocus, 120.0f }, { 0, Op::sweep, 20000.0f }, { 0, Op::shape, 31.0f },
            { 100, Op::lowFocus, 400.0f }, { 100, Op::strong, 1.0f }, { 100, Op::imageDepth, 1.0f },
            { 200, Op::lowFocus, 40.0f }, { 200, Op::morph, 1.0f }, { 200, Op::morphSpeed, 1.0f }, { 200, Op::shape2, 9.0f },
            { 300, Op::sampleRate, 96000.0f }, { 300, Op::lowFocus, 40.0f }, { 300, Op::shape, 31.0f },
            { 400, Op::freeze, 1.0f }, { 400, Op::freezeMorph, 0.7f }, { 400, Op::lowFocus, 400.0f },
            { 450, Op::bypass, 1.0f }, { 460, Op::bypass, 0.0f }, { 460, Op::restart, 0.0f },
            { 500, Op::sampleRate, 8000.0f }, { 500, Op::lowFocus, 400.0f }, { 500, Op::freeze, 0.0f },
            { 600, Op::lowFocus, 0.0f } } },
        { "a held morph shapes from the first block and takes shape changes at once", 60, Input::noise,
          { { 0, Op::shape, 25.0f }, { 0, Op::shape2, 5.0f }, { 0, Op::morph, 1.0f }, { 0, Op::morphSpeed, 0.0f },
            { 20, Op::shape, 41.0f }, { 30, Op::shape2, 17.0f }, { 40, Op::morph, 0.0f }, { 45, Op::shape, 8.0f },
            { 50, Op::morph, 1.0f } } },
        { "silence", 30, Input::silence, { { 0, Op::sweep, 20000.0f } } },
        { "negative zeros", 30, Input::negativeZeros, { { 0, Op::sweep, 20000.0f } } },
        { "tiny signal", 30, Input::tiny, { { 0, Op::sweep, 20000.0f }, { 0, Op::strong, 1.0f } } },
        { "loud signal", 30, Input::loud, { { 0, Op::sweep, 20000.0f } } },
        { "infinities", 10, Input::infinities, { } },
    };
}

TEST_P (BitIdentity, ImagerMatchesTheOracleThroughEveryScenario)
{
    constexpr int N = 1024, B = 512;

    for (const auto& s : scenarios)
    {
        vxRoraza product (N, B);
        vxoracle::Imager oracle (N, B);
        // Separate seeds give distinct left and right signals; the four copies below are the
        // product's and the oracle's left and right, each processed in place.
        const auto left = signal (s.input, (size_t) s.blocks * B, 91u);
        const auto right = signal (s.input, (size_t) s.blocks * B, 92u);
        std::vector<float> pl (left), pr (right), ol (left), orr (right);

        for (int k = 0; k < s.blocks; ++k)
        {
            const size_t at = (size_t) k * B;

            // All actions are scanned for every block, and those whose block is k run in listed
            // order before block k is processed.
            for (const auto& a : s.actions)
            {
                if (a.block != k)
                    continue;

                if (a.op == Op::sampleRate)
                {
                    product.setSampleRate (a.value);
                    oracle.setSampleRate (a.value);
                }

                // Restart needs the two blocks before this one, so it is skipped for k < 2; it
                // reads the raw arrays left and right, not the processed copies, so both engines
                // restart from the same unprocessed samples.
                if (a.op == Op::restart && k >= 2)
                {
                    product.restartTails (&left[at - 2 * B], &right[at - 2 * B], &left[at - B], &right[at - B]);
                    oracle.restartTails (&left[at - 2 * B], &right[at - 2 * B], &left[at - B], &right[at - B]);
                }

                apply (product, a.op, a.value);
                apply (oracle, a.op, a.value);
            }

            // Even blocks use the in-place call with a length, odd blocks the call with a separate
            // output, so both product entry points are held to the oracle, which is always called
            // in place.
            if (k % 2 == 0)
            {
                product.vxOutL1 (&pl[at], B);
                product.vxOutL2 (&pr[at], B);
            }
            else
            {
                // Odd blocks out of place: the input stays, the result lands
                // in another array.
                std::vector<float> outL (B, 7.0f), outR (B, 7.0f);
                const std::vector<float> inL (&pl[at], &pl[at] + B), inR (&pr[at], &pr[at] + B);
                product.vxOutL1 (&pl[at], outL.data());
                product.vxOutL2 (&pr[at], outR.data());
                ASSERT_TRUE (std::equal (inL.begin(), inL.end(), &pl[at]) && std::equal (inR.begin(), inR.end(), &pr[at]))
                    << s.name << ": block " << k << ", input changed";
                // Copying the results over the input block puts outputs in the same places in both
                // branches, so the comparison below needs no case for odd blocks.
                std::copy (outL.begin(), outL.end(), &pl[at]);
                std::copy (outR.begin(), outR.end(), &pr[at]);
            }

            oracle.vxOutL1 (&ol[at]);
            oracle.vxOutL2 (&orr[at]);

            ASSERT_LT (firstDifference (&pl[at], &ol[at], B), 0) << s.name << ": block " << k << ", left";
            ASSERT_LT (firstDifference (&pr[at], &orr[at], B), 0) << s.name << ": block " << k << ", right";
        }
    }
}

TEST_P (BitIdentity, ShapeTablesFollowTheirArgumentAndTheSampleRate)
{
    // Each row: the shared rate, then the argument of createShape and of
    // createShape2. Repeats, returns to earlier values, both zeros, NaN and a
    // rate change with the same argument must all give the freshly built table.
    struct Row { float rate, x, x2; };
    // Rows run in sequence on one product and oracle: row 3 changes only the rate, row 5 returns
    // to 44100 with arguments seen before, rows 6 and 7 swap 0 and -0, which compare equal but
    // differ in bits, and row 9's NaN compares equal to nothing, itself included.
    const Row rows[] = {
        { 44100.0f, 20.0f, 20.0f }, { 44100.0f, 20.0f, 33.0f }, { 44100.0f, 21.5f, 33.0f },
        { 48000.0f, 21.5f, 33.0f }, { 48000.0f, 21.5f, 4.0f },  { 44100.0f, 21.5f, 4.0f },
        { 44100.0f, 0.0f, -0.0f },  { 44100.0f, -0.0f, 0.0f },  { 96000.0f, -0.0f, 0.0f },
        { 96000.0f, std::numeric_limits<float>::quiet_NaN(), 44.0f }, { 96000.0f, 44.0f, 44.0f },
        { 22050.0f, 44.0f, 44.0f }, { 44100.0f, 20.0f, 20.0f },
    };

    constexpr int N = 1024;
    vxRoraza product (N, 512);
    vxoracle::Imager oracle (N, 512);

    for (size_t r = 0; r < std::size (rows); ++r)
    {
        product.setSampleRate (rows[r].rate);
        oracle.setSampleRate (rows[r].rate);
        product.createShape (rows[r].x);
        product.createShape2 (rows[r].x2);
        oracle.createShape (rows[r].x);
        oracle.createShape2 (rows[r].x2);

        // The product's getters give pointers, so N floats are copied into a vector for sameBits;
        // the oracle's results are passed to sameBits directly.
        const auto view = [] (const float* p) { return std::vector<float> (p, p + N); };
        // EXPECT rather than ASSERT, so every table of every row is compared even after a failure.
        EXPECT_TRUE (sameBits (view (product.getShape()), oracle.getShape())) << "row " << r << ", shape";
        EXPECT_TRUE (sameBits (view (product.getShapeInverted()), oracle.getShapeInverted())) << "row " << r << ", shapeInverted";
        EXPECT_TRUE (sameBits (view (product.getShape2()), oracle.getShape2())) << "row " << r << ", shape2";
        EXPECT_TRUE (sameBits (view (product.getShape2Inverted()), oracle.getShape2Inverted())) << "row " << r << ", shape2Inverted";
    }
}
