#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look-and-feel shared by every editor of the process ("shinyLook"): a
    LookAndFeel_V1 that the first editor creates and every later editor reuses
    and installs as the framework's default again.

    Lifetime: the object is one of the framework's DeletedAtShutdown objects.
    It lives while the framework's GUI support is initialised and is deleted
    by the framework's shutdown, which runs when the last plug-in instance (or
    the standalone application) releases the framework: after every editor is
    gone and before the library's code can be unloaded. It is never a static
    with a destructor, so nothing of it runs at library unload. If the
    framework is initialised again later, getShared() creates a new one.

    Message thread only.
*/
class VXShinyLook : public juce::LookAndFeel_V1,
                    private juce::DeletedAtShutdown
{
public:
    /** The shared object, created on first use. */
    static VXShinyLook& getShared();

    /** The shared object, or nullptr while none exists. */
    static VXShinyLook* getSharedIfCreated() noexcept;

    ~VXShinyLook() override;

private:
    VXShinyLook();

    static VXShinyLook* shared;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXShinyLook)
};
