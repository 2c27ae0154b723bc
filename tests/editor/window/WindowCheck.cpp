// Checks a screenshot of the standalone's window against the editor painted
// headlessly by this build.
//
//   vx_window_check <screenshot.png> <on|off>
//   vx_window_check <screenshot.png> program <index>
//
// Finds where in the screenshot the 700 × 346 editor lies (the window adds a
// title bar, a border and perhaps a notice above it), checks that the area is
// real content, and that it shows the editor of a fresh instance with the
// power switch in the given state, or with the given program chosen (its
// number and name in the program bar). With VX_WINDOW_CHECK_BANK set to a bank
// file, the fresh instance reads it as its factory bank. Prints the editor's
// origin in the screenshot as "x y". Exit code 0 on a match, 1 otherwise, 2 on
// bad usage.

#include "VXPluginAudioProcessor.h"
#include "editor/VXPluginAudioProcessorEditor.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <set>
#include <unistd.h>

namespace
{
constexpr int editorWidth = 700, editorHeight = 346;
const juce::Rectangle<int> powerArea { 28, 25, 46, 34 };

/** The editor of a fresh instance, refreshed once, as the window shows it:
    with the power switch set, or with a program chosen (program >= 0). */
juce::Image expectedEditor (bool powerOn, int program = -1)
{
    VXPluginAudioProcessor processor;

    if (program >= 0)
        processor.setCurrentProgram (program);
    else
        processor.getParameters()[vxparams::onOff]->setValue (powerOn ? 1.0f : 0.0f);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    dynamic_cast<VXPluginAudioProcessorEditor&> (*editor).timerCallback();
    auto image = editor->createComponentSnapshot ({ 0, 0, editorWidth, editorHeight }, true, 1.0f)
                     .convertedToFormat (juce::Image::RGB);
    processor.editorBeingDeleted (editor.get());
    return image;
}

/** Mean absolute difference per channel (0..255) between the area of the
    expected editor and the same area of the screenshot placed at origin. */
double difference (const juce::Image& shot, juce::Point<int> origin, const juce::Image& expected,
                   juce::Rectangle<int> area, int step = 1)
{
    double sum = 0.0;
    long count = 0;

    for (int y = area.getY(); y < area.getBottom(); y += step)
        for (int x = area.getX(); x < area.getRight(); x += step)
        {
            const auto a = shot.getPixelAt (origin.x + x, origin.y + y);
            const auto b = expected.getPixelAt (x, y);
            sum += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                 + std::abs (a.getBlue() - b.getBlue());
            count += 3;
        }

    return count > 0 ? sum / (double) count : 1.0e9;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String state (argc >= 3 ? argv[2] : "");
    const bool programMode = state == "program" && argc == 4;

    if (! programMode && (argc != 3 || (state != "on" && state != "off")))
    {
        std::cerr << "usage: vx_window_check <screenshot.png> <on|off>\n"
                     "       vx_window_check <screenshot.png> program <index>\n";
        return 2;
    }

    char empty[] = "/tmp/vx-window-check-XXXXXX"; // the window under test's factory bank, or none

    if (mkdtemp (empty) == nullptr)
        return 2;

    setenv ("XDG_DATA_HOME", empty, 1);
    setenv ("XDG_DATA_DIRS", empty, 1);
    juce::ScopedJuceInitialiser_GUI gui;

    const juce::File bankCopy = juce::File (empty).getChildFile ("Vexmoor/VX-Zavazi/vx0.vxd");

    if (const char* bank = getenv ("VX_WINDOW_CHECK_BANK"); bank != nullptr && *bank != 0)
        if (! bankCopy.getParentDirectory().createDirectory() || ! juce::File (bank).copyFileTo (bankCopy))
            return 2;

    const auto shot = juce::ImageFileFormat::loadFrom (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]))
                          .convertedToFormat (juce::Image::RGB);
    const int program = programMode ? juce::String (argv[3]).getIntValue() : -1;
    const auto expectedImage = expectedEditor (state == "on", program);
    const auto otherImage = programMode ? expectedEditor (false, program > 0 ? program - 1 : program + 1)
                                        : expectedEditor (state != "on");
    juce::File (empty).deleteRecursively();

    if (! shot.isValid())
    {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }

    std::cerr << "screenshot " << shot.getWidth() << " x " << shot.getHeight() << "\n";

    if (shot.getWidth() < editorWidth || shot.getHeight() < editorHeight)
    {
        std::cerr << "the window is smaller than the editor\n";
        return 1;
    }

    const auto& expected = expectedImage;
    const auto& other = otherImage;
    // What must show the expected state: the power switch, or the program bar.
    const auto area = programMode ? VXPluginAudioProcessorEditor::programBarBounds() : powerArea;
    const juce::Rectangle<int> whole (0, 0, editorWidth, editorHeight);

    // The editor's place: the offset where the screenshot agrees best.
    juce::Point<int> origin;
    double best = 1.0e9;

    for (int y = 0; y <= shot.getHeight() - editorHeight; ++y)
        for (int x = 0; x <= shot.getWidth() - editorWidth; ++x)
        {
            const double d = difference (shot, { x, y }, expected, whole, 3);

            if (d < best)
            {
                best = d;
                origin = { x, y };
            }
        }

    // Real content: many distinct colours, not a blank or single-tone area.
    std::set<juce::uint32> colours;

    for (int y = 0; y < editorHeight; ++y)
        for (int x = 0; x < editorWidth; ++x)
            colours.insert (shot.getPixelAt (origin.x + x, origin.y + y).getARGB());

    const double all = difference (shot, origin, expected, whole);
    const double powerExpected = difference (shot, origin, expected, area);
    const double powerOther = difference (shot, origin, other, area);

    std::cerr << "editor at " << origin.x << ", " << origin.y << ": " << colours.size() << " colours, mean difference "
              << all << "; " << (programMode ? "program bar " : "power area ") << powerExpected << " from " << state << ", " << powerOther << " from the other state\n";
    std::cout << origin.x << " " << origin.y << "\n";

    const bool content = colours.size() >= 500;
    const bool matches = all < 4.0;
    const bool powerShown = powerExpected < 2.0 && powerOther > 4.0 * powerExpected + 1.0;

    return content && matches && powerShown ? 0 : 1;
}
