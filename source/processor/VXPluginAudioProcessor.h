#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "VXHostNotifier.h"
#include "VXParameterTable.h"
#include "vxGainCurveHandover.h"
#include "vxRoraza.h"
#include "vxStereoMeter.h"

#include <array>
#include <atomic>
#include <limits>
#include <memory>

class VXEditSession;
namespace vxstate { class Attributes; }

/** One stored program: the sixteen values in parameter order and a name. */
struct ProgramSlot
{
    std::array<std::atomic<float>, vxparams::numParameters> values {};
    juce::String name;

    float get (int index) const noexcept        { return values[(size_t) index].load (std::memory_order_relaxed); }
    void set (int index, float value) noexcept  { values[(size_t) index].store (value, std::memory_order_relaxed); }
};

/**
    The object a host talks to for each plug-in instance: sixteen parameters as
    live values, 128 programs, the imager engine with the block buffers that
    feed it, and the values the editor reads.

    Threads: processBlock() and processBlockBypassed() run on the audio thread.
    setParameter() may come from any thread. The live values, the level values
    and the engine's morph position are atomic floats with relaxed ordering;
    no consistency between different values is needed. Program names and the
    state operations belong to the host's message thread.

    Latency: the output is the input 1024 samples later in every state (engine
    running, engine bypassed by On-Off, host bypass), and 1024 is reported.
*/
class VXPluginAudioProcessor : public juce::AudioProcessor
{
public:
    VXPluginAudioProcessor();
    ~VXPluginAudioProcessor() override;

    static constexpr int numPrograms = 128;
    static constexpr int latencySamples = 1024;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int index) const override;
    bool isOutputChannelStereoPair (int index) const override;
    bool silenceInProducesSilenceOut() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    //==============================================================================
    // The indexed parameter interface. Values are 0..1 as hosts see them and
    // are never clamped. Hosts reach these through the parameter objects.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override;
    float getParameter (int index) override;
    void setParameter (int index, float newValue) override;
    const juce::String getParameterName (int index) override;
    const juce::String getParameterText (int index) override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    /** The live value of a parameter, 0 for an index outside 0..15. Any thread. */
    float getLiveValue (int index) const noexcept;

    /** setParameter for a value that comes from the host (automation, the
        host's controls) or from the editor through the host-notifying path.
        Right after the processor changed its values itself, a value the host
        queued before it knew may be ignored (see VXHostNotifier). Any thread. */
    void setParameterFromHost (int index, float newValue);

    /** While set, setParameterFromHost() on this thread only records what
        the host knows (see vxentry::ControllerOnlyScope). Returns the thread
        set before. Any thread. */
    void* setControllerOnlyThread (void* threadId) noexcept
    {
        return controllerOnlyThread.exchange (threadId, std::memory_order_acq_rel);
    }

    /** What tells the host about values it did not set. */
    VXHostNotifier& getHostNotifier() noexcept { return hostNotifier; }

    /** Two decimals, half up on the magnitude: the framework's number-to-text
        conversion (0.5 gives "0.50", two thirds "0.67"). */
    static juce::String valueToText (float value);

    /** What a host shows for a value of a parameter: "Off" or "120 Hz" for
        Low Focus, valueToText() for the others. */
    static juce::String parameterText (int index, float value);

    /** The value a host's text stands for: Low Focus takes "Off" or a
        frequency in hertz ("120 Hz", "120"); the others a plain number. */
    static float parameterValueForText (int index, const juce::String& text);

    //==============================================================================
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    //==============================================================================
    void getStateInformation (juce::MemoryBlock& destData) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    /** Reads a bank file (a container with a bank document) into the slots. A
        missing, unreadable or invalid file changes nothing. */
    void loadPresets (const juce::String& path);

    /** The first place the factory bank is looked for: on Linux
        $XDG_DATA_HOME (or ~/.local/share) /Vexmoor/VX-Zavazi/vx0.vxd; on
        Windows the same under the common application-data folder; on macOS
        "/Applications/Vexmoor/VX-Zavazi Demo/Data/vx0.vxd". */
    static juce::String factoryBankPath();

    /** Every place the factory bank is looked for, in order: factoryBankPath(),
        then (not on macOS) "Vexmoor/VX-Zavazi/vx0.vxd" under each absolute
        folder of $XDG_DATA_DIRS (default /usr/local/share:/usr/share), then
        beside the binary: in the VST3 bundle's Resources folder, in the LV2
        bundle folder, or (the other formats and programs) in the binary's own
        folder. */
    static juce::StringArray factoryBankCandidates (WrapperType format);

    /** The first candidate that exists as a file, or an empty string. */
    static juce::String findFactoryBank (WrapperType format);

    /** The factory bank this instance read at construction, or an empty
        string when none was found or it was not a valid bank. */
    const juce::String& getFactoryBankFile() const noexcept { return factoryBankFile; }

    //==============================================================================
    /** Pushes the live values into the engine on one call in six, and on the
        first call after an update was armed. */
    void processGUI();

    /** Makes the next processing call (processBlock or processBlockBypassed)
        update the engine before its first sample; the six-call cadence then
        continues from that update. Armed by construction, prepareToPlay, a
        program change and a preset or bank read that changes the live values.
        Any thread: one atomic store. */
    void armEngineUpdate() noexcept { engineUpdateArmed.store (true, std::memory_order_release); }

    /** One sample pair through input select, the block buffers, the engine and
        the output gain. */
    void vxProcess (float inputLeft, float inputRight, float* outputPair);

    //==============================================================================
    // Read by the editor on the message thread.
    float getInputLevelLeft() const noexcept   { return inputLevelLeft.load (std::memory_order_relaxed); }
    float getInputLevelRight() const noexcept  { return inputLevelRight.load (std::memory_order_relaxed); }
    float getOutputLevelLeft() const noexcept  { return outputLevelLeft.load (std::memory_order_relaxed); }
    float getOutputLevelRight() const noexcept { return outputLevelRight.load (std::memory_order_relaxed); }
    float getMorphPosition() const noexcept    { return roraza->getMorphPosition(); }
    const vxRoraza& getEngine() const noexcept { return *roraza; }
    float getOutputGain() const noexcept       { return outputGain; }
    int getUpdateCounter() const noexcept      { return updateCounter; }
    int getBlockPosition() const noexcept      { return blockPosition; }
    /** The measurement of the output's stereo image: processing feeds it
        every output sample with the plug-in's input of 1024 samples earlier
        (as it came in, before input select) and the gain applied, through the
        meter's blocks (the engine writes its output blocks into them); one
        reader (the analysis view on the message thread, or a tool) polls it.
        It is fed only while listening, which starts off: the reader turns it
        on (setListening (true), then reset()) and off when it goes. The
        feeding starts at the next block boundary, the comparison with the
        input 1024 samples after the listening began (the input from then
        on). */
    vxStereoMeter& getStereoMeter() noexcept   { return stereoMeter; }
    /** The gain curves each completed block applied (the engine's, all 1
        while bypassed by On-Off or by the host; the output gain not
        included), published while the stereo meter listens, at the first
        block completed after each fetch(). One reader, the analysis view:
        fetch() and latest() on the message thread. */
    vxGainCurveHandover& getGainCurveHandover() noexcept { return gainCurveHandover; }
    /** The name of the program last selected, renamed or read. Not for the
        audio thread. */
    const juce::String& getCurrentProgramName() noexcept { catchUpProgramName(); return currentProgramName; }

    /** A copy of a slot's stored value, for tests and tools; 0 out of range. */
    float getProgramValue (int program, int parameter) const noexcept;

    int editorWidth = 700;
    int editorHeight = 346;
    /** Whether the window shows the analysis view instead of the shapes: kept
        for the next window of this instance, not saved. Message thread. */
    bool analysisViewShown = false;

    //==============================================================================
    // For the window's program bar, undo history and size. Message thread.

    /** Copies the live values and the given name into a slot; the current
        program stays what it was. Hosts that list the names are told. */
    void storeProgram (int index, const juce::String& name);

    /** The window's undo history and A/B sets, created on first use; they live
        as long as the processor, so a reopened window keeps them. */
    VXEditSession& getEditSession();

    /** Root attribute of the bank and preset documents with the window size,
        "<width>x<height>"; written only when the size is not the default
        700 x 346, so that documents of an unscaled window stay as they were.
        Readers that do not know it ignore it. */
    static constexpr const char* editorSizeAttribute = "EditorSize";

    /** True once after a state read set editorWidth and editorHeight: an open
        window takes the new size. */
    bool takeRestoredEditorSize() noexcept { return editorSizeRestored.exchange (false); }

private:
    void applyBankDocument (juce::XmlElement& bank);
    float valueWhenAbsent (int index) const noexcept; // what a document without the parameter's attribute gives
    // The program holding exactly these values (bit for bit) and this name,
    // the current one first; -1 for none. Message thread.
    int findStoredProgram (const std::array<float, vxparams::numParameters>& values, const juce::String& name) const;
    void selectProgram (int index);  // setCurrentProgram without telling the host
    void catchUpProgramName();
    std::array<float, vxparams::numParameters> liveValuesNow() const noexcept;       // takes a name a program change off the message thread left pending
    bool readBankFile (const juce::String& path); // loadPresets; true when a bank document was applied
    void processSamples (juce::AudioBuffer<float>& buffer); // as vxProcess on each sample pair, in place
    void completeBlock() noexcept;                         // the block boundary: engine, output block, histories
    void publishGainCurves() noexcept;                     // the curves the block just completed used, to the view
    void endHostBypass() noexcept;
    bool isValidProgram (int index) const noexcept { return index >= 0 && index < numPrograms; }

    std::unique_ptr<vxRoraza> roraza;
    std::atomic<float> inputLevelLeft { 0.0f }, inputLevelRight { 0.0f };
    std::atomic<float> outputLevelLeft { 0.0f }, outputLevelRight { 0.0f };
    float outputGain = 1.0f;
    float gainPowerOf = std::numeric_limits<float>::quiet_NaN(), gainPower = 1.0f;    // the last Gain value and its power
    float depthPowerOf = std::numeric_limits<float>::quiet_NaN(), depthPower = 1.0f;  // the same for Image Depth
    float focusOf = std::numeric_limits<float>::quiet_NaN(), focusHz = 0.0f;          // Low Focus and its frequency
    std::array<std::atomic<float>, vxparams::numParameters> liveValues {};
    float appliedValues[vxparams::numParameters] {};   // the values the last engine update applied (audio thread)
    juce::String currentProgramName { "Default" };
    // Set by a program change off the message thread (possibly the audio
    // thread, where no String may be copied): the name is taken on the next
    // message-thread call instead.
    std::atomic<bool> programNamePending { false };
    std::atomic<int> currentProgram { 0 };
    int updateCounter = 0;
    std::atomic<bool> engineUpdateArmed { true };
    int blockPosition = 0;
    int blockSize = 512;
    int fftSize = 1024;

    // The block buffers (blockSize samples each). The input blocks collect the
    // stream after input select; the output blocks are played during the next
    // block; the two history blocks keep the last two complete input blocks,
    // newest in history1, for the bypassed timeline and the engine's restart.
    std::vector<float> inputBlockLeft, inputBlockRight;
    std::vector<float> outputBlockLeft, outputBlockRight;
    std::vector<float> history1Left, history1Right;
    std::vector<float> history2Left, history2Right;

    // The block whose output is playing: the output block, or the stereo
    // meter's block while the meter listens (the engine then writes its
    // output there, and the meter reads it in place).
    float* playingLeft = nullptr;
    float* playingRight = nullptr;

    // The stereo meter's blocks while it listens (audio thread only), each
    // null when the meter had none free: the one playing, the next, and the
    // one that takes the sum of the plug-in's two input channels (as they
    // came in, before input select), which plays two blocks later. The
    // mono-sum change compares
    // the output with that input.
    vxStereoMeter::Block* meterPlaying = nullptr;
    vxStereoMeter::Block* meterNext = nullptr;
    vxStereoMeter::Block* meterCapture = nullptr;

    bool hostBypassActive = false; // audio thread only

    vxStereoMeter stereoMeter;
    vxGainCurveHandover gainCurveHandover;

    std::array<std::unique_ptr<ProgramSlot>, numPrograms> programs;
    juce::String factoryBankFile;

    VXHostNotifier hostNotifier { *this };
    std::atomic<void*> controllerOnlyThread { nullptr };

    void writeEditorSize (juce::XmlElement& document) const;
    void readEditorSize (const vxstate::Attributes& document);
    std::atomic<bool> editorSizeRestored { false };
    std::unique_ptr<VXEditSession> editSession;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VXPluginAudioProcessor)
};
