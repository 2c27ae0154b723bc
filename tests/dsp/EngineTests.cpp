/*
 * Checks the imager engine's observable behaviour against fixed numbers and relations: per-effect
 * sample rates and pass-through, the shape tables, how sweep and morph settings become periods and
 * how those saturate, the stepping sweep position and bouncing morph oscillator, the exact-one
 * mode switches, and whole-signal properties such as left plus right giving twice the input one
 * block late. Most tests build a 1024-point engine with 512-sample blocks, drive it either through
 * step, which feeds one silent block to both channels, or through calcSpeed directly, and then
 * read its state through getters.
 */
#include "vxRoraza.h"
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
    constexpr int N = 1024;
    constexpr int B = 512;

    class Engine : public ::testing::Test
    {
    protected:
        /** One engine block on silence: steps the sweep and the morph. */
        static void step (vxRoraza& engine)
        {
            // Silence keeps the audio out of the picture; only the state the block advances
            // matters, and it is read afterwards through getters.
            std::vector<float> left (B, 0.0f), right (B, 0.0f);
            engine.vxOutL1 (left.data(), B);
            engine.vxOutL2 (right.data(), B);
        }
    };
}

TEST_F (Engine, EachEffectKeepsItsOwnSampleRateAndPassesThrough)
{
    vxEffect a;
    vxEffect b;
    a.setSampleRate (48000.0f);
    EXPECT_EQ (a.getSampleRate(), 48000.0f);
    EXPECT_EQ (b.getSampleRate(), 44100.0f) << "another effect's rate must not move";

    vxRoraza c (N, B);
    EXPECT_EQ (c.getSampleRate(), 44100.0f);
    EXPECT_FALSE (c.isBypassed());

    // vxEffect returns a single sample unchanged and, for a buffer, the pointer it was given;
    // buffer[1] still being -2 after vxRoraza's call shows that call wrote nothing.
    EXPECT_EQ (a.vxOut (0.25f), 0.25f);
    float buffer[] = { 1.0f, -2.0f, 3.0f };
    EXPECT_EQ (a.vxOut (buffer, 3), buffer);
    EXPECT_EQ (c.vxOut (buffer, 3), buffer);
    EXPECT_EQ (buffer[1], -2.0f);
}

TEST_F (Engine, ShapeFollowsTheSineOfTheBinFrequency)
{
    vxRoraza engine (N, B);
    const float* shape = engine.getShape();

    // Bin 0 must be exactly 0 and the others within 2e-5 of a double-precision sine, while the
    // inverted table must be the exact negation and shape2 an exact copy.
    EXPECT_EQ (shape[0], 0.0f);

    for (int i = 0; i < N; ++i)
    {
        ASSERT_NEAR (shape[i], std::sin (0.24587003 * i), 2.0e-5) << "bin " << i;
        ASSERT_EQ (engine.getShapeInverted()[i], -shape[i]);
        ASSERT_EQ (engine.getShape2()[i], shape[i]);
    }

    // At 48 kHz the same shape number gives the same spacing in hertz, so more
    // radians per bin.
    engine.setSampleRate (48000.0f);
    engine.createShape (20.0f);
    // At 48 kHz, bin 10 expects sin(10 × 6.28 × 20 × 48000 / (1024 × 22000)) = sin(2.676) ≈ 0.449.
    EXPECT_NEAR (engine.getShape()[10], std::sin (10.0 * 6.28 * 20.0 * 48000.0 / (1024.0 * 22000.0)), 1.0e-6);
}

TEST_F (Engine, SmallEngineBuildsOnlyTheFirstShape)
{
    vxRoraza engine;
    EXPECT_EQ (engine.getFftSize(), 256);
    EXPECT_EQ (engine.getBlockSize(), 200);
    EXPECT_EQ (engine.getSweepPeriod(), 10000u);
    EXPECT_NE (engine.getShape()[1], 0.0f);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (engine.getShape2()[i], 0.0f);
}

TEST_F (Engine, PeriodsFromSettings)
{
    struct Case { float rate; float sweep; std::uint64_t sweepPeriod; float speed; std::uint64_t morphPeriod; };
    // Each sweep row is half the rate divided by the sweep, truncated: 22050 / 2000 = 11.025 gives
    // 11, 48000 / 2000 gives 24. Speed 0.5 gives 2 at 44.1 kHz but 4 at 96 kHz, so the rate also
    // moves the morph period; zero sweep gives 0 and zero speed 1000000.
    const Case cases[] = {
        { 44100.0f, 2000.0f, 11,     0.5f, 2 },
        { 44100.0f, 1000.0f, 22,     1.0f, 1 },
        { 44100.0f, 0.0f,    0,      0.0f, 1000000 },
        { 96000.0f, 2000.0f, 24,     0.5f, 4 },
        { 44100.0f, 1.0f,    22050,  0.01f, 100 },
    };

    for (const auto& c : cases)
    {
        vxRoraza engine (N, B, c.rate);
        engine.setSweep (c.sweep);
        engine.setMorphSpeed (c.speed);
        EXPECT_EQ (engine.getSweepPeriod(), c.sweepPeriod) << "rate " << c.rate << ", sweep " << c.sweep;
        EXPECT_EQ (engine.getMorphPeriod(), c.morphPeriod) << "rate " << c.rate << ", speed " << c.speed;
    }
}

TEST_F (Engine, PeriodsSaturateForValuesOutsideTheirRange)
{
    const auto maxPeriod = std::numeric_limits<std::uint64_t>::max();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case { float x; std::uint64_t sweepPeriod; std::uint64_t morphPeriod; };
    // NaN, a negative value and either infinity give 0 for both periods; 1e-30 and the smallest
    // subnormal, 1e-45, give the largest uint64.
    const Case cases[] = {
        { nan,      0,         0 },
        { -1.0f,    0,         0 },
        { inf,      0,         0 },
        { -inf,     0,         0 },
        { 1.0e-30f, maxPeriod, maxPeriod },
        { 1.0e-45f, maxPeriod, maxPeriod },
    };

    for (const auto& c : cases)
    {
        vxRoraza engine (N, B);
        engine.setSweep (c.x);
        engine.setMorphSpeed (c.x);
        EXPECT_EQ (engine.getSweepPeriod(), c.sweepPeriod) << "x = " << c.x;
        EXPECT_EQ (engine.getMorphPeriod(), c.morphPeriod) << "x = " << c.x;
    }
}

TEST_F (Engine, SweepStepsOneBinEveryPeriodPlusOneBlocksThroughFftSizePlusOnePositions)
{
    vxRoraza engine (N, B);
    engine.setSweep (2000.0f); // period 11

    std::vector<int> positions;

    // With period 11 the position steps every 12 blocks: zero-based block 11 gives 1, block 12298
    // gives 1024 and block 12299 wraps to 0, so 12 × 1026 blocks cover a full pass and one more
    // step.
    for (int block = 0; block < 12 * 1026; ++block)
    {
        step (engine);
        positions.push_back (engine.getSweepPosition());
    }

    // The counter starts at 0, so the first step comes with block 12.
    for (int block = 0; block < (int) positions.size(); ++block)
        ASSERT_EQ (positions[(size_t) block], ((block + 1) / 12) % (N + 1)) << "block " << block;

    engine.setSweep (0.0f);
    step (engine);
    // After the loop the position is 1 (12312 / 12 = 1026, mod 1025), so this shows a zero sweep
    // sending it back to 0 on the next block.
    EXPECT_EQ (engine.getSweepPosition(), 0);
}

TEST_F (Engine, EachSweepStepMovesThePatternDownOneBin)
{
    // What the user hears: after a step, the gain of every bin is the gain
    // the bin above had before it. One bin is rate / fftSize: 43.07 Hz at
    // 44.1 kHz, 46.88 Hz at 48 kHz.
    for (float rate : { 44100.0f, 48000.0f })
    {
        vxRoraza engine (N, B, rate);
        engine.setImageDepth (1.0f);
        engine.createShape (10.0f);
        engine.setSweep (2000.0f);

        // getGainCurves fills N / 2 + 1 = 513 bins per channel; only the left curve is compared
        // and right is scratch space.
        std::vector<float> before (N / 2 + 1), after (N / 2 + 1), right (N / 2 + 1);

        for (int steps = 0; steps < 3; ++steps)
        {
            const int position = engine.getSweepPosition();
            engine.getGainCurves (before.data(), right.data(), N / 2 + 1);

            // Steps until the position moves, then requires a move of exactly one; bins 0..511 are
            // compared because bin 512 has no bin above it.
            while (engine.getSweepPosition() == position)
                step (engine);

            ASSERT_EQ (engine.getSweepPosition(), position + 1);
            engine.getGainCurves (after.data(), right.data(), N / 2 + 1);

            for (int k = 0; k < N / 2; ++k)
                ASSERT_EQ (after[(size_t) k], before[(size_t) k + 1]) << "rate " << rate << ", step " << steps << ", bin " << k;
        }
    }
}

TEST_F (Engine, MorphOscillatorBouncesBetweenItsEnds)
{
    vxRoraza engine (N, B);
    engine.setMorph (1.0f);
    // calcSpeed is called directly, once per pass. The position climbs by 0.01 to about 1.01 at
    // index 100, is clamped to 1 at 101 with the direction reversed, overshoots to about -0.01 at
    // 202 and is clamped to 0 at 203; the next step gives 0.01 again.
    engine.setMorphSpeed (2.0f); // period 0: one step per block

    std::vector<float> positions;

    for (int i = 0; i < 204; ++i)
    {
        engine.calcSpeed();
        positions.push_back (engine.getMorphPosition());
    }

    EXPECT_NEAR (positions[100], 1.0099994f, 1.0e-6f);
    EXPECT_GT (positions[100], 1.0f);
    EXPECT_EQ (positions[101], 1.0f);
    EXPECT_NEAR (positions[202], -0.0099993f, 1.0e-6f);
    EXPECT_LT (positions[202], 0.0f);
    EXPECT_EQ (positions[203], 0.0f);
    EXPECT_FALSE (engine.isMorphFalling()) << "a full cycle is 204 steps";

    engine.calcSpeed();
    EXPECT_NEAR (engine.getMorphPosition(), 0.01f, 1.0e-7f);
}

TEST_F (Engine, MorphMixIsHalvedAndOppositeOnTheRight)
{
    vxRoraza engine (N, B);
    engine.createShape2 (33.0f);
    engine.setMorph (1.0f);
    engine.setFreeze (1.0f);
    engine.setFreezeMorph (0.3f);
    // Freezing lets one calcSpeed rebuild the mix at the known position 0.3 without stepping; left
    // must equal (0.7 shape + 0.3 shape2) / 2 with that expression's rounding and right its exact
    // negation, so bins of 0.5 and -0.2 give 0.145 and -0.145.
    engine.calcSpeed(); // frozen: rebuilds the mix from 0.3

    for (int i = 0; i < N; ++i)
    {
        const float expected = (0.7f * engine.getShape()[i] + 0.3f * engine.getShape2()[i]) * 0.5f;
        ASSERT_EQ (engine.getMorphLeft()[i], expected) << "bin " << i;
        ASSERT_EQ (engine.getMorphRight()[i], -expected) << "bin " << i;
    }
}

TEST_F (Engine, FreezeMorphIsIgnoredUnlessFrozen)
{
    vxRoraza engine (N, B);
    engine.setFreezeMorph (0.3f);
    // Unfrozen, the call leaves the position at its start value 0; once frozen, 1.7 is stored as
    // given, even though it lies outside 0..1.
    EXPECT_EQ (engine.getMorphPosition(), 0.0f);

    engine.setFreeze (1.0f);
    engine.setFreezeMorph (1.7f);
    EXPECT_EQ (engine.getMorphPosition(), 1.7f);

    // Released outside 0..1: pulled back to the nearer end at the next step.
    engine.setFreeze (0.0f);
    engine.setMorph (1.0f);
    engine.setMorphSpeed (2.0f);
    // One step at speed 2 clamps 1.7 to 1 and leaves the oscillator falling, as at the top of a
    // normal cycle.
    engine.calcSpeed();
    EXPECT_EQ (engine.getMorphPosition(), 1.0f);
    EXPECT_TRUE (engine.isMorphFalling());
}

TEST_F (Engine, ModeSwitchesNeedExactlyOne)
{
    vxRoraza engine (N, B);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case { float x; bool on; };
    // 0.99999994 is the float just below 1; together with 2 and NaN it shows that only exact
    // equality counts. One engine runs every case, so the second case also checks switching off.
    const Case cases[] = { { 1.0f, true }, { 0.0f, false }, { 0.5f, false }, { 2.0f, false }, { nan, false }, { 0.99999994f, false } };

    for (const auto& c : cases)
    {
        engine.setStrongMode (c.x);
        engine.setMorph (c.x);
        engine.setFreeze (c.x);
        EXPECT_EQ (engine.getStrongFactor(), c.on ? 2.0f : 1.0f) << "x = " << c.x;
        EXPECT_EQ (engine.isMorphOn(), c.on) << "x = " << c.x;
        EXPECT_EQ (engine.isFreezeOn(), c.on) << "x = " << c.x;
    }
}

TEST_F (Engine, LeftAndRightGainsAddUpToTwo)
{
    // The same signal on both channels: left + right = 2 x input, one block late.
    struct Case { float depth; float strong; float morph; };
    // Depth 1 with strong mode, depth 1.5 without, and depth 1 with strong mode and a fast morph,
    // each with a sweep of 2000.
    const Case cases[] = { { 1.0f, 1.0f, 0.0f }, { 1.5f, 0.0f, 0.0f }, { 1.0f, 1.0f, 1.0f } };

    for (const auto& c : cases)
    {
        vxRoraza engine (N, B);
        engine.setImageDepth (c.depth);
        engine.setStrongMode (c.strong);
        engine.setMorph (c.morph);
        engine.setMorphSpeed (2.0f);
        engine.setSweep (2000.0f);

        const auto input = vxtest::noise (10 * B, 21u);
        std::vector<float> left (input), right (input);
        float deviationFromFlat = 0.0f;

        for (size_t start = 0; start < input.size(); start += B)
        {
            engine.vxOutL1 (left.data() + start, B);
            engine.vxOutL2 (right.data() + start, B);
        }

        // Output sample i is compared with input i - B, one block of latency, so the first block
        // is skipped. The deviation check rules out an engine that merely delays both channels,
        // which would also sum to twice the input.
        for (size_t i = B; i < input.size(); ++i)
        {
            ASSERT_NEAR (left[i] + right[i], 2.0f * input[i - B], 2.0e-5f) << "sample " << i;
            deviationFromFlat = std::max (deviationFromFlat, std::abs (left[i] - input[i - B]));
        }

        EXPECT_GT (deviationFromFlat, 0.05f) << "the channels must actually be shaped";
    }
}

TEST_F (Engine, StrongModeDoublesTheDepthRatio)
{
    // Left gain 1 - r s: the deviation from the delayed input scales with r.
    const auto input = vxtest::noise (6 * B, 4u);
    std::vector<float> deviation[2];

    for (int strong = 0; strong < 2; ++strong)
    {
        vxRoraza engine (N, B);
        // A sweep of 0 keeps the sweep position still, so only the ratio differs between the two
        // runs; only the left channel is processed.
        engine.setImageDepth (3.0f);
        engine.setStrongMode (strong == 1 ? 1.0f : 0.0f);
        engine.setSweep (0.0f);
        std::vector<float> left (input);

        for (size_t start = 0; start < input.size(); start += B)
            engine.vxOutL1 (left.data() + start, B);

        for (size_t i = B; i < input.size(); ++i)
            deviation[strong].push_back (left[i] - input[i - B]);
    }

    for (size_t i = 0; i < deviation[0].size(); ++i)
        ASSERT_NEAR (deviation[1][i], 2.0f * deviation[0][i], 1.0e-5f) << "sample " << i;
}

TEST_F (Engine, BypassTouchesNothing)
{
    vxRoraza engine (N, B);
    engine.setSweep (2000.0f);
    engine.setMorph (1.0f);
    engine.setMorphSpeed (2.0f);

    // Thirty steps first move the sweep and morph off their start values, so the checks below show
    // bypass held them rather than leaving them at a start.
    for (int i = 0; i < 30; ++i)
        step (engine);

    const int position = engine.getSweepPosition();
    const float morph = engine.getMorphPosition();

    engine.setBypass (true);
    auto left = vxtest::noise (B, 1u);
    auto right = vxtest::noise (B, 2u);
    const auto leftIn = left;
    const auto rightIn = right;

    for (int i = 0; i < 30; ++i)
    {
        // Each bypassed call must return the buffer it was given, and after 30 blocks both signals
        // and both positions must be unchanged.
        EXPECT_EQ (engine.vxOutL1 (left.data(), B), left.data());
        EXPECT_EQ (engine.vxOutL2 (right.data(), B), right.data());
    }

    EXPECT_EQ (left, leftIn);
    EXPECT_EQ (right, rightIn);
    EXPECT_EQ (engine.getSweepPosition(), position);
    EXPECT_EQ (engine.getMorphPosition(), morph);
}

TEST_F (Engine, MorphShapesFromItsFirstBlockAndAfterEveryShapeChange)
{
    // Speed 0 (a step every 1000001 blocks): the oscillator never steps
    // here, so only a mix rebuilt from the position can shape the output.
    // Reference: a frozen engine at the same position rebuilds the mix from
    // the position on every block; both must give the same bits, block for
    // block, through shape changes.
    vxRoraza held (N, B), frozen (N, B);

    for (auto* e : { &held, &frozen })
    {
        e->setSweep (0.0f);
        e->setImageDepth (1.1f);
        e->createShape (27.0f);
        e->createShape2 (9.0f);
        e->setMorph (1.0f);
        e->setMorphSpeed (0.0f);
    }

    // frozen holds position 0, the position the held engine starts from and never leaves.
    frozen.setFreeze (1.0f);
    frozen.setFreezeMorph (0.0f);

    const int blocks = 8;
    const auto input = vxtest::noise ((size_t) blocks * B, 8u);
    std::vector<float> lh (input), rh (input), lf (input), rf (input);

    for (int k = 0; k < blocks; ++k)
    {
        const size_t at = (size_t) k * B;

        // Shape changes at blocks 3 and 5 reach both engines before the block, and the held engine
        // must have no stale mix after any block.
        if (k == 3)
            for (auto* e : { &held, &frozen })
                e->createShape (40.0f);

        if (k == 5)
            for (auto* e : { &held, &frozen })
                e->createShape2 (13.0f);

        held.vxOutL1 (&lh[at], B);
        held.vxOutL2 (&rh[at], B);
        frozen.vxOutL1 (&lf[at], B);
        frozen.vxOutL2 (&rf[at], B);
        EXPECT_FALSE (held.isMorphMixStale()) << "block " << k;
    }

    for (size_t i = 0; i < lh.size(); ++i)
    {
        ASSERT_EQ (vxtest::bitsOf (lh[i]), vxtest::bitsOf (lf[i])) << "sample " << i;
        ASSERT_EQ (vxtest::bitsOf (rh[i]), vxtest::bitsOf (rf[i])) << "sample " << i;
    }

    // The output is imaged from the first block on: the left channel is not
    // the input one block late.
    double difference = 0.0;

    // The second block is the first output after the latency; it must differ from the input one
    // block earlier by more than 0.05.
    for (size_t i = B; i < 2 * B; ++i)
        difference = std::max (difference, (double) std::fabs (lh[i] - input[i - B]));

    EXPECT_GT (difference, 0.05);

    // Nothing of the oscillator moved.
    EXPECT_EQ (held.getMorphPosition(), 0.0f);
    EXPECT_FALSE (held.isMorphFalling());
}

TEST_F (Engine, RebuildingAStaleMixLeavesTheOscillatorsStepsWhereTheyWere)
{
    // Period 4: steps come with blocks 5, 10, 15, ... whether or not the mix
    // was rebuilt first; a shape change between steps changes no step.
    vxRoraza engine (N, B);
    engine.setSweep (0.0f);
    engine.setMorph (1.0f);
    engine.setMorphSpeed (0.25f);

    std::vector<float> positions;

    for (int k = 1; k <= 15; ++k)
    {
        if (k == 7)
            engine.createShape (11.0f);

        step (engine);
        positions.push_back (engine.getMorphPosition());
    }

    for (int k = 1; k <= 15; ++k)
    {
        // Expected by block: 0 for 1..4, 0.01 for 5..9, 0.02 for 10..14 and 0.03 at 15; the shape
        // change at block 7 falls between steps and must not move the one at 10.
        const float expected = k < 5 ? 0.0f : k < 10 ? 0.01f : k < 15 ? 0.02f : 0.03f;
        EXPECT_NEAR (positions[(size_t) k - 1], expected, 1.0e-6f) << "block " << k;
    }
}

TEST_F (Engine, RestartedTailsContinueLikeARunningEngine)
{
    // Engine A runs throughout; engine B is bypassed for the first blocks and
    // restarted from the two most recent blocks. From then on B's output is
    // A's, bit for bit (the settings are static, so both used the same gains).
    for (float morph : { 0.0f, 1.0f })
    {
        // The loop runs once with morph off and once with it on; the freeze at 0.4 pins the morph
        // position for both engines.
        vxRoraza a (N, B), b (N, B);

        for (auto* e : { &a, &b })
        {
            e->setSweep (0.0f);
            e->setImageDepth (1.1f);
            e->createShape (31.0f);
            e->setMorph (morph);
            e->setFreeze (1.0f);
            e->setFreezeMorph (0.4f);
        }

        const int blocks = 8, restartAt = 5;
        const auto left = vxtest::noise ((size_t) blocks * B, 61u);
        const auto right = vxtest::noise ((size_t) blocks * B, 62u);
        std::vector<float> la (left), ra (right), lb (left), rb (right);

        // While bypassed, b returns blocks 0..4 unchanged, so those samples differ from a's and
        // are left out of the comparison.
        b.setBypass (true);

        for (int k = 0; k < blocks; ++k)
        {
            const size_t at = (size_t) k * B;

            if (k == restartAt)
            {
                b.setBypass (false);
                // b restarts from the raw input of blocks 3 and 4, older block first, the same
                // samples a has already processed.
                b.restartTails (&left[at - 2 * B], &right[at - 2 * B], &left[at - B], &right[at - B]);
            }

            a.vxOutL1 (&la[at], B);
            a.vxOutL2 (&ra[at], B);
            b.vxOutL1 (&lb[at], B);
            b.vxOutL2 (&rb[at], B);
        }

        for (size_t i = (size_t) restartAt * B; i < la.size(); ++i)
        {
            ASSERT_EQ (vxtest::bitsOf (la[i]), vxtest::bitsOf (lb[i])) << "morph " << morph << ", sample " << i;
            ASSERT_EQ (vxtest::bitsOf (ra[i]), vxtest::bitsOf (rb[i])) << "morph " << morph << ", sample " << i;
        }
    }
}
