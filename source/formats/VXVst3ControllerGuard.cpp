// The VST3 edit controller as hosts see it: the framework's, with two
// differences.
//
//   - Values known at once. A program chosen through the program parameter,
//     or a state read through the component or the controller, changes the
//     processor's values on the host's thread; the framework's controller
//     learns them later, from its own message thread, and a host that reads
//     them right after its call gets the old ones (and takes the late news
//     for an edit, so a freshly loaded preset shows as modified). Here the
//     controller is given the new values before the host's call returns,
//     and the processor does not tell the host again. After a program
//     change the host is asked to re-read all values (restartComponent with
//     kParamValuesChanged), as the VST3 program-change contract has it.
//   - The sound depends only on what comes with the audio. The framework
//     passes a value the host sets on the controller straight on to the
//     processor whenever the host's transport is not playing, at whatever
//     moment the host's thread gets there; hosts also send every value with
//     the audio. While audio runs, a value set on the controller changes
//     only what the controller shows (see Pairing).

#include "VXVst3Pairing.h"
#include "VXEntryHooks.h"

#include <pluginterfaces/vst/ivstmessage.h>

#include <algorithm>
#include <cstring>

using namespace Steinberg;

namespace vxvst3
{
    // {5658B3C2-7A41-4D0E-9C6F-2E1B8A37D0F4}
    const TUID Paired::iid = INLINE_UID (0x5658B3C2, 0x7A414D0E, 0x9C6F2E1B, 0x8A37D0F4);

    //==============================================================================
    void Pairing::learnParameterIds (Vst::IEditController& controllerIn)
    {
        if (idsKnown.load (std::memory_order_acquire) || controllerIn.getParameterCount() < vxparams::numParameters)
            return;

        for (int32 i = 0; i < vxparams::numParameters; ++i)
        {
            Vst::ParameterInfo info {};

            if (controllerIn.getParameterInfo (i, info) != kResultOk)
                return;

            ids[(size_t) i].store (info.id, std::memory_order_relaxed);
        }

        idsKnown.store (true, std::memory_order_release);
    }

    int Pairing::indexOf (Vst::ParamID id) const noexcept
    {
        if (! idsKnown.load (std::memory_order_acquire))
            return -1;

        for (int i = 0; i < vxparams::numParameters; ++i)
            if (ids[(size_t) i].load (std::memory_order_relaxed) == id)
                return i;

        return -1;
    }

    void Pairing::audioStopped()
    {
        running.store (false, std::memory_order_release);
        takePending();
    }

    void Pairing::setPending (int index, float value) noexcept
    {
        pendingValues[(size_t) index].store (value, std::memory_order_relaxed);
        pending[(size_t) index].store (true, std::memory_order_release);
    }

    void Pairing::sentWithAudio (int index) noexcept
    {
        if (pending[(size_t) index].load (std::memory_order_relaxed))
            pending[(size_t) index].store (false, std::memory_order_relaxed);
    }

    void Pairing::dropPending() noexcept
    {
        for (auto& p : pending)
            p.store (false, std::memory_order_relaxed);
    }

    void Pairing::takePending()
    {
        if (processor == nullptr)
            return;

        for (int i = 0; i < vxparams::numParameters; ++i)
            if (pending[(size_t) i].exchange (false, std::memory_order_acq_rel))
                vxentry::hostSetsValue (processor, i, pendingValues[(size_t) i].load (std::memory_order_relaxed));
    }

    void Pairing::setController (Vst::IEditController* controllerIn)
    {
        const std::lock_guard<std::mutex> lock (controllerLock);
        controller = controllerIn;
    }

    void Pairing::showProcessorValues()
    {
        const std::lock_guard<std::mutex> lock (controllerLock);

        if (controller != nullptr)
            showProcessorValuesIn (*controller);
    }

    void Pairing::showProcessorValuesIn (Vst::IEditController& controllerIn)
    {
        if (processor == nullptr)
            return;

        learnParameterIds (controllerIn);

        if (! idsKnown.load (std::memory_order_acquire))
            return;

        // The framework's controller passes what it is given on to the
        // processor, which already holds these values; the scope keeps a
        // value the audio thread changed meanwhile from being set back.
        const vxentry::ControllerOnlyScope controllerOnly (processor);

        for (int i = 0; i < vxparams::numParameters; ++i)
        {
            const float value = vxentry::liveValue (processor, i);
            controllerIn.setParamNormalized (ids[(size_t) i].load (std::memory_order_relaxed), (double) value);
            vxentry::hostWasTold (processor, i, value);
        }

        const auto program = vxentry::currentProgram (processor);
        controllerIn.setParamNormalized (programParameterId, controllerIn.plainParamToNormalized (programParameterId, program));
    }
}

namespace
{
    using namespace vxvst3;

    bool sameIid (const TUID a, const TUID b) noexcept
    {
        return std::memcmp (a, b, sizeof (TUID)) == 0;
    }

    /** Holds the processor's own telling of the host for a scope. */
    class HeldTelling
    {
    public:
        explicit HeldTelling (void* processorIn) noexcept : processor (processorIn)
        {
            if (processor != nullptr)
                vxentry::holdTelling (processor, true);
        }

        ~HeldTelling()
        {
            if (processor != nullptr)
                vxentry::holdTelling (processor, false);
        }

        HeldTelling (const HeldTelling&) = delete;
        HeldTelling& operator= (const HeldTelling&) = delete;

    private:
        void* const processor;
    };

    //==============================================================================
    class GuardedController final : public Vst::IEditController,
                                    public Vst::IConnectionPoint,
                                    public Paired
    {
    public:
        explicit GuardedController (Vst::IEditController* innerIn) : inner (innerIn)
        {
            inner->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&innerConnection));
        }

        ~GuardedController()
        {
            forgetPairing();

            if (handler != nullptr)
                handler->release();

            if (innerConnection != nullptr)
                innerConnection->release();

            inner->release();
        }

        //==============================================================================
        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (obj == nullptr)
                return kInvalidArgument;

            if (sameIid (iid, FUnknown::iid) || sameIid (iid, IPluginBase::iid) || sameIid (iid, Vst::IEditController::iid))
            {
                addRef();
                *obj = static_cast<Vst::IEditController*> (this);
                return kResultOk;
            }

            if (sameIid (iid, Vst::IConnectionPoint::iid) && innerConnection != nullptr)
            {
                addRef();
                *obj = static_cast<Vst::IConnectionPoint*> (this);
                return kResultOk;
            }

            if (sameIid (iid, Paired::iid))
            {
                addRef();
                *obj = static_cast<Paired*> (this);
                return kResultOk;
            }

            // Everything else (unit info, MIDI mapping, ...) is the
            // framework's controller itself.
            return inner->queryInterface (iid, obj);
        }

        uint32 PLUGIN_API addRef() override  { return (uint32) ++references; }

        uint32 PLUGIN_API release() override
        {
            const auto remaining = --references;

            if (remaining == 0)
                delete this;

            return (uint32) remaining;
        }

        //==============================================================================
        tresult PLUGIN_API initialize (FUnknown* context) override  { return inner->initialize (context); }

        tresult PLUGIN_API terminate() override
        {
            forgetPairing();
            return inner->terminate();
        }

        //==============================================================================
        tresult PLUGIN_API setComponentState (IBStream* state) override
        {
            // The framework's controller reads the processor's values itself
            // here; the processor must not tell them again afterwards.
            const HeldTelling held (processor());
            const auto result = inner->setComponentState (state);
            showValues();
            return result;
        }

        tresult PLUGIN_API setState (IBStream* state) override  { return inner->setState (state); }
        tresult PLUGIN_API getState (IBStream* state) override  { return inner->getState (state); }

        int32 PLUGIN_API getParameterCount() override  { return inner->getParameterCount(); }

        tresult PLUGIN_API getParameterInfo (int32 index, Vst::ParameterInfo& info) override
        {
            return inner->getParameterInfo (index, info);
        }

        tresult PLUGIN_API getParamStringByValue (Vst::ParamID id, Vst::ParamValue value, Vst::String128 text) override
        {
            return inner->getParamStringByValue (id, value, text);
        }

        tresult PLUGIN_API getParamValueByString (Vst::ParamID id, Vst::TChar* text, Vst::ParamValue& value) override
        {
            return inner->getParamValueByString (id, text, value);
        }

        Vst::ParamValue PLUGIN_API normalizedParamToPlain (Vst::ParamID id, Vst::ParamValue value) override
        {
            return inner->normalizedParamToPlain (id, value);
        }

        Vst::ParamValue PLUGIN_API plainParamToNormalized (Vst::ParamID id, Vst::ParamValue value) override
        {
            return inner->plainParamToNormalized (id, value);
        }

        Vst::ParamValue PLUGIN_API getParamNormalized (Vst::ParamID id) override  { return inner->getParamNormalized (id); }

        tresult PLUGIN_API setParamNormalized (Vst::ParamID id, Vst::ParamValue value) override
        {
            auto* const p = processor();

            if (p == nullptr)
                return inner->setParamNormalized (id, value);

            if (id == Pairing::programParameterId)
            {
                const auto before = vxentry::currentProgram (p);
                tresult result;

                {
                    const HeldTelling held (p);
                    result = inner->setParamNormalized (id, value);

                    // The program's values replace any set on the controller alone.
                    if (vxentry::currentProgram (p) != before)
                    {
                        if (auto pairing = currentPairing())
                            pairing->dropPending();

                        showValues();
                    }
                }

                if (vxentry::currentProgram (p) != before && handler != nullptr)
                    handler->restartComponent (Vst::kParamValuesChanged);

                return result;
            }

            if (auto pairing = currentPairing(); pairing != nullptr && pairing->isAudioRunning())
            {
                pairing->learnParameterIds (*inner);
                const auto index = pairing->indexOf (id);

                if (index >= 0)
                {
                    const vxentry::ControllerOnlyScope controllerOnly (p);
                    const auto result = inner->setParamNormalized (id, value);
                    pairing->setPending (index, (float) std::clamp (value, 0.0, 1.0));
                    return result;
                }
            }

            return inner->setParamNormalized (id, value);
        }

        tresult PLUGIN_API setComponentHandler (Vst::IComponentHandler* handlerIn) override
        {
            if (handlerIn != nullptr)
                handlerIn->addRef();

            if (handler != nullptr)
                handler->release();

            handler = handlerIn;
            return inner->setComponentHandler (handlerIn);
        }

        IPlugView* PLUGIN_API createView (FIDString name) override  { return inner->createView (name); }

        //==============================================================================
        tresult PLUGIN_API connect (Vst::IConnectionPoint* other) override
        {
            const auto result = innerConnection->connect (other);
            Paired* component = nullptr;

            if (other != nullptr && other->queryInterface (Paired::iid, reinterpret_cast<void**> (&component)) == kResultOk
                && component != nullptr)
            {
                pairWith (component->getPairing());
                component->release();
            }

            return result;
        }

        tresult PLUGIN_API disconnect (Vst::IConnectionPoint* other) override
        {
            forgetPairing();
            return innerConnection->disconnect (other);
        }

        tresult PLUGIN_API notify (Vst::IMessage* message) override  { return innerConnection->notify (message); }

        //==============================================================================
        std::shared_ptr<Pairing> getPairing() override  { return currentPairing(); }

        void pairWith (std::shared_ptr<Pairing> pairingIn) override
        {
            if (pairingIn == nullptr)
                return;

            pairingIn->setController (inner);
            pairingIn->learnParameterIds (*inner);
            const std::lock_guard<std::mutex> lock (pairingLock);
            pairing = std::move (pairingIn);
        }

    private:
        std::shared_ptr<Pairing> currentPairing()
        {
            const std::lock_guard<std::mutex> lock (pairingLock);
            return pairing;
        }

        void* processor()
        {
            auto p = currentPairing();
            return p != nullptr ? p->processor : nullptr;
        }

        void showValues()
        {
            if (auto p = currentPairing())
                p->showProcessorValuesIn (*inner);
        }

        void forgetPairing()
        {
            std::shared_ptr<Pairing> old;

            {
                const std::lock_guard<std::mutex> lock (pairingLock);
                old = std::move (pairing);
            }

            if (old != nullptr)
                old->setController (nullptr);
        }

        Vst::IEditController* const inner;
        Vst::IConnectionPoint* innerConnection = nullptr;
        Vst::IComponentHandler* handler = nullptr;
        std::atomic<int32> references { 1 };

        std::mutex pairingLock;  // message threads only
        std::shared_ptr<Pairing> pairing;
    };
}

Vst::IEditController* vxvst3::guardController (Vst::IEditController* controller)
{
    return new GuardedController (controller);
}
