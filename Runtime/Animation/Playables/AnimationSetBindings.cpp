/*
 * Builds and tears down two related records: the bindings of an animation set, and the per-clip
 * sampling states made from those bindings. Both creators follow one pattern: the record is
 * constructed first with null pointers and zero counts, arrays are attached as they are obtained,
 * and a single failure check at the end hands a partial record to the matching destroy function.
 * That works because a count is stored only once its array exists and is filled, so the destroy
 * loops never walk missing or raw memory. The allocator passed to destroy has to be the one used
 * to create, as it releases the same blocks.
 */
#include "Runtime/Animation/Playables/AnimationSetBindings.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Animation/Clips/AnimationClip.h"

using namespace kinetra;

AnimationSetBindings* CreateAnimationSetBindings(uint32_t clipCount, uint32_t maskCount,
                                                 uint32_t parameterCount, memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(AnimationSetBindings), alignof(AnimationSetBindings));
    if (storage == nullptr)
        return nullptr;
    AnimationSetBindings* bindings = new (storage) AnimationSetBindings();
    bool failed = false;
    // A count of 0 is not a failure: the array stays null and the record is still returned. A
    // refused array does not stop the later ones from being tried; the check at the end covers all
    // three.
    if (clipCount != 0)
    {
        bindings->m_Clips = memory::AllocateArray<AnimationSetClip>(allocator, clipCount);
        failed |= bindings->m_Clips == nullptr;
        if (bindings->m_Clips != nullptr)
        {
            // The memory is raw until this runs. Setting the count before it would let the destroy
            // loop read garbage m_ValueMap pointers.
            std::uninitialized_default_construct_n(bindings->m_Clips, clipCount);
            bindings->m_ClipCount = clipCount;
        }
    }
    if (parameterCount != 0)
    {
        bindings->m_ParameterMap = memory::AllocateArray<int32_t>(allocator, parameterCount);
        failed |= bindings->m_ParameterMap == nullptr;
        if (bindings->m_ParameterMap != nullptr)
        {
            // 0 is a valid float index, so zeroed memory would wrongly tie every parameter to the
            // first float.
            std::fill_n(bindings->m_ParameterMap, parameterCount, -1);
            bindings->m_ParameterCount = parameterCount;
        }
    }
    if (maskCount != 0)
    {
        bindings->m_LayerMasks = memory::AllocateArray<ValueArrayMask*>(allocator, maskCount);
        failed |= bindings->m_LayerMasks == nullptr;
        if (bindings->m_LayerMasks != nullptr)
        {
            std::fill_n(bindings->m_LayerMasks, maskCount, nullptr);
            bindings->m_LayerMaskCount = maskCount;
        }
    }
    if (failed)
    {
        DestroyAnimationSetBindings(bindings, allocator);
        return nullptr;
    }
    return bindings;
}

void DestroyAnimationSetBindings(AnimationSetBindings* bindings, memory::Allocator& allocator)
{
    if (bindings == nullptr)
        return;
    // What the arrays point to goes first, while the arrays can still be read; the arrays follow,
    // and the record itself goes last. Mask entries not yet assigned are passed on as null.
    for (uint32_t i = 0; i < bindings->m_LayerMaskCount; ++i)
        DestroyValueArrayMask(bindings->m_LayerMasks[i], allocator);
    for (uint32_t i = 0; i < bindings->m_ClipCount; ++i)
        DestroyClipValueIndexMap(bindings->m_Clips[i].m_ValueMap, allocator);
    allocator.Deallocate(bindings->m_LayerMasks);
    allocator.Deallocate(bindings->m_ParameterMap);
    allocator.Deallocate(bindings->m_Clips);
    DestroyValueArrayConstant(bindings->m_Constant, allocator);
    // The record was built by placement new in allocator memory, so the destructor is called by
    // hand before the block is returned.
    bindings->~AnimationSetBindings();
    allocator.Deallocate(bindings);
}

ClipSamplingStates* CreateClipSamplingStates(const AnimationSetBindings& bindings, bool useEntryCurveCount,
                                             memory::Allocator& allocator)
{
    void* storage = allocator.Allocate(sizeof(ClipSamplingStates), alignof(ClipSamplingStates));
    if (storage == nullptr)
        return nullptr;
    ClipSamplingStates* states = new (storage) ClipSamplingStates();
    bool failed = false;
    if (bindings.m_ClipCount != 0)
    {
        states->m_States = memory::AllocateArray<ClipSamplingState*>(allocator, bindings.m_ClipCount);
        failed = states->m_States == nullptr;
        if (!failed)
        {
            // Clips skipped below keep their null, as do the slots after a failed one, so the
            // destroy loop can visit all m_Count slots.
            std::fill_n(states->m_States, bindings.m_ClipCount, nullptr);
            states->m_Count = bindings.m_ClipCount;
        }
    }
    uint32_t largest = 0;
    for (uint32_t i = 0; i < states->m_Count && !failed; ++i)
    {
        const AnimationSetClip& entry = bindings.m_Clips[i];
        const ClipMuscleConstant* muscle =
            entry.m_Clip != nullptr ? entry.m_Clip->GetMuscleClipConstant() : nullptr;
        // The slot is left null rather than closed up, so state i always belongs to clip i of the
        // bindings.
        if (muscle == nullptr || muscle->m_Clip.IsNull())
            continue;
        // A negative count is raised to 0 before the cast; -1 would otherwise become 4294967295
        // curves.
        const uint32_t count = useEntryCurveCount ? static_cast<uint32_t>(std::max(entry.m_CurveCount, 0))
                                                  : CountClipCurves(*muscle);
        states->m_States[i] = NewClipSamplingState(*muscle->m_Clip, count, allocator);
        failed = states->m_States[i] == nullptr;
        // The evaluation writes every streamed and dense curve whatever the count.
        largest = std::max(largest, std::max(count, CountStreamedCurves(*muscle->m_Clip) +
                                                        muscle->m_Clip->m_DenseClip.m_CurveCount));
    }
    if (!failed)
    {
        // The buffer record is made even when no clip needs values; then largest is 0 and m_Values
        // stays null.
        void* bufferStorage = allocator.Allocate(sizeof(ClipSampleBuffer), alignof(ClipSampleBuffer));
        failed = bufferStorage == nullptr;
        if (!failed)
        {
            states->m_Buffer = new (bufferStorage) ClipSampleBuffer();
            if (largest != 0)
            {
                states->m_Buffer->m_Values = memory::AllocateArray<float>(allocator, largest, 16);
                failed = states->m_Buffer->m_Values == nullptr;
                if (!failed)
                {
                    std::memset(states->m_Buffer->m_Values, 0, sizeof(float) * largest);
                    states->m_Buffer->m_Count = largest;
                }
            }
        }
    }
    if (failed)
    {
        DestroyClipSamplingStates(states, allocator);
        return nullptr;
    }
    return states;
}

void DestroyClipSamplingStates(ClipSamplingStates* states, memory::Allocator& allocator)
{
    if (states == nullptr)
        return;
    // After a failed creation m_Count can be 0 and m_Buffer null, so both have to be tolerated
    // here.
    for (uint32_t i = 0; i < states->m_Count; ++i)
        FreeClipSamplingState(states->m_States[i], allocator);
    allocator.Deallocate(states->m_States);
    FreeClipSampleBuffer(states->m_Buffer, allocator);
    allocator.Deallocate(states);
}
