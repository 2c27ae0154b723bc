// Draws every picture of the editor and writes it as PNG into a folder.
//
//   vx_artwork_generator <output folder> <DejaVu font folder>
//
// One visual language for all pictures: a pale brushed-silver faceplate lit
// from the top left, labels engraved in dark slate, a pale grey-cyan glass
// display in a bevelled frame, deep slate wells for the meters, and switches
// whose "on" frames light up in one teal accent. Every picture is drawn at the
// pixel size the widgets expect, and once more at twice that size (the same
// name with "_2x") for windows scaled above 100 %; positions are editor pixels
// (700 × 346) at both sizes.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <iostream>

namespace
{
namespace palette
{
    // Colours are JUCE's 0xAARRGGBB values, all fully opaque. brushedMetal fades the plate from
    // plateTop at the top edge to plateBottom at the bottom edge.
    const juce::Colour plateTop { 0xffe3e7e8 };
    const juce::Colour plateBottom { 0xffc3cacc };
    const juce::Colour engraving { 0xff394a4f };
    const juce::Colour engravingSoft { 0xff5d6e73 };
    const juce::Colour highlight { 0xffffffff };
    const juce::Colour shadow { 0xff1e2a2e };
    const juce::Colour glassTop { 0xffe6f0ef };
    const juce::Colour glassBottom { 0xffd3e2e1 };
    const juce::Colour grid { 0xff9fb9b9 };
    const juce::Colour well { 0xff1f2a2f };
    const juce::Colour wellLight { 0xff34444a };
    // Lit keys fade from accentBright at the top of the cap to accentDeep at the bottom. accent
    // marks the meter ticks at 0 dB and above and the info panel's top stripe.
    const juce::Colour accent { 0xff27b6c4 };
    const juce::Colour accentBright { 0xff7ff0f8 };
    const juce::Colour accentDeep { 0xff14808c };
    const juce::Colour keyTop { 0xfff4f6f6 };
    const juce::Colour keyBottom { 0xffc9d0d2 };
    const juce::Colour ledOff { 0xff7d8b8f };
} // namespace palette

//==============================================================================
/** The label typefaces, loaded from the DejaVu TrueType files. */
struct Typefaces
{
    // All four faces are required. load reports failure if any one of them is missing, and main
    // then stops before anything is drawn.
    juce::Typeface::Ptr condensedBold, condensed, bold, regular;

    bool load (const juce::File& folder)
    {
        // Every file is tried even after an earlier one fails, so each missing file gets its own
        // "cannot read" line on stderr.
        condensedBold = loadOne (folder.getChildFile ("DejaVuSansCondensed-Bold.ttf"));
        condensed = loadOne (folder.getChildFile ("DejaVuSansCondensed.ttf"));
        bold = loadOne (folder.getChildFile ("DejaVuSans-Bold.ttf"));
        regular = loadOne (folder.getChildFile ("DejaVuSans.ttf"));
        return condensedBold != nullptr && condensed != nullptr && bold != nullptr && regular != nullptr;
    }

    static juce::Typeface::Ptr loadOne (const juce::File& file)
    {
        juce::MemoryBlock data;

        if (! file.loadFileAsData (data))
        {
            std::cerr << "cannot read " << file.getFullPathName() << "\n";
            return nullptr;
        }

        return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    }
};

// Shared by font and labelFont, and so by every drawing function. main must load it before any
// picture is drawn.
Typefaces fonts;

/** Picture pixels per editor pixel: 1, then 2 for the second set. */
int artScale = 1;

/** An empty picture of w × h editor pixels at the current scale, and a context
    on it that draws in editor pixels. */
juce::Image canvas (juce::Image::PixelFormat format, int w, int h)
{
    // The final true clears the image, so ARGB pictures start fully transparent. The size scales
    // with artScale: 700 × 346 at scale 2 gives 1400 × 692.
    return juce::Image (format, w * artScale, h * artScale, true);
}

void drawInEditorPixels (juce::Graphics& g)
{
    // After this transform every coordinate in the drawing code is in editor pixels, so the same
    // calls draw both picture sizes.
    g.addTransform (juce::AffineTransform::scale ((float) artScale));
}

juce::Font font (const juce::Typeface::Ptr& face, float height, float tracking = 0.0f)
{
    juce::Font f (face);
    f.setHeight (height);
    // tracking becomes JUCE's extra kerning factor, which adds space between characters in
    // proportion to the font height.
    f.setExtraKerningFactor (tracking);
    return f;
}

juce::Font labelFont (float height = 10.0f)
{
    // Every label uses the condensed bold face with slight tracking; only the height changes.
    return font (fonts.condensedBold, height, 0.08f);
}

//==============================================================================
/** Text cut into the plate: a light edge below, the slate letters above. */
void engrave (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
              juce::Justification justification, const juce::Font& f,
              juce::Colour colour = palette::engraving)
{
    g.setFont (f);
    // The highlight is drawn one pixel lower first. The slate letters on top then leave a light
    // edge under each stroke, so the text looks cut into the plate.
    g.setColour (palette::highlight.withAlpha (0.65f));
    g.drawText (text, area.translated (0.0f, 1.0f), justification, false);
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

/** Brushed silver: a vertical light fall-off with fine horizontal grain. */
void brushedMetal (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom, int seed)
{
    // Base layer: a vertical gradient from top at the area's top edge to bottom at its bottom
    // edge.
    g.setGradientFill (juce::ColourGradient (top, area.getX(), area.getY(), bottom, area.getX(), area.getBottom(), false));
    g.fillRect (area);

    // The fixed seed gives the same grain on every run and at both scales. Rows step one editor
    // pixel, so at scale 2 each streak is two picture pixels tall.
    juce::Random random (seed);

    for (float y = area.getY(); y < area.getBottom(); y += 1.0f)
    {
        // Three streaks per row, each starting anywhere across the width and 40 to 260 pixels
        // long. Each is light (10 % white) or dark (3.5 % black) with equal odds.
        for (int k = 0; k < 3; ++k)
        {
            const float x = area.getX() + random.nextFloat() * area.getWidth();
            const float length = 40.0f + random.nextFloat() * 220.0f;
            const bool light = random.nextBool();
            g.setColour ((light ? juce::Colours::white : juce::Colours::black).withAlpha (light ? 0.10f : 0.035f));
            // The intersection clips streaks that begin near the right edge and would otherwise
            // run past the area.
            g.fillRect (juce::Rectangle<float> (x, y, length, 1.0f).getIntersection (area));
        }
    }

    // Light from the top left: a broad soft sheen.
    juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.22f), area.getX(), area.getY(),
                                juce::Colours::white.withAlpha (0.0f), area.getX() + area.getWidth() * 0.6f,
                                area.getBottom(), false);
    // The sheen runs from 22 % white at the top-left corner to clear at 60 % of the width along
    // the bottom edge.
    g.setGradientFill (sheen);
    g.fillRect (area);
}

/** A recess cut into the plate: shadow on the upper-left inner edges, light on the lower-right outer edges. */
void recess (juce::Graphics& g, juce::Rectangle<float> area, float radius, juce::Colour fill, float depth = 1.0f)
{
    // The light outer edge is drawn first, half a pixel larger and shifted down and right. The
    // fill drawn next covers most of it, leaving a light rim only on the lower-right outside.
    g.setColour (palette::highlight.withAlpha (0.8f));
    g.drawRoundedRectangle (area.expanded (0.5f).translated (0.5f, 0.5f), radius + 0.5f, 1.0f);

    g.setColour (fill);
    g.fillRoundedRectangle (area, radius);

    // The saved state keeps the clip local to the recess and is restored when the function
    // returns.
    juce::Graphics::ScopedSaveState state (g);
    juce::Path clip;
    clip.addRoundedRectangle (area, radius);
    g.reduceClipRegion (clip);

    // Three shadow outlines, each shifted one more pixel down and right and fainter: alpha 0.35,
    // 0.25 and 0.15 times depth. The clip keeps only their top and left sides, which fall inside
    // the recess.
    for (int i = 0; i < 3; ++i)
    {
        const float alpha = depth * (0.35f - 0.1f * (float) i);
        g.setColour (palette::shadow.withAlpha (alpha));
        g.drawRoundedRectangle (area.translated (0.5f + (float) i, 0.5f + (float) i).expanded (0.5f), radius, 1.0f);
    }

    g.setColour (palette::shadow.withAlpha (0.45f * depth));
    // A last rim just inside the outline at 0.45 × depth; the meter wells use depth 1.2, which
    // gives 0.54.
    g.drawRoundedRectangle (area.reduced (0.5f), radius, 1.0f);
}

void screw (juce::Graphics& g, juce::Point<float> centre)
{
    // A 9 × 9 head centred on the given point.
    const auto r = juce::Rectangle<float> (9.0f, 9.0f).withCentre (centre);
    g.setColour (palette::highlight.withAlpha (0.8f));
    // A pale crescent offset down and right, drawn under the head so it shows only along the
    // lower-right edge.
    g.fillEllipse (r.translated (0.5f, 0.8f).expanded (0.6f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff7f9f9), r.getX(), r.getY(),
                                             juce::Colour (0xff8e9a9d), r.getRight(), r.getBottom(), false));
    g.fillEllipse (r);
    g.setColour (palette::shadow.withAlpha (0.55f));
    g.drawEllipse (r, 0.8f);

    juce::Path slot;
    // Two 6.4 × 1.2 bars centred on the origin form a cross. The transform rotates it 0.5 radians
    // and then moves it onto the screw's centre.
    slot.addRectangle (-3.2f, -0.6f, 6.4f, 1.2f);
    slot.addRectangle (-0.6f, -3.2f, 1.2f, 6.4f);
    g.setColour (palette::shadow.withAlpha (0.7f));
    g.fillPath (slot, juce::AffineTransform::rotation (0.5f).translated (centre));
}

//==============================================================================
// Editor geometry the artwork is drawn around.
namespace layout
{
    // Positions are JUCE rectangles in editor pixels, given as x, y, width, height.
    const juce::Rectangle<float> display { 25.0f, 74.0f, 650.0f, 190.0f };
    const juce::Rectangle<float> logo { 292.0f, 20.0f, 123.0f, 40.0f };
    const juce::Rectangle<float> inputMeter { 485.0f, 28.0f, 64.0f, 20.0f };
    const juce::Rectangle<float> outputMeter { 600.0f, 28.0f, 64.0f, 20.0f };
    const juce::Rectangle<float> gainCaption { 224.0f, 263.0f, 54.0f, 15.0f };
    // Six 88 × 15 slider slots share this row. The null name at index 2 leaves that slot without
    // an engraved name, because its caption is the separate gain-label picture placed at
    // gainCaption.
    const int sliderY = 279;
    const int sliderX[] = { 24, 124, 223, 386, 486, 584 };
    const char* const sliderName[] = { "SHAPE", "DEPTH", nullptr, "SHAPE 2", "SPEED", "POSITION" };
    // drawBackground cuts a recess 2 pixels larger than each of these button areas.
    const juce::Rectangle<float> buttons[] = {
        { 28.0f, 25.0f, 46.0f, 34.0f },  // power
        { 107.0f, 32.0f, 68.0f, 22.0f }, // input L, stereo, R
        { 86.0f, 303.0f, 92.0f, 25.0f }, // normal, strong
        { 584.0f, 303.0f, 46.0f, 25.0f }, // morph
        { 629.0f, 303.0f, 46.0f, 25.0f }  // freeze, shown only while morph is on
    };
    // The window's own keys, drawn by the editor over these recesses.
    const juce::Rectangle<float> programBar { 186.0f, 303.0f, 390.0f, 25.0f };
    // Only the recess is drawn here; the editor draws the keys over it.
    const juce::Rectangle<float> editKeys { 184.0f, 19.0f, 100.0f, 42.0f };
    // Low Focus: a readout slider in the top strip between the logo and the
    // input meter's marks.
    const juce::Rectangle<float> lowFocus { 421.0f, 37.0f, 47.0f, 15.0f };
} // namespace layout

/** The stereo-image emblem: two mirrored half waves inside a ring. */
void emblemMark (juce::Graphics& g, juce::Rectangle<float> r)
{
    // The ring's light edge is drawn one pixel lower and under the fill, so it shows as a bright
    // lower rim.
    g.setColour (palette::highlight.withAlpha (0.7f));
    g.drawEllipse (r.translated (0.0f, 1.0f).reduced (1.0f), 2.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4c5f65), r.getX(), r.getY(),
                                             juce::Colour (0xff23313a), r.getRight(), r.getBottom(), false));
    g.fillEllipse (r.reduced (1.0f));

    const auto c = r.getCentre();
    // The wave spans 0.64 of the width, with peaks 0.22 of the height from the centre line. For
    // the 34-pixel emblem that is 21.76 pixels wide with peaks 7.48 pixels out.
    const float w = r.getWidth() * 0.32f;
    const float h = r.getHeight() * 0.22f;

    juce::Path upper, lower;
    upper.startNewSubPath (c.x - w, c.y);
    lower.startNewSubPath (c.x - w, c.y);

    // Forty segments cover one full sine period. upper subtracts y and lower adds it, so the two
    // curves mirror each other about the centre line.
    for (int i = 1; i <= 40; ++i)
    {
        const float t = (float) i / 40.0f;
        const float x = c.x - w + 2.0f * w * t;
        const float y = h * std::sin (t * juce::MathConstants<float>::twoPi);
        upper.lineTo (x, c.y - y);
        lower.lineTo (x, c.y + y);
    }

    g.setColour (palette::accentBright);
    g.strokePath (upper, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xffd6dfe1));
    g.strokePath (lower, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void meterWell (juce::Graphics& g, juce::Rectangle<float> meter, const juce::String& title)
{
    // The well is always 76 pixels wide and starts 5 left of the 64-pixel meter, leaving 7 spare
    // on the right; it extends 4 above and below.
    const auto wellArea = juce::Rectangle<float> (meter.getX() - 5.0f, meter.getY() - 4.0f, 76.0f, meter.getHeight() + 8.0f);
    recess (g, wellArea, 3.0f, palette::well, 1.2f);

    // The glass of the well: a faint top reflection.
    g.setGradientFill (juce::ColourGradient (palette::wellLight, wellArea.getX(), wellArea.getY(),
                                             palette::well, wellArea.getX(), wellArea.getCentreY(), false));
    // The reflection covers the upper half of the well, inset 2 pixels, and fades from wellLight
    // at the top to well at mid height.
    g.fillRoundedRectangle (wellArea.reduced (2.0f).withHeight (wellArea.getHeight() * 0.5f), 2.0f);

    // Scale ticks between the two bars, at the bar lengths of -30, -20, -10, 0 and +3 dB
    // (length = 0.66 · (20 · ln (a / 0.775) + 90), so one dB is 1.52 pixels and 0 dB lies at 59).
    const float tickY = meter.getY() + 7.0f;
    for (float db : { -30.0f, -20.0f, -10.0f, 0.0f, 3.0f })
    {
        // db · ln 10 equals 20 · ln (a / 0.775) for the matching amplitude. Traced: −20 dB gives
        // 0.66 × 43.95 ≈ 29.0, so the tick sits 29 pixels in; +3 dB gives 63.96, which floors to
        // 63, just inside the 64-pixel meter.
        const float length = 0.66f * (db * std::log (10.0f) + 90.0f);
        const float x = meter.getX() + std::floor (length);
        // Ticks at 0 and +3 dB are accent; the lower ones are grey.
        g.setColour (db >= 0.0f ? palette::accent : juce::Colour (0xff8fa3a8));
        // Each tick is 1 pixel wide and 3 tall, covering meter y + 8 to + 11.
        g.fillRect (x, tickY + 1.0f, 1.0f, 3.0f);
    }

    // Channel marks left of the well.
    const auto markFont = labelFont (9.0f);
    // The L and R marks sit in 8 × 9 boxes 10 pixels left of the well, 12 pixels apart.
    engrave (g, "L", { wellArea.getX() - 10.0f, meter.getY() - 1.0f, 8.0f, 9.0f }, juce::Justification::centred, markFont);
    engrave (g, "R", { wellArea.getX() - 10.0f, meter.getY() + 11.0f, 8.0f, 9.0f }, juce::Justification::centred, markFont);

    // Title above, scale figures below.
    engrave (g, title, { wellArea.getX(), wellArea.getY() - 13.0f, wellArea.getWidth(), 11.0f },
             juce::Justification::centredLeft, labelFont (10.0f));

    const auto figureFont = font (fonts.condensed, 9.0f);
    // The figures use the same length formula as the ticks. Each 21-pixel box starts 10 left of
    // the tick, so the number is centred under it.
    for (auto [db, text] : { std::pair<float, const char*> { -20.0f, "-20" }, { -10.0f, "-10" }, { 0.0f, "0" } })
    {
        const float length = 0.66f * (db * std::log (10.0f) + 90.0f);
        const float x = meter.getX() + std::floor (length);
        engrave (g, text, { x - 10.0f, wellArea.getBottom() + 1.0f, 21.0f, 9.0f }, juce::Justification::centred,
                 figureFont, palette::engravingSoft);
    }
}

void displayGlass (juce::Graphics& g)
{
    const auto glass = layout::display;
    // The bezel extends 4 pixels beyond the glass on every side.
    const auto frame = glass.expanded (4.0f);

    // Bevelled bezel: dark inner lip, light outer edge.
    g.setColour (palette::highlight.withAlpha (0.9f));
    // As in recess, the light outer edge is drawn first and shifted down and right, so the frame
    // fill leaves it visible only on the lower right.
    g.drawRoundedRectangle (frame.expanded (1.0f).translated (0.5f, 0.5f), 5.0f, 1.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff8d9a9e), frame.getX(), frame.getY(),
                                             juce::Colour (0xffb8c2c4), frame.getX(), frame.getBottom(), false));
    g.fillRoundedRectangle (frame, 5.0f);

    g.setGradientFill (juce::ColourGradient (palette::glassTop, glass.getX(), glass.getY(),
                                             palette::glassBottom, glass.getX(), glass.getBottom(), false));
    g.fillRect (glass);

    {
        juce::Graphics::ScopedSaveState state (g);
        // Clipping to the glass keeps the grid, captions and backlight off the bezel.
        g.reduceClipRegion (glass.toNearestInt());

        // A faint grid: vertical lines every 26 pixels, horizontal at the quarter heights of each display.
        g.setColour (palette::grid.withAlpha (0.22f));
        // Lines start 26 pixels in and stop before the right edge: x 51, 77 … 649, 24 lines in
        // all.
        for (float x = glass.getX() + 26.0f; x < glass.getRight(); x += 26.0f)
            g.fillRect (x, glass.getY(), 1.0f, glass.getHeight());

        // 74 and 170 are the top edges of the two displays. Each display gets lines at +23 and +70
        // and a stronger one at +47; the upper display's lines are at 97, 121 and 144.
        for (float top : { 74.0f, 170.0f })
        {
            g.setColour (palette::grid.withAlpha (0.22f));
            g.fillRect (glass.getX(), top + 23.0f, glass.getWidth(), 1.0f);
            g.fillRect (glass.getX(), top + 70.0f, glass.getWidth(), 1.0f);
            g.setColour (palette::grid.withAlpha (0.40f));
            g.fillRect (glass.getX(), top + 47.0f, glass.getWidth(), 1.0f);
        }

        // The divider between the two shape displays.
        g.setColour (palette::grid.withAlpha (0.6f));
        // The divider lies at y 169, one pixel above the second display's top.
        g.fillRect (glass.getX(), 169.0f, glass.getWidth(), 1.0f);

        // Screen captions.
        const auto captionFont = labelFont (9.0f);
        g.setFont (captionFont);
        g.setColour (juce::Colour (0xff7f9799));
        // Captions stay inside 82..254, under the information panel when it is open.
        g.drawText ("SHAPE 1", juce::Rectangle<float> (glass.getX() + 6.0f, 84.0f, 80.0f, 10.0f), juce::Justification::centredLeft);
        g.drawText ("SHAPE 2", juce::Rectangle<float> (glass.getX() + 6.0f, 174.0f, 80.0f, 10.0f), juce::Justification::centredLeft);
        g.drawText ("LOW", juce::Rectangle<float> (glass.getX() + 6.0f, 242.0f, 40.0f, 10.0f), juce::Justification::centredLeft);
        // HIGH is right-aligned in a 40-pixel box that ends 6 pixels inside the glass's right
        // edge.
        g.drawText ("HIGH", juce::Rectangle<float> (glass.getRight() - 46.0f, 242.0f, 40.0f, 10.0f), juce::Justification::centredRight);

        // Backlight: brighter in the middle, inner shadow along the top and left edges.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.25f), glass.getCentreX(), glass.getCentreY(),
                                                 juce::Colours::white.withAlpha (0.0f), glass.getX(), glass.getY(), true));
        g.fillRect (glass);

        // Four inner shadow lines along the top and left, with alpha 0.16, 0.12, 0.08 and 0.04
        // going inward.
        for (int i = 0; i < 4; ++i)
        {
            g.setColour (palette::shadow.withAlpha (0.16f - 0.04f * (float) i));
            g.fillRect (glass.getX(), glass.getY() + (float) i, glass.getWidth(), 1.0f);
            g.fillRect (glass.getX() + (float) i, glass.getY(), 1.0f, glass.getHeight());
        }
    }

    // Drawn after the clip is restored: a dark one-pixel line just outside the glass separates it
    // from the bezel.
    g.setColour (palette::shadow.withAlpha (0.5f));
    g.drawRect (glass.expanded (1.0f), 1.0f);
}

/** The faceplate with everything but the gain caption, which is its own picture. */
juce::Image drawBackground()
{
    auto image = canvas (juce::Image::ARGB, 700, 346);
    juce::Graphics g (image);
    drawInEditorPixels (g);
    const juce::Rectangle<float> all (0.0f, 0.0f, 700.0f, 346.0f);

    // Seed 7 fixes the plate's grain.
    brushedMetal (g, all, palette::plateTop, palette::plateBottom, 7);

    // The plate's edge: a bevel all around.
    g.setColour (palette::highlight.withAlpha (0.9f));
    // The top and left edges are light and the bottom and right edges dark, matching light from
    // the top left.
    g.fillRect (0.0f, 0.0f, 700.0f, 1.0f);
    g.fillRect (0.0f, 0.0f, 1.0f, 346.0f);
    g.setColour (palette::shadow.withAlpha (0.45f));
    g.fillRect (0.0f, 345.0f, 700.0f, 1.0f);
    g.fillRect (699.0f, 0.0f, 1.0f, 346.0f);

    // One screw 9 pixels in from each corner.
    for (auto p : { juce::Point<float> (9.0f, 9.0f), { 691.0f, 9.0f }, { 9.0f, 337.0f }, { 691.0f, 337.0f } })
        screw (g, p);

    // Top strip.
    engrave (g, "INPUT", { 107.0f, 12.0f, 68.0f, 12.0f }, juce::Justification::centred, labelFont (10.0f));
    engrave (g, "STEREO", { 111.0f, 55.0f, 60.0f, 10.0f }, juce::Justification::centred, labelFont (9.0f), palette::engravingSoft);

    // Button recesses are lighter and shallower (depth 0.8) than the slider slots, and 2 pixels
    // larger than the button on every side.
    for (const auto& b : layout::buttons)
        recess (g, b.expanded (2.0f), 4.0f, juce::Colour (0xffaab4b7), 0.8f);

    // Emblem under the logo click area.
    const auto logo = layout::logo;
    // The emblem is 34 × 34 at the left of the logo area, 3 pixels down. The words start 38 pixels
    // right of it.
    emblemMark (g, { logo.getX(), logo.getY() + 3.0f, 34.0f, 34.0f });
    engrave (g, "VX-ZAVAZI", { logo.getX() + 38.0f, logo.getY() + 2.0f, 86.0f, 20.0f },
             juce::Justification::centredLeft, font (fonts.condensedBold, 17.0f, 0.02f));
    engrave (g, "STR", { logo.getX() + 38.0f, logo.getY() + 22.0f, 30.0f, 14.0f },
             juce::Justification::centredLeft, font (fonts.condensedBold, 12.0f, 0.1f), palette::accentDeep);
    engrave (g, "STEREO IMAGER", { logo.getX() + 63.0f, logo.getY() + 22.0f, 64.0f, 14.0f },
             juce::Justification::centredLeft, font (fonts.condensed, 9.0f, 0.04f), palette::engravingSoft);

    meterWell (g, layout::inputMeter, "INPUT");
    meterWell (g, layout::outputMeter, "OUTPUT");

    // A groove under the top strip.
    g.setColour (palette::shadow.withAlpha (0.18f));
    g.fillRect (14.0f, 65.0f, 672.0f, 1.0f);
    g.setColour (palette::highlight.withAlpha (0.7f));
    g.fillRect (14.0f, 66.0f, 672.0f, 1.0f);

    displayGlass (g);

    // Slider slots and their names.
    for (int i = 0; i < 6; ++i)
    {
        // Each slot recess is 2 pixels larger than the 88 × 15 slot; names go in the row at y 267
        // just above.
        const auto slot = juce::Rectangle<float> ((float) layout::sliderX[i], (float) layout::sliderY, 88.0f, 15.0f);
        recess (g, slot.expanded (2.0f), 3.0f, juce::Colour (0xffbcc6c8), 1.0f);

        // Index 2 is skipped here because the gain-label picture supplies that caption.
        if (layout::sliderName[i] != nullptr)
            engrave (g, layout::sliderName[i], { slot.getX(), 267.0f, slot.getWidth(), 11.0f },
                     juce::Justification::centred, labelFont (10.0f));
    }

    // Bottom strip: the two switch groups and, between them, the program bar's
    // recess; the editing keys sit in a recess of the top strip.
    engrave (g, "MODE", { 20.0f, 303.0f, 60.0f, 25.0f }, juce::Justification::centredRight, labelFont (10.0f));
    // Only recesses are drawn for the program bar and the edit keys; the editor draws the keys
    // themselves over them.
    recess (g, layout::programBar.expanded (2.0f), 4.0f, juce::Colour (0xffaab4b7), 0.8f);
    recess (g, layout::editKeys.expanded (2.0f), 4.0f, juce::Colour (0xffaab4b7), 0.8f);

    recess (g, layout::lowFocus.expanded (2.0f), 3.0f, juce::Colour (0xffbcc6c8), 1.0f);
    // The label box is 5 pixels wider than the slot on each side and sits at y 22, above the
    // readout.
    engrave (g, "LOW FOCUS", { layout::lowFocus.getX() - 5.0f, 22.0f, layout::lowFocus.getWidth() + 10.0f, 11.0f },
             juce::Justification::centred, labelFont (9.0f));

    return image;
}

//==============================================================================
/** A key on a transparent ground: drop shadow, bevelled cap, label, and in the
    lit state an accent face with a glow. */
void drawKey (juce::Graphics& g, juce::Rectangle<float> area, bool lit, float radius,
              const std::function<void (juce::Graphics&, juce::Rectangle<float>, bool)>& drawFace)
{
    // The cap is inset 1.5 pixels, plus half a pixel more at the bottom, leaving room for the drop
    // shadow inside the frame.
    const auto cap = area.reduced (1.5f).withTrimmedBottom (0.5f);

    g.setColour (juce::Colours::black.withAlpha (0.28f));
    // The drop shadow is drawn first, shifted 0.6 right and 1 down and slightly enlarged, so it
    // shows below and right of the cap.
    g.fillRoundedRectangle (cap.translated (0.6f, 1.0f).expanded (0.6f), radius + 0.5f);

    if (lit)
    {
        g.setGradientFill (juce::ColourGradient (palette::accentBright, cap.getX(), cap.getY(),
                                                 palette::accentDeep, cap.getX(), cap.getBottom(), false));
        g.fillRoundedRectangle (cap, radius);
        // Lit gloss: 55 % white at the top centre fading to clear by mid height, over a cap inset
        // 1 pixel.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.55f), cap.getCentreX(), cap.getY(),
                                                 juce::Colours::white.withAlpha (0.0f), cap.getCentreX(), cap.getCentreY(), false));
        g.fillRoundedRectangle (cap.reduced (1.0f), radius - 0.5f);
        g.setColour (juce::Colour (0xff0d5b63));
        g.drawRoundedRectangle (cap, radius, 1.0f);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (palette::keyTop, cap.getX(), cap.getY(),
                                                 palette::keyBottom, cap.getX(), cap.getBottom(), false));
        g.fillRoundedRectangle (cap, radius);
        g.setColour (palette::highlight.withAlpha (0.9f));
        // The unlit key gets a one-pixel highlight along its top, inset by the radius so it stays
        // clear of the rounded corners.
        g.drawLine (cap.getX() + radius, cap.getY() + 1.0f, cap.getRight() - radius, cap.getY() + 1.0f, 1.0f);
        g.setColour (juce::Colour (0xff6f7d81));
        g.drawRoundedRectangle (cap, radius, 1.0f);
    }

    // The face is drawn last, so lamps and labels sit on top of the cap.
    drawFace (g, cap, lit);
}

void keyText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, bool lit, const juce::Font& f)
{
    g.setFont (f);

    if (lit)
    {
        // Lit text gets a dark copy one pixel lower under white letters. Unlit text gets a light
        // edge under slate letters, as in engrave.
        g.setColour (juce::Colour (0xff0b4c53).withAlpha (0.6f));
        g.drawText (text, area.translated (0.0f, 1.0f), juce::Justification::centred, false);
        g.setColour (juce::Colours::white);
    }
    else
    {
        g.setColour (palette::highlight);
        g.drawText (text, area.translated (0.0f, 1.0f), juce::Justification::centred, false);
        g.setColour (palette::engraving);
    }

    g.drawText (text, area, juce::Justification::centred, false);
}

/** A small status lamp: dark glass off, accent with a halo on. */
void lamp (juce::Graphics& g, juce::Rectangle<float> r, bool lit)
{
    if (lit)
    {
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        // Lit lamp: a half-white halo one pixel larger, then a pale fill. A radius of half the
        // height gives rounded pill ends.
        g.fillRoundedRectangle (r.expanded (1.0f), r.getHeight() * 0.5f + 1.0f);
        g.setColour (juce::Colour (0xffe9ffff));
        g.fillRoundedRectangle (r, r.getHeight() * 0.5f);
    }
    else
    {
        g.setColour (palette::ledOff);
        g.fillRoundedRectangle (r, r.getHeight() * 0.5f);
        g.setColour (palette::shadow.withAlpha (0.5f));
        g.drawRoundedRectangle (r, r.getHeight() * 0.5f, 0.8f);
    }
}

using FrameDrawer = std::function<void (juce::Graphics&, juce::Rectangle<float>, bool lit)>;

/** A two-frame filmstrip: frame 0 (off) above, frame 1 (on) below. */
juce::Image filmstrip (int width, int frameHeight, const FrameDrawer& draw)
{
    // The image height is two frames. The 46 × 34 power key gives 46 × 68, and 92 × 136 at scale
    // 2.
    auto image = canvas (juce::Image::ARGB, width, 2 * frameHeight);
    juce::Graphics g (image);
    drawInEditorPixels (g);

    for (int frame = 0; frame < 2; ++frame)
    {
        // Each frame is clipped to its own half, so shadows and glows cannot bleed into the other
        // frame. The state is restored on every pass.
        juce::Graphics::ScopedSaveState state (g);
        const auto area = juce::Rectangle<int> (0, frame * frameHeight, width, frameHeight);
        g.reduceClipRegion (area);
        // Frame 1 draws lit and frame 0 unlit, so off is on top and on is below.
        draw (g, area.toFloat(), frame == 1);
    }

    return image;
}

FrameDrawer labelledKey (const juce::String& text)
{
    // text is captured by value, so the returned drawer does not depend on the caller's string.
    return [text] (juce::Graphics& g, juce::Rectangle<float> area, bool lit)
    {
        drawKey (g, area, lit, 3.5f, [text] (juce::Graphics& gg, juce::Rectangle<float> cap, bool on)
                 {
                     // A 16 × 3 lamp is centred 3 pixels below the cap's top. The label fills the
                     // cap below its top 6 pixels.
                     lamp (gg, { cap.getCentreX() - 8.0f, cap.getY() + 3.0f, 16.0f, 3.0f }, on);
                     keyText (gg, text, cap.withTrimmedTop (6.0f), on, font (fonts.condensedBold, 9.5f, 0.02f));
                 });
    };
}

juce::Image drawPowerButton()
{
    return filmstrip (46, 34, [] (juce::Graphics& g, juce::Rectangle<float> area, bool lit)
                      {
                          drawKey (g, area, lit, 4.5f, [] (juce::Graphics& gg, juce::Rectangle<float> cap, bool on)
                                   {
                                       // The power symbol: an open ring with a bar.
                                       const auto c = juce::Point<float> (cap.getCentreX(), cap.getY() + 12.0f);
                                       juce::Path ring;
                                       // JUCE measures arc angles clockwise from 12 o'clock, so
                                       // 0.7 to 2π − 0.7 leaves a 1.4-radian gap at the top. The
                                       // bar runs from 9 to 1.5 above the centre, through that
                                       // gap.
                                       ring.addCentredArc (c.x, c.y, 6.5f, 6.5f, 0.0f, 0.7f, juce::MathConstants<float>::twoPi - 0.7f, true);
                                       ring.startNewSubPath (c.x, c.y - 9.0f);
                                       ring.lineTo (c.x, c.y - 1.5f);
                                       const juce::PathStrokeType stroke (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

                                       if (on)
                                       {
                                           // Lit glow: the same path stroked 4.5 wide in 45 %
                                           // white under the normal 2.2 stroke.
                                           gg.setColour (juce::Colours::white.withAlpha (0.45f));
                                           gg.strokePath (ring, juce::PathStrokeType (4.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
                                       }

                                       gg.setColour (on ? juce::Colours::white : palette::engravingSoft);
                                       gg.strokePath (ring, stroke);
                                       keyText (gg, "POWER", { cap.getX(), cap.getBottom() - 12.0f, cap.getWidth(), 11.0f }, on, labelFont (9.0f));
                                   });
                      });
}

FrameDrawer letterKey (const juce::String& letter)
{
    return [letter] (juce::Graphics& g, juce::Rectangle<float> area, bool lit)
    {
        drawKey (g, area, lit, 3.0f, [letter] (juce::Graphics& gg, juce::Rectangle<float> cap, bool on)
                 {
                     keyText (gg, letter, cap, on, font (fonts.bold, 12.0f));
                 });
    };
}

juce::Image drawStereoSelect()
{
    // These 10 × 13 frames skip drawKey and draw a smaller shadow and cap of their own.
    return filmstrip (10, 13, [] (juce::Graphics& g, juce::Rectangle<float> area, bool lit)
                      {
                          const auto cap = area.reduced (0.5f);
                          g.setColour (juce::Colours::black.withAlpha (0.3f));
                          g.fillRoundedRectangle (cap.translated (0.4f, 0.6f), 2.5f);
                          g.setGradientFill (lit ? juce::ColourGradient (palette::accentBright, cap.getX(), cap.getY(), palette::accentDeep, cap.getX(), cap.getBottom(), false)
                                                 : juce::ColourGradient (palette::keyTop, cap.getX(), cap.getY(), palette::keyBottom, cap.getX(), cap.getBottom(), false));
                          g.fillRoundedRectangle (cap, 2.5f);
                          g.setColour (lit ? juce::Colour (0xff0d5b63) : juce::Colour (0xff6f7d81));
                          g.drawRoundedRectangle (cap, 2.5f, 0.8f);

                          // The stereo mark: two overlapping rings.
                          const auto c = cap.getCentre();
                          g.setColour (lit ? juce::Colours::white : palette::engraving);
                          // Two 4.4-pixel rings, centred 1.6 above and below the middle, overlap.
                          g.drawEllipse (juce::Rectangle<float> (4.4f, 4.4f).withCentre ({ c.x, c.y - 1.6f }), 1.1f);
                          g.drawEllipse (juce::Rectangle<float> (4.4f, 4.4f).withCentre ({ c.x, c.y + 1.6f }), 1.1f);
                      });
}

/** The gain caption sits in the slider-name row; it is opaque, so each frame
    starts from the background below it. */
juce::Image drawGainLabel (const juce::Image& background)
{
    // The caption's place in editor pixels. Multiplying by artScale selects the matching region of
    // a background drawn at the current scale.
    const auto place = layout::gainCaption.toNearestInt();
    const auto under = background.getClippedImage (place * artScale);
    // g already scales up by artScale, so scaling down by the same factor draws the piece one to
    // one. The translation then moves it to each frame's top, y 0 or 15.
    const auto toEditorPixels = juce::AffineTransform::scale (1.0f / (float) artScale);

    return filmstrip (54, 15, [under, toEditorPixels] (juce::Graphics& g, juce::Rectangle<float> area, bool lit)
                      {
                          g.drawImageTransformed (under, toEditorPixels.translated (0.0f, area.getY()));
                          // The text box is 11 tall, starts 4 below the frame top and is shifted 1
                          // pixel left.
                          const auto text = area.withTrimmedTop (4.0f).withHeight (11.0f).translated (-1.0f, 0.0f);

                          // The off frame reads SWEEP; the on frame reads GAIN in accentDeep.
                          if (lit)
                              engrave (g, "GAIN", text, juce::Justification::centred, labelFont (10.0f), palette::accentDeep);
                          else
                              engrave (g, "SWEEP", text, juce::Justification::centred, labelFont (10.0f));
                      });
}

//==============================================================================
/** The information panel: dark slate glass with light text. The version label
    (near-white, at panel x 343, y 139, 70 × 20) is drawn over it by the editor. */
juce::Image drawInfoPanel()
{
    // RGB without alpha, since the gradient fills the whole panel.
    auto image = canvas (juce::Image::RGB, 655, 172);
    juce::Graphics g (image);
    drawInEditorPixels (g);
    const juce::Rectangle<float> all (0.0f, 0.0f, 655.0f, 172.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff34464d), 0.0f, 0.0f,
                                             juce::Colour (0xff1b262b), 0.0f, all.getBottom(), false));
    g.fillRect (all);
    // A faint 7 % white sheen from the top-left corner, clear by (260, 172).
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), 0.0f, 0.0f,
                                             juce::Colours::white.withAlpha (0.0f), 260.0f, 172.0f, false));
    g.fillRect (all);
    g.setColour (palette::accent.withAlpha (0.8f));
    // A 2-pixel accent stripe along the top edge.
    g.fillRect (0.0f, 0.0f, 655.0f, 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawRect (all, 1.0f);

    const juce::Colour text { 0xffdfe8ea };
    const juce::Colour dim { 0xff9fb2b6 };

    emblemMark (g, { 16.0f, 12.0f, 30.0f, 30.0f });
    g.setColour (juce::Colours::white);
    g.setFont (font (fonts.condensedBold, 20.0f, 0.02f));
    g.drawText ("VX-Zavazi STR", juce::Rectangle<float> (54.0f, 12.0f, 200.0f, 20.0f), juce::Justification::centredLeft);
    g.setColour (palette::accentBright);
    g.setFont (font (fonts.condensed, 10.0f, 0.15f));
    g.drawText ("STEREO IMAGE SHAPER", juce::Rectangle<float> (55.0f, 31.0f, 200.0f, 11.0f), juce::Justification::centredLeft);

    g.setColour (text);
    g.setFont (font (fonts.regular, 10.5f));
    // The description starts at x 16 with its first baseline at y 62, wraps at 296 pixels and has
    // 2 pixels of extra line spacing.
    g.drawMultiLineText ("Widens and reshapes the stereo image. The left and right channels are filtered "
                         "with mirrored spectral curves: whatever one channel gains in a frequency region, "
                         "the other loses, so the sound spreads across the stereo field while its overall "
                         "tone stays the same. Shape sets the number of peaks in the curve, Depth its "
                         "strength, and Sweep moves it along the frequency axis.",
                         16, 62, 296, juce::Justification::left, 2.0f);

    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.fillRect (326.0f, 14.0f, 1.0f, 116.0f);

    struct Item
    {
        const char* title;
        const char* body;
    };
    const Item items[] = {
        { "MORPH", "Cross-fades slowly between Shape and Shape 2 at the rate set by Speed. The star on the display shows the blend." },
        { "FREEZE", "With Morph on, stops the movement and holds the blend at the Position slider." },
        { "STRONG", "Doubles the effect; the Sweep slider becomes the output Gain (-6 to +3 dB). Normal returns to 0 dB gain." },
    };

    // The items are 40 pixels apart, with titles at y 14, 54 and 94. Each body starts at x 400
    // with its first baseline 10 below the title's top.
    float y = 14.0f;
    for (const auto& item : items)
    {
        g.setColour (palette::accentBright);
        g.setFont (labelFont (10.0f));
        g.drawText (item.title, juce::Rectangle<float> (342.0f, y, 58.0f, 12.0f), juce::Justification::centredLeft);
        g.setColour (text);
        g.setFont (font (fonts.regular, 10.0f));
        g.drawMultiLineText (item.body, 400, (int) y + 10, 240, juce::Justification::left, 1.5f);
        y += 40.0f;
    }

    // Footer: the version label sits at x 343, y 139.
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    // The footer rule at y 134 sits just above the text row at 139.
    g.fillRect (16.0f, 134.0f, 623.0f, 1.0f);
    g.setColour (dim);
    g.setFont (font (fonts.condensed, 10.0f, 0.05f));
    g.drawText ("Vexmoor", juce::Rectangle<float> (16.0f, 139.0f, 200.0f, 20.0f), juce::Justification::centredLeft);
    // VERSION is right-aligned to end at x 338, just before the editor's version label at 343.
    g.drawText ("VERSION", juce::Rectangle<float> (270.0f, 139.0f, 68.0f, 20.0f), juce::Justification::centredRight);
    g.drawText ("Click to close", juce::Rectangle<float> (440.0f, 139.0f, 199.0f, 20.0f), juce::Justification::centredRight);

    return image;
}

//==============================================================================
bool writePng (const juce::Image& image, const juce::File& file)
{
    // JUCE's FileOutputStream writes at the end of an existing file, so the old file is removed
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);

    // A stream that fails to open and a failed PNG encode both print the path and return false.
    if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    // Prints the name and pixel size, for example "vxGuiimagerBg_2x.png: 1400 x 692".
    std::cout << file.getFileName() << ": " << image.getWidth() << " x " << image.getHeight() << "\n";
    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    // Exit codes: 2 for wrong usage, 1 when fonts, the folder or any write fails.
    if (argc != 3)
    {
        std::cerr << "usage: vx_artwork_generator <output folder> <DejaVu font folder>\n";
        return 2;
    }

    const juce::File outputFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File fontFolder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    if (! fonts.load (fontFolder) || ! outputFolder.createDirectory())
        return 1;

    bool ok = true;

    // artScale must be set before any drawing, because canvas and drawInEditorPixels read it. The
    // second pass adds "_2x" to every name.
    for (int scale : { 1, 2 })
    {
        artScale = scale;
        const juce::String suffix (scale == 1 ? "" : "_2x");
        // The background is drawn first and kept, because drawGainLabel cuts its frames out of it.
        const auto background = drawBackground();

        const std::pair<const char*, juce::Image> pictures[] = {
            { "vxGuiimagerBg", background },
            { "imagerinfo2", drawInfoPanel() },
            { "vxGuiimagerPowerButton", drawPowerButton() },
            { "vxGuiimagerInputSelectL", filmstrip (28, 22, letterKey ("L")) },
            { "vxGuiimagerInputSelectR", filmstrip (28, 22, letterKey ("R")) },
            { "vxGuiimagerStereoSelect", drawStereoSelect() },
            { "vxGuiimagerMorphButton", filmstrip (46, 25, labelledKey ("MORPH")) },
            { "vxGuiimagerFreezeButton", filmstrip (46, 25, labelledKey ("FREEZE")) },
            { "vxGuiimagerNormalButton", filmstrip (46, 25, labelledKey ("NORMAL")) },
            { "vxGuiimagerStrongButton", filmstrip (46, 25, labelledKey ("STRONG")) },
            { "vxGUIRorazaGainLabel", drawGainLabel (background) },
        };

        // writePng comes before && ok, so a failed write does not short-circuit the later ones and
        // every picture is still attempted.
        for (const auto& [name, image] : pictures)
            ok = writePng (image, outputFolder.getChildFile (name + suffix + ".png")) && ok;
    }

    return ok ? 0 : 1;
}
