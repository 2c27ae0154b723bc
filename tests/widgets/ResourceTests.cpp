/*
 * Checks every embedded PNG against a catalogue. Its bytes must equal the committed file and be
 * followed by two zero bytes, and it must decode to the catalogued size, alpha channel and
 * opacity. The first two tests walk the catalogue row by row, with SCOPED_TRACE naming the file
 * when a row fails. The third test counts references on a probe image to show that the power
 * buttons share one decoded image from the image cache. Each 2x row doubles both dimensions of its
 * 1x row, for example 700 × 346 becomes 1400 × 692.
 */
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

#include <gtest/gtest.h>

namespace
{
// One catalogue row. The file name is relative to VX_WIDGET_RESOURCE_DIR, data and size are the
// embedded bytes, width and height are the decoded size, and hasAlpha and opaque are the expected
// channel layout and whether every pixel has alpha 255.
struct Resource
{
    const char* file;
    const char* data;
    // The size excludes the two trailing zero bytes, which the first test reads at data[size] and
    // data[size + 1].
    int size;
    int width, height;
    // The two flags are independent. The background has an alpha channel yet is fully opaque, and
    // the info picture has no alpha channel and is listed as opaque.
    bool hasAlpha, opaque;
};

// The picture catalogue: every embedded PNG with its pixel size and channels.
const Resource resources[] = {
    { "vxGuiimagerBg.png", vxGUIRorazaBG::vxGuiimagerBg_png, vxGUIRorazaBG::vxGuiimagerBg_pngSize, 700, 346, true, true },
    { "imagerinfo2.png", vxGUIRorazaInfo::imagerinfo2_png, vxGUIRorazaInfo::imagerinfo2_pngSize, 655, 172, false, true },
    { "vxGuiimagerPowerButton.png", vxGUIRorazaPowerButton::vxGuiimagerPowerButton_png, vxGUIRorazaPowerButton::vxGuiimagerPowerButton_pngSize, 46, 68, true, false },
    { "vxGuiimagerInputSelectL.png", vxGUIRorazaInputSelectL::vxGuiimagerInputSelectL_png, vxGUIRorazaInputSelectL::vxGuiimagerInputSelectL_pngSize, 28, 44, true, false },
    { "vxGuiimagerInputSelectR.png", vxGUIRorazaInputSelectR::vxGuiimagerInputSelectR_png, vxGUIRorazaInputSelectR::vxGuiimagerInputSelectR_pngSize, 28, 44, true, false },
    { "vxGuiimagerStereoSelect.png", vxGUIRorazaStereoSelect::vxGuiimagerStereoSelect_png, vxGUIRorazaStereoSelect::vxGuiimagerStereoSelect_pngSize, 10, 26, true, false },
    { "vxGuiimagerMorphButton.png", vxGUIRorazaMorphButton::vxGuiimagerMorphButton_png, vxGUIRorazaMorphButton::vxGuiimagerMorphButton_pngSize, 46, 50, true, false },
    { "vxGuiimagerFreezeButton.png", vxGUIRorazaFreezeButton::vxGuiimagerFreezeButton_png, vxGUIRorazaFreezeButton::vxGuiimagerFreezeButton_pngSize, 46, 50, true, false },
    { "vxGuiimagerNormalButton.png", vxGUIRorazaNormalButton::vxGuiimagerNormalButton_png, vxGUIRorazaNormalButton::vxGuiimagerNormalButton_pngSize, 46, 50, true, false },
    { "vxGuiimagerStrongButton.png", vxGUIRorazaStrongButton::vxGuiimagerStrongButton_png, vxGUIRorazaStrongButton::vxGuiimagerStrongButton_pngSize, 46, 50, true, false },
    { "vxGUIRorazaGainLabel.png", vxGUIRorazaGainLabel::vxGUIRorazaGainLabel_png, vxGUIRorazaGainLabel::vxGUIRorazaGainLabel_pngSize, 54, 30, true, true },
    // The same pictures at twice the size, for windows scaled above 100 %.
    { "vxGuiimagerBg_2x.png", vxGUIRorazaBG::vxGuiimagerBg_2x_png, vxGUIRorazaBG::vxGuiimagerBg_2x_pngSize, 1400, 692, true, true },
    { "imagerinfo2_2x.png", vxGUIRorazaInfo::imagerinfo2_2x_png, vxGUIRorazaInfo::imagerinfo2_2x_pngSize, 1310, 344, false, true },
    { "vxGuiimagerPowerButton_2x.png", vxGUIRorazaPowerButton::vxGuiimagerPowerButton_2x_png, vxGUIRorazaPowerButton::vxGuiimagerPowerButton_2x_pngSize, 92, 136, true, false },
    { "vxGuiimagerInputSelectL_2x.png", vxGUIRorazaInputSelectL::vxGuiimagerInputSelectL_2x_png, vxGUIRorazaInputSelectL::vxGuiimagerInputSelectL_2x_pngSize, 56, 88, true, false },
    { "vxGuiimagerInputSelectR_2x.png", vxGUIRorazaInputSelectR::vxGuiimagerInputSelectR_2x_png, vxGUIRorazaInputSelectR::vxGuiimagerInputSelectR_2x_pngSize, 56, 88, true, false },
    { "vxGuiimagerStereoSelect_2x.png", vxGUIRorazaStereoSelect::vxGuiimagerStereoSelect_2x_png, vxGUIRorazaStereoSelect::vxGuiimagerStereoSelect_2x_pngSize, 20, 52, true, false },
    { "vxGuiimagerMorphButton_2x.png", vxGUIRorazaMorphButton::vxGuiimagerMorphButton_2x_png, vxGUIRorazaMorphButton::vxGuiimagerMorphButton_2x_pngSize, 92, 100, true, false },
    { "vxGuiimagerFreezeButton_2x.png", vxGUIRorazaFreezeButton::vxGuiimagerFreezeButton_2x_png, vxGUIRorazaFreezeButton::vxGuiimagerFreezeButton_2x_pngSize, 92, 100, true, false },
    { "vxGuiimagerNormalButton_2x.png", vxGUIRorazaNormalButton::vxGuiimagerNormalButton_2x_png, vxGUIRorazaNormalButton::vxGuiimagerNormalButton_2x_pngSize, 92, 100, true, false },
    { "vxGuiimagerStrongButton_2x.png", vxGUIRorazaStrongButton::vxGuiimagerStrongButton_2x_png, vxGUIRorazaStrongButton::vxGuiimagerStrongButton_2x_pngSize, 92, 100, true, false },
    { "vxGUIRorazaGainLabel_2x.png", vxGUIRorazaGainLabel::vxGUIRorazaGainLabel_2x_png, vxGUIRorazaGainLabel::vxGUIRorazaGainLabel_2x_pngSize, 108, 60, true, true },
};

// Stops at the first pixel whose alpha is below 255. An image with zero width or height counts as
// opaque.
bool allOpaque (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 255)
                return false;

    return true;
}
} // namespace

TEST (EmbeddedPictures, AreTheCommittedPngFilesFollowedByTwoZeroBytes)
{
    for (const auto& r : resources)
    {
        SCOPED_TRACE (r.file);
        juce::MemoryBlock file;
        // An ASSERT inside the loop returns from the whole test, so a missing file ends the check
        // of every later row too.
        ASSERT_TRUE (juce::File (VX_WIDGET_RESOURCE_DIR).getChildFile (r.file).loadFileAsData (file));

        // The sizes are asserted equal first, so the memcmp over file.getSize() bytes covers
        // exactly the counted embedded bytes.
        ASSERT_EQ ((size_t) r.size, file.getSize());
        EXPECT_EQ (0, std::memcmp (r.data, file.getData(), file.getSize()));
        // The first eight bytes must be the standard PNG file signature.
        EXPECT_EQ (0, std::memcmp (r.data, "\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ (0, r.data[r.size]);
        EXPECT_EQ (0, r.data[r.size + 1]);
    }
}

TEST (EmbeddedPictures, DecodeToTheirCataloguedSizeAndChannels)
{
    for (const auto& r : resources)
    {
        SCOPED_TRACE (r.file);
        const auto image = juce::ImageCache::getFromMemory (r.data, r.size);

        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (r.width, image.getWidth());
        EXPECT_EQ (r.height, image.getHeight());
        EXPECT_EQ (r.hasAlpha, image.hasAlphaChannel());

        // Opaque rows need alpha 255 everywhere. Every other row needs at least one pixel below
        // 255, which the message explains as the plate showing around a switch's cap.
        if (r.opaque)
            EXPECT_TRUE (allOpaque (image));
        else
            EXPECT_FALSE (allOpaque (image)) << "a switch shows the plate around its cap";
    }
}

TEST (EmbeddedPictures, AreDecodedOnceForAllHandlesWhileOneIsAlive)
{
    const auto* png = vxGUIRorazaPowerButton::vxGuiimagerPowerButton_png;
    const auto size = vxGUIRorazaPowerButton::vxGuiimagerPowerButton_pngSize;

    // Only differences from before are checked, so the test does not depend on how many handles
    // exist apart from the buttons.
    const auto probe = juce::ImageCache::getFromMemory (png, size);
    const int before = probe.getReferenceCount();

    // Each button keeps two handles (off and on) on the probe's pixels.
    vxGUIRorazaPowerButton first;
    // Each button adds two references to the probe's pixels, so one button gives before + 2 and
    // two give before + 4. This shows the buttons reuse the cached image instead of decoding their
    // own copies.
    EXPECT_EQ (before + 2, probe.getReferenceCount());

    vxGUIRorazaPowerButton second;
    EXPECT_EQ (before + 4, probe.getReferenceCount());
    // A fresh lookup while the buttons are alive compares equal to the probe, which means it
    // refers to the same cached image.
    EXPECT_EQ (probe, juce::ImageCache::getFromMemory (png, size));
}
