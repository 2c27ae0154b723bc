// The engine's output is defined by the order and rounding of its
// single-precision operations. These tests fail if the DSP library were built
// with floating-point contraction (a*b + c fused into one rounding) or with
// any other change of its arithmetic.

#include "vxPrimitives.h"
#include "vxRoraza.h"
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST (Rounding, FirstOrderSectionRoundsEveryProduct)
{
    // y = (b x + a y1) + c x1. With these operands the product b x is not a
    // float, so rounding it before the sum (as the code is written) and fusing
    // it into the sum (as FMA does) give different results.
    const float x = 1.0f + 0x1p-23f;
    const float b = 1.0f - 0x1p-24f;
    const float a = -1.0f;
    float yPrev = 1.0f;
    float xPrev = 0.0f;
    const float c = 0.0f;

    volatile float bx = b * x;
    volatile float ay = a * yPrev;
    volatile float cx = c * xPrev;
    const float separate = (bx + ay) + cx;
    const float fused = std::fma (b, x, a * yPrev) + c * xPrev;
    ASSERT_NE (vxtest::bitsOf (separate), vxtest::bitsOf (fused)) << "the case must tell the two apart";

    EXPECT_EQ (vxtest::bitsOf (vxBiLinI (x, a, b, c, &yPrev, &xPrev)), vxtest::bitsOf (separate));
}

TEST (Rounding, EngineOutputBitsAreUnchanged)
{
    // A golden digest of the engine's output bits for a fixed input, with the
    // sweep moving and the morph running. Any change of arithmetic, order or
    // contraction changes it. Recorded from the reference build (x86-64,
    // -ffp-contract=off).
    vxRoraza engine (1024, 512);
    engine.setImageDepth (1.25f);
    engine.createShape (27.0f);
    engine.createShape2 (9.0f);
    engine.setSweep (2000.0f);
    engine.setMorph (1.0f);
    engine.setMorphSpeed (0.5f);

    const auto left = vxtest::noise (40 * 512, 101u);
    const auto right = vxtest::noise (40 * 512, 202u);
    std::vector<float> l (left), r (right);
    vxtest::BitHash digest;

    for (size_t start = 0; start < l.size(); start += 512)
    {
        engine.vxOutL1 (l.data() + start, 512);
        engine.vxOutL2 (r.data() + start, 512);
        digest.add (l.data() + start, 512);
        digest.add (r.data() + start, 512);
    }

    // Since the morph mix is built at the first morph-mode block (it was all
    // zero until the first step), blocks 0 to 3 of this run differ from the
    // digest recorded before (0x9b03f71d0cade20f); every later block is as it was.
    EXPECT_EQ (digest.value, 0x3a21ff939d218fbaull) << std::hex << "digest 0x" << digest.value;
}
