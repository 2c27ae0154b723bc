// The window at any size: the face scales as a whole, hit areas follow, the
// size persists, and the double-size artwork keeps lines sharp.

#include "EditorTestHelpers.h"

using namespace vxtest;

namespace
{
/** Where a child sits at 100 %. */
juce::Rectangle<int> unscaled (VXPluginAudioProcessorEditor& editor, int z)
{
    return editor.getChildComponent (z)->getBounds();
}

/** Mean grey level of row y over x in [x0, x1), 0..255. */
double rowLevel (const juce::Image& image, int y, int x0, int x1)
{
    double sum = 0.0;

    for (int x = x0; x < x1; ++x)
        sum += image.getPixelAt (x, y).getBrightness() * 255.0;

    return sum / (x1 - x0);
}

/** The XML text of a state blob (after the container's 8-byte header). */
juce::String documentText (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 8);
}
}

TEST (EditorScaling, TheFaceScalesAsAWholeAndKeepsItsLayout)
{
    struct Row { float scale; int width, height; };
    const Row rows[] = { { 0.75f, 525, 260 }, { 1.25f, 875, 433 }, { 1.75f, 1225, 606 }, { 1.5f, 1050, 519 }, { 2.0f, 1400, 692 }, { 3.0f, 1400, 692 } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("scale " + std::to_string (row.scale));
        Session s;
        auto& editor = s.open();
        editor.setScale (row.scale);

        EXPECT_EQ (editor.getWidth(), row.width);
        EXPECT_EQ (editor.getHeight(), row.height);
        EXPECT_EQ (s.processor->editorWidth, row.width);
        EXPECT_EQ (s.processor->editorHeight, row.height);

        const float scale = editor.getScale();
        EXPECT_NEAR (scale, juce::jmin (row.scale, 2.0f), 0.002f);

        for (int z = 0; z < numChildren; ++z)
        {
            // Bounds stay those of the 700 x 346 layout; on screen they scale.
            const auto* c = editor.getChildComponent (z);
            const auto shown = c->getBoundsInParent();
            const auto expected = unscaled (editor, z).toFloat() * scale;
            EXPECT_NEAR (shown.getX(), expected.getX(), 1.0) << "child " << z;
            EXPECT_NEAR (shown.getY(), expected.getY(), 1.0) << "child " << z;
            EXPECT_NEAR (shown.getRight(), expected.getRight(), 1.0) << "child " << z;
            EXPECT_NEAR (shown.getBottom(), expected.getBottom(), 1.0) << "child " << z;
        }
    }
}

TEST (EditorScaling, HitAreasFollowAt150Percent)
{
    Session s;
    s.hostSets (vxparams::morphOnOff, 1.0f);
    auto& editor = s.open();
    editor.setVisible (true); // as in a window: hit testing looks at visible components only
    editor.setScale (1.5f);

    for (int z : { power, inputLeft, inputRight, stereo, morph, freeze, normal, strong,
                   shapeSlider, depthSlider, sweepSlider, shape2Slider, speedSlider })
    {
        auto* c = editor.getChildComponent (z);
        const auto centre = c->getBounds().getCentre().toFloat() * 1.5f;
        auto* hit = editor.getComponentAt (centre.roundToInt());
        EXPECT_TRUE (hit == c || c->isParentOf (hit)) << "child " << z << " hit " << (hit != nullptr ? typeid (*hit).name() : "nothing") << " at " << centre.toString();
    }

    auto& next = editor.getProgramBar().getNextButton();
    const auto nextCentre = editor.getLocalPoint (&next, next.getLocalBounds().getCentre());
    EXPECT_EQ (editor.getComponentAt (nextCentre), &next);
    EXPECT_NEAR (nextCentre.x, (186 + 26 + 12) * 1.5, 1.5);
}

TEST (EditorScaling, TheSizeSurvivesAStateRoundTripAndOlderDocumentsStayAsTheyWere)
{
    Session s;
    auto& editor = s.open();

    juce::MemoryBlock bankAt100, presetAt100;
    s.processor->getStateInformation (bankAt100);
    s.processor->getCurrentProgramStateInformation (presetAt100);
    EXPECT_FALSE (documentText (bankAt100).contains (VXPluginAudioProcessor::editorSizeAttribute));
    EXPECT_FALSE (documentText (presetAt100).contains (VXPluginAudioProcessor::editorSizeAttribute));

    editor.setScale (1.5f);
    juce::MemoryBlock bank, preset;
    s.processor->getStateInformation (bank);
    s.processor->getCurrentProgramStateInformation (preset);
    EXPECT_TRUE (documentText (bankAt100).contains ("VX-RORAZA_BANK")) << "the check reads the document";
    EXPECT_TRUE (documentText (bank).contains ("EditorSize=\"1050x519\""));
    EXPECT_TRUE (documentText (preset).contains ("EditorSize=\"1050x519\""));

    for (const auto* state : { &bank, &preset })
    {
        Session restored;
        if (state == &bank)
            restored.processor->setStateInformation (state->getData(), (int) state->getSize());
        else
            restored.processor->setCurrentProgramStateInformation (state->getData(), (int) state->getSize());

        EXPECT_EQ (restored.processor->editorWidth, 1050);
        EXPECT_EQ (restored.processor->editorHeight, 519);
        auto& reopened = restored.open();
        EXPECT_EQ (reopened.getWidth(), 1050);
        EXPECT_EQ (reopened.getHeight(), 519);

        // An open window follows a state read at its next refresh.
        reopened.setScale (1.0f);
        restored.processor->setStateInformation (bank.getData(), (int) bank.getSize());
        restored.tick();
        EXPECT_EQ (reopened.getWidth(), 1050);
    }
}

TEST (EditorScaling, LinesStaySharpAt200Percent)
{
    // The groove under the top strip is one pixel of shadow (y 65) and one of
    // light (y 66) in the 100 % artwork. At 200 % each must fill exactly two
    // rows at its own level; an upscaled 100 % picture would smear it into a
    // ramp over the neighbouring rows.
    Session s;
    auto& editor = s.open();
    const auto at100 = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    editor.setScale (2.0f);
    const auto at200 = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

    const auto sharp = [&] (const juce::Image& big, double tolerance)
    {
        for (int y = 63; y <= 68; ++y)
            for (int half : { 0, 1 })
                if (std::abs (rowLevel (big, 2 * y + half, 500, 940) - rowLevel (at100, y, 250, 470)) > tolerance)
                    return false;

        return true;
    };

    EXPECT_TRUE (sharp (at200, 4.0));

    // The same check catches the smear of a 100 % picture drawn at 200 %.
    juce::Image smeared (juce::Image::ARGB, 1400, 692, true);
    {
        juce::Graphics g (smeared);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImageTransformed (at100, juce::AffineTransform::scale (2.0f));
    }
    EXPECT_FALSE (sharp (smeared, 4.0));
}
