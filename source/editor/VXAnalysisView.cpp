/*
 * Draws what a stereo meter and a gain-curve handover report: a goniometer with a fading
 * afterglow, a correlation bar, the mono-sum change with a tag, three band-balance bars, and both
 * channels' gain curves on a log-frequency axis. Becoming visible calls start(), which turns the
 * meter's listening on, resets the meter and the stored state, and starts a timer at refreshHz;
 * hiding or destruction calls stop(). refresh() polls the meter for goniometer points and figures
 * and fetches curves, stores them in members, and repaints only the areas whose shown content
 * changed. paint() and its helpers only draw from that stored state (figures, signal, curves,
 * rangeDb, the afterglow image and the two paths).
 */
#include "VXAnalysisView.h"
#include "VXBarLook.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    const juce::Colour slate { VXBarLook::slateArgb };
    const juce::Colour glassTop { 0xffe6f0ef };       // the artwork's display glass, top and bottom
    const juce::Colour glassBottom { 0xffd3e2e1 };
    const juce::Colour leftColour { 0xff14808c };     // deep teal: the accent on the pale glass
    const juce::Colour rightColour { 0xffc0602a };    // burnt orange, apart from teal also in grey
    const juce::Colour focusColour { 0xff5a6b70 };    // slate: the low focus band, under both curves
    const juce::Colour dotColour { 0xff0f6b75 };
    const juce::Colour warning { 0xffc0602a };

    // Ends of the curves' log-frequency axis; the upper end is further limited to half the sample
    // rate when drawing.
    constexpr float lowestHz = 20.0f;
    constexpr float highestHz = 20000.0f;
    constexpr float balanceRangeDb = 12.0f;            // the balance bars' ends
    constexpr float goniometerRangeDb = 40.0f;         // the goniometer's radius: 0 dB at the rim, -40 dB at the centre
    constexpr float afterglowFade = 0.72f;             // per refresh: down to 1 % in about half a second
    // Refreshes the afterglow keeps fading after the last new point: 0.72^15 is about 0.007, so
    // the dots are under 1 % when the fading stops.
    constexpr int afterglowTicks = 15;

    juce::Font titleFont()          { return VXBarLook::labelFont (10.0f, true); }
    juce::Font smallFont()          { return VXBarLook::labelFont (9.5f, false); }
    juce::Font smallBoldFont()      { return VXBarLook::labelFont (9.5f, true); }

    // Swaps every ASCII hyphen in s for the character in the UTF-8 literal, so text such as "L-R"
    // in a title is changed as well as a number's sign.
    juce::String minus (juce::String s) { return s.replace ("-", juce::String::fromUTF8 ("\xe2\x88\x92")); }

    // Adds "+" only to positive values; zero gets no sign and a negative value keeps its hyphen,
    // which minus() then replaces.
    juce::String signedText (float v, int decimals)
    {
        return minus ((v > 0.0f ? "+" : "") + juce::String (v, decimals));
    }

    // Shown in place of a figure that has nothing to measure.
    const juce::String dash = juce::String::fromUTF8 ("\xe2\x80\x94");

    // Draws into the top 12 px of the area; the callers put right-aligned values into the same
    // strip.
    void drawTitle (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text)
    {
        g.setFont (titleFont());
        g.setColour (slate);
        g.drawText (text, area.withHeight (12.0f), juce::Justification::centredLeft, false);
    }

    /** A recessed track, as the sliders' slots in the artwork. */
    void drawTrack (juce::Graphics& g, juce::Rectangle<float> track)
    {
        // Three layers: a faint fill, an outline inset by half a pixel so the 1 px stroke stays
        // inside the track, and a 1.5 px dark strip along the inner top edge as a shadow.
        g.setColour (slate.withAlpha (0.07f));
        g.fillRoundedRectangle (track, 2.0f);
        g.setColour (slate.withAlpha (0.35f));
        g.drawRoundedRectangle (track.reduced (0.5f), 2.0f, 1.0f);
        g.setColour (juce::Colours::black.withAlpha (0.08f));
        g.fillRect (track.reduced (1.0f).withHeight (1.5f));
    }

    // Rounds outwards to whole pixels and grows by 2 px so antialiased edges and strokes lying on
    // an area's border are repainted too.
    juce::Rectangle<int> dirty (juce::Rectangle<float> r) { return r.getSmallestIntegerContainer().expanded (2); }

    // numBins is compared before the memcmp calls, and && stops at the first difference, so
    // neither array is read past a count that differs. serial counts only as zero or not, so new
    // curves with the same content compare equal. Floats are compared bytewise: +0 and -0 differ,
    // identical NaNs match.
    bool sameCurves (const vxGainCurveHandover::Curves& a, const vxGainCurveHandover::Curves& b)
    {
        return a.numBins == b.numBins && a.fftSize == b.fftSize && a.sampleRate == b.sampleRate
            && a.bypassed == b.bypassed && a.outputGain == b.outputGain && a.lowFocusHz == b.lowFocusHz
            && (a.serial == 0) == (b.serial == 0)
            && std::memcmp (a.left, b.left, sizeof (float) * (size_t) a.numBins) == 0
            && std::memcmp (a.right, b.right, sizeof (float) * (size_t) a.numBins) == 0;
    }
}

VXAnalysisView::VXAnalysisView (vxStereoMeter& m, vxGainCurveHandover& h)
    : meter (m), handover (h)
{
    // Opaque is correct because paint() fills the whole bounds with the glass gradient; buffering
    // to an image lets the partial repaints from refresh() redraw only their areas.
    setOpaque (true);
    setBufferedToImage (true);
    setInterceptsMouseClicks (false, false);
}

VXAnalysisView::~VXAnalysisView()
{
    // Turns listening off, so the meter's producer stops copying frames once the view is gone.
    stop();
}

//==============================================================================
void VXAnalysisView::visibilityChanged()
{
    if (isVisible())
        start();
    else
        stop();
}

void VXAnalysisView::start()
{
    // Without this guard a second start() would reset the meter and clear the shown figures while
    // the timer is already running.
    if (isTimerRunning())
        return;

    // Listening first, then reset: frames from an earlier listening period
    // must not be taken for new ones; the same for curves.
    meter.setListening (true);
    meter.reset();
    handover.discard();

    // Cleared state makes paint() show the dashes, "no signal" and "waiting for audio" until the
    // first refresh brings data; serial 0 marks "no curves".
    curves = {};
    figures = {};
    signal = false;
    glowTicks = 0;

    // Cleared rather than dropped, so its size is kept; drawPoints() creates it only when it is
    // invalid.
    if (afterglow.isValid())
        afterglow.clear (afterglow.getBounds());

    // With serial 0 this only empties both paths.
    rebuildCurvePaths();
    startTimerHz (refreshHz);
    repaint();
}

void VXAnalysisView::stop()
{
    stopTimer();
    meter.setListening (false);
}

//==============================================================================
void VXAnalysisView::refresh()
{
    // Takes at most points.size() goniometer points; count is 0 when nothing new was polled.
    const int count = meter.poll (points.data(), (int) points.size());

    // drawPoints() reports true both for new points and while old ones still fade, so the
    // goniometer keeps repainting during the afterglow.
    if (drawPoints (count))
        repaint (dirty (goniometerArea()));

    const auto now = meter.figures();
    // The view treats the output as having a signal when the louder of mid and side exceeds
    // noSignalDb.
    const bool nowSignal = std::max (now.midDb, now.sideDb) > noSignalDb;
    // Written as "not less than" so a NaN difference counts as a move and forces a repaint.
    const auto moved = [] (float a, float b, float step) { return ! (std::abs (a - b) < step); };

    // Besides bar movement of 0.002 or more, the text is compared: 0.4949 to 0.4951 moves the bar
    // less than the step but changes the shown "+0.49" to "+0.50".
    if (nowSignal != signal || moved (now.correlation, figures.correlation, 0.002f)
        || correlationText (now, nowSignal) != correlationText (figures, signal))
        repaint (dirty (correlationArea()));

    if (nowSignal != signal || monoSumText (now, nowSignal) != monoSumText (figures, signal))
        repaint (dirty (monoSumArea()));

    bool balanceMoved = nowSignal != signal;

    // Once one condition is true, || skips the remaining comparisons; a band also counts as moved
    // when its presence flag flips.
    for (int band = 0; band < 3; ++band)
        balanceMoved = balanceMoved || moved (now.bandBalanceDb[band], figures.bandBalanceDb[band], 0.02f)
                    || now.bandHasSignal[band] != figures.bandHasSignal[band];

    if (balanceMoved)
        repaint (dirty (balanceArea()));

    // The goniometer's caption switches between "log, 40 dB" and "no signal".
    if (nowSignal != signal)
        repaint (dirty (goniometerArea()));

    // Stored only now because every comparison above needs the previous values.
    figures = now;
    signal = nowSignal;

    // latest() is read only after fetch() reports true.
    if (handover.fetch())
    {
        const auto& newest = handover.latest();

        if (! sameCurves (newest, curves))
        {
            curves = newest;
            // The range must be chosen before the paths are rebuilt, since their y positions scale
            // by rangeDb.
            rangeDb = curveRangeDb (curves);
            rebuildCurvePaths();
            repaint (dirty (curveArea()));
        }
        else
        {
            // Same content: only the serial is taken; paths, range and the curve area stay as they
            // are.
            curves.serial = newest.serial;
        }
    }
}

bool VXAnalysisView::drawPoints (int count)
{
    if (count <= 0 && glowTicks <= 0)
        return false;

    const auto area = goniometerArea();

    // Created lazily at twice the goniometer's size; paint() scales it down with stretchToFit,
    // which gives finer dots. resized() drops it so it is made again.
    if (! afterglow.isValid())
        afterglow = juce::Image (juce::Image::ARGB, (int) area.getWidth() * 2, (int) area.getHeight() * 2, true);

    // The fade runs before new dots are drawn, so older points dim on every call, including calls
    // that add points.
    afterglow.multiplyAllAlphas (afterglowFade);

    if (count > 0)
    {
        juce::Graphics g (afterglow);
        g.setColour (dotColour.withAlpha (0.6f));

        const float centre = (float) afterglow.getWidth() * 0.5f;
        // 8 px inside the centre in image pixels; at half scale that is 4 view pixels, the same
        // inset paintGoniometer() uses for its rim.
        const float radius = centre - 8.0f;

        for (int i = 0; i < count; ++i)
        {
            // M = (L + R) / 2 up, S = (L - R) / 2 across (left channel to the
            // left); the radius r on a log scale: 1 + 20 log10 (r) / 40 dB of the rim.
            const float mid = 0.5f * (points[(size_t) i].left + points[(size_t) i].right);
            const float side = 0.5f * (points[(size_t) i].left - points[(size_t) i].right);
            const float r = std::sqrt (mid * mid + side * side);

            // Skips near-silent points, avoiding log10(0) and division by r; NaN also fails the
            // test and is skipped.
            if (! (r > 1.0e-5f))
                continue;

            // Log radius: r = 1 lands on the rim, r = 0.1 (-20 dB) at half radius on the inner
            // ring, r = 0.01 (-40 dB) or less at the centre; r above 1 stays on the rim. Example:
            // L = 1, R = 0 gives r = 0.707 (-3.01 dB), shown 0.925, on the upper-left diagonal
            // under the L label.
            const float shown = juce::jlimit (0.0f, 1.0f, 1.0f + 20.0f * std::log10 (r) / goniometerRangeDb);
            const float x = centre - side / r * shown * radius;
            const float y = centre - mid / r * shown * radius;
            g.fillRect (x - 1.4f, y - 1.4f, 2.8f, 2.8f);
        }

        // Each batch of new points restarts the countdown; once it reaches zero with no new
        // points, drawPoints() returns false and stops causing repaints.
        glowTicks = afterglowTicks;
    }
    else
    {
        --glowTicks;
    }

    return true;
}

//==============================================================================
float VXAnalysisView::shownGain (int channel, double frequencyHz) const noexcept
{
    // NaN when there are no curves yet, when they hold no bins, or for a channel other than 0 or
    // 1.
    if (curves.serial == 0 || curves.numBins <= 0 || channel < 0 || channel > 1)
        return std::numeric_limits<float>::quiet_NaN();

    // Nearest bin, clamped to the bins there are. Example: 1000 Hz at fftSize 2048 and 48000 Hz
    // gives 42.67, bin 43.
    const int bin = juce::jlimit (0, curves.numBins - 1, (int) std::lround (frequencyHz * curves.fftSize / curves.sampleRate));
    return channel == 0 ? curves.left[bin] : curves.right[bin];
}

juce::String VXAnalysisView::monoSumText (const vxStereoFigures& f, bool hasSignal)
{
    // A dash with no signal or a NaN change; at or below the meter's floor it prints "< -90 dB"
    // rather than a number.
    if (! hasSignal || std::isnan (f.monoSumChangeDb))
        return dash;

    if (f.monoSumChangeDb <= vxStereoMeter::floorDb)
        return minus ("< " + juce::String ((int) vxStereoMeter::floorDb) + " dB");

    return minus (juce::String (f.monoSumChangeDb, 1) + " dB");
}

juce::String VXAnalysisView::correlationText (const vxStereoFigures& f, bool hasSignal)
{
    if (! hasSignal)
        return dash;

    // With signal but only one side above the floor, names the side that has it.
    if (! f.hasCorrelation())
        return f.leftHasSignal ? "L only" : "R only";

    return signedText (f.correlation, 2);
}

juce::String VXAnalysisView::balanceText (const vxStereoFigures& f, int band, bool hasSignal)
{
    if (! hasSignal)
        return dash;

    if (! f.bandHasSignal[band])
        return "no signal";

    const float db = f.bandBalanceDb[band];

    // A difference of 90 dB or more in either direction reads as one side only.
    if (std::abs (db) >= -vxStereoMeter::floorDb)
        return db > 0.0f ? "L only" : "R only";

    // Values under 0.05 in size print "0.0" with no side, so a balance wobbling around zero does
    // not flip between "L 0.0" and "R 0.0". Example: 3.26 gives "L 3.3".
    return std::abs (db) < 0.05f ? juce::String ("0.0") : (db > 0.0f ? "L " : "R ") + juce::String (std::abs (db), 1);
}

juce::String VXAnalysisView::monoSumState (const vxStereoFigures& f, bool hasSignal)
{
    // paintMonoSum() compares this result with "mono-safe"; changing the wording there needs both
    // places changed.
    if (! hasSignal || std::isnan (f.monoSumChangeDb))
        return "no signal";

    return f.monoSumChangeDb <= vxStereoMeter::floorDb ? "mono-safe" : "mono sum changes";
}

float VXAnalysisView::curveRangeDb (const vxGainCurveHandover::Curves& c) noexcept
{
    float largest = 0.0f;

    // Largest deviation from 0 dB over both channels, with gains floored at 1e-6 (-120 dB) so
    // log10 stays finite.
    for (int k = 0; k < c.numBins; ++k)
        for (float gain : { c.left[k], c.right[k] })
            largest = std::max (largest, std::abs (20.0f * std::log10 (std::max (std::abs (gain), 1.0e-6f))));

    // Smallest step that covers it. Example: a 4.2 dB peak picks 6; no bins leaves 0 and picks 1.
    for (float range : { 1.0f, 3.0f, 6.0f, 12.0f })
        if (largest <= range)
            return range;

    return 24.0f;
}

//==============================================================================
// The layout at 100 %: goniometer at the left, the figures in the middle,
// the curves at the right.
juce::Rectangle<float> VXAnalysisView::goniometerArea() const noexcept { return { 10.0f, 10.0f, 170.0f, 170.0f }; }
// Fixed positions; the dividers in paint() (x 188 and 390, y 59.5 and 103.5) sit in the gaps
// between these areas and must move with them.
juce::Rectangle<float> VXAnalysisView::correlationArea() const noexcept { return { 196.0f, 10.0f, 186.0f, 46.0f }; }
juce::Rectangle<float> VXAnalysisView::monoSumArea() const noexcept     { return { 196.0f, 64.0f, 186.0f, 36.0f }; }
juce::Rectangle<float> VXAnalysisView::balanceArea() const noexcept     { return { 196.0f, 108.0f, 186.0f, 72.0f }; }
juce::Rectangle<float> VXAnalysisView::curveArea() const noexcept       { return { 398.0f, 10.0f, 244.0f, 170.0f }; }

juce::Rectangle<float> VXAnalysisView::curvePlotArea() const noexcept
{
    // Margins leave room for the dB labels at the left, the title at the top, and the frequency
    // labels and note in two 11 px lines below.
    return curveArea().withTrimmedLeft (24.0f).withTrimmedTop (17.0f).withTrimmedBottom (25.0f).withTrimmedRight (4.0f);
}

void VXAnalysisView::resized()
{
    // The image is made again at the next drawPoints(); the paths are rebuilt in plot coordinates.
    afterglow = {};
    rebuildCurvePaths();
}

void VXAnalysisView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    // The display glass, as in the artwork around it, with the bevel's
    // shadow at the top.
    g.setGradientFill (juce::ColourGradient (glassTop, 0.0f, 0.0f, glassBottom, 0.0f, bounds.getBottom(), false));
    // Covers every pixel of the bounds, which setOpaque (true) requires.
    g.fillRect (bounds);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.10f), 0.0f, 0.0f,
                                             juce::Colours::transparentBlack, 0.0f, 5.0f, false));
    g.fillRect (bounds.withHeight (5.0f));

    // Dividers between the three columns.
    g.setColour (slate.withAlpha (0.18f));
    g.fillRect (188.0f, 12.0f, 1.0f, bounds.getHeight() - 24.0f);
    g.fillRect (390.0f, 12.0f, 1.0f, bounds.getHeight() - 24.0f);
    g.fillRect (196.0f, 59.5f, 186.0f, 1.0f);
    g.fillRect (196.0f, 103.5f, 186.0f, 1.0f);

    // With a partial repaint, only the sections meeting the dirty rectangle are drawn again; the
    // background and dividers are always drawn.
    const auto clip = g.getClipBounds().toFloat();

    if (clip.intersects (goniometerArea()))    paintGoniometer (g, goniometerArea());
    if (clip.intersects (correlationArea()))   paintCorrelation (g, correlationArea());
    if (clip.intersects (monoSumArea()))       paintMonoSum (g, monoSumArea());
    if (clip.intersects (balanceArea()))       paintBalance (g, balanceArea());
    if (clip.intersects (curveArea()))         paintCurves (g, curveArea());
}

void VXAnalysisView::paintGoniometer (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto centre = area.getCentre();
    // The inner ring drawn at half this radius is the -20 dB circle of drawPoints()'s mapping.
    const float radius = area.getWidth() * 0.5f - 4.0f;

    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.fillEllipse (area.withSizeKeepingCentre (2.0f * radius, 2.0f * radius));

    // Rim (0 dB) and -20 dB rings, the M and S axes, the L and R diagonals.
    g.setColour (slate.withAlpha (0.45f));
    g.drawEllipse (area.withSizeKeepingCentre (2.0f * radius, 2.0f * radius), 1.0f);
    g.setColour (slate.withAlpha (0.16f));
    g.drawEllipse (area.withSizeKeepingCentre (radius, radius), 1.0f);
    g.drawLine (centre.x, centre.y - radius, centre.x, centre.y + radius, 1.0f);
    g.drawLine (centre.x - radius, centre.y, centre.x + radius, centre.y, 1.0f);

    // Cos 45°: the dashed lines mark where left-only and right-only signals fall.
    const float diagonal = radius * 0.70710678f;
    const float dashes[] = { 3.0f, 3.0f };
    g.drawDashedLine ({ centre.x - diagonal, centre.y - diagonal, centre.x + diagonal, centre.y + diagonal }, dashes, 2, 1.0f);
    g.drawDashedLine ({ centre.x + diagonal, centre.y - diagonal, centre.x - diagonal, centre.y + diagonal }, dashes, 2, 1.0f);

    if (afterglow.isValid())
    {
        // The colour set last carries alpha 0.16, which drawImage would otherwise apply to the
        // afterglow.
        g.setOpacity (1.0f);  // images take the current colour's opacity
        g.drawImage (afterglow, area, juce::RectanglePlacement::stretchToFit);
    }

    g.setFont (smallBoldFont());
    g.setColour (slate);
    g.drawText ("M", juce::Rectangle<float> (centre.x - 8.0f, area.getY() - 3.0f, 16.0f, 11.0f), juce::Justification::centred);
    g.drawText ("S", juce::Rectangle<float> (area.getRight() - 9.0f, centre.y - 14.0f, 10.0f, 11.0f), juce::Justification::centred);
    g.setColour (leftColour);
    g.drawText ("L", juce::Rectangle<float> (area.getX(), area.getY(), 14.0f, 12.0f), juce::Justification::centred);
    g.setColour (rightColour);
    g.drawText ("R", juce::Rectangle<float> (area.getRight() - 14.0f, area.getY(), 14.0f, 12.0f), juce::Justification::centred);

    g.setFont (smallFont());
    g.setColour (slate.withAlpha (0.7f));
    g.drawText (signal ? "log, 40 dB" : "no signal", area.removeFromBottom (12.0f).withTrimmedLeft (0.0f),
                juce::Justification::bottomLeft, false);
}

void VXAnalysisView::paintCorrelation (juce::Graphics& g, juce::Rectangle<float> area) const
{
    drawTitle (g, area, "CORRELATION");

    // A bar needs both a signal and both sides above the floor.
    const bool measured = signal && figures.hasCorrelation();
    g.setFont (VXBarLook::labelFont (12.0f, true));
    g.setColour (measured ? slate : slate.withAlpha (0.5f));
    g.drawText (correlationText (figures, signal), area.withHeight (12.0f), juce::Justification::centredRight, false);

    const auto track = juce::Rectangle<float> (area.getX() + 6.0f, area.getY() + 17.0f, area.getWidth() - 12.0f, 12.0f);
    drawTrack (g, track);

    // Maps -1..+1 across the track with 2 px margins: -1 at the left inner edge, 0 at the centre,
    // +1 at the right.
    const auto xFor = [track] (float c) { return track.getX() + 2.0f + (track.getWidth() - 4.0f) * 0.5f * (1.0f + c); };

    if (signal && ! measured)
    {
        g.setFont (smallFont());
        g.setColour (slate.withAlpha (0.6f));
        // Names the silent side: with left present, the text reads "right side silent".
        g.drawText (juce::String (figures.leftHasSignal ? "right" : "left") + " side silent", track, juce::Justification::centred, false);
    }

    if (measured)
    {
        const float c = juce::jlimit (-1.0f, 1.0f, figures.correlation);
        const float from = std::min (xFor (0.0f), xFor (c)), to = std::max (xFor (0.0f), xFor (c));
        // The bar runs from zero to the value: orange for negative correlation, teal otherwise,
        // with a 2 px darker marker at the value.
        const auto colour = c < 0.0f ? warning : leftColour;
        g.setColour (colour.withAlpha (0.75f));
        g.fillRect (juce::Rectangle<float> (from, track.getY() + 3.0f, to - from, track.getHeight() - 6.0f));
        g.setColour (colour.darker (0.3f));
        g.fillRect (juce::Rectangle<float> (xFor (c) - 1.0f, track.getY() + 1.0f, 2.0f, track.getHeight() - 2.0f));
    }

    g.setFont (smallFont());

    for (float mark : { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f })
    {
        const float x = xFor (mark);
        // Only -1, 0 and +1 are major: longer ticks with labels; ±0.5 get short unlabelled ticks.
        const bool major = mark != 0.5f && mark != -0.5f;
        g.setColour (slate.withAlpha (major ? 0.6f : 0.3f));
        g.fillRect (x - 0.5f, track.getBottom(), 1.0f, major ? 4.0f : 2.5f);

        if (major)
            g.drawText (mark == 0.0f ? juce::String ("0") : signedText (mark, 0),
                        juce::Rectangle<float> (x - 12.0f, track.getBottom() + 3.0f, 24.0f, 11.0f), juce::Justification::centred);
    }
}

void VXAnalysisView::paintMonoSum (juce::Graphics& g, juce::Rectangle<float> area) const
{
    drawTitle (g, area, "MONO SUM CHANGE");

    const auto line = area.withTrimmedTop (15.0f).withHeight (18.0f);
    const auto state = monoSumState (figures, signal);
    // Depends on monoSumState() returning exactly this text.
    const bool safe = state == "mono-safe";

    g.setFont (VXBarLook::labelFont (14.0f, true));
    g.setColour (signal ? slate : slate.withAlpha (0.5f));
    g.drawText (monoSumText (figures, signal), line.withWidth (76.0f), juce::Justification::centredLeft, false);

    // The state as a lit tag: teal when safe, orange when the mono sum changes.
    const auto tag = line.withTrimmedLeft (80.0f).reduced (0.0f, 1.0f);
    // Teal for mono-safe, orange when the sum changes, faded slate without a signal.
    const auto tagColour = ! signal ? slate.withAlpha (0.35f) : (safe ? leftColour : warning);
    g.setColour (tagColour.withAlpha (signal ? 0.14f : 0.06f));
    g.fillRoundedRectangle (tag, 3.0f);
    g.setColour (tagColour);
    g.drawRoundedRectangle (tag.reduced (0.5f), 3.0f, 1.0f);
    g.setFont (VXBarLook::labelFont (10.5f, true));
    g.drawText (state, tag, juce::Justification::centred, false);
}

void VXAnalysisView::paintBalance (juce::Graphics& g, juce::Rectangle<float> area) const
{
    drawTitle (g, area, minus ("BAND BALANCE  L-R"));
    g.setFont (smallFont());
    g.setColour (slate.withAlpha (0.7f));
    g.drawText (juce::String::fromUTF8 ("\xc2\xb1") + "12 dB", area.withHeight (12.0f), juce::Justification::centredRight, false);

    const float labelWidth = 32.0f, valueWidth = 44.0f;
    // Each row: a 32 px label, the bar in the middle, a 44 px value column at the right.
    const float barLeft = area.getX() + labelWidth, barWidth = area.getWidth() - labelWidth - valueWidth;
    const float centre = barLeft + barWidth * 0.5f;

    const char* names[] = { "LOW", "MID", "HIGH" };

    for (int band = 0; band < 3; ++band)
    {
        const auto row = juce::Rectangle<float> (area.getX(), area.getY() + 16.0f + 19.0f * (float) band, area.getWidth(), 15.0f);
        const auto track = juce::Rectangle<float> (barLeft, row.getY(), barWidth, row.getHeight());

        g.setFont (smallBoldFont());
        g.setColour (slate);
        g.drawText (names[band], row.withWidth (labelWidth - 4.0f), juce::Justification::centredLeft, false);

        drawTrack (g, track);
        const float db = figures.bandBalanceDb[band];
        const bool measured = signal && figures.bandHasSignal[band];

        // The centre mark, except under the words of a band without a signal.
        if (measured || ! signal)
        {
            g.setColour (slate.withAlpha (0.4f));
            g.fillRect (centre - 0.5f, track.getY() + 1.0f, 1.0f, track.getHeight() - 2.0f);
        }

        // A non-finite balance draws no bar, though the value text is still shown.
        if (measured && std::isfinite (db))
        {
            // Left louder (positive) extends towards L.
            const float half = barWidth * 0.5f - 2.0f;
            // Scaled to ±12 dB at the bar ends and pinned beyond. Example: +6 dB gives half of the
            // half-width, drawn from centre - length to centre, towards the L side.
            const float length = half * juce::jlimit (-1.0f, 1.0f, db / balanceRangeDb);
            const float from = std::min (centre, centre - length), to = std::max (centre, centre - length);
            g.setColour ((db >= 0.0f ? leftColour : rightColour).withAlpha (0.7f));
            g.fillRect (juce::Rectangle<float> (from, track.getY() + 3.0f, to - from, track.getHeight() - 6.0f));
        }

        g.setFont (smallFont());

        // A band with nothing of its own says so in its track; the figure
        // would only repeat the neighbouring band's.
        if (signal && ! measured)
        {
            g.setColour (slate.withAlpha (0.6f));
            // Reads for example "no signal in this band"; the value column shows a dash.
            g.drawText (balanceText (figures, band, signal) + " in this band", track, juce::Justification::centred, false);
        }

        g.setColour (measured ? slate : slate.withAlpha (0.5f));
        g.drawText (measured ? balanceText (figures, band, signal) : dash, row.withTrimmedLeft (area.getWidth() - valueWidth + 4.0f),
                    juce::Justification::centredRight, false);
    }
}

void VXAnalysisView::paintCurves (juce::Graphics& g, juce::Rectangle<float> area) const
{
    drawTitle (g, area, "GAIN CURVES");

    // Legend.
    g.setFont (smallBoldFont());
    auto legend = area.withHeight (12.0f).removeFromRight (64.0f);
    for (auto [name, colour] : { std::pair<const char*, juce::Colour> { "L", leftColour }, { "R", rightColour } })
    {
        auto item = legend.removeFromLeft (32.0f);
        g.setColour (colour);
        g.fillRect (item.getX(), item.getCentreY() - 1.0f, 14.0f, 2.0f);
        g.drawText (name, item.withTrimmedLeft (17.0f), juce::Justification::centredLeft, false);
    }

    const auto plot = curvePlotArea();
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.fillRect (plot);

    // Upper axis end: half the curves' sample rate, at most 20 kHz; without curves, 22050 Hz.
    // Between 20 Hz and 20 kHz the log mapping puts 632 Hz at the middle.
    const double top = std::min ((double) highestHz, curves.serial != 0 ? curves.sampleRate * 0.5 : 22050.0);
    const auto xFor = [plot, top] (double f) { return plot.getX() + plot.getWidth() * (float) (std::log (f / lowestHz) / std::log (top / lowestHz)); };

    // Frequency grid and labels.
    g.setFont (smallFont());
    const std::pair<double, const char*> marks[] = { { 50, "50" }, { 100, "100" }, { 200, "200" }, { 500, "500" },
                                                     { 1000, "1k" }, { 2000, "2k" }, { 5000, "5k" },
                                                     { 10000, "10k" }, { 20000, "20k" } };
    for (auto [hz, text] : marks)
    {
        // The 0.01 % slack keeps the 20k mark when top is exactly 20000 after rounding.
        if (hz > top * 1.0001)
            continue;

        const float x = xFor (hz);
        g.setColour (slate.withAlpha (0.13f));
        g.fillRect (x - 0.5f, plot.getY(), 1.0f, plot.getHeight());
        g.setColour (slate.withAlpha (0.8f));
        g.drawText (text, juce::Rectangle<float> (x - 13.0f, plot.getBottom() + 1.0f, 26.0f, 11.0f),
                    juce::Justification::centred, false);
    }

    // Level grid and labels: 0 dB, half and full range.
    for (float step : { -1.0f, -0.5f, 0.0f, 0.5f, 1.0f })
    {
        // Lines at ±range, ±half range and 0; a 3 dB range labels ±1.5 with one decimal, a 6 dB
        // range ±3 with none.
        const float y = plot.getCentreY() - step * plot.getHeight() * 0.5f;
        g.setColour (slate.withAlpha (step == 0.0f ? 0.35f : 0.13f));
        g.fillRect (plot.getX(), y - 0.5f, plot.getWidth(), 1.0f);

        const float db = step * rangeDb;
        const int decimals = std::abs (db - std::round (db)) > 0.01f ? 1 : 0;
        g.setColour (slate.withAlpha (0.8f));
        g.drawText (db == 0.0f ? juce::String ("0") : signedText (db, decimals),
                    juce::Rectangle<float> (area.getX(), y - 6.0f, 21.0f, 12.0f), juce::Justification::centredRight, false);
    }

    // The low focus: shaded up to the focus, where nothing is imaged, and
    // fading over the engine's fade above it (an octave, or four bins); a
    // line at the focus.
    if (curves.serial != 0 && ! curves.bypassed && curves.lowFocusHz > 0.0f)
    {
        const double focus = (double) curves.lowFocusHz;
        // The fade ends an octave above the focus or four bins above it, whichever is higher.
        // Example: focus 100 Hz, 48000 Hz, fftSize 1024: four bins are 187.5 Hz, so it ends at
        // 287.5 Hz rather than 200.
        const double fadeTop = std::max (2.0 * focus, focus + 4.0 * curves.sampleRate / curves.fftSize);
        // Both ends are kept inside the plot and x1 is never left of x0, so a focus off the axis
        // draws no shading outside it.
        const float left = plot.getX(), x0 = juce::jlimit (left, plot.getRight(), xFor (focus));
        const float x1 = juce::jlimit (x0, plot.getRight(), xFor (fadeTop));
        g.setColour (focusColour.withAlpha (0.16f));
        g.fillRect (juce::Rectangle<float> (left, plot.getY(), x0 - left, plot.getHeight()));
        g.setGradientFill (juce::ColourGradient (focusColour.withAlpha (0.16f), x0, 0.0f, focusColour.withAlpha (0.0f), x1, 0.0f, false));
        g.fillRect (juce::Rectangle<float> (x0, plot.getY(), x1 - x0, plot.getHeight()));
        g.setColour (focusColour.withAlpha (0.8f));
        g.fillRect (x0 - 0.5f, plot.getY(), 1.0f, plot.getHeight());
        g.setFont (smallBoldFont());
        g.drawText ("FOCUS " + juce::String (juce::roundToInt (focus)) + " Hz",
                    juce::Rectangle<float> (x0 + 3.0f, plot.getY() + 2.0f, 80.0f, 11.0f), juce::Justification::centredLeft, false);
    }

    g.setColour (slate.withAlpha (0.45f));
    g.drawRect (plot, 1.0f);

    {
        // The clip keeps the curves, which may lie up to 2 % beyond the range, inside the frame;
        // the saved state restores it for the note below.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (plot.toNearestInt());
        // Right first, so the left curve lies on top where the two coincide.
        g.setColour (rightColour);
        g.strokePath (rightPath, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved));
        g.setColour (leftColour);
        g.strokePath (leftPath, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved));
    }

    // What the curves are, under the axis.
    g.setFont (smallFont());
    g.setColour (slate.withAlpha (0.75f));
    juce::String note;

    if (curves.serial == 0)
        note = "waiting for audio";
    else if (curves.bypassed)
        note = "bypassed: both channels at 0 dB";
    else
        note = minus ("dB; output gain " + signedText (20.0f * std::log10 (std::max (curves.outputGain, 1.0e-6f)), 1)
                      + " dB not included");

    g.drawText (note, juce::Rectangle<float> (plot.getX(), plot.getBottom() + 12.0f, plot.getWidth(), 11.0f),
                juce::Justification::centredRight, false);
    g.setFont (smallBoldFont());
    g.drawText ("Hz", juce::Rectangle<float> (area.getX(), plot.getBottom() + 12.0f, 21.0f, 11.0f), juce::Justification::centredRight, false);
}

void VXAnalysisView::rebuildCurvePaths()
{
    leftPath.clear();
    rightPath.clear();

    // Needs at least one bin after bin 0, which is skipped because 0 Hz has no place on a log
    // axis.
    if (curves.serial == 0 || curves.numBins < 2)
        return;

    const auto plot = curvePlotArea();
    const double top = std::min ((double) highestHz, curves.sampleRate * 0.5);
    const double binHz = curves.sampleRate / curves.fftSize;
    const auto yFor = [this, plot] (float gain)
    {
        // Gain magnitude in dB against the range, clamped to ±1.02 so values off the scale sit
        // just past the frame, where the clip cuts them.
        const float db = 20.0f * std::log10 (std::max (std::abs (gain), 1.0e-6f));
        return plot.getCentreY() - juce::jlimit (-1.02f, 1.02f, db / rangeDb) * plot.getHeight() * 0.5f;
    };

    // Bin k at k * rate / fftSize Hz, from the first bin inside the axis to
    // the last; the line joins the bins' gains.
    bool started = false;

    // Bins below 20 Hz are skipped and the loop stops past the axis end. Example: 48000 Hz and
    // fftSize 2048 give 23.4 Hz per bin, so bin 1 already starts the paths.
    for (int k = 1; k < curves.numBins; ++k)
    {
        const double f = k * binHz;

        if (f < lowestHz)
            continue;

        if (f > top * 1.0001)
            break;

        const float x = plot.getX() + plot.getWidth() * (float) (std::log (f / lowestHz) / std::log (top / lowestHz));

        if (! started)
        {
            leftPath.startNewSubPath (x, yFor (curves.left[k]));
            rightPath.startNewSubPath (x, yFor (curves.right[k]));
            started = true;
        }
        else
        {
            leftPath.lineTo (x, yFor (curves.left[k]));
            rightPath.lineTo (x, yFor (curves.right[k]));
        }
    }
}
