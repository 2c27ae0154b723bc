#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

/**
    What every control and display of the window says about itself: a title
    for screen readers and a tooltip with what it does musically, its range and
    its unit. The texts are here, in one table; the editor hands each to its
    control with describe().
*/
namespace vxhelp
{
    struct Text
    {
        const char* title;
        const char* tip;
    };

    extern const Text background, logo, shapeDisplay, shape2Display, sweepArrow, morphStar,
        power, inputLeft, inputRight, stereo, morph, freeze, normal, strong, gainCaption,
        shapeSlider, depthSlider, sweepSlider, gainSlider, shape2Slider, speedSlider, positionSlider,
        infoPanel, version, inputMeter, outputMeter, analysisSwitch, analysisView, lowFocusSlider;
}

/**
    The window's tooltip window. Controls that carry a tooltip of their own
    (the bars' keys) show it; every other component shows the text given to
    it or to its nearest ancestor with describe(), so that displays, which are
    no tooltip clients, and the value box inside a slider explain themselves.
*/
class VXTooltips : public juce::TooltipWindow
{
public:
    VXTooltips();

    /** Gives the component its accessibility title and description, and its tooltip. */
    void describe (juce::Component&, const vxhelp::Text&);

    /** Not while a mouse button is down or a modal window is in front. */
    juce::String getTipFor (juce::Component&) override;

    /** The text the component shows as its tooltip. */
    juce::String tipFor (juce::Component&) const;

private:
    std::map<const juce::Component*, juce::String> tips;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXTooltips)
};
