#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Particles/Modules/EmissionModule.h"

class ParticleSystem;

// A child system as its parent's update sees it: taken on the main thread
// before the update, so the parent's job reads no other system. The copy of
// the child's emission module counts the child's particles and carries its
// own generator, which the post-update hands back to the child.
struct SubEmitterInfo
{
    EmissionModule emission;
    // The child's start delay at time 0 with its seed's random value.
    float startDelay = 0.0f;
    // The child's cycle length, or the largest float when it loops.
    float duration = 0.0f;
    ParticleSystem* system = nullptr;
};

// One sub-emission recorded by a parent's update, carried out on the main
// thread by the parent's post-update.
struct SubEmitterEvent
{
    float spacing;
    float carry;
    // World space.
    Vector3f position;
    Vector3f velocity;
    // 0 birth, 1 collision, 2 death.
    int32_t kind;
    // The child's place among the configured systems of its kind.
    int32_t slot;
    int32_t count;
    int32_t rateCount;
    float step;
    // The child's emission time at the end of the interval.
    float time;
    // Time the parent has simulated since the event was recorded.
    float age;
};
