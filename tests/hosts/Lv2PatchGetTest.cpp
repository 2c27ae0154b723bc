// An LV2 host of its own, on the plug-in's entry point: a host that asks for
// the parameters' values with a patch:Get on the control input gets every
// value as a patch:Set on the control output.

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <dlfcn.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
    class UridMap
    {
    public:
        LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); } };

        LV2_URID map (const std::string& uri)
        {
            for (size_t i = 0; i < uris.size(); ++i)
                if (uris[i] == uri)
                    return (LV2_URID) i + 1;

            uris.push_back (uri);
            return (LV2_URID) uris.size();
        }

        std::string unmap (LV2_URID urid) const { return urid >= 1 && urid <= uris.size() ? uris[urid - 1] : std::string(); }

    private:
        std::vector<std::string> uris;
    };

    /** How the host passes the maximum block length: a 32-bit atom:Int, a
        64-bit value typed atom:Int (as Audacity does), or an atom:Long. */
    enum class BlockLength { int32, int64TypedInt, int64Long };

    /** The plug-in with its ports connected, run 512 samples at a time. */
    class Lv2Instance
    {
    public:
        explicit Lv2Instance (BlockLength blockLength = BlockLength::int32)
        {
            const std::string bundle = VX_LV2_BUNDLE;
            library = dlopen ((bundle + "/libVX-Zavazi-STR.so").c_str(), RTLD_NOW | RTLD_LOCAL);

            if (library == nullptr)
                return;

            using Entry = const LV2_Descriptor* (*) (uint32_t);
            const auto entry = reinterpret_cast<Entry> (dlsym (library, "lv2_descriptor"));
            descriptor = entry != nullptr ? entry (0) : nullptr;

            if (descriptor == nullptr)
                return;

            maxBlock = 512;
            maxBlock64 = 1048576;
            const auto key = map.map (LV2_BUF_SIZE__maxBlockLength);

            if (blockLength == BlockLength::int32)
                options[0] = { LV2_OPTIONS_INSTANCE, 0, key, sizeof (int32_t), map.map (LV2_ATOM__Int), &maxBlock };
            else
                options[0] = { LV2_OPTIONS_INSTANCE, 0, key, sizeof (int64_t),
                               map.map (blockLength == BlockLength::int64Long ? LV2_ATOM__Long : LV2_ATOM__Int), &maxBlock64 };

            options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
            const LV2_Feature mapFeature { LV2_URID__map, &map.feature };
            const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
            const LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
            const LV2_Feature* features[] = { &mapFeature, &bounded, &optionsFeature, nullptr };
            handle = descriptor->instantiate (descriptor, 44100.0, (bundle + "/").c_str(), features);

            if (handle == nullptr)
                return;

            for (uint32_t port = 0; port < 4; ++port)
                descriptor->connect_port (handle, port, audio[port].data());

            descriptor->connect_port (handle, 4, input.data());
            descriptor->connect_port (handle, 5, output.data());
            descriptor->connect_port (handle, 6, &latency);
            descriptor->connect_port (handle, 7, &freeWheeling);
            descriptor->connect_port (handle, 8, &enabled);
            descriptor->activate (handle);
        }

        ~Lv2Instance()
        {
            if (handle != nullptr)
            {
                descriptor->deactivate (handle);
                descriptor->cleanup (handle);
            }

            // The library stays loaded: the framework's threads may outlive this.
        }

        bool valid() const { return handle != nullptr; }

        /** One run, with a patch:Get on the control input if asked; returns
            each patch:Set on the control output as property URI -> value. */
        std::map<std::string, float> run (bool askForValues)
        {
            LV2_Atom_Forge forge;
            lv2_atom_forge_init (&forge, &map.feature);
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (input.data()), input.size() * sizeof (input[0]));
            LV2_Atom_Forge_Frame sequenceFrame;
            lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);

            if (askForValues)
            {
                LV2_Atom_Forge_Frame objectFrame;
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &objectFrame, 0, map.map (LV2_PATCH__Get));
                lv2_atom_forge_pop (&forge, &objectFrame);
            }

            lv2_atom_forge_pop (&forge, &sequenceFrame);

            auto* out = reinterpret_cast<LV2_Atom_Sequence*> (output.data());
            out->atom.size = (uint32_t) (output.size() * sizeof (output[0]) - sizeof (LV2_Atom));
            out->atom.type = map.map (LV2_ATOM__Chunk);

            descriptor->run (handle, 512);

            std::map<std::string, float> sets;
            const auto object = map.map (LV2_ATOM__Object), set = map.map (LV2_PATCH__Set);
            const auto property = map.map (LV2_PATCH__property), value = map.map (LV2_PATCH__value);
            const auto urid = map.map (LV2_ATOM__URID), floatType = map.map (LV2_ATOM__Float);

            LV2_ATOM_SEQUENCE_FOREACH (out, event)
            {
                if (event->body.type != object)
                    continue;

                const auto* body = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

                if (body->body.otype != set)
                    continue;

                const LV2_Atom* p = nullptr;
                const LV2_Atom* v = nullptr;
                lv2_atom_object_get (body, property, &p, value, &v, 0);

                if (p != nullptr && v != nullptr && p->type == urid && v->type == floatType)
                    sets[map.unmap (reinterpret_cast<const LV2_Atom_URID*> (p)->body)] = reinterpret_cast<const LV2_Atom_Float*> (v)->body;
            }

            return sets;
        }

        /** Runs every 20 ms for up to `ms`, collecting what the plug-in says;
            the first run asks for the values if told to. */
        std::map<std::string, float> listen (int ms, bool askFirst)
        {
            std::map<std::string, float> heard;

            for (int elapsed = 0; elapsed < ms; elapsed += 20)
            {
                for (const auto& [name, v] : run (askFirst && elapsed == 0))
                    heard[name] = v;

                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            }

            return heard;
        }

    private:
        UridMap map;
        void* library = nullptr;
        const LV2_Descriptor* descriptor = nullptr;
        LV2_Handle handle = nullptr;
        int32_t maxBlock = 512;
        int64_t maxBlock64 = 1048576;
        LV2_Options_Option options[2] {};
        std::vector<float> audio[4] { std::vector<float> (512), std::vector<float> (512), std::vector<float> (512), std::vector<float> (512) };
        std::vector<uint64_t> input = std::vector<uint64_t> (512), output = std::vector<uint64_t> (2048);
        float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
    };

    const std::string prefix = VX_LV2_URI ":";
}

TEST (Lv2Options, TheBlockLengthIsTakenInFourOrEightBytes)
{
    // Each way a host may pass the maximum block length: the plug-in starts
    // and runs.
    for (auto kind : { BlockLength::int32, BlockLength::int64TypedInt, BlockLength::int64Long })
    {
        Lv2Instance instance (kind);
        ASSERT_TRUE (instance.valid()) << "kind " << (int) kind;
        instance.run (false);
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
