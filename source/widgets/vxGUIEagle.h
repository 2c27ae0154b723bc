#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An invisible 123 × 40 click area laid over the emblem of the background.
    It paints nothing and keeps no state; clicks reach the owner only through
    the button listeners. */
class vxGUIEagle : public juce::Button
{
public:
    vxGUIEagle();
    ~vxGUIEagle() override;

    void resized() override;
    void clicked() override;
    void paintButton (juce::Graphics&, bool isMouseOverButton, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUIEagle)
};
