/*
 * Checks the editor's fixed layout and its first refresh. A table of children, indexed by z-order
 * constants, gives each child's expected type, bounds and visibility under default parameters. The
 * other tests set parameters through the host before opening a Session's editor. They then compare
 * the constructed state with the state after one or more timer ticks. Further checks cover slider
 * ranges and colours, the shared look-and-feel installed as the default, the visibility rules for
 * strong, morph and freeze, the first values drawn from the parameters, and the size the processor
 * keeps between openings.
 */
#include "EditorTestHelpers.h"

using namespace vxtest;

namespace
{
// Lets a table row name a child's expected class as a plain function pointer. A null component
// fails the check too, since dynamic_cast of null gives null.
template <typename Type>
bool is (juce::Component* c) { return dynamic_cast<Type*> (c) != nullptr; }

// One expected child of the editor.
struct ChildRow
{
    // Index of the child in the editor's child list, which is its z-order.
    int z;
    const char* what;
    // Type check, one of the is<> instances.
    bool (*hasType) (juce::Component*);
    juce::Rectangle<int> bounds;
    bool visibleByDefault; // default parameters: morph off, normal mode
};

// Rows are in z-order. The Sweep and Gain sliders share one rectangle, and the lower shape starts
// 2 pixels below the upper one's bottom edge (74 + 94 = 168, lower at 170).
const ChildRow childRows[] = {
    { background,     "background",      is<vxGUIRorazaBG>,             { 0, 0, 700, 346 },    true },
    { eagle,          "logo area",       is<vxGUIEagle>,                { 292, 20, 123, 40 },  true },
    { shapeWaveform,  "upper shape",     is<vxGUIWaveform>,             { 25, 74, 650, 94 },   true },
    { shape2Waveform, "lower shape",     is<vxGUIWaveform>,             { 25, 170, 650, 94 },  false },
    { sweepArrow,     "sweep arrow",     is<vxGUIArrowHorizontalRight>, { 282, 159, 135, 20 }, true },
    { morphDisplay,   "morph star",      is<vxGUIMorph>,                { 562, 119, 100, 100 }, false },
    { power,          "power",           is<vxGUIRorazaPowerButton>,    { 28, 25, 46, 34 },    true },
    { inputLeft,      "input left",      is<vxGUIRorazaInputSelectL>,   { 107, 32, 28, 22 },   true },
    { inputRight,     "input right",     is<vxGUIRorazaInputSelectR>,   { 147, 32, 28, 22 },   true },
    { stereo,         "stereo",          is<vxGUIRorazaStereoSelect>,   { 136, 37, 10, 13 },   true },
    { morph,          "morph",           is<vxGUIRorazaMorphButton>,    { 584, 303, 46, 25 },  true },
    { freeze,         "freeze",          is<vxGUIRorazaFreezeButton>,   { 629, 303, 46, 25 },  false },
    { normal,         "normal",          is<vxGUIRorazaNormalButton>,   { 86, 303, 46, 25 },   true },
    { strong,         "strong",          is<vxGUIRorazaStrongButton>,   { 132, 303, 46, 25 },  true },
    { gainLabel,      "gain caption",    is<vxGUIRorazaGainLabel>,      { 224, 263, 54, 15 },  true },
    { shapeSlider,    "Shape slider",    is<juce::Slider>,              { 24, 279, 88, 15 },   true },
    { depthSlider,    "Depth slider",    is<juce::Slider>,              { 124, 279, 88, 15 },  true },
    { sweepSlider,    "Sweep slider",    is<juce::Slider>,              { 223, 279, 88, 15 },  true },
    { gainSlider,     "Gain slider",     is<juce::Slider>,              { 223, 279, 88, 15 },  false },
    { shape2Slider,   "Shape 2 slider",  is<juce::Slider>,              { 386, 279, 88, 15 },  false },
    { speedSlider,    "Speed slider",    is<juce::Slider>,              { 486, 279, 88, 15 },  false },
    { positionSlider, "Position slider", is<juce::Slider>,              { 584, 279, 88, 15 },  false },
    { infoPanel,      "info panel",      is<vxGUIRorazaInfo>,           { 23, 82, 655, 172 },  false },
    { pluginVersion,  "version label",   is<vxGUIPluginVersion>,        { 366, 221, 70, 20 },  false },
    { inputMeter,     "input meter",     is<vxGUIVU>,                   { 485, 28, 64, 20 },   true },
    { outputMeter,    "output meter",    is<vxGUIVU>,                   { 600, 28, 64, 20 },   true },
};
}

TEST (EditorLayout, ChildrenInZOrderWithBoundsAndVisibility)
{
    Session s;
    auto& editor = s.open();

    // A mismatched count would make the index lookups below read the wrong child or none, so this
    // stops the test.
    ASSERT_EQ (editor.getNumChildComponents(), (int) numChildren);
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 700, 346));

    for (const auto& row : childRows)
    {
        auto* c = editor.getChildComponent (row.z);
        SCOPED_TRACE (row.what);
        // An ASSERT, because c is dereferenced next.
        ASSERT_TRUE (row.hasType (c));
        EXPECT_EQ (c->getBounds(), row.bounds);
        EXPECT_EQ (c->isVisible(), row.visibleByDefault);
    }

    // The gain caption is visible by default but disabled.
    EXPECT_FALSE (editor.getChildComponent (gainLabel)->isEnabled());
}

TEST (EditorLayout, ConstructionAndRefreshChangeNothingAndTellTheHostNothing)
{
    Session s;
    s.hostSets (vxparams::sweep, 0.123f);
    s.hostSets (vxparams::gain, 0.9f);
    s.hostSets (vxparams::morphOnOff, 1.0f);

    float before[vxparams::numParameters];
    for (int i = 0; i < vxparams::numParameters; ++i)
        before[i] = s.value (i);

    s.open (true);
    s.tick();
    s.tick();

    // Nothing cleared the log after the host's own settings, so those settings are not logged. Any
    // entry here would therefore come from building or refreshing the editor.
    EXPECT_EQ (s.host.take(), "");

    for (int i = 0; i < vxparams::numParameters; ++i)
        EXPECT_EQ (s.value (i), before[i]) << "parameter " << i;
}

TEST (EditorLayout, TimerRefreshesEveryFiftyMilliseconds)
{
    Session s;
    auto& editor = s.open (true);
    EXPECT_TRUE (editor.isTimerRunning());
    EXPECT_EQ (editor.getTimerInterval(), 50);
}

TEST (EditorLayout, SlidersAreBarsWithTheirRangesSuffixesAndColours)
{
    struct Row { int z; const char* name; double minimum, maximum, interval; const char* suffix; };
    const Row rows[] = {
        { shapeSlider,    "Shape",    0, 100, 1,   "" },
        { depthSlider,    "Depth",    0, 100, 0.1, " %" },
        { sweepSlider,    "Sweep",    0, 100, 0.1, " %" },
        { gainSlider,     "Gain",     -6, 3,  0.1, " db" },
        { shape2Slider,   "Shape 2",  0, 100, 1,   "" },
        { speedSlider,    "Speed",    0, 100, 0.1, " %" },
        { positionSlider, "Position", 0, 100, 0.1, " %" },
    };

    Session s;
    s.open();

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto& slider = s.slider (row.z);
        EXPECT_EQ (slider.getName(), row.name);
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearBar);
        EXPECT_EQ (slider.getMinimum(), row.minimum);
        EXPECT_EQ (slider.getMaximum(), row.maximum);
        EXPECT_EQ (slider.getInterval(), row.interval);
        EXPECT_EQ (slider.getTextValueSuffix(), row.suffix);
        // Every slider carries the same four colours, set per slider and different from the shared
        // look's colours checked in the next test.
        EXPECT_EQ (slider.findColour (juce::Slider::backgroundColourId).getARGB(), 0x73aabbbbu);
        EXPECT_EQ (slider.findColour (juce::Slider::thumbColourId).getARGB(), 0x33ccccccu);
        EXPECT_EQ (slider.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0x00ccccccu);
        EXPECT_EQ (slider.findColour (juce::Slider::textBoxTextColourId).getARGB(), 0xff394a4fu);
    }
}

TEST (EditorLayout, SharedLookIsTheDefaultWithItsFourColours)
{
    Session s;
    s.open();

    auto* shared = VXShinyLook::getSharedIfCreated();
    ASSERT_NE (shared, nullptr);
    // The shared look is installed as the process-wide default, not only set on the editor.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
    EXPECT_NE (dynamic_cast<juce::LookAndFeel_V1*> (shared), nullptr);
    EXPECT_EQ (shared->findColour (juce::Slider::backgroundColourId).getARGB(), 0x33bcbec1u);
    EXPECT_EQ (shared->findColour (juce::Slider::thumbColourId).getARGB(), 0x00000000u);
    EXPECT_EQ (shared->findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0x00000000u);
    EXPECT_EQ (shared->findColour (juce::Slider::textBoxTextColourId).getARGB(), 0x70000000u);

    // Every editor installs it again, also after someone else took the default.
    juce::LookAndFeel_V4 other;
    // Another look becomes the default. Opening a new editor must put the shared look back, and
    // the same object is reused rather than created again.
    juce::LookAndFeel::setDefaultLookAndFeel (&other);
    s.open();
    EXPECT_EQ (VXShinyLook::getSharedIfCreated(), shared);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
}

TEST (EditorLayout, VersionLabelReadsTheRelease)
{
    Session s;
    s.open();
    auto& version = s.child<vxGUIPluginVersion> (pluginVersion);
    ASSERT_GT (version.getNumChildComponents(), 0);
    // The version component holds its text in its first child, a Label.
    auto* label = dynamic_cast<juce::Label*> (version.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "R1.3.0");
}

TEST (EditorLayout, SweepAndGainShareOnePlaceByStrongMode)
{
    // Construction tests p13 against 1, the refresh against 0.
    struct Row { float p13; bool sweepAtStart, gainAtStart, sweepAfterTick, gainAfterTick; };
    // Worked case: with p13 = 0.5, construction shows Sweep because 0.5 is not 1, but after a tick
    // Gain shows because 0.5 is not 0.
    const Row rows[] = {
        { 0.0f, true,  false, true,  false },
        { 1.0f, false, true,  false, true },
        { 0.5f, true,  false, false, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("p13 = " + std::to_string (row.p13));
        Session s;
        s.hostSets (vxparams::strongOnOff, row.p13);
        s.open();
        EXPECT_EQ (s.visible (sweepSlider), row.sweepAtStart);
        EXPECT_EQ (s.visible (gainSlider), row.gainAtStart);
        // The gain caption's button value carries p13 unchanged, 0.5 included.
        EXPECT_EQ (s.buttonValue (gainLabel), row.p13);
        s.tick();
        EXPECT_EQ (s.visible (sweepSlider), row.sweepAfterTick);
        EXPECT_EQ (s.visible (gainSlider), row.gainAfterTick);
    }
}

TEST (EditorLayout, MorphControlsFollowMorphAndFreeze)
{
    struct Row { float morph, freeze; bool morphGroup, position; };
    const Row rows[] = {
        { 0.0f, 0.0f, false, false },
        { 0.0f, 1.0f, false, false },
        { 1.0f, 0.0f, true,  false },
        { 1.0f, 1.0f, true,  true },
        { 0.5f, 1.0f, false, false }, // on only at exactly 1
    };
    // These children show only while morph is exactly 1. The Position slider additionally needs
    // freeze at 1.
    const int morphGroup[] = { shape2Slider, freeze, shape2Waveform, speedSlider, morphDisplay };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("morph " + std::to_string (row.morph) + ", freeze " + std::to_string (row.freeze));
        Session s;
        s.hostSets (vxparams::morphOnOff, row.morph);
        s.hostSets (vxparams::freezeOnOff, row.freeze);
        s.open();

        // Pass 0 checks the constructed editor. The comma in the step ticks once before pass 1.
        for (int pass = 0; pass < 2; ++pass, s.tick())
        {
            for (int z : morphGroup)
                EXPECT_EQ (s.visible (z), row.morphGroup) << "child " << z << ", pass " << pass;

            EXPECT_EQ (s.visible (positionSlider), row.position) << "pass " << pass;
            EXPECT_FALSE (s.visible (infoPanel));
            EXPECT_FALSE (s.visible (pluginVersion));
        }
    }
}

TEST (EditorLayout, FirstValuesComeFromTheParameters)
{
    struct Row { float p0, p1, p2, p3, p14; int height, lines, lines2; double gainDb; };
    // Gain maps linearly onto -6..3 dB as -6 + 9 * p14, so 0 gives -6, 1 gives 3 and 2/3 gives 0.
    // Height and line counts are linear as well: 0.5 lands on 37 of 75 (rounded down) and on 54,
    // halfway between 4 and 104.
    const Row rows[] = {
        { 1.0f, 0.0f, 1.0f, 0.0f, 0.0f,        75, 4,   104, -6.0 },
        { 0.0f, 1.0f, 0.0f, 1.0f, 1.0f,        0,  104, 4,   3.0 },
        { 0.5f, 0.5f, 0.5f, 0.5f, 2.0f / 3.0f, 37, 54,  54,  0.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("Depth " + std::to_string (row.p0) + ", Shape " + std::to_string (row.p1));
        Session s;
        using namespace vxparams;
        s.hostSets (imageDepth, row.p0);
        s.hostSets (shape, row.p1);
        s.hostSets (shape2, row.p2);
        s.hostSets (sweep, row.p3);
        s.hostSets (gain, row.p14);
        s.open();

        // Constructed, then refreshed: both must show the same.
        for (int pass = 0; pass < 2; ++pass, s.tick())
        {
            EXPECT_NEAR (s.slider (gainSlider).getValue(), row.gainDb, 1e-9);
            // Depth and Sweep show the 0..1 parameter times 100. The tolerance covers the
            // float-to-double conversion.
            EXPECT_NEAR (s.slider (depthSlider).getValue(), row.p0 * 100.0, 1e-4);
            EXPECT_NEAR (s.slider (sweepSlider).getValue(), row.p3 * 100.0, 1e-4);
            // The drawn waveforms are compared with reference shapes built from the row's height
            // and line counts.
            EXPECT_TRUE (looksLike (s.child<vxGUIWaveform> (shapeWaveform), *waveform (row.height, row.lines)));
            EXPECT_TRUE (looksLike (s.child<vxGUIWaveform> (shape2Waveform), *waveform (row.height, row.lines2)));
            // The arrow is compared with the reference built from Sweep.
            EXPECT_TRUE (looksLike (s.child<vxGUIArrowHorizontalRight> (sweepArrow), *arrow (row.p3)));
        }
    }
}

TEST (EditorLayout, SizeIsKeptByTheProcessorAcrossOpenings)
{
    Session s;
    // Resizing writes the new size into the processor.
    s.open().setSize (640, 300);
    EXPECT_EQ (s.processor->editorWidth, 640);
    EXPECT_EQ (s.processor->editorHeight, 300);

    // A fresh editor from the same processor takes the stored size.
    auto& reopened = s.open();
    EXPECT_EQ (reopened.getWidth(), 640);
    EXPECT_EQ (reopened.getHeight(), 300);
    // Children keep fixed positions whatever the editor's size.
    EXPECT_EQ (reopened.getChildComponent (power)->getBounds(), juce::Rectangle<int> (28, 25, 46, 34));
}
