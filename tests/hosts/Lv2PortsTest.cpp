// The parameters as LV2 control ports, through a bare host on the plug-in's
// entry point: what a host writes to the ports is what the processor holds,
// a restore takes the ports (or, for a state from before the ports, keeps
// its values), a preset (its program through the state, its values through
// the ports) gives the program's values, renders with port changes at fixed
// calls repeat bit for bit, and a host that passes no options gets a working
// instance.
//
// The processor's values are read back as it answers a patch:Get. The
// instances find the build's factory bank where an installed plug-in finds
// it (the test's own XDG_DATA_HOME), so that a new instance starts, as the
// shipped one does, with program 0: the ports' defaults.

#include "BankTable.h"
#include "Lv2Host.h"
#include "VXParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace
{
    using namespace vxlv2host;
    using Values = std::array<float, numParameters>;

    const vxbank::Table& bank()
    {
        static const auto table = vxbank::readTable (VX_FACTORY_BANK_TABLE);
        return table;
    }

    /** What the bundle's dsp.ttl gives the ports as defaults: program 0. */
    Values portDefaults()
    {
        return bank().programs[0].values;
    }

    /** The factory bank in a data folder of the test's own, for every
        instance of the process. */
    class BankInstalled : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            namespace fs = std::filesystem;
            folder = fs::temp_directory_path() / ("vx-lv2-ports-" + std::to_string (::getpid()));
            fs::create_directories (folder / "Vexmoor" / "VX-Zavazi");
            fs::copy_file (VX_FACTORY_BANK_FILE, folder / "Vexmoor" / "VX-Zavazi" / "vx0.vxd", fs::copy_options::overwrite_existing);
            ::setenv ("XDG_DATA_HOME", folder.c_str(), 1);
        }

        void TearDown() override
        {
            std::error_code ignored;
            std::filesystem::remove_all (folder, ignored);
        }

    private:
        std::filesystem::path folder;
    };

    const auto* const bankInstalled = ::testing::AddGlobalTestEnvironment (new BankInstalled);

    /** "" when the processor's values are `expected` bit for bit, else the
        first that is not. */
    std::string compare (const std::map<std::string, float>& held, const Values& expected)
    {
        if (held.size() != (size_t) numParameters)
            return "the processor told " + std::to_string (held.size()) + " values";

        for (int k = 0; k < numParameters; ++k)
        {
            const auto* id = vxparams::table[(size_t) k].bankBase;
            const auto found = held.find (id);

            if (found == held.end())
                return std::string ("no value for ") + id;

            if (std::memcmp (&found->second, &expected[(size_t) k], sizeof (float)) != 0)
                return std::string (id) + " is " + std::to_string (found->second) + ", expected "
                       + std::to_string (expected[(size_t) k]);
        }

        return {};
    }

    /** Values unlike the defaults, the parameter's index in each. */
    Values distinctValues()
    {
        Values values {};

        for (int k = 0; k < numParameters; ++k)
            values[(size_t) k] = (float) (3 + 5 * k) / 97.0f;

        return values;
    }

    std::vector<char> intBytes (int32_t value)
    {
        std::vector<char> bytes (sizeof (int32_t));
        std::memcpy (bytes.data(), &value, sizeof (value));
        return bytes;
    }

    /** A factory preset's state, as presets.ttl gives it. */
    State presetState (int program)
    {
        return { { VX_LV2_URI ":Program", { LV2_ATOM__Int, intBytes (program) } },
                 { VX_LV2_URI ":PortsHoldValues", { LV2_ATOM__Int, intBytes (1) } } };
    }

    /** A stereo input that is not mono: two noise sequences. */
    float noise (uint32_t& seed)
    {
        seed = seed * 1664525u + 1013904223u;
        return (float) (seed >> 8) / (float) (1u << 24) - 0.5f;
    }

    /** Both outputs of `calls` runs of `callSize` samples, interleaved by
        call; `beforeCall` may change the ports before each run. */
    std::vector<float> render (Lv2Instance& instance, int calls, uint32_t callSize,
                               const std::function<void (Lv2Instance&, int)>& beforeCall)
    {
        std::vector<float> out;
        uint32_t seedLeft = 1, seedRight = 2;

        for (int call = 0; call < calls; ++call)
        {
            for (uint32_t n = 0; n < callSize; ++n)
            {
                instance.inputLeft()[n] = noise (seedLeft);
                instance.inputRight()[n] = noise (seedRight);
            }

            beforeCall (instance, call);
            instance.run (callSize);
            out.insert (out.end(), instance.outputLeft(), instance.outputLeft() + callSize);
            out.insert (out.end(), instance.outputRight(), instance.outputRight() + callSize);
        }

        return out;
    }
}

TEST (Lv2Ports, TheProcessorHoldsWhatTheHostWritesToThePorts)
{
    const auto defaults = portDefaults();
    Lv2Instance instance (BlockLength::int32, defaults.data());
    ASSERT_TRUE (instance.valid());

    // A new instance holds the ports' defaults...
    instance.run();
    EXPECT_EQ (compare (instance.values(), defaults), "");
    EXPECT_EQ (instance.latency, 1024.0f);

    // ... and every port written reaches the processor with the next run.
    const auto written = distinctValues();
    instance.ports = written;
    instance.run();
    EXPECT_EQ (compare (instance.values(), written), "");

    // One port back to its default: that one changes, the others stay.
    auto expected = written;
    instance.ports[vxparams::sweep] = expected[vxparams::sweep] = defaults[vxparams::sweep];
    instance.run();
    EXPECT_EQ (compare (instance.values(), expected), "");
}

TEST (Lv2Ports, ARestoreTakesThePortsOrKeepsAnOlderStatesValues)
{
    // A state this build saves says that the host's ports hold the values:
    // after a restore the ports are taken, as the host restored them or as
    // it set them since. A state without that key (a project saved before
    // the parameters were ports, restored with the ports at their defaults)
    // keeps its own values.
    const auto saved = distinctValues();
    State state;

    {
        Lv2Instance source (BlockLength::int32, portDefaults().data());
        ASSERT_TRUE (source.valid());
        source.ports = saved;
        source.run();
        state = source.save();
        ASSERT_EQ (state.count (VX_LV2_URI ":PortsHoldValues"), 1u);
    }

    auto olderState = state;
    olderState.erase (VX_LV2_URI ":PortsHoldValues");
    auto otherValues = saved;
    otherValues[vxparams::shape] = 0.125f;
    otherValues[vxparams::lowFocus] = 0.0f;

    const struct { const char* what; const State* state; Values ports; Values expected; } cases[] = {
        { "ports restored as saved", &state, saved, saved },
        { "ports the host set otherwise", &state, otherValues, otherValues },
        { "an older state, ports at their defaults", &olderState, portDefaults(), saved },
    };

    for (const auto& c : cases)
    {
        // Before the first run, and after one.
        for (const bool ranBefore : { false, true })
        {
            Lv2Instance restored (BlockLength::int32, portDefaults().data());
            ASSERT_TRUE (restored.valid());

            if (ranBefore)
                restored.run();

            ASSERT_EQ (restored.restore (*c.state), LV2_STATE_SUCCESS);
            restored.ports = c.ports;
            restored.run();
            EXPECT_EQ (compare (restored.values(), c.expected), "") << c.what << (ranBefore ? ", after a run" : "");
        }
    }
}

TEST (Lv2Ports, APresetGivesItsProgramsValues)
{
    // As a host loads a factory preset: the state selects the program, and
    // the preset's port values (the bank table's row, which presets.ttl
    // carries) go to the ports; before, the host had changed every value.
    for (int program : { 0, 2, 9, 12, 16, 19, 127 })
    {
        Lv2Instance instance (BlockLength::int32, portDefaults().data());
        ASSERT_TRUE (instance.valid());
        instance.ports = distinctValues();
        instance.run();
        ASSERT_EQ (instance.restore (presetState (program)), LV2_STATE_SUCCESS);
        instance.ports = bank().programs[(size_t) program].values;
        instance.run();
        EXPECT_EQ (compare (instance.values(), bank().programs[(size_t) program].values), "") << "program " << program;
    }
}

TEST (Lv2Ports, RendersWithPortChangesAtFixedCallsRepeat)
{
    // Port changes at fixed calls of 64 samples, the engine running: three
    // renders are identical bit for bit, and moving one change six calls
    // later (the engine takes new settings every sixth call, so a change
    // moved by less may reach it at the same call) changes the output, not
    // before the call it was moved from.
    struct Change { int call; int parameter; float value; };
    const std::vector<Change> changes {
        { 40, vxparams::imageDepth, 0.2f }, { 97, vxparams::shape, 0.9f }, { 150, vxparams::sweep, 0.7f },
        { 211, vxparams::strongOnOff, 1.0f }, { 211, vxparams::normalOnOff, 0.0f }, { 260, vxparams::gain, 0.3f },
        { 300, vxparams::onOff, 0.0f },
    };
    constexpr int calls = 360;
    constexpr uint32_t callSize = 64;

    const auto renderWith = [&] (int shiftAt)
    {
        const auto defaults = portDefaults();
        Lv2Instance instance (BlockLength::int32, defaults.data(), 512, callSize);
        EXPECT_TRUE (instance.valid());

        return render (instance, calls, callSize, [&] (Lv2Instance& i, int call)
        {
            for (const auto& change : changes)
                if (change.call + (change.call == shiftAt ? 6 : 0) == call)
                    i.ports[(size_t) change.parameter] = change.value;
        });
    };

    const auto first = renderWith (-1);
    ASSERT_EQ (first.size(), (size_t) calls * callSize * 2);

    for (int repeat = 0; repeat < 2; ++repeat)
        EXPECT_TRUE (renderWith (-1) == first) << "repeat " << repeat;

    const auto shifted = renderWith (97);
    const auto firstDifference = std::mismatch (first.begin(), first.end(), shifted.begin()).first - first.begin();
    EXPECT_GE (firstDifference, (std::ptrdiff_t) 97 * callSize * 2) << "a change cannot act before its call";
    EXPECT_LT (firstDifference, (std::ptrdiff_t) first.size()) << "the Shape change must change the output";
}

TEST (Lv2Ports, WithoutOptionsALongRunIsProcessedWhole)
{
    // A host that passes no options and no block-length bound, then runs
    // 10000 samples at once, gets what a host with a 512-sample maximum
    // gets in calls of 500.
    constexpr uint32_t total = 10000, callSize = 500;
    const auto defaults = bank().programs[3].values;

    Lv2Instance whole (BlockLength::noOptions, defaults.data(), 0, total);
    ASSERT_TRUE (whole.valid());
    const auto once = render (whole, 1, total, [] (Lv2Instance&, int) {});

    Lv2Instance pieces (BlockLength::int32, defaults.data(), 512, callSize);
    ASSERT_TRUE (pieces.valid());
    std::vector<float> left, right;
    {
        const auto calls = render (pieces, (int) (total / callSize), callSize, [] (Lv2Instance&, int) {});

        for (size_t call = 0; call < total / callSize; ++call)
        {
            left.insert (left.end(), calls.begin() + (std::ptrdiff_t) (call * 2 * callSize),
                         calls.begin() + (std::ptrdiff_t) (call * 2 * callSize + callSize));
            right.insert (right.end(), calls.begin() + (std::ptrdiff_t) (call * 2 * callSize + callSize),
                          calls.begin() + (std::ptrdiff_t) ((call + 1) * 2 * callSize));
        }
    }

    ASSERT_EQ (once.size(), 2 * (size_t) total);
    EXPECT_TRUE (std::equal (left.begin(), left.end(), once.begin())) << "left";
    EXPECT_TRUE (std::equal (right.begin(), right.end(), once.begin() + total)) << "right";
    EXPECT_EQ (whole.latency, 1024.0f);

    double energy = 0.0;

    for (auto x : once)
        energy += (double) x * x;

    EXPECT_GT (energy, 1.0) << "the input must come through";
}
