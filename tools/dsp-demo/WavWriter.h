#pragma once

#include <string>
#include <vector>

/** Writes interleaved stereo 32-bit float samples as a WAVE_FORMAT_IEEE_FLOAT
    file (RIFF, fmt with cbSize, fact, data). Returns false if the file could
    not be written completely. */
bool writeStereoFloatWav (const std::string& path, const std::vector<float>& interleaved, int sampleRate);
