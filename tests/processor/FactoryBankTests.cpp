#if defined (VX_FACTORY_BANK_FILE)

#include "ProcessorTestHelpers.h"
#include "BankTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace vxtest;

TEST (FactoryBank, GeneratedFileHoldsTheTable)
{
    const auto table = vxbank::readTable (VX_FACTORY_BANK_TABLE);
    ASSERT_EQ (table.error, "");
    ASSERT_GE (table.namedPrograms, 24);

    for (int k = 0; k < 15; ++k)
        ASSERT_EQ (table.columns[(size_t) k], vxparams::table[(size_t) k].bankBase) << "column " << k;

    auto p = makeProcessor();
    p->loadPresets (VX_FACTORY_BANK_FILE);

    for (int n = 0; n < 128; ++n)
    {
        const auto& program = table.programs[(size_t) n];
        ASSERT_EQ (p->getProgramName (n), juce::String::fromUTF8 (program.name.c_str())) << "program " << n;

        for (int k = 0; k < 15; ++k)
            ASSERT_EQ (bitsOf (p->getProgramValue (n, k)), bitsOf (program.values[(size_t) k])) << "program " << n << ", parameter " << k;
    }

    EXPECT_EQ (p->getProgramName (127), "Init (free 128)");
}

TEST (FactoryBank, EveryProgramSoundsSane)
{
    // Each program on a second of pink-ish noise: finite output, no more than
    // 12 dB louder or 20 dB quieter than the input, and the two channels
    // actually differ where the program is meant to act.
    const auto table = vxbank::readTable (VX_FACTORY_BANK_TABLE);
    ASSERT_EQ (table.error, "");

    std::mt19937 rng (5u);
    std::normal_distribution<float> white (0.0f, 0.2f);
    Stereo in { std::vector<float> (44100), std::vector<float> (44100) };
    float lowpass = 0.0f;

    for (size_t i = 0; i < in.left.size(); ++i)
    {
        lowpass = 0.9f * lowpass + 0.1f * white (rng);
        in.left[i] = in.right[i] = lowpass * 3.0f + 0.3f * white (rng);
    }

    for (int n = 0; n < table.namedPrograms; ++n)
    {
        auto p = makeProcessor();
        p->loadPresets (VX_FACTORY_BANK_FILE);
        p->setCurrentProgram (n);
        const auto out = stream (*p, in, 512);

        double inEnergy = 0.0, outEnergy = 0.0, difference = 0.0;

        for (size_t i = 4096; i < in.left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i])) << table.programs[(size_t) n].name;
            inEnergy += (double) in.left[i - 1024] * in.left[i - 1024];
            outEnergy += 0.5 * ((double) out.left[i] * out.left[i] + (double) out.right[i] * out.right[i]);
            difference += std::pow ((double) out.left[i] - out.right[i], 2.0);
        }

        const double levelDb = 10.0 * std::log10 (outEnergy / inEnergy);
        const auto& name = table.programs[(size_t) n].name;
        EXPECT_LT (levelDb, 12.0) << name;
        EXPECT_GT (levelDb, -20.0) << name;

        if (p->getLiveValue (vxparams::onOff) == 1.0f)
        {
            EXPECT_GT (difference / outEnergy, 1.0e-3) << name << ": the channels should differ";
        }
    }
}

#endif
