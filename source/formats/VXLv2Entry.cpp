// The LV2 entry points. They hand out the framework's plug-in and UI with
// these changes:
//
// - Control ports. The sixteen parameters are control input ports, indices 9
//   to 24, after the framework's nine (four audio ports, the control input
//   and output, latency, free-wheeling, enabled); the bundle's dsp.ttl
//   declares them (tools/lv2-metadata). At the start of each run() every
//   parameter port whose value differs from the value it had at the previous
//   run() is given to the processor as a value the host set, before any audio
//   of that run() is processed; so only what the host delivers with the
//   audio decides the audio. The first run() gives the processor every port,
//   so that it holds what the host shows, and so does the first run() after
//   a state restore, when the state says the ports hold the values (the
//   key "<URI>:PortsHoldValues", which the states this entry saves and the
//   factory presets carry). A state without it (a project saved before the
//   ports existed, whose ports are at their defaults) keeps its values: that
//   run() only notes the ports' values.
//
// - The plug-in's window writes the ports. The framework's UI changes the
//   processor directly; here a listener on the processor turns every value
//   the window (or a program chosen in it, or a state the host restored)
//   gives the processor into a port write through the host's write function,
//   on the UI thread, with the host's touch notifications around gestures
//   where the host offers them. A program change writes all sixteen ports.
//
// - No option a host may leave out is needed. The framework's wrapper refuses
//   to start without the options feature, a maximum block length in a 4-byte
//   atom:Int, and the bounded-block-length feature. The maximum block length
//   is read here from an atom:Int of 4 or 8 bytes or an atom:Long and handed
//   on as a 4-byte atom:Int; a host that gives none gets 4096, and a run()
//   longer than the maximum is processed in pieces of at most the maximum.
//
// - A host that asks for the parameters' values with a patch:Get on the
//   control input (the framework's wrapper takes patch:Set only) has the
//   processor tell every value again, which the wrapper writes as patch:Set
//   on the control output.
//
// - The processor is called directly. The framework's run() copies the audio
//   into a buffer of its own and back, takes the control input's messages,
//   writes those for the control output and the latency: about as much time
//   again as processBlock at 64-sample calls. A run() with no message to take
//   or to give (nothing but transport positions on the control input, which
//   the processor does not read; nothing told by the processor since the last
//   call; the audio ports not crossed) processes the host's buffers
//   in place here, as the framework's run() would (free-wheeling, enabled,
//   the callback lock, a suspended processor), and writes an empty control
//   output and the latency; any other run() is the framework's. Both give the
//   same audio: the processor sees the same samples and the same calls.
//
// The instance handle given to the host is this file's Instance, which owns
// the framework's handle; the state interface and the UI's instance access
// are handed on with the framework's handle. Nothing on the run() path
// allocates, locks or logs.
//
// The build renames the framework's own lv2_descriptor and lv2ui_descriptor
// (compile definitions of the LV2 target), so the ones below are the
// module's exports.

#ifdef lv2_descriptor
 #undef lv2_descriptor
#endif

#ifdef lv2ui_descriptor
 #undef lv2ui_descriptor
#endif

#include "VXEntryHooks.h"
#include "VXParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

extern "C" __attribute__ ((visibility ("hidden"))) const LV2_Descriptor* vxFrameworkLv2Descriptor (uint32_t index);
extern "C" __attribute__ ((visibility ("hidden"))) const LV2UI_Descriptor* vxFrameworkLv2UiDescriptor (uint32_t index);

namespace
{
    // The framework's port indices (its dsp.ttl): audio 0..3, then these.
    constexpr uint32_t numAudioPorts = 4;
    constexpr uint32_t controlInputPort = 4;
    constexpr uint32_t controlOutputPort = 5;
    constexpr uint32_t latencyPort = 6;
    constexpr uint32_t freeWheelingPort = 7;
    constexpr uint32_t enabledPort = 8;
    constexpr uint32_t firstParameterPort = 9;
    constexpr int numParameters = vxparams::numParameters;

    // The maximum block length for a host that gives none.
    constexpr int32_t defaultMaxBlock = 4096;

    const LV2_Descriptor& framework()
    {
        return *vxFrameworkLv2Descriptor (0);
    }

    const LV2UI_Descriptor& frameworkUi()
    {
        return *vxFrameworkLv2UiDescriptor (0);
    }

    template <typename Data>
    Data findFeature (const LV2_Feature* const* features, const char* uri)
    {
        for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
            if (std::strcmp ((*f)->URI, uri) == 0)
                return static_cast<Data> ((*f)->data);

        return nullptr;
    }

    bool sameBits (float a, float b) noexcept
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    /** Notes, from any thread, that the processor told the framework's
        wrapper something it writes on the control output (a value, a
        gesture, a state change): the next run() is then the framework's. */
    class TellingListener : private juce::AudioProcessorListener
    {
    public:
        explicit TellingListener (juce::AudioProcessor& processorToFollow) : processor (processorToFollow)
        {
            processor.addListener (this);
        }

        ~TellingListener() override
        {
            processor.removeListener (this);
        }

        bool takeTold() noexcept { return told.exchange (false, std::memory_order_acq_rel); }

    private:
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override   { note(); }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { note(); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override   { note(); }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.nonParameterStateChanged)
                note();
        }

        void note() noexcept { told.store (true, std::memory_order_release); }

        juce::AudioProcessor& processor;
        std::atomic<bool> told { true };
    };

    struct Instance
    {
        LV2_Handle framework = nullptr;
        void* processor = nullptr;
        juce::AudioProcessor* audioProcessor = nullptr;
        std::unique_ptr<TellingListener> telling;
        int32_t maxBlock = defaultMaxBlock;

        // The host's buffers.
        std::array<float*, numAudioPorts> audio {};
        const LV2_Atom_Sequence* controlInput = nullptr;
        LV2_Atom_Sequence* controlOutput = nullptr;
        float* latency = nullptr;
        const float* freeWheeling = nullptr;
        const float* enabled = nullptr;
        std::array<const float*, numParameters> parameterPorts {};
        juce::MidiBuffer noMidi;

        // Each parameter port's value at the previous run(), and what the
        // next run() does with the ports besides taking changed values.
        std::array<float, numParameters> previous {};
        enum Next { takeChanged, takeAll, noteAll };
        std::atomic<int> next { takeAll };
        LV2_URID portsHoldValues = 0, atomInt = 0;

        LV2_URID atomObject = 0, atomBlank = 0, patchGet = 0, timePosition = 0;

        // What the framework's run() reads and writes after the first piece
        // of a run() longer than the maximum block length.
        LV2_Atom_Sequence emptyInput {};
        std::vector<uint64_t> spareOutput = std::vector<uint64_t> (2048);
        LV2_URID atomChunk = 0;
    };

    /** The host's features as the framework's wrapper needs them: the
        bounded-block-length feature, and the options with the maximum block
        length as a 4-byte atom:Int (the host's value, or defaultMaxBlock when
        it gives none it can be read from). Lives while the framework
        instantiates. */
    class FrameworkFeatures
    {
    public:
        FrameworkFeatures (const LV2_Feature* const* hostFeatures, const LV2_URID_Map& map)
        {
            const auto maxKey = map.map (map.handle, LV2_BUF_SIZE__maxBlockLength);
            const auto atomInt = map.map (map.handle, LV2_ATOM__Int);
            const auto atomLong = map.map (map.handle, LV2_ATOM__Long);
            const LV2_Options_Option* hostOptions = nullptr;
            bool bounded = false;

            for (auto* const* f = hostFeatures; f != nullptr && *f != nullptr; ++f)
            {
                if (std::strcmp ((*f)->URI, LV2_OPTIONS__options) == 0)
                {
                    hostOptions = static_cast<const LV2_Options_Option*> ((*f)->data);
                    continue;
                }

                bounded = bounded || std::strcmp ((*f)->URI, LV2_BUF_SIZE__boundedBlockLength) == 0;
                list.push_back (*f);
            }

            for (auto* o = hostOptions; o != nullptr && (o->key != 0 || o->value != nullptr); ++o)
            {
                if (o->key != maxKey || o->context != LV2_OPTIONS_INSTANCE)
                {
                    options.push_back (*o);
                    continue;
                }

                int64_t value = 0;

                if (o->value == nullptr)
                    continue;

                if (o->type == atomInt && o->size == sizeof (int32_t))
                    value = *static_cast<const int32_t*> (o->value);
                else if ((o->type == atomInt || o->type == atomLong) && o->size == sizeof (int64_t))
                    value = *static_cast<const int64_t*> (o->value);

                if (value > 0 && value <= INT32_MAX)
                    maxBlock = (int32_t) value;
            }

            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, maxKey, sizeof (int32_t), atomInt, &maxBlock });
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
            optionsFeature = { LV2_OPTIONS__options, options.data() };
            list.push_back (&optionsFeature);

            if (! bounded)
                list.push_back (&boundedFeature);

            list.push_back (nullptr);
        }

        const LV2_Feature* const* get() const noexcept { return list.data(); }

        int32_t maxBlock = defaultMaxBlock;

    private:
        std::vector<const LV2_Feature*> list;
        std::vector<LV2_Options_Option> options;
        LV2_Feature optionsFeature {};
        LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };

        JUCE_DECLARE_NON_COPYABLE (FrameworkFeatures)
    };

    LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char* bundle, const LV2_Feature* const* hostFeatures)
    {
        const auto* map = findFeature<const LV2_URID_Map*> (hostFeatures, LV2_URID__map);

        if (map == nullptr)
            return nullptr;

        const FrameworkFeatures features (hostFeatures, *map);

        vxentry::takeCreatedProcessor();
        auto* handle = framework().instantiate (&framework(), rate, bundle, features.get());
        void* const processor = vxentry::takeCreatedProcessor();

        if (handle == nullptr)
            return nullptr;

        if (processor == nullptr)
        {
            framework().cleanup (handle);
            return nullptr;
        }

        auto instance = std::make_unique<Instance>();
        instance->framework = handle;
        instance->processor = processor;
        instance->audioProcessor = &vxentry::audioProcessorOf (processor);
        instance->telling = std::make_unique<TellingListener> (*instance->audioProcessor);
        instance->maxBlock = features.maxBlock;
        instance->atomObject = map->map (map->handle, LV2_ATOM__Object);
        instance->atomBlank = map->map (map->handle, LV2_ATOM__Blank);
        instance->patchGet = map->map (map->handle, LV2_PATCH__Get);
        instance->timePosition = map->map (map->handle, LV2_TIME__Position);
        instance->atomChunk = map->map (map->handle, LV2_ATOM__Chunk);
        instance->portsHoldValues = map->map (map->handle, VX_LV2_PORTS_HOLD_VALUES_KEY);
        instance->atomInt = map->map (map->handle, LV2_ATOM__Int);
        instance->emptyInput.atom.size = sizeof (LV2_Atom_Sequence_Body);
        instance->emptyInput.atom.type = map->map (map->handle, LV2_ATOM__Sequence);
        return instance.release();
    }

    Instance& instanceOf (LV2_Handle handle) noexcept
    {
        return *static_cast<Instance*> (handle);
    }

    void connectPort (LV2_Handle handle, uint32_t port, void* data)
    {
        auto& instance = instanceOf (handle);

        if (port >= firstParameterPort && port < firstParameterPort + (uint32_t) numParameters)
        {
            instance.parameterPorts[port - firstParameterPort] = static_cast<const float*> (data);
            return;
        }

        if (port < numAudioPorts)
            instance.audio[port] = static_cast<float*> (data);
        else if (port == controlInputPort)
            instance.controlInput = static_cast<const LV2_Atom_Sequence*> (data);
        else if (port == controlOutputPort)
            instance.controlOutput = static_cast<LV2_Atom_Sequence*> (data);
        else if (port == latencyPort)
            instance.latency = static_cast<float*> (data);
        else if (port == freeWheelingPort)
            instance.freeWheeling = static_cast<const float*> (data);
        else if (port == enabledPort)
            instance.enabled = static_cast<const float*> (data);

        framework().connect_port (instance.framework, port, data);
    }

    void activate (LV2_Handle handle)
    {
        framework().activate (instanceOf (handle).framework);
    }

    void deactivate (LV2_Handle handle)
    {
        framework().deactivate (instanceOf (handle).framework);
    }

    /** Each parameter port whose value changed since the previous run() (or
        every port, see the top), as a value the host set. */
    void takePortValues (Instance& instance) noexcept
    {
        const auto next = instance.next.exchange (Instance::takeChanged, std::memory_order_acq_rel);

        for (int k = 0; k < numParameters; ++k)
        {
            const auto* port = instance.parameterPorts[(size_t) k];

            if (port == nullptr)
                continue;

            const float value = *port;

            if (next != Instance::takeChanged || ! sameBits (value, instance.previous[(size_t) k]))
            {
                instance.previous[(size_t) k] = value;

                if (next != Instance::noteAll)
                    vxentry::hostSetsValue (instance.processor, k, value);
            }
        }
    }

    void answerPatchGet (Instance& instance) noexcept
    {
        const auto* sequence = instance.controlInput;

        if (sequence == nullptr)
            return;

        LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
        {
            const auto type = event->body.type;

            if ((type == instance.atomObject || type == instance.atomBlank)
                && reinterpret_cast<const LV2_Atom_Object*> (&event->body)->body.otype == instance.patchGet)
            {
                vxentry::hostAskedForValues (instance.processor);
                return;
            }
        }
    }

    /** A run() longer than the maximum block length, in pieces: the audio
        ports are connected to each piece in turn. The host's control input
        goes with the first piece only, and the host's control output takes
        the first piece's messages; the later pieces get an empty input and a
        spare output. The host's buffers are connected again at the end. */
    void runInPieces (Instance& instance, uint32_t sampleCount) noexcept
    {
        const auto& fw = framework();
        auto* spare = reinterpret_cast<LV2_Atom_Sequence*> (instance.spareOutput.data());

        for (uint32_t done = 0; done < sampleCount;)
        {
            const auto count = std::min ((uint32_t) instance.maxBlock, sampleCount - done);

            for (uint32_t port = 0; port < numAudioPorts; ++port)
                if (instance.audio[port] != nullptr)
                    fw.connect_port (instance.framework, port, instance.audio[port] + done);

            if (done > 0)
            {
                spare->atom.size = (uint32_t) (instance.spareOutput.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
                spare->atom.type = instance.atomChunk;
                fw.connect_port (instance.framework, controlInputPort, &instance.emptyInput);

                if (instance.controlOutput != nullptr)
                    fw.connect_port (instance.framework, controlOutputPort, spare);
            }

            fw.run (instance.framework, count);
            done += count;
        }

        for (uint32_t port = 0; port < numAudioPorts; ++port)
            fw.connect_port (instance.framework, port, instance.audio[port]);

        fw.connect_port (instance.framework, controlInputPort, const_cast<LV2_Atom_Sequence*> (instance.controlInput));
        fw.connect_port (instance.framework, controlOutputPort, instance.controlOutput);
    }

    /** Whether the control input holds a message for the framework's run():
        anything but transport positions, which the processor does not read. */
    bool hasMessages (const Instance& instance) noexcept
    {
        const auto* sequence = instance.controlInput;

        if (sequence == nullptr)
            return false;

        LV2_ATOM_SEQUENCE_FOREACH (sequence, event)
        {
            const auto type = event->body.type;

            if ((type != instance.atomObject && type != instance.atomBlank)
                || reinterpret_cast<const LV2_Atom_Object*> (&event->body)->body.otype != instance.timePosition)
                return true;
        }

        return false;
    }

    /** Whether this run() can process the host's buffers directly: all four
        audio ports connected, each output either its own input or apart from
        both inputs, no message on the control input, nothing told since the
        last run() and a control output to leave empty. */
    bool canProcessDirectly (Instance& instance, uint32_t sampleCount) noexcept
    {
        const auto& a = instance.audio;

        if (a[0] == nullptr || a[1] == nullptr || a[2] == nullptr || a[3] == nullptr || instance.controlOutput == nullptr
            || a[2] == a[1] || a[3] == a[0] || sampleCount > (uint32_t) instance.maxBlock || hasMessages (instance))
            return false;

        // Taken last: what was told goes out with the framework's run().
        return ! instance.telling->takeTold();
    }

    /** What the framework's run() does for a call without messages, on the
        host's buffers. */
    void processDirectly (Instance& instance, uint32_t sampleCount) noexcept
    {
        auto& processor = *instance.audioProcessor;
        const auto& a = instance.audio;

        for (int channel = 0; channel < 2; ++channel)
            if (a[(size_t) channel + 2] != a[(size_t) channel])
                std::copy_n (a[(size_t) channel], sampleCount, a[(size_t) channel + 2]);

        float* channels[] { a[2], a[3] };
        juce::AudioBuffer<float> buffer (channels, 2, (int) sampleCount);
        processor.setNonRealtime (instance.freeWheeling != nullptr && *instance.freeWheeling > 0.5f);

        {
            const juce::ScopedLock lock (processor.getCallbackLock());

            if (processor.isSuspended())
                buffer.clear();
            else if (instance.enabled == nullptr || *instance.enabled > 0.5f)
                processor.processBlock (buffer, instance.noMidi);
            else
                processor.processBlockBypassed (buffer, instance.noMidi);
        }

        auto* output = instance.controlOutput;
        output->atom.type = instance.emptyInput.atom.type;
        output->atom.size = sizeof (LV2_Atom_Sequence_Body);
        output->body.unit = 0;
        output->body.pad = 0;

        if (instance.latency != nullptr)
            *instance.latency = (float) processor.getLatencySamples();
    }

    void run (LV2_Handle handle, uint32_t sampleCount)
    {
        auto& instance = instanceOf (handle);
        takePortValues (instance);
        answerPatchGet (instance);

        if (canProcessDirectly (instance, sampleCount))
            processDirectly (instance, sampleCount);
        else if (sampleCount <= (uint32_t) instance.maxBlock)
            framework().run (instance.framework, sampleCount);
        else
            runInPieces (instance, sampleCount);
    }

    void cleanup (LV2_Handle handle)
    {
        std::unique_ptr<Instance> instance (&instanceOf (handle));
        instance->telling.reset();
        framework().cleanup (instance->framework);
    }

    // The framework's state interface, on the framework's handle.
    const LV2_State_Interface* frameworkState()
    {
        return static_cast<const LV2_State_Interface*> (framework().extension_data (LV2_STATE__interface));
    }

    LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                                uint32_t flags, const LV2_Feature* const* features)
    {
        auto& instance = instanceOf (handle);
        const auto status = frameworkState()->save (instance.framework, store, state, flags, features);

        if (status != LV2_STATE_SUCCESS)
            return status;

        const int32_t yes = 1;
        return store (state, instance.portsHoldValues, &yes, sizeof (yes), instance.atomInt,
                      LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
    }

    LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                                   uint32_t flags, const LV2_Feature* const* features)
    {
        auto& instance = instanceOf (handle);
        auto status = frameworkState()->restore (instance.framework, retrieve, state, flags, features);

        size_t size = 0;
        uint32_t type = 0, valueFlags = 0;
        const bool portsHoldValues = retrieve (state, instance.portsHoldValues, &size, &type, &valueFlags) != nullptr;

        // A state with neither key (a host's default state) restores nothing.
        if (portsHoldValues)
        {
            instance.next.store (Instance::takeAll, std::memory_order_release);
            status = LV2_STATE_SUCCESS;
        }
        else if (status == LV2_STATE_SUCCESS)
        {
            instance.next.store (Instance::noteAll, std::memory_order_release);
        }

        return status;
    }

    const void* extensionData (const char* uri)
    {
        static const LV2_State_Interface state { saveState, restoreState };

        if (std::strcmp (uri, LV2_STATE__interface) == 0)
            return frameworkState() != nullptr ? &state : nullptr;

        return framework().extension_data (uri);
    }

    //==============================================================================
    /** Follows the processor while the framework's UI is open and writes
        what the processor is given on the UI thread (the window's changes, a
        program chosen there, a state the host restored) to the ports, so the
        host knows every value the window shows. Values given on other
        threads come from the host itself. */
    class PortWriter : private juce::AudioProcessorListener
    {
    public:
        PortWriter (juce::AudioProcessor& processorToFollow, LV2UI_Write_Function writeFunction,
                    LV2UI_Controller controllerToWrite, const LV2UI_Touch* touchFeature)
            : processor (processorToFollow), write (writeFunction), controller (controllerToWrite), touch (touchFeature)
        {
            processor.addListener (this);
        }

        ~PortWriter() override
        {
            processor.removeListener (this);
        }

    private:
        static bool onUiThread()
        {
            return juce::MessageManager::existsAndIsCurrentThread();
        }

        static bool isParameter (int index)
        {
            return index >= 0 && index < numParameters;
        }

        void writePort (int index, float value)
        {
            write (controller, firstParameterPort + (uint32_t) index, sizeof (float), 0, &value);
        }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            if (isParameter (index) && onUiThread())
                writePort (index, value);
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (! details.programChanged || ! onUiThread())
                return;

            const auto& parameters = processor.getParameters();

            for (int k = 0; k < numParameters && k < parameters.size(); ++k)
                writePort (k, parameters[k]->getValue());
        }

        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
        {
            if (touch != nullptr && isParameter (index) && onUiThread())
                touch->touch (touch->handle, firstParameterPort + (uint32_t) index, true);
        }

        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
        {
            if (touch != nullptr && isParameter (index) && onUiThread())
                touch->touch (touch->handle, firstParameterPort + (uint32_t) index, false);
        }

        juce::AudioProcessor& processor;
        LV2UI_Write_Function write;
        LV2UI_Controller controller;
        const LV2UI_Touch* touch;
    };

    // The port writers of the open UIs, by the framework's UI handle. UI
    // thread only (instantiate and cleanup).
    std::mutex writersLock;
    std::map<LV2UI_Handle, std::unique_ptr<PortWriter>> writers;

    LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char* bundle,
                                LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                                const LV2_Feature* const* hostFeatures)
    {
        auto* instance = findFeature<Instance*> (hostFeatures, LV2_INSTANCE_ACCESS_URI);

        if (instance == nullptr || write == nullptr)
            return nullptr;

        // The framework's UI reaches its own instance through instance access.
        const LV2_Feature access { LV2_INSTANCE_ACCESS_URI, instance->framework };
        std::vector<const LV2_Feature*> features;

        for (auto* const* f = hostFeatures; *f != nullptr; ++f)
            features.push_back (std::strcmp ((*f)->URI, LV2_INSTANCE_ACCESS_URI) == 0 ? &access : *f);

        features.push_back (nullptr);

        auto writer = std::make_unique<PortWriter> (vxentry::audioProcessorOf (instance->processor), write, controller,
                                                    findFeature<const LV2UI_Touch*> (hostFeatures, LV2_UI__touch));
        auto* ui = frameworkUi().instantiate (&frameworkUi(), pluginUri, bundle, write, controller, widget, features.data());

        if (ui != nullptr)
        {
            const std::lock_guard<std::mutex> lock (writersLock);
            writers[ui] = std::move (writer);
        }

        return ui;
    }

    void cleanupUi (LV2UI_Handle ui)
    {
        {
            const std::lock_guard<std::mutex> lock (writersLock);
            writers.erase (ui);
        }

        frameworkUi().cleanup (ui);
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
        d.activate = activate;
        d.run = run;
        d.deactivate = deactivate;
        d.cleanup = cleanup;
        d.extension_data = extensionData;
        return d;
    }();

    return &descriptor;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2UI_Descriptor descriptor = []
    {
        auto d = frameworkUi();
        d.instantiate = instantiateUi;
        d.cleanup = cleanupUi;
        return d;
    }();

    return &descriptor;
}
