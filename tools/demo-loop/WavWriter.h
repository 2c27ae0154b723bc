#pragma once

#include <string>
#include <vector>

/** Writes interleaved 32-bit float samples as a WAVE_FORMAT_IEEE_FLOAT file
    (RIFF, fmt with cbSize, fact, data) with the given channel count. Returns
    false if the file could not be written completely. */
bool writeFloatWav (const std::string& path, const std::vector<float>& interleaved, int channels, int sampleRate);
