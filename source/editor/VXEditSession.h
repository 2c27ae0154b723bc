#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "VXParameterTable.h"

#include <array>
#include <functional>

class VXPluginAudioProcessor;

/**
    What the window remembers of a user's editing, kept by the processor so
    that it outlives a closed window: the undo history of edits made in the
    window and the two A/B sets.

    An edit is a pair of snapshots (the current program and the sixteen live
    values) taken before and after it. Undoing or redoing one brings the
    processor back to a snapshot: the program through setCurrentProgram, as a
    host's program change, then every value that still differs, bit for bit,
    through its parameter object inside a begin/end change gesture, so that
    the host records and shows it. Values the host sets are never recorded.

    Message thread only.
*/
struct VXEditSnapshot
{
    int program = 0;
    std::array<float, vxparams::numParameters> values {};

    /** Bit for bit, so that a NaN or a negative zero counts. */
    bool operator== (const VXEditSnapshot& other) const noexcept;
    bool operator!= (const VXEditSnapshot& other) const noexcept { return ! operator== (other); }

    static VXEditSnapshot of (VXPluginAudioProcessor&);
};

class VXEditSession
{
public:
    explicit VXEditSession (VXPluginAudioProcessor& processorToEdit);

    //==============================================================================
    /** Opens an edit; edits nest, and only the outermost one is recorded. */
    void beginEdit (const juce::String& name);

    /** Closes an edit: when the outermost one changed anything, it becomes one
        undo step. */
    void endEdit();

    /** Runs fn as one edit. */
    void edit (const juce::String& name, const std::function<void()>& fn);

    bool isEditing() const noexcept { return editDepth > 0; }

    bool undo();
    bool redo();
    bool canUndo() const  { return history.canUndo(); }
    bool canRedo() const  { return history.canRedo(); }
    juce::String getUndoDescription() const { return history.getUndoDescription(); }
    juce::String getRedoDescription() const { return history.getRedoDescription(); }

    //==============================================================================
    /** The A/B sets: 0 is A, 1 is B. A set is a program and the live values
        over it, so that each set shows its own program. */
    int getActiveSet() const noexcept { return activeSet; }

    /** Keeps the current program and the live values as the active set and
        recalls the other one (a set never stored yet starts as a copy of the
        active one), as one undoable edit. Choosing the active set does
        nothing. */
    void chooseSet (int set);

    /** Copies A to B. While B is active, B is recalled from the copy. */
    void copyAToB();

    /** A stored set (for tests): the program and live values now for the
        active one. */
    VXEditSnapshot getSet (int set) const;

    //==============================================================================
    /** Brings the processor to the snapshot's program and values, telling the
        host of each value through its parameter object inside a gesture. */
    static void apply (VXPluginAudioProcessor&, const VXEditSnapshot&, bool includingProgram);

private:
    VXPluginAudioProcessor& processor;
    juce::UndoManager history;
    int editDepth = 0;
    juce::String editName;
    VXEditSnapshot before;

    std::array<VXEditSnapshot, 2> sets {};
    std::array<bool, 2> stored { false, false };
    int activeSet = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXEditSession)
};
