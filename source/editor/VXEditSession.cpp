/*
 * Records edits made in the window as undo steps, each a pair of before and after snapshots, and
 * keeps the two A/B sets. Both paths reach the processor through apply(). beginEdit and endEdit
 * nest by a depth counter. Only the outermost pair takes snapshots, and only if something changed
 * does it push one EditStep into the UndoManager. Recalling or copying a set runs through edit()
 * itself, so it can be undone like a slider move.
 */
#include "VXEditSession.h"
#include "VXPluginAudioProcessor.h"

#include <cstring>
#include <utility>

namespace
{
    /** One undo step: the processor's state before and after an edit. The
        edit itself has already happened when the step is recorded, so the
        first perform() does nothing. */
    class EditStep : public juce::UndoableAction
    {
    public:
        EditStep (VXPluginAudioProcessor& p, const VXEditSnapshot& b, const VXEditSnapshot& a)
            : processor (p), before (b), after (a) {}

        bool perform() override
        {
            // std::exchange clears the flag and returns its old value, so only the first call,
            // made by history.perform when the step is recorded, skips applying.
            if (std::exchange (firstTime, false))
                return true;

            VXEditSession::apply (processor, after, true);
            return true;
        }

        bool undo() override
        {
            VXEditSession::apply (processor, before, true);
            return true;
        }

    private:
        VXPluginAudioProcessor& processor;
        const VXEditSnapshot before, after;
        bool firstTime = true;
    };
}

//==============================================================================
bool VXEditSnapshot::operator== (const VXEditSnapshot& other) const noexcept
{
    // memcmp compares the whole array byte by byte, so a NaN equals an identical NaN and 0.0f
    // differs from -0.0f.
    return program == other.program && std::memcmp (values.data(), other.values.data(), sizeof (values)) == 0;
}

VXEditSnapshot VXEditSnapshot::of (VXPluginAudioProcessor& processor)
{
    VXEditSnapshot s;
    s.program = processor.getCurrentProgram();

    for (int i = 0; i < vxparams::numParameters; ++i)
        s.values[(size_t) i] = processor.getLiveValue (i);

    return s;
}

//==============================================================================
VXEditSession::VXEditSession (VXPluginAudioProcessor& processorToEdit)
    : processor (processorToEdit)
{
}

void VXEditSession::beginEdit (const juce::String& name)
{
    // Post-increment: the name and the before-snapshot are taken only when the depth goes from 0
    // to 1, so nested begins keep the outer edit's name and state.
    if (editDepth++ == 0)
    {
        editName = name;
        before = VXEditSnapshot::of (processor);
    }
}

void VXEditSession::endEdit()
{
    // An endEdit with no open edit does nothing, so the counter never goes below zero.
    if (editDepth == 0 || --editDepth > 0)
        return;

    const auto after = VXEditSnapshot::of (processor);

    if (after != before)
    {
        // Each recorded edit starts its own transaction, so it becomes a separate undo step
        // instead of joining the previous one.
        history.beginNewTransaction (editName);
        history.perform (new EditStep (processor, before, after), editName);
    }
}

void VXEditSession::edit (const juce::String& name, const std::function<void()>& fn)
{
    beginEdit (name);
    fn();
    endEdit();
}

bool VXEditSession::undo()
{
    // Refused while an edit is open, because that edit's before-snapshot would no longer match the
    // processor after an undo.
    return ! isEditing() && history.undo();
}

bool VXEditSession::redo()
{
    return ! isEditing() && history.redo();
}

//==============================================================================
void VXEditSession::apply (VXPluginAudioProcessor& p, const VXEditSnapshot& target, bool includingProgram)
{
    if (includingProgram && p.getCurrentProgram() != target.program)
        p.setCurrentProgram (target.program);

    const auto& parameters = p.getParameters();

    for (int i = 0; i < vxparams::numParameters && i < parameters.size(); ++i)
    {
        const float value = target.values[(size_t) i];
        const float live = p.getLiveValue (i);

        // Compared bit for bit, like the snapshots, so values that already match send no gesture
        // to the host.
        if (std::memcmp (&value, &live, sizeof (float)) == 0)
            continue;

        parameters[i]->beginChangeGesture();
        parameters[i]->setValueNotifyingHost (value);
        parameters[i]->endChangeGesture();
    }
}

//==============================================================================
VXEditSnapshot VXEditSession::getSet (int set) const
{
    // set & 1 keeps the index within 0..1 for any int. The active set is read live, because its
    // stored copy may be stale.
    if (set == activeSet || ! stored[(size_t) (set & 1)])
        return VXEditSnapshot::of (processor);

    return sets[(size_t) (set & 1)];
}

void VXEditSession::chooseSet (int set)
{
    if ((set != 0 && set != 1) || set == activeSet)
        return;

    // Example: A is active and B is chosen for the first time. The live state is stored as A and B
    // is copied from it, so the recall changes nothing and endEdit records no step.
    sets[(size_t) activeSet] = VXEditSnapshot::of (processor);
    stored[(size_t) activeSet] = true;
    activeSet = set;

    if (! stored[(size_t) set])
    {
        sets[(size_t) set] = sets[(size_t) (1 - set)];
        stored[(size_t) set] = true;
    }

    const auto target = sets[(size_t) set];
    edit (set == 0 ? "Recall A" : "Recall B", [&] { apply (processor, target, true); });
}

void VXEditSession::copyAToB()
{
    // getSet(0) gives the live state while A is active, so the copy takes A as it stands now.
    const auto a = getSet (0);
    sets[1] = a;
    stored[1] = true;

    // While A is active, the copy only replaces the stored B: nothing is applied and no undo step
    // is recorded.
    if (activeSet == 1)
        edit ("Copy A to B", [&] { apply (processor, a, true); });
}
