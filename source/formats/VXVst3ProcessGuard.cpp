// The VST3 entry point. It hands out the framework's factory and components,
// with one difference: the component's audio processor is guarded against
// hosts that break the processing contract.
//
// The framework's VST3 wrapper copies each call's audio into buffers sized by
// the last setupProcessing(). A host that processes before any setup, sends
// more samples than the maximum it announced, or sets up and reactivates
// while another thread is processing would make it read or write past those
// buffers, or use them while they are reallocated. The guard:
//   - answers process() with silence until the component has been set up and
//     activated, and while it is inactive (a call that only flushes parameter
//     changes still goes through);
//   - cuts a call longer than the announced maximum into calls that fit
//     (events and parameter changes go with the first part);
//   - lets setupProcessing(), setActive(), setProcessing(), bus changes and
//     the like wait until no process() call is running, and makes process()
//     calls that arrive meanwhile answer with silence instead of waiting.
// process() itself never allocates, locks or waits. It also hands the
// program parameter a host sends inside process() to the processor, which the
// framework's wrapper would only store.
//
// The component and the edit controller (VXVst3ControllerGuard.cpp) share a
// Pairing once the host connects them: a state read through the component
// gives the controller the new values before setState() returns, and while
// audio runs the processor takes the host's values from the processing calls
// only.
//
// The build renames the framework's own GetPluginFactory (a compile
// definition of the VST3 target), so the one below is the module's export.

#ifdef GetPluginFactory
 #undef GetPluginFactory
#endif

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include "VXEntryHooks.h"
#include "VXVst3Pairing.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

using namespace Steinberg;

// The framework defines it with default visibility; this hidden declaration
// makes the linker keep it inside the module (the most constraining visibility
// of a symbol's references and definition wins), so hosts see only ours.
extern "C" __attribute__ ((visibility ("hidden"))) IPluginFactory* PLUGIN_API vxFrameworkGetPluginFactory();

namespace
{
    bool sameIid (const TUID a, const TUID b) noexcept
    {
        return std::memcmp (a, b, sizeof (TUID)) == 0;
    }

    //==============================================================================
    class GuardedComponent final : public Vst::IComponent,
                                   public Vst::IAudioProcessor,
                                   public Vst::IConnectionPoint,
                                   public vxvst3::Paired
    {
    public:
        GuardedComponent (Vst::IComponent* componentIn, Vst::IAudioProcessor* processorIn, void* pluginProcessorIn)
            : component (componentIn), processor (processorIn), pluginProcessor (pluginProcessorIn),
              pairing (std::make_shared<vxvst3::Pairing> (pluginProcessorIn))
        {
            component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&connection));
        }

        ~GuardedComponent()
        {
            if (connection != nullptr)
                connection->release();

            processor->release();
            component->release();
        }

        //==============================================================================
        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (obj == nullptr)
                return kInvalidArgument;

            if (sameIid (iid, FUnknown::iid) || sameIid (iid, IPluginBase::iid) || sameIid (iid, Vst::IComponent::iid))
            {
                addRef();
                *obj = static_cast<Vst::IComponent*> (this);
                return kResultOk;
            }

            if (sameIid (iid, Vst::IAudioProcessor::iid))
            {
                addRef();
                *obj = static_cast<Vst::IAudioProcessor*> (this);
                return kResultOk;
            }

            if (sameIid (iid, Vst::IConnectionPoint::iid) && connection != nullptr)
            {
                addRef();
                *obj = static_cast<Vst::IConnectionPoint*> (this);
                return kResultOk;
            }

            if (sameIid (iid, vxvst3::Paired::iid))
            {
                addRef();
                *obj = static_cast<vxvst3::Paired*> (this);
                return kResultOk;
            }

            // Everything else (connection point, unit info, ...) is the
            // framework's component itself.
            return component->queryInterface (iid, obj);
        }

        uint32 PLUGIN_API addRef() override
        {
            return (uint32) ++references;
        }

        uint32 PLUGIN_API release() override
        {
            const auto remaining = --references;

            if (remaining == 0)
                delete this;

            return (uint32) remaining;
        }

        //==============================================================================
        tresult PLUGIN_API initialize (FUnknown* context) override  { return component->initialize (context); }

        tresult PLUGIN_API terminate() override
        {
            return reconfigure ([&]
            {
                ready = false;
                return component->terminate();
            });
        }

        tresult PLUGIN_API getControllerClassId (TUID classId) override     { return component->getControllerClassId (classId); }
        tresult PLUGIN_API setIoMode (Vst::IoMode mode) override            { return component->setIoMode (mode); }

        int32 PLUGIN_API getBusCount (Vst::MediaType type, Vst::BusDirection dir) override
        {
            return component->getBusCount (type, dir);
        }

        tresult PLUGIN_API getBusInfo (Vst::MediaType type, Vst::BusDirection dir, int32 index, Vst::BusInfo& bus) override
        {
            return component->getBusInfo (type, dir, index, bus);
        }

        tresult PLUGIN_API getRoutingInfo (Vst::RoutingInfo& inInfo, Vst::RoutingInfo& outInfo) override
        {
            return component->getRoutingInfo (inInfo, outInfo);
        }

        tresult PLUGIN_API activateBus (Vst::MediaType type, Vst::BusDirection dir, int32 index, TBool state) override
        {
            return reconfigure ([&] { return component->activateBus (type, dir, index, state); });
        }

        tresult PLUGIN_API setActive (TBool state) override
        {
            return reconfigure ([&]
            {
                const auto result = component->setActive (state);

                if (result == kResultOk || result == kResultTrue)
                    active = state != 0;

                updateReadiness();
                return result;
            });
        }

        // The state is read and written while the audio runs: the plug-in's
        // state operations are safe against its processing. A read replaces
        // the values set on the controller alone and gives the controller the
        // new values before returning; a write first takes those values, which
        // the host believes the plug-in holds.
        tresult PLUGIN_API setState (IBStream* state) override
        {
            if (pluginProcessor == nullptr)
                return component->setState (state);

            vxentry::holdTelling (pluginProcessor, true);
            pairing->dropPending();
            const auto result = component->setState (state);
            pairing->showProcessorValues();
            vxentry::holdTelling (pluginProcessor, false);
            return result;
        }

        tresult PLUGIN_API getState (IBStream* state) override
        {
            pairing->takePending();
            return component->getState (state);
        }

        //==============================================================================
        tresult PLUGIN_API connect (Vst::IConnectionPoint* other) override
        {
            const auto result = connection->connect (other);
            vxvst3::Paired* controller = nullptr;

            if (other != nullptr && other->queryInterface (vxvst3::Paired::iid, reinterpret_cast<void**> (&controller)) == kResultOk
                && controller != nullptr)
            {
                controller->pairWith (pairing);
                controller->release();
            }

            return result;
        }

        tresult PLUGIN_API disconnect (Vst::IConnectionPoint* other) override  { return connection->disconnect (other); }
        tresult PLUGIN_API notify (Vst::IMessage* message) override            { return connection->notify (message); }

        std::shared_ptr<vxvst3::Pairing> getPairing() override  { return pairing; }
        void pairWith (std::shared_ptr<vxvst3::Pairing>) override {}

        //==============================================================================
        tresult PLUGIN_API setBusArrangements (Vst::SpeakerArrangement* inputs, int32 numIns,
                                               Vst::SpeakerArrangement* outputs, int32 numOuts) override
        {
            return reconfigure ([&] { return processor->setBusArrangements (inputs, numIns, outputs, numOuts); });
        }

        tresult PLUGIN_API getBusArrangement (Vst::BusDirection dir, int32 index, Vst::SpeakerArrangement& arr) override
        {
            return processor->getBusArrangement (dir, index, arr);
        }

        tresult PLUGIN_API canProcessSampleSize (int32 symbolicSampleSize) override
        {
            return processor->canProcessSampleSize (symbolicSampleSize);
        }

        uint32 PLUGIN_API getLatencySamples() override  { return processor->getLatencySamples(); }
        uint32 PLUGIN_API getTailSamples() override     { return processor->getTailSamples(); }

        tresult PLUGIN_API setupProcessing (Vst::ProcessSetup& setup) override
        {
            return reconfigure ([&]
            {
                const auto result = processor->setupProcessing (setup);

                if (result == kResultOk || result == kResultTrue)
                {
                    maxSamplesPerBlock = setup.maxSamplesPerBlock;
                    sampleSize = setup.symbolicSampleSize;
                    setUp = maxSamplesPerBlock > 0;
                }

                updateReadiness();
                return result;
            });
        }

        tresult PLUGIN_API setProcessing (TBool state) override
        {
            return reconfigure ([&]
            {
                if (state == 0)
                    pairing->audioStopped();

                return processor->setProcessing (state);
            });
        }

        tresult PLUGIN_API process (Vst::ProcessData& data) override
        {
            // Announce the call, then look at the gate; a reconfiguration
            // sets the gate, then waits for announced calls to finish. Both
            // sides use sequentially consistent operations, so one always
            // sees the other.
            ++processCallsRunning;

            if (reconfigurations.load() != 0)
            {
                --processCallsRunning;
                clearOutputs (data);
                return kResultOk;
            }

            if (! ready.load())
            {
                // A call without audio only brings parameter changes (hosts
                // flush them so, also while stopped): the framework takes it
                // without touching its buffers.
                const bool parametersOnly = data.numSamples == 0 && data.numInputs == 0 && data.numOutputs == 0;

                if (parametersOnly)
                    takeParameterChanges (data);

                const auto result = parametersOnly ? processor->process (data) : kResultOk;
                --processCallsRunning;

                if (! parametersOnly)
                    clearOutputs (data);

                return result;
            }

            takeParameterChanges (data);

            if (data.numSamples > 0)
                pairing->audioStarted();

            const auto result = processInParts (data);
            --processCallsRunning;
            return result;
        }

    private:
        // The framework's program parameter ('prst').
        static constexpr Vst::ParamID programParameterId = 0x70727374;

        // The values that came with the audio supersede those set on the
        // controller alone; a program change goes to the processor.
        void takeParameterChanges (Vst::ProcessData& data) noexcept
        {
            if (pluginProcessor == nullptr || data.inputParameterChanges == nullptr)
                return;

            auto& changes = *data.inputParameterChanges;

            for (int32 i = 0, n = changes.getParameterCount(); i < n; ++i)
            {
                auto* queue = changes.getParameterData (i);

                if (queue == nullptr)
                    continue;

                if (queue->getParameterId() != programParameterId)
                {
                    if (const auto index = pairing->indexOf (queue->getParameterId()); index >= 0)
                        pairing->sentWithAudio (index);

                    continue;
                }

                int32 offset = 0;
                Vst::ParamValue value = 0.0;
                const auto points = queue->getPointCount();

                if (points > 0 && queue->getPoint (points - 1, offset, value) == kResultTrue)
                {
                    const auto before = vxentry::currentProgram (pluginProcessor);
                    vxentry::hostChoseProgram (pluginProcessor, value);

                    if (vxentry::currentProgram (pluginProcessor) != before)
                        pairing->dropPending();
                }
            }
        }

        static constexpr int maxBuses = 8;
        static constexpr int maxChannelsPerBus = 32;

        template <typename Function>
        tresult reconfigure (Function&& function)
        {
            const std::lock_guard<std::mutex> lock (reconfigureLock);
            ++reconfigurations;

            while (processCallsRunning.load() != 0)
                std::this_thread::yield();

            const auto result = function();
            --reconfigurations;
            return result;
        }

        void updateReadiness()
        {
            ready = setUp && active;

            if (! ready)
                pairing->audioStopped();
        }

        tresult processInParts (Vst::ProcessData& data)
        {
            if (data.numSamples < 0)
                return kInvalidArgument;

            if (data.numSamples <= maxSamplesPerBlock)
                return processor->process (data);

            if (data.numInputs > maxBuses || data.numOutputs > maxBuses
                || ! fitsParts (data.inputs, data.numInputs) || ! fitsParts (data.outputs, data.numOutputs))
            {
                clearOutputs (data);
                return kResultOk;
            }

            // The same buses with channel pointers moved along the call.
            Vst::AudioBusBuffers inputs[maxBuses], outputs[maxBuses];
            void* inputChannels[maxBuses][maxChannelsPerBus];
            void* outputChannels[maxBuses][maxChannelsPerBus];

            Vst::ProcessData part = data;
            part.inputs = data.inputs != nullptr ? inputs : nullptr;
            part.outputs = data.outputs != nullptr ? outputs : nullptr;

            tresult result = kResultOk;

            for (int32 offset = 0; offset < data.numSamples; offset += maxSamplesPerBlock)
            {
                part.numSamples = std::min (maxSamplesPerBlock, data.numSamples - offset);

                if (offset > 0)
                {
                    part.inputParameterChanges = nullptr;
                    part.inputEvents = nullptr;
                }

                offsetBuses (data.inputs, inputs, inputChannels, data.numInputs, offset);
                offsetBuses (data.outputs, outputs, outputChannels, data.numOutputs, offset);

                result = processor->process (part);

                if (result != kResultOk && result != kResultTrue)
                    break;
            }

            return result;
        }

        static bool fitsParts (const Vst::AudioBusBuffers* buses, int32 count) noexcept
        {
            if (buses == nullptr)
                return true;

            for (int32 b = 0; b < count; ++b)
                if (buses[b].numChannels < 0 || buses[b].numChannels > maxChannelsPerBus)
                    return false;

            return true;
        }

        void offsetBuses (const Vst::AudioBusBuffers* source, Vst::AudioBusBuffers* target,
                          void* (&channels)[maxBuses][maxChannelsPerBus], int32 count, int32 offset) const noexcept
        {
            if (source == nullptr)
                return;

            const bool doubles = sampleSize == Vst::kSample64;

            for (int32 b = 0; b < count; ++b)
            {
                target[b] = source[b];

                if (source[b].channelBuffers32 == nullptr)
                    continue;

                for (int32 c = 0; c < source[b].numChannels; ++c)
                {
                    if (doubles)
                    {
                        auto* p = source[b].channelBuffers64[c];
                        channels[b][c] = p != nullptr ? static_cast<void*> (p + offset) : nullptr;
                    }
                    else
                    {
                        auto* p = source[b].channelBuffers32[c];
                        channels[b][c] = p != nullptr ? static_cast<void*> (p + offset) : nullptr;
                    }
                }

                if (doubles)
                    target[b].channelBuffers64 = reinterpret_cast<Vst::Sample64**> (channels[b]);
                else
                    target[b].channelBuffers32 = reinterpret_cast<Vst::Sample32**> (channels[b]);
            }
        }

        void clearOutputs (Vst::ProcessData& data) const noexcept
        {
            if (data.outputs == nullptr || data.numSamples <= 0)
                return;

            const bool doubles = data.symbolicSampleSize == Vst::kSample64;

            for (int32 b = 0; b < data.numOutputs; ++b)
            {
                auto& bus = data.outputs[b];

                if (bus.channelBuffers32 == nullptr)
                    continue;

                for (int32 c = 0; c < bus.numChannels; ++c)
                {
                    if (doubles && bus.channelBuffers64[c] != nullptr)
                        std::memset (bus.channelBuffers64[c], 0, sizeof (double) * (size_t) data.numSamples);
                    else if (! doubles && bus.channelBuffers32[c] != nullptr)
                        std::memset (bus.channelBuffers32[c], 0, sizeof (float) * (size_t) data.numSamples);
                }

                bus.silenceFlags = bus.numChannels >= 64 ? ~(uint64) 0 : (((uint64) 1 << bus.numChannels) - 1);
            }
        }

        Vst::IComponent* const component;
        Vst::IAudioProcessor* const processor;
        Vst::IConnectionPoint* connection = nullptr;
        void* const pluginProcessor;  // the VXPluginAudioProcessor inside, or nullptr
        const std::shared_ptr<vxvst3::Pairing> pairing;
        std::atomic<int32> references { 1 };

        std::mutex reconfigureLock;                 // reconfigurations, one at a time (never the audio thread)
        std::atomic<int> reconfigurations { 0 };
        std::atomic<int> processCallsRunning { 0 };
        std::atomic<bool> ready { false };

        // Written by reconfigurations only, read by process() only while no
        // reconfiguration runs.
        bool setUp = false, active = false;
        int32 maxSamplesPerBlock = 0;
        int32 sampleSize = Vst::kSample32;
    };

    //==============================================================================
    class GuardedFactory final : public IPluginFactory3
    {
    public:
        explicit GuardedFactory (IPluginFactory* innerIn) : inner (innerIn)
        {
            inner->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&inner2));
            inner->queryInterface (IPluginFactory3::iid, reinterpret_cast<void**> (&inner3));
        }

        ~GuardedFactory()
        {
            if (inner3 != nullptr) inner3->release();
            if (inner2 != nullptr) inner2->release();
            inner->release();
        }

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (obj == nullptr)
                return kInvalidArgument;

            if (sameIid (iid, FUnknown::iid) || sameIid (iid, IPluginFactory::iid)
                || (sameIid (iid, IPluginFactory2::iid) && inner2 != nullptr)
                || (sameIid (iid, IPluginFactory3::iid) && inner3 != nullptr))
            {
                addRef();
                *obj = this;
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        uint32 PLUGIN_API addRef() override  { return (uint32) ++references; }

        uint32 PLUGIN_API release() override
        {
            const auto remaining = --references;

            if (remaining == 0)
                delete this;

            return (uint32) remaining;
        }

        tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override              { return inner->getFactoryInfo (info); }
        int32 PLUGIN_API countClasses() override                                     { return inner->countClasses(); }
        tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override     { return inner->getClassInfo (index, info); }

        tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
        {
            return inner2 != nullptr ? inner2->getClassInfo2 (index, info) : kNotImplemented;
        }

        tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override
        {
            return inner3 != nullptr ? inner3->getClassInfoUnicode (index, info) : kNotImplemented;
        }

        tresult PLUGIN_API setHostContext (FUnknown* context) override
        {
            return inner3 != nullptr ? inner3->setHostContext (context) : kNotImplemented;
        }

        tresult PLUGIN_API createInstance (FIDString cid, FIDString iid, void** obj) override
        {
            if (obj == nullptr || iid == nullptr)
                return kInvalidArgument;

            *obj = nullptr;
            FUnknown* created = nullptr;
            vxentry::takeCreatedProcessor();
            const auto result = inner->createInstance (cid, FUnknown::iid, reinterpret_cast<void**> (&created));
            void* const pluginProcessor = vxentry::takeCreatedProcessor();

            if ((result != kResultOk && result != kResultTrue) || created == nullptr)
                return result == kResultOk ? kNoInterface : result;

            Vst::IComponent* component = nullptr;
            Vst::IAudioProcessor* processor = nullptr;
            created->queryInterface (Vst::IComponent::iid, reinterpret_cast<void**> (&component));
            created->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));

            tresult answer;

            Vst::IEditController* controller = nullptr;

            if (component == nullptr || processor == nullptr)
                created->queryInterface (Vst::IEditController::iid, reinterpret_cast<void**> (&controller));

            if (component != nullptr && processor != nullptr)
            {
                auto* guarded = new GuardedComponent (component, processor, pluginProcessor); // takes both references
                answer = guarded->queryInterface (iid, obj);
                guarded->release();
            }
            else if (controller != nullptr)
            {
                if (component != nullptr) component->release();
                if (processor != nullptr) processor->release();
                auto* guarded = vxvst3::guardController (controller); // takes the reference
                answer = guarded->queryInterface (iid, obj);
                guarded->release();
            }
            else
            {
                if (component != nullptr) component->release();
                if (processor != nullptr) processor->release();
                answer = created->queryInterface (iid, obj);
            }

            created->release();
            return answer;
        }

    private:
        IPluginFactory* const inner;
        IPluginFactory2* inner2 = nullptr;
        IPluginFactory3* inner3 = nullptr;
        std::atomic<int32> references { 1 };
    };
}

//==============================================================================
extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    // The framework returns its one factory with a reference for the caller.
    if (auto* factory = vxFrameworkGetPluginFactory())
        return new GuardedFactory (factory);

    return nullptr;
}
