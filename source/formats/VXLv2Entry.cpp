// The LV2 entry point. It hands out the framework's descriptor with two
// additions. Options that carry an integer in eight bytes under the type
// atom:Int (as some hosts pass the block lengths) are handed on as the
// atom:Long they hold, which the framework's wrapper reads; it refuses an
// atom:Int of any size but four and would not start. And a host that asks for the parameters' values with a patch:Get on
// the control input (after instantiation, after restoring state) is answered.
// The framework's wrapper only takes patch:Set; here run() looks through the
// control input for a patch:Get first and has the processor tell every value
// again, which the wrapper then writes as patch:Set on the control output.
//
// The instances are found by the framework's handle in a fixed table written
// by instantiate() and cleanup() only; run() and connect_port() read it with
// atomic loads, allocate nothing and take no lock.
//
// The build renames the framework's own lv2_descriptor (a compile definition
// of the LV2 target), so the one below is the module's export.

#ifdef lv2_descriptor
 #undef lv2_descriptor
#endif

#include "VXEntryHooks.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

extern "C" __attribute__ ((visibility ("hidden"))) const LV2_Descriptor* vxFrameworkLv2Descriptor (uint32_t index);

namespace
{
    // The control input's port index: after the two audio inputs and the two
    // audio outputs, as the bundle's dsp.ttl lists the ports.
    constexpr uint32_t controlInputPort = 4;

    struct Instance
    {
        std::atomic<LV2_Handle> handle { nullptr };
        void* processor = nullptr;
        std::atomic<const LV2_Atom_Sequence*> controlInput { nullptr };
        LV2_URID atomObject = 0, atomBlank = 0, patchGet = 0;
    };

    constexpr int maxInstances = 512;
    Instance instances[maxInstances];
    std::mutex tableLock; // instantiate() and cleanup() only

    const LV2_Descriptor& framework()
    {
        return *vxFrameworkLv2Descriptor (0);
    }

    Instance* find (LV2_Handle handle) noexcept
    {
        if (handle == nullptr)
            return nullptr;

        for (auto& instance : instances)
            if (instance.handle.load (std::memory_order_acquire) == handle)
                return &instance;

        return nullptr;
    }

    const LV2_URID_Map* findMap (const LV2_Feature* const* features)
    {
        for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
            if (std::strcmp ((*f)->URI, LV2_URID__map) == 0)
                return static_cast<const LV2_URID_Map*> ((*f)->data);

        return nullptr;
    }

    /** The host's features, with its options copied where one needs the
        change described at the top: an atom:Int option of eight bytes
        becomes an atom:Long of the same bytes. The copies live as long as
        this object; the framework reads the options while instantiating. */
    class CompatibleFeatures
    {
    public:
        CompatibleFeatures (const LV2_Feature* const* hostFeatures, const LV2_URID_Map* map)
        {
            for (auto* const* f = hostFeatures; f != nullptr && *f != nullptr; ++f)
                list.push_back (*f);

            const LV2_Feature* optionsFeature = nullptr;

            for (auto*& f : list)
                if (std::strcmp (f->URI, LV2_OPTIONS__options) == 0 && f->data != nullptr)
                    optionsFeature = f;

            if (map != nullptr && optionsFeature != nullptr)
            {
                const auto atomInt = map->map (map->handle, LV2_ATOM__Int);
                const auto atomLong = map->map (map->handle, LV2_ATOM__Long);
                bool changed = false;

                for (auto* o = static_cast<const LV2_Options_Option*> (optionsFeature->data); o->key != 0 || o->value != nullptr; ++o)
                {
                    options.push_back (*o);

                    if (o->type == atomInt && o->size == sizeof (int64_t))
                    {
                        options.back().type = atomLong;
                        changed = true;
                    }
                }

                if (changed)
                {
                    options.push_back ({});
                    replacement = { LV2_OPTIONS__options, options.data() };

                    for (auto*& f : list)
                        if (f == optionsFeature)
                            f = &replacement;
                }
            }

            list.push_back (nullptr);
        }

        const LV2_Feature* const* get() const noexcept { return list.data(); }

    private:
        std::vector<const LV2_Feature*> list;
        std::vector<LV2_Options_Option> options;
        LV2_Feature replacement {};
    };

    LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char* bundle, const LV2_Feature* const* hostFeatures)
    {
        const CompatibleFeatures compatible (hostFeatures, findMap (hostFeatures));
        const auto* features = compatible.get();

        vxentry::takeCreatedProcessor();
        auto* handle = framework().instantiate (&framework(), rate, bundle, features);
        void* const processor = vxentry::takeCreatedProcessor();
        const auto* map = findMap (features);

        // Without a slot the instance works as the framework's alone does.
        if (handle == nullptr || processor == nullptr || map == nullptr)
            return handle;

        const std::lock_guard<std::mutex> lock (tableLock);

        for (auto& instance : instances)
        {
            if (instance.handle.load (std::memory_order_relaxed) != nullptr)
                continue;

            instance.processor = processor;
            instance.controlInput.store (nullptr, std::memory_order_relaxed);
            instance.atomObject = map->map (map->handle, LV2_ATOM__Object);
            instance.atomBlank = map->map (map->handle, LV2_ATOM__Blank);
            instance.patchGet = map->map (map->handle, LV2_PATCH__Get);
            instance.handle.store (handle, std::memory_order_release);
            break;
        }

        return handle;
    }

    void connectPort (LV2_Handle handle, uint32_t port, void* data)
    {
        if (port == controlInputPort)
            if (auto* instance = find (handle))
                instance->controlInput.store (static_cast<const LV2_Atom_Sequence*> (data), std::memory_order_relaxed);

        framework().connect_port (handle, port, data);
    }

    void run (LV2_Handle handle, uint32_t sampleCount)
    {
        if (auto* instance = find (handle))
        {
            if (const auto* sequence = instance->controlInput.load (std::memory_order_relaxed))
            {
                LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
                {
                    const auto type = event->body.type;

                    if ((type == instance->atomObject || type == instance->atomBlank)
                        && reinterpret_cast<const LV2_Atom_Object*> (&event->body)->body.otype == instance->patchGet)
                    {
                        vxentry::hostAskedForValues (instance->processor);
                        break;
                    }
                }
            }
        }

        framework().run (handle, sampleCount);
    }

    void cleanup (LV2_Handle handle)
    {
        {
            const std::lock_guard<std::mutex> lock (tableLock);

            if (auto* instance = find (handle))
                instance->handle.store (nullptr, std::memory_order_release);
        }

        framework().cleanup (handle);
    }
}

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2_Descriptor descriptor = []
    {
        auto d = framework();
        d.instantiate = instantiate;
        d.connect_port = connectPort;
        d.run = run;
        d.cleanup = cleanup;
        return d;
    }();

    return &descriptor;
}
