// What a host shows of the parameters after the plug-in changed them itself:
// a program chosen through the host's program interface, through the program
// parameter inside a processing call, or by a state restore. Through the
// framework's VST3 and LV2 hosts, the host-side values must end up equal to
// the program's values, and a restore must not be undone by values the host
// had cached before it.
//
// The tests run without a factory bank. A VST3 instance then starts with
// the parameters' defaults and every program slot holds them. An LV2 host
// starts from the control ports' defaults (the bank table's program 0),
// which the plug-in takes with its first run, and its programs are the
// bundle's factory presets, which set the ports to their program's values
// from the table: choosing one again gives those values, not edits made
// since.

#include "BankTable.h"
#include "JuceHost.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <gtest/gtest.h>

#include "HostileHost.h"

#include <array>
#include <cstring>
#include <functional>
#include <thread>
#include <atomic>
#include <chrono>

using namespace vxhost;
using namespace Steinberg;

namespace
{
    using Values = std::array<float, vxscenario::numParameters>;

    enum class Format { vst3, lv2 };

    const char* nameOf (Format f) { return f == Format::vst3 ? "VST3" : "LV2"; }

    Values defaults()
    {
        Values v {};
        std::copy (std::begin (parameterDefaults), std::end (parameterDefaults), v.begin());
        return v;
    }

    /** The values a host's program holds as the host first chooses it: for
        VST3 the defaults (no bank), for LV2 the factory preset's values,
        found in the bank's table by the program's name. */
    Values programValues (Format format, juce::AudioPluginInstance& instance, int program)
    {
        if (format == Format::vst3)
            return defaults();

        static const auto table = vxbank::readTable (VX_FACTORY_BANK_TABLE);
        const auto name = instance.getProgramName (program);

        for (const auto& p : table.programs)
            if (name == juce::String (p.name))
                return p.values;

        ADD_FAILURE() << "no program named " << name << " in the bank's table";
        return defaults();
    }

    /** What a new instance holds: the defaults (VST3), the ports' defaults (LV2). */
    Values startValues (Format format)
    {
        if (format == Format::vst3)
            return defaults();

        return vxbank::readTable (VX_FACTORY_BANK_TABLE).programs[0].values;
    }

    /** Program 1 of every test: its values with three edited. */
    const std::pair<int, float> programOneEdits[] = { { 3, 0.25f }, { 14, 0.875f }, { 6, 1.0f } };

    Values withProgramOneEdits (Values v)
    {
        for (const auto& [index, value] : programOneEdits)
            v[(size_t) index] = value;

        return v;
    }

    std::unique_ptr<juce::AudioPluginInstance> loadFormat (Format f)
    {
        if (f == Format::vst3)
            return loadVst3();

        static juce::LV2PluginFormat format;
        return loadLv2 (format);
    }

    void processOnce (juce::AudioPluginInstance& instance)
    {
        juce::AudioBuffer<float> buffer (2, vxscenario::blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        instance.processBlock (buffer, midi);
    }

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

    /** Processes and lets both message threads (the host's and the
        plug-in's own) run until the host shows `expected`, for up to two
        seconds; then a few more calls, which must not change it again.
        Returns the difference that remained, or an empty string. */
    juce::String settle (juce::AudioPluginInstance& instance, const Values& expected)
    {
        const auto until = juce::Time::getMillisecondCounter() + 2000;

        while (hostSideDifference (instance, expected).isNotEmpty() && juce::Time::getMillisecondCounter() < until)
        {
            processOnce (instance);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        for (int i = 0; i < 5; ++i)
        {
            processOnce (instance);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        return hostSideDifference (instance, expected);
    }

    /** Program 1 edited through the host, then program 0 selected: the
        starting point of the program tests. */
    void prepareProgramOne (juce::AudioPluginInstance& instance)
    {
        instance.setCurrentProgram (1);

        for (const auto& [index, value] : programOneEdits)
            findParameter (instance, parameterNames[index])->setValue (value);

        processOnce (instance);
    }

    //==============================================================================
    // A processing call carrying one parameter change, as a VST3 host sends it.
    class OneChange final : public Vst::IParamValueQueue, public Vst::IParameterChanges
    {
    public:
        OneChange (Vst::ParamID idIn, Vst::ParamValue valueIn) : id (idIn), value (valueIn) {}

        tresult PLUGIN_API queryInterface (const TUID, void**) override  { return kNoInterface; }
        uint32 PLUGIN_API addRef() override                              { return 1; }
        uint32 PLUGIN_API release() override                             { return 1; }

        Vst::ParamID PLUGIN_API getParameterId() override                { return id; }
        int32 PLUGIN_API getPointCount() override                        { return 1; }

        tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& v) override
        {
            if (index != 0)
                return kInvalidArgument;

            offset = 0;
            v = value;
            return kResultTrue;
        }

        tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override  { return kResultFalse; }

        int32 PLUGIN_API getParameterCount() override                         { return 1; }
        Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override { return index == 0 ? this : nullptr; }
        Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

    private:
        const Vst::ParamID id;
        const Vst::ParamValue value;
    };

    /** Sends the framework's program parameter inside a processing call, the
        way a VST3 host may, straight to the component's audio processor. */
    bool sendProgramInsideProcess (juce::AudioPluginInstance& instance, int program)
    {
        auto* component = static_cast<Vst::IComponent*> (instance.getPlatformSpecificData());
        Vst::IAudioProcessor* processor = nullptr;

        if (component == nullptr
            || component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)) != kResultOk)
            return false;

        OneChange change (0x70727374, (double) program / 127.0);
        std::vector<float> left (64, 0.0f), right (64, 0.0f);
        float* channels[] = { left.data(), right.data() };
        Vst::AudioBusBuffers input, output;
        input.numChannels = output.numChannels = 2;
        input.channelBuffers32 = output.channelBuffers32 = channels;

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = 64;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &input;
        data.outputs = &output;
        data.inputParameterChanges = &change;
        const auto result = processor->process (data);
        processor->release();
        return result == kResultOk || result == kResultTrue;
    }
}

//==============================================================================
TEST (HostValues, ProgramChangesReachTheHostSideValues)
{
    struct Way
    {
        const char* what;
        bool vst3Only;
        std::function<bool (juce::AudioPluginInstance&, int program, const juce::MemoryBlock& stateAtProgram)> choose;
    };

    const Way ways[] = {
        { "the host's program interface", false,
          [] (auto& instance, int program, auto&) { instance.setCurrentProgram (program); return true; } },
        { "the program parameter inside a processing call", true,
          [] (auto& instance, int program, auto&) { return sendProgramInsideProcess (instance, program); } },
        { "a state restore", false,
          [] (auto& instance, int, const juce::MemoryBlock& state)
          {
              instance.setStateInformation (state.getData(), (int) state.getSize());
              return true;
          } },
    };

    for (auto format : { Format::vst3, Format::lv2 })
    {
        for (const auto& way : ways)
        {
            if (way.vst3Only && format != Format::vst3)
                continue;

            SCOPED_TRACE (juce::String (nameOf (format)) + ", through " + way.what);
            auto instance = loadFormat (format);
            ASSERT_NE (instance, nullptr);
            const auto one = programValues (format, *instance, 1);
            const auto zero = programValues (format, *instance, 0);
            const auto oneEdited = withProgramOneEdits (one);
            prepareProgramOne (*instance);
            ASSERT_EQ (settle (*instance, oneEdited), "");

            juce::MemoryBlock atOne, atZero;
            instance->getStateInformation (atOne);
            instance->setCurrentProgram (0);
            processOnce (*instance);
            instance->getStateInformation (atZero);
            ASSERT_EQ (settle (*instance, zero), "") << "program 0 chosen by the host";

            // An LV2 program chosen again is its factory preset.
            const bool presetAgain = format == Format::lv2 && ! way.vst3Only && std::strcmp (way.what, "a state restore") != 0;
            ASSERT_TRUE (way.choose (*instance, 1, atOne));
            EXPECT_EQ (settle (*instance, presetAgain ? one : oneEdited), "") << "program 1";

            if (format == Format::vst3)
                EXPECT_EQ (instance->getCurrentProgram(), 1);

            ASSERT_TRUE (way.choose (*instance, 0, atZero));
            EXPECT_EQ (settle (*instance, zero), "") << "program 0";
        }
    }
}

TEST (HostValues, HostsCachedValuesDoNotUndoARestore)
{
    // The saved state has Sweep 0.3 and Gain 0.9. Before the restore the host
    // changes values in several ways; afterwards its values must be the
    // saved ones, stay so, and be what the plug-in holds.
    //
    // The framework's LV2 host delivers a value set just before a restore
    // with the first run() after it, where the plug-in cannot tell it from a
    // value set after the restore: there the host and the plug-in must agree
    // on that value instead.
    struct Order
    {
        const char* what;
        bool leavesAValueQueued;
        std::function<void (juce::AudioPluginInstance&)> before;
    };

    const Order orders[] = {
        { "a value set just before the restore", true,
          [] (auto& instance) { findParameter (instance, "Sweep")->setValue (0.8f); } },
        { "a value set and processed before the restore", false,
          [] (auto& instance) { findParameter (instance, "Sweep")->setValue (0.8f); processOnce (instance); } },
        { "automation running into the restore", false,
          [] (auto& instance)
          {
              for (int i = 0; i < 8; ++i)
              {
                  findParameter (instance, "Gain")->setValue ((float) i / 8.0f);
                  findParameter (instance, "Sweep")->setValue (1.0f - (float) i / 8.0f);
                  processOnce (instance);
              }
          } },
        { "automation, then a program change, then a value set before the restore", true,
          [] (auto& instance)
          {
              findParameter (instance, "Gain")->setValue (0.2f);
              processOnce (instance);
              instance.setCurrentProgram (5);
              findParameter (instance, "Image Depth")->setValue (0.1f);
          } },
    };

    for (auto format : { Format::vst3, Format::lv2 })
    {
        auto saved = startValues (format);
        saved[3] = 0.3f;
        saved[14] = 0.9f;

        for (const auto& order : orders)
        {
            SCOPED_TRACE (juce::String (nameOf (format)) + ", " + order.what);
            auto instance = loadFormat (format);
            ASSERT_NE (instance, nullptr);
            findParameter (*instance, "Sweep")->setValue (0.3f);
            findParameter (*instance, "Gain")->setValue (0.9f);
            ASSERT_EQ (settle (*instance, saved), "");
            juce::MemoryBlock state;
            instance->getStateInformation (state);

            order.before (*instance);
            instance->setStateInformation (state.getData(), (int) state.getSize());

            // Half a second of processing and message threads: time enough for
            // every notice to arrive and for any echo to do its damage.
            for (int i = 0; i < 25; ++i)
            {
                processOnce (*instance);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            }

            Values shown {};

            for (int k = 0; k < vxscenario::numParameters; ++k)
                shown[(size_t) k] = findParameter (*instance, parameterNames[k])->getValue();

            if (format == Format::vst3 || ! order.leavesAValueQueued)
                EXPECT_EQ (settle (*instance, saved), "");

            // What the host shows is what the plug-in holds: a second
            // instance restored from its state shows the same.
            juce::MemoryBlock again;
            instance->getStateInformation (again);
            auto fresh = loadFormat (format);
            ASSERT_NE (fresh, nullptr);
            fresh->setStateInformation (again.getData(), (int) again.getSize());
            EXPECT_EQ (settle (*fresh, shown), "") << "a second instance restored from the state afterwards";
        }
    }
}

TEST (HostValues, ANewInstanceShowsItsRealValues)
{
    // At insert the host knows nothing of the plug-in's values beyond the
    // defaults it read from the description; without a factory bank the live
    // values are those defaults, so a restore into a fresh instance is the
    // case that shows it.
    for (auto format : { Format::vst3, Format::lv2 })
    {
        SCOPED_TRACE (nameOf (format));
        auto source = loadFormat (format);
        ASSERT_NE (source, nullptr);
        const auto oneEdited = withProgramOneEdits (programValues (format, *source, 1));
        prepareProgramOne (*source);
        ASSERT_EQ (settle (*source, oneEdited), "");
        juce::MemoryBlock state;
        source->getStateInformation (state);

        auto restored = loadFormat (format);
        ASSERT_NE (restored, nullptr);
        restored->setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (settle (*restored, oneEdited), "");
    }
}

// Needs a display for its editor: run under xvfb-run (see CMakeLists.txt).
TEST (HostValuesWithEditors, ARestoreReadsBackAtOnceAfterAnySequence)
{
    // The check a validating host makes: read a value, set another, restore
    // the state taken just before, and read the value again at once, with no
    // processing call and no message-loop time in between. It must hold
    // whatever the host did before: program changes from another thread,
    // automation of every parameter (the program parameter included), and
    // program changes while audio runs.
    //
    // The editor stays open throughout. On Linux the framework's VST3 wrapper
    // runs its messages on the host's thread only while one of its editors is
    // attached; otherwise on a thread of its own, from which everything the
    // plug-in tells the host arrives a little later. A host that reads its
    // values at once after a call that changed the program then still shows
    // the old ones for a moment. So does the framework's host when it
    // automates from another thread while it processes: a value it sends
    // inside a processing call can cross the one the plug-in tells it.
    struct Sequence
    {
        const char* what;
        bool audio, programs, automation;
    };

    const Sequence sequences[] = {
        { "nothing", false, false, false },
        { "program changes from another thread", false, true, false },
        { "program changes while audio runs", true, true, false },
        { "automation", false, false, true },
        { "program changes and automation", false, true, true },
    };

    XSetErrorHandler (vxhostile::countXError);

    for (const auto& sequence : sequences)
    {
        SCOPED_TRACE (sequence.what);
        auto instance = loadVst3();
        ASSERT_NE (instance, nullptr);

        // The factory bank, so that the programs differ.
        juce::MemoryBlock bank;
        ASSERT_TRUE (juce::File (VX_FACTORY_BANK_FILE).loadFileAsData (bank));
        instance->setStateInformation (bank.getData(), (int) bank.getSize());

        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);

        std::atomic<bool> hostDone { false }, audioRunning { sequence.audio };
        std::thread audio ([&]
        {
            while (audioRunning)
            {
                processOnce (*instance);
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

        std::thread host ([&]
        {
            juce::Random random (7);

            for (int step = 0; step < 40; ++step)
            {
                if (sequence.programs)
                    instance->setCurrentProgram (random.nextInt (30));

                if (sequence.automation)
                    for (auto* parameter : instance->getParameters())
                        parameter->setValue (random.nextFloat());

                std::this_thread::sleep_for (std::chrono::milliseconds (10));
            }

            hostDone = true;
        });

        while (! hostDone)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        host.join();
        audioRunning = false;
        audio.join();

        juce::MemoryBlock original;
        instance->getStateInformation (original);
        juce::Random random (11);

        for (int k = 0; k < vxscenario::numParameters; ++k)
        {
            auto* parameter = findParameter (*instance, parameterNames[k]);
            const float before = parameter->getValue();
            parameter->setValue (random.nextFloat());
            instance->setStateInformation (original.getData(), (int) original.getSize());
            EXPECT_NEAR (parameter->getValue(), before, 1.0e-6f) << parameterNames[k] << " not restored";
        }

        juce::MemoryBlock again;
        instance->getStateInformation (again);
        EXPECT_TRUE (again == original) << "the state read after the restores differs from the one restored";
        editor.reset();
    }
}
