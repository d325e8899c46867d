/*
 * Builds and frees the runtime blocks a controller needs, sized from its constant: the memory that
 * persists between evaluations, the input requests and the scratch workspace. The create functions
 * return null on failure, after releasing what they had already allocated. The second half turns a
 * controller memory into one contiguous block. A blob writer does this for a chosen offset width,
 * and DirectPacker does it straight into native memory, running once without a base to measure and
 * again to write. Both follow the same order of fields and blocks, so a change to one has to be
 * carried over to the other and to the size functions.
 */
#include "Runtime/Animation/Kinetra/Controller/ControllerMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Animation/Kinetra/Blob/PackedLayout.h"
#include "Runtime/Serialize/PackedBlobWriter.h"

namespace kinetra
{
namespace
{
// Allocates and constructs in two steps, so the members get their default initializers. A failed
// allocation gives null, and the caller must test it before touching the record.
template <class T> T* NewRecord(memory::Allocator& allocator, size_t alignment = alignof(T))
{
    void* storage = allocator.Allocate(sizeof(T), alignment);
    return storage != nullptr ? new (storage) T() : nullptr;
}

// Copies value into each slot. Callers skip the call for a count of zero, so a null result can be
// read as a failed allocation.
template <class T> T* NewArray(memory::Allocator& allocator, uint32_t count, const T& value, size_t alignment)
{
    T* storage = memory::AllocateArray<T>(allocator, count, alignment);
    if (storage != nullptr)
        for (uint32_t i = 0; i < count; ++i)
            new (storage + i) T(value);
    return storage;
}

// Counts the bool slots of the parameter declaration, with 0 for a null one. The workspace uses
// the result to size its consumed-trigger bytes, one for each bool slot, whether or not that slot
// is a trigger.
uint32_t CountBoolSlots(const ValueArrayConstant* parameters)
{
    return parameters != nullptr ? CountValues(*parameters).boolCount : 0;
}
} // namespace

// Takes just the motion set count and the default state from the constant; the remaining fields
// keep the values their constructor gives them.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& machine,
                                             memory::Allocator& allocator)
{
    StateMachineMemory* memory = NewRecord<StateMachineMemory>(allocator, 8);
    if (memory == nullptr)
        return nullptr;
    memory->m_MotionSetCount = machine.m_MotionSetCount;
    memory->m_CurrentStateIndex = machine.m_DefaultState;
    if (machine.m_MotionSetCount != 0)
    {
        float* weights = NewArray(allocator, machine.m_MotionSetCount, 0.0f, 4);
        if (weights == nullptr)
        {
            // The record is the sole allocation at this point, so it is freed directly.
            allocator.Deallocate(memory);
            return nullptr;
        }
        memory->m_MotionSetAutoWeightArray.Set(weights);
    }
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // The pointer to the weights lives inside the record, so it has to be read and its block freed
    // before the record goes.
    allocator.Deallocate(memory->m_MotionSetAutoWeightArray.Get());
    allocator.Deallocate(memory);
}

// Works in stages under one ok flag: state machines, layer weights, then parameter values. A count
// is stored just after its array is in place, so DestroyControllerMemory can take apart a memory
// that stopped at any stage.
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerMemory* memory = NewRecord<ControllerMemory>(allocator, 8);
    if (memory == nullptr)
        return nullptr;
    bool ok = true;
    const uint32_t machines = constant.m_StateMachineCount;
    if (machines != 0)
    {
        OffsetPtr<StateMachineMemory>* entries =
            memory::AllocateArray<OffsetPtr<StateMachineMemory>>(allocator, machines, 8);
        ok = entries != nullptr;
        if (ok)
        {
            // Every entry is made null before the table and its count are published. If the third
            // of five machines fails, the destroy loop still visits five entries and must find
            // null in the last ones, not raw storage.
            for (uint32_t i = 0; i < machines; ++i)
                new (entries + i) OffsetPtr<StateMachineMemory>();
            memory->m_StateMachineMemory.Set(entries);
            memory->m_StateMachineCount = machines;
            for (uint32_t i = 0; i < machines && ok; ++i)
            {
                entries[i].Set(CreateStateMachineMemory(*constant.m_StateMachineArray[i], allocator));
                // A failed machine ends the loop through its condition; the cleanup at the end of
                // the function frees the ones before it.
                ok = !entries[i].IsNull();
            }
        }
    }
    if (ok && constant.m_LayerCount != 0)
    {
        float* weights = memory::AllocateArray<float>(allocator, constant.m_LayerCount, 4);
        ok = weights != nullptr;
        if (ok)
        {
            // Weights start from the layers' authored defaults, not from zero.
            for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
                weights[i] = constant.m_LayerArray[i]->m_DefaultWeight;
            memory->m_LayerWeights.Set(weights);
            memory->m_LayerCount = constant.m_LayerCount;
        }
    }
    if (ok)
    {
        // A controller without parameters still gets a value array, built from an empty
        // declaration, so m_Values is not null in a memory that was created successfully.
        const ValueArrayConstant empty;
        ValueArray* values =
            CreateValueArray(constant.m_Values.IsNull() ? empty : *constant.m_Values, allocator);
        ok = values != nullptr;
        if (ok)
        {
            // Overwrites what CreateValueArray set up. With no defaults in the constant, those
            // initial values stay.
            if (!constant.m_DefaultValues.IsNull())
                CopyValueArray(*constant.m_DefaultValues, *values);
            memory->m_Values.Set(values);
        }
    }
    if (!ok)
    {
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

// Frees a memory that CreateControllerMemory built from separate allocations. A packed memory is a
// single block whose inner pointers are not allocations of their own, so it has to be released
// with one Deallocate instead, as RestoreControllerMemory does.
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    // Goes before the table is freed, because the machines are found through it. Entries left null
    // by an interrupted creation are accepted.
    for (uint32_t i = 0; i < memory->m_StateMachineCount; ++i)
        DestroyStateMachineMemory(memory->m_StateMachineMemory[i].Get(), allocator);
    if (!memory->m_Values.IsNull())
        DestroyValueArray(memory->m_Values.Get(), allocator);
    allocator.Deallocate(memory->m_LayerWeights.Get());
    allocator.Deallocate(memory->m_StateMachineMemory.Get());
    allocator.Deallocate(memory);
}

// Provides one default goto-state request per layer. A controller without layers gets an input
// with a count of zero and no array.
ControllerEvalInput* CreateControllerEvalInput(const ControllerConstant& constant,
                                               memory::Allocator& allocator)
{
    ControllerEvalInput* input = NewRecord<ControllerEvalInput>(allocator);
    if (input == nullptr)
        return nullptr;
    if (constant.m_LayerCount != 0)
    {
        input->m_GotoStateRequests = NewArray(allocator, constant.m_LayerCount, GotoStateRequest(), 4);
        if (input->m_GotoStateRequests == nullptr)
        {
            allocator.Deallocate(input);
            return nullptr;
        }
        // Set after the allocation succeeded, so the count never promises requests that are not
        // there.
        input->m_LayerCount = constant.m_LayerCount;
    }
    return input;
}

void DestroyControllerEvalInput(ControllerEvalInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    allocator.Deallocate(input->m_GotoStateRequests);
    allocator.Deallocate(input);
}

// One workspace serves a machine whichever state is active, so it is sized for the largest tree.
// If three states report 3, 7 and 5 nodes, the result is 7; a machine without states gives 0.
uint32_t GetMaxBlendTreeNodeCount(const StateMachineConstant& machine)
{
    uint32_t largest = 0;
    for (uint32_t s = 0; s < machine.m_StateCount; ++s)
    {
        const StateConstant& state = *machine.m_StateConstantArray[s];
        largest = std::max(largest, GetMaxNodeCount(state.m_BlendTreeConstantArray, state.m_BlendTreeCount));
    }
    return largest;
}

// Gives each motion set its own blend tree input, output and workspace, the last two sized for
// nodeCount nodes. That count has to cover the largest tree of the machine, which is what
// GetMaxBlendTreeNodeCount supplies.
StateMachineWorkspace* CreateStateMachineWorkspace(uint32_t nodeCount, uint32_t motionSetCount,
                                                   memory::Allocator& allocator)
{
    StateMachineWorkspace* workspace = NewRecord<StateMachineWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    // Without motion sets the three arrays stay unallocated and the count stays zero. That is a
    // valid workspace, not a failure.
    if (motionSetCount == 0)
        return workspace;
    workspace->m_BlendTreeInputs = NewArray<BlendTreeInput*>(allocator, motionSetCount, nullptr, 8);
    workspace->m_BlendTreeOutputs = NewArray<BlendTreeOutput*>(allocator, motionSetCount, nullptr, 8);
    workspace->m_BlendTreeWorkspaces = NewArray<BlendTreeWorkspace*>(allocator, motionSetCount, nullptr, 8);
    bool ok = workspace->m_BlendTreeInputs != nullptr && workspace->m_BlendTreeOutputs != nullptr &&
              workspace->m_BlendTreeWorkspaces != nullptr;
    // The destroy function indexes all three arrays up to this count, so it is set when all three
    // exist. If one is missing, the count remains zero and cleanup frees the arrays without
    // looking into them.
    if (ok)
        workspace->m_MotionSetCount = motionSetCount;
    // The slots were filled with null beforehand, so a failure at set 1 leaves null, not garbage,
    // in the sets after it when the cleanup walks them.
    for (uint32_t i = 0; i < motionSetCount && ok; ++i)
    {
        workspace->m_BlendTreeInputs[i] = CreateBlendTreeInput(nullptr, nullptr, allocator);
        workspace->m_BlendTreeOutputs[i] = CreateBlendTreeOutput(nodeCount, allocator);
        workspace->m_BlendTreeWorkspaces[i] = CreateBlendTreeWorkspace(nodeCount, allocator);
        ok = workspace->m_BlendTreeInputs[i] != nullptr && workspace->m_BlendTreeOutputs[i] != nullptr &&
             workspace->m_BlendTreeWorkspaces[i] != nullptr;
    }
    if (!ok)
    {
        DestroyStateMachineWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->m_MotionSetCount; ++i)
    {
        DestroyBlendTreeInput(workspace->m_BlendTreeInputs[i], allocator);
        DestroyBlendTreeOutput(workspace->m_BlendTreeOutputs[i], allocator);
        DestroyBlendTreeWorkspace(workspace->m_BlendTreeWorkspaces[i], allocator);
    }
    allocator.Deallocate(workspace->m_BlendTreeWorkspaces);
    allocator.Deallocate(workspace->m_BlendTreeOutputs);
    allocator.Deallocate(workspace->m_BlendTreeInputs);
    allocator.Deallocate(workspace);
}

StateMachineOutput* CreateStateMachineOutput(uint32_t motionSetCount, memory::Allocator& allocator)
{
    // One block: the record, then the mixer pointers.
    const size_t mixersAt = (sizeof(StateMachineOutput) + 7) & ~size_t(7);
    // Rounding up to a multiple of eight keeps the pointers aligned behind the record. A record of
    // 20 bytes would put them at 24, and three eight-byte pointers would make the block 48 bytes.
    const size_t size = mixersAt + sizeof(AnimationMixerPlayable*) * motionSetCount;
    void* storage = allocator.Allocate(size, 8);
    if (storage == nullptr)
        return nullptr;
    StateMachineOutput* output = new (storage) StateMachineOutput();
    output->m_MotionSetCount = motionSetCount;
    if (motionSetCount != 0)
    {
        // Points into the same block, so it must not be freed by itself. With no motion sets the
        // pointer keeps its default value.
        output->m_MotionSetMixers =
            reinterpret_cast<AnimationMixerPlayable**>(static_cast<uint8_t*>(storage) + mixersAt);
        for (uint32_t i = 0; i < motionSetCount; ++i)
            output->m_MotionSetMixers[i] = nullptr;
    }
    return output;
}

// One call frees the record and its pointer array together. The mixers the array points to are not
// destroyed here.
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    allocator.Deallocate(output);
}

// Creates a workspace and an output for each state machine, then two arrays shared by the whole
// controller. As in the memory, counts are published after their arrays, so the destroy function
// can run on a partial result.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant,
                                               memory::Allocator& allocator)
{
    ControllerWorkspace* workspace = NewRecord<ControllerWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t machines = constant.m_StateMachineCount;
    bool ok = true;
    if (machines != 0)
    {
        workspace->m_StateMachineWorkspaces =
            NewArray<StateMachineWorkspace*>(allocator, machines, nullptr, 8);
        workspace->m_StateMachineOutputs = NewArray<StateMachineOutput*>(allocator, machines, nullptr, 8);
        ok = workspace->m_StateMachineWorkspaces != nullptr && workspace->m_StateMachineOutputs != nullptr;
        // Until this is set, the loops here and in the destroy function do nothing, so neither
        // touches a missing array.
        if (ok)
            workspace->m_StateMachineCount = machines;
    }
    uint32_t motionSets = 0;
    for (uint32_t i = 0; i < workspace->m_StateMachineCount && ok; ++i)
    {
        const StateMachineConstant& machine = *constant.m_StateMachineArray[i];
        // Keeps the largest motion set count of the machines, because one timing weight array is
        // shared by all of them. Counts of 1, 3 and 2 lead to three weights, not six.
        motionSets = std::max(motionSets, machine.m_MotionSetCount);
        workspace->m_StateMachineWorkspaces[i] = CreateStateMachineWorkspace(
            GetMaxBlendTreeNodeCount(machine), machine.m_MotionSetCount, allocator);
        workspace->m_StateMachineOutputs[i] = CreateStateMachineOutput(machine.m_MotionSetCount, allocator);
        ok = workspace->m_StateMachineWorkspaces[i] != nullptr &&
             workspace->m_StateMachineOutputs[i] != nullptr;
    }
    // Every bool parameter gets a byte, so a trigger's bool slot can serve directly as its index.
    const uint32_t triggers = CountBoolSlots(constant.m_Values.Get());
    if (ok && triggers != 0)
    {
        workspace->m_ConsumedTriggers = NewArray<uint8_t>(allocator, triggers, 0, 1);
        ok = workspace->m_ConsumedTriggers != nullptr;
        if (ok)
            workspace->m_ConsumedTriggerCount = triggers;
    }
    if (ok && motionSets != 0)
    {
        workspace->m_MotionSetTimingWeights = NewArray(allocator, motionSets, 0.0f, 4);
        ok = workspace->m_MotionSetTimingWeights != nullptr;
        if (ok)
            workspace->m_MotionSetCount = motionSets;
    }
    if (!ok)
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    return workspace;
}

// Releases the contents of the tables before the tables themselves. The outputs and workspaces are
// independent allocations, so their order within the loop does not matter.
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        DestroyStateMachineOutput(workspace->m_StateMachineOutputs[i], allocator);
        DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspaces[i], allocator);
    }
    allocator.Deallocate(workspace->m_MotionSetTimingWeights);
    allocator.Deallocate(workspace->m_ConsumedTriggers);
    allocator.Deallocate(workspace->m_StateMachineOutputs);
    allocator.Deallocate(workspace->m_StateMachineWorkspaces);
    allocator.Deallocate(workspace);
}

// ---- packed form ----

namespace
{
constexpr size_t kOffsetAlignment = PackedLayout::kOffsetAlignment;
// The four-byte values WriteStateMachineMemory writes after the weights' offset, from the current
// state index to the transition offset, and below them the flag bytes. The size function relies on
// both numbers, so a field added to the writer has to raise the matching one.
constexpr uint32_t kStateMachineWords = 18;
constexpr uint32_t kStateMachineFlags = 5;

// Writes an offset and, when there is data, its block through `body`; with
// reduce-copy an identical earlier block is shared.
template <class Body>
void WriteBlock(PackedBlobWriter& writer, bool hasData, size_t size, const void* source, size_t alignment,
                Body body, bool reduce = true)
{
    // The offset is written even when there is no data, as a null one, so the enclosing record
    // keeps its size and later fields keep their places.
    writer.Align(kOffsetAlignment);
    PackedBlobWriter::OffsetPtrRecord record;
    writer.WriteOffsetPtr(hasData, &record, alignment);
    if (!hasData)
        return;
    // Push opens a block of the given size and Pop returns to the enclosing one, so the body has
    // to write exactly the contents of this block. Sharing is tried after Pop, when the contents
    // are complete.
    writer.Push(size, source, alignment);
    body();
    writer.Pop();
    if (reduce)
        writer.ReduceCopy(record, alignment);
}

template <class T>
void WriteArray(PackedBlobWriter& writer, const T* values, uint32_t count, size_t alignment)
{
    // Writes the offset and the elements but not the count, which the caller stores beforehand. A
    // null pointer or a zero count gives a null offset.
    WriteBlock(writer, values != nullptr && count != 0, sizeof(T) * count, values, alignment,
               [&]
               {
                   for (uint32_t i = 0; i < count; ++i)
                       writer.WriteValue(values[i]);
               });
}

// Goes through the components one at a time, in the order x, y, z, w, and asks for 16-byte
// alignment of the block.
void WriteFloat4Array(PackedBlobWriter& writer, const float4* values, uint32_t count)
{
    WriteBlock(writer, values != nullptr && count != 0, sizeof(float4) * count, values, 16,
               [&]
               {
                   for (uint32_t i = 0; i < count; ++i)
                   {
                       writer.WriteValue(values[i].x);
                       writer.WriteValue(values[i].y);
                       writer.WriteValue(values[i].z);
                       writer.WriteValue(values[i].w);
                   }
               });
}

// Writes six pairs of count and offset: bools, ints, floats, positions, quaternions, scales.
// GetPackedValueArraySize counts the same six pairs, and DirectPacker::PackValues places the
// blocks in the same order.
void WriteValueArray(PackedBlobWriter& writer, const ValueArray& values)
{
    writer.WriteValue(values.m_BoolCount);
    WriteBlock(writer, values.m_BoolCount != 0, values.m_BoolCount, values.m_BoolValues.Get(), 1,
               [&]
               {
                   // Each bool is stored as a byte of exactly 0 or 1, so equal arrays yield equal
                   // bytes and can be shared.
                   for (uint32_t i = 0; i < values.m_BoolCount; ++i)
                       writer.WriteValue<uint8_t>(values.m_BoolValues[i] ? 1 : 0);
               });
    writer.WriteValue(values.m_IntCount);
    WriteArray(writer, values.m_IntValues.Get(), values.m_IntCount, 4);
    writer.WriteValue(values.m_FloatCount);
    WriteArray(writer, values.m_FloatValues.Get(), values.m_FloatCount, 4);
    writer.WriteValue(values.m_PositionCount);
    WriteFloat4Array(writer, values.m_PositionValues.Get(), values.m_PositionCount);
    writer.WriteValue(values.m_QuaternionCount);
    WriteFloat4Array(writer, values.m_QuaternionValues.Get(), values.m_QuaternionCount);
    writer.WriteValue(values.m_ScaleCount);
    WriteFloat4Array(writer, values.m_ScaleValues.Get(), values.m_ScaleCount);
}

void WriteStateMachineMemory(PackedBlobWriter& writer, const StateMachineMemory& memory)
{
    writer.WriteValue(memory.m_MotionSetCount);
    // Not shared on its own: a shared auto-weight block would make identical
    // state machines differ in their offsets (the whole machine is shared).
    const float* weights = memory.m_MotionSetAutoWeightArray.Get();
    WriteBlock(
        writer, weights != nullptr && memory.m_MotionSetCount != 0, sizeof(float) * memory.m_MotionSetCount,
        weights, 4,
        [&]
        {
            for (uint32_t i = 0; i < memory.m_MotionSetCount; ++i)
                writer.WriteValue(weights[i]);
        },
        false);
    // From here to the transition offset the order has to match the declaration of
    // StateMachineMemory, because DirectPacker copies this stretch as one run of bytes.
    writer.WriteValue(memory.m_CurrentStateIndex);
    writer.WriteValue(memory.m_NextStateIndex);
    writer.WriteValue(memory.m_ExitStateIndex);
    writer.WriteValue(memory.m_TransitionIndex);
    writer.WriteValue(memory.m_TransitionSourceStateIndex);
    writer.WriteValue(memory.m_TransitionType);
    writer.WriteValue(memory.m_CurrentStatePreviousTime);
    writer.WriteValue(memory.m_NextStatePreviousTime);
    writer.WriteValue(memory.m_CurrentStateDuration);
    writer.WriteValue(memory.m_NextStateDuration);
    writer.WriteValue(memory.m_ExitStateDuration);
    writer.WriteValue(memory.m_CurrentStateSpeedModifier);
    writer.WriteValue(memory.m_NextStateSpeedModifier);
    writer.WriteValue(memory.m_ExitStateSpeedModifier);
    writer.WriteValue(memory.m_TransitionStartTime);
    writer.WriteValue(memory.m_TransitionTime);
    writer.WriteValue(memory.m_TransitionDuration);
    writer.WriteValue(memory.m_TransitionOffset);
    // Same order as the flags in the packed record. m_PendingInputSwap is left out of the stored
    // form.
    const bool flags[kStateMachineFlags] = {memory.m_InInterruptedTransition, memory.m_InTransition,
                                            memory.m_InDynamicTransition, memory.m_ActiveGotoState,
                                            memory.m_FixedTransition};
    for (bool flag : flags)
        writer.WriteValue<uint8_t>(flag ? 1 : 0);
}
} // namespace

size_t GetPackedControllerMemorySize(size_t offsetWidth)
{
    PackedLayout layout(offsetWidth);
    // Follows the writes in WriteControllerMemory: machine count and table, layer count and
    // weights, values, first-evaluation word, playback byte. With eight-byte offsets aligned to
    // eight, these start at 0, 8, 16, 24, 32, 40 and 44.
    layout.Field(4, 4).Offset().Field(4, 4).Offset().Offset().Field(4, 4).Field(1, 1);
    return layout.size;
}

size_t GetPackedStateMachineMemorySize(size_t offsetWidth)
{
    PackedLayout layout(offsetWidth);
    // With eight-byte offsets aligned to eight, the count is at 0, the weights' offset at 8, the
    // 18 words run from 16 to 88 and the five flags end at 93.
    layout.Field(4, 4).Offset();
    for (uint32_t i = 0; i < kStateMachineWords; ++i)
        layout.Field(4, 4);
    for (uint32_t i = 0; i < kStateMachineFlags; ++i)
        layout.Field(1, 1);
    return layout.size;
}

size_t GetPackedValueArraySize(size_t offsetWidth)
{
    PackedLayout layout(offsetWidth);
    // One count and one offset for each kind of value. With eight-byte offsets a pair takes 16
    // bytes, so the record comes to 96.
    for (int i = 0; i < 6; ++i)
        layout.Field(4, 4).Offset();
    return layout.size;
}

// Writes the root record and, nested inside it, the blocks it refers to. The offset width comes
// from the writer, so the sizes are computed for the target and not taken from sizeof.
void WriteControllerMemory(const ControllerMemory& memory, PackedBlobWriter& writer)
{
    const size_t width = writer.GetOffsetPointerSize();
    writer.Push(GetPackedControllerMemorySize(width), &memory, 8);
    writer.WriteValue(memory.m_StateMachineCount);
    const uint32_t machines = memory.m_StateMachineCount;
    // The table holds offsets, so its size is the offset width times the number of machines. The
    // machine records are pushed while the table is open.
    WriteBlock(writer, machines != 0 && !memory.m_StateMachineMemory.IsNull(), width * machines,
               memory.m_StateMachineMemory.Get(), 8,
               [&]
               {
                   for (uint32_t i = 0; i < machines; ++i)
                   {
                       const StateMachineMemory* machine = memory.m_StateMachineMemory[i].Get();
                       // The final argument is left at its default, so two machines with identical
                       // contents end up sharing one block. A null machine writes a null offset.
                       WriteBlock(writer, machine != nullptr, GetPackedStateMachineMemorySize(width), machine,
                                  8, [&] { WriteStateMachineMemory(writer, *machine); });
                   }
               });
    writer.WriteValue(memory.m_LayerCount);
    WriteArray(writer, memory.m_LayerWeights.Get(), memory.m_LayerCount, 4);
    const ValueArray* values = memory.m_Values.Get();
    WriteBlock(writer, values != nullptr, GetPackedValueArraySize(width), values, 8,
               [&] { WriteValueArray(writer, *values); });
    writer.WriteValue(memory.m_FirstEval);
    writer.WriteValue<uint8_t>(memory.m_InPlayback ? 1 : 0);
    writer.Pop();
}

namespace
{
// Lays the packed form out as the packed-blob writer does (native order,
// 64-bit offsets): each block appended at the end, aligned, in the order the
// writer pushes them. With a base it also writes the fields; the source may
// be the very block being written (repacking in place), where every field
// lands where it already is.
class DirectPacker
{
public:
    // A null base selects measuring: positions advance as usual but nothing is written.
    explicit DirectPacker(uint8_t* base) : m_Base(base)
    {
        // The record sizes at 64-bit offsets, laid out once.
        static const size_t sizes[3] = {GetPackedControllerMemorySize(8), GetPackedStateMachineMemorySize(8),
                                        GetPackedValueArraySize(8)};
        // The table is a function-local static, so the pointer stays valid after the constructor
        // returns, and all packers share it.
        m_Sizes = sizes;
    }
    // The number of bytes placed so far, counted from the base.
    size_t GetEnd() const { return m_End; }

    ControllerMemory* Pack(const ControllerMemory& source)
    {
        // The root is placed first, so it sits at the start of the block. The source's fields are
        // then copied to locals, because when repacking in place the root is the source and the
        // writes below would land on what is still to be read.
        ControllerMemory* root = Place<ControllerMemory>(m_Sizes[0], 8);
        const uint32_t machines = source.m_StateMachineCount;
        const uint32_t layers = source.m_LayerCount;
        const int32_t firstEval = source.m_FirstEval;
        const bool playback = source.m_InPlayback;
        const ValueArray* values = source.m_Values.Get();
        const float* layerWeights = source.m_LayerWeights.Get();
        OffsetPtr<StateMachineMemory>* sourceMachines = source.m_StateMachineMemory.Get();
        if (root != nullptr)
            root->m_StateMachineCount = machines;
        if (machines != 0 && sourceMachines != nullptr)
        {
            // Placed before the machines, as the writer does. Equal machines are not shared here;
            // each one takes its own space.
            auto* table = Place<OffsetPtr<StateMachineMemory>>(8 * size_t(machines), 8);
            if (root != nullptr)
                root->m_StateMachineMemory.Set(table);
            for (uint32_t i = 0; i < machines; ++i)
            {
                // The entry is read before it is set, since in place the source table and the new
                // one are the same memory.
                const StateMachineMemory* machine = sourceMachines[i].Get();
                StateMachineMemory* packed = machine != nullptr ? PackMachine(*machine) : nullptr;
                if (table != nullptr)
                    table[i].Set(packed);
            }
        }
        else if (root != nullptr)
            root->m_StateMachineMemory.Set(nullptr);
        if (root != nullptr)
            root->m_LayerCount = layers;
        // Called whether or not there is a root, because the measuring pass needs its effect on
        // m_End. The same goes for the values below.
        float* weights = PackArray(layerWeights, layers, 4);
        if (root != nullptr)
            root->m_LayerWeights.Set(weights);
        ValueArray* packedValues = values != nullptr ? PackValues(*values) : nullptr;
        if (root != nullptr)
        {
            root->m_Values.Set(packedValues);
            root->m_FirstEval = firstEval;
            root->m_InPlayback = playback;
        }
        // Null after a measuring pass; the result of that pass is read from GetEnd.
        return root;
    }

private:
    template <class T> T* Place(size_t size, size_t alignment)
    {
        // Rounds the end up to the alignment, which must be a power of two. With m_End at 45 and
        // an alignment of 8, the block starts at 48, and a size of 24 moves the end to 72.
        const size_t at = (m_End + alignment - 1) & ~(alignment - 1);
        m_End = at + size;
        return m_Base != nullptr ? reinterpret_cast<T*>(m_Base + at) : nullptr;
    }

    template <class T> T* PackArray(const T* source, uint32_t count, size_t alignment)
    {
        // An absent or empty array takes up no room and no padding, in agreement with the null
        // offset of the writer.
        if (source == nullptr || count == 0)
            return nullptr;
        T* target = Place<T>(sizeof(T) * count, alignment);
        // In place the target is the source, so there is nothing to copy, and memcpy does not
        // allow overlapping ranges.
        if (target != nullptr && target != source)
            std::memcpy(static_cast<void*>(target), source, sizeof(T) * count);
        return target;
    }

    StateMachineMemory* PackMachine(const StateMachineMemory& source)
    {
        StateMachineMemory* target = Place<StateMachineMemory>(m_Sizes[1], 8);
        const uint32_t sets = source.m_MotionSetCount;
        // Has to come before the null return below, or a measuring pass would leave the weights
        // out of the total.
        float* weights = PackArray(source.m_MotionSetAutoWeightArray.Get(), sets, 4);
        if (target == nullptr)
            return nullptr;
        // Skipped when repacking in place, where the record already holds these values.
        if (target != &source)
        {
            // The record's words after the weights' offset, then its flags.
            constexpr size_t kWords = offsetof(StateMachineMemory, m_InInterruptedTransition) -
                                      offsetof(StateMachineMemory, m_CurrentStateIndex);
            // kWords is a number of bytes, the distance between the two members. A field declared
            // between them is copied along automatically; one declared elsewhere needs an
            // assignment of its own.
            std::memcpy(
                reinterpret_cast<uint8_t*>(target) + offsetof(StateMachineMemory, m_CurrentStateIndex),
                reinterpret_cast<const uint8_t*>(&source) + offsetof(StateMachineMemory, m_CurrentStateIndex),
                kWords);
            target->m_MotionSetCount = sets;
            target->m_InInterruptedTransition = source.m_InInterruptedTransition ? 1 : 0;
            target->m_InTransition = source.m_InTransition ? 1 : 0;
            target->m_InDynamicTransition = source.m_InDynamicTransition ? 1 : 0;
            target->m_ActiveGotoState = source.m_ActiveGotoState ? 1 : 0;
            target->m_FixedTransition = source.m_FixedTransition ? 1 : 0;
        }
        // The weights now lie in the new block, so the offset is set to them and not copied from
        // the source.
        target->m_MotionSetAutoWeightArray.Set(weights);
        // Not stored.
        target->m_PendingInputSwap = false;
        return target;
    }

    ValueArray* PackValues(const ValueArray& source)
    {
        ValueArray* target = Place<ValueArray>(m_Sizes[2], 8);
        // Read before the record is written: it may be the source's own.
        struct
        {
            uint32_t m_BoolCount, m_IntCount, m_FloatCount, m_PositionCount, m_QuaternionCount, m_ScaleCount;
        } const copy{source.m_BoolCount,     source.m_IntCount,        source.m_FloatCount,
                     source.m_PositionCount, source.m_QuaternionCount, source.m_ScaleCount};
        // Bools come first among the value blocks and need no alignment, so they start right
        // behind the record.
        bool* bools = copy.m_BoolCount != 0 ? Place<bool>(copy.m_BoolCount, 1) : nullptr;
        if (bools != nullptr && bools != source.m_BoolValues.Get())
            for (uint32_t i = 0; i < copy.m_BoolCount; ++i)
                bools[i] = source.m_BoolValues[i];
        int32_t* ints = PackArray(source.m_IntValues.Get(), copy.m_IntCount, 4);
        float* floats = PackArray(source.m_FloatValues.Get(), copy.m_FloatCount, 4);
        // Vectors are aligned to 16 relative to the start of the block: if the floats end at 100,
        // the positions begin at 112. The addresses come out aligned when the block itself is,
        // hence the 16 in the allocations further down.
        float4* positions = PackArray(source.m_PositionValues.Get(), copy.m_PositionCount, 16);
        float4* rotations = PackArray(source.m_QuaternionValues.Get(), copy.m_QuaternionCount, 16);
        float4* scales = PackArray(source.m_ScaleValues.Get(), copy.m_ScaleCount, 16);
        // Returns after all six arrays were placed, so that measuring includes them.
        if (target == nullptr)
            return nullptr;
        target->m_BoolCount = copy.m_BoolCount;
        target->m_BoolValues.Set(bools);
        target->m_IntCount = copy.m_IntCount;
        target->m_IntValues.Set(ints);
        target->m_FloatCount = copy.m_FloatCount;
        target->m_FloatValues.Set(floats);
        target->m_PositionCount = copy.m_PositionCount;
        target->m_PositionValues.Set(positions);
        target->m_QuaternionCount = copy.m_QuaternionCount;
        target->m_QuaternionValues.Set(rotations);
        target->m_ScaleCount = copy.m_ScaleCount;
        target->m_ScaleValues.Set(scales);
        return target;
    }

    // Null while measuring. The packer does not own the block.
    uint8_t* m_Base;
    const size_t* m_Sizes;
    size_t m_End = 0;
};
} // namespace

size_t GetPackedControllerMemoryBytes(const ControllerMemory& memory)
{
    // Runs the same code as the writing pass, so the measured layout and the written one agree as
    // long as the source does not change in between.
    DirectPacker sizes(nullptr);
    sizes.Pack(memory);
    // The packed root can end before the padding that sizeof counts. For a memory with little or
    // nothing behind the root, the larger value keeps room for the whole struct.
    return std::max(sizes.GetEnd(), sizeof(ControllerMemory));
}

// Returns null when there is no block or it is too small, and leaves the block unwritten in both
// cases. When memory is the block itself, blockSize is not consulted, so the block must already
// hold a packed memory.
ControllerMemory* PackControllerMemoryInto(void* block, size_t blockSize, const ControllerMemory& memory)
{
    if (block == nullptr)
        return nullptr;
    // A packed memory's own block holds its packed form's layout already,
    // zeroed padding included: its fields stay where they are.
    if (static_cast<const void*>(&memory) != block)
    {
        const size_t needed = GetPackedControllerMemoryBytes(memory);
        if (needed > blockSize)
            return nullptr;
        // A block of its own starts zeroed, as the writer's padding is.
        std::memset(block, 0, needed);
    }
    DirectPacker packer(static_cast<uint8_t*>(block));
    return packer.Pack(memory);
}

// The result is one allocation, with the inner pointers leading into it, so the caller frees it
// with a single Deallocate. On failure the result is null and size is 0.
ControllerMemory* PackControllerMemory(const ControllerMemory& memory, memory::Allocator& allocator,
                                       size_t& size)
{
    size = 0;
    const size_t blockSize = GetPackedControllerMemoryBytes(memory);
    void* block = allocator.Allocate(blockSize, 16);
    if (block == nullptr)
        return nullptr;
    size = blockSize;
    return PackControllerMemoryInto(block, blockSize, memory);
}

// Takes over block and returns the memory to use from then on, which may be at another address. A
// block that is large enough is reused and blockSize keeps its full capacity, so a larger snapshot
// may still fit later. If the snapshot is the block itself, it is repacked in place and never
// reaches the replacement below.
ControllerMemory* RestoreControllerMemory(ControllerMemory* block, size_t& blockSize,
                                          const ControllerMemory& snapshot, memory::Allocator& allocator)
{
    ControllerMemory* restored =
        block != nullptr ? PackControllerMemoryInto(block, blockSize, snapshot) : nullptr;
    if (restored == nullptr)
    {
        const size_t needed = GetPackedControllerMemoryBytes(snapshot);
        // The old block goes before the new one is requested. If that request fails, the caller
        // gets null with blockSize at 0 and must not use its old pointer again.
        allocator.Deallocate(block);
        blockSize = 0;
        void* target = allocator.Allocate(needed, 16);
        if (target == nullptr)
            return nullptr;
        blockSize = needed;
        restored = PackControllerMemoryInto(target, needed, snapshot);
    }
    // Set whatever the snapshot recorded, so a restored memory counts as being in playback even
    // when it was captured outside it.
    restored->m_InPlayback = true;
    return restored;
}
} // namespace kinetra
