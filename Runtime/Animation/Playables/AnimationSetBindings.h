#pragma once

#include <cstdint>

#include "Runtime/Animation/Kinetra/Clip/ClipOutput.h"
#include "Runtime/Animation/Kinetra/Clip/ClipSampling.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Animation/Kinetra/Values/ValueArray.h"

class AnimationClip;

// The clips an animator plays and how each feeds the common value set: per
// clip the number of curves to evaluate and its curve-to-value binding, the
// set's value constant, the controller parameters that curves drive, a value
// mask per controller layer and the gravity-weight index.

// One bound clip. Clips without a muscle clip keep a count of 0 and no map.
struct AnimationSetClip
{
    AnimationClip* m_Clip = nullptr;
    int32_t m_CurveCount = 0;
    // The integer table holds the clip's object references by instance ID.
    kinetra::ClipValueIndexMap* m_ValueMap = nullptr;
};

struct AnimationSetBindings
{
    uint32_t m_ClipCount = 0;
    AnimationSetClip* m_Clips = nullptr;
    // Any clip's muscle clip has motion curves.
    bool m_HasMotionCurves = false;
    kinetra::ValueArrayConstant* m_Constant = nullptr;
    // Per controller parameter the set's float index that a curve drives (-1 none).
    uint32_t m_ParameterCount = 0;
    int32_t* m_ParameterMap = nullptr;
    // Per layer (controller sets only), null entries for none.
    uint32_t m_LayerMaskCount = 0;
    kinetra::ValueArrayMask** m_LayerMasks = nullptr;
    // The float index of the gravity weight, or -1.
    int32_t m_GravityWeightIndex = -1;
    // Bytes per entry of a clip's object table.
    uint32_t m_IntTableStride = 0;
};

// The record with zeroed clip entries, every parameter undriven and null
// masks; null (nothing kept) when the allocator refuses.
AnimationSetBindings* CreateAnimationSetBindings(uint32_t clipCount, uint32_t maskCount,
                                                 uint32_t parameterCount,
                                                 kinetra::memory::Allocator& allocator);
// Null ignored: the masks, each clip's value map, the arrays, the constant and the record.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, kinetra::memory::Allocator& allocator);

// One sampling state per clip with a muscle clip, and one sample buffer for
// the largest of them.
struct ClipSamplingStates
{
    uint32_t m_Count = 0;
    kinetra::ClipSamplingState** m_States = nullptr;
    kinetra::ClipSampleBuffer* m_Buffer = nullptr;
};

// States sized by each entry's curve count (useEntryCurveCount) or by the
// clip's full count; null when the allocator refuses.
ClipSamplingStates* CreateClipSamplingStates(const AnimationSetBindings& bindings, bool useEntryCurveCount,
                                             kinetra::memory::Allocator& allocator);
void DestroyClipSamplingStates(ClipSamplingStates* states, kinetra::memory::Allocator& allocator);
