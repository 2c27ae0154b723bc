/*
 * Drives a built plug-in binary through its VST3 lifecycle for tests. Plugin resolves the .so from
 * the bundle path, loads it, and picks the first audio-effect class. It wires that class's
 * component, processor and controller together and keeps every interface pointer until its
 * destructor tears them down in reverse. Callers check valid(), call start() once, then call
 * process() per block, using idOf() to turn parameter titles into IDs. Changes is a fixed-capacity
 * change list that serves both as input for tests and as the output buffer the processor fills,
 * while Handler records what the controller reports back.
 */
#pragma once

// A minimal VST3 host of the tests' own on the built module: it loads the
// binary, creates the component and its edit controller, connects them as a
// DAW does, and processes calls with parameter changes at chosen sample
// offsets. It uses the VST3 interfaces only (no framework), so the cost
// benchmark can use it too; the program that includes it provides the
// interface IDs (the framework's VST3 host does, or the SDK's funknown.cpp
// with INIT_CLASS_IID).

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace vxvst3host
{
    using namespace Steinberg;

    /** The binary inside a bundle: <bundle>/Contents/x86_64-linux/<name>.so. */
    inline std::string moduleInBundle (const std::string& bundle)
    {
        // For "/tmp/Gain.vst3" the last slash is at index 4, so name becomes "Gain.vst3", then
        // "Gain", and the result is "/tmp/Gain.vst3/Contents/x86_64-linux/Gain.so"; a path without
        // a slash uses the whole string as the name.
        const auto slash = bundle.find_last_of ('/');
        auto name = bundle.substr (slash == std::string::npos ? 0 : slash + 1);
        // If ".vst3" is absent, rfind gives npos and substr keeps the whole name.
        name = name.substr (0, name.rfind (".vst3"));
        return bundle + "/Contents/x86_64-linux/" + name + ".so";
    }

    // sizeof (TUID) is the full array size even though both parameters decay to pointers, so all
    // bytes of the IDs are compared rather than their addresses.
    inline bool sameIid (const TUID a, const TUID b) { return std::memcmp (a, b, sizeof (TUID)) == 0; }

    //==============================================================================
    /** Parameter changes of one call: up to 32 parameters, 64 points each,
        without allocating once built. */
    class Changes final : public Vst::IParameterChanges
    {
    public:
        class Queue final : public Vst::IParamValueQueue
        {
        public:
            // Queues live inside Changes and are never deleted through release, so reference
            // counting is a constant and no other interface is offered.
            tresult PLUGIN_API queryInterface (const TUID, void** obj) override  { *obj = nullptr; return kNoInterface; }
            uint32 PLUGIN_API addRef() override   { return 1; }
            uint32 PLUGIN_API release() override  { return 1; }

            Vst::ParamID PLUGIN_API getParameterId() override  { return id; }
            int32 PLUGIN_API getPointCount() override          { return count; }

            tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
            {
                // Out-of-range indexes leave offset and value untouched.
                if (index < 0 || index >= count)
                    return kInvalidArgument;

                offset = offsets[(size_t) index];
                value = values[(size_t) index];
                return kResultTrue;
            }

            // Points are appended in call order with no sorting or merging of equal offsets; the
            // caller supplies them in the order the plug-in should see.
            tresult PLUGIN_API addPoint (int32 offset, Vst::ParamValue value, int32& index) override
            {
                // Once 64 points are stored, further points are dropped and kResultFalse is
                // returned.
                if (count >= maxPoints)
                    return kResultFalse;

                index = count;
                offsets[(size_t) count] = offset;
                values[(size_t) count++] = value;
                return kResultTrue;
            }

            // offsets and values are parallel arrays; only the first count entries are meaningful.
            static constexpr int maxPoints = 64;
            Vst::ParamID id = 0;
            int32 count = 0;
            int32 offsets[maxPoints] {};
            double values[maxPoints] {};
        };

        // Same fixed lifetime as Queue: the object is owned by whoever declares it, not by
        // reference counts.
        tresult PLUGIN_API queryInterface (const TUID, void** obj) override  { *obj = nullptr; return kNoInterface; }
        uint32 PLUGIN_API addRef() override   { return 1; }
        uint32 PLUGIN_API release() override  { return 1; }

        int32 PLUGIN_API getParameterCount() override  { return used; }

        Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
        {
            // Indexes outside the used queues yield nullptr.
            return index >= 0 && index < used ? &queues[(size_t) index] : nullptr;
        }

        Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
        {
            // A repeated ID reuses its existing queue, so several add() calls for one parameter
            // build one queue of points.
            for (int32 i = 0; i < used; ++i)
                if (queues[(size_t) i].id == id)
                    return &queues[(size_t) (index = i)];

            // With all 32 slots taken, a new parameter is refused with nullptr.
            if (used >= maxQueues)
                return nullptr;

            auto& q = queues[(size_t) used];
            q.id = id;
            // The point count is reset here because clear() leaves old queue contents in place.
            q.count = 0;
            index = used++;
            return &q;
        }

        /** Adds one point (offset within the call). */
        void add (Vst::ParamID id, int32 offset, double value)
        {
            // If the queue or point cannot be added, the change is silently dropped.
            int32 index = 0, point = 0;

            if (auto* q = addParameterData (id, index))
                q->addPoint (offset, value, point);
        }

        // Only the used count is reset; each slot's own count is reset lazily when the slot is
        // taken again.
        void clear() noexcept  { used = 0; }

        static constexpr int maxQueues = 32;
        Queue queues[maxQueues];
        int32 used = 0;
    };

    //==============================================================================
    /** What the plug-in tells the host: edits and restart requests, counted. */
    class Handler final : public Vst::IComponentHandler
    {
    public:
        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            // Answers only FUnknown and IComponentHandler, handing out this with no counting since
            // addRef is constant.
            if (sameIid (iid, FUnknown::iid) || sameIid (iid, Vst::IComponentHandler::iid))
            {
                *obj = this;
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        uint32 PLUGIN_API addRef() override   { return 1; }
        uint32 PLUGIN_API release() override  { return 1; }

        tresult PLUGIN_API beginEdit (Vst::ParamID) override                     { return kResultOk; }
        // Only counts calls; the parameter and value are not kept, and beginEdit and endEdit are
        // not counted.
        tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override  { ++edits; return kResultOk; }
        tresult PLUGIN_API endEdit (Vst::ParamID) override                       { return kResultOk; }
        // Flags from every restart request are ORed together and never reset, so tests see the
        // union of all requests since construction.
        tresult PLUGIN_API restartComponent (int32 flags) override               { restarts |= flags; return kResultOk; }

        std::atomic<int> edits { 0 };
        std::atomic<int32> restarts { 0 };
    };

    //==============================================================================
    /** One instance: component, processor and edit controller, connected. */
    class Plugin
    {
    public:
        // Construction stops at the first failure, leaving later pointers null; valid() and the
        // destructor both cope with that partial state.
        explicit Plugin (const std::string& bundle)
        {
            // RTLD_NOW resolves every symbol at load time, so an unresolved one makes dlopen fail
            // here rather than mid-test.
            library = dlopen (moduleInBundle (bundle).c_str(), RTLD_NOW | RTLD_LOCAL);

            if (library == nullptr)
                return;

            using Entry = bool (*) (void*);
            using GetFactory = IPluginFactory* (*)();

            // ModuleEntry is optional; its result is kept so ModuleExit runs only when entry
            // succeeded.
            if (auto* entry = reinterpret_cast<Entry> (dlsym (library, "ModuleEntry")))
                entered = entry (library);

            auto* getFactory = reinterpret_cast<GetFactory> (dlsym (library, "GetPluginFactory"));
            factory = getFactory != nullptr ? getFactory() : nullptr;

            if (factory == nullptr)
                return;

            // The first class whose category is kVstAudioEffectClass and that can create an
            // IComponent is used; any further classes are ignored.
            for (int32 i = 0; i < factory->countClasses(); ++i)
            {
                PClassInfo info {};

                if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0
                    && factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component)) == kResultOk)
                    break;
            }

            // No host context is passed to initialize.
            if (component == nullptr || component->initialize (nullptr) != kResultOk)
                return;

            // If the component has no IAudioProcessor, processor stays null and valid() is false.
            component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));

            TUID controllerId {};

            if (component->getControllerClassId (controllerId) == kResultOk
                && factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) == kResultOk)
            {
                // The controller's initialize result is not checked; the handler is set before the
                // two sides are connected.
                controller->initialize (nullptr);
                controller->setComponentHandler (&handler);
                component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentConnection));
                controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerConnection));

                // The connection is made in both directions, and only when both sides support
                // IConnectionPoint.
                if (componentConnection != nullptr && controllerConnection != nullptr)
                {
                    componentConnection->connect (controllerConnection);
                    controllerConnection->connect (componentConnection);
                }
            }
        }

        // Tear-down runs in reverse of set-up: stop processing, disconnect, terminate controller
        // then component, release the factory, and unload the module last so none of its code runs
        // after dlclose.
        ~Plugin()
        {
            if (processor != nullptr)
            {
                if (started)
                {
                    processor->setProcessing (false);
                    component->setActive (false);
                }

                processor->release();
            }

            if (componentConnection != nullptr && controllerConnection != nullptr)
            {
                componentConnection->disconnect (controllerConnection);
                controllerConnection->disconnect (componentConnection);
            }

            if (componentConnection != nullptr) componentConnection->release();
            if (controllerConnection != nullptr) controllerConnection->release();

            if (controller != nullptr)
            {
                controller->setComponentHandler (nullptr);
                controller->terminate();
                controller->release();
            }

            if (component != nullptr)
            {
                component->terminate();
                component->release();
            }

            if (factory != nullptr)
                factory->release();

            if (library != nullptr)
            {
                using Exit = bool (*)();

                if (auto* exit = reinterpret_cast<Exit> (dlsym (library, "ModuleExit")); exit != nullptr && entered)
                    exit();

                dlclose (library);
            }
        }

        bool valid() const  { return processor != nullptr && controller != nullptr; }

        /** Set up, buses on, active and processing. */
        bool start (double rate, int maxBlock)
        {
            // Real-time mode, 32-bit float samples, at most maxBlock samples per call, at the
            // given rate.
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlock, rate };

            // On failure nothing is activated and started stays false, so the destructor skips
            // deactivation.
            if (processor->setupProcessing (setup) != kResultOk)
                return false;

            // Only the first audio input and output buses are turned on, and their results are not
            // checked.
            component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
            component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
            component->setActive (true);
            processor->setProcessing (true);
            started = true;
            return true;
        }

        /** The controller's ID of the parameter with this title, or kNoParamId. */
        Vst::ParamID idOf (const char* title)
        {
            // Parameters are scanned in controller order and the first matching title wins.
            for (int32 i = 0; i < controller->getParameterCount(); ++i)
            {
                Vst::ParameterInfo info {};
                // info is zero-initialised, so a failed lookup gives an empty title that cannot
                // match a non-empty one.
                controller->getParameterInfo (i, info);
                std::string name;

                for (auto c : info.title)
                {
                    if (c == 0)
                        break;

                    // Each UTF-16 unit is truncated to one char, so only ASCII titles compare as
                    // expected.
                    name += (char) c;
                }

                if (name == title)
                    return info.id;
            }

            return Vst::kNoParamId;
        }

        /** One call, in place on the two channels, with the given changes (or
            none) and a transport that is stopped unless `playing`. */
        tresult process (float* left, float* right, int numSamples, Vst::IParameterChanges* changes, bool playing = false)
        {
            // Input and output share one channel array, so the plug-in processes in place; both
            // buffers must hold at least numSamples floats.
            float* channels[] = { left, right };
            Vst::AudioBusBuffers input, output;
            input.numChannels = output.numChannels = 2;
            input.channelBuffers32 = output.channelBuffers32 = channels;

            // context persists across calls, so only state and sampleRate are rewritten here while
            // the position keeps accumulating.
            context.state = playing ? Vst::ProcessContext::kPlaying : 0;
            context.sampleRate = 44100.0;

            Vst::ProcessData data;
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = numSamples;
            data.numInputs = data.numOutputs = 1;
            data.inputs = &input;
            data.outputs = &output;
            data.inputParameterChanges = changes;
            data.outputParameterChanges = &outputChanges;
            data.processContext = &context;
            // Cleared before each call so outputChanges holds only what this call writes.
            outputChanges.clear();
            const auto result = processor->process (data);
            // The position advances whatever the result: three 512-sample calls leave
            // projectTimeSamples at 1536.
            context.projectTimeSamples += numSamples;
            return result;
        }

        void* library = nullptr;
        // entered records ModuleEntry's success and started records a successful start(), both
        // read by the destructor.
        bool entered = false;
        bool started = false;
        IPluginFactory* factory = nullptr;
        Vst::IComponent* component = nullptr;
        Vst::IAudioProcessor* processor = nullptr;
        Vst::IEditController* controller = nullptr;
        Vst::IConnectionPoint* componentConnection = nullptr;
        Vst::IConnectionPoint* controllerConnection = nullptr;
        // handler and outputChanges are owned by value with no-op counting; as members they are
        // destroyed only after the destructor body has released every plug-in interface that
        // points to them.
        Handler handler;
        Changes outputChanges;
        Vst::ProcessContext context {};
    };
}
