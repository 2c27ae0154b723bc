#pragma once

#include "ProcessorTestHelpers.h"
#include "VXStateFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

/** What the fuzz targets share: a process without a factory bank, state
    snapshots compared with NaN-tolerant equality, and the way an invariant
    violation is reported (an abort, which libFuzzer records as a crash). */
namespace vxfuzz
{
    /** Points the factory bank path at an empty folder, so that every
        processor starts from the constructor's defaults whatever is installed
        on the machine. Call once, from LLVMFuzzerInitialize. */
    inline void useEmptyDataHome()
    {
        static char folder[] = "/tmp/vx-fuzz-XXXXXX";

        if (mkdtemp (folder) != nullptr)
            setenv ("XDG_DATA_HOME", folder, 1);
            setenv ("XDG_DATA_DIRS", folder, 1);
    }

    [[noreturn]] inline void fail (const juce::String& what)
    {
        std::fprintf (stderr, "\n*** invariant violated: %s\n", what.toRawUTF8());
        std::fflush (stderr);
        std::abort();
    }

    inline void check (bool condition, const juce::String& what)
    {
        if (! condition)
            fail (what);
    }

    inline bool isNaNBits (std::uint32_t bits)
    {
        return (bits & 0x7f800000u) == 0x7f800000u && (bits & 0x007fffffu) != 0;
    }

    /** Equal bit for bit, except that any two NaNs are equal: the documents
        write every NaN as "nan", so sign and payload do not survive a save. */
    inline juce::String differenceBetween (const vxtest::Snapshot& a, const vxtest::Snapshot& b)
    {
        if (a.values.size() != b.values.size())
            return "snapshot sizes differ";

        for (size_t i = 0; i < a.values.size(); ++i)
            if (a.values[i] != b.values[i] && ! (isNaNBits (a.values[i]) && isNaNBits (b.values[i])))
                return "value " + juce::String ((int) i) + " (live values, then slot * parameters + parameter + parameters): bits "
                     + juce::String::toHexString ((juce::int64) a.values[i]) + " vs " + juce::String::toHexString ((juce::int64) b.values[i]);

        vxtest::Snapshot x = a, y = b;
        x.values = y.values;
        return x.differenceFrom (y);
    }

    inline void checkUnchanged (const vxtest::Snapshot& before, const vxtest::Snapshot& after, const char* context)
    {
        const auto difference = differenceBetween (before, after);
        check (difference.isEmpty(), juce::String (context) + ": " + difference);
    }

    /** A state read that the container reader rejects must change nothing;
        returns whether the blob was accepted. */
    template <typename Read>
    bool readAndCheckRejection (VXPluginAudioProcessor& p, const void* data, size_t size, const char* rootTag,
                                Read&& read, const char* context)
    {
        const int sizeInBytes = (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max());
        const bool accepted = vxstate::readContainer (data, sizeInBytes, rootTag) != nullptr;
        const auto before = vxtest::snapshot (p);
        read (data, sizeInBytes);

        if (! accepted)
            checkUnchanged (before, vxtest::snapshot (p), context);

        return accepted;
    }
}
