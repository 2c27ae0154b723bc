// Hosts that misbehave, through the VST3 interface. The framework's host
// keeps to the processing contract itself, so the sequences it would refuse
// (processing before any setup, calls longer than announced, setting up
// again while processing) go straight to the component's audio processor.
// The rest goes through the framework's host: state restored from another
// thread while the audio runs, editors opened and closed while the audio
// runs, many instances, and what the processing callback does.
//
// While the engine is off (On-Off 0) the output is exactly the input 1024
// samples earlier; several tests use that as their measure.

#include "JuceHost.h"
#include "AudioThreadCounters.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <gtest/gtest.h>

// After the test framework: Xlib defines macros it would trip over.
#include "HostileHost.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace vxhost;
using namespace vxhostile;
using namespace Steinberg;

namespace
{
    // Part of the path of every plug-in binary (VST3 and LV2).
    constexpr const char* pluginBinaryName = "VX-Zavazi-STR";

    /** The engine working hard, set through the host's parameters and taken
        over by one processing call. */
    void driveHard (juce::AudioPluginInstance& instance)
    {
        const std::pair<const char*, float> values[] = {
            { "On-Off", 1.0f }, { "Image Depth", 0.9f }, { "Shape", 0.7f }, { "Shape2", 0.2f }, { "Sweep", 0.8f },
            { "Speed", 0.9f }, { "Morph-On-Off", 1.0f }, { "Strong-On-Off", 1.0f }, { "Gain", 0.8f } };

        for (const auto& [name, value] : values)
            findParameter (instance, name)->setValue (value);

        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        instance.processBlock (buffer, midi);
    }

    /** The state of a prepared instance after `configure`. */
    template <typename Configure>
    juce::MemoryBlock stateOf (Configure&& configure)
    {
        auto source = loadVst3();
        configure (*source);
        juce::MemoryBlock state;
        source->getStateInformation (state);
        return state;
    }

    /** The component's audio processor, called directly as a host of its own
        would. Deactivates the component when done. */
    class RawProcessor
    {
    public:
        explicit RawProcessor (juce::AudioPluginInstance& instance)
        {
            component = static_cast<Vst::IComponent*> (instance.getPlatformSpecificData());

            if (component != nullptr)
                component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));
        }

        ~RawProcessor()
        {
            if (processor != nullptr)
            {
                processor->setProcessing (false);
                component->setActive (false);
                processor->release();
            }
        }

        bool valid() const  { return processor != nullptr; }

        tresult setUp (double rate, int maxBlock)
        {
            Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlock, rate };
            return processor->setupProcessing (setup);
        }

        /** What a host does before processing: buses on, active, processing. */
        void start()
        {
            component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
            component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
            component->setActive (true);
            processor->setProcessing (true);
        }

        tresult process (float* inLeft, float* inRight, float* outLeft, float* outRight, int numSamples)
        {
            float* ins[] = { inLeft, inRight };
            float* outs[] = { outLeft, outRight };
            Vst::AudioBusBuffers input, output;
            input.numChannels = 2;
            input.channelBuffers32 = ins;
            output.numChannels = 2;
            output.channelBuffers32 = outs;

            Vst::ProcessData data;
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = numSamples;
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &input;
            data.outputs = &output;
            return processor->process (data);
        }

        /** A whole input in calls of the given sizes, taken in turn. */
        std::pair<std::vector<float>, std::vector<float>> render (const std::vector<float>& left, const std::vector<float>& right,
                                                                 const std::vector<int>& callSizes)
        {
            auto inL = left, inR = right;
            std::vector<float> outL (left.size()), outR (right.size());
            size_t done = 0;

            for (size_t call = 0; done < inL.size(); ++call)
            {
                const auto n = std::min ((size_t) callSizes[call % callSizes.size()], inL.size() - done);

                process (inL.data() + done, inR.data() + done, outL.data() + done, outR.data() + done, (int) n);
                done += n;
            }

            return { outL, outR };
        }

        Vst::IComponent* component = nullptr;
        Vst::IAudioProcessor* processor = nullptr;
    };

    /** One parameter change, as a host hands it over in a process call. */
    class OneChange final : public Vst::IParameterChanges,
                            public Vst::IParamValueQueue
    {
    public:
        OneChange (Vst::ParamID idIn, double valueIn) : id (idIn), value (valueIn) {}

        tresult PLUGIN_API queryInterface (const TUID, void** obj) override  { *obj = nullptr; return kNoInterface; }
        uint32 PLUGIN_API addRef() override   { return 1; }
        uint32 PLUGIN_API release() override  { return 1; }

        int32 PLUGIN_API getParameterCount() override                         { return 1; }
        Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override { return index == 0 ? this : nullptr; }
        Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

        Vst::ParamID PLUGIN_API getParameterId() override  { return id; }
        int32 PLUGIN_API getPointCount() override          { return 1; }

        tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& pointValue) override
        {
            if (index != 0)
                return kResultFalse;

            sampleOffset = 0;
            pointValue = value;
            return kResultTrue;
        }

        tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override  { return kResultFalse; }

    private:
        Vst::ParamID id;
        double value;
    };
}

//==============================================================================
TEST (Vst3HostileHost, ParameterFlushesReachThePluginBeforeAnySetup)
{
    // Hosts hand over parameter changes in a call without audio, also while
    // the plug-in is stopped; that call must not be lost.
    auto instance = loadVst3 (false);
    ASSERT_NE (instance, nullptr);
    RawProcessor raw (*instance);
    ASSERT_TRUE (raw.valid());

    auto* shape = dynamic_cast<juce::HostedAudioProcessorParameter*> (findParameter (*instance, "Shape"));
    ASSERT_NE (shape, nullptr);

    juce::MemoryBlock before, after;
    instance->getStateInformation (before);

    OneChange change ((Vst::ParamID) shape->getParameterID().getLargeIntValue(), 0.125);
    Vst::ProcessData flush;
    flush.symbolicSampleSize = Vst::kSample32;
    flush.inputParameterChanges = &change;
    EXPECT_EQ (raw.processor->process (flush), kResultOk);

    instance->getStateInformation (after);
    EXPECT_FALSE (after == before) << "the change reached the plug-in and its state";
}

TEST (Vst3HostileHost, ProcessingBeforeAnySetupGivesSilence)
{
    auto instance = loadVst3 (false);
    ASSERT_NE (instance, nullptr);
    RawProcessor raw (*instance);
    ASSERT_TRUE (raw.valid());

    auto left = noise (2048, 1u), right = noise (2048, 2u);
    auto [outL, outR] = raw.render (left, right, { 256 });
    EXPECT_EQ (peak (outL), 0.0f);
    EXPECT_EQ (peak (outR), 0.0f);

    // Set up but not yet active: still silence.
    ASSERT_EQ (raw.setUp (44100.0, 256), kResultTrue);
    outL = raw.render (left, right, { 256 }).first;
    EXPECT_EQ (peak (outL), 0.0f);

    // Active: the plug-in runs, with its exact latency.
    raw.start();
    std::tie (outL, outR) = raw.render (left, right, { 256 });
    EXPECT_EQ (firstDelayMismatch (left, outL), -1);
    EXPECT_EQ (firstDelayMismatch (right, outR), -1);
}

TEST (Vst3HostileHost, TheSoundDoesNotDependOnHowTheHostSlicesIt)
{
    // Calls far longer than announced, empty calls and odd sizes give exactly
    // the sound of steady 512-sample calls.
    const auto hard = stateOf ([] (auto& p) { driveHard (p); });
    const auto left = noise (96 * 512, 3u), right = noise (96 * 512, 4u);

    auto steadyInstance = loadVst3 (false);
    ASSERT_NE (steadyInstance, nullptr);
    steadyInstance->setStateInformation (hard.getData(), (int) hard.getSize());
    RawProcessor steady (*steadyInstance);
    steady.setUp (44100.0, 512);
    steady.start();
    const auto expected = steady.render (left, right, { 512 });

    auto hostileInstance = loadVst3 (false);
    ASSERT_NE (hostileInstance, nullptr);
    hostileInstance->setStateInformation (hard.getData(), (int) hard.getSize());
    RawProcessor hostile (*hostileInstance);
    hostile.setUp (44100.0, 64);   // announces 64, then sends up to 8192
    hostile.start();
    const auto actual = hostile.render (left, right, { 8192, 0, 1, 4096, 0, 0, 3, 777, 64, 8191, 0, 2048, 5 });

    ASSERT_GT (peak (expected.first), 0.01f);

    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ (actual.first[i], expected.first[i]) << "left, sample " << i;
        ASSERT_EQ (actual.second[i], expected.second[i]) << "right, sample " << i;
    }
}

TEST (Vst3HostileHost, SetUpAgainWhileProcessing)
{
    // A host thread changes the sample rate (set-up while active, or
    // deactivate, set up, activate) while the audio thread keeps calling.
    auto instance = loadVst3 (false);
    ASSERT_NE (instance, nullptr);
    const auto hard = stateOf ([] (auto& p) { driveHard (p); });
    instance->setStateInformation (hard.getData(), (int) hard.getSize());

    RawProcessor raw (*instance);
    raw.setUp (44100.0, 256);
    raw.start();

    std::atomic<bool> running { true };
    long calls = 0, badSamples = 0;

    std::thread audio ([&]
    {
        const auto source = noise (256, 5u, 0.9f);
        std::vector<float> inL (source), inR (source), outL (256), outR (256);

        while (running)
        {
            inL = source;
            inR = source;
            raw.process (inL.data(), inR.data(), outL.data(), outR.data(), 256);

            for (auto* out : { &outL, &outR })
                for (auto v : *out)
                    if (! std::isfinite (v) || std::abs (v) > 16.0f || std::fpclassify (v) == FP_SUBNORMAL)
                        ++badSamples;

            ++calls;
        }
    });

    const double rates[] = { 48000.0, 96000.0, 8000.0, 384000.0, 22050.0, 192000.0, 44100.0 };

    for (int round = 0; round < 60; ++round)
    {
        const auto rate = rates[round % 7];

        if (round % 3 == 0)
        {
            raw.setUp (rate, 64 << (round % 5));
        }
        else
        {
            raw.processor->setProcessing (false);
            raw.component->setActive (false);
            raw.setUp (rate, 64 << (round % 5));
            raw.component->setActive (true);
            raw.processor->setProcessing (true);
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    running = false;
    audio.join();

    EXPECT_GT (calls, 60);
    EXPECT_EQ (badSamples, 0);
}

TEST (Vst3HostileHost, EveryRateAndBufferSizeGivesCleanOutput)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int block : { 64, 128, 256, 512, 1024 })
        {
            auto instance = loadVst3 (false);
            ASSERT_NE (instance, nullptr);
            instance->prepareToPlay (rate, block);
            driveHard (*instance);

            std::vector<float> outL;
            juce::MidiBuffer midi;
            const auto loud = noise (20 * 1024, 7u, 1.0f);

            // Loud input, then as long again of silence.
            for (int start = 0; start < 40 * 1024; start += block)
            {
                juce::AudioBuffer<float> buffer (2, block);
                buffer.clear();

                for (int i = 0; i < block && start + i < (int) loud.size(); ++i)
                {
                    buffer.setSample (0, i, loud[(size_t) (start + i)]);
                    buffer.setSample (1, i, -loud[(size_t) (start + i)]);
                }

                instance->processBlock (buffer, midi);
                outL.insert (outL.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);

                for (int i = 0; i < block; ++i)
                    ASSERT_TRUE (std::fpclassify (buffer.getSample (1, i)) == FP_NORMAL || buffer.getSample (1, i) == 0.0f);
            }

            EXPECT_TRUE (allNormalOrZero (outL)) << rate << " Hz, " << block;
            EXPECT_GT (peak (outL), 0.01f) << rate << " Hz, " << block;
            EXPECT_EQ (outL.back(), 0.0f) << "silence in gives silence out; " << rate << " Hz, " << block;
        }
    }
}

TEST (Vst3HostileHost, StateRestoredFromAnotherThreadWhileProcessing)
{
    const auto quiet = stateOf ([] (auto& p)
    {
        findParameter (p, "Shape")->setValue (0.1f);
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        buffer.clear();
        p.processBlock (buffer, midi);
    });

    const auto loud = stateOf ([] (auto& p)
    {
        driveHard (p);
    });

    auto instance = loadVst3();
    ASSERT_NE (instance, nullptr);

    std::atomic<bool> running { true };
    long calls = 0, badSamples = 0;

    std::thread audio ([&]
    {
        const auto source = noise (512, 9u, 0.9f);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (2, 512);

        while (running)
        {
            buffer.copyFrom (0, 0, source.data(), 512);
            buffer.copyFrom (1, 0, source.data(), 512);
            instance->processBlock (buffer, midi);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    if (const auto v = buffer.getSample (ch, i); ! std::isfinite (v) || std::abs (v) > 16.0f)
                        ++badSamples;

            ++calls;
        }
    });

    // The framework's host locks the message thread for a restore, so this
    // one keeps dispatching meanwhile, as a host's would.
    std::atomic<bool> restoring { true };
    std::thread restorer ([&]
    {
        for (int i = 0; i < 101; ++i)
        {
            const auto& state = i % 2 == 0 ? quiet : loud;
            instance->setStateInformation (state.getData(), (int) state.getSize());
        }

        restoring = false;
    });

    while (restoring)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    restorer.join();

    // The last state restored was the quiet one.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    running = false;
    audio.join();

    EXPECT_GT (calls, 10);
    EXPECT_EQ (badSamples, 0);

    juce::MemoryBlock now;
    instance->getStateInformation (now);
    EXPECT_TRUE (now == quiet) << "the state is the last one restored, byte for byte";
    EXPECT_FALSE (now == loud);
}

TEST (Vst3HostileHost, SixtyFourInstancesCreatedAndDestroyed)
{
    auto oneInstance = []
    {
        auto instance = loadVst3();

        if (instance == nullptr)
            return false;

        driveHard (*instance);
        const auto source = noise (256, 11u);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        float loudest = 0.0f;

        for (int b = 0; b < 12; ++b)
        {
            buffer.copyFrom (0, 0, source.data(), 256);
            buffer.copyFrom (1, 0, source.data(), 256);
            instance->processBlock (buffer, midi);
            loudest = std::max (loudest, buffer.getMagnitude (0, 0, 256));
        }

        return std::isfinite (loudest) && loudest > 0.01f;
    };

    const auto growth = heapGrowthOverSixtyFourInstances (oneInstance);
    ASSERT_GE (growth, 0.0) << "an instance failed";
    EXPECT_LT (growth, 512.0 * 1024.0);
    std::cout << "heap in use grew by " << growth << " bytes over 64 instances" << std::endl;
}

//==============================================================================
namespace
{
    /** Processing calls through the framework's host, counted: parameter
        and program changes between calls, every switch and both bypasses.
        Returns the plug-in's lock operations in calls that took a change
        from the host. What the host around it does is reported. */
    int expectCallbacksNeitherAllocateNorLock (juce::AudioPluginInstance& instance, const char* format,
                                               int allowedAllocations = 0)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        const auto source = noise (512, 13u);
        const void* callbackLock = nullptr;
        int locksWithChanges = 0, hostAllocations = 0, hostLocks = 0;

        // One call first: the framework's host sizes its own channel lists
        // on the first call.
        buffer.clear();
        instance.processBlock (buffer, midi);

        for (int call = 0; call < 160; ++call)
        {
            bool changed = true;

            switch (call)
            {
                case 10:  findParameter (instance, "On-Off")->setValue (1.0f); break;
                case 20:  findParameter (instance, "Morph-On-Off")->setValue (1.0f); break;
                case 30:  findParameter (instance, "Freeze-On-Off")->setValue (1.0f); findParameter (instance, "Position")->setValue (0.3f); break;
                case 40:  findParameter (instance, "Strong-On-Off")->setValue (1.0f); break;
                case 50:  findParameter (instance, "Left-On-Off")->setValue (1.0f); break;
                case 60:  findParameter (instance, "Left-On-Off")->setValue (0.0f); findParameter (instance, "Right-On-Off")->setValue (1.0f); break;
                case 70:  findParameter (instance, "On-Off")->setValue (0.0f); break;
                case 80:  findParameter (instance, "On-Off")->setValue (1.0f); break;
                case 90:  instance.setCurrentProgram (5); break;
                case 100: findParameter (instance, "Shape")->setValue (0.9f); findParameter (instance, "Sweep")->setValue (1.0f); break;
                case 110: instance.setCurrentProgram (0); break;
                case 145: findParameter (instance, "Gain")->setValue (0.3f); break;
                default:  changed = call % 5 == 0; if (changed) findParameter (instance, "Gain")->setValue ((float) (call % 10) / 10.0f); break;
            }

            buffer.copyFrom (0, 0, source.data(), 512);
            buffer.copyFrom (1, 0, source.data(), 512);

            vxrt::startCounting();

            if (call >= 120 && call < 140)
                instance.processBlockBypassed (buffer, midi);
            else
                instance.processBlock (buffer, midi);

            const auto counts = vxrt::stopCounting();
            if (! counts.complete())
            {
                ADD_FAILURE() << format << ", call " << call << ": too many events to attribute";
                continue;
            }

            // What the plug-in did, apart from the host around it.
            const auto plugin = counts.madeBy (pluginBinaryName);
            hostAllocations += counts.allocations - plugin.allocations;
            hostLocks += counts.locks - plugin.locks;

            EXPECT_LE (plugin.allocations, allowedAllocations) << format << ", call " << call;

            // The framework's wrapper takes the processor's callback lock once
            // per call. A call that brings no change from the host takes that
            // lock and nothing else.
            if (callbackLock == nullptr && plugin.numMutexes == 1)
                callbackLock = plugin.mutexes[0];

            if (changed)
            {
                locksWithChanges += plugin.locks;
            }
            else
            {
                EXPECT_EQ (plugin.locks, 1) << format << ", call " << call;
                EXPECT_TRUE (plugin.lockedOnly (callbackLock)) << format << ", call " << call;
            }
        }

        std::cout << format << ": the host side made " << hostAllocations << " allocations and took "
                  << hostLocks << " locks in 160 calls" << std::endl;

        // The counters do see inside the plug-in: they found its callback lock.
        EXPECT_NE (callbackLock, nullptr) << format;

        return locksWithChanges;
    }
}

TEST (Vst3HostileHost, TheProcessingCallbackNeitherAllocatesNorLocks)
{
    if (! vxrt::available)
        GTEST_SKIP() << "the sanitizers own the allocation functions";

    auto instance = loadVst3();
    ASSERT_NE (instance, nullptr);
    // The framework's VST3 wrapper (7.0.5) copies each input bus's channel
    // mapping, a small vector, on every call: one allocation per call that
    // is the framework's. Anything of the plug-in's own would add to it.
    const auto locks = expectCallbacksNeitherAllocateNorLock (*instance, "VST3", 1);
    std::cout << "VST3: " << locks << " locks in calls that took changes from the host" << std::endl;
}

TEST (Lv2HostileHost, TheProcessingCallbackNeitherAllocatesNorLocks)
{
    if (! vxrt::available)
        GTEST_SKIP() << "the sanitizers own the allocation functions";

    juce::LV2PluginFormat format;
    auto instance = loadLv2 (format);
    ASSERT_NE (instance, nullptr);

    // The framework's LV2 wrapper passes each parameter change from the host
    // on with setValueNotifyingHost(), which takes the parameter's listener
    // lock on the audio thread; those are the framework's, and reported.
    const auto locks = expectCallbacksNeitherAllocateNorLock (*instance, "LV2");
    std::cout << "LV2: " << locks << " locks in calls that took changes from the host" << std::endl;
}

// Needs a display: run under xvfb-run (see CMakeLists.txt).
TEST (Vst3HostileHostWithEditors, HundredEditorsOpenedAndClosedWhileAudioRuns)
{
    XSetErrorHandler (countXError);

    auto instance = loadVst3 (false);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (44100.0, 256);

    // The engine stays off: the audio must stay exactly the delayed input
    // while editors come and go and the host automates every 10 ms.
    std::atomic<bool> running { true };
    long calls = 0, mismatches = 0;

    std::thread audio ([&]
    {
        const auto source = noise (1 << 16, 99u);
        std::vector<float> history (latency, 0.0f);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        size_t position = 0, ring = 0;

        while (running)
        {
            for (int i = 0; i < 256; ++i)
            {
                buffer.setSample (0, i, source[(position + (size_t) i) % source.size()]);
                buffer.setSample (1, i, -source[(position + (size_t) i) % source.size()]);
            }

            instance->processBlock (buffer, midi);

            for (int i = 0; i < 256; ++i)
            {
                if (buffer.getSample (0, i) != history[ring] || buffer.getSample (1, i) != -history[ring])
                    ++mismatches;

                history[ring] = source[(position + (size_t) i) % source.size()];
                ring = (ring + 1) % history.size();
            }

            position += 256;
            ++calls;
        }
    });

    std::thread automation ([&]
    {
        for (int step = 0; running; ++step)
        {
            findParameter (*instance, "Shape")->setValue ((float) (step % 100) / 100.0f);
            findParameter (*instance, "Image Depth")->setValue ((float) ((step * 7) % 100) / 100.0f);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    });

    int opened = 0;

    for (int i = 0; i < 100; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditor());

        if (editor == nullptr)
            continue;

        editor->addToDesktop (0);
        editor->setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (i % 10 == 0 ? 40 : 5);

        if (editor->getWidth() == 700 && editor->getHeight() == 346)
            ++opened;

        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    running = false;
    automation.join();
    audio.join();

    EXPECT_EQ (opened, 100);
    EXPECT_GT (calls, 100);
    EXPECT_EQ (mismatches, 0);
    std::cout << "X errors ignored: " << xErrors << std::endl;
}

TEST (Vst3HostWithEditors, TheWindowScalesAndItsSizeTravelsWithTheState)
{
    // The framework's VST3 host resizes the plug-in's view as a DAW does; the
    // chosen size is kept by the plug-in and saved in its state, so a project
    // reopens the window at it. At 100 % the state carries no size.
    XSetErrorHandler (countXError);

    const auto stateText = [] (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock state;
        instance.getStateInformation (state);
        juce::String text;

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
            if (auto* component = xml->getChildByName ("IComponent"))
            {
                // The plug-in's container: an 8-byte header (with zero bytes
                // in its length field), then the XML text.
                juce::MemoryBlock bytes;
                bytes.fromBase64Encoding (component->getAllSubText());
                const std::string raw (static_cast<const char*> (bytes.getData()), bytes.getSize());

                if (const auto start = raw.find ('<'); start != std::string::npos)
                    text = juce::String::fromUTF8 (raw.data() + start, (int) (raw.size() - start));
            }

        return text;
    };

    const auto open = [] (juce::AudioPluginInstance& instance)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditor());

        if (editor != nullptr)
        {
            editor->addToDesktop (0);
            editor->setVisible (true);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        }

        return editor;
    };

    auto instance = loadVst3 (false);
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (stateText (*instance).contains ("VX-RORAZA_BANK"));
    EXPECT_FALSE (stateText (*instance).contains ("EditorSize"));

    {
        auto editor = open (*instance);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 700);
        editor->setSize (1050, 519);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        EXPECT_EQ (editor->getWidth(), 1050);
        EXPECT_EQ (editor->getHeight(), 519);
    }

    EXPECT_TRUE (stateText (*instance).contains ("EditorSize=\"1050x519\""));

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    auto restored = loadVst3 (false);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int) state.getSize());

    auto editor = open (*restored);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1050);
    EXPECT_EQ (editor->getHeight(), 519);
    std::cout << "X errors ignored: " << xErrors << std::endl;
}
