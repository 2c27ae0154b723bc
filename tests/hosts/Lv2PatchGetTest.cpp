// A bare LV2 host on the plug-in's entry point: every way of passing the
// maximum block length (or none) starts the plug-in, and a host that asks for
// the parameters' values with a patch:Get on the control input gets every
// value as a patch:Set on the control output.

#include "Lv2Host.h"

#include <gtest/gtest.h>

namespace
{
    using vxlv2host::BlockLength;
    using vxlv2host::Lv2Instance;

    const std::string prefix = VX_LV2_URI ":";
}

TEST (Lv2Options, TheBlockLengthIsTakenInFourOrEightBytes)
{
    // Each way a host may pass the maximum block length, or none at all:
    // the plug-in starts and runs.
    const struct { BlockLength kind; int32_t maximum; } cases[] = {
        { BlockLength::int32, 512 },
        { BlockLength::int64TypedInt, 1048576 },    // as Audacity passes it
        { BlockLength::int64Long, 1048576 },
        { BlockLength::optionsWithoutMaximum, 512 },
        { BlockLength::noOptions, 512 },
    };

    for (const auto& c : cases)
    {
        Lv2Instance instance (c.kind, nullptr, c.maximum);
        ASSERT_TRUE (instance.valid()) << "kind " << (int) c.kind;
        instance.run();
        EXPECT_EQ (instance.latency, 1024.0f) << "kind " << (int) c.kind;
    }
}

TEST (Lv2PatchGet, TheHostGetsEveryValueWhenItAsks)
{
    Lv2Instance plugin;
    ASSERT_TRUE (plugin.valid()) << dlerror();

    // A new instance tells every value once by itself...
    const auto atStart = plugin.listen (500, false);
    EXPECT_EQ (atStart.size(), 16u);

    // ... then stays quiet ...
    EXPECT_TRUE (plugin.listen (200, false).empty());

    // ... until the host asks.
    const auto answer = plugin.listen (500, true);
    ASSERT_EQ (answer.size(), 16u);
    EXPECT_EQ (answer, atStart);

    // Without a factory bank the values are the defaults.
    EXPECT_EQ (answer.at (prefix + "ImageDepth"), 0.5f);
    EXPECT_EQ (answer.at (prefix + "OnButton"), 0.0f);
    EXPECT_EQ (answer.at (prefix + "StereoButton"), 1.0f);
    EXPECT_FLOAT_EQ (answer.at (prefix + "Gain"), 2.0f / 3.0f);
}
