#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "VXAnalysisView.h"
#include "VXBarLook.h"
#include "VXControlHelp.h"
#include "VXEditBar.h"
#include "VXParameterTable.h"
#include "VXProgramBar.h"
#include "VXValueSlider.h"
#include "widgets/vxGUIArrowHorizontalRight.h"
#include "widgets/vxGUIEagle.h"
#include "widgets/vxGUIMorph.h"
#include "widgets/vxGUIPluginVersion.h"
#include "widgets/vxGUIRorazaBG.h"
#include "widgets/vxGUIRorazaFreezeButton.h"
#include "widgets/vxGUIRorazaGainLabel.h"
#include "widgets/vxGUIRorazaInfo.h"
#include "widgets/vxGUIRorazaInputSelectL.h"
#include "widgets/vxGUIRorazaInputSelectR.h"
#include "widgets/vxGUIRorazaMorphButton.h"
#include "widgets/vxGUIRorazaNormalButton.h"
#include "widgets/vxGUIRorazaPowerButton.h"
#include "widgets/vxGUIRorazaStereoSelect.h"
#include "widgets/vxGUIRorazaStrongButton.h"
#include "widgets/vxGUIVU.h"
#include "widgets/vxGUIWaveform.h"

#include <array>
#include <memory>

class VXPluginAudioProcessor;

/**
    The plug-in's 700 × 346 window: skinned switches, seven bar sliders, the two
    shape displays, the sweep arrow, the morph star and the level meters over
    the background picture.

    The processor is the only source of truth. A 50 ms timer reads the sixteen
    parameters, the four level values and the engine's morph position and
    brings every control into line, without writing anything back. A user's
    click or drag goes the other way, through the parameter objects' notifying
    setter, inside the host's change gestures: a slider's gesture runs from
    drag start to drag end (mouse-down to release), a button click is one
    begin/end pair per parameter it sends.

    Children are created in z order (the first at the bottom) and owned here.
    Everything runs on the message thread; the editor only reads the
    processor's atomics and never blocks the audio thread.
*/
class VXPluginAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::Button::Listener,
                                     public juce::Slider::Listener,
                                     public juce::Timer
{
public:
    explicit VXPluginAudioProcessorEditor (VXPluginAudioProcessor* ownerProcessor);
    ~VXPluginAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

    /** A ring around the control that has the keyboard focus. */
    void paintOverChildren (juce::Graphics&) override;

    /** Stores the size in the processor, so the next editor opens at it, and
        scales the whole face to the size: every child keeps its bounds in
        700 x 346 window pixels and is drawn and hit through a scale
        transform (see getScale). */
    void resized() override;

    /** The face's scale: the largest at which 700 x 346 fits the window. */
    float getScale() const noexcept;

    /** Resizes the window to the scale, 0.75 to 2 (aspect ratio fixed). */
    void setScale (float newScale);

    static constexpr int baseWidth = 700, baseHeight = 346;
    static constexpr float minimumScale = 0.75f, maximumScale = 2.0f;

    /** The refresh, every 50 ms: every control and display from the processor. */
    void timerCallback() override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

    /** Shows the morph controls only while morph is on (the Position slider
        only while freeze is on too), then repaints the whole editor. */
    void updateGUI();

    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    /** Ctrl+Z undoes, Ctrl+Shift+Z (or Ctrl+Y) redoes; Cmd on macOS. Space
        clicks the button that has the keyboard focus. */
    bool keyPressed (const juce::KeyPress&) override;

    //==============================================================================
    // The rooms the window adds to the faceplate. They sit on the background
    // picture (as its children), so the window's own children stay the
    // controls of its fixed layout, in their z order.
    VXProgramBar& getProgramBar() noexcept   { return *programBar; }
    VXEditBar& getEditBar() noexcept         { return *editBar; }
    VXEditSession& getEditSession() noexcept { return session; }

    /** The tooltip a component shows (its own, or its nearest described ancestor's). */
    juce::String getTooltipFor (juce::Component& c) const { return tooltips->tipFor (c); }

    /** The window's tooltip window (its own desktop window, as tooltips are). */
    VXTooltips& getTooltipWindow() noexcept { return *tooltips; }

    /** Where they sit, in window pixels at 100 %: the program bar in the bottom
        strip between the mode keys and the morph keys (where the maker's line
        was), the editing keys in the top strip between the input select and
        the logo. Neither touches a control of the fixed layout. */
    static juce::Rectangle<int> programBarBounds() noexcept { return { 186, 303, 390, 25 }; }
    static juce::Rectangle<int> editBarBounds() noexcept    { return { 184, 19, 100, 42 }; }

    static constexpr int refreshIntervalMs = 50;

    //==============================================================================
    /** The analysis view in the display area instead of the shapes (the
        shapes, the sweep arrow and the morph star are hidden meanwhile), or
        back. The processor keeps the choice for the next window of this
        instance; it is not part of the saved state. */
    void showAnalysis (bool shouldShow);
    bool isShowingAnalysis() const noexcept { return analysisView->isVisible(); }

    VXAnalysisView& getAnalysisView() noexcept      { return *analysisView; }
    juce::TextButton& getAnalysisSwitch() noexcept  { return *analysisSwitch; }

    /** The display area the analysis view covers (both shape displays), and
        the switch in the bottom strip between the Sweep and Shape 2 slots;
        window pixels at 100 %. The switch touches no control. */
    static juce::Rectangle<int> analysisViewBounds() noexcept   { return { 25, 74, 650, 190 }; }
    static juce::Rectangle<int> analysisSwitchBounds() noexcept { return { 318, 277, 62, 19 }; }

    /** The Low Focus readout slider, in the top strip between the logo and
        the input meter's L/R marks, under its engraved name; shown in every
        mode. Its value is the parameter's in percent; it reads "Off" or the
        frequency. Touches no control. */
    static juce::Rectangle<int> lowFocusSliderBounds() noexcept { return { 421, 37, 47, 15 }; }
    VXValueSlider& getLowFocusSlider() noexcept { return *lowFocusSlider; }

private:
    /** Writes a user's change through the parameter's notifying setter, inside
        the open gesture of a dragged slider or else inside a begin/end pair
        of its own. */
    void sendParameter (int index, float value);

    /** The parameter a slider controls, or -1 for a slider of someone else. */
    int parameterOf (const juce::Slider*) const noexcept;

    void addSlider (std::unique_ptr<VXValueSlider>&, const juce::String& name, int x,
                    double minimum, double maximum, double interval, const juce::String& suffix,
                    double firstValue);

    void applyMorphVisibility (bool morphOn, bool freezeOn);
    void setMorphDisplayFromState();

    /** Titles, tooltips, readouts, reset values and key steps. */
    void describeControls();

    /** Everything that follows after the editor changed values itself (undo,
        A/B, a program): controls and displays from the processor. */
    void valuesChangedHere();

    VXPluginAudioProcessor& owner;
    VXEditSession& session;
    VXBarLook barLook;

    std::unique_ptr<vxGUIRorazaBG> background;
    std::unique_ptr<vxGUIPluginVersion> pluginVersion;
    juce::String versionText;
    std::unique_ptr<vxGUIRorazaInfo> infoPanel;
    std::unique_ptr<vxGUIEagle> eagleButton;
    std::unique_ptr<vxGUIRorazaPowerButton> powerButton;
    std::unique_ptr<vxGUIRorazaInputSelectL> inputLeftButton;
    std::unique_ptr<vxGUIRorazaInputSelectR> inputRightButton;
    std::unique_ptr<vxGUIRorazaStereoSelect> stereoButton;
    std::unique_ptr<vxGUIRorazaMorphButton> morphButton;
    std::unique_ptr<vxGUIRorazaFreezeButton> freezeButton;
    std::unique_ptr<vxGUIRorazaNormalButton> normalButton;
    std::unique_ptr<vxGUIRorazaStrongButton> strongButton;
    std::unique_ptr<vxGUIRorazaGainLabel> gainLabel;
    std::unique_ptr<VXValueSlider> depthSlider;
    std::unique_ptr<VXValueSlider> shapeSlider;
    std::unique_ptr<VXValueSlider> shape2Slider;
    std::unique_ptr<VXValueSlider> speedSlider;
    std::unique_ptr<VXValueSlider> positionSlider;
    std::unique_ptr<VXValueSlider> sweepSlider;
    std::unique_ptr<VXValueSlider> gainSlider;
    std::unique_ptr<vxGUIWaveform> shapeWaveform;
    std::unique_ptr<vxGUIWaveform> shape2Waveform;
    std::unique_ptr<vxGUIArrowHorizontalRight> sweepArrow;
    std::unique_ptr<vxGUIVU> inputMeter;
    std::unique_ptr<vxGUIVU> outputMeter;
    std::unique_ptr<vxGUIMorph> morphDisplay;

    // Parameters whose change gesture a slider drag holds open.
    std::array<bool, vxparams::numParameters> gestureOpen {};

    std::unique_ptr<VXTooltips> tooltips;
    juce::ComponentBoundsConstrainer sizeLimits;  // 75 to 200 %, aspect ratio fixed
    std::unique_ptr<juce::ResizableCornerComponent> resizer;
    double readoutSampleRate = 0.0;  // the rate the Sweep and Speed readouts show
    std::unique_ptr<VXProgramBar> programBar;
    std::unique_ptr<VXEditBar> editBar;
    std::unique_ptr<VXAnalysisView> analysisView;
    std::unique_ptr<juce::TextButton> analysisSwitch;
    std::unique_ptr<VXValueSlider> lowFocusSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXPluginAudioProcessorEditor)
};
