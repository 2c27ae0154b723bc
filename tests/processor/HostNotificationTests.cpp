// The host is told the values it did not set itself: after a program change
// and a state read, at once on the message thread and later when the change
// came from another thread (where nothing may allocate or lock); and a value
// the host had before a state read cannot undo it.

#include "ProcessorTestHelpers.h"
#include "AudioThreadCounters.h"

#include <gtest/gtest.h>

#include <thread>

using namespace vxtest;

namespace
{
    /** What the host hears: each value notice as "index=value", and
        "program" for a display update with programChanged. */
    struct HostEars : juce::AudioProcessorListener
    {
        juce::StringArray heard;

        void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float v) override
        {
            heard.add (juce::String (i) + "=" + juce::String (v));
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.programChanged)
                heard.add ("program");
        }

        juce::String take()
        {
            auto text = heard.joinIntoString (" ");
            heard.clear();
            return text;
        }
    };

    /** Program 2 differs from the defaults in Sweep and On-Off. */
    void editProgramTwo (VXPluginAudioProcessor& p)
    {
        p.setCurrentProgram (2);
        set (p, vxparams::sweep, 0.25f);
        set (p, vxparams::onOff, 1.0f);
        p.setCurrentProgram (0);
    }

    void hostSets (VXPluginAudioProcessor& p, int index, float value)
    {
        p.getParameters()[index]->setValue (value);
    }
}

TEST (HostNotification, ChangesMadeOnTheMessageThreadAreToldAtOnce)
{
    // No message manager here: every thread counts as the message thread.
    auto p = makeProcessor();
    HostEars host;
    p->addListener (&host);
    p->getHostNotifier().flush();
    EXPECT_EQ (host.take(), "0=0.5 1=0.5 2=0.5 3=0.5 4=0.5 5=0.5 6=0 7=0 8=0 9=1 10=0 11=0 12=1 13=0 14=0.666667 15=0")
        << "a new instance tells every value once";
    editProgramTwo (*p);
    host.take();

    p->setCurrentProgram (2);
    EXPECT_EQ (host.take(), "3=0.25 6=1 program");
    p->setCurrentProgram (0);
    EXPECT_EQ (host.take(), "3=0.5 6=0 program");

    // What the host set itself it knows: with Sweep at 0.25 in program 0
    // too, choosing program 2 tells only On-Off.
    hostSets (*p, vxparams::sweep, 0.25f);
    host.take();
    p->setCurrentProgram (2);
    EXPECT_EQ (host.take(), "6=1 program");

    juce::MemoryBlock preset, bank;
    p->getCurrentProgramStateInformation (preset);
    p->getStateInformation (bank);
    p->setCurrentProgram (0);
    host.take();
    p->setCurrentProgramStateInformation (preset.getData(), (int) preset.getSize());
    EXPECT_EQ (host.take(), "6=1 program") << "a preset read";

    p->setCurrentProgram (0);
    p->setCurrentProgram (1);
    host.take();
    p->setStateInformation (bank.getData(), (int) bank.getSize());
    EXPECT_EQ (host.take(), "3=0.25 6=1 program") << "a bank read selecting program 2";

    p->changeProgramName (7, "Seven");
    EXPECT_EQ (host.take(), "program") << "a rename: hosts refresh the names";

    p->removeListener (&host);
}

TEST (HostNotification, ProgramChangeOffTheMessageThreadIsToldLaterWithoutAllocatingOrLocking)
{
    juce::ScopedJuceInitialiser_GUI gui; // this thread is the message thread
    auto p = makeProcessor();
    editProgramTwo (*p);
    p->changeProgramName (2, "Two");
    p->setCurrentProgram (0);
    HostEars host;
    p->addListener (&host);
    p->getHostNotifier().flush();
    host.take();

    vxrt::Counts counts {};
    std::thread audio ([&]
    {
        vxrt::startCounting();
        p->setCurrentProgram (2);
        counts = vxrt::stopCounting();
    });
    audio.join();

    if (vxrt::available)
    {
        EXPECT_EQ (counts.allocations, 0);
        EXPECT_EQ (counts.locks, 0);
    }

    EXPECT_EQ (p->getLiveValue (vxparams::sweep), 0.25f) << "the values change at once";
    EXPECT_EQ (host.take(), "") << "the host is told on the message thread";
    EXPECT_TRUE (p->getHostNotifier().isPending());

    p->getHostNotifier().flush();
    EXPECT_EQ (host.take(), "3=0.25 6=1 program");
    EXPECT_EQ (p->getCurrentProgramName(), "Two");

    p->removeListener (&host);
}

TEST (HostNotification, AValueTheHostHadBeforeAStateReadCannotUndoIt)
{
    auto p = makeProcessor();
    hostSets (*p, vxparams::sweep, 0.3f);
    juce::MemoryBlock state;
    p->getStateInformation (state);
    hostSets (*p, vxparams::sweep, 0.8f);

    p->setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_EQ (p->getLiveValue (vxparams::sweep), 0.3f);

    hostSets (*p, vxparams::sweep, 0.8f);
    EXPECT_EQ (p->getLiveValue (vxparams::sweep), 0.3f) << "the host's old value, sent back";

    hostSets (*p, vxparams::sweep, 0.6f);
    EXPECT_EQ (p->getLiveValue (vxparams::sweep), 0.6f) << "a new value from the host is taken";

    // Once the host has been told and a processing call has gone by, any
    // value counts again.
    p->setStateInformation (state.getData(), (int) state.getSize());
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    hostSets (*p, vxparams::sweep, 0.6f);
    EXPECT_EQ (p->getLiveValue (vxparams::sweep), 0.6f);

}

TEST (HostNotification, AProgramChangeIsNoStateRead)
{
    // A host that chooses a program and then sets values means them, also
    // the values it had before.
    auto p = makeProcessor();
    editProgramTwo (*p);
    hostSets (*p, vxparams::sweep, 0.8f);
    p->setCurrentProgram (2);
    ASSERT_EQ (p->getLiveValue (vxparams::sweep), 0.25f);
    hostSets (*p, vxparams::sweep, 0.8f);
    EXPECT_EQ (p->getLiveValue (vxparams::sweep), 0.8f);
}
