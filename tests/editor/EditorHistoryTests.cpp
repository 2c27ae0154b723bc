// Undo and redo of the edits made in the window, and the A/B compare sets.

#include "EditorTestHelpers.h"
#include "editor/VXEditSession.h"

#include <cstring>

using namespace vxtest;

/** For failure messages: the program and the values. */
static void PrintTo (const VXEditSnapshot& s, std::ostream* os)
{
    *os << "program " << s.program << ", values";

    // Prints every parameter value in index order, so a failed snapshot comparison shows which
    // value drifted.
    for (float v : s.values)
        *os << " " << v;
}

namespace
{
// Captures the processor's current program and all its parameter values as one comparable
// snapshot.
VXEditSnapshot now (Session& s) { return VXEditSnapshot::of (*s.processor); }

/** A user's drag: press, moves, release. */
void drag (Session& s, int z, std::initializer_list<double> values)
{
    auto& slider = s.slider (z);
    // The start and end calls bracket the setValue moves, so the whole drag should count as a
    // single undo step rather than one step per value.
    s.editor->sliderDragStarted (&slider);

    for (double v : values)
        slider.setValue (v, juce::sendNotificationSync);

    s.editor->sliderDragEnded (&slider);
}
}

TEST (EditHistory, EachEditIsOneStepThatUndoesAndRedoesBitForBit)
{
    // Each kind of edit the window offers. Some touch several parameters or the program, so one
    // undo must restore all of them together.
    enum What { dragDepth, clickStrong, clickMorph, chooseProgram, recallB, typeGain };
    struct Row { const char* what; What edit; };
    const Row rows[] = {
        { "a drag of Depth through three values", dragDepth },
        { "strong mode (three parameters)", clickStrong },
        { "morph on", clickMorph },
        { "a program from the bar", chooseProgram },
        { "recalling B", recallB },
        { "a typed gain", typeGain },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        Session s;
        // Program 3 and program 0 get different, many-digit values. A program change then visibly
        // alters the state, and any rounding on undo would show as a mismatch.
        s.processor->setCurrentProgram (3);
        s.hostSets (vxparams::sweep, 0.1234567f);
        s.processor->setCurrentProgram (0);
        s.hostSets (vxparams::imageDepth, 0.3333333f);
        s.hostSets (vxparams::gain, 0.7777777f);
        auto& editor = s.open();
        auto& session = editor.getEditSession();

        // Recalling B only changes anything if B differs from A. So B first gets its own Shape,
        // and then A is made active again.
        if (row.edit == recallB)
        {
            session.chooseSet (1);
            s.userSets (shapeSlider, 12.0);
            session.chooseSet (0);
        }

        const auto before = now (s);
        // The recallB setup may already have left history, so the expected undo state after one
        // undo is taken from here instead of being assumed empty.
        const bool hadHistory = session.canUndo();

        switch (row.edit)
        {
            case dragDepth:     drag (s, depthSlider, { 40.0, 61.5, 72.3 }); break;
            case clickStrong:   s.click (strong); break;
            case clickMorph:    s.click (morph); break;
            case chooseProgram: editor.getProgramBar().chooseProgram (3); break;
            case recallB:       session.chooseSet (1); break;
            case typeGain:      s.userSets (gainSlider, 1.5); break;
        }

        const auto after = now (s);
        // Guards against an edit that changed nothing, which would make the undo checks pass
        // trivially.
        ASSERT_NE (after, before);
        ASSERT_TRUE (session.canUndo());

        // Empties the host log so that only what undo reports is checked below.
        s.host.take();
        ASSERT_TRUE (session.undo());
        EXPECT_EQ (now (s), before) << "undo restores every value and the program";
        EXPECT_EQ (session.canUndo(), hadHistory) << "the edit was one step";

        // The host is told every value that came back.
        const auto told = " " + s.host.take() + " ";

        // Only parameters the edit changed are expected in the log. The padding spaces around told
        // and around each entry keep, for example, "1=" from matching inside "11=".
        for (int i = 0; i < vxparams::numParameters; ++i)
        {
            if (before.values[(size_t) i] != after.values[(size_t) i])
            {
                EXPECT_TRUE (told.contains (" " + juce::String (i) + "=" + HostLog::valueText (before.values[(size_t) i]) + " "))
                    << "parameter " << i << " in" << told;
            }
        }

        ASSERT_TRUE (session.redo());
        EXPECT_EQ (now (s), after);
        // Redoing the single step leaves nothing further to redo.
        EXPECT_FALSE (session.canRedo());
    }
}

TEST (EditHistory, HostChangesAreNotRecordedAndUndoTellsTheHostInGestures)
{
    Session s;
    auto& editor = s.open();
    auto& session = editor.getEditSession();

    s.processor->setCurrentProgram (6);
    s.hostSets (vxparams::sweep, 0.9f);
    // The program change and the value set by the host leave no undo step.
    EXPECT_FALSE (session.canUndo());

    s.userSets (depthSlider, 80.0);
    s.host.take();
    ASSERT_TRUE (session.undo());
    // Only Depth, parameter 0, is restored to its default of 0.5, inside one begin/end pair for
    // that parameter.
    EXPECT_EQ (s.host.take(), "b0 0=0.5 e0");
    // Sweep keeps the host's 0.9 because host changes are not in the history.
    EXPECT_EQ (s.value (vxparams::sweep), 0.9f);
}

TEST (EditHistory, KeysAndButtonsUndoAndRedo)
{
    struct Row { const char* what; bool keys; };
    const Row rows[] = { { "Ctrl+Z and Ctrl+Shift+Z", true }, { "the undo and redo keys", false } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        Session s;
        auto& editor = s.open();
        auto& bar = editor.getEditBar();
        // The button's enabled state follows the history only after a refresh tick.
        s.tick();
        EXPECT_FALSE (bar.getUndoButton().isEnabled());

        s.userSets (shapeSlider, 90.0);
        s.tick();
        EXPECT_TRUE (bar.getUndoButton().isEnabled());

        // JUCE maps this modifier to Ctrl on Windows and Linux and to Cmd on macOS.
        const auto command = juce::ModifierKeys::commandModifier;

        if (row.keys)
            EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('z', command, 0)));
        else
            bar.getUndoButton().triggerClick();

        // Lets the messages queued by the key or click run before the values are read.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        // The slider's 0 to 100 range maps to 0 to 1, so the user's 90 is 0.9 and the undone
        // default of 50 is 0.5.
        EXPECT_EQ (s.value (vxparams::shape), 0.5f);
        EXPECT_EQ (s.slider (shapeSlider).getValue(), 50.0) << "the window follows at once";

        if (row.keys)
            EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('z', command | juce::ModifierKeys::shiftModifier, 0)));
        else
            bar.getRedoButton().triggerClick();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (s.value (vxparams::shape), 0.9f);
    }
}

TEST (CompareAB, RoundTripIsExactAndRecallsAreToldInGestures)
{
    Session s;
    s.hostSets (vxparams::imageDepth, 0.1234567f);
    s.hostSets (vxparams::morphOnOff, 1.0f);
    auto& editor = s.open();
    auto& session = editor.getEditSession();
    const auto a = now (s);

    // The first switch to B creates B from A's current state.
    editor.getEditBar().getBButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (session.getActiveSet(), 1);
    EXPECT_EQ (now (s), a) << "a new B starts as a copy of A";

    s.userSets (depthSlider, 77.7);
    s.click (morph);
    const auto b = now (s);
    s.host.take();

    session.chooseSet (0);
    EXPECT_EQ (now (s), a);
    // Switching back reports only the two parameters that differ, each in its own gesture: 0
    // returns to its host value and 10 (morph) returns to 1.
    EXPECT_EQ (s.host.take(), "b0 0=" + HostLog::valueText (0.1234567f) + " e0 b10 10=1 e10");
    // The A button may only reflect the switch after a refresh. The check therefore accepts either
    // the immediate state or the state after one tick.
    EXPECT_TRUE (editor.getEditBar().getAButton().getToggleState() || (s.tick(), editor.getEditBar().getAButton().getToggleState()));

    session.chooseSet (1);
    EXPECT_EQ (now (s), b);

    // Copying while B is active makes A's values live at once.
    session.copyAToB();
    EXPECT_EQ (now (s), a) << "B is now a copy of A and is live";
    session.chooseSet (0);
    EXPECT_EQ (now (s), a);
    EXPECT_EQ (session.getSet (1), a);
}

TEST (CompareAB, EachSetShowsItsOwnProgram)
{
    Session s;
    // Distinct names let the display text show which program each set holds. The display is the
    // one-based number padded to three digits, so program 3 shows as "004  Three".
    s.processor->changeProgramName (3, "Three");
    s.processor->changeProgramName (5, "Five");
    s.processor->setCurrentProgram (3);
    auto& editor = s.open();
    auto& bar = editor.getProgramBar();
    auto& keys = editor.getEditBar();
    const auto a = now (s);

    // B starts as a copy of A, program included; then B gets a program and
    // a value of its own.
    keys.getBButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (now (s), a);
    bar.chooseProgram (5);
    s.userSets (depthSlider, 91.0);
    const auto b = now (s);

    // expected refers to a and b, which outlive the rows.
    struct Row { const char* what; int set; const VXEditSnapshot& expected; const char* shown; };
    const Row rows[] = {
        { "back to A", 0, a, "004  Three" },
        { "B again", 1, b, "006  Five" },
        { "A again", 0, a, "004  Three" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        s.host.take();
        (row.set == 0 ? keys.getAButton() : keys.getBButton()).triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        EXPECT_EQ (editor.getEditSession().getActiveSet(), row.set);
        EXPECT_EQ (now (s), row.expected) << "the set's program and every value";
        EXPECT_EQ (bar.getDisplay().getButtonText(), juce::String (row.shown));
        // Every switch in the table changes the program, so each switch must notify the host.
        EXPECT_TRUE (s.host.take().contains ("changed")) << "the host hears of the program change";
    }

    // The copy takes A's program along.
    keys.getBButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Copying while B is active also brings A's program, so the display returns to program 3.
    keys.getCopyButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (now (s), a);
    EXPECT_EQ (bar.getDisplay().getButtonText(), juce::String ("004  Three"));
}
