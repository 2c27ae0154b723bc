#include "vxEffect.h"

std::atomic<float> vxEffect::sampleRate { 44100.0f };

vxEffect::vxEffect() = default;

vxEffect::~vxEffect() = default;

float vxEffect::vxOut (float x)
{
    return x;
}

float* vxEffect::vxOut (float* buffer, unsigned int)
{
    return buffer;
}
