#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The product's version as near-white text ("Verdana" 16.6, left aligned,
    vertically centred) in an 80 × 20 label that is not editable. The label
    keeps its 80 × 20 bounds whatever the component's size; a smaller
    component clips it. Message thread only. */
class vxGUIPluginVersion : public juce::Component
{
public:
    vxGUIPluginVersion();
    ~vxGUIPluginVersion() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Shows the text; the label's listeners are not notified. */
    void setVersion (juce::String version);

private:
    std::unique_ptr<juce::Label> label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (vxGUIPluginVersion)
};
