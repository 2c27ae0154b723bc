// The bank reader (setStateInformation) on arbitrary bytes, as a host hands
// them over. A rejected blob changes nothing; an accepted one leaves a state
// whose saved bank reads back to the same state.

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

    const bool accepted = vxfuzz::readAndCheckRejection (p, data, size, vxparams::bankRootTag,
                                                         [&p] (const void* d, int n) { p.setStateInformation (d, n); },
                                                         "rejected bank changed the state");

    // Never a preset: a bank blob given to the preset reader changes nothing.
    vxfuzz::readAndCheckRejection (p, data, size, vxparams::presetRootTag,
                                   [&p] (const void* d, int n) { p.setCurrentProgramStateInformation (d, n); },
                                   "rejected preset changed the state");

    if (accepted)
    {
        const auto loaded = vxtest::snapshot (p);

        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        vxfuzz::check (vxstate::readContainer (saved.getData(), (int) saved.getSize(), vxparams::bankRootTag) != nullptr,
                       "the saved bank is rejected by the reader");

        // Saving and restoring keeps every slot and name. The live values may
        // follow the saved current program's slot, which a bank read without
        // a current program leaves different from them.
        p.setStateInformation (saved.getData(), (int) saved.getSize());
        auto restored = vxtest::snapshot (p);

        for (size_t i = 0; i < (size_t) vxparams::numParameters; ++i)
            restored.values[i] = loaded.values[i];

        restored.currentProgramName = loaded.currentProgramName;
        vxfuzz::checkUnchanged (loaded, restored, "saved bank read back differently");

        p.setStateInformation (baseline.getData(), (int) baseline.getSize());
    }

    return 0;
}
