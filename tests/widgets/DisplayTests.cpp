#include "WidgetTestHelpers.h"

#include "widgets/vxGUIArrowHorizontalRight.h"
#include "widgets/vxGUIMorph.h"
#include "widgets/vxGUIVU.h"
#include "widgets/vxGUIWaveform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
/** Alpha-weighted mean row of the painted pixels in one column, or -1 when the column is empty. */
double lineRowAt (const juce::Image& image, int x)
{
    double sum = 0.0, weight = 0.0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        const double a = vxtest::alphaAt (image, x, y);
        sum += a * y;
        weight += a;
    }

    return weight > 0.0 ? sum / weight : -1.0;
}

/** One past the rightmost column holding a pixel with at least half coverage. */
int paintedRightEdge (const juce::Image& image)
{
    for (int x = image.getWidth() - 1; x >= 0; --x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (vxtest::alphaAt (image, x, y) >= 64)
                return x + 1;

    return 0;
}
} // namespace

TEST (Waveform, SegmentEndsAndTurningPoints)
{
    // Points the zigzag passes through, worked out by hand for a 650 × 94
    // display: mid = 47, turning points at 47 ± height / 2 (integer halving),
    // segment i ending at x = i · 650 / lines (integer division).
    struct Row
    {
        int lines, height;
        std::vector<std::pair<int, double>> points; // (column, row)
    };

    const Row rows[] = {
        { 4, 47, { { 0, 70 }, { 162, 24 }, { 325, 70 }, { 487, 24 }, { 649, 70 } } },
        { 3, 47, { { 0, 70 }, { 216, 24 }, { 433, 70 }, { 649, 24 } } },
        { 1, 75, { { 0, 84 }, { 325, 47 }, { 649, 10 } } },
        { 2, 0, { { 0, 47 }, { 325, 47 }, { 649, 47 } } },
        { 2, 1, { { 0, 47 }, { 325, 47 }, { 649, 47 } } },
        { 2, -20, { { 0, 37 }, { 325, 57 }, { 649, 37 } } },
    };

    for (const auto& row : rows)
    {
        vxGUIWaveform waveform;
        waveform.setLines (row.lines);
        waveform.setHeight (row.height);
        const auto image = vxtest::paint (waveform);

        for (const auto& [x, y] : row.points)
            EXPECT_NEAR (y, lineRowAt (image, x), 0.75) << "lines " << row.lines << ", height " << row.height << ", column " << x;
    }
}

TEST (Waveform, DrawsNothingForNoLines)
{
    for (int lines : { 0, -3 })
    {
        vxGUIWaveform waveform;
        waveform.setLines (lines);
        EXPECT_TRUE (vxtest::isEmpty (vxtest::paint (waveform))) << lines;
    }
}

TEST (Waveform, DrawsInItsColourWithTheGivenAlpha)
{
    vxGUIWaveform waveform;
    waveform.setLines (2);
    waveform.setHeight (0);
    // A one-pixel line along y = 47 covers half of rows 46 and 47.
    const auto image = vxtest::paint (waveform);
    const auto colour = image.getPixelAt (100, 47);
    EXPECT_NEAR (255, colour.getAlpha() + image.getPixelAt (100, 46).getAlpha(), 2);
    EXPECT_NEAR (0x64, colour.getRed(), 2);
    EXPECT_NEAR (0x72, colour.getGreen(), 2);
    EXPECT_NEAR (0x76, colour.getBlue(), 2);

    waveform.setWaveColour ((int) 0xff0000ffu, 0.0f);
    EXPECT_TRUE (vxtest::isEmpty (vxtest::paint (waveform)));
}

TEST (SweepArrow, TipIsAtTheFractionOfTheWidth)
{
    // (fraction, tip x) for the 135-pixel arrow: int (135 · fraction) in single precision.
    const std::pair<float, int> rows[] = { { 1.0f, 135 }, { 0.5f, 67 }, { 0.3f, 40 } };

    for (const auto& [fraction, tip] : rows)
    {
        vxGUIArrowHorizontalRight arrow;
        arrow.setArrow ((int) 0xff000000u, 6.0f);
        arrow.setValue (fraction);
        EXPECT_NEAR (tip, paintedRightEdge (vxtest::paint (arrow)), 1) << fraction;
    }
}

TEST (SweepArrow, LengthIsNotRecomputedOnResize)
{
    vxGUIArrowHorizontalRight arrow;
    arrow.setArrow ((int) 0xff000000u, 6.0f);
    arrow.setValue (0.5f);
    arrow.setSize (270, 20);
    EXPECT_NEAR (67, paintedRightEdge (vxtest::paint (arrow)), 1);
}

TEST (MorphStar, PointsFollowTheMorphNumber)
{
    // Pixels just inside and just outside the star's points: axis points lie
    // 25 + m/4 from the centre (50, 50), diagonal points m/3 in from the corners.
    struct Row
    {
        int morph;
        std::vector<juce::Point<int>> inside, outside;
    };

    const Row rows[] = {
        { 0, { { 2, 2 }, { 97, 2 }, { 97, 97 }, { 2, 97 }, { 50, 27 } }, { { 50, 22 }, { 50, 5 }, { 22, 50 } } },
        { 30, { { 12, 12 }, { 87, 87 }, { 50, 19 }, { 19, 50 }, { 81, 50 } }, { { 7, 7 }, { 92, 92 }, { 50, 15 }, { 15, 50 } } },
        { 100, { { 50, 2 }, { 2, 50 }, { 97, 50 }, { 50, 97 }, { 35, 35 } }, { { 5, 5 }, { 94, 94 }, { 30, 30 }, { 70, 30 } } },
    };

    for (const auto& row : rows)
    {
        vxGUIMorph star;
        star.setMorph (row.morph);
        const auto image = vxtest::paint (star);

        for (auto p : row.inside)
            EXPECT_GT (vxtest::alphaAt (image, p.x, p.y), 150) << "morph " << row.morph << " inside " << p.toString();

        for (auto p : row.outside)
            EXPECT_EQ (0, vxtest::alphaAt (image, p.x, p.y)) << "morph " << row.morph << " outside " << p.toString();
    }
}

TEST (MorphStar, FillIsAGradientFromAPaleCentreToADarkRim)
{
    vxGUIMorph star;
    const auto image = vxtest::paint (star);
    const auto centre = image.getPixelAt (50, 50);
    const auto rim = image.getPixelAt (13, 13);

    EXPECT_NEAR (178, centre.getAlpha(), 1);
    EXPECT_GT (centre.getBrightness(), rim.getBrightness() + 0.2f);
}

namespace
{
/** Painted length of the upper (left) and lower (right) bars. */
std::pair<int, int> barLengths (vxGUIVU& meter)
{
    const auto image = vxtest::paint (meter);
    int left = 0, right = 0;

    while (left < image.getWidth() && vxtest::alphaAt (image, left, 3) != 0)
        ++left;

    while (right < image.getWidth() && vxtest::alphaAt (image, right, 15) != 0)
        ++right;

    return { left, right };
}

int leftBar (vxGUIVU& meter)
{
    return barLengths (meter).first;
}
} // namespace

TEST (LevelMeter, LengthScaleFigures)
{
    // 0.66 · (20 · ln (a / 0.775) + 90), truncated, worked out by hand.
    const std::pair<float, int> rows[] = {
        { 0.775f, 59 }, { 1.0f, 62 }, { -1.0f, 62 }, { 0.5f, 53 }, { 0.1f, 32 }, { 0.01f, 1 }, { 0.009f, 0 }, { 0.001f, -28 },
    };

    for (const auto& [amplitude, length] : rows)
        EXPECT_EQ (length, vxGUIVU::lengthForAmplitude (amplitude)) << amplitude;

    // No finite logarithm: below every length.
    EXPECT_EQ (vxGUIVU::emptyLength, vxGUIVU::lengthForAmplitude (0.0f));
    EXPECT_EQ (vxGUIVU::emptyLength, vxGUIVU::lengthForAmplitude (std::numeric_limits<float>::quiet_NaN()));
    EXPECT_LT (vxGUIVU::emptyLength, vxGUIVU::lengthForAmplitude (std::numeric_limits<float>::denorm_min()));
    EXPECT_GT (vxGUIVU::lengthForAmplitude (std::numeric_limits<float>::infinity()), 66);
    EXPECT_GT (vxGUIVU::lengthForAmplitude (std::numeric_limits<float>::max()), 66);
}

TEST (LevelMeter, DrawsBothBarsClampedToTheMeter)
{
    const std::pair<float, int> rows[] = { { 1.0f, 62 }, { 0.1f, 32 }, { 1.3f, 66 }, { 1000.0f, 66 }, { 0.005f, 0 } };

    for (const auto& [amplitude, length] : rows)
    {
        vxGUIVU meter;
        meter.setLeft (amplitude);
        meter.setRight (amplitude);
        EXPECT_EQ (std::make_pair (length, length), barLengths (meter)) << amplitude;
    }

    vxGUIVU meter;
    meter.setLeft (1.0f);
    meter.setRight (0.1f);
    EXPECT_EQ (std::make_pair (62, 32), barLengths (meter));
}

TEST (LevelMeter, HoldsAPeakAndFallsInEqualSteps)
{
    vxGUIVU meter;

    for (int i = 0; i < 5; ++i)
    {
        meter.setLeft (1.0f);
        EXPECT_EQ (62, leftBar (meter)) << "repeated 1.0, update " << i;
    }

    vxGUIVU falling;
    falling.setLeft (1.0f);
    EXPECT_EQ (62, leftBar (falling));

    // Step k of the fall from 62 toward 32 shows 62 - (k · 30) / 50 (integer
    // division): 62, 61, 61, 60, ..., 32 at the 50th; then the level itself.
    for (int k = 1; k <= 60; ++k)
    {
        falling.setLeft (0.1f);
        const int want = k <= 50 ? 62 - (k * 30) / 50 : 32;
        EXPECT_EQ (want, leftBar (falling)) << "update " << k;
    }

    // A new peak during a fall shows at once; the right bar is independent.
    falling.setLeft (0.1f);
    falling.setLeft (0.5f);
    EXPECT_EQ (std::make_pair (53, 0), barLengths (falling));
}

TEST (LevelMeter, ZeroAmplitudeEmptiesTheBarAtOnce)
{
    vxGUIVU quiet;
    quiet.setLeft (0.0f);
    EXPECT_EQ (0, leftBar (quiet)) << "no fall running";
    quiet.setLeft (0.01f);
    EXPECT_EQ (1, leftBar (quiet)) << "any level is a new peak over silence";

    // During a fall the bar empties, the fall keeps counting and its peak stays.
    vxGUIVU meter;
    meter.setLeft (1.0f);
    meter.setLeft (0.0f);
    EXPECT_EQ (0, leftBar (meter));
    meter.setLeft (0.1f);
    EXPECT_EQ (62 - (2 * 30) / 50, leftBar (meter));

    for (int i = 0; i < 60; ++i)
        meter.setLeft (0.0f);

    EXPECT_EQ (0, leftBar (meter));
    meter.setLeft (0.1f);
    EXPECT_EQ (32, leftBar (meter)) << "after the fall a level is a new peak over silence";

    // A long fall from the highest peak toward the lowest level stays exact
    // where (vuDelay - hold) · (peak - level) exceeds 32 bits: after 3000
    // updates the bar has fallen 3000 · (2^20 + 1300) / 2^30 = 2 pixels.
    vxGUIVU deep;
    deep.setVUDelay (1 << 30);
    deep.setLeft (std::numeric_limits<float>::infinity());

    for (int i = 0; i < 3000; ++i)
        deep.setLeft (std::numeric_limits<float>::denorm_min());

    EXPECT_EQ (66, leftBar (deep));
    deep.setLeft (0.0f);
    EXPECT_EQ (0, leftBar (deep));
}
