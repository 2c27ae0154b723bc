// What a VST3 host knows of the values, and when; and what the sound depends
// on.
//
//   - After a program change, a state load or a preset load the host reads
//     every value right away, without its message loop having run, and no
//     late news follows that a host would take for an edit of the preset.
//   - A host that sets values on the edit controller as well as sending
//     them with the audio gets the same sound whenever its own thread gets
//     to the controller: the sound depends only on what comes with the
//     audio.

#include "JuceHost.h"
#include "Vst3RawHost.h"

#include <pluginterfaces/base/ibstream.h>

#include <gtest/gtest.h>

#include "HostileHost.h"

#include <array>
#include <functional>
#include <thread>

using namespace vxhost;

namespace
{
    using Values = std::array<float, vxscenario::numParameters>;

    /** Program 1: the defaults with four values edited. */
    const std::pair<int, float> programOneEdits[] = { { 0, 0.1f }, { 1, 0.3f }, { 3, 0.25f }, { 14, 0.875f } };

    Values defaults()
    {
        Values v {};
        std::copy (std::begin (parameterDefaults), std::end (parameterDefaults), v.begin());
        return v;
    }

    Values programOne()
    {
        auto v = defaults();

        for (const auto& [index, value] : programOneEdits)
            v[(size_t) index] = value;

        return v;
    }

    void processOnce (juce::AudioPluginInstance& instance)
    {
        juce::AudioBuffer<float> buffer (2, vxscenario::blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        instance.processBlock (buffer, midi);
    }

    /** The first value the host shows differently from `expected`, or "". */
    juce::String hostSideDifference (juce::AudioPluginInstance& instance, const Values& expected)
    {
        for (int k = 0; k < vxscenario::numParameters; ++k)
        {
            const float shown = findParameter (instance, parameterNames[k])->getValue();

            if (std::abs (shown - expected[(size_t) k]) > 1.0e-6f)
                return juce::String (parameterNames[k]) + " shows " + juce::String (shown) + ", expected "
                     + juce::String (expected[(size_t) k]);
        }

        return {};
    }

    /** Counts what would make a host take the plug-in's news for an edit:
        a value the plug-in reports (performEdit) or a dirty flag. */
    class EditCounter final : public juce::AudioProcessorParameter::Listener,
                              public juce::AudioProcessorListener
    {
    public:
        explicit EditCounter (juce::AudioPluginInstance& instanceIn) : instance (instanceIn)
        {
            for (auto* p : instance.getParameters())
                p->addListener (this);

            instance.addListener (this);
        }

        ~EditCounter() override
        {
            instance.removeListener (this);

            for (auto* p : instance.getParameters())
                p->removeListener (this);
        }

        void parameterValueChanged (int, float) override  { ++edits; }
        void parameterGestureChanged (int, bool) override {}
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.nonParameterStateChanged)
                ++dirty;
        }

        int edits = 0, dirty = 0;

    private:
        juce::AudioPluginInstance& instance;
    };
}

//==============================================================================
TEST (Vst3Values, TheHostReadsEveryValueRightAfterAProgramChangeOrALoad)
{
    // The test's thread is the host's message thread; its message loop does
    // not run between a change and the reading, so nothing that comes later
    // through it can help.
    struct Way
    {
        const char* what;
        std::function<void (juce::AudioPluginInstance&, int program, const juce::MemoryBlock& state,
                            const juce::MemoryBlock& preset)> choose;
    };

    const auto vst3Client = [] (juce::AudioPluginInstance& instance, auto&& use)
    {
        struct Visitor final : juce::ExtensionsVisitor
        {
            std::function<void (const VST3Client&)> use;
            void visitVST3Client (const VST3Client& client) override  { use (client); }
        } visitor;

        visitor.use = use;
        instance.getExtensions (visitor);
    };

    const Way ways[] = {
        { "the program parameter (the host's program list)",
          [] (auto& instance, int program, auto&, auto&) { instance.setCurrentProgram (program); } },
        { "a state load",
          [] (auto& instance, int, auto& state, auto&) { instance.setStateInformation (state.getData(), (int) state.getSize()); } },
        { "a preset load",
          [&] (auto& instance, int, auto&, auto& preset)
          {
              vst3Client (instance, [&] (const juce::ExtensionsVisitor::VST3Client& client) { EXPECT_TRUE (client.setPreset (preset)); });
          } },
    };

    for (bool audioRunning : { false, true })
    {
        for (const auto& way : ways)
        {
            SCOPED_TRACE (juce::String (way.what) + (audioRunning ? ", audio running" : ", no audio yet"));
            auto instance = loadVst3();
            ASSERT_NE (instance, nullptr);

            // Program 1 edited through the host; its state and preset, then
            // program 0 with its own.
            instance->setCurrentProgram (1);

            for (const auto& [index, value] : programOneEdits)
                findParameter (*instance, parameterNames[index])->setValue (value);

            processOnce (*instance);
            ASSERT_EQ (hostSideDifference (*instance, programOne()), "");

            juce::MemoryBlock stateOne, presetOne, stateZero, presetZero;
            instance->getStateInformation (stateOne);
            vst3Client (*instance, [&] (const juce::ExtensionsVisitor::VST3Client& client) { presetOne = client.getPreset(); });

            instance->setCurrentProgram (0);

            if (audioRunning)
                processOnce (*instance);

            ASSERT_EQ (hostSideDifference (*instance, defaults()), "") << "program 0 chosen by the host";
            instance->getStateInformation (stateZero);
            vst3Client (*instance, [&] (const juce::ExtensionsVisitor::VST3Client& client) { presetZero = client.getPreset(); });

            for (const auto& [program, expected] : { std::pair { 1, programOne() }, std::pair { 0, defaults() } })
            {
                way.choose (*instance, program, program == 1 ? stateOne : stateZero, program == 1 ? presetOne : presetZero);
                EXPECT_EQ (hostSideDifference (*instance, expected), "") << "program " << program << ", right away";
                EditCounter counter (*instance);

                // Later: audio and the message threads run; nothing more is
                // reported and the values stay.
                for (int i = 0; i < 15; ++i)
                {
                    if (audioRunning)
                        processOnce (*instance);

                    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
                }

                EXPECT_EQ (hostSideDifference (*instance, expected), "") << "program " << program << ", later";
                EXPECT_EQ (counter.edits, 0) << "program " << program << ": values reported after the load";
                EXPECT_EQ (counter.dirty, 0) << "program " << program << ": marked modified after the load";
            }
        }
    }
}

//==============================================================================
namespace
{
    /** One automation event: at a call, an offset in it, a value. */
    struct Event
    {
        int call;
        int offset;
        const char* parameter;
        double value;
    };

    // The engine on, then depth, shape and the switch moved at fixed places.
    const Event automation[] = {
        { 0, 0, "On-Off", 1.0 }, { 0, 0, "Image Depth", 0.2 }, { 0, 0, "Shape", 0.6 },
        { 7, 100, "Image Depth", 0.9 }, { 13, 5, "Shape", 0.1 }, { 19, 200, "Image Depth", 0.4 },
        { 25, 0, "Sweep", 0.8 }, { 31, 40, "On-Off", 0.0 } };

    constexpr int callSize = 256;
    constexpr int numCalls = 48;

    /** When the host's own thread sets the automation's values on the edit
        controller, relative to the audio that carries them. */
    enum class ControllerTiming { never, aCallEarly, aCallLate, fromAnotherThread };

    std::vector<float> renderWithAutomation (ControllerTiming timing, bool playing)
    {
        vxvst3host::Plugin plugin (VX_VST3_BUNDLE);

        if (! plugin.valid() || ! plugin.start (44100.0, callSize))
            return {};

        auto left = vxhostile::noise ((size_t) (callSize * numCalls), 7u);
        auto right = vxhostile::noise ((size_t) (callSize * numCalls), 11u);
        const auto setOnController = [&plugin] (const Event& e) { plugin.controller->setParamNormalized (plugin.idOf (e.parameter), e.value); };

        std::atomic<bool> done { false };
        std::thread other;

        if (timing == ControllerTiming::fromAnotherThread)
            other = std::thread ([&]
            {
                // A host's interface thread sweeping the values it shows.
                for (int round = 0; ! done; ++round)
                    for (const auto& e : automation)
                        setOnController (e), std::this_thread::yield();
            });

        vxvst3host::Changes changes;

        for (int call = 0; call < numCalls; ++call)
        {
            changes.clear();

            for (const auto& e : automation)
            {
                if (e.call == call)
                    changes.add (plugin.idOf (e.parameter), e.offset, e.value);

                if (timing == ControllerTiming::aCallEarly && e.call == call + 1)
                    setOnController (e);
            }

            plugin.process (left.data() + call * callSize, right.data() + call * callSize, callSize, &changes, playing);

            if (timing == ControllerTiming::aCallLate)
                for (const auto& e : automation)
                    if (e.call == call)
                        setOnController (e);
        }

        done = true;

        if (other.joinable())
            other.join();

        left.insert (left.end(), right.begin(), right.end());
        return left;
    }
}

TEST (Vst3Values, TheSoundDependsOnlyOnWhatComesWithTheAudio)
{
    // A host sends each value with the audio, at its sample offset, and
    // also sets it on the edit controller from its own thread, whenever that
    // thread gets there (as DAWs do to show it). Every timing gives the
    // sound of the audio alone, transport playing or stopped.
    for (bool playing : { false, true })
    {
        const auto reference = renderWithAutomation (ControllerTiming::never, playing);
        ASSERT_FALSE (reference.empty());
        ASSERT_TRUE (vxhostile::allNormalOrZero (reference));

        const std::pair<ControllerTiming, const char*> timings[] = {
            { ControllerTiming::never, "never (a second render)" },
            { ControllerTiming::aCallEarly, "a call before the audio" },
            { ControllerTiming::aCallLate, "a call after the audio" },
            { ControllerTiming::fromAnotherThread, "at any moment, from another thread" } };

        for (const auto& [timing, what] : timings)
        {
            const auto render = renderWithAutomation (timing, playing);
            ASSERT_EQ (render.size(), reference.size());
            size_t firstDifference = 0;

            while (firstDifference < render.size() && render[firstDifference] == reference[firstDifference])
                ++firstDifference;

            EXPECT_EQ (firstDifference, render.size()) << "controller set " << what << (playing ? ", playing" : ", stopped")
                                                      << ": first difference at sample "
                                                      << firstDifference % (size_t) (callSize * numCalls);
        }
    }
}

TEST (Vst3Values, ValuesSetOnTheControllerAloneReachTheState)
{
    // A host that sets a value on the controller while audio runs but never
    // sends it with the audio still finds it in the state it saves; a
    // program chosen afterwards replaces such values.
    vxvst3host::Plugin plugin (VX_VST3_BUNDLE);
    ASSERT_TRUE (plugin.valid());
    ASSERT_TRUE (plugin.start (44100.0, callSize));

    std::vector<float> left (callSize), right (callSize);
    plugin.process (left.data(), right.data(), callSize, nullptr);

    const auto sweep = plugin.idOf ("Sweep");
    plugin.controller->setParamNormalized (sweep, 0.125);
    EXPECT_DOUBLE_EQ (plugin.controller->getParamNormalized (sweep), 0.125);

    // A value set on the controller alone before a program change gives way
    // to the program's (program 1 holds the defaults: Shape 0.5).
    const auto shape = plugin.idOf ("Shape");
    plugin.controller->setParamNormalized (shape, 0.875);
    plugin.controller->setParamNormalized (0x70727374, 1.0 / 127.0);
    plugin.controller->setParamNormalized (sweep, 0.125);
    EXPECT_DOUBLE_EQ (plugin.controller->getParamNormalized (shape), 0.5);

    struct Stream final : Steinberg::IBStream
    {
        Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override  { *obj = nullptr; return Steinberg::kNoInterface; }
        Steinberg::uint32 PLUGIN_API addRef() override   { return 1; }
        Steinberg::uint32 PLUGIN_API release() override  { return 1; }

        Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 n, Steinberg::int32* done) override
        {
            const auto count = std::min ((size_t) n, bytes.size() - position);
            std::memcpy (buffer, bytes.data() + position, count);
            position += count;

            if (done != nullptr)
                *done = (Steinberg::int32) count;

            return Steinberg::kResultOk;
        }

        Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 n, Steinberg::int32* done) override
        {
            bytes.insert (bytes.end(), static_cast<char*> (buffer), static_cast<char*> (buffer) + n);

            if (done != nullptr)
                *done = n;

            return Steinberg::kResultOk;
        }

        Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
        {
            position = mode == IBStream::kIBSeekSet ? (size_t) pos : mode == IBStream::kIBSeekCur ? position + (size_t) pos : bytes.size() + (size_t) pos;

            if (result != nullptr)
                *result = (Steinberg::int64) position;

            return Steinberg::kResultOk;
        }

        Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override  { *pos = (Steinberg::int64) position; return Steinberg::kResultOk; }

        std::vector<char> bytes;
        size_t position = 0;
    };

    Stream saved;
    ASSERT_EQ (plugin.component->getState (&saved), Steinberg::kResultOk);

    // A second instance restored from it shows the value at once.
    vxvst3host::Plugin second (VX_VST3_BUNDLE);
    ASSERT_TRUE (second.valid());
    saved.position = 0;
    ASSERT_EQ (second.component->setState (&saved), Steinberg::kResultOk);
    EXPECT_NEAR (second.controller->getParamNormalized (second.idOf ("Sweep")), 0.125, 1.0e-7);
    EXPECT_NEAR (second.controller->getParamNormalized (second.idOf ("Shape")), 0.5, 1.0e-7);
}
