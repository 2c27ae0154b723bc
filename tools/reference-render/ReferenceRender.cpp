// Renders the shared host scenario through the processor in-process and
// writes the two output channels as raw 32-bit floats (left, then right) to
// the file named on the command line. The host tests compare against it.

#include "VXPluginAudioProcessor.h"
#include "HostScenario.h"

#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: vx-reference-render OUTPUT.raw\n");
        return 2;
    }

    VXPluginAudioProcessor processor;
    processor.prepareToPlay (vxscenario::sampleRate, vxscenario::blockSize);

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    for (const auto& [index, value] : vxscenario::parameters())
        processor.setParameter (index, value);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    auto left = vxscenario::input (0);
    auto right = vxscenario::input (1);
    juce::MidiBuffer midi;

    for (int b = 0; b < vxscenario::numBlocks; ++b)
    {
        float* channels[] = { left.data() + b * vxscenario::blockSize, right.data() + b * vxscenario::blockSize };
        juce::AudioBuffer<float> buffer (channels, 2, vxscenario::blockSize);
        processor.processBlock (buffer, midi);
    }

    std::FILE* file = std::fopen (argv[1], "wb");

    if (file == nullptr)
        return 1;

    const bool ok = std::fwrite (left.data(), sizeof (float), left.size(), file) == left.size()
                 && std::fwrite (right.data(), sizeof (float), right.size(), file) == right.size();
    return (std::fclose (file) == 0 && ok) ? 0 : 1;
}
