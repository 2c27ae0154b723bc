#pragma once

/** What the VST3 entry point, which sees the framework's component only
    through its interfaces, needs of the processor inside it. The framework's
    VST3 wrapper takes a program change from its edit controller but not the
    program parameter a host sends inside process(); the entry point hands
    that one on through here. */
namespace vxvst3
{
    /** The processor the last plug-in factory call on this thread created,
        or nullptr; the next call returns nullptr until another is created. */
    void* takeCreatedProcessor() noexcept;

    /** The host sent the program parameter with this normalised value inside
        a processing call. Maps it as the framework's program parameter does
        (program = min (127, int (value * 128))) and selects that program if it
        is not the current one. Audio thread: allocates nothing, takes no lock;
        the host is told on the message thread. */
    void hostChoseProgram (void* processor, double normalisedValue) noexcept;
}
