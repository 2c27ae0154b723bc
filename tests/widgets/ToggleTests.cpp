/*
 * Tests the skinned two-frame toggles and the invisible click area. Each toggle paints one frame
 * of a vertically stacked filmstrip: frame 0 when off and frame 1 when on, and the double-size
 * strip when painted at scale 2. The toggles table drives the paint tests, which allow a
 * difference of one level per channel. The morph button alone drives the state table for setValue
 * and clicked. A Recorder listener shows that setValue sends no click notification, while a
 * framework click reaches listeners after the value has flipped.
 */
#include "WidgetTestHelpers.h"

#include "widgets/vxGUIEagle.h"
#include "widgets/vxGUIRorazaFreezeButton.h"
#include "widgets/vxGUIRorazaGainLabel.h"
#include "widgets/vxGUIRorazaInputSelectL.h"
#include "widgets/vxGUIRorazaInputSelectR.h"
#include "widgets/vxGUIRorazaMorphButton.h"
#include "widgets/vxGUIRorazaNormalButton.h"
#include "widgets/vxGUIRorazaPowerButton.h"
#include "widgets/vxGUIRorazaStereoSelect.h"
#include "widgets/vxGUIRorazaStrongButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace
{
// One table row. The create factory makes a fresh button, width and frameHeight are the button's
// size, which is one frame, and the 1x strip is two frames tall. For example, the power button's
// 46 × 34 frames form its 46 × 68 strip.
struct Toggle
{
    const char* name;
    std::function<std::unique_ptr<vxGUISkinnedToggle>()> create;
    const char* png;
    int pngSize;
    int width, frameHeight;
    const char* png2x;   // the filmstrip at twice the size
    int png2xSize;
};

// Returns a factory rather than a button, so every test gets a new button in its default off
// state.
template <typename T>
std::function<std::unique_ptr<vxGUISkinnedToggle>()> make()
{
    return [] { return std::make_unique<T>(); };
}

const Toggle toggles[] = {
    { "power", make<vxGUIRorazaPowerButton>(), vxGUIRorazaPowerButton::vxGuiimagerPowerButton_png, vxGUIRorazaPowerButton::vxGuiimagerPowerButton_pngSize, 46, 34, vxGUIRorazaPowerButton::vxGuiimagerPowerButton_2x_png, vxGUIRorazaPowerButton::vxGuiimagerPowerButton_2x_pngSize },
    { "input L", make<vxGUIRorazaInputSelectL>(), vxGUIRorazaInputSelectL::vxGuiimagerInputSelectL_png, vxGUIRorazaInputSelectL::vxGuiimagerInputSelectL_pngSize, 28, 22, vxGUIRorazaInputSelectL::vxGuiimagerInputSelectL_2x_png, vxGUIRorazaInputSelectL::vxGuiimagerInputSelectL_2x_pngSize },
    { "input R", make<vxGUIRorazaInputSelectR>(), vxGUIRorazaInputSelectR::vxGuiimagerInputSelectR_png, vxGUIRorazaInputSelectR::vxGuiimagerInputSelectR_pngSize, 28, 22, vxGUIRorazaInputSelectR::vxGuiimagerInputSelectR_2x_png, vxGUIRorazaInputSelectR::vxGuiimagerInputSelectR_2x_pngSize },
    { "stereo", make<vxGUIRorazaStereoSelect>(), vxGUIRorazaStereoSelect::vxGuiimagerStereoSelect_png, vxGUIRorazaStereoSelect::vxGuiimagerStereoSelect_pngSize, 10, 13, vxGUIRorazaStereoSelect::vxGuiimagerStereoSelect_2x_png, vxGUIRorazaStereoSelect::vxGuiimagerStereoSelect_2x_pngSize },
    { "morph", make<vxGUIRorazaMorphButton>(), vxGUIRorazaMorphButton::vxGuiimagerMorphButton_png, vxGUIRorazaMorphButton::vxGuiimagerMorphButton_pngSize, 46, 25, vxGUIRorazaMorphButton::vxGuiimagerMorphButton_2x_png, vxGUIRorazaMorphButton::vxGuiimagerMorphButton_2x_pngSize },
    { "freeze", make<vxGUIRorazaFreezeButton>(), vxGUIRorazaFreezeButton::vxGuiimagerFreezeButton_png, vxGUIRorazaFreezeButton::vxGuiimagerFreezeButton_pngSize, 46, 25, vxGUIRorazaFreezeButton::vxGuiimagerFreezeButton_2x_png, vxGUIRorazaFreezeButton::vxGuiimagerFreezeButton_2x_pngSize },
    { "normal", make<vxGUIRorazaNormalButton>(), vxGUIRorazaNormalButton::vxGuiimagerNormalButton_png, vxGUIRorazaNormalButton::vxGuiimagerNormalButton_pngSize, 46, 25, vxGUIRorazaNormalButton::vxGuiimagerNormalButton_2x_png, vxGUIRorazaNormalButton::vxGuiimagerNormalButton_2x_pngSize },
    { "strong", make<vxGUIRorazaStrongButton>(), vxGUIRorazaStrongButton::vxGuiimagerStrongButton_png, vxGUIRorazaStrongButton::vxGuiimagerStrongButton_pngSize, 46, 25, vxGUIRorazaStrongButton::vxGuiimagerStrongButton_2x_png, vxGUIRorazaStrongButton::vxGuiimagerStrongButton_2x_pngSize },
    { "gain caption", make<vxGUIRorazaGainLabel>(), vxGUIRorazaGainLabel::vxGUIRorazaGainLabel_png, vxGUIRorazaGainLabel::vxGUIRorazaGainLabel_pngSize, 54, 15, vxGUIRorazaGainLabel::vxGUIRorazaGainLabel_2x_png, vxGUIRorazaGainLabel::vxGUIRorazaGainLabel_2x_pngSize },
};

/** Largest difference of any channel between the painted image and one frame of the filmstrip. */
int maxDifferenceToFrame (const juce::Image& painted, const juce::Image& strip, int frame)
{
    // The frame height comes from the painted image, so frame n begins at strip row n × height.
    // For the power button at 1x, frame 1 reads rows 34 to 67. At 2x the snapshot is twice as
    // tall, so the same indexing works on the 2x strip.
    const int frameHeight = painted.getHeight();
    int worst = 0;

    for (int y = 0; y < frameHeight; ++y)
    {
        for (int x = 0; x < painted.getWidth(); ++x)
        {
            const auto a = painted.getPixelAt (x, y);
            const auto b = strip.getPixelAt (x, frame * frameHeight + y);
            // Keeps the largest single-channel difference over all pixels, so identical images
            // give 0.
            worst = std::max ({ worst,
                                std::abs (a.getAlpha() - b.getAlpha()),
                                std::abs (a.getRed() - b.getRed()),
                                std::abs (a.getGreen() - b.getGreen()),
                                std::abs (a.getBlue() - b.getBlue()) });
        }
    }

    return worst;
}

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
} // namespace

TEST (SkinnedToggles, PaintFrameOneWhenOnAndFrameZeroWhenOff)
{
    for (const auto& t : toggles)
    {
        SCOPED_TRACE (t.name);
        const auto strip = juce::ImageCache::getFromMemory (t.png, t.pngSize);
        auto button = t.create();

        ASSERT_EQ (t.width, button->getWidth());
        ASSERT_EQ (t.frameHeight, button->getHeight());

        // The two frames differ, so each comparison can tell them apart.
        ASSERT_GT (maxDifferenceToFrame (strip.getClippedImage ({ 0, 0, t.width, t.frameHeight }), strip, 1), 16);

        EXPECT_LE (maxDifferenceToFrame (vxtest::paint (*button), strip, 0), 1) << "new button";

        button->setValue (1.0, false);
        EXPECT_LE (maxDifferenceToFrame (vxtest::paint (*button), strip, 1), 1) << "on";

        button->setValue (0.0, false);
        EXPECT_LE (maxDifferenceToFrame (vxtest::paint (*button), strip, 0), 1) << "off";

        // Hover and press change nothing.
        button->setValue (1.0, false);
        juce::Image image (juce::Image::ARGB, t.width, t.frameHeight, true);
        juce::Graphics g (image);
        button->paintButton (g, true, true);
        EXPECT_LE (maxDifferenceToFrame (image, strip, 1), 1) << "over and down";
    }
}

TEST (SkinnedToggles, PaintTheDoubleSizeFramesWhenScaledUp)
{
    // At 200 % each physical pixel is a pixel of the double-size filmstrip.
    for (const auto& t : toggles)
    {
        SCOPED_TRACE (t.name);
        const auto strip = juce::ImageCache::getFromMemory (t.png2x, t.png2xSize);
        // The 2x strip is twice the button's width and four frame heights tall, because each of
        // its two frames is doubled. For the power button that is 92 × 136.
        ASSERT_EQ (strip.getWidth(), 2 * t.width);
        ASSERT_EQ (strip.getHeight(), 4 * t.frameHeight);
        auto button = t.create();

        for (int frame : { 0, 1 })
        {
            // The loop's 0 or 1 becomes the value 0.0 or 1.0, so the value chooses the frame that
            // is expected.
            button->setValue (frame, false);
            const auto painted = button->createComponentSnapshot (button->getLocalBounds(), true, 2.0f)
                                     .convertedToFormat (juce::Image::ARGB);
            ASSERT_EQ (painted.getHeight(), 2 * t.frameHeight);
            EXPECT_LE (maxDifferenceToFrame (painted, strip, frame), 1) << "frame " << frame;
        }
    }
}

TEST (SkinnedToggles, FollowTheirStateTable)
{
    // Starting from a new button (off, 0.0): optional setValue, then a number
    // of clicks; the resulting toggle state and value.
    struct Row
    {
        const char* name;
        bool set;
        double setTo;
        int clicks;
        bool on;
        double value;
    };

    // Together the rows require the following. The toggle is on only when the value is exactly
    // 1.0, so 0.9999, -1 and NaN all stay off. A click sets the value to 1.0 only when it was
    // exactly 0.0, and to 0.0 otherwise. For example, 0.5 becomes 0.0 after one click and 1.0
    // after a second click.
    const Row rows[] = {
        { "new", false, 0.0, 0, false, 0.0 },
        { "click from 0", false, 0.0, 1, true, 1.0 },
        { "two clicks", false, 0.0, 2, false, 0.0 },
        { "set 1", true, 1.0, 0, true, 1.0 },
        { "set 0.9999", true, 0.9999, 0, false, 0.9999 },
        { "set 0.5", true, 0.5, 0, false, 0.5 },
        { "set 0.5, click", true, 0.5, 1, false, 0.0 },
        { "set 0.5, two clicks", true, 0.5, 2, true, 1.0 },
        { "set 1, click", true, 1.0, 1, false, 0.0 },
        { "set -1", true, -1.0, 0, false, -1.0 },
        { "set 2, click", true, 2.0, 1, false, 0.0 },
        { "set NaN", true, notANumber, 0, false, notANumber },
        { "set NaN, click", true, notANumber, 1, false, 0.0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        vxGUIRorazaMorphButton button;

        if (row.set)
            button.setValue (row.setTo, false);

        for (int i = 0; i < row.clicks; ++i)
            button.clicked();

        EXPECT_EQ (row.on, button.getToggleState());

        // NaN never equals itself, so EXPECT_EQ cannot check it and both sides are tested with
        // isnan instead.
        if (std::isnan (row.value))
            EXPECT_TRUE (std::isnan (button.getValue()));
        else
            EXPECT_EQ (row.value, button.getValue());
    }
}

namespace
{
// Records, at the moment of notification, the value and toggle state a listener sees. The
// reference dynamic_cast throws std::bad_cast if the button is not a vxGUISkinnedToggle.
struct Recorder : juce::Button::Listener
{
    void buttonClicked (juce::Button* b) override
    {
        ++calls;
        seenValue = dynamic_cast<vxGUISkinnedToggle&> (*b).getValue();
        seenState = b->getToggleState();
    }

    int calls = 0;
    // Starts at -1.0, which no click produces in the state table, so a missing notification cannot
    // pass as the expected 0.0.
    double seenValue = -1.0;
    bool seenState = false;
};
} // namespace

TEST (SkinnedToggles, ListenersHearOfClicksAfterTheValueFlipsButNeverOfSetValue)
{
    vxGUIRorazaPowerButton button;
    Recorder recorder;
    button.addListener (&recorder);
    button.setClickingTogglesState (true);

    button.setValue (1.0, false);
    button.setValue (0.0, false);
    EXPECT_EQ (0, recorder.calls);

    // A click through the framework: with click-toggles-state on, the value decides.
    button.setValue (0.5, false);
    button.triggerClick();

    // triggerClick posts its click to the message loop, so the loop is pumped in 10 ms steps until
    // the listener is called, for at most about 5 seconds.
    for (int i = 0; i < 500 && recorder.calls == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    ASSERT_EQ (1, recorder.calls);
    // As in the "set 0.5, click" row, the value goes from 0.5 to 0.0. The listener already sees
    // 0.0 and the off state, so the value flips before listeners are notified.
    EXPECT_EQ (0.0, recorder.seenValue);
    EXPECT_FALSE (recorder.seenState);
    EXPECT_FALSE (button.getToggleState());

    // The recorder is declared after the button and is destroyed first, so it is removed here and
    // the button never keeps a pointer to it.
    button.removeListener (&recorder);
}

TEST (ClickArea, IsInvisibleAndStateless)
{
    vxGUIEagle eagle;
    EXPECT_EQ (123, eagle.getWidth());
    EXPECT_EQ (40, eagle.getHeight());
    // The area is 123 × 40 but paints no pixel with any coverage, and after a click it remains off
    // and still paints nothing.
    EXPECT_TRUE (vxtest::isEmpty (vxtest::paint (eagle)));

    eagle.clicked();
    EXPECT_FALSE (eagle.getToggleState());
    EXPECT_TRUE (vxtest::isEmpty (vxtest::paint (eagle)));
}
