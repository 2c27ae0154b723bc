/*
 * Holds the help texts (a title and a tip for each control) and VXTooltips, the tooltip window
 * that shows them. describe() records a text on a component three ways: its accessibility title
 * and description, its help text, and an entry in a map keyed by the component's address. When the
 * pointer rests on a component, getTipFor looks up its tip. The component's own tooltip wins;
 * otherwise the nearest described component up its parent chain supplies the tip. Components
 * therefore have to be described before their tips can show, and any child of a described
 * component inherits its tip.
 */
#include "VXControlHelp.h"

namespace vxhelp
{
const Text background { "VX-Zavazi STR", "" };
const Text logo { "About", "Shows the version. Click again, or click the panel, to close it." };
// The tips are user-facing and state figures such as ranges and defaults; they need to be kept in
// step with the parameters they describe.
const Text shapeDisplay { "Shape display",
    "The first spectral shape over the frequency axis, low at the left, high at the right: where the curve is up, "
    "the left channel loses and the right channel gains, and the other way round. Its height follows Depth." };
const Text shape2Display { "Shape 2 display", "The second spectral shape, the one Morph moves towards." };
const Text sweepArrow { "Sweep", "How fast the shape travels along the frequency axis; longer is faster." };
const Text morphStar { "Morph position",
    "Where the morph stands between Shape (0 %) and Shape 2 (100 %): moving while Morph runs, set by Position while frozen." };
const Text power { "Effect on", "Switches the effect on and off. Off passes the audio unchanged, at unity gain." };
const Text inputLeft { "Input left", "Feeds the left input to both channels (mono from the left)." };
const Text inputRight { "Input right", "Feeds the right input to both channels (mono from the right)." };
const Text stereo { "Input stereo", "Takes both inputs as they are." };
const Text morph { "Morph", "Cross-fades slowly between Shape and Shape 2 and back, at the rate Speed sets. "
                            "The shapes are halved in strength while Morph is on." };
const Text freeze { "Freeze", "Stops the morph and holds it where Position says." };
const Text normal { "Normal mode", "Normal strength; the output gain goes back to 0 dB." };
const Text strong { "Strong mode", "Doubles the effect's strength; Sweep stops and the Gain slider takes its place." };
const Text gainCaption { "Sweep or gain", "Names the slider below: Sweep in normal mode, Gain in strong mode." };
const Text shapeSlider { "Shape",
    "Density of the first shape: 4 to 44 sine periods between 0 and 22 kHz. More periods give a finer, more "
    "diffuse stereo image; few give broad left/right regions. Double-click or Ctrl+click for the default (24)." };
const Text depthSlider { "Depth",
    "How strongly the channels are pulled apart, 0 to 100 %. Double-click or Ctrl+click for the default (50 %)." };
const Text sweepSlider { "Sweep",
    "Moves the shape along the frequency axis, so the image slowly rotates. Shown as the time the shape takes to "
    "travel one FFT bin at the current sample rate; 0 stops it. Double-click or Ctrl+click for the default." };
const Text gainSlider { "Gain", "Output gain in strong mode, -6 to +3 dB. Double-click or Ctrl+click for 0 dB." };
const Text shape2Slider { "Shape 2",
    "Density of the second shape, the morph target: 4 to 44 sine periods. Double-click or Ctrl+click for the default." };
const Text speedSlider { "Speed",
    "Morph speed, shown as the time of one full cycle from Shape to Shape 2 and back at the current sample rate. "
    "Double-click or Ctrl+click for the default." };
const Text positionSlider { "Position",
    "The frozen morph position, 0 % (Shape) to 100 % (Shape 2). Double-click or Ctrl+click for the default (50 %)." };
const Text infoPanel { "About panel", "The plug-in's name and version. Click anywhere on it to close it." };
const Text version { "Version", "The plug-in's release." };
const Text inputMeter { "Input level", "Left and right input level after input select, -20 to 0 dB." };
const Text outputMeter { "Output level", "Left and right output level, -20 to 0 dB." };
const Text analysisSwitch { "Analysis view",
    "Shows what the effect does to the stereo image in the display: goniometer, correlation, mono-sum change, "
    "balance per band and the gain curves of both channels. Click again for the shapes." };
const Text lowFocusSlider { "Low Focus",
    "Keeps the low end where it was: up to this frequency the effect is off, and it fades in over the octave "
    "above, so kick and bass stay centred. Off, or 40 Hz to 400 Hz." };
const Text analysisView { "Analysis",
    "Goniometer of the output (mid up, side across), correlation from -1 to +1, how much the mono sum changes "
    "(mono-safe when it does not), left-right balance below 150 Hz, 150 Hz to 2 kHz and above 2 kHz, and the gain "
    "each channel gets per frequency, in dB before the output gain." };
}

// With no parent component the tooltip window lives on the desktop rather than inside the editor,
// and it waits 700 ms before a tip appears.
VXTooltips::VXTooltips()
    : juce::TooltipWindow (nullptr, 700)
{
}

// Calling this again for the same component replaces the earlier tip in the map, because entries
// are keyed by address.
void VXTooltips::describe (juce::Component& c, const vxhelp::Text& text)
{
    c.setTitle (text.title);
    c.setDescription (text.tip);
    c.setHelpText (text.tip);
    // The map holds raw addresses, so it is looked up only with components that are alive at the
    // time of the call.
    tips[&c] = text.tip;
}

juce::String VXTooltips::getTipFor (juce::Component& c)
{
    // An empty string suppresses the tip, so nothing pops up during a click or drag, or over a
    // component that a modal window blocks.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() || c.isCurrentlyBlockedByAnotherModalComponent())
        return {};

    return tipFor (c);
}

// Holds the lookup without the mouse and modal checks, so it can be called directly to see which
// tip a component would get.
juce::String VXTooltips::tipFor (juce::Component& c) const
{
    // A tooltip the component gives itself overrides the registered text, but only when it is not
    // empty.
    if (auto* client = dynamic_cast<juce::TooltipClient*> (&c))
    {
        auto own = client->getTooltip();

        if (own.isNotEmpty())
            return own;
    }

    // The walk starts at the component itself, so its own entry comes before any parent's, and the
    // first match up the chain wins.
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (const auto it = tips.find (p); it != tips.end())
            return it->second;

    // When no component in the chain was described, the empty result shows no tip.
    return {};
}
