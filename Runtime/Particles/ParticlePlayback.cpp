/*
 * Gives playback settings their defaults and clamps them, rebuilding the start delay's fast form
 * after its constant is set.
 */
#include "Runtime/Particles/ParticlePlayback.h"

ParticlePlaybackSettings::ParticlePlaybackSettings()
    : lengthInSec(5.0f), speed(1.0f), randomSeed(0), looping(true), prewarm(false), playOnAwake(true),
      moveWithTransform(true), scalingMode(kParticleScalingLocal)
{
    startDelay.scalar = 0.0f;
    startDelay.RebuildOptimizedCurves();
}

void ParticlePlaybackSettings::Validate()
{
    // NaN fails the first comparison and takes the lower bound.
    lengthInSec = lengthInSec >= 0.1f ? (lengthInSec <= 100000.0f ? lengthInSec : 100000.0f) : 0.1f;
    speed = speed > 0.0f ? speed : 0.0f;
    startDelay.scalar = startDelay.scalar > 0.0f ? startDelay.scalar : 0.0f;
    startDelay.RebuildOptimizedCurves();
}
