/*
 * Allocates, frees, copies and packs the records used around the evaluation of an avatar. New
 * places a default-initialised record in allocator memory, and the create functions attach the
 * optional parts that the constant or the flags call for, leaving the others null. The destroy
 * functions free what hangs from a record before the record itself, with the allocator that
 * created it. WriteAvatarMemory packs the memory record by one copy in the native byte order or
 * field by field in the swapped one, and both ways must give the same layout.
 */
#include "Runtime/Animation/Kinetra/Avatar/AvatarMemory.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "Runtime/Animation/Kinetra/Blob/PackedLayout.h"
#include "Runtime/Animation/Kinetra/Human/HumanPoseOps.h"
#include "Runtime/Serialize/PackedBlobWriter.h"

namespace kinetra
{
namespace
{
// The alignment must be at least that of T, since placement new does not check it: 16 for the
// alignas(16) records, for example. A failed allocation gives null without running the
// constructor.
template <class T> T* New(memory::Allocator& allocator, size_t alignment)
{
    void* storage = allocator.Allocate(sizeof(T), alignment);
    return storage != nullptr ? new (storage) T() : nullptr;
}

HumanPose* NewHumanPose(memory::Allocator& allocator)
{
    HumanPose* pose = New<HumanPose>(allocator, 16);
    if (pose != nullptr)
        ResetHumanPose(*pose);
    return pose;
}

RootMotionRecord* NewRootMotionRecord(memory::Allocator& allocator)
{
    RootMotionRecord* record = New<RootMotionRecord>(allocator, 16);
    if (record != nullptr)
        ResetRootMotionRecord(*record);
    return record;
}

void WriteFloat4(PackedBlobWriter& writer, const float4& value)
{
    writer.Align(16);
    writer.WriteValue(value.x);
    writer.WriteValue(value.y);
    writer.WriteValue(value.z);
    writer.WriteValue(value.w);
}

// The native path copies each xform as it lies in memory, so the order t, q, s has to match the
// members of xform. The assertion below checks where each transform starts, not what is inside it.
void WriteXform(PackedBlobWriter& writer, const xform& value)
{
    WriteFloat4(writer, value.t);
    WriteFloat4(writer, value.q);
    WriteFloat4(writer, value.s);
}

// In the native byte order the packed form is the record's own first bytes.
constexpr size_t kPackedAvatarMemorySize = 166;
// Three transforms of 48 bytes put the pivot at 144, its 16 bytes put the weight at 160, and the
// flags at 164 and 165 end the packed form at 166 bytes. The record itself takes 176 through its
// alignment, so 10 bytes of tail padding are left out. A changed field must be carried into the
// size, the swapped writer and GetPackedAvatarMemorySize together.
static_assert(offsetof(AvatarMemory, m_LeftFootX) == 48 && offsetof(AvatarMemory, m_RightFootX) == 96 &&
                  offsetof(AvatarMemory, m_Pivot) == 144 && offsetof(AvatarMemory, m_PivotWeight) == 160 &&
                  offsetof(AvatarMemory, m_FirstEval) == 164 &&
                  offsetof(AvatarMemory, m_SkeletonPoseOutputReady) == 165 && sizeof(bool) == 1,
              "the avatar memory is laid out as it is packed");
} // namespace

AvatarEvalInput* CreateAvatarEvalInput(const AvatarConstant&, memory::Allocator& allocator)
{
    return New<AvatarEvalInput>(allocator, 4);
}

void DestroyAvatarEvalInput(AvatarEvalInput* input, memory::Allocator& allocator)
{
    allocator.Deallocate(input);
}

AvatarMemory* CreateAvatarMemory(const AvatarConstant&, memory::Allocator& allocator)
{
    return New<AvatarMemory>(allocator, 16);
}

void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator)
{
    allocator.Deallocate(memory);
}

AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant& constant, memory::Allocator& allocator)
{
    AvatarWorkspace* workspace = New<AvatarWorkspace>(allocator, 16);
    if (workspace == nullptr)
        return nullptr;
    // The scratch poses are sized by the human skeleton, not the avatar's. For other avatars the
    // three entries stay null, and DestroyAvatarWorkspace passes them on as null.
    if (IsHumanoid(constant) && !constant.m_AvatarSkeleton.IsNull())
    {
        for (SkeletonPose*& pose : workspace->m_HumanPoses)
            pose = CreateSkeletonPose(*constant.m_Human->m_Skeleton, allocator);
    }
    return workspace;
}

void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (int i = 2; i >= 0; --i)
        DestroySkeletonPose(workspace->m_HumanPoses[i], allocator);
    allocator.Deallocate(workspace);
}

AvatarEvalOutput* CreateAvatarEvalOutput(const AvatarConstant& constant, bool keepTransformHierarchy,
                                         bool applyRootMotion, memory::Allocator& allocator)
{
    AvatarEvalOutput* output = New<AvatarEvalOutput>(allocator, 8);
    if (output == nullptr)
        return nullptr;
    // This asks only for a human, while IsHumanoid also wants nodes in its skeleton. A human with
    // an empty skeleton therefore gets human poses here but no workspace poses.
    const bool human = !constant.m_Human.IsNull();
    const Skeleton* skeleton = constant.m_AvatarSkeleton.Get();
    if (keepTransformHierarchy && human)
    {
        if (skeleton != nullptr)
            output->m_LocalPose = CreateSkeletonPose(*skeleton, allocator);
    }
    else if (skeleton != nullptr && skeleton->m_Count != 0)
        output->m_MatrixPose = CreateMatrixSkeletonPose(*skeleton, allocator);
    if (human || constant.m_RootMotionBoneIndex != -1 || applyRootMotion)
        output->m_RootMotion = NewRootMotionRecord(allocator);
    if (human)
    {
        output->m_HumanPoses[0] = NewHumanPose(allocator);
        output->m_HumanPoses[1] = NewHumanPose(allocator);
    }
    return output;
}

void DestroyAvatarEvalOutput(AvatarEvalOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    // Creation leaves the values and their mask null, so whatever is set there later must come
    // from this same allocator.
    DestroyValueArray(output->m_Values, allocator);
    DestroyValueArrayMask(output->m_ValuesMask, allocator);
    DestroySkeletonPose(output->m_LocalPose, allocator);
    DestroyMatrixSkeletonPose(output->m_MatrixPose, allocator);
    allocator.Deallocate(output->m_RootMotion);
    allocator.Deallocate(output->m_HumanPoses[1]);
    allocator.Deallocate(output->m_HumanPoses[0]);
    allocator.Deallocate(output);
}

PlayableEvalOutput* CreatePlayableEvalOutput(const ValueArrayConstant& values, bool rootMotion, bool humanoid,
                                             bool noSecondPose, memory::Allocator& allocator)
{
    return CreatePlayableEvalOutput(CountValues(values), rootMotion, humanoid, noSecondPose, allocator);
}

PlayableEvalOutput* CreatePlayableEvalOutput(const ValueCounts& counts, bool rootMotion, bool humanoid,
                                             bool noSecondPose, memory::Allocator& allocator)
{
    PlayableEvalOutput* output = New<PlayableEvalOutput>(allocator, 8);
    if (output == nullptr)
        return nullptr;
    output->m_Values = CreateValueArray(counts, allocator);
    output->m_ValuesMask = CreateValueArrayMask(counts, allocator);
    if (rootMotion || humanoid)
        output->m_RootMotion = NewRootMotionRecord(allocator);
    if (humanoid)
    {
        output->m_HumanPose = NewHumanPose(allocator);
        if (!noSecondPose)
            output->m_SecondHumanPose = NewHumanPose(allocator);
    }
    return output;
}

void DestroyPlayableEvalOutput(PlayableEvalOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    allocator.Deallocate(output->m_SecondHumanPose);
    allocator.Deallocate(output->m_HumanPose);
    allocator.Deallocate(output->m_RootMotion);
    DestroyValueArrayMask(output->m_ValuesMask, allocator);
    DestroyValueArray(output->m_Values, allocator);
    allocator.Deallocate(output);
}

// A part is copied only when both sides have it, so outputs created with different flags can be
// paired, and a missing part leaves the destination as it was. The values are passed source first,
// while the mask, the record and the poses go destination first; the pointers are mutable on both
// sides, so the compiler would not catch a swap.
void CopyPlayableEvalOutput(const PlayableEvalOutput& source, PlayableEvalOutput& destination,
                            bool rootMotion, bool humanoid, const HumanPoseMask& mask)
{
    if (source.m_Values != nullptr && destination.m_Values != nullptr)
        CopyValueArray(*source.m_Values, *destination.m_Values);
    if (source.m_ValuesMask != nullptr && destination.m_ValuesMask != nullptr)
        CopyValueArrayMask(*destination.m_ValuesMask, *source.m_ValuesMask);
    if (source.m_RootMotion != nullptr && destination.m_RootMotion != nullptr)
        CopyRootMotionRecord(*destination.m_RootMotion, *source.m_RootMotion, rootMotion, humanoid, mask);
    if (!humanoid)
        return;
    if (source.m_HumanPose != nullptr && destination.m_HumanPose != nullptr)
        CopyHumanPoseMasked(*destination.m_HumanPose, *source.m_HumanPose, mask);
    if (source.m_SecondHumanPose != nullptr && destination.m_SecondHumanPose != nullptr)
        CopyHumanPoseMasked(*destination.m_SecondHumanPose, *source.m_SecondHumanPose, mask);
}

size_t GetPackedAvatarMemorySize()
{
    PackedLayout layout;
    // Ten float4 blocks, 160 bytes: t, q and s of three transforms, then the pivot. The weight
    // adds 4 and the flags 1 each, for 166.
    for (int i = 0; i < 3 * 3 + 1; ++i)
        layout.Field(sizeof(float4), 16);
    layout.Field(sizeof(float), 4).Field(1, 1).Field(1, 1);
    return layout.size;
}

namespace
{
// Field by field in the swapped byte order; kept apart so that the native
// order's copy saves no registers for it.
[[gnu::noinline]] void WriteAvatarMemorySwapped(const AvatarMemory& memory, PackedBlobWriter& writer)
{
    // The block is opened with the packed size, so the writes up to Pop must add up to it, in the
    // order of the members in memory.
    writer.Push(GetPackedAvatarMemorySize(), &memory, 16);
    WriteXform(writer, memory.m_AvatarX);
    WriteXform(writer, memory.m_LeftFootX);
    WriteXform(writer, memory.m_RightFootX);
    WriteFloat4(writer, memory.m_Pivot);
    writer.Align(4);
    writer.WriteValue(memory.m_PivotWeight);
    writer.WriteValue<uint8_t>(memory.m_FirstEval ? 1 : 0);
    writer.WriteValue<uint8_t>(memory.m_SkeletonPoseOutputReady ? 1 : 0);
    writer.Pop();
}
} // namespace

void WriteAvatarMemory(const AvatarMemory& memory, PackedBlobWriter& writer)
{
    // One block copy cannot swap each value on its own, so the swapped order needs the
    // field-by-field writer.
    if ((writer.GetFlags() & PackedBlobWriter::kSwapBytesFlag) != 0)
    {
        WriteAvatarMemorySwapped(memory, writer);
        return;
    }
    // The packed layout is the memory's own: one copy.
    uint8_t* packed = writer.AppendBlock(&memory, kPackedAvatarMemorySize, 16);
    // The flags as 0 or 1 whatever the bytes of the booleans held.
    packed[164] = memory.m_FirstEval ? 1 : 0;
    // The offsets 164 and 165 are the ones the assertion above fixes. Only the packed copy is
    // changed, not the memory record.
    packed[165] = memory.m_SkeletonPoseOutputReady ? 1 : 0;
}
} // namespace kinetra
