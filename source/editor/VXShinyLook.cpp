#include "VXShinyLook.h"

VXShinyLook* VXShinyLook::shared = nullptr;

VXShinyLook::VXShinyLook() = default;

VXShinyLook::~VXShinyLook()
{
    // The desktop was created before this object (see getShared()), and the
    // framework deletes its shutdown objects newest first, so the desktop is
    // still there to take back its own default.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    if (shared == this)
        shared = nullptr;
}

VXShinyLook& VXShinyLook::getShared()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (shared == nullptr)
    {
        juce::Desktop::getInstance();
        shared = new VXShinyLook();
    }

    return *shared;
}

VXShinyLook* VXShinyLook::getSharedIfCreated() noexcept
{
    return shared;
}
