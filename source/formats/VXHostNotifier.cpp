/*
 * Tells the host, on the message thread, the parameter values it does not yet know. Any thread
 * records work as atomic flags, and flush() sends it, either at once on the message thread or from
 * a 30 ms timer. For each parameter the bits the host last knew are kept, so unchanged values are
 * not sent again. After a state read, a guard drops the host's echoes of its values from before
 * the read. It ends once a telling has been followed by a processing call, or by 100 ms on the
 * timer. Nothing is told before start(), and nothing while hold() is in force.
 */
#include "VXHostNotifier.h"

#include <cstring>

namespace
{
    constexpr int pollIntervalMs = 30;
}

VXHostNotifier::VXHostNotifier (juce::AudioProcessor& processorToNotify)
    : processor (processorToNotify)
{
}

void VXHostNotifier::start()
{
    // What happened while the processor was being built (its first program,
    // the factory bank) is no news: only the values are told, all of them.
    programPending.store (false, std::memory_order_relaxed);
    started.store (true, std::memory_order_release);
    pending.store (true, std::memory_order_release);

    // Without a message manager (a command-line tool, a unit test) nothing
    // is deferred: valuesSet() tells at once.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
    {
        // When start() runs on another thread, messageThread stays unset until the first timer
        // callback, and valuesSet() waits for the timer until then.
        if (mm->isThisTheMessageThread())
            messageThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_release);

        deferring.store (true, std::memory_order_release);
        startTimer (pollIntervalMs);
    }
}

VXHostNotifier::~VXHostNotifier()
{
    stopTimer();
}

std::uint32_t VXHostNotifier::bitsOf (float x) noexcept
{
    std::uint32_t bits;
    // Comparing bit patterns tells 0.0 from -0.0 and treats an unchanged NaN as unchanged.
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

bool VXHostNotifier::isMessageThread() const noexcept
{
    return ! deferring.load (std::memory_order_acquire)
        || juce::Thread::getCurrentThreadId() == messageThread.load (std::memory_order_acquire);
}

void VXHostNotifier::stateReadBegins (const std::array<float, vxparams::numParameters>& liveBefore) noexcept
{
    // For a parameter the host never set or was told, its live value before the read is taken as
    // what the host knew.
    for (size_t i = 0; i < liveBefore.size(); ++i)
        hostKnewBefore[i].store (hostKnowsAnything[i].load (std::memory_order_relaxed) ? hostKnows[i].load (std::memory_order_relaxed)
                                                                                       : bitsOf (liveBefore[i]),
                                 std::memory_order_relaxed);
}

void VXHostNotifier::valuesSet (bool fromStateRead) noexcept
{
    programPending.store (true, std::memory_order_relaxed);
    pending.store (true, std::memory_order_release);

    if (fromStateRead)
    {
        std::uint32_t changed = 0;
        const auto& parameters = processor.getParameters();

        // One bit per parameter in a 32-bit mask, so numParameters must stay at 32 or below.
        for (int i = 0; i < vxparams::numParameters && i < parameters.size(); ++i)
            if (bitsOf (parameters[i]->getValue()) != hostKnewBefore[(size_t) i].load (std::memory_order_relaxed))
                changed |= 1u << i;

        // The guard then lasts until the next flush, even if an earlier telling had already
        // happened.
        toldSinceGuard.store (false, std::memory_order_relaxed);
        guarded.store (changed, std::memory_order_relaxed);
        guarding.store (changed != 0, std::memory_order_release);
    }

    if (started.load (std::memory_order_acquire) && isMessageThread())
        flush();
}

void VXHostNotifier::programRenamed() noexcept
{
    programPending.store (true, std::memory_order_relaxed);
    pending.store (true, std::memory_order_release);

    if (started.load (std::memory_order_acquire) && isMessageThread())
        flush();
}

void VXHostNotifier::tellEverything() noexcept
{
    for (auto& known : hostKnowsAnything)
        known.store (false, std::memory_order_relaxed);

    pending.store (true, std::memory_order_release);
}

bool VXHostNotifier::hostSets (int index, float value, float liveValue) noexcept
{
    // An index out of range is taken without any check.
    if (index < 0 || index >= vxparams::numParameters)
        return true;

    hostKnows[(size_t) index].store (bitsOf (value), std::memory_order_relaxed);
    hostKnowsAnything[(size_t) index].store (true, std::memory_order_relaxed);

    // Example: a read moves parameter 3 from 0.2 to 0.7. If the host then sends 0.2, it is dropped
    // and the host is told 0.7 again. If it sends 0.5, that is taken and bit 3 is cleared, so
    // every later value passes.
    if (guarding.load (std::memory_order_acquire)
        && (guarded.load (std::memory_order_relaxed) & (1u << index)) != 0
        && bitsOf (value) != bitsOf (liveValue))
    {
        if (bitsOf (value) == hostKnewBefore[(size_t) index].load (std::memory_order_relaxed))
        {
            // The host's value from before the state read: keep the read one
            // and tell the host again.
            pending.store (true, std::memory_order_release);
            return false;
        }

        guarded.fetch_and (~(1u << index), std::memory_order_relaxed);
    }

    return true;
}

void VXHostNotifier::hostWasTold (int index, float value) noexcept
{
    if (index < 0 || index >= vxparams::numParameters)
        return;

    hostKnows[(size_t) index].store (bitsOf (value), std::memory_order_relaxed);
    hostKnowsAnything[(size_t) index].store (true, std::memory_order_relaxed);
}

void VXHostNotifier::hold (bool holding) noexcept
{
    holds.fetch_add (holding ? 1 : -1, std::memory_order_acq_rel);
}

void VXHostNotifier::processingCallEnded() noexcept
{
    // A telling followed by the end of a processing call means the host has had a chance to take
    // the new values, so the guard ends.
    if (guarding.load (std::memory_order_relaxed) && toldSinceGuard.load (std::memory_order_acquire))
        guarding.store (false, std::memory_order_relaxed);
}

void VXHostNotifier::timerCallback()
{
    // The message thread can change (a VST3 host's thread takes over once an
    // editor is attached).
    messageThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_release);

    if (pending.load (std::memory_order_acquire))
        flush();

    // A host that does not process (stopped, or offline) ends the guard by time.
    constexpr juce::uint32 guardAfterTellingMs = 100;

    // Unsigned subtraction keeps the elapsed time right across a wrap of the millisecond counter.
    if (guarding.load (std::memory_order_relaxed) && toldSinceGuard.load (std::memory_order_acquire)
        && juce::Time::getMillisecondCounter() - toldAtMs > guardAfterTellingMs)
        guarding.store (false, std::memory_order_relaxed);
}

void VXHostNotifier::flush()
{
    // While held, pending stays set, so the next timer callback or call tries again. The exchange
    // lets only one flush act on a pending request.
    if (! started.load (std::memory_order_acquire) || holds.load (std::memory_order_acquire) > 0
        || ! pending.exchange (false, std::memory_order_acq_rel))
        return;

    if (onMessageThread)
        onMessageThread();

    const bool programChanged = programPending.exchange (false, std::memory_order_relaxed);
    const auto& parameters = processor.getParameters();

    // VST 2.4 hosts read the values themselves after the display update;
    // automation messages would be recorded as if the user had moved them.
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_VST)
    {
        for (int i = 0; i < vxparams::numParameters && i < parameters.size(); ++i)
        {
            const float value = parameters[i]->getValue();
            const auto bits = bitsOf (value);

            // tellEverything() clears hostKnowsAnything, so after it every parameter is sent.
            if (hostKnowsAnything[(size_t) i].load (std::memory_order_relaxed)
                && hostKnows[(size_t) i].load (std::memory_order_relaxed) == bits)
                continue;

            // The value is recorded before it is sent, so a host answer with the same bits is not
            // told back.
            hostKnows[(size_t) i].store (bits, std::memory_order_relaxed);
            hostKnowsAnything[(size_t) i].store (true, std::memory_order_relaxed);
            parameters[i]->sendValueChangedMessageToListeners (value);
        }
    }

    if (programChanged)
        processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));

    // These mark the telling that processingCallEnded() and the timer wait for to end the guard.
    toldAtMs = juce::Time::getMillisecondCounter();
    toldSinceGuard.store (true, std::memory_order_release);
}
