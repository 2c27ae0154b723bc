#pragma once

namespace juce { class AudioProcessor; }

/** What the VST3 and LV2 entry points, which see the framework's wrappers only
    through their plug-in interfaces, need of the processor inside them. */
namespace vxentry
{
    /** The processor the last plug-in factory call on this thread created,
        or nullptr; the next call returns nullptr until another is created. */
    void* takeCreatedProcessor() noexcept;

    /** VST3: the host sent the framework's program parameter with this
        normalised value inside a processing call (the framework's wrapper
        takes a program change from its edit controller only). Maps it as the
        framework's program parameter does (program = min (127, int (value *
        128))) and selects that program if it is not the current one. Audio
        thread: allocates nothing, takes no lock; the host is told on the
        message thread. */
    void hostChoseProgram (void* processor, double normalisedValue) noexcept;

    /** LV2: the host asked for every parameter's value (patch:Get, which the
        framework's wrapper ignores). Every value is told again, from the
        message thread, as patch:Set on the control output. Audio thread:
        atomic stores only. */
    void hostAskedForValues (void* processor) noexcept;

    /** LV2: the host delivered a new value on a parameter's control port
        (index 0..15) with a run(); taken as a value the host sets
        (setParameterFromHost). Audio thread: atomic loads and stores only. */
    void hostSetsValue (void* processor, int index, float value) noexcept;

    /** The processor as the framework's class, for listeners. */
    juce::AudioProcessor& audioProcessorOf (void* processor) noexcept;
}
