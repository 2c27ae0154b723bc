/*
 * Draws the plug-in window's program bar, keys, menus and tooltips in vector form on top of JUCE's
 * LookAndFeel_V4. The constructor points the stock colour IDs at a shared file-scope palette, so
 * parts still drawn by the base class (popup menus, alert windows, text editors) match the
 * overridden ones. The key drawing methods branch on a button's component ID: "display" gets a
 * glass face, left-aligned text and a menu arrow, and every other button gets a bevelled cap. The
 * tooltip bounds are measured with the same font and line balancing that the tooltip drawing later
 * uses, so the window is sized to fit its text.
 */
#include "VXBarLook.h"

namespace
{
    // Slate and accent come from the header's public ARGB constants so that other code can use the
    // same two values; the remaining colours are private to this file.
    const juce::Colour slate { VXBarLook::slateArgb };
    const juce::Colour accent { VXBarLook::accentArgb };
    const juce::Colour keyTop { 0xfff4f6f6 };
    const juce::Colour keyBottom { 0xffc9d0d2 };
    const juce::Colour accentBright { 0xff7ff0f8 };
    const juce::Colour accentDeep { 0xff14808c };
    const juce::Colour glassTop { 0xffe6f0ef };
    const juce::Colour glassBottom { 0xffd3e2e1 };
    const juce::Colour plate { 0xffe3e7e8 };
}

// These colour IDs matter for what the base class draws itself; the overridden tooltip drawing
// below sets its own colours and does not read them.
VXBarLook::VXBarLook()
{
    setColour (juce::TextButton::textColourOffId, slate);
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    setColour (juce::PopupMenu::backgroundColourId, plate);
    setColour (juce::PopupMenu::textColourId, slate);
    setColour (juce::PopupMenu::headerTextColourId, slate);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour (juce::TooltipWindow::backgroundColourId, glassTop);
    setColour (juce::TooltipWindow::textColourId, slate);
    setColour (juce::TooltipWindow::outlineColourId, slate);
    setColour (juce::AlertWindow::backgroundColourId, plate);
    setColour (juce::AlertWindow::textColourId, slate);
    setColour (juce::TextEditor::backgroundColourId, glassTop);
    setColour (juce::TextEditor::textColourId, slate);
}

juce::Font VXBarLook::labelFont (float height, bool bold)
{
    return juce::Font ("DejaVu Sans Condensed", height, bold ? juce::Font::bold : juce::Font::plain);
}

void VXBarLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                      bool isMouseOverButton, bool isButtonDown)
{
    const auto area = button.getLocalBounds().toFloat();

    // The display branch returns early, so no drop shadow, disabled veil or focus ring from the
    // key path applies to it; its focus ring is drawn in drawButtonText instead.
    if (button.getComponentID() == "display")
    {
        // Glass in a dark bevel, like the shape displays.
        g.setGradientFill (juce::ColourGradient (glassTop, area.getX(), area.getY(), glassBottom,
                                                 area.getX(), area.getBottom(), false));
        g.fillRoundedRectangle (area, 2.0f);
        g.setColour (slate.withAlpha (isMouseOverButton ? 0.8f : 0.55f));
        g.drawRoundedRectangle (area.reduced (0.5f), 2.0f, 1.0f);
        g.setColour (juce::Colours::black.withAlpha (0.12f));
        // A 2 px dark strip along the inner top edge makes the glass look set into the panel.
        g.fillRect (area.reduced (1.0f).withHeight (2.0f));
        return;
    }

    // The cap is inset 1 px, with another 0.5 px off the bottom, so that the shadow drawn 0.6 px
    // right and 1 px down still lands inside the button's bounds.
    const auto cap = area.reduced (1.0f).withTrimmedBottom (0.5f);
    const float radius = 3.0f;
    const bool lit = button.getToggleState();

    // The shadow is filled before the cap and with a 0.5 px larger corner radius, so only its
    // lower-right edge shows.
    g.setColour (juce::Colours::black.withAlpha (0.28f));
    g.fillRoundedRectangle (cap.translated (0.6f, 1.0f), radius + 0.5f);

    // A lit key ignores isButtonDown: its gradient does not flip while pressed, unlike an unlit
    // key.
    if (lit)
    {
        g.setGradientFill (juce::ColourGradient (accentBright, cap.getX(), cap.getY(), accentDeep,
                                                 cap.getX(), cap.getBottom(), false));
        g.fillRoundedRectangle (cap, radius);
        g.setColour (juce::Colour (0xff0d5b63));
        g.drawRoundedRectangle (cap, radius, 1.0f);
    }
    else
    {
        // Pressing swaps the gradient's ends so the cap looks pushed in; drawButtonText also moves
        // the label 1 px down to match.
        const auto top = isButtonDown ? keyBottom : keyTop;
        const auto bottom = isButtonDown ? keyTop : keyBottom;
        g.setGradientFill (juce::ColourGradient (top, cap.getX(), cap.getY(), bottom, cap.getX(), cap.getBottom(), false));
        g.fillRoundedRectangle (cap, radius);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        // The highlight line stops one radius short of each end so that it does not cross the
        // rounded corners.
        g.drawLine (cap.getX() + radius, cap.getY() + 0.5f, cap.getRight() - radius, cap.getY() + 0.5f, 1.0f);
        g.setColour (slate.withAlpha (isMouseOverButton ? 0.75f : 0.45f));
        g.drawRoundedRectangle (cap, radius, 1.0f);
    }

    // A disabled key keeps its colours and gets a translucent plate-coloured veil on top, lit or
    // not.
    if (! button.isEnabled())
    {
        g.setColour (plate.withAlpha (0.55f));
        g.fillRoundedRectangle (cap, radius);
    }

    // The focus ring follows the whole button area, just outside the cap.
    if (button.hasKeyboardFocus (false))
    {
        g.setColour (accent);
        g.drawRoundedRectangle (area.reduced (0.5f), radius + 1.0f, 1.5f);
    }
}

juce::Font VXBarLook::getTextButtonFont (juce::TextButton& button, int)
{
    // The height argument is ignored: the display always gets 12 px plain and keys 10 px bold.
    return button.getComponentID() == "display" ? labelFont (12.0f, false) : labelFont (10.0f, true);
}

void VXBarLook::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isButtonDown)
{
    const bool display = button.getComponentID() == "display";
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // White text appears only on a lit key; the display stays slate even when its toggle state is
    // on.
    g.setColour (button.getToggleState() && ! display ? juce::Colours::white : slate);

    // The display gets 7 px of side padding, keys only 2 px.
    auto area = button.getLocalBounds().reduced (display ? 7 : 2, 0);

    if (isButtonDown && ! display)
        area.translate (0, 1);

    if (display)
    {
        // The menu's mark at the right end.
        const auto arrow = area.removeFromRight (10).toFloat().withSizeKeepingCentre (7.0f, 4.0f);
        // The arrow sits in a 10 px strip taken off the area's right end, so the text beside it
        // can never run under it; the triangle is 7 by 4 and points down.
        juce::Path p;
        p.addTriangle (arrow.getX(), arrow.getY(), arrow.getRight(), arrow.getY(), arrow.getCentreX(), arrow.getBottom());
        g.fillPath (p);
    }

    // One line only, and the text may be squeezed to 90 % of its width before it is cut short.
    g.drawFittedText (button.getButtonText(), area, display ? juce::Justification::centredLeft
                                                              : juce::Justification::centred, 1, 0.9f);

    // The display's focus ring is drawn here because drawButtonBackground returns before its own
    // focus step for the display.
    if (button.hasKeyboardFocus (false) && display)
    {
        g.setColour (accent);
        g.drawRoundedRectangle (button.getLocalBounds().toFloat().reduced (0.5f), 2.0f, 1.5f);
    }
}

void VXBarLook::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    g.setGradientFill (juce::ColourGradient (glassTop, 0.0f, 0.0f, glassBottom, 0.0f, (float) height, false));
    g.fillRect (area);
    g.setColour (slate);
    g.drawRect (area, 1.0f);

    juce::AttributedString s;
    s.setJustification (juce::Justification::topLeft);
    s.append (text, labelFont (12.0f, false), slate);

    juce::TextLayout layout;
    // The wrap width is the tooltip's width less 12, matching the 6 px side insets used when the
    // layout is drawn.
    layout.createLayoutWithBalancedLineLengths (s, (float) width - 12.0f);
    layout.draw (g, area.reduced (6.0f, 4.0f));
}

juce::Rectangle<int> VXBarLook::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                  juce::Rectangle<int> parentArea)
{
    juce::AttributedString s;
    s.append (tipText, labelFont (12.0f, false));

    juce::TextLayout layout;
    // Text is balanced over at most 220 px, and the window adds 14 by 10 px of padding, which
    // leaves slack around the 12 by 8 px insets used in drawTooltip.
    layout.createLayoutWithBalancedLineLengths (s, 220.0f);

    const int w = (int) (layout.getWidth() + 14.0f);
    const int h = (int) (layout.getHeight() + 10.0f);

    // The tip goes to the side of the pointer away from the nearer edge: with a parent 800 wide
    // and the pointer at x 600, a 200 px tip goes left to x 388; at x 300 it goes right to x 316.
    // Clamping then keeps it fully inside the parent.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 16,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 8,
                                 w, h)
        .constrainedWithin (parentArea);
}

juce::Font VXBarLook::getPopupMenuFont()
{
    // Popup menu items use the same face and size as the display's text.
    return labelFont (12.0f, false);
}
