/*
 * Builds the plug-in window: skinned toggles, displays, bar-style value sliders, and the program,
 * edit and analysis strips, all laid out in base coordinates and scaled as a whole by a transform.
 * User input flows one way. A slider or button sends normalized parameter values to the host,
 * inside a gesture and inside an edit of the session. A timer then reads the processor's live
 * values back into every control, so changes from the host and from undo show as well. A slider
 * drag keeps one host gesture and one edit open from sliderDragStarted to sliderDragEnded, tracked
 * per parameter in gestureOpen, and the destructor closes any gesture still open.
 */
#include "VXPluginAudioProcessorEditor.h"
#include "VXEditSession.h"
#include "VXPluginAudioProcessor.h"
#include "VXReadouts.h"
#include "VXShinyLook.h"

#include <cmath>
#include <limits>

namespace
{
    /** int() of the displays: truncation toward zero. A NaN gives 0 and values
        beyond the int range saturate, so parameter values the processor never
        clamps (a host may send anything) cannot make the conversion undefined. */
    int truncateToInt (double x) noexcept
    {
        // NaN is tested first, because every comparison with NaN is false and it would otherwise
        // reach the cast.
        if (std::isnan (x))
            return 0;

        // The comparisons run in double, where the int limits are exact, so 3e9 gives INT_MAX
        // instead of an undefined conversion.
        if (x >= (double) std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();

        if (x <= (double) std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();

        return (int) x;
    }

    /** The zigzag's line count for a shape value in percent: the truncated
        value plus 4, saturated like the truncation itself. */
    int zigzagLines (double percent) noexcept
    {
        const int truncated = truncateToInt (percent);
        // Checked before the addition so the sum cannot overflow. 37.9 % gives 37 + 4 = 41 lines,
        // and INT_MAX - 2 gives INT_MAX.
        return truncated > std::numeric_limits<int>::max() - 4 ? std::numeric_limits<int>::max() : truncated + 4;
    }

    /** The sweep arrow's fraction, 0..1. Parameter values outside that range
        (never clamped by the processor) are held at its ends, NaN at 0, so the
        arrow's pixel length stays a representable int. */
    float arrowFraction (float x) noexcept
    {
        // Comparisons with NaN are false, so the clamp alone would let a NaN through; hence the
        // separate test.
        return std::isnan (x) ? 0.0f : juce::jlimit (0.0f, 1.0f, x);
    }

    /** Sets a slider from a parameter without notifying anyone. A NaN has no
        place on a slider (the bar would be drawn from a NaN position): the
        slider keeps its value. Everything else is clamped and snapped by the
        slider. */
    void showOnSlider (juce::Slider& slider, double v)
    {
        if (! std::isnan (v))
            slider.setValue (v, juce::dontSendNotification);
    }

    /** One undoable edit for as long as it lives. */
    struct ScopedEdit
    {
        // The constructor begins the edit and the destructor ends it, so the pair stays matched
        // even on the early returns in buttonClicked.
        ScopedEdit (VXEditSession& s, const juce::String& name) : session (s) { session.beginEdit (name); }
        ~ScopedEdit() { session.endEdit(); }
        VXEditSession& session;
    };

    constexpr juce::uint32 arrowColour = 0x99394a4f;
    constexpr float arrowThickness = 6.0f;
    // This follows the gain mapping in sliderValueChanged, (dB + 6) / 9, where 0 dB gives 6 / 9.
    constexpr float gainAtZeroDecibels = 2.0f / 3.0f; // 0.6666667f
}

VXPluginAudioProcessorEditor::VXPluginAudioProcessorEditor (VXPluginAudioProcessor* ownerProcessor)
    : AudioProcessorEditor (ownerProcessor),
      owner (*ownerProcessor),
      session (ownerProcessor->getEditSession())
{
    // The shared look becomes the default for every component without its own, so the colour
    // changes below reach every user of that object.
    auto& shinyLook = VXShinyLook::getShared();
    juce::LookAndFeel::setDefaultLookAndFeel (&shinyLook);
    shinyLook.setColour (juce::Slider::backgroundColourId, juce::Colour (0xffbcbec1).withAlpha (0.2f));
    shinyLook.setColour (juce::Slider::thumbColourId, juce::Colour (0x00000000));
    shinyLook.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    shinyLook.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0x70000000));

    versionText = "R1.3.0";

    // All live values are read once into this array, and every first value below comes from it.
    float p[vxparams::numParameters];

    for (int i = 0; i < vxparams::numParameters; ++i)
        p[i] = owner.getLiveValue (i);

    using namespace vxparams;

    background = std::make_unique<vxGUIRorazaBG>();
    addAndMakeVisible (background.get());
    background->setBounds (0, 0, 700, 346);

    eagleButton = std::make_unique<vxGUIEagle>();
    addAndMakeVisible (eagleButton.get());
    eagleButton->setBounds (292, 20, 123, 40);
    eagleButton->addListener (this);

    shapeWaveform = std::make_unique<vxGUIWaveform>();
    addAndMakeVisible (shapeWaveform.get());
    shapeWaveform->setBounds (25, 74, 650, 94);
    // Depth 0..1 becomes a zigzag height of 0..75 px, truncated; 0.5 gives 37.
    shapeWaveform->setHeight (truncateToInt (p[imageDepth] * 75.0f));
    // Shape is taken as a percent: 0.25 gives 25 + 4 = 29 lines.
    shapeWaveform->setLines (zigzagLines (p[shape] * 100.0f));

    shape2Waveform = std::make_unique<vxGUIWaveform>();
    // Added hidden; applyMorphVisibility shows it while morph is on.
    addChildComponent (shape2Waveform.get());
    shape2Waveform->setBounds (25, 170, 650, 94);
    shape2Waveform->setHeight (truncateToInt (p[imageDepth] * 75.0f));
    shape2Waveform->setLines (zigzagLines (p[shape2] * 100.0f));

    sweepArrow = std::make_unique<vxGUIArrowHorizontalRight>();
    addAndMakeVisible (sweepArrow.get());
    sweepArrow->setBounds (282, 159, 135, 20);
    sweepArrow->setArrow ((int) arrowColour, arrowThickness);
    sweepArrow->setValue (arrowFraction (p[sweep]));

    morphDisplay = std::make_unique<vxGUIMorph>();
    addChildComponent (morphDisplay.get());
    morphDisplay->setBounds (562, 119, 100, 100);
    // Position as a whole percent: 0.427 gives 42.
    morphDisplay->setMorph (truncateToInt (p[position] * 100.0f));

    // Adds a toggle, shown or hidden, listens to it and sets its first value without notifying.
    // Normal and Strong do not toggle on a click; buttonClicked sets the clicked one to 1 instead.
    const auto addToggle = [this] (vxGUISkinnedToggle& button, bool visible, juce::Rectangle<int> bounds,
                                   float firstValue, bool clickingToggles)
    {
        if (visible)
            addAndMakeVisible (button);
        else
            addChildComponent (button);

        button.setBounds (bounds);
        button.addListener (this);
        button.setValue ((double) firstValue, false);

        if (clickingToggles)
            button.setClickingTogglesState (true);
    };

    powerButton = std::make_unique<vxGUIRorazaPowerButton>();
    addToggle (*powerButton, true, { 28, 25, 46, 34 }, p[onOff], true);
    inputLeftButton = std::make_unique<vxGUIRorazaInputSelectL>();
    addToggle (*inputLeftButton, true, { 107, 32, 28, 22 }, p[leftOnOff], true);
    inputRightButton = std::make_unique<vxGUIRorazaInputSelectR>();
    addToggle (*inputRightButton, true, { 147, 32, 28, 22 }, p[rightOnOff], true);
    stereoButton = std::make_unique<vxGUIRorazaStereoSelect>();
    addToggle (*stereoButton, true, { 136, 37, 10, 13 }, p[stereoOnOff], true);
    morphButton = std::make_unique<vxGUIRorazaMorphButton>();
    addToggle (*morphButton, true, { 584, 303, 46, 25 }, p[morphOnOff], true);
    freezeButton = std::make_unique<vxGUIRorazaFreezeButton>();
    // Freeze starts hidden, because it is shown only while morph is on.
    addToggle (*freezeButton, false, { 629, 303, 46, 25 }, p[freezeOnOff], true);
    normalButton = std::make_unique<vxGUIRorazaNormalButton>();
    addToggle (*normalButton, true, { 86, 303, 46, 25 }, p[normalOnOff], false);
    strongButton = std::make_unique<vxGUIRorazaStrongButton>();
    addToggle (*strongButton, true, { 132, 303, 46, 25 }, p[strongOnOff], false);

    gainLabel = std::make_unique<vxGUIRorazaGainLabel>();
    addAndMakeVisible (gainLabel.get());
    gainLabel->setBounds (224, 263, 54, 15);
    // Disabled, so it takes no clicks and only follows the Strong value.
    gainLabel->setEnabled (false);
    gainLabel->setValue ((double) p[strongOnOff], false);

    // First values in double precision from the float parameters; the slider
    // snaps them to its interval.
    addSlider (shapeSlider, "Shape", 24, 0.0, 100.0, 1.0, {}, (double) p[shape] * 100.0);
    addSlider (depthSlider, "Depth", 124, 0.0, 100.0, 0.1, " %", (double) p[imageDepth] * 100.0);
    addSlider (sweepSlider, "Sweep", 223, 0.0, 100.0, 0.1, " %", (double) p[sweep] * 100.0);
    // Sweep and Gain share the slot at x 223, and exactly one of them is visible, chosen by the
    // Strong value.
    sweepSlider->setVisible (p[strongOnOff] != 1.0f);
    // Gain 0..1 maps to -6..+3 dB: 2/3 gives 0 dB and 1 gives +3 dB.
    addSlider (gainSlider, "Gain", 223, -6.0, 3.0, 0.1, " db", (double) p[gain] * 9.0 - 6.0);
    gainSlider->setVisible (p[strongOnOff] == 1.0f);
    addSlider (shape2Slider, "Shape 2", 386, 0.0, 100.0, 1.0, {}, (double) p[shape2] * 100.0);
    shape2Slider->setVisible (false);
    addSlider (speedSlider, "Speed", 486, 0.0, 100.0, 0.1, " %", (double) p[speed] * 100.0);
    speedSlider->setVisible (false);
    addSlider (positionSlider, "Position", 584, 0.0, 100.0, 0.1, " %", (double) p[position] * 100.0);
    positionSlider->setVisible (false);

    infoPanel = std::make_unique<vxGUIRorazaInfo>();
    addChildComponent (infoPanel.get());
    infoPanel->setBounds (23, 82, 655, 172);
    infoPanel->addListener (this);

    pluginVersion = std::make_unique<vxGUIPluginVersion>();
    addChildComponent (pluginVersion.get());
    pluginVersion->setBounds (366, 221, 70, 20);
    pluginVersion->setVersion (versionText);

    inputMeter = std::make_unique<vxGUIVU>();
    addAndMakeVisible (inputMeter.get());
    inputMeter->setBounds (485, 28, 64, 20);

    outputMeter = std::make_unique<vxGUIVU>();
    addAndMakeVisible (outputMeter.get());
    outputMeter->setBounds (600, 28, 64, 20);

    // The strips, the analysis parts, Low Focus and the resizer are children of the background,
    // not of the editor. So paintOverChildren draws no focus ring around them.
    programBar = std::make_unique<VXProgramBar> (owner, session);
    // Each component given barLook is given nullptr again in the destructor.
    programBar->setLookAndFeel (&barLook);
    background->addAndMakeVisible (programBar.get());
    programBar->setBounds (programBarBounds());

    editBar = std::make_unique<VXEditBar> (session);
    editBar->setLookAndFeel (&barLook);
    background->addAndMakeVisible (editBar.get());
    editBar->setBounds (editBarBounds());
    // After a compare or undo key, the controls are updated at once instead of on the next tick.
    editBar->onValuesChanged = [this] { valuesChangedHere(); };

    // The analysis view lies on the display glass, under the shape displays
    // (hidden while it shows); its switch sits in the bottom strip.
    analysisView = std::make_unique<VXAnalysisView> (owner.getStereoMeter(), owner.getGainCurveHandover());
    // Added hidden; showAnalysis shows it.
    background->addChildComponent (analysisView.get());
    analysisView->setBounds (analysisViewBounds());

    analysisSwitch = std::make_unique<juce::TextButton> ("ANALYSIS");
    analysisSwitch->setLookAndFeel (&barLook);
    analysisSwitch->setClickingTogglesState (true);
    analysisSwitch->setWantsKeyboardFocus (true);
    analysisSwitch->setMouseClickGrabsKeyboardFocus (false);
    background->addAndMakeVisible (analysisSwitch.get());
    analysisSwitch->setBounds (analysisSwitchBounds());
    // With clicking toggling the state, the state has already flipped when onClick runs, so it
    // holds the new choice.
    analysisSwitch->onClick = [this] { showAnalysis (analysisSwitch->getToggleState()); };

    // Low Focus, on the faceplate beside the logo, in the readout sliders' style.
    lowFocusSlider = std::make_unique<VXValueSlider> ("Low Focus");
    // An interval of 0 means no snapping, unlike the other sliders' 0.1 or 1.
    lowFocusSlider->setRange (0.0, 100.0, 0.0);
    lowFocusSlider->setSliderStyle (juce::Slider::LinearBar);
    lowFocusSlider->setColour (juce::Slider::backgroundColourId, juce::Colour (0xffaabbbb).withAlpha (0.45f));
    lowFocusSlider->setColour (juce::Slider::thumbColourId, juce::Colour (0xffcccccc).withAlpha (0.2f));
    lowFocusSlider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xffcccccc).withAlpha (0.0f));
    lowFocusSlider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff394a4f));
    // The parameter's 0..1 is shown as 0..100 on the slider. The text in Hz comes from
    // describeControls.
    showOnSlider (*lowFocusSlider, (double) p[lowFocus] * 100.0);
    lowFocusSlider->addListener (this);
    background->addAndMakeVisible (lowFocusSlider.get());
    lowFocusSlider->setBounds (lowFocusSliderBounds());

    programBar->getScale = [this] { return getScale(); };
    programBar->onScaleChosen = [this] (float scale) { setScale (scale); };

    // Any size from 75 to 200 %, by the corner, the size menu or the host.
    // A host's display scale comes on top, through setScaleFactor (VST3
    // content scale, the VST 2.4 DPI hint); the standalone's display scale
    // is the desktop's.
    sizeLimits.setSizeLimits (juce::roundToInt (baseWidth * minimumScale), juce::roundToInt (baseHeight * minimumScale),
                              juce::roundToInt (baseWidth * maximumScale), juce::roundToInt (baseHeight * maximumScale));
    // The fixed aspect ratio keeps the face undistorted under any drag; resized() then scales
    // every child by one factor.
    sizeLimits.setFixedAspectRatio ((double) baseWidth / (double) baseHeight);
    setResizable (true, false);
    setConstrainer (&sizeLimits);
    resizer = std::make_unique<juce::ResizableCornerComponent> (this, &sizeLimits);
    resizer->setLookAndFeel (&barLook);
    background->addAndMakeVisible (resizer.get());
    // Placed in base coordinates, so the background's scale transform carries it to the scaled
    // corner.
    resizer->setBounds (baseWidth - 14, baseHeight - 14, 14, 14);
    resizer->setTitle ("Window size");
    resizer->setHelpText ("Drag to scale the window, 75 to 200 %");

    tooltips = std::make_unique<VXTooltips>();
    tooltips->setLookAndFeel (&barLook);
    // Needs every component above and the tooltip window to exist.
    describeControls();

    // Its result is ignored here: the setSize below already uses the stored width and height.
    owner.takeRestoredEditorSize();
    setWantsKeyboardFocus (true);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    setTitle ("VX-Zavazi STR");
    setSize (owner.editorWidth, owner.editorHeight);
    startTimer (refreshIntervalMs);
    // Called last, because showAnalysis calls updateGUI, which touches the morph controls and the
    // analysis view.
    showAnalysis (owner.analysisViewShown);
}

VXPluginAudioProcessorEditor::~VXPluginAudioProcessorEditor()
{
    // The timer stops first, so no tick reads controls while the editor is taken apart.
    stopTimer();

    // A window closed in the middle of a drag: no slider may call back into
    // this half-destroyed editor, and the host gets the end of its gesture.
    for (auto* slider : { depthSlider.get(), shapeSlider.get(), shape2Slider.get(), speedSlider.get(),
                          positionSlider.get(), sweepSlider.get(), gainSlider.get(), lowFocusSlider.get() })
        slider->removeListener (this);

    // Each gesture left open by a drag gets its endChangeGesture and the matching endEdit, so the
    // session's depth returns to zero and the drag is recorded as a step.
    for (int i = 0; i < vxparams::numParameters; ++i)
    {
        if (gestureOpen[(size_t) i])
        {
            if (auto* parameter = owner.getParameters()[i])
                parameter->endChangeGesture();

            session.endEdit();
        }
    }

    programBar->setLookAndFeel (nullptr);
    editBar->setLookAndFeel (nullptr);
    tooltips->setLookAndFeel (nullptr);
    resizer->setLookAndFeel (nullptr);
    analysisSwitch->setLookAndFeel (nullptr);
}

void VXPluginAudioProcessorEditor::describeControls()
{
    using namespace vxparams;
    // Every visible part gets a title and a tooltip through the one tooltip window.
    auto& t = *tooltips;

    t.describe (*background, vxhelp::background);
    t.describe (*eagleButton, vxhelp::logo);
    t.describe (*shapeWaveform, vxhelp::shapeDisplay);
    t.describe (*shape2Waveform, vxhelp::shape2Display);
    t.describe (*sweepArrow, vxhelp::sweepArrow);
    t.describe (*morphDisplay, vxhelp::morphStar);
    t.describe (*powerButton, vxhelp::power);
    t.describe (*inputLeftButton, vxhelp::inputLeft);
    t.describe (*inputRightButton, vxhelp::inputRight);
    t.describe (*stereoButton, vxhelp::stereo);
    t.describe (*morphButton, vxhelp::morph);
    t.describe (*freezeButton, vxhelp::freeze);
    t.describe (*normalButton, vxhelp::normal);
    t.describe (*strongButton, vxhelp::strong);
    t.describe (*gainLabel, vxhelp::gainCaption);
    t.describe (*shapeSlider, vxhelp::shapeSlider);
    t.describe (*depthSlider, vxhelp::depthSlider);
    t.describe (*sweepSlider, vxhelp::sweepSlider);
    t.describe (*gainSlider, vxhelp::gainSlider);
    t.describe (*shape2Slider, vxhelp::shape2Slider);
    t.describe (*speedSlider, vxhelp::speedSlider);
    t.describe (*positionSlider, vxhelp::positionSlider);
    t.describe (*infoPanel, vxhelp::infoPanel);
    t.describe (*pluginVersion, vxhelp::version);
    t.describe (*inputMeter, vxhelp::inputMeter);
    t.describe (*outputMeter, vxhelp::outputMeter);
    t.describe (*analysisSwitch, vxhelp::analysisSwitch);
    t.describe (*analysisView, vxhelp::analysisView);
    t.describe (*lowFocusSlider, vxhelp::lowFocusSlider);

    // Tab and Space reach every control; a click does not take the focus.
    for (auto* child : getChildren())
        child->setMouseClickGrabsKeyboardFocus (false);

    // Readouts in real units; typed text in the same units; the parameter's
    // default on double-click or Ctrl/Cmd+click; arrow steps (Shift: fine).
    const auto rate = [this] { return owner.getSampleRate(); };
    // The chained assignment gives Shape and Shape 2 the same readout and the same inverse.
    shapeSlider->readout = shape2Slider->readout = [] (double v) { return vxreadout::shapeText (v); };
    shapeSlider->fromReadout = shape2Slider->fromReadout = [] (double n) { return vxreadout::sliderForPeriods (n); };
    depthSlider->readout = positionSlider->readout = [] (double v) { return vxreadout::percentText (v); };
    // The sample rate is read on every call, because the sweep and speed readouts are in seconds
    // that depend on it. timerCallback redraws their text when the rate changes.
    sweepSlider->readout = [rate] (double v) { return vxreadout::sweepText (v, rate()); };
    sweepSlider->fromReadout = [rate] (double n) { return vxreadout::sliderForSweepSeconds (n, rate()); };
    speedSlider->readout = [rate] (double v) { return vxreadout::speedText (v, rate()); };
    speedSlider->fromReadout = [rate] (double n) { return vxreadout::sliderForMorphSeconds (n, rate()); };
    gainSlider->readout = [] (double v) { return vxreadout::gainText (v); };
    // The slider's percent goes back to the parameter's 0..1 for the processor's own text. Typed
    // Hz go the other way through lowFocusValue, times 100.
    lowFocusSlider->readout = [] (double v) { return VXPluginAudioProcessor::parameterText (lowFocus, (float) v / 100.0f); };
    lowFocusSlider->fromReadout = [] (double hz) { return (double) lowFocusValue ((float) hz) * 100.0; };

    const std::pair<VXValueSlider*, int> sliders[] = {
        { shapeSlider.get(), shape }, { depthSlider.get(), imageDepth }, { sweepSlider.get(), sweep },
        { gainSlider.get(), gain }, { shape2Slider.get(), shape2 }, { speedSlider.get(), speed },
        { positionSlider.get(), position }, { lowFocusSlider.get(), lowFocus }
    };

    for (auto [slider, index] : sliders)
    {
        // The default is turned into slider units: Gain's parameter default p becomes p * 9 - 6
        // dB, so 2/3 would give 0 dB. Every other default becomes p * 100, so 0.5 would give 50.
        const double p = (double) table[(size_t) index].defaultValue;
        const bool decibels = index == gain;
        slider->setDoubleClickReturnValue (true, decibels ? p * 9.0 - 6.0 : p * 100.0, juce::ModifierKeys::commandModifier);

        // Arrow steps: Gain uses 0.5 dB coarse and 0.1 fine, the whole-number Shape sliders use 5
        // and 1, and the rest use 1 and 0.1.
        if (decibels)
            slider->setKeySteps (0.5, 0.1);
        else if (slider->getInterval() >= 1.0)
            slider->setKeySteps (5.0, 1.0);
        else
            slider->setKeySteps (1.0, 0.1);

        // Redrawn so the new readout shows at once, not only after the next value change.
        slider->updateText();
    }
}

void VXPluginAudioProcessorEditor::addSlider (std::unique_ptr<VXValueSlider>& slider, const juce::String& name, int x,
                                              double minimum, double maximum, double interval,
                                              const juce::String& suffix, double firstValue)
{
    // Each of these sliders is a direct child of the editor at y 279, 88 by 15 px; only x differs.
    slider = std::make_unique<VXValueSlider> (name);
    addAndMakeVisible (slider.get());
    slider->addListener (this);
    slider->setRange (minimum, maximum, interval);
    slider->setBounds (x, 279, 88, 15);
    slider->setSliderStyle (juce::Slider::LinearBar);

    if (suffix.isNotEmpty())
        slider->setTextValueSuffix (suffix);

    // Set after setRange, so the first value is clamped and snapped to the final range: 37.25 on
    // the Shape slider, whose interval is 1, becomes 37. No listener is called.
    showOnSlider (*slider, firstValue);
    slider->setColour (juce::Slider::backgroundColourId, juce::Colour (0xffaabbbb).withAlpha (0.45f));
    slider->setColour (juce::Slider::thumbColourId, juce::Colour (0xffcccccc).withAlpha (0.2f));
    slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xffcccccc).withAlpha (0.0f));
    slider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff394a4f).withAlpha (1.0f));
}

//==============================================================================
void VXPluginAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour::greyLevel (0.9f));
}

void VXPluginAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // Only the keyboard puts the focus on a control (a click does not), so
    // the ring shows where Tab has gone.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    // Only visible direct children get a ring, and nothing is drawn when the focus is elsewhere or
    // nowhere.
    if (focused == nullptr || focused->getParentComponent() != this || ! focused->isVisible())
        return;

    g.setColour (juce::Colour (VXBarLook::accentArgb));
    g.drawRoundedRectangle (focused->getBoundsInParent().toFloat().expanded (1.5f), 3.0f, 1.5f);
}

void VXPluginAudioProcessorEditor::resized()
{
    // Kept in the processor, so the next editor's constructor opens at the same size.
    owner.editorWidth = getWidth();
    owner.editorHeight = getHeight();

    const float scale = getScale();
    // At 100 % the transform is the identity. With a zero size the scale is 0, and the children
    // keep the identity instead of collapsing.
    const auto transform = scale > 0.0f && scale != 1.0f ? juce::AffineTransform::scale (scale) : juce::AffineTransform();

    for (auto* child : getChildren())
        child->setTransform (transform);
}

float VXPluginAudioProcessorEditor::getScale() const noexcept
{
    // The smaller of the two ratios, so the face still fits if a host forces a size off the aspect
    // ratio.
    return juce::jmin ((float) getWidth() / (float) baseWidth, (float) getHeight() / (float) baseHeight);
}

void VXPluginAudioProcessorEditor::setScale (float newScale)
{
    // Clamped to the same scale limits the constrainer allows.
    const float scale = juce::jlimit (minimumScale, maximumScale, newScale);
    // Halves round up, so the face fills the window at 125 % and 175 % too.
    setSize ((int) std::lround (baseWidth * scale), (int) std::lround (baseHeight * scale));
}

//==============================================================================
void VXPluginAudioProcessorEditor::sendParameter (int index, float value)
{
    // juce::Array's operator[] returns nullptr for an index out of range, which this check
    // catches.
    auto* parameter = owner.getParameters()[index];

    if (parameter == nullptr)
        return;

    // During a drag the gesture is already open from sliderDragStarted, so only the value goes.
    // Otherwise each value is sent as its own one-step gesture.
    if (gestureOpen[(size_t) index])
    {
        parameter->setValueNotifyingHost (value);
        return;
    }

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (value);
    parameter->endChangeGesture();
}

int VXPluginAudioProcessorEditor::parameterOf (const juce::Slider* slider) const noexcept
{
    using namespace vxparams;

    if (slider == depthSlider.get())     return imageDepth;
    if (slider == shapeSlider.get())     return shape;
    if (slider == shape2Slider.get())    return shape2;
    if (slider == speedSlider.get())     return speed;
    if (slider == sweepSlider.get())     return sweep;
    if (slider == gainSlider.get())      return gain;
    if (slider == positionSlider.get())  return position;
    if (slider == lowFocusSlider.get())  return lowFocus;

    // -1 for any slider not bound to a parameter; both callers ignore it.
    return -1;
}

void VXPluginAudioProcessorEditor::sliderDragStarted (juce::Slider* slider)
{
    const int index = parameterOf (slider);

    // A second start on the same parameter is ignored, so begins and ends stay paired.
    if (index < 0 || gestureOpen[(size_t) index])
        return;

    if (auto* parameter = owner.getParameters()[index])
    {
        // The edit opens before the gesture and stays open until sliderDragEnded, so all the
        // values of one drag become one undo step named after the slider.
        session.beginEdit (slider->getTitle());
        parameter->beginChangeGesture();
        gestureOpen[(size_t) index] = true;
    }
}

void VXPluginAudioProcessorEditor::sliderDragEnded (juce::Slider* slider)
{
    const int index = parameterOf (slider);

    if (index < 0 || ! gestureOpen[(size_t) index])
        return;

    // Cleared first, so later value changes from this slider get their own gestures again.
    gestureOpen[(size_t) index] = false;

    if (auto* parameter = owner.getParameters()[index])
        parameter->endChangeGesture();

    session.endEdit();
    // Undo may become possible only now that the edit is closed, so the bar is refreshed at once.
    editBar->refresh();
}

void VXPluginAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    using namespace vxparams;

    // Parameters from slider values: the value narrowed to a float and divided
    // by 100 in single precision; Gain in double, then narrowed.
    const double v = slider->getValue();
    // Example: 33.3 on Depth becomes 33.3f / 100 = 0.333f, in float.
    const float percent = (float) v / 100.0f;
    // Every change opens an edit. During a drag it nests inside the drag's edit and adds no step;
    // outside a drag, for example by the keyboard, it becomes its own step.
    const ScopedEdit edit (session, slider->getTitle());

    if (slider == depthSlider.get())
    {
        sendParameter (imageDepth, percent);
        // The height comes from the slider value itself: 40 % gives 30 px.
        const int height = truncateToInt (v * 0.75);
        shapeWaveform->setHeight (height);
        shape2Waveform->setHeight (height);
        repaint();
    }
    else if (slider == shapeSlider.get())
    {
        sendParameter (shape, percent);
        shapeWaveform->setLines (zigzagLines (v));
        repaint();
    }
    else if (slider == shape2Slider.get())
    {
        sendParameter (shape2, percent);
        shape2Waveform->setLines (zigzagLines (v));
        repaint();
    }
    else if (slider == speedSlider.get())
    {
        sendParameter (speed, percent);
    }
    else if (slider == sweepSlider.get())
    {
        sendParameter (sweep, percent);
        // The slider's range already keeps v within 0..100, so the fraction stays within 0..1.
        sweepArrow->setValue ((float) (v / 100.0));
        repaint();
    }
    else if (slider == gainSlider.get())
    {
        // -6 dB gives 0, 0 dB gives 2/3, and +3 dB gives 1.
        sendParameter (gain, (float) ((v + 6.0) / 9.0));
        repaint();
    }
    else if (slider == positionSlider.get())
    {
        sendParameter (position, percent);
        morphDisplay->setMorph (truncateToInt (v));
        repaint();
    }
    else if (slider == lowFocusSlider.get())
    {
        sendParameter (lowFocus, percent);
    }
}

//==============================================================================
void VXPluginAudioProcessorEditor::applyMorphVisibility (bool morphOn, bool freezeOn)
{
    // The displays give way to the analysis view; the controls stay.
    const bool shapes = ! analysisView->isVisible();

    // Shape 2, Speed and Freeze belong to morph; Position shows only while morph and freeze are
    // both on. The displays show only while the analysis view is hidden.
    shape2Slider->setVisible (morphOn);
    freezeButton->setVisible (morphOn);
    shape2Waveform->setVisible (morphOn && shapes);
    speedSlider->setVisible (morphOn);
    morphDisplay->setVisible (morphOn && shapes);
    positionSlider->setVisible (morphOn && freezeOn);
    shapeWaveform->setVisible (shapes);
    sweepArrow->setVisible (shapes);
}

void VXPluginAudioProcessorEditor::showAnalysis (bool shouldShow)
{
    // Kept in the processor, so a reopened window shows the same view.
    owner.analysisViewShown = shouldShow;
    analysisSwitch->setToggleState (shouldShow, juce::dontSendNotification);
    analysisView->setVisible (shouldShow);
    updateGUI();
}

void VXPluginAudioProcessorEditor::updateGUI()
{
    // Morph and freeze are read from the buttons, which each tick sets from the parameters.
    applyMorphVisibility (morphButton->getValue() == 1.0, freezeButton->getValue() == 1.0);
    repaint();
}

void VXPluginAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    using namespace vxparams;
    // The edit covers every value a click sends, so a radio key's three changes undo as one step.
    // The info-panel clicks change no value, so they record nothing.
    const ScopedEdit edit (session, button->getTitle());

    if (button == powerButton.get())
    {
        sendParameter (onOff, (float) powerButton->getValue());
        return;
    }

    if (button == morphButton.get())
    {
        // Visibility follows the button at once, before the next tick reads the parameter back.
        applyMorphVisibility (morphButton->getValue() == 1.0, freezeButton->getValue() == 1.0);
        sendParameter (morphOnOff, (float) morphButton->getValue());
    }
    else if (button == freezeButton.get())
    {
        applyMorphVisibility (morphButton->getValue() == 1.0, freezeButton->getValue() == 1.0);
        sendParameter (freezeOnOff, (float) freezeButton->getValue());
    }
    else if (button == inputLeftButton.get())
    {
        // A click on a key that is already lit keeps it lit; Left, Right and Stereo act as one
        // radio group.
        inputLeftButton->setValue (1.0, false);
        sendParameter (leftOnOff, 1.0f);
        sendParameter (rightOnOff, 0.0f);
        sendParameter (stereoOnOff, 0.0f);
    }
    else if (button == inputRightButton.get())
    {
        inputRightButton->setValue (1.0, false);
        sendParameter (rightOnOff, 1.0f);
        sendParameter (leftOnOff, 0.0f);
        sendParameter (stereoOnOff, 0.0f);
    }
    else if (button == stereoButton.get())
    {
        stereoButton->setValue (1.0, false);
        sendParameter (stereoOnOff, 1.0f);
        sendParameter (leftOnOff, 0.0f);
        sendParameter (rightOnOff, 0.0f);
    }
    else if (button == normalButton.get())
    {
        normalButton->setValue (1.0, false);
        sendParameter (normalOnOff, 1.0f);
        sendParameter (strongOnOff, 0.0f);
        gainLabel->setValue (0.0, false);
        // Leaving Strong resets the gain to 0 dB.
        sendParameter (gain, gainAtZeroDecibels);
        sweepSlider->setVisible (true);
        gainSlider->setVisible (false);
    }
    else if (button == strongButton.get())
    {
        strongButton->setValue (1.0, false);
        sendParameter (strongOnOff, 1.0f);
        gainLabel->setValue (1.0, false);
        // Strong sets the sweep to 0 and shows the gain slider in its place.
        sendParameter (sweep, 0.0f);
        sendParameter (normalOnOff, 0.0f);
        sweepSlider->setVisible (false);
        gainSlider->setVisible (true);
    }
    else if (button == eagleButton.get())
    {
        // The logo toggles the info panel and the version together.
        const bool show = ! infoPanel->isVisible();
        infoPanel->setVisible (show);
        pluginVersion->setVisible (show);
        return;
    }
    else if (button == infoPanel.get())
    {
        infoPanel->setVisible (false);
        pluginVersion->setVisible (false);
        return;
    }
    else
    {
        // Other buttons send nothing and skip the repaint.
        return;
    }

    repaint();
}

//==============================================================================
void VXPluginAudioProcessorEditor::setMorphDisplayFromState()
{
    // While frozen, the star follows the Position slider; otherwise it follows the processor's
    // morph position, taken as a percent.
    if (freezeButton->getValue() == 1.0)
        morphDisplay->setMorph (truncateToInt (positionSlider->getValue()));
    else
        morphDisplay->setMorph (truncateToInt (owner.getMorphPosition() * 100.0f));
}

void VXPluginAudioProcessorEditor::timerCallback()
{
    using namespace vxparams;

    float p[numParameters];

    for (int i = 0; i < numParameters; ++i)
        p[i] = owner.getLiveValue (i);

    showOnSlider (*depthSlider, (double) p[imageDepth] * 100.0);
    // The height comes from the slider after showOnSlider, so a NaN parameter keeps the last
    // height.
    const int height = truncateToInt (depthSlider->getValue() * 0.75);
    shapeWaveform->setHeight (height);
    shape2Waveform->setHeight (height);

    showOnSlider (*shapeSlider, (double) p[shape] * 100.0);
    shapeWaveform->setLines (zigzagLines (shapeSlider->getValue()));

    showOnSlider (*shape2Slider, (double) p[shape2] * 100.0);
    shape2Waveform->setLines (zigzagLines (shape2Slider->getValue()));

    showOnSlider (*sweepSlider, (double) p[sweep] * 100.0);
    // arrowFraction clamps the slider's percent to 0..1 as a fraction and turns NaN into 0.
    sweepArrow->setValue (arrowFraction ((float) (sweepSlider->getValue() / 100.0)));

    showOnSlider (*gainSlider, (double) p[gain] * 9.0 - 6.0);

    showOnSlider (*speedSlider, (double) p[speed] * 100.0);
    showOnSlider (*positionSlider, (double) p[position] * 100.0);
    showOnSlider (*lowFocusSlider, (double) p[lowFocus] * 100.0);

    // Judged by the freeze button as it was before this tick's button refresh.
    setMorphDisplayFromState();

    powerButton->setValue ((double) p[onOff], false);
    inputLeftButton->setValue ((double) p[leftOnOff], false);
    inputRightButton->setValue ((double) p[rightOnOff], false);
    stereoButton->setValue ((double) p[stereoOnOff], false);
    morphButton->setValue ((double) p[morphOnOff], false);
    freezeButton->setValue ((double) p[freezeOnOff], false);
    normalButton->setValue ((double) p[normalOnOff], false);
    strongButton->setValue ((double) p[strongOnOff], false);
    gainLabel->setValue ((double) p[strongOnOff], false);

    // Exactly 0 shows Sweep; any other Strong value shows Gain.
    sweepSlider->setVisible (p[strongOnOff] == 0.0f);
    gainSlider->setVisible (p[strongOnOff] != 0.0f);

    // Runs again after the buttons were refreshed, so a freeze change read in this tick shows now.
    if (morphButton->getValue() == 1.0)
        setMorphDisplayFromState();

    inputMeter->setLeft (owner.getInputLevelLeft());
    inputMeter->setRight (owner.getInputLevelRight());
    outputMeter->setLeft (owner.getOutputLevelLeft());
    outputMeter->setRight (owner.getOutputLevelRight());

    programBar->refresh();
    editBar->refresh();

    // The sweep and speed text is redrawn only when the sample rate changes.
    if (owner.getSampleRate() != readoutSampleRate)
    {
        readoutSampleRate = owner.getSampleRate();
        sweepSlider->updateText();
        speedSlider->updateText();
    }

    // When the processor reports a restored size, the window takes the stored width and height.
    if (owner.takeRestoredEditorSize())
        setSize (owner.editorWidth, owner.editorHeight);

    // Visibility comes last, from the button values set above.
    updateGUI();
}

void VXPluginAudioProcessorEditor::valuesChangedHere()
{
    // Takes the same path as a tick, so every control shows the values the session has just
    // applied.
    timerCallback();
}

bool VXPluginAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Space clicks the focused button; any other focus returns false, so the key goes on to other
    // handlers.
    if (key == juce::KeyPress::spaceKey)
    {
        if (auto* button = dynamic_cast<juce::Button*> (juce::Component::getCurrentlyFocusedComponent()))
        {
            // isParentOf also accepts buttons nested deeper, such as the strip keys on the
            // background.
            if (isParentOf (button) && button->isEnabled())
            {
                button->triggerClick();
                return true;
            }
        }

        return false;
    }

    // Undo and redo need the command modifier (Ctrl, or Cmd on macOS) and no Alt.
    if (! mods.isCommandDown() || mods.isAltDown())
        return false;

    const int code = key.getKeyCode();
    const bool z = code == 'Z' || code == 'z';
    const bool y = code == 'Y' || code == 'y';

    // Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo. Both are refused while a drag's edit is still
    // open.
    if (z && ! mods.isShiftDown())
        session.undo();
    else if ((z && mods.isShiftDown()) || y)
        session.redo();
    else
        return false;

    // The controls are updated even when there was nothing to undo or redo.
    valuesChangedHere();
    return true;
}
