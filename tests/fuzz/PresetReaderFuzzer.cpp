// The preset reader (setCurrentProgramStateInformation) on arbitrary bytes, as
// a host hands them over. A rejected blob changes nothing; an accepted one
// leaves the live values equal to the current program's slot, and the saved
// preset reads back to the same state.

#include "FuzzSupport.h"

namespace
{
    VXPluginAudioProcessor* processor = nullptr;
    juce::MemoryBlock baseline; // the fresh processor's bank, restored after each accepted input
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    vxfuzz::useEmptyDataHome();
    processor = new VXPluginAudioProcessor();
    processor->prepareToPlay (44100.0, 512);
    processor->getStateInformation (baseline);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    auto& p = *processor;

    // Never a bank: a preset blob given to the bank reader changes nothing.
    const bool bankAccepted = vxfuzz::readAndCheckRejection (p, data, size, vxparams::bankRootTag,
                                                             [&p] (const void* d, int n) { p.setStateInformation (d, n); },
                                                             "rejected bank changed the state");

    const bool accepted = vxfuzz::readAndCheckRejection (p, data, size, vxparams::presetRootTag,
                                                         [&p] (const void* d, int n) { p.setCurrentProgramStateInformation (d, n); },
                                                         "rejected preset changed the state");

    vxfuzz::check (! (accepted && bankAccepted), "one blob accepted both as a bank and as a preset");

    if (accepted)
    {
        const auto loaded = vxtest::snapshot (p);
        const size_t current = (size_t) p.getCurrentProgram();

        for (size_t k = 0; k < (size_t) vxparams::numParameters; ++k)
        {
            const auto live = loaded.values[k];
            const auto stored = loaded.values[(size_t) vxparams::numParameters * (current + 1) + k];
            vxfuzz::check (live == stored || (vxfuzz::isNaNBits (live) && vxfuzz::isNaNBits (stored)),
                           "live value " + juce::String ((int) k) + " differs from the current program's slot");
        }

        vxfuzz::check (p.getCurrentProgramName() == p.getProgramName ((int) current),
                       "the current program name differs from the slot's name");

        juce::MemoryBlock saved;
        p.getCurrentProgramStateInformation (saved);
        vxfuzz::check (vxstate::readContainer (saved.getData(), (int) saved.getSize(), vxparams::presetRootTag) != nullptr,
                       "the saved preset is rejected by the reader");

        p.setCurrentProgramStateInformation (saved.getData(), (int) saved.getSize());
        vxfuzz::checkUnchanged (loaded, vxtest::snapshot (p), "saved preset read back differently");
    }

    if (accepted || bankAccepted)
        p.setStateInformation (baseline.getData(), (int) baseline.getSize());

    return 0;
}
