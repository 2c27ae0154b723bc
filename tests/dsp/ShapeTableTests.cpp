// The shape tables against the way they were first built, kept in the oracle
// imager: every element the double-precision C library sine of its argument,
// rounded to float. The engine's tables come from a fast sine that calls the
// library only where it cannot prove the rounding; every element must still
// have the library's bits, on every instruction set this CPU can run, over a
// dense grid of the arguments the processor sends, random arguments, sizes
// and rates, and arguments whose sine lies next to a float rounding boundary.

#include "vxDispatch.h"
#include "vxRoraza.h"
#include "DspTestHelpers.h"
#include "oracle/OracleImager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if defined (__SSE2__)
 #include <xmmintrin.h>
#endif

namespace
{
    std::vector<vxdsp::Isa> runnableInstructionSets()
    {
        std::vector<vxdsp::Isa> result;

        for (auto isa : { vxdsp::Isa::scalar, vxdsp::Isa::sse2, vxdsp::Isa::avx2, vxdsp::Isa::avx512 })
            if (vxdsp::isSupported (isa))
                result.push_back (isa);

        return result;
    }

    /** One engine per instruction set the CPU runs, and the oracle, all of
        one size, all at one rate (setSampleRate) for each build. */
    class EnginesOfOneSize
    {
    public:
        explicit EnginesOfOneSize (int size)
            : fftSize (size), oracle (size, size / 2)
        {
            for (auto isa : runnableInstructionSets())
            {
                vxdsp::setDispatchOverride (isa);
                engines.push_back ({ isa, std::make_unique<vxRoraza> (size, size / 2) });
                vxdsp::clearDispatchOverride();
            }
        }

        void setSampleRate (float rate)
        {
            oracle.setSampleRate (rate);

            for (auto& e : engines)
                e.engine->setSampleRate (rate);
        }

        float getSampleRate() const { return oracle.getSampleRate(); }

        /** Builds the first shape (or the second) with x everywhere and
            compares every element of both tables, bitwise, with the oracle's. */
        ::testing::AssertionResult build (float x, bool second = false)
        {
            second ? oracle.createShape2 (x) : oracle.createShape (x);
            const auto& expected = second ? oracle.getShape2() : oracle.getShape();
            const auto& expectedInverted = second ? oracle.getShape2Inverted() : oracle.getShapeInverted();

            for (auto& [isa, engine] : engines)
            {
                second ? engine->createShape2 (x) : engine->createShape (x);
                const float* table = second ? engine->getShape2() : engine->getShape();
                const float* inverted = second ? engine->getShape2Inverted() : engine->getShapeInverted();

                for (int i = 0; i < fftSize; ++i)
                {
                    const auto k = (size_t) i;

                    if (vxtest::bitsOf (table[i]) != vxtest::bitsOf (expected[k])
                        || vxtest::bitsOf (inverted[i]) != vxtest::bitsOf (expectedInverted[k]))
                    {
                        return ::testing::AssertionFailure()
                               << vxdsp::nameOf (isa) << ", size " << fftSize << ", rate " << getSampleRate()
                               << ", x " << std::hexfloat << x << ", element " << std::defaultfloat << i << ": "
                               << std::hexfloat << table[i] << " / " << inverted[i] << " instead of "
                               << expected[k] << " / " << expectedInverted[k];
                    }
                }
            }

            return ::testing::AssertionSuccess();
        }

    private:
        struct Engine
        {
            vxdsp::Isa isa;
            std::unique_ptr<vxRoraza> engine;
        };

        int fftSize;
        vxoracle::Imager oracle;
        std::vector<Engine> engines;
    };

    /** The argument of element i as the oracle forms it. */
    double argumentOf (int i, int size, float rate, float x)
    {
        return (((double) i * 6.28 / (double) size) / (22000.0 / (double) rate)) * (double) x;
    }

    class ShapeTables : public ::testing::Test
    {
    };
}

TEST_F (ShapeTables, EqualTheLibrarySineOverTheProcessorsArgumentsAtCommonRates)
{
    // The processor passes 40 v + 4 (single precision) for a parameter v in
    // 0..1: every v on a grid of 1/2000, and of 1/20000 at 44.1 and 48 kHz.
    EnginesOfOneSize engines (1024);

    for (float rate : { 8000.0f, 11025.0f, 16000.0f, 22050.0f, 32000.0f, 44100.0f, 48000.0f, 88200.0f,
                        96000.0f, 176400.0f, 192000.0f, 352800.0f, 384000.0f, 768000.0f })
    {
        engines.setSampleRate (rate);
        const int steps = (rate == 44100.0f || rate == 48000.0f) ? 20000 : 2000;

        for (int j = 0; j <= steps; ++j)
        {
            const float v = (float) j / (float) steps;
            ASSERT_TRUE (engines.build (40.0f * v + 4.0f)) << "v = " << j << "/" << steps;
        }
    }
}

TEST_F (ShapeTables, EqualTheLibrarySineForRandomArgumentsRatesAndSizes)
{
    // Arguments of either sign from 10^-4 to 10^6 (beyond 10^3 most tables
    // reach arguments the fast sine leaves to the library), rates from 1 kHz
    // to 1 MHz, both tables, every power-of-two size from 4 to 16384 and two
    // sizes that are not powers of two.
    std::mt19937 rng (20240611u);
    std::uniform_real_distribution<float> logMagnitude (-4.0f, 6.0f), logRate (3.0f, 6.0f);
    std::bernoulli_distribution negative (0.25), second (0.5);

    for (int size : { 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 12, 1000 })
    {
        EnginesOfOneSize engines (size);
        const int draws = size <= 1024 ? 400 : 60;

        for (int d = 0; d < draws; ++d)
        {
            const float x = (negative (rng) ? -1.0f : 1.0f) * std::pow (10.0f, logMagnitude (rng));
            engines.setSampleRate (std::pow (10.0f, logRate (rng)));
            ASSERT_TRUE (engines.build (x, second (rng))) << "draw " << d;
        }
    }
}

TEST_F (ShapeTables, EqualTheLibrarySineWhereItLiesNextToAFloatRoundingBoundary)
{
    // Elements (rate, 40 v + 4, index) of 1024-point tables whose library
    // sine lies within about 2^-52 to 2^-48 of its own size from the midpoint
    // between two floats, found by searching the processor's arguments at a
    // step of 1/131072 in v: an error of a unit or two in the last place of
    // a fast sine would round them the other way.
    struct Row { float rate; float x; int index; };
    const Row rows[] = {
        { 44100.0f, 0x1.44b2p+5f, 272 },   { 44100.0f, 0x1.3fa68p+3f, 386 }, { 44100.0f, 0x1.b554p+2f, 619 },
        { 44100.0f, 0x1.4628p+2f, 426 },   { 44100.0f, 0x1.9d85p+2f, 336 },  { 44100.0f, 0x1.6272p+3f, 196 },
        { 48000.0f, 0x1.5db8ep+5f, 879 },  { 48000.0f, 0x1.eb2ecp+4f, 883 }, { 48000.0f, 0x1.24e6p+5f, 640 },
        { 48000.0f, 0x1.87b84p+4f, 618 },  { 48000.0f, 0x1.1cf58p+5f, 892 }, { 48000.0f, 0x1.10624p+4f, 9 },
    };

    EnginesOfOneSize engines (1024);

    for (const auto& row : rows)
    {
        // The row is what it claims: moving the library's value by 2^-47 of
        // itself either way changes its rounding.
        const double s = std::sin (argumentOf (row.index, 1024, row.rate, row.x));
        ASSERT_NE ((float) (s * (1.0 - 0x1p-47)), (float) (s * (1.0 + 0x1p-47)))
            << "rate " << row.rate << ", x " << std::hexfloat << row.x << ": not next to a boundary";

        engines.setSampleRate (row.rate);
        EXPECT_TRUE (engines.build (row.x));
    }
}

#if defined (__SSE2__)
TEST_F (ShapeTables, EqualTheLibrarySineWithSubnormalsFlushed)
{
    // The processor builds its shapes inside its audio callback, where
    // subnormal results are flushed to zero and subnormal inputs read as zero
    // (FTZ and DAZ). The oracle runs in the same mode. Rows: arguments whose
    // conversion, argument or sine is subnormal or tiny, and ordinary ones.
    const unsigned saved = _mm_getcsr();
    _mm_setcsr (saved | 0x8040u);   // FTZ | DAZ

    EnginesOfOneSize engines (1024);
    std::string failure;

    for (float rate : { 44100.0f, 96000.0f })
    {
        engines.setSampleRate (rate);

        for (float x : { 1.0e-40f, -1.0e-40f, 1.0e-37f, 3.0e-30f, 1.0e-20f, 1.0e-7f, 4.0f, 27.5f, 44.0f, -44.0f })
        {
            const auto result = engines.build (x);

            if (! result && failure.empty())
                failure = result.message();
        }
    }

    _mm_setcsr (saved);
    EXPECT_TRUE (failure.empty()) << failure;
}
#endif

//==============================================================================
namespace
{
    // The library calls of one build, made through the kernel directly: the
    // value returned is a marker, so that the test can tell those elements.
    int libraryCalls = 0;

    double markingSine (double)
    {
        ++libraryCalls;
        return 4.0;
    }
}

TEST_F (ShapeTables, FastElementsAreTheTrueSineRoundedAndTheLibraryIsRarelyCalled)
{
    // The kernel's table with a stand-in for the library that returns a
    // marker: every element it did not ask for must be the true sine,
    // rounded to float (long double sinl as the reference, accurate far
    // beyond float), and the stand-in is asked for a few elements only: the
    // argument 0 and those next to a rounding boundary. Tables whose largest
    // argument exceeds 2^14 are the library's alone, every element asked for.
    constexpr int n = 1024;
    std::mt19937 rng (77u);
    std::uniform_real_distribution<double> logDivisor (-2.5, 1.5), logX (-1.0, 2.0);
    std::vector<float> table (n), inverted (n);

    for (auto isa : runnableInstructionSets())
    {
        const auto& kernel = vxdsp::kernelFor (isa);
        long fastElements = 0, askedFor = 0;

        for (int draw = 0; draw < 600; ++draw)
        {
            const double divisor = std::pow (10.0, logDivisor (rng));
            const double x = (draw % 3 == 0 ? -1.0 : 1.0) * std::pow (10.0, logX (rng));
            libraryCalls = 0;
            kernel.shapeTable (table.data(), inverted.data(), n, 1.0 / n, divisor, x, markingSine);

            const double largest = std::fabs ((((double) (n - 1) * 6.28 / n) / divisor) * x);

            if (largest > 0x1p14)
            {
                ASSERT_EQ (libraryCalls, n) << vxdsp::nameOf (isa) << ", draw " << draw << ": largest argument " << largest;
                continue;
            }

            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ (vxtest::bitsOf (inverted[(size_t) i]), vxtest::bitsOf (-table[(size_t) i]));

                if (table[(size_t) i] == 4.0f)
                {
                    askedFor += (i > 0) ? 1 : 0;
                    continue;
                }

                const double a = (((double) i * 6.28 / n) / divisor) * x;
                const float truth = (float) std::sin ((long double) a);
                ASSERT_EQ (vxtest::bitsOf (table[(size_t) i]), vxtest::bitsOf (truth))
                    << vxdsp::nameOf (isa) << ", draw " << draw << ", element " << i << ", argument " << std::hexfloat << a;
                ++fastElements;
            }

            // Element 0, sin(+-0), is always the library's: only it gives the
            // sign of a zero argument.
            ASSERT_EQ (vxtest::bitsOf (table[0]), vxtest::bitsOf (4.0f)) << vxdsp::nameOf (isa) << ", draw " << draw;
        }

        // Of the elements other than 0, fewer than one in 200 are asked for
        // (about one in 1000 to 10000, depending on the instruction set: the
        // error bound grows with the rotations per lane).
        EXPECT_GT (fastElements, 0) << vxdsp::nameOf (isa);
        EXPECT_LT ((double) askedFor, 0.005 * (double) (askedFor + fastElements))
            << vxdsp::nameOf (isa) << ": " << askedFor << " library calls besides element 0 for " << fastElements << " fast elements";
    }
}
