#include "VXPluginAudioProcessor.h"
#include "VXHostParameter.h"
#include "VXStateFormat.h"
#include "VXEntryHooks.h"
#include "editor/VXPluginAudioProcessorEditor.h"
#include "editor/VXEditSession.h"

#if JUCE_INTEL
 #include <xmmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace
{
    juce::String bankAttribute (const char* base, int program)
    {
        return juce::String (base) + juce::String (program);
    }
}

//==============================================================================
VXPluginAudioProcessor::VXPluginAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    outputGain = 1.0f;

    for (int i = 0; i < vxparams::numParameters; ++i)
        liveValues[(size_t) i].store (vxparams::table[(size_t) i].defaultValue, std::memory_order_relaxed);

    currentProgram = 0;
    editorWidth = 700;
    editorHeight = 346;
    currentProgramName = "Default";

    fftSize = 1024;
    blockSize = 512;
    roraza = std::make_unique<vxRoraza> (fftSize, blockSize);

    blockPosition = 0;

    for (auto* block : { &inputBlockLeft, &inputBlockRight, &outputBlockLeft, &outputBlockRight,
                         &history1Left, &history1Right, &history2Left, &history2Right })
        block->assign ((size_t) blockSize, 0.0f);

    playingLeft = outputBlockLeft.data();
    playingRight = outputBlockRight.data();

    updateCounter = 0;

    for (auto& slot : programs)
    {
        slot = std::make_unique<ProgramSlot>();
        slot->name = "default";

        for (int i = 0; i < vxparams::numParameters; ++i)
            slot->set (i, getLiveValue (i));
    }

    for (int i = 0; i < vxparams::numParameters; ++i)
        addParameter (new VXHostParameter (*this, i));

    setLatencySamples (latencySamples);

    // The meter copies the output only while a view or a renderer reads it.
    stereoMeter.setListening (false);

    // loadPresets (findFactoryBank()), remembering which file it was.
    if (const auto bankFile = findFactoryBank (wrapperType); readBankFile (bankFile))
        factoryBankFile = bankFile;

    setCurrentProgram (0);

    inputLevelLeft = 0.0f;
    inputLevelRight = 0.0f;
    outputLevelLeft = 0.0f;
    outputLevelRight = 0.0f;

    hostNotifier.onMessageThread = [this] { catchUpProgramName(); };
    hostNotifier.start();
}

VXPluginAudioProcessor::~VXPluginAudioProcessor() = default;

//==============================================================================
const juce::String VXPluginAudioProcessor::getName() const
{
    return "VX-Zavazi STR";
}

void VXPluginAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // Nothing else is reset: the block phase and the engine carry on. The
    // next processing call takes the settings before its first sample.
    roraza->setSampleRate ((float) sampleRate);
    stereoMeter.setSampleRate (sampleRate);
    armEngineUpdate();
}

void VXPluginAudioProcessor::releaseResources()
{
}

bool VXPluginAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.inputBuses.size() == 1 && layouts.outputBuses.size() == 1
        && layouts.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

const juce::String VXPluginAudioProcessor::getInputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

const juce::String VXPluginAudioProcessor::getOutputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

bool VXPluginAudioProcessor::isInputChannelStereoPair (int) const   { return true; }
bool VXPluginAudioProcessor::isOutputChannelStereoPair (int) const  { return true; }
bool VXPluginAudioProcessor::silenceInProducesSilenceOut() const    { return false; }
double VXPluginAudioProcessor::getTailLengthSeconds() const         { return 0.0; }
bool VXPluginAudioProcessor::acceptsMidi() const                    { return false; }
bool VXPluginAudioProcessor::producesMidi() const                   { return false; }

juce::AudioProcessorEditor* VXPluginAudioProcessor::createEditor()
{
    return new VXPluginAudioProcessorEditor (this);
}

bool VXPluginAudioProcessor::hasEditor() const
{
    return true;
}

//==============================================================================
int VXPluginAudioProcessor::getNumParameters()
{
    return vxparams::numParameters;
}

float VXPluginAudioProcessor::getLiveValue (int index) const noexcept
{
    if (index < 0 || index >= vxparams::numParameters)
        return 0.0f;

    return liveValues[(size_t) index].load (std::memory_order_relaxed);
}

float VXPluginAudioProcessor::getParameter (int index)
{
    return getLiveValue (index);
}

void VXPluginAudioProcessor::setParameter (int index, float newValue)
{
    if (index < 0 || index >= vxparams::numParameters)
        return;

    // A NaN on either side counts as a change.
    if (newValue == liveValues[(size_t) index].load (std::memory_order_relaxed))
        return;

    const int program = currentProgram.load (std::memory_order_relaxed);

    if (isValidProgram (program))
        programs[(size_t) program]->set (index, newValue);

    liveValues[(size_t) index].store (newValue, std::memory_order_relaxed);
}

void VXPluginAudioProcessor::setParameterFromHost (int index, float newValue)
{
    const bool taken = hostNotifier.hostSets (index, newValue, getLiveValue (index));
    const auto* controllerOnly = controllerOnlyThread.load (std::memory_order_acquire);

    if (taken && (controllerOnly == nullptr || controllerOnly != juce::Thread::getCurrentThreadId()))
        setParameter (index, newValue);
}

float VXPluginAudioProcessor::valueWhenAbsent (int index) const noexcept
{
    const auto& info = vxparams::table[(size_t) index];
    return info.absentReadsAsDefault ? info.defaultValue : getLiveValue (index);
}

std::array<float, vxparams::numParameters> VXPluginAudioProcessor::liveValuesNow() const noexcept
{
    std::array<float, vxparams::numParameters> values {};

    for (int i = 0; i < vxparams::numParameters; ++i)
        values[(size_t) i] = getLiveValue (i);

    return values;
}

const juce::String VXPluginAudioProcessor::getParameterName (int index)
{
    if (index < 0 || index >= vxparams::numParameters)
        return {};

    return vxparams::table[(size_t) index].name;
}

const juce::String VXPluginAudioProcessor::getParameterText (int index)
{
    return parameterText (index, getLiveValue (index));
}

juce::String VXPluginAudioProcessor::valueToText (float value)
{
    return juce::String (value, 2);
}

juce::String VXPluginAudioProcessor::parameterText (int index, float value)
{
    if (index == vxparams::lowFocus)
    {
        const float hz = vxparams::lowFocusHz (value);
        return hz == 0.0f ? juce::String ("Off") : juce::String (juce::roundToInt (hz)) + " Hz";
    }

    return valueToText (value);
}

float VXPluginAudioProcessor::parameterValueForText (int index, const juce::String& text)
{
    if (index == vxparams::lowFocus)
    {
        const auto trimmed = text.trim();

        if (trimmed.equalsIgnoreCase ("off") || trimmed.isEmpty())
            return 0.0f;

        return vxparams::lowFocusValue (trimmed.getFloatValue());
    }

    return text.getFloatValue();
}

//==============================================================================
int VXPluginAudioProcessor::getNumPrograms()
{
    return numPrograms;
}

int VXPluginAudioProcessor::getCurrentProgram()
{
    return currentProgram.load (std::memory_order_relaxed);
}

void VXPluginAudioProcessor::setCurrentProgram (int index)
{
    if (! isValidProgram (index))
        return;

    selectProgram (index);
    hostNotifier.valuesSet (false);
}

void VXPluginAudioProcessor::selectProgram (int index)
{
    currentProgram.store (index, std::memory_order_relaxed);
    const auto& slot = *programs[(size_t) index];

    for (int i = 0; i < vxparams::numParameters; ++i)
        setParameter (i, slot.get (i));

    if (hostNotifier.isMessageThread())
    {
        programNamePending.store (false, std::memory_order_relaxed);
        currentProgramName = slot.name;
    }
    else
    {
        programNamePending.store (true, std::memory_order_release);
    }

    armEngineUpdate();
}

void VXPluginAudioProcessor::catchUpProgramName()
{
    if (programNamePending.exchange (false, std::memory_order_acquire))
        currentProgramName = programs[(size_t) getCurrentProgram()]->name;
}

const juce::String VXPluginAudioProcessor::getProgramName (int index)
{
    if (! isValidProgram (index))
        return {};

    return programs[(size_t) index]->name;
}

void VXPluginAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    if (! isValidProgram (index))
        return;

    programNamePending.store (false, std::memory_order_relaxed);
    programs[(size_t) index]->name = newName;
    currentProgramName = newName;
    hostNotifier.programRenamed();
}

float VXPluginAudioProcessor::getProgramValue (int program, int parameter) const noexcept
{
    if (! isValidProgram (program) || parameter < 0 || parameter >= vxparams::numParameters)
        return 0.0f;

    return programs[(size_t) program]->get (parameter);
}

//==============================================================================
void VXPluginAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement bank (vxparams::bankRootTag);

    for (int n = 0; n < numPrograms; ++n)
    {
        const auto& slot = *programs[(size_t) n];

        for (int k = 0; k < vxparams::numParameters; ++k)
            bank.setAttribute (bankAttribute (vxparams::table[(size_t) k].bankBase, n), vxstate::floatToText (slot.get (k)));

        bank.setAttribute (bankAttribute (vxparams::bankProgramNameBase, n), slot.name);
    }

    bank.setAttribute (vxparams::bankCurrentProgram, getCurrentProgram());
    writeEditorSize (bank);

    destData.reset();
    vxstate::writeContainer (bank, destData);
}

void VXPluginAudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement preset (vxparams::presetRootTag);

    for (int k = 0; k < vxparams::numParameters; ++k)
        preset.setAttribute (vxparams::table[(size_t) k].presetName, vxstate::floatToText (getLiveValue (k)));

    preset.setAttribute (vxparams::presetProgramName, getProgramName (getCurrentProgram()));
    writeEditorSize (preset);

    destData.reset();
    vxstate::writeContainer (preset, destData);
}

void VXPluginAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto bank = vxstate::readContainer (data, sizeInBytes, vxparams::bankRootTag))
    {
        hostNotifier.stateReadBegins (liveValuesNow());
        applyBankDocument (*bank);
        hostNotifier.valuesSet (true);
    }
}

void VXPluginAudioProcessor::applyBankDocument (juce::XmlElement& document)
{
    catchUpProgramName();
    const vxstate::Attributes bank (document);
    readEditorSize (bank);

    for (int n = 0; n < numPrograms; ++n)
    {
        auto& slot = *programs[(size_t) n];

        for (int k = 0; k < vxparams::numParameters; ++k)
        {
            const auto name = bankAttribute (vxparams::table[(size_t) k].bankBase, n);
            slot.set (k, (float) bank.getDouble (name, (double) valueWhenAbsent (k)));
        }

        slot.name = bank.getString (bankAttribute (vxparams::bankProgramNameBase, n), currentProgramName);
    }

    // Documents we write say which program was current; selecting it restores
    // the live values, since the current slot holds them. Documents without
    // it (factory banks) leave the live values alone.
    if (bank.contains (vxparams::bankCurrentProgram))
    {
        const auto text = bank.getString (vxparams::bankCurrentProgram, {}).trim();

        if (text.containsOnly ("0123456789") && text.length() <= 3)
        {
            const int index = text.getIntValue();

            if (isValidProgram (index))
                selectProgram (index);
        }
    }
}

void VXPluginAudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    auto document = vxstate::readContainer (data, sizeInBytes, vxparams::presetRootTag);

    if (document == nullptr)
        return;

    const vxstate::Attributes preset (*document);
    readEditorSize (preset);
    catchUpProgramName();
    hostNotifier.stateReadBegins (liveValuesNow());

    std::array<float, vxparams::numParameters> values {};

    for (int k = 0; k < vxparams::numParameters; ++k)
        values[(size_t) k] = (float) preset.getDouble (vxparams::table[(size_t) k].presetName, (double) valueWhenAbsent (k));

    const auto name = preset.getString (vxparams::presetProgramName, currentProgramName);

    // A preset that is exactly a stored program (its name and every value)
    // selects that program: hosts that keep a preset per choice of program
    // and restore it into whatever slot is current (the current-program
    // chunk) would otherwise copy one program over another. Anything else is
    // written into the current slot.
    if (const int stored = findStoredProgram (values, name); stored >= 0 && stored != getCurrentProgram())
    {
        selectProgram (stored);
        hostNotifier.valuesSet (true);
        return;
    }

    auto& slot = *programs[(size_t) getCurrentProgram()];

    for (int k = 0; k < vxparams::numParameters; ++k)
    {
        slot.set (k, values[(size_t) k]);
        liveValues[(size_t) k].store (values[(size_t) k], std::memory_order_relaxed);
    }

    slot.name = name;
    currentProgramName = name;
    armEngineUpdate();
    hostNotifier.valuesSet (true);
}

int VXPluginAudioProcessor::findStoredProgram (const std::array<float, vxparams::numParameters>& values,
                                               const juce::String& name) const
{
    const auto sameBits = [] (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; };
    const int current = currentProgram.load (std::memory_order_relaxed);

    // The current program first, then the others in order.
    for (int step = 0; step < numPrograms; ++step)
    {
        const int n = (current + step) % numPrograms;
        const auto& slot = *programs[(size_t) n];

        if (slot.name != name)
            continue;

        bool same = true;

        for (int k = 0; k < vxparams::numParameters && same; ++k)
            same = sameBits (slot.get (k), values[(size_t) k]);

        if (same)
            return n;
    }

    return -1;
}

void VXPluginAudioProcessor::loadPresets (const juce::String& path)
{
    readBankFile (path);
}

bool VXPluginAudioProcessor::readBankFile (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return false;

    const juce::File file (path);

    if (! file.existsAsFile() || file.getSize() > (juce::int64) vxstate::maxBlobSize)
        return false;

    juce::MemoryBlock data;

    if (! file.loadFileAsData (data) || data.getSize() > vxstate::maxBlobSize)
        return false;

    auto bank = vxstate::readContainer (data.getData(), (int) data.getSize(), vxparams::bankRootTag);

    if (bank == nullptr)
        return false;

    applyBankDocument (*bank);
    return true;
}

juce::String VXPluginAudioProcessor::factoryBankPath()
{
   #if JUCE_MAC
    return "/Applications/Vexmoor/VX-Zavazi Demo/Data/vx0.vxd";
   #elif JUCE_WINDOWS
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)
        .getChildFile ("Vexmoor/VX-Zavazi/vx0.vxd").getFullPathName();
   #else
    // XDG base directories: a relative XDG_DATA_HOME is invalid and ignored.
    auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    if (! juce::File::isAbsolutePath (dataHome))
        dataHome = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share").getFullPathName();

    return juce::File (dataHome).getChildFile ("Vexmoor/VX-Zavazi/vx0.vxd").getFullPathName();
   #endif
}

juce::StringArray VXPluginAudioProcessor::factoryBankCandidates (WrapperType format)
{
    juce::StringArray places { factoryBankPath() };

   #if ! JUCE_MAC
    // XDG base directories: relative entries are invalid and ignored.
    auto dataDirs = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {});

    if (dataDirs.trim().isEmpty())
        dataDirs = "/usr/local/share:/usr/share";

    for (const auto& folder : juce::StringArray::fromTokens (dataDirs, ":", {}))
        if (juce::File::isAbsolutePath (folder))
            places.addIfNotAlreadyThere (juce::File (folder).getChildFile ("Vexmoor/VX-Zavazi/vx0.vxd").getFullPathName());
   #endif

    // The plug-in's binary: <bundle>/Contents/<arch>/name.so for VST3 (and
    // <bundle>/Contents/MacOS/name on macOS), <bundle>/name.so for LV2. Any
    // other binary (the VST 2.4 plug-in, the standalone, the renderer) looks
    // beside itself, so that an unpacked zip needs no installed bank.
    const auto binaryFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();

    if (format == wrapperType_VST3)
        places.addIfNotAlreadyThere (binaryFolder.getSiblingFile ("Resources").getChildFile ("vx0.vxd").getFullPathName());
    else
        places.addIfNotAlreadyThere (binaryFolder.getChildFile ("vx0.vxd").getFullPathName());

    return places;
}

juce::String VXPluginAudioProcessor::findFactoryBank (WrapperType format)
{
    for (const auto& place : factoryBankCandidates (format))
        if (juce::File (place).existsAsFile())
            return place;

    return {};
}

//==============================================================================
void VXPluginAudioProcessor::storeProgram (int index, const juce::String& name)
{
    if (! isValidProgram (index))
        return;

    catchUpProgramName();
    auto& slot = *programs[(size_t) index];

    for (int k = 0; k < vxparams::numParameters; ++k)
        slot.set (k, getLiveValue (k));

    slot.name = name;
    hostNotifier.programRenamed();
}

VXEditSession& VXPluginAudioProcessor::getEditSession()
{
    if (editSession == nullptr)
        editSession = std::make_unique<VXEditSession> (*this);

    return *editSession;
}

void VXPluginAudioProcessor::writeEditorSize (juce::XmlElement& document) const
{
    if (editorWidth != 700 || editorHeight != 346)
        document.setAttribute (editorSizeAttribute, juce::String (editorWidth) + "x" + juce::String (editorHeight));
}

void VXPluginAudioProcessor::readEditorSize (const vxstate::Attributes& document)
{
    // "<width>x<height>", each a plain decimal within what a window can be.
    const auto text = document.getString (editorSizeAttribute, {}).trim();
    const auto width = text.upToFirstOccurrenceOf ("x", false, true);
    const auto height = text.fromFirstOccurrenceOf ("x", false, true);
    const auto plausible = [] (const juce::String& t)
    {
        return t.isNotEmpty() && t.length() <= 5 && t.containsOnly ("0123456789") && t.getIntValue() >= 100
            && t.getIntValue() <= 16384;
    };

    if (! plausible (width) || ! plausible (height))
        return;

    editorWidth = width.getIntValue();
    editorHeight = height.getIntValue();
    editorSizeRestored = true;
}

//==============================================================================
namespace
{
    /** Subnormal numbers flushed to zero for the call, as
        juce::ScopedNoDenormals does, without writing the control register
        when the host has set both flags already (most do): writing it costs
        about as much as a short callback's input gathering. */
    class NoDenormalsForCall
    {
    public:
       #if JUCE_INTEL
        NoDenormalsForCall() noexcept : saved (_mm_getcsr())
        {
            if ((saved & flags) != flags)
                _mm_setcsr (saved | flags);
        }

        ~NoDenormalsForCall()
        {
            if ((saved & flags) != flags)
                _mm_setcsr (saved);
        }

    private:
        static constexpr unsigned int flags = 0x8040; // flush to zero, denormals are zero
        const unsigned int saved;
       #else
    private:
        juce::ScopedNoDenormals inner;
       #endif
    };

    /** Copies n samples, setting those that are NaN or infinite to 0: a host's one bad
        sample would otherwise fill the engine's whole 1024-point frame, both
        channels, for two blocks. Finite samples are left as they are. The
        check is integer work the compiler vectorises: an exponent of all
        ones (not finite) plus one carries into bit 31. About 0.1 ns a sample
        on the build machine; the repair runs only when the check finds one. */
    void copyZeroingNonFinite (const float* source, float* samples, int n) noexcept
    {
        std::uint32_t found = 0;

        for (int i = 0; i < n; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, source + i, sizeof (bits));
            std::memcpy (samples + i, &bits, sizeof (bits));
            found |= (bits & 0x7f800000u) + 0x00800000u;
        }

        if ((found & 0x80000000u) != 0)
            for (int i = 0; i < n; ++i)
                if (! std::isfinite (samples[i]))
                    samples[i] = 0.0f;
    }
}

void VXPluginAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    NoDenormalsForCall noDenormals;

    if (hostBypassActive)
        endHostBypass();

    processGUI();
    processSamples (buffer);
    hostNotifier.processingCallEnded();
}

void VXPluginAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The same block machinery as the On-Off bypass, so the output stays on
    // the 1024-sample timeline and leaving the bypass continues seamlessly.
    NoDenormalsForCall noDenormals;
    hostBypassActive = true;

    // Only an armed update runs here; the six-call cadence counts processBlock
    // calls alone.
    if (engineUpdateArmed.load (std::memory_order_relaxed))
        processGUI();

    processSamples (buffer);
    hostNotifier.processingCallEnded();
}

void VXPluginAudioProcessor::processSamples (juce::AudioBuffer<float>& buffer)
{
    if (getTotalNumInputChannels() != 2 || getTotalNumOutputChannels() != 2 || buffer.getNumChannels() < 2)
        return;

    const int numSamples = buffer.getNumSamples();

    if (numSamples <= 0)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    // What vxProcess does sample by sample, a run of samples at a time: each
    // run ends at a block boundary or at the end of the call. The input
    // select, the output gain and the host's bypass hold for the whole call
    // (the values change between calls), so the results are the same bits.
    const bool leftOnly = getLiveValue (vxparams::leftOnOff) != 0.0f;
    const bool rightOnly = ! leftOnly && getLiveValue (vxparams::rightOnOff) != 0.0f;
    const float lastInputLeft = left[numSamples - 1];
    const float lastInputRight = right[numSamples - 1];
    const float gain = hostBypassActive ? 1.0f : outputGain;

    const bool listening = stereoMeter.isListening();

    for (int done = 0; done < numSamples;)
    {
        if (blockPosition >= blockSize)
            completeBlock();

        // The meter's blocks begin with the block after the one playing when
        // the listening began (the input from here on); once it stops, the
        // blocks begun play out.
        if (listening && meterCapture == nullptr && meterNext == nullptr && meterPlaying == nullptr)
        {
            meterNext = stereoMeter.beginBlock (vxStereoMeter::blockFrames);
            meterCapture = stereoMeter.beginBlock (blockPosition);
        }

        const int n = std::min (numSamples - done, blockSize - blockPosition);
        const auto at = (size_t) blockPosition;

        // Both channels are read before either is written: the buffer is
        // the input and the output.
        copyZeroingNonFinite ((rightOnly ? right : left) + done, inputBlockLeft.data() + at, n);
        copyZeroingNonFinite ((leftOnly ? left : right) + done, inputBlockRight.data() + at, n);

        // The input as it came in, for the meter's mono-sum comparison.
        if (meterCapture != nullptr)
        {
            float* const sum = meterCapture->inSum + at;

            for (int i = 0; i < n; ++i)
                sum[i] = left[done + i] + right[done + i];
        }

        const float* fromLeft = playingLeft + at;
        const float* fromRight = playingRight + at;
        float* toLeft = left + done;
        float* toRight = right + done;

        for (int i = 0; i < n; ++i)
            toLeft[i] = fromLeft[i] * gain;

        for (int i = 0; i < n; ++i)
            toRight[i] = fromRight[i] * gain;

        // The meter reads these frames in its block, where the engine wrote
        // them, with the gain they were played with.
        if (meterPlaying != nullptr)
            stereoMeter.publishFrames (*meterPlaying, blockPosition + n, gain);

        blockPosition += n;
        done += n;
    }

    inputLevelLeft.store (rightOnly ? 0.0f : lastInputLeft, std::memory_order_relaxed);
    inputLevelRight.store (leftOnly ? 0.0f : lastInputRight, std::memory_order_relaxed);
    outputLevelLeft.store (left[numSamples - 1], std::memory_order_relaxed);
    outputLevelRight.store (right[numSamples - 1], std::memory_order_relaxed);
}

void VXPluginAudioProcessor::endHostBypass() noexcept
{
    hostBypassActive = false;

    if (! roraza->isBypassed())
        roraza->restartTails (history2Left.data(), history2Right.data(), history1Left.data(), history1Right.data());
}

void VXPluginAudioProcessor::processGUI()
{
    // An armed update runs now and restarts the cadence: updates follow on
    // calls 1, 7, 13, ... after the arming.
    // The exchange (a locked instruction) only when the flag is up.
    const bool armed = engineUpdateArmed.load (std::memory_order_relaxed)
                    && engineUpdateArmed.exchange (false, std::memory_order_acquire);

    if (armed)
        updateCounter = 5;

    if (updateCounter <= 4)
    {
        ++updateCounter;
        return;
    }

    updateCounter = 0;

    float v[vxparams::numParameters];

    for (int i = 0; i < vxparams::numParameters; ++i)
        v[i] = getLiveValue (i);

    // The same values (bit for bit) as the last update applied, at the same
    // rate: every setter below would leave the engine as it is, so nothing is
    // done. An armed update (a prepare, a program change, a state read)
    // always runs.
    if (! armed && std::memcmp (v, appliedValues, sizeof (v)) == 0)
        return;

    std::memcpy (appliedValues, v, sizeof (v));

    if (v[vxparams::onOff] != 1.0f)
    {
        roraza->setBypass (true);
        outputGain = 1.0f;
        return;
    }

    const bool wasBypassed = roraza->isBypassed();
    roraza->setBypass (false);

    // 9 v - 6 dB in single precision; the power in double from the float base.
    // The two powers only when their values moved (NaN never equals itself,
    // so the first update computes them).
    if (! (v[vxparams::gain] == gainPowerOf))
    {
        gainPowerOf = v[vxparams::gain];
        gainPower = (float) std::pow ((double) 1.12202f, (double) (9.0f * v[vxparams::gain] - 6.0f));
    }

    if (! (v[vxparams::imageDepth] == depthPowerOf))
    {
        depthPowerOf = v[vxparams::imageDepth];
        depthPower = (float) std::pow (1.22202, 40.0 - 40.0 * (double) v[vxparams::imageDepth]);
    }

    outputGain = gainPower;
    roraza->setImageDepth (depthPower);
    roraza->createShape (40.0f * v[vxparams::shape] + 4.0f);
    roraza->setSweep (2000.0f * v[vxparams::sweep]);
    roraza->setStrongMode (v[vxparams::strongOnOff]);

    if (! (v[vxparams::lowFocus] == focusOf))
    {
        focusOf = v[vxparams::lowFocus];
        focusHz = vxparams::lowFocusHz (v[vxparams::lowFocus]);
    }

    roraza->setLowFocus (focusHz);
    roraza->setMorph (v[vxparams::morphOnOff]);

    if (v[vxparams::morphOnOff] == 1.0f)
    {
        roraza->setMorphSpeed (v[vxparams::speed]);
        roraza->createShape2 (40.0f * v[vxparams::shape2] + 4.0f);
        roraza->setFreeze (v[vxparams::freezeOnOff]);
        roraza->setFreezeMorph (v[vxparams::position]);
    }

    // Leaving bypass: continue as if the engine had been running on the
    // last two blocks, instead of replaying its stale tails.
    if (wasBypassed && ! hostBypassActive)
        roraza->restartTails (history2Left.data(), history2Right.data(), history1Left.data(), history1Right.data());
}

void VXPluginAudioProcessor::vxProcess (float inputLeft, float inputRight, float* outputPair)
{
    float left = inputLeft;
    float right = inputRight;
    float levelLeft = inputLeft;
    float levelRight = inputRight;

    if (getLiveValue (vxparams::leftOnOff) != 0.0f)
    {
        levelRight = 0.0f;
        right = left;
    }
    else if (getLiveValue (vxparams::rightOnOff) != 0.0f)
    {
        levelLeft = 0.0f;
        left = right;
    }

    inputLevelLeft.store (levelLeft, std::memory_order_relaxed);
    inputLevelRight.store (levelRight, std::memory_order_relaxed);

    if (blockPosition >= blockSize)
        completeBlock();

    // As processBlock does: a sample that is not finite enters as 0.
    inputBlockLeft[(size_t) blockPosition] = std::isfinite (left) ? left : 0.0f;
    inputBlockRight[(size_t) blockPosition] = std::isfinite (right) ? right : 0.0f;

    const float gain = hostBypassActive ? 1.0f : outputGain;
    outputPair[0] = playingLeft[blockPosition] * gain;
    outputPair[1] = playingRight[blockPosition] * gain;

    outputLevelLeft.store (outputPair[0], std::memory_order_relaxed);
    outputLevelRight.store (outputPair[1], std::memory_order_relaxed);

    ++blockPosition;
}

void VXPluginAudioProcessor::completeBlock() noexcept
{
    const auto n = (size_t) blockSize;

    // The meter's blocks move on by one: the next one plays (the engine
    // writes into it), and while the meter listens a new one takes the input
    // from here on, which plays two blocks later.
    if (meterPlaying != nullptr)
        stereoMeter.endBlock (*meterPlaying);

    meterPlaying = meterNext;
    meterNext = meterCapture;
    meterCapture = stereoMeter.isListening() ? stereoMeter.beginBlock (0) : nullptr;
    playingLeft = meterPlaying != nullptr ? meterPlaying->outLeft : outputBlockLeft.data();
    playingRight = meterPlaying != nullptr ? meterPlaying->outRight : outputBlockRight.data();

    if (roraza->isBypassed() || hostBypassActive)
    {
        // Bypassed: the block before the one just completed, unchanged.
        std::copy_n (history1Left.data(), n, playingLeft);
        std::copy_n (history1Right.data(), n, playingRight);
    }
    else
    {
        roraza->vxOutL1 (inputBlockLeft.data(), playingLeft);
        roraza->vxOutL2 (inputBlockRight.data(), playingRight);
    }

    // Only while someone reads the meter (the analysis view): the curves of
    // the block just filtered, read between blocks as the engine allows.
    if (stereoMeter.isListening() && gainCurveHandover.takeRequest())
        publishGainCurves();

    // The histories move on by one block: the block just completed becomes
    // the last one. The input block takes the oldest history's storage, which
    // the next samples overwrite before the next boundary reads it.
    std::swap (history2Left, history1Left);
    std::swap (history2Right, history1Right);
    std::swap (history1Left, inputBlockLeft);
    std::swap (history1Right, inputBlockRight);

    blockPosition = 0;
}

void VXPluginAudioProcessor::publishGainCurves() noexcept
{
    auto& curves = gainCurveHandover.beginWrite();
    curves.numBins = std::min (fftSize / 2 + 1, vxGainCurveHandover::maxBins);
    curves.fftSize = fftSize;
    curves.sampleRate = getSampleRate() > 0.0 ? getSampleRate() : (double) roraza->getSampleRate();
    curves.bypassed = hostBypassActive || roraza->isBypassed();
    curves.outputGain = hostBypassActive ? 1.0f : outputGain;
    curves.lowFocusHz = roraza->getLowFocus();

    // The host's bypass passes the blocks unchanged without telling the
    // engine; the engine itself gives 1 while On-Off bypasses it.
    if (hostBypassActive)
    {
        std::fill_n (curves.left, curves.numBins, 1.0f);
        std::fill_n (curves.right, curves.numBins, 1.0f);
    }
    else
    {
        roraza->getGainCurves (curves.left, curves.right, curves.numBins);
    }

    gainCurveHandover.publish();
}

//==============================================================================
namespace
{
    thread_local VXPluginAudioProcessor* lastCreatedOnThisThread = nullptr;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new VXPluginAudioProcessor();
    lastCreatedOnThisThread = processor;
    return processor;
}

void* vxentry::takeCreatedProcessor() noexcept
{
    return std::exchange (lastCreatedOnThisThread, nullptr);
}

void vxentry::hostChoseProgram (void* processor, double normalisedValue) noexcept
{
    auto& p = *static_cast<VXPluginAudioProcessor*> (processor);
    const int last = VXPluginAudioProcessor::numPrograms - 1;
    const int program = std::clamp ((int) (normalisedValue * (last + 1)), 0, last);

    if (program != p.getCurrentProgram())
        p.setCurrentProgram (program);
}

void vxentry::hostAskedForValues (void* processor) noexcept
{
    static_cast<VXPluginAudioProcessor*> (processor)->getHostNotifier().tellEverything();
}

float vxentry::liveValue (void* processor, int index) noexcept
{
    return static_cast<VXPluginAudioProcessor*> (processor)->getLiveValue (index);
}

int vxentry::currentProgram (void* processor) noexcept
{
    return static_cast<VXPluginAudioProcessor*> (processor)->getCurrentProgram();
}

void vxentry::hostSetsValue (void* processor, int index, float value)
{
    static_cast<VXPluginAudioProcessor*> (processor)->setParameterFromHost (index, value);
}

juce::AudioProcessor& vxentry::audioProcessorOf (void* processor) noexcept
{
    return *static_cast<VXPluginAudioProcessor*> (processor);
}

vxentry::ControllerOnlyScope::ControllerOnlyScope (void* processorIn) noexcept
    : processor (processorIn),
      previous (static_cast<VXPluginAudioProcessor*> (processorIn)->setControllerOnlyThread (juce::Thread::getCurrentThreadId()))
{
}

vxentry::ControllerOnlyScope::~ControllerOnlyScope()
{
    static_cast<VXPluginAudioProcessor*> (processor)->setControllerOnlyThread (previous);
}

void vxentry::holdTelling (void* processor, bool hold) noexcept
{
    static_cast<VXPluginAudioProcessor*> (processor)->getHostNotifier().hold (hold);
}

void vxentry::hostWasTold (void* processor, int index, float value) noexcept
{
    static_cast<VXPluginAudioProcessor*> (processor)->getHostNotifier().hostWasTold (index, value);
}
