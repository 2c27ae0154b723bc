// The plug-in's window through the bare LV2 host (Lv2Host.h), in an X window
// of the test's own (run under xvfb-run): what the window's processor is
// given on the UI thread reaches the host as port writes. A state restore
// that selects another program has the window write the changed ports and
// then all sixteen, each with the value the processor then holds.

#include "BankTable.h"
#include "Lv2Host.h"
#include "VXParameterTable.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <gtest/gtest.h>

// After the test framework: Xlib's macros (None, Bool) would rename its names.
#include <X11/Xlib.h>

#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace
{
    using namespace vxlv2host;

    // A bare Xvfb has no window manager; the framework then asks for atoms
    // that do not exist. Hosts keep going, and so does this one.
    int ignoreXError (Display*, XErrorEvent*) { return 0; }

    struct Written
    {
        std::vector<std::pair<uint32_t, float>> writes;
    };

    void write (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
    {
        if (protocol == 0 && size == sizeof (float))
            static_cast<Written*> (controller)->writes.emplace_back (port, *static_cast<const float*> (buffer));
    }
}

TEST (Lv2Ui, TheWindowWritesWhatTheProcessorIsGivenToThePorts)
{
    XSetErrorHandler (ignoreXError);
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "needs an X display (xvfb-run)";
    const auto parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 800, 600, 0, 0, 0);
    XMapWindow (display, parent);
    XFlush (display);

    // Without a factory bank: every program slot holds the parameters'
    // defaults, and the ports start at the bank table's program 0.
    const auto portDefaults = vxbank::readTable (VX_FACTORY_BANK_TABLE).programs[0].values;
    Lv2Instance plugin (BlockLength::int32, portDefaults.data());
    ASSERT_TRUE (plugin.valid());
    plugin.run();

    const std::string bundle = VX_LV2_BUNDLE;
    auto* library = dlopen ((bundle + "/libVX-Zavazi-STR.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    using Entry = const LV2UI_Descriptor* (*) (uint32_t);
    const auto entry = reinterpret_cast<Entry> (dlsym (library, "lv2ui_descriptor"));
    ASSERT_NE (entry, nullptr);
    const auto* descriptor = entry (0);

    UridMap map;
    Written written;
    const LV2_Feature mapFeature { LV2_URID__map, &map.feature };
    const LV2_Feature access { LV2_INSTANCE_ACCESS_URI, plugin.handle };
    const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (parent) };
    const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
    const LV2_Feature* features[] { &mapFeature, &access, &parentFeature, &idleFeature, nullptr };
    LV2UI_Widget widget = nullptr;
    auto* ui = descriptor->instantiate (descriptor, VX_LV2_URI, (bundle + "/").c_str(), write, &written, &widget, features);
    ASSERT_NE (ui, nullptr);
    EXPECT_NE (widget, nullptr);

    const auto* idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
    ASSERT_NE (idle, nullptr);

    // The UI thread's turns, with the audio running.
    const auto pump = [&] (int ms)
    {
        for (int elapsed = 0; elapsed < ms; elapsed += 10)
        {
            idle->idle (ui);
            plugin.run();
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    };

    pump (300);
    written.writes.clear();

    // A state that selects program 3 (a project saved before the ports
    // existed: its values stay, and the window tells the host).
    State state;
    std::vector<char> three (sizeof (int32_t));
    const int32_t program = 3;
    std::memcpy (three.data(), &program, sizeof (program));
    state[VX_LV2_URI ":Program"] = { LV2_ATOM__Int, three };
    ASSERT_EQ (plugin.restore (state), LV2_STATE_SUCCESS);
    pump (600);

    std::map<uint32_t, float> last;

    for (const auto& [port, value] : written.writes)
        last[port] = value;

    ASSERT_EQ (last.size(), (size_t) numParameters) << written.writes.size() << " writes";

    for (int k = 0; k < numParameters; ++k)
        EXPECT_EQ (last[firstParameterPort + (uint32_t) k], vxparams::table[(size_t) k].defaultValue) << "port " << firstParameterPort + k;

    descriptor->cleanup (ui);
    XDestroyWindow (display, parent);
    XCloseDisplay (display);
}
