#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/Kinetra/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/Memory/Allocator.h"
#include "Runtime/Animation/Playables/AnimationSetBindings.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"

class AnimationClip;

// The one value set that all the clips of a controller (or of a plain clip
// list) write into: every clip's bindings merged and sorted, each animated
// quantity given a place in one value constant, and per clip the curve that
// feeds each value. Transform channels that every clip holds at one common
// constant value are set apart, after the animated ones, with their values.

// A transform channel of the set: the path and the channel kind (1 to 4).
struct TransformBinding
{
    uint32_t m_Path = 0;
    int32_t m_Kind = 0;
};

struct MergedClipBindings
{
    size_t m_GenericBindingCount = 0;
    GenericBinding* m_GenericBindings = nullptr;
    size_t m_PPtrBindingCount = 0;
    GenericBinding* m_PPtrBindings = nullptr;
    // Transform bindings before this index are animated, the rest constant.
    size_t m_AnimatedTransformCount = 0;
    size_t m_TransformBindingCount = 0;
    TransformBinding* m_TransformBindings = nullptr;
    // The channel values of every constant transform binding in order (3 or 4 floats each).
    size_t m_ConstantValueCount = 0;
    float* m_ConstantValues = nullptr;
    AnimationSetBindings* m_SetBindings = nullptr;
};

// Null when the allocator refuses. Null clips stay null entries; clips
// without a muscle clip take part in nothing but their entry.
MergedClipBindings* CreateMergedClipBindings(AnimationClip* const* clips, uint32_t clipCount,
                                             uint32_t layerCount,
                                             const kinetra::ValueArrayConstant* controllerValues,
                                             kinetra::memory::Allocator& allocator);
// One layer, no controller.
MergedClipBindings* CreateMergedClipBindingsForClips(AnimationClip* const* clips, uint32_t clipCount,
                                                     kinetra::memory::Allocator& allocator);
// The controller's layers and parameters, with a value mask per layer from
// its skeleton mask; null for a null controller constant.
MergedClipBindings* CreateMergedClipBindingsForController(const kinetra::ControllerConstant* controller,
                                                          const dynamic_array<PPtr<AnimationClip>>& clips,
                                                          kinetra::memory::Allocator& allocator);
void DestroyMergedClipBindings(MergedClipBindings* bindings, kinetra::memory::Allocator& allocator);

// Float curves of one binding: position 3, rotation 4, scale 3, Euler 3, any other 1.
uint32_t CountBindingCurves(const GenericBinding& binding);
