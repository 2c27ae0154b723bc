#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "VXParameterTable.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

/**
    Tells the host the parameter values it did not set itself: the values a
    program change, a bank or preset read, or the instance's start gave the
    processor. Hosts otherwise keep showing (and, for VST3, keep) the values
    they last knew.

    How each format is told: every parameter whose live value differs from the
    value the host last set or was told gets sendValueChangedMessageToListeners
    (the VST3 wrapper hands it to its edit controller, the LV2 wrapper writes a
    patch:Set on its output port in the next run()); then, after a program
    change or a state read, updateHostDisplay with programChanged (VST3 syncs
    its program parameter and makes the host re-read the values; VST 2.4 sends
    audioMasterUpdateDisplay, after which VST 2.4 hosts read the values
    directly, so no per-parameter automation messages are sent there).

    Threads: valuesSet() and hostSets() may be called on any thread, the
    audio thread included: there they are atomic stores only. The telling
    happens on the message thread, at once when valuesSet() is called
    there (or when the process has no message manager), otherwise on a timer.

    A host must not undo a state read by sending back the values it had
    cached before it: after a state read, and until the host has been told
    and a processing call has gone by (or 100 ms have passed, for a stopped
    host), a host value that is bit for bit what the host knew before the
    read, for a parameter the read changed, is ignored, and the host is told
    again. Any other value from the host is taken: a host that restores a
    state and then sets new values means them.
*/
class VXHostNotifier : private juce::Timer
{
public:
    explicit VXHostNotifier (juce::AudioProcessor& processorToNotify);
    ~VXHostNotifier() override;

    /** Called once the processor is fully built: from here on changes are
        told, starting with every value (the host knows none yet). */
    void start();

    /** The processor set its own values (a program change, or a state read
        when `fromStateRead`), changed or not; the host is also told the
        program changed. Any thread. */
    void valuesSet (bool fromStateRead) noexcept;

    /** For a state read: what the host knew before it, taken before the read
        changes anything. Any thread. */
    void stateReadBegins (const std::array<float, vxparams::numParameters>& liveBefore) noexcept;

    /** A program's name changed: hosts that list the names refresh them. */
    void programRenamed() noexcept;

    /** The host asked for every value: each is told again, changed or not.
        Any thread: atomic stores only. */
    void tellEverything() noexcept;

    /** The host (or the editor, through the host-notifying path) sets a
        value while the live value is `liveValue`. Returns false when the
        value is to be ignored (see above). Any thread. */
    bool hostSets (int index, float value, float liveValue) noexcept;

    /** The host was given this value by other means (the VST3 edit
        controller answering at once): it is not told again. Any thread. */
    void hostWasTold (int index, float value) noexcept;

    /** While held (holds nest), flush() tells nothing and leaves what is
        pending for later. Any thread. */
    void hold (bool holding) noexcept;

    /** Called at the end of every processing call. Audio thread. */
    void processingCallEnded() noexcept;

    /** Tells the host whatever is pending. Message thread. */
    void flush();

    /** True on the message thread, and on any thread when the process had no
        message manager at start() (a command-line tool, a unit test).
        Real-time safe: the framework's own test takes a lock, so the message
        thread is remembered here, by start() and by each timer callback. */
    bool isMessageThread() const noexcept;

    /** Runs on the message thread before each telling, for what the owner
        keeps for that thread. */
    std::function<void()> onMessageThread;

    /** True while something is waiting for the message thread. */
    bool isPending() const noexcept { return pending.load (std::memory_order_acquire); }

private:
    void timerCallback() override;
    static std::uint32_t bitsOf (float x) noexcept;

    juce::AudioProcessor& processor;

    std::array<std::atomic<std::uint32_t>, vxparams::numParameters> hostKnows {};  // value bits
    std::array<std::atomic<bool>, vxparams::numParameters> hostKnowsAnything {};
    std::array<std::atomic<std::uint32_t>, vxparams::numParameters> hostKnewBefore {};  // value bits
    std::atomic<std::uint32_t> guarded { 0 };  // one bit per parameter
    std::atomic<bool> guarding { false };
    std::atomic<bool> toldSinceGuard { false };
    juce::uint32 toldAtMs = 0;  // message thread
    std::atomic<bool> started { false };
    std::atomic<bool> deferring { false };  // a message manager existed at start()
    std::atomic<juce::Thread::ThreadID> messageThread { nullptr };
    std::atomic<bool> pending { false };
    std::atomic<bool> programPending { false };
    std::atomic<int> holds { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXHostNotifier)
};
