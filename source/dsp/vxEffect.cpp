/*
 * Gives the base effect its defaults: both output operations pass their input through unchanged.
 */
#include "vxEffect.h"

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
