#pragma once

#include <array>
#include <cmath>

/** The sixteen parameters, in index order: what the host sees (name, default,
    0..1), the stable host ID, and the attribute names of the bank document
    (base name followed by the program number) and of the preset document.
    Everything else (parameter objects, state reader and writer, tests) is
    driven from this one table. */
namespace vxparams
{
    struct Info
    {
        const char* name;        // getParameterName
        float defaultValue;      // 0..1
        const char* bankBase;    // bank attribute base name; also the host parameter ID
        const char* presetName;  // preset document attribute

        // What a document without the attribute gives: false keeps the value
        // as it is (the first fifteen); true gives the default, for a
        // parameter added later, so that older documents sound as they did.
        bool absentReadsAsDefault = false;
    };

    constexpr int numParameters = 16;

    enum Index
    {
        imageDepth = 0,
        shape,
        shape2,
        sweep,
        speed,
        position,
        onOff,
        leftOnOff,
        rightOnOff,
        stereoOnOff,
        morphOnOff,
        freezeOnOff,
        normalOnOff,
        strongOnOff,
        gain,
        lowFocus
    };

    constexpr std::array<Info, numParameters> table { {
        { "Image Depth",   0.5f,         "ImageDepth",   "fImageDepth" },
        { "Shape",         0.5f,         "Shape",        "fShape" },
        { "Shape2",        0.5f,         "ShapeTwo",     "fShapeTwo" },
        { "Sweep",         0.5f,         "Sweep",        "fSweep" },
        { "Speed",         0.5f,         "Speed",        "fSpeed" },
        { "Position",      0.5f,         "Position",     "fPosition" },
        { "On-Off",        0.0f,         "OnButton",     "fOnButton" },
        { "Left-On-Off",   0.0f,         "LeftButton",   "fLeftButton" },
        { "Right-On-Off",  0.0f,         "RightButton",  "fRightButton" },
        { "Stereo-On-Off", 1.0f,         "StereoButton", "fStereoButton" },
        { "Morph-On-Off",  0.0f,         "MorphButton",  "fMorphButton" },
        { "Freeze-On-Off", 0.0f,         "FreezeButton", "fFreezeButton" },
        { "Normal-On-Off", 1.0f,         "NormalButton", "fNormalButton" },
        { "Strong-On-Off", 0.0f,         "StrongButton", "fStrongButton" },
        { "Gain",          2.0f / 3.0f,  "Gain",         "fGain" }, // 0 dB: 9 v - 6 is exactly 0 in single precision
        { "Low Focus",     0.0f,         "LowFocus",     "fLowFocus", true }, // 0: off
    } };

    /** Low Focus: 0 (or below, or NaN) is off; above 0 the focus frequency
        runs logarithmically from 40 Hz to 400 Hz, 40 * 10^v (values above 1
        give 400 Hz). Returns 0 for off. */
    inline float lowFocusHz (float value)
    {
        if (! (value > 0.0f))
            return 0.0f;

        return (float) (40.0 * std::pow (10.0, std::fmin ((double) value, 1.0)));
    }

    /** The value that gives a focus frequency (clamped to 40..400 Hz); 0
        (off) for anything not above 0 Hz. 40 Hz itself gives the smallest
        value above 0 that the slider's steps reach, 1e-6, not off. */
    inline float lowFocusValue (float hz)
    {
        if (! (hz > 0.0f))
            return 0.0f;

        const double v = std::log10 (std::fmin (std::fmax ((double) hz, 40.0), 400.0) / 40.0);
        return (float) std::fmax (v, 1.0e-6);
    }


    constexpr const char* bankRootTag = "VX-RORAZA_BANK";
    constexpr const char* presetRootTag = "VX-RORAZA_PRESET";
    constexpr const char* bankProgramNameBase = "ProgramName";
    constexpr const char* presetProgramName = "programName";

    /** Bank root attribute holding the index of the current program, so that a
        restored project comes back with the program that was selected. */
    constexpr const char* bankCurrentProgram = "CurrentProgram";
}
