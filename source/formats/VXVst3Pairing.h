#pragma once

// What the guarded VST3 component and the guarded edit controller of one
// plug-in instance share once the host has connected them.
//
// The framework's component and edit controller work on one processor. Two
// things are kept here:
//   - whether audio is running: while it is, values the host sets on the
//     edit controller change only what the controller shows; the processor
//     takes the host's values from the processing calls, so the sound
//     depends only on what comes with the audio. A value set on the
//     controller and never sent with the audio (pending below) is taken when
//     the audio stops or before the state is written;
//   - the framework's edit controller, so that a state read through the
//     component can give the controller its new values at once.

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include "VXParameterTable.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace vxvst3
{
    class Pairing
    {
    public:
        explicit Pairing (void* processorIn) : processor (processorIn) {}

        /** The VXPluginAudioProcessor inside, or nullptr when the framework
            made something else. */
        void* const processor;

        //==============================================================================
        /** The controller's parameter IDs of the processor's parameters, in
            the processor's order: the first numParameters the controller
            lists. Message thread. */
        void learnParameterIds (Steinberg::Vst::IEditController& controller);

        /** The processor's parameter index for a controller parameter ID, or
            -1. Any thread, the audio thread included. */
        int indexOf (Steinberg::Vst::ParamID id) const noexcept;

        //==============================================================================
        /** Audio runs from the first processing call with samples after the
            component is ready until it stops being ready. Audio thread
            (started) and reconfiguration (stopped). */
        void audioStarted() noexcept    { if (! running.load (std::memory_order_relaxed)) running.store (true, std::memory_order_release); }
        void audioStopped();
        bool isAudioRunning() const noexcept { return running.load (std::memory_order_acquire); }

        /** A value the host set on the edit controller only. Message thread. */
        void setPending (int index, float value) noexcept;

        /** The host sent a value for this parameter with the audio. Audio
            thread: atomic stores only. */
        void sentWithAudio (int index) noexcept;

        /** Forgets the pending values (a state read replaces them). */
        void dropPending() noexcept;

        /** Gives the processor the pending values. Message thread. */
        void takePending();

        //==============================================================================
        /** The framework's edit controller (not owned), or nullptr once it
            has gone. Message thread. */
        void setController (Steinberg::Vst::IEditController* controllerIn);

        /** Gives the framework's edit controller the processor's values
            (and program) without changing the processor, and tells the
            processor the host knows them. Message thread. */
        void showProcessorValues();

        /** showProcessorValues() with the framework's controller of the
            caller's own choosing (the controller wrapper, which holds it). */
        void showProcessorValuesIn (Steinberg::Vst::IEditController& controller);

        /** The framework's program parameter ('prst'). */
        static constexpr Steinberg::Vst::ParamID programParameterId = 0x70727374;

    private:
        std::array<std::atomic<Steinberg::Vst::ParamID>, vxparams::numParameters> ids {};
        std::atomic<bool> idsKnown { false };
        std::atomic<bool> running { false };
        std::array<std::atomic<float>, vxparams::numParameters> pendingValues {};
        std::array<std::atomic<bool>, vxparams::numParameters> pending {};

        std::mutex controllerLock;  // message threads only
        Steinberg::Vst::IEditController* controller = nullptr;
    };

    /** Both guarded objects answer this interface, so that each finds the
        other's pairing when the host connects them. */
    class Paired : public Steinberg::FUnknown
    {
    public:
        virtual std::shared_ptr<Pairing> getPairing() = 0;
        virtual void pairWith (std::shared_ptr<Pairing> pairing) = 0;

        static const Steinberg::TUID iid;
    };

    /** Wraps a framework edit controller (taking its reference); the
        wrapper has a reference for the caller. */
    Steinberg::Vst::IEditController* guardController (Steinberg::Vst::IEditController* controller);
}
