// Checks what a VST 2.4 host sees of the plug-in through the AEffect record
// and its dispatcher.

#include "HostScenario.h"
#include "Vst2Host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace vxvst2;

// Checks what a host reads before prepare: names and version through the dispatcher, channel,
// parameter and program counts, the reported delay and the flags in the record.
TEST (Vst2Host, Identity)
{
    Vst2Plugin plugin;
    ASSERT_NE (plugin.effect, nullptr) << loadError();
    auto* e = plugin.effect;

    // The record's magic and uniqueID are compared as four characters packed by fourCC.
    EXPECT_EQ (e->magic, fourCC ("VstP"));
    EXPECT_EQ (plugin.text (effGetEffectName), "VX-Zavazi STR");
    EXPECT_EQ (plugin.text (effGetVendorString), "Vexmoor");
    EXPECT_EQ (plugin.text (effGetProductString), "VX-Zavazi STR");
    EXPECT_EQ (plugin.call (effGetVendorVersion), 130);
    EXPECT_EQ (e->version, 130);
    EXPECT_EQ (e->uniqueID, fourCC ("VxWd"));
    EXPECT_EQ (plugin.call (effGetPlugCategory), 1);
    EXPECT_EQ (e->numInputs, 2);
    EXPECT_EQ (e->numOutputs, 2);
    EXPECT_EQ (e->numParams, 16);
    EXPECT_EQ (e->numPrograms, 128);
    // The reported delay of 1024 samples is the offset that ImpulseLeavesAtTheReportedDelay
    // measures.
    EXPECT_EQ (e->initialDelay, 1024);
    EXPECT_NE (e->flags & effFlagsHasEditor, 0);
    EXPECT_NE (e->flags & effFlagsCanReplacing, 0);
    EXPECT_NE (e->flags & effFlagsProgramChunks, 0);
    EXPECT_EQ (e->flags & effFlagsIsSynth, 0);
}

// effCanDo answers 1 for yes, -1 for no and 0 for a query it does not know; each case pins one of
// these answers.
TEST (Vst2Host, CapabilityAnswers)
{
    Vst2Plugin plugin;
    ASSERT_NE (plugin.effect, nullptr);

    struct Case { const char* query; t_fstPtrInt answer; };
    const Case cases[] = {
        { "receiveVstEvents", -1 }, { "receiveVstMidiEvent", -1 }, { "receiveVstMidiEvents", -1 },
        { "sendVstEvents", -1 },    { "sendVstMidiEvent", -1 },    { "sendVstMidiEvents", -1 },
        { "receiveVstTimeInfo", 1 }, { "conformsToWindowRules", 1 }, { "bypass", 1 },
        { "openCloseAnyThread", -1 },
        { "offline", 0 }, { "plugAsChannelInsert", 0 }, { "somethingElse", 0 },
    };

    for (const auto& c : cases)
    {
        char query[64];
        // The query is copied into a writable buffer because the dispatcher takes a non-const
        // pointer; 64 characters are enough for the longest query.
        std::strcpy (query, c.query);
        EXPECT_EQ (plugin.call (effCanDo, 0, 0, query), c.answer) << c.query;
    }
}

// Checks the sixteen names and displays, then shows that a parameter written into program 0 stays
// there across a change of program.
TEST (Vst2Host, ParametersAndPrograms)
{
    Vst2Plugin plugin;
    ASSERT_NE (plugin.effect, nullptr);
    auto* e = plugin.effect;

    const char* names[] = { "Image Depth", "Shape", "Shape2", "Sweep", "Speed", "Position", "On-Off", "Left-On-Off",
                            "Right-On-Off", "Stereo-On-Off", "Morph-On-Off", "Freeze-On-Off", "Normal-On-Off",
                            "Strong-On-Off", "Gain", "Low Focus" };

    for (int k = 0; k < vxscenario::numParameters; ++k)
        EXPECT_EQ (plugin.text (effGetParamName, k), names[k]) << k;

    // The displays of a new instance: index 14 (Gain) shows 0.67, index 9 (Stereo-On-Off) 1.00,
    // and index 15 (Low Focus) a switch text.
    EXPECT_EQ (plugin.text (effGetParamDisplay, 14), "0.67");
    EXPECT_EQ (plugin.text (effGetParamDisplay, 9), "1.00");
    EXPECT_EQ (plugin.text (effGetParamDisplay, 15), "Off");

    e->setParameter (e, 3, 0.25f);
    EXPECT_EQ (e->getParameter (e, 3), 0.25f);
    EXPECT_EQ (plugin.text (effGetParamDisplay, 3), "0.25");

    EXPECT_EQ (plugin.text (effGetProgramName), "default");
    EXPECT_EQ (plugin.call (effGetProgram), 0);

    // Program 7 is selected through the integer argument; its slot was never written, so its
    // values are those the program started with.
    plugin.call (effSetProgram, 0, 7);
    EXPECT_EQ (plugin.call (effGetProgram), 7);
    EXPECT_EQ (e->getParameter (e, 3), 0.5f) << "program 7 holds the default Sweep";

    char name[] = "Wide Pads";
    // effSetProgramName renames the current program, here 7, which is why the indexed name of slot
    // 7 changes too.
    plugin.call (effSetProgramName, 0, 0, name);
    EXPECT_EQ (plugin.text (effGetProgramName), "Wide Pads");
    EXPECT_EQ (plugin.text (effGetProgramNameIndexed, 7), "Wide Pads");

    // Going back to program 0 brings back the 0.25 written to Sweep before the change.
    plugin.call (effSetProgram, 0, 0);
    EXPECT_EQ (e->getParameter (e, 3), 0.25f);
}

TEST (Vst2Host, ChunksRestoreTheProjectExactly)
{
    Vst2Plugin source;
    ASSERT_NE (source.effect, nullptr);
    auto* s = source.effect;

    // Writes every ninth program, 0, 9, … 126 (15 slots), with values that depend on program and
    // index; for example, program 9, parameter 2 gets (135 + 2) % 101 / 100 = 0.37.
    for (int program = 0; program < 128; program += 9)
    {
        source.call (effSetProgram, 0, program);

        for (int k = 0; k < vxscenario::numParameters; ++k)
            s->setParameter (s, k, (float) ((program * 15 + k) % 101) / 100.0f);

        std::string name = "Program " + std::to_string (program);
        source.call (effSetProgramName, 0, 0, name.data());
    }

    // Program 45 is one of the written slots; it ends up current so that a restore has to bring
    // back a non-zero program.
    source.call (effSetProgram, 0, 45);

    // Whole bank (index 0): a fresh instance comes back with every slot, the
    // names, the current program and its live values.
    {
        Vst2Plugin restored;
        ASSERT_NE (restored.effect, nullptr);
        // The bank chunk (index 0) from the source goes straight into a fresh instance.
        restored.setChunk (0, source.chunk (0));
        auto* r = restored.effect;

        EXPECT_EQ (restored.call (effGetProgram), 45);

        for (int k = 0; k < vxscenario::numParameters; ++k)
            EXPECT_EQ (r->getParameter (r, k), s->getParameter (s, k)) << k;

        // Saving the restored bank must give the same bytes as the source's bank.
        EXPECT_EQ (restored.chunk (0), source.chunk (0));

        // Walks both instances through all 128 slots together, comparing the indexed name and each
        // parameter.
        for (int program = 0; program < 128; ++program)
        {
            ASSERT_EQ (restored.text (effGetProgramNameIndexed, program), source.text (effGetProgramNameIndexed, program)) << program;
            restored.call (effSetProgram, 0, program);
            source.call (effSetProgram, 0, program);

            for (int k = 0; k < vxscenario::numParameters; ++k)
                ASSERT_EQ (r->getParameter (r, k), s->getParameter (s, k)) << "program " << program << ", parameter " << k;
        }

        // The walk left the source at program 127; it goes back to 45 so that the program chunk
        // below is taken from program 45.
        source.call (effSetProgram, 0, 45);
    }

    // Current program only (index 1).
    {
        Vst2Plugin restored;
        ASSERT_NE (restored.effect, nullptr);
        // A program chunk (index 1) carries only the current program: its values and the name
        // given as "Program 45".
        restored.setChunk (1, source.chunk (1));
        auto* r = restored.effect;

        for (int k = 0; k < vxscenario::numParameters; ++k)
            EXPECT_EQ (r->getParameter (r, k), s->getParameter (s, k)) << k;

        EXPECT_EQ (restored.text (effGetProgramName), "Program 45");
    }
}

// Runs once with On-Off at 0 and once at 1; in both cases an impulse must come out exactly
// initialDelay samples later, at nearly unit gain on both channels.
TEST (Vst2Host, ImpulseLeavesAtTheReportedDelay)
{
    for (float onOff : { 0.0f, 1.0f })
    {
        Vst2Plugin plugin;
        ASSERT_NE (plugin.effect, nullptr);
        auto* e = plugin.effect;
        plugin.prepare (44100.0f, 256);
        e->setParameter (e, 6, onOff);   // On-Off
        e->setParameter (e, 0, 0.0f);    // weakest Image Depth: nearly transparent
        e->setParameter (e, 3, 0.0f);    // no sweep

        const int blocks = 24, block = 256;
        // 6 × 256 + 10 = 1546: the impulse falls ten samples into the seventh block, after the
        // first parameter update.
        const int impulseAt = 6 * block + 10; // after the first parameter update
        std::vector<float> inL (blocks * block, 0.0f), inR (inL), outL (inL), outR (inL);
        inL[impulseAt] = 1.0f;
        inR[impulseAt] = 1.0f;

        for (int b = 0; b < blocks; ++b)
        {
            float* in[] = { inL.data() + b * block, inR.data() + b * block };
            float* out[] = { outL.data() + b * block, outR.data() + b * block };
            e->processReplacing (e, in, out, block);
        }

        int peak = 0;

        // The strict comparison keeps the first sample with the largest magnitude, so an equal
        // later peak does not move it.
        for (int i = 0; i < (int) outL.size(); ++i)
            if (std::abs (outL[i]) > std::abs (outL[peak]))
                peak = i;

        EXPECT_EQ (peak - impulseAt, e->initialDelay) << "On-Off " << onOff;
        // 1024 is the delay the Identity test reads from initialDelay.
        EXPECT_NEAR (outL[impulseAt + 1024], 1.0f, 1.0e-3f) << "On-Off " << onOff;
        EXPECT_NEAR (outR[impulseAt + 1024], 1.0f, 1.0e-3f) << "On-Off " << onOff;
    }
}

TEST (Vst2Host, InstancesAtTwoRatesEachFilterAtTheirOwn)
{
    // Two instances of the one loaded library, prepared at 44.1 and 48 kHz
    // and processed in turn, against each rate's instance alone.
    const float rates[] = { 44100.0f, 48000.0f };
    const int blocks = 40, block = 512;
    // Each block is copied to both inputs, so the input is the same on left and right, and only
    // the left output is kept.
    const auto input = vxscenario::input (0);
    std::vector<float> together[2], alone[2];

    const auto setUp = [] (Vst2Plugin& plugin, float rate)
    {
        plugin.prepare (rate, block);

        for (const auto& [index, value] : vxscenario::parameters())
            plugin.effect->setParameter (plugin.effect, index, value);
    };

    const auto run = [&input] (Vst2Plugin& plugin, int b, std::vector<float>& out)
    {
        std::vector<float> inL (input.begin() + b * block, input.begin() + (b + 1) * block), inR (inL), outL (block), outR (block);
        plugin.process (inL.data(), inR.data(), outL.data(), outR.data(), block);
        out.insert (out.end(), outL.begin(), outL.end());
    };

    {
        // Two instances of the same library, processed block by block in turn, so that any state
        // they share would show in their output.
        Vst2Plugin a, b;
        ASSERT_TRUE (a.effect != nullptr && b.effect != nullptr);
        setUp (a, rates[0]);
        setUp (b, rates[1]);

        for (int k = 0; k < blocks; ++k)
        {
            run (a, k, together[0]);
            run (b, k, together[1]);
        }
    }

    for (int i = 0; i < 2; ++i)
    {
        Vst2Plugin plugin;
        ASSERT_NE (plugin.effect, nullptr);
        setUp (plugin, rates[i]);

        for (int k = 0; k < blocks; ++k)
            run (plugin, k, alone[i]);

        // Each instance alone, at the same rate and settings, must give exactly the samples it
        // gave while the two ran in turn.
        for (size_t n = 0; n < alone[i].size(); ++n)
            ASSERT_EQ (together[i][n], alone[i][n]) << "rate " << rates[i] << ", sample " << n;
    }

    // The check above says nothing unless the two rates give different output.
    EXPECT_NE (alone[0], alone[1]) << "the two rates must filter differently";
}

TEST (Vst2Host, ARateSetWhileSwitchedOnIsTheRateItFilters)
{
    // Some hosts switch an effect on at the project's rate and set a clip's
    // own rate just before processing it, without switching it off. Whatever
    // the order, the effect must filter at the rate set last, as an effect
    // prepared at that rate does; setting the rate in use again changes
    // nothing.
    const int blocks = 20, block = 1000;
    const auto input = vxscenario::input (0);

    const auto render = [&input] (const std::vector<std::pair<int, float>>& calls)
    {
        Vst2Plugin plugin;
        std::vector<float> out;

        if (plugin.effect == nullptr)
            return out;

        for (const auto& [index, value] : vxscenario::parameters())
            plugin.set (index, value);

        // effSetSampleRate takes its rate in the float argument; the other opcodes take the pair's
        // value, cast to an integer, in the integer argument.
        for (const auto& [opcode, value] : calls)
            plugin.call (opcode, 0, opcode == effSetSampleRate ? 0 : (t_fstPtrInt) value, nullptr,
                         opcode == effSetSampleRate ? value : 0.0f);

        for (int b = 0; b < blocks; ++b)
        {
            std::vector<float> inL (input.begin() + b * block, input.begin() + (b + 1) * block), inR (inL), outL (block), outR (block);
            plugin.process (inL.data(), inR.data(), outL.data(), outR.data(), block);
            out.insert (out.end(), outL.begin(), outL.end());
            out.insert (out.end(), outR.begin(), outR.end());
        }

        return out;
    };

    const auto on = std::pair<int, float> { effMainsChanged, 1.0f };
    const auto rate = [] (float r) { return std::pair<int, float> { effSetSampleRate, r }; };
    const auto size = std::pair<int, float> { effSetBlockSize, (float) block };

    // The two references: an instance prepared at one rate only, in the same order prepare uses.
    const auto at44 = render ({ rate (44100.0f), size, on });
    const auto at48 = render ({ rate (48000.0f), size, on });
    ASSERT_FALSE (at48.empty());
    ASSERT_NE (at44, at48) << "the two rates must filter differently";

    struct Case { const char* what; std::vector<std::pair<int, float>> calls; const std::vector<float>& expected; };
    // Each case ends with a rate of 48 or 44.1 kHz, and its output must match the reference for
    // that rate, whatever rates came before or whether a rate was set before switching on.
    const Case cases[] = {
        { "on at 44.1 kHz, then 48 kHz",                  { rate (44100.0f), size, on, rate (48000.0f) },                  at48 },
        { "on at 48 kHz, then 44.1 kHz",                  { rate (48000.0f), size, on, rate (44100.0f) },                  at44 },
        { "on at 48 kHz, then 48 kHz again",              { rate (48000.0f), size, on, rate (48000.0f), size },            at48 },
        { "on at 44.1 kHz, then 96 kHz, then 48 kHz",     { rate (44100.0f), size, on, rate (96000.0f), rate (48000.0f) }, at48 },
        { "on without a rate, then 48 kHz",               { size, on, rate (48000.0f) },                                   at48 },
    };

    for (const auto& c : cases)
    {
        const auto out = render (c.calls);
        ASSERT_EQ (out.size(), c.expected.size()) << c.what;
        EXPECT_TRUE (out == c.expected) << c.what;
    }
}

TEST (Vst2Host, RendersWithTheSameAutomationAreIdentical)
{
    // A VST 2.4 host with sample-accurate automation cuts the call at each
    // event and sets the value between the parts. Three renders of one
    // automation, each in a fresh instance, give the same bits.
    struct Event
    {
        int at;       // sample
        int index;    // parameter
        float value;
    };

    const Event automation[] = { { 0, 6, 1.0f },      { 0, 0, 0.2f },      { 0, 1, 0.6f },      // On-Off, Image Depth, Shape
                                 { 1892, 0, 0.9f },   { 3333, 1, 0.1f },   { 5064, 0, 0.4f },   // Image Depth, Shape, Image Depth
                                 { 6400, 3, 0.8f },   { 7976, 6, 0.0f } };                      // Sweep, On-Off
    // 48 calls of 256 samples: 12288 samples per channel, and every event falls inside this
    // length.
    const int call = 256, length = 48 * call;

    const auto render = [&]
    {
        Vst2Plugin plugin;
        std::vector<float> inL (length), inR (length), outL (length), outR (length);

        if (plugin.effect == nullptr)
            return outL;

        plugin.prepare (44100.0f, call);
        std::uint32_t seed = 7u;

        for (size_t i = 0; i < inL.size(); ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            // seed >> 8 lies between 0 and 2^24 − 1; dividing by 2^23 and taking 1 away gives −1
            // to just under 1, and the factor of 0.5 keeps the input within ±0.5.
            inL[i] = 0.5f * ((float) (seed >> 8) / 8388608.0f - 1.0f);
            // The right channel is the left scaled by −0.7, so the input is not the same on both
            // channels.
            inR[i] = -0.7f * inL[i];
        }

        for (int start = 0; start < length; start += call)
        {
            int done = start;

            for (const auto& e : automation)
            {
                // Only the events inside this call split it; for example, in the call starting at
                // 1792 the event at 1892 splits it into 100 and 156 samples.
                if (e.at < start || e.at >= start + call)
                    continue;

                // Events at the same sample, like the three at 0, cause no empty process call;
                // each only sets its value.
                if (e.at > done)
                    plugin.process (inL.data() + done, inR.data() + done, outL.data() + done, outR.data() + done, e.at - done);

                done = e.at;
                plugin.set (e.index, e.value);
            }

            // The rest of the call after its last event, or the whole call if no event falls in
            // it.
            plugin.process (inL.data() + done, inR.data() + done, outL.data() + done, outR.data() + done, start + call - done);
        }

        // The left and right outputs are compared as one vector, the right one appended after the
        // left.
        outL.insert (outL.end(), outR.begin(), outR.end());
        return outL;
    };

    const auto first = render();
    ASSERT_EQ (first.size(), (size_t) (2 * length));

    for (int again = 1; again < 3; ++again)
        EXPECT_TRUE (render() == first) << "render " << again + 1;
}
