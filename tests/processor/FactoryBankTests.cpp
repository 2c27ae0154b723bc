#if defined (VX_FACTORY_BANK_FILE)

#include "ProcessorTestHelpers.h"
#include "BankTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

using namespace vxtest;

TEST (FactoryBank, GeneratedFileHoldsTheTable)
{
    const auto table = vxbank::readTable (VX_FACTORY_BANK_TABLE);
    ASSERT_EQ (table.error, "");
    ASSERT_GE (table.namedPrograms, 24);

    for (int k = 0; k < vxparams::numParameters; ++k)
        ASSERT_EQ (table.columns[(size_t) k], vxparams::table[(size_t) k].bankBase) << "column " << k;

    auto p = makeProcessor();
    p->loadPresets (VX_FACTORY_BANK_FILE);

    for (int n = 0; n < 128; ++n)
    {
        const auto& program = table.programs[(size_t) n];
        ASSERT_EQ (p->getProgramName (n), juce::String::fromUTF8 (program.name.c_str())) << "program " << n;

        for (int k = 0; k < vxparams::numParameters; ++k)
            ASSERT_EQ (bitsOf (p->getProgramValue (n, k)), bitsOf (program.values[(size_t) k])) << "program " << n << ", parameter " << k;
    }

    EXPECT_EQ (p->getProgramName (127), "Init (free 128)");
}

TEST (FactoryBank, IsFoundInEachPlaceOfTheSearchOrder)
{
    // Temporary data folders stand in for the user's and the system's; the
    // environment is put back afterwards.
    const juce::TemporaryFile scratch;
    const auto root = scratch.getFile();
    const auto home = root.getChildFile ("home"), first = root.getChildFile ("first"), second = root.getChildFile ("second");
    const auto bankIn = [] (const juce::File& folder) { return folder.getChildFile ("Vexmoor/VX-Zavazi/vx0.vxd"); };

    const auto savedHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto savedDirs = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {});
    setenv ("XDG_DATA_HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_DIRS", ("relative/is/ignored:" + first.getFullPathName() + ":" + second.getFullPathName()).toRawUTF8(), 1);

    struct Case { std::vector<juce::File> banks; juce::File found; };
    const Case cases[] = {
        { {},                                       {} },
        { { bankIn (second) },                      bankIn (second) },
        { { bankIn (first), bankIn (second) },      bankIn (first) },
        { { bankIn (home), bankIn (first) },        bankIn (home) },
    };

    for (const auto& c : cases)
    {
        root.deleteRecursively();

        for (const auto& bank : c.banks)
        {
            ASSERT_TRUE (bank.getParentDirectory().createDirectory());
            ASSERT_TRUE (juce::File (VX_FACTORY_BANK_FILE).copyFileTo (bank));
        }

        const auto found = c.found.getFullPathName();
        auto p = std::make_unique<VXPluginAudioProcessor>();
        EXPECT_EQ (p->getFactoryBankFile(), found) << c.banks.size() << " banks";
        EXPECT_EQ (p->getProgramName (2) == "default", found.isEmpty()) << found;
    }

    // A file that is no bank is passed over as not found.
    root.deleteRecursively();
    ASSERT_TRUE (bankIn (home).getParentDirectory().createDirectory());
    ASSERT_TRUE (bankIn (home).replaceWithText ("not a bank"));
    EXPECT_EQ (std::make_unique<VXPluginAudioProcessor>()->getFactoryBankFile(), "");

    // The plug-in's own bundle comes last: the VST3 bundle's resources, the
    // LV2 bundle folder, next to the binary.
    const auto binary = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto vst3 = VXPluginAudioProcessor::factoryBankCandidates (juce::AudioProcessor::wrapperType_VST3);
    const auto lv2 = VXPluginAudioProcessor::factoryBankCandidates (juce::AudioProcessor::wrapperType_LV2);
    const auto other = VXPluginAudioProcessor::factoryBankCandidates (juce::AudioProcessor::wrapperType_Standalone);
    EXPECT_EQ (other.joinIntoString ("|"), bankIn (home).getFullPathName() + "|" + bankIn (first).getFullPathName() + "|"
                                           + bankIn (second).getFullPathName());
    EXPECT_EQ (vst3.size(), 4);
    EXPECT_EQ (vst3[3], binary.getParentDirectory().getSiblingFile ("Resources").getChildFile ("vx0.vxd").getFullPathName());
    EXPECT_EQ (lv2[3], binary.getSiblingFile ("vx0.vxd").getFullPathName());

    root.deleteRecursively();
    setenv ("XDG_DATA_HOME", savedHome.toRawUTF8(), 1);
    setenv ("XDG_DATA_DIRS", savedDirs.toRawUTF8(), 1);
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

TEST (FactoryBank, MonoSumStaysAtTheFloorThroughEveryProgram)
{
    // A mono input through every factory program leaves the mono sum as it
    // was (the two curves add up to two): the processor's stereo meter reads
    // the floor. Independent noises on the two sides do move it, and the
    // meter's correlation is the one computed here from the output.
    const auto table = vxbank::readTable (VX_FACTORY_BANK_TABLE);
    ASSERT_EQ (table.error, "");

    std::mt19937 rng (9u);
    std::normal_distribution<float> white (0.0f, 0.2f);
    Stereo mono { std::vector<float> (66150), std::vector<float> (66150) };
    float lowpass = 0.0f;

    for (size_t i = 0; i < mono.left.size(); ++i)
    {
        lowpass = 0.9f * lowpass + 0.1f * white (rng);
        mono.left[i] = mono.right[i] = lowpass * 3.0f + 0.3f * white (rng);
    }

    const auto stereo = noiseStereo (mono.left.size(), 10u);

    // stream(), with the meter polled after every call as a view would.
    const auto streamMeasured = [] (VXPluginAudioProcessor& p, const Stereo& in)
    {
        Stereo out { in.left, in.right };
        juce::MidiBuffer midi;

        for (size_t start = 0; start < in.left.size(); start += 441)
        {
            float* channels[] = { out.left.data() + start, out.right.data() + start };
            juce::AudioBuffer<float> buffer (channels, 2, (int) std::min<size_t> (441, in.left.size() - start));
            p.processBlock (buffer, midi);
            p.getStereoMeter().poll (nullptr, 0);
        }

        return out;
    };

    for (int n = 0; n < table.namedPrograms; ++n)
    {
        const auto& name = table.programs[(size_t) n].name;
        auto p = makeProcessor();
        p->loadPresets (VX_FACTORY_BANK_FILE);
        p->setCurrentProgram (n);
        p->getStereoMeter().setListening (true);
        streamMeasured (*p, mono);

        auto& meter = p->getStereoMeter();
        EXPECT_EQ (meter.wholeStream().monoSumChangeDb, vxStereoMeter::floorDb) << name;
        EXPECT_EQ (meter.figures().monoSumChangeDb, vxStereoMeter::floorDb) << name;

        auto q = makeProcessor();
        q->loadPresets (VX_FACTORY_BANK_FILE);
        q->setCurrentProgram (n);
        q->getStereoMeter().setListening (true);
        const auto out = streamMeasured (*q, stereo);
        const auto figures = q->getStereoMeter().wholeStream();
        double ll = 0.0, rr = 0.0, lr = 0.0;

        for (size_t i = 0; i < out.left.size(); ++i)
        {
            ll += (double) out.left[i] * out.left[i];
            rr += (double) out.right[i] * out.right[i];
            lr += (double) out.left[i] * out.right[i];
        }

        // The change is against the plug-in's input: the regions move the
        // side signal of a stereo input into the mono sum, and an input
        // select leaves one channel out of it. With the effect off the
        // output is the input.
        if (q->getLiveValue (vxparams::onOff) != 1.0f)
            EXPECT_EQ (figures.monoSumChangeDb, vxStereoMeter::floorDb) << name;
        else
            EXPECT_GT (figures.monoSumChangeDb, -60.0) << name << ": a stereo input's mono sum moves";
        EXPECT_NEAR (figures.correlation, lr / std::sqrt (ll * rr), 1.0e-4) << name;
    }
}

TEST (FactoryBank, PresetChoicesAsAHostRestoresThemLeaveTheProgramsAsTheyAre)
{
    // A host that keeps one preset per program choice: it selects program N,
    // takes the current-program chunk, and later restores that chunk into the
    // instance, whatever program is current then. Rows: the program the
    // chunk was taken from, the program current when it is restored.
    // Afterwards every factory program keeps its name and values, the
    // instance is on the chosen program, and it sounds like it.
    struct Row { int taken; int currentAtRestore; };
    const Row rows[] = { { 2, 0 }, { 9, 20 }, { 20, 9 }, { 5, 5 }, { 0, 26 }, { 26, 3 }, { 9, 0 } };

    auto p = makeProcessor();
    p->loadPresets (VX_FACTORY_BANK_FILE);
    auto reference = makeProcessor();
    reference->loadPresets (VX_FACTORY_BANK_FILE);

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("taken from " + std::to_string (row.taken) + ", restored on " + std::to_string (row.currentAtRestore));
        p->setCurrentProgram (row.taken);
        juce::MemoryBlock chunk;
        p->getCurrentProgramStateInformation (chunk);
        p->setCurrentProgram (row.currentAtRestore);
        p->setCurrentProgramStateInformation (chunk.getData(), (int) chunk.getSize());

        EXPECT_EQ (p->getCurrentProgram(), row.taken);
        EXPECT_EQ (p->getCurrentProgramName(), reference->getProgramName (row.taken));

        for (int n = 0; n < 128; ++n)
        {
            ASSERT_EQ (p->getProgramName (n), reference->getProgramName (n)) << "program " << n;

            for (int k = 0; k < vxparams::numParameters; ++k)
                ASSERT_EQ (bitsOf (p->getProgramValue (n, k)), bitsOf (reference->getProgramValue (n, k)))
                    << "program " << n << ", parameter " << k;
        }
    }

    // What the last choice sounds like: the program itself, on a fresh instance.
    auto fresh = makeProcessor();
    fresh->loadPresets (VX_FACTORY_BANK_FILE);
    fresh->setCurrentProgram (9);
    const auto in = noiseStereo (20 * 512, 3u);
    const auto a = stream (*p, in, 512);
    const auto b = stream (*fresh, in, 512);

    for (size_t n = 0; n < in.left.size(); ++n)
        ASSERT_EQ (bitsOf (a.left[n]), bitsOf (b.left[n])) << "sample " << n;

    // A preset that is no stored program still goes into the current slot.
    p->setCurrentProgram (4);
    set (*p, vxparams::shape, 0.123f);
    juce::MemoryBlock edited;
    p->getCurrentProgramStateInformation (edited);
    set (*p, vxparams::shape, 0.5f);
    p->setCurrentProgram (7);
    p->setCurrentProgramStateInformation (edited.getData(), (int) edited.getSize());
    EXPECT_EQ (p->getCurrentProgram(), 7);
    EXPECT_EQ (p->getProgramValue (7, vxparams::shape), 0.123f);
    EXPECT_EQ (p->getProgramName (7), p->getProgramName (4));
}

#endif
