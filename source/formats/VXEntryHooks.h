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

    /** The processor as the framework's class, for listeners. */
    juce::AudioProcessor& audioProcessorOf (void* processor) noexcept;

    /** VST3: the live value of parameter `index` (0 outside 0..15), and the
        current program. Any thread. */
    float liveValue (void* processor, int index) noexcept;
    int currentProgram (void* processor) noexcept;

    /** A value the host sets reaches the processor as any host value does
        (setParameterFromHost). LV2: the host delivered a new value on a
        parameter's control port (index 0..15) with a run(); audio thread,
        atomic loads and stores only. VST3: a value the host set through its
        edit controller; any thread. */
    void hostSetsValue (void* processor, int index, float value);

    /** VST3: while an object of this class lives, host values set on the
        thread that made it (through the framework's edit controller) are
        remembered as known to the host but do not change the processor.
        While audio is running the host delivers its values with the audio,
        which alone must decide what is heard. One thread at a time per
        processor (the host's message thread). */
    class ControllerOnlyScope
    {
    public:
        explicit ControllerOnlyScope (void* processor) noexcept;
        ~ControllerOnlyScope();
        ControllerOnlyScope (const ControllerOnlyScope&) = delete;
        ControllerOnlyScope& operator= (const ControllerOnlyScope&) = delete;

    private:
        void* const processor;
        void* const previous;
    };

    /** VST3: while held, the processor tells the host nothing; what it would
        have told waits. The edit controller holds it while a host call that
        changes values runs, and releases it after it has given the host the
        new values itself. Any thread; holds nest. */
    void holdTelling (void* processor, bool hold) noexcept;

    /** VST3: the edit controller answered the host with this value: it is
        not told again. Any thread. */
    void hostWasTold (void* processor, int index, float value) noexcept;
}
