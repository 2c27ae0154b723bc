// The VST 2.4 entry point. It hands out the framework's effect with
// its dispatcher wrapped for one thing: a sample rate the host sets while the
// effect is switched on (effMainsChanged 1).
//
// The framework's wrapper keeps such a rate and prepares the processor with it
// only at the next switch-on, so the processor would go on filtering at the
// old rate. Some hosts do exactly this: they switch an effect on at the
// project's rate and then set each clip's own rate just before processing it.
// Here a new rate set while switched on is passed on between a switch-off and
// a switch-on, so the processor is prepared at once with the rate the host
// asked for. A rate set while switched off, or the rate already in use, goes
// through as before.
//
// The effects are found in a fixed table written by the entry point and by
// effClose only; the dispatcher reads it with atomic loads, allocates nothing
// and takes no lock, so the calls a host makes from its audio thread pass
// through unhindered.
//
// The build renames the framework's own VSTPluginMain (a compile definition of
// the VST target), so the one below is the module's export. Linux hosts that
// enter through the older name "main" get the framework's effect as it is.

#ifdef VSTPluginMain
 #undef VSTPluginMain
#endif

#include <pluginterfaces/fst/fst.h>

#include <atomic>
#include <mutex>

#ifdef _WIN32
 #define VX_VST2_ENTRY_EXPORT __declspec (dllexport)
 #define VX_VST2_FRAMEWORK_ENTRY
#else
 #define VX_VST2_ENTRY_EXPORT __attribute__ ((visibility ("default")))
 #define VX_VST2_FRAMEWORK_ENTRY __attribute__ ((visibility ("hidden")))
#endif

extern "C" VX_VST2_FRAMEWORK_ENTRY t_fstEffect* vxFrameworkVstPluginMain (audioMasterCallback);

namespace
{
    struct Effect
    {
        std::atomic<t_fstEffect*> effect { nullptr };
        std::atomic<bool> switchedOn { false };
        std::atomic<float> rate { 0.0f };
    };

    constexpr int maxEffects = 512;
    Effect effects[maxEffects];
    std::mutex tableLock; // the entry point and effClose only

    std::atomic<AEffectDispatcherProc> frameworkDispatcher { nullptr };

    Effect* find (t_fstEffect* effect) noexcept
    {
        for (auto& e : effects)
            if (e.effect.load (std::memory_order_acquire) == effect)
                return &e;

        return nullptr;
    }

    t_fstPtrInt dispatch (t_fstEffect* effect, int opcode, int index, t_fstPtrInt value, void* const ptr, float opt)
    {
        const auto framework = frameworkDispatcher.load (std::memory_order_acquire);

        switch (opcode)
        {
            case effMainsChanged:
            {
                const auto result = framework (effect, opcode, index, value, ptr, opt);

                if (auto* e = find (effect))
                    e->switchedOn.store (value != 0, std::memory_order_relaxed);

                return result;
            }

            case effSetSampleRate:
            {
                auto* e = find (effect);

                if (e == nullptr)
                    return framework (effect, opcode, index, value, ptr, opt);

                const bool newRate = e->rate.exchange (opt, std::memory_order_relaxed) != opt;

                if (! (newRate && e->switchedOn.load (std::memory_order_relaxed)))
                    return framework (effect, opcode, index, value, ptr, opt);

                framework (effect, effMainsChanged, 0, 0, nullptr, 0.0f);
                const auto result = framework (effect, opcode, index, value, ptr, opt);
                framework (effect, effMainsChanged, 0, 1, nullptr, 0.0f);
                return result;
            }

            case effClose:
            {
                {
                    const std::lock_guard<std::mutex> lock (tableLock);

                    if (auto* e = find (effect))
                        e->effect.store (nullptr, std::memory_order_release);
                }

                return framework (effect, opcode, index, value, ptr, opt);
            }

            default:
                return framework (effect, opcode, index, value, ptr, opt);
        }
    }
}

extern "C" VX_VST2_ENTRY_EXPORT t_fstEffect* VSTPluginMain (audioMasterCallback audioMaster)
{
    auto* effect = vxFrameworkVstPluginMain (audioMaster);

    if (effect == nullptr)
        return nullptr;

    const std::lock_guard<std::mutex> lock (tableLock);

    for (auto& e : effects)
    {
        if (e.effect.load (std::memory_order_relaxed) == nullptr)
        {
            e.switchedOn.store (false, std::memory_order_relaxed);
            e.rate.store (0.0f, std::memory_order_relaxed);
            frameworkDispatcher.store (effect->dispatcher, std::memory_order_release);
            e.effect.store (effect, std::memory_order_release);
            effect->dispatcher = dispatch;
            return effect;
        }
    }

    // A full table: the effect works as the framework made it.
    return effect;
}
