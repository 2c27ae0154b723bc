/*
 * Checks that the two picture panels paint exactly their embedded picture at their own size, and
 * that the version label is one fixed, read-only child whose text setVersion replaces. Each panel
 * is painted into a transparent ARGB image and compared pixel for pixel with the decoded PNG. The
 * info panel is also painted hovered and pressed after a click, and it must still show the same
 * picture.
 */
#include "WidgetTestHelpers.h"

#include "widgets/vxGUIPluginVersion.h"
#include "widgets/vxGUIRorazaBG.h"
#include "widgets/vxGUIRorazaInfo.h"

#include <gtest/gtest.h>

namespace
{
// This is an exact comparison. Images with different bounds never match, and otherwise every
// pixel's packed ARGB value must be equal, so a difference of one level in any channel fails.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return false;

    return true;
}
} // namespace

TEST (Panels, DrawTheirPicturesUnscaled)
{
    vxGUIRorazaBG background;
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 700, 346), background.getBounds());
    EXPECT_TRUE (samePixels (juce::ImageCache::getFromMemory (vxGUIRorazaBG::vxGuiimagerBg_png, vxGUIRorazaBG::vxGuiimagerBg_pngSize),
                             vxtest::paint (background)));

    vxGUIRorazaInfo info;
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 655, 172), info.getBounds());
    const auto picture = juce::ImageCache::getFromMemory (vxGUIRorazaInfo::imagerinfo2_png, vxGUIRorazaInfo::imagerinfo2_pngSize);
    // The info picture decodes without an alpha channel, so it is converted to the painted image's
    // ARGB format before the pixels are compared.
    EXPECT_TRUE (samePixels (picture.convertedToFormat (juce::Image::ARGB), vxtest::paint (info)));

    // Hover, press and clicks change nothing in the panel.
    info.clicked();
    // The image is transparent and the size of the panel, so any area that paintButton leaves
    // unpainted would show up as a mismatch.
    juce::Image pressed (juce::Image::ARGB, 655, 172, true);
    juce::Graphics g (pressed);
    info.paintButton (g, true, true);
    EXPECT_TRUE (samePixels (picture.convertedToFormat (juce::Image::ARGB), pressed));
}

TEST (VersionLabel, ShowsItsTextInAFixedNonEditableLabel)
{
    vxGUIPluginVersion version;
    EXPECT_EQ (80, version.getWidth());
    EXPECT_EQ (20, version.getHeight());
    ASSERT_EQ (1, version.getNumChildComponents());

    auto* label = dynamic_cast<juce::Label*> (version.getChildComponent (0));
    ASSERT_NE (nullptr, label);
    EXPECT_EQ (juce::String ("new label"), label->getName());
    EXPECT_EQ (juce::String ("R1.0.0"), label->getText());
    EXPECT_FALSE (label->isEditableOnSingleClick());
    EXPECT_FALSE (label->isEditableOnDoubleClick());
    EXPECT_EQ (juce::Justification::centredLeft, label->getJustificationType().getFlags());
    EXPECT_EQ (0xfffbfbfbu, label->findColour (juce::Label::textColourId).getARGB());
    EXPECT_FLOAT_EQ (16.6f, label->getFont().getHeight());

    version.setVersion ("R1.3.0");
    EXPECT_EQ (juce::String ("R1.3.0"), label->getText());

    // The label keeps 80 × 20 inside a smaller component.
    version.setBounds (366, 221, 70, 20);
    // The 70-wide bounds do not resize the label, so it stays at the origin and reaches 10 pixels
    // past the component's right edge.
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 80, 20), label->getBounds());
}
