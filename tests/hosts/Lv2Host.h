#pragma once

// A bare LV2 host of the tests' own on the plug-in's entry point (the LV2
// headers of Debian's lv2-dev; no host library): it loads the bundle's
// binary, instantiates with the features and options a test chooses,
// connects every port, runs, reads the control output's patch:Set messages
// and saves and restores the state through the state interface.

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vxlv2host
{
    constexpr uint32_t numAudioPorts = 4;
    constexpr uint32_t firstParameterPort = 9;
    constexpr int numParameters = 16;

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
        64-bit value typed atom:Int (as Audacity does), an atom:Long; options
        without a maximum block length; or no options and no bounded block
        length at all. */
    enum class BlockLength { int32, int64TypedInt, int64Long, optionsWithoutMaximum, noOptions };

    /** A saved state: key URI -> (type URI, bytes). */
    using State = std::map<std::string, std::pair<std::string, std::vector<char>>>;

    /** The plug-in with all its ports connected. Audio ports 0 and 1 are the
        inputs, 2 and 3 the outputs, each `capacity` samples long. The
        parameter ports (9 to 24) start at `portValues`, or stay unconnected
        when it is null. */
    class Lv2Instance
    {
    public:
        explicit Lv2Instance (BlockLength blockLength = BlockLength::int32, const float* portValues = nullptr,
                              int32_t maxBlockLength = 512, uint32_t capacity = 512, double rate = 44100.0)
            : maxBlock (maxBlockLength)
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

            maxBlock64 = maxBlockLength;
            const auto key = map.map (LV2_BUF_SIZE__maxBlockLength);

            if (blockLength == BlockLength::int32)
                options[0] = { LV2_OPTIONS_INSTANCE, 0, key, sizeof (int32_t), map.map (LV2_ATOM__Int), &maxBlock };
            else if (blockLength == BlockLength::int64TypedInt || blockLength == BlockLength::int64Long)
                options[0] = { LV2_OPTIONS_INSTANCE, 0, key, sizeof (int64_t),
                               map.map (blockLength == BlockLength::int64Long ? LV2_ATOM__Long : LV2_ATOM__Int), &maxBlock64 };
            else
                options[0] = { LV2_OPTIONS_INSTANCE, 0, map.map (LV2_BUF_SIZE__minBlockLength), sizeof (int32_t),
                               map.map (LV2_ATOM__Int), &minBlock };

            options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
            const LV2_Feature mapFeature { LV2_URID__map, &map.feature };
            const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
            const LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
            const LV2_Feature* withOptions[] = { &mapFeature, &bounded, &optionsFeature, nullptr };
            const LV2_Feature* mapOnly[] = { &mapFeature, nullptr };
            handle = descriptor->instantiate (descriptor, rate, (bundle + "/").c_str(),
                                              blockLength == BlockLength::noOptions ? mapOnly : withOptions);

            if (handle == nullptr)
                return;

            for (auto& buffer : audio)
                buffer.assign (capacity, 0.0f);

            for (uint32_t port = 0; port < numAudioPorts; ++port)
                descriptor->connect_port (handle, port, audio[port].data());

            descriptor->connect_port (handle, 4, input.data());
            descriptor->connect_port (handle, 5, output.data());
            descriptor->connect_port (handle, 6, &latency);
            descriptor->connect_port (handle, 7, &freeWheeling);
            descriptor->connect_port (handle, 8, &enabled);

            if (portValues != nullptr)
            {
                std::copy (portValues, portValues + numParameters, ports.begin());

                for (int k = 0; k < numParameters; ++k)
                    descriptor->connect_port (handle, firstParameterPort + (uint32_t) k, &ports[(size_t) k]);
            }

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

        Lv2Instance (const Lv2Instance&) = delete;
        Lv2Instance& operator= (const Lv2Instance&) = delete;

        bool valid() const { return handle != nullptr; }

        float* inputLeft()   { return audio[0].data(); }
        float* inputRight()  { return audio[1].data(); }
        float* outputLeft()  { return audio[2].data(); }
        float* outputRight() { return audio[3].data(); }

        /** Writes the control input (a patch:Get if asked, an atom:Int that
            the plug-in ignores if asked, else nothing) and resets the control
            output, as a host does before each run. */
        void prepareMessages (bool askForValues, bool withIgnoredEvent = false)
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

            if (withIgnoredEvent)
            {
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_int (&forge, 0);
            }

            lv2_atom_forge_pop (&forge, &sequenceFrame);
            resetOutput();
        }

        /** The control output as a host hands it to each run: a chunk of its
            whole capacity. */
        void resetOutput()
        {
            auto* out = reinterpret_cast<LV2_Atom_Sequence*> (output.data());
            out->atom.size = (uint32_t) (output.size() * sizeof (output[0]) - sizeof (LV2_Atom));
            out->atom.type = atomChunk;
        }

        /** One run of `samples` (at most the capacity), with a patch:Get on
            the control input if asked; returns each patch:Set on the control
            output as property URI -> value. */
        std::map<std::string, float> run (uint32_t samples = 512, bool askForValues = false)
        {
            prepareMessages (askForValues);
            descriptor->run (handle, samples);
            return patchSets();
        }

        /** The patch:Set messages on the control output after a run. */
        std::map<std::string, float> patchSets()
        {
            std::map<std::string, float> sets;
            const auto object = map.map (LV2_ATOM__Object), set = map.map (LV2_PATCH__Set);
            const auto property = map.map (LV2_PATCH__property), value = map.map (LV2_PATCH__value);
            const auto urid = map.map (LV2_ATOM__URID), floatType = map.map (LV2_ATOM__Float);
            auto* out = reinterpret_cast<LV2_Atom_Sequence*> (output.data());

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
                for (const auto& [name, v] : run (std::min<uint32_t> (512, (uint32_t) audio[0].size()), askFirst && elapsed == 0))
                    heard[name] = v;

                std::this_thread::sleep_for (std::chrono::milliseconds (20));
            }

            return heard;
        }

        /** The values the processor holds, by parameter ID, as it answers a
            patch:Get (asked until all sixteen have come, for up to 2 s). */
        std::map<std::string, float> values()
        {
            std::map<std::string, float> heard;

            for (int attempt = 0; attempt < 4 && heard.size() < (size_t) numParameters; ++attempt)
                for (const auto& [name, v] : listen (500, true))
                    heard[name.substr (name.rfind (':') + 1)] = v;

            return heard;
        }

        State save()
        {
            State state;
            const auto* interface = stateInterface();

            if (interface == nullptr)
                return state;

            struct Context { State* state; UridMap* map; } context { &state, &map };
            interface->save (handle, [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
            {
                auto& c = *static_cast<Context*> (h);
                const auto* bytes = static_cast<const char*> (value);
                (*c.state)[c.map->unmap (key)] = { c.map->unmap (type), std::vector<char> (bytes, bytes + size) };
                return LV2_STATE_SUCCESS;
            }, &context, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);

            return state;
        }

        LV2_State_Status restore (const State& state)
        {
            const auto* interface = stateInterface();

            if (interface == nullptr)
                return LV2_STATE_ERR_UNKNOWN;

            struct Context { const State* state; UridMap* map; } context { &state, &map };
            return interface->restore (handle, [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
            {
                auto& c = *static_cast<Context*> (h);
                const auto found = c.state->find (c.map->unmap (key));

                if (found == c.state->end())
                    return nullptr;

                *size = found->second.second.size();
                *type = c.map->map (found->second.first);
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                return found->second.second.data();
            }, &context, 0, nullptr);
        }

        std::array<float, numParameters> ports {};
        float latency = 0.0f, freeWheeling = 0.0f, enabled = 1.0f;
        const LV2_Descriptor* descriptor = nullptr;
        LV2_Handle handle = nullptr;

    private:
        const LV2_State_Interface* stateInterface() const
        {
            return static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
        }

        UridMap map;
        LV2_URID atomChunk = map.map (LV2_ATOM__Chunk);
        void* library = nullptr;
        int32_t maxBlock = 512, minBlock = 1;
        int64_t maxBlock64 = 512;
        LV2_Options_Option options[2] {};
        std::vector<float> audio[numAudioPorts];
        std::vector<uint64_t> input = std::vector<uint64_t> (512), output = std::vector<uint64_t> (2048);
    };
}
