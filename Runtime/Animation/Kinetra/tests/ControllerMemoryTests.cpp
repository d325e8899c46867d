/*
 * Checks the run-time memory that is created from a controller constant, and its packed form. The
 * tests create memory, inputs and workspaces from small built controllers and compare their
 * starting values, then pack the memory and compare the bytes with a layout written out by hand.
 * Packed blocks refer to their parts by offsets counted from the offset's own position, which is
 * how the expected numbers are worked out. The last tests restore snapshots into an existing block
 * and hold the direct packer to the same bytes as the general writer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Animation/Kinetra/Controller/ControllerMemory.h"
#include "Runtime/Serialize/PackedBlobWriter.h"
#include "Runtime/Animation/Kinetra/tests/KinetraControllerBuilder.h"

using namespace kinetra;
using kinetra_testing::ControllerBuilder;
using kinetra_testing::Leaf;
using kinetra_testing::NodeSpec;

namespace
{
// One layer (weight 0.75) over one machine of two states starting in state 1,
// one motion set; a float parameter (0.5) and a bool (true).
ControllerBuilder OneLayerController()
{
    // The layout test below depends on these exact counts and values; another parameter, state or
    // motion set would move its offsets.
    ControllerBuilder builder;
    builder.parameters = {{0x10, kFloatType, 0.5f}, {0x20, kBoolType, 1}};
    kinetra_testing::LayerSpec layer;
    layer.weight = 0.75f;
    builder.layers = {layer};
    kinetra_testing::MachineSpec machine;
    machine.states.resize(2);
    // A default other than 0 lets the tests tell a copied default from zeroed memory.
    machine.defaultState = 1;
    builder.machines = {machine};
    return builder;
}

// Packs through the general writer and returns the bytes. The platform number affects the width of
// offsets: the tests read eight-byte offsets for 19 and four-byte ones for 9.
std::vector<uint8_t> Pack(const ControllerMemory& memory, int32_t platform, uint32_t flags = 0,
                          bool reduceCopy = false)
{
    dynamic_array<uint8_t> buffer;
    PackedBlobWriter writer(buffer, flags, platform);
    writer.SetReduceCopy(reduceCopy);
    WriteControllerMemory(memory, writer);
    // Every block that was opened must be closed again, or the buffer is not complete. The check
    // is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(writer.GetBlockDepth(), 0u);
    return std::vector<uint8_t>(buffer.begin(), buffer.end());
}

// Copies the value out, so the offset need not be aligned for T. The range is not checked, and T
// must be trivially copyable.
template <class T> T At(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}
} // namespace

// Only the default state and the motion set count are taken from the constant here; the remaining
// fields must have fixed starting values, with -1 standing for no transition.
TEST(KinetraControllerMemory, ANewStateMachineMemoryStartsIdle)
{
    memory::KinetraAllocator allocator(kMemAnimation);
    StateMachineConstant machine;
    machine.m_DefaultState = 3;
    machine.m_MotionSetCount = 2;
    StateMachineMemory* memory = CreateStateMachineMemory(machine, allocator);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->m_CurrentStateIndex, 3u);
    EXPECT_EQ(memory->m_TransitionIndex, -1);
    EXPECT_EQ(memory->m_TransitionSourceStateIndex, -1);
    EXPECT_EQ(memory->m_TransitionType, 1u);
    const float times[] = {memory->m_CurrentStatePreviousTime, memory->m_NextStatePreviousTime,
                           memory->m_CurrentStateDuration,     memory->m_NextStateDuration,
                           memory->m_ExitStateDuration,        memory->m_CurrentStateSpeedModifier,
                           memory->m_NextStateSpeedModifier,   memory->m_ExitStateSpeedModifier,
                           memory->m_TransitionStartTime,      memory->m_TransitionTime,
                           memory->m_TransitionDuration,       memory->m_TransitionOffset};
    for (float time : times)
        EXPECT_EQ(time, 0.0f);
    const bool flags[] = {memory->m_InInterruptedTransition, memory->m_InTransition,
                          memory->m_InDynamicTransition, memory->m_ActiveGotoState,
                          memory->m_FixedTransition};
    for (bool flag : flags)
        EXPECT_FALSE(flag);
    ASSERT_EQ(memory->m_MotionSetCount, 2u);
    EXPECT_EQ(memory->m_MotionSetAutoWeightArray[0], 0.0f);
    EXPECT_EQ(memory->m_MotionSetAutoWeightArray[1], 0.0f);
    DestroyStateMachineMemory(memory, allocator);

    // With no motion sets the weight array is null and not an allocation of length zero, so code
    // must look at the count before using it.
    machine.m_MotionSetCount = 0;
    memory = CreateStateMachineMemory(machine, allocator);
    EXPECT_TRUE(memory->m_MotionSetAutoWeightArray.IsNull());
    DestroyStateMachineMemory(memory, allocator);
}

// Creates memory, input and workspace from one constant and checks what is copied from it and what
// starts at a fixed value.
TEST(KinetraControllerMemory, CreationTakesTheConstantsDefaults)
{
    memory::ChainedAllocator blob;
    const ControllerConstant* constant = OneLayerController().Build(blob);
    memory::KinetraAllocator allocator(kMemAnimation);
    ControllerMemory* memory = CreateControllerMemory(*constant, allocator);
    ASSERT_NE(memory, nullptr);
    ASSERT_EQ(memory->m_LayerCount, 1u);
    EXPECT_EQ(memory->m_LayerWeights[0], 0.75f);
    ASSERT_EQ(memory->m_StateMachineCount, 1u);
    EXPECT_EQ(memory->m_StateMachineMemory[0]->m_CurrentStateIndex, 1u);
    EXPECT_EQ(memory->m_Values->m_FloatValues[0], 0.5f);
    EXPECT_TRUE(memory->m_Values->m_BoolValues[0]);
    EXPECT_EQ(memory->m_FirstEval, 0);
    EXPECT_FALSE(memory->m_InPlayback);

    ControllerEvalInput* input = CreateControllerEvalInput(*constant, allocator);
    // Speed starts at 1 and not at 0, unlike most numbers here.
    EXPECT_EQ(input->m_Speed, 1.0f);
    ASSERT_EQ(input->m_LayerCount, 1u);
    EXPECT_EQ(input->m_GotoStateRequests[0].m_StateID, 0u);
    ControllerWorkspace* workspace = CreateControllerWorkspace(*constant, allocator);
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->m_StateMachineCount, 1u);
    // The count is 1 although neither parameter is a trigger, so it does not stand for the number
    // of triggers.
    EXPECT_EQ(workspace->m_ConsumedTriggerCount, 1u);
    EXPECT_EQ(workspace->m_MotionSetCount, 1u);
    EXPECT_EQ(workspace->m_StateMachineOutputs[0]->m_CurrentStateMessageMask, 128u);
    EXPECT_EQ(workspace->m_StateMachineOutputs[0]->m_NextStateMessageMask, 128u);
    EXPECT_EQ(workspace->m_StateMachineWorkspaces[0]->m_MotionSetCount, 1u);
    // Each object goes back to the allocator that created it.
    DestroyControllerWorkspace(workspace, allocator);
    DestroyControllerEvalInput(input, allocator);
    DestroyControllerMemory(memory, allocator);
    // Destroying a null memory is allowed and must do nothing.
    DestroyControllerMemory(nullptr, allocator);
}

// One machine has a tree of one node and a tree of four, used by different motion sets. The
// capacities must suit the larger tree.
TEST(KinetraControllerMemory, WorkspacesAreSizedForTheLargestTree)
{
    memory::ChainedAllocator blob;
    ControllerBuilder builder = OneLayerController();
    NodeSpec root;
    root.children = {1, 2, 3};
    root.thresholds = {0, 1, 2};
    builder.machines[0].motionSets = 2;
    builder.machines[0].states[0].trees = {{Leaf(0)}, {root, Leaf(0), Leaf(1), Leaf(2)}};
    // Motion set 0 of this state uses the one-node tree and set 1 the four-node tree. The other
    // state has -1 in both places, meaning no tree, and must not disturb the sizing.
    builder.machines[0].states[0].treeIndices = {0, 1};
    builder.machines[0].states[1].treeIndices = {-1, -1};
    const ControllerConstant* constant = builder.Build(blob);
    memory::KinetraAllocator allocator(kMemAnimation);
    ControllerWorkspace* workspace = CreateControllerWorkspace(*constant, allocator);
    const StateMachineWorkspace& machine = *workspace->m_StateMachineWorkspaces[0];
    ASSERT_EQ(machine.m_MotionSetCount, 2u);
    for (uint32_t set = 0; set < 2; ++set)
    {
        // Both sets get room for four nodes, though set 0 never uses more than one. The size is
        // the maximum over the machine and not per set.
        EXPECT_EQ(machine.m_BlendTreeOutputs[set]->m_Capacity, 4u);
        EXPECT_EQ(machine.m_BlendTreeWorkspaces[set]->m_Capacity, 4u);
    }
    EXPECT_EQ(workspace->m_MotionSetCount, 2u);
    DestroyControllerWorkspace(workspace, allocator);
}

// Fixes the packed layout byte by byte. A change in field order, padding or offset rules fails
// here even if packing and reading still agree.
TEST(KinetraControllerMemory, PackedBytesOfAOneLayerController)
{
    memory::ChainedAllocator blob;
    const ControllerConstant* constant = OneLayerController().Build(blob);
    memory::KinetraAllocator allocator(kMemAnimation);
    ControllerMemory* memory = CreateControllerMemory(*constant, allocator);
    const std::vector<uint8_t> bytes = Pack(*memory, 19);

    // Root [0, 45), state-machine offsets [48, 56), the machine [56, 149),
    // its auto weights [152, 156), layer weights [156, 160), the value array
    // [160, 256), its bool [256, 257) and its float [260, 264).
    std::map<size_t, int64_t> offsets = {{8, 40},   {48, 8},   {64, 88}, {24, 132},
                                         {32, 128}, {168, 88}, {200, 60}};
    // The two words of 0xFFFFFFFF are -1 seen as unsigned, the starting value of the transition
    // index and the transition's source state index.
    std::map<size_t, uint32_t> words = {
        {0, 1}, {16, 1}, {56, 1}, {72, 1}, {84, 0xFFFFFFFFu}, {88, 0xFFFFFFFFu}, {92, 1}, {160, 1}, {192, 1}};
    float weight = 0.75f, half = 0.5f;
    uint32_t weightBits, halfBits;
    std::memcpy(&weightBits, &weight, 4);
    std::memcpy(&halfBits, &half, 4);
    words[156] = weightBits;
    words[260] = halfBits;
    // The block starts out as zeros, so padding and every field not listed are also required to be
    // zero.
    std::vector<uint8_t> expected(264, 0);
    // Each offset is relative to its own position: the one at 24 holds 132 and leads to 156, where
    // the layer weight is, and the one at 200 holds 60 and leads to 260, where the float is.
    for (const auto& entry : offsets)
        std::memcpy(expected.data() + entry.first, &entry.second, 8);
    for (const auto& entry : words)
        std::memcpy(expected.data() + entry.first, &entry.second, 4);
    expected[256] = 1;
    EXPECT_EQ(bytes, expected);

    // Narrow offsets and the other byte order keep the order of the fields.
    const std::vector<uint8_t> narrow = Pack(*memory, 9);
    EXPECT_EQ(At<int32_t>(narrow, 8), 40 - 8) << "root of 33 bytes, offsets follow at 40";
    const std::vector<uint8_t> swapped = Pack(*memory, 19, PackedBlobWriter::kSwapBytesFlag);
    ASSERT_EQ(swapped.size(), bytes.size());
    // The count of 1 in the first word appears with its bytes reversed.
    EXPECT_EQ(At<uint32_t>(swapped, 0), 0x01000000u);
    // A bool is a single byte, so swapping leaves it unchanged.
    EXPECT_EQ(swapped[256], 1);
    DestroyControllerMemory(memory, allocator);
}

// An absent array is packed as a count of 0 and an offset of 0. Since offsets count from their own
// position, 0 would point at the offset itself and is free to mean null.
TEST(KinetraControllerMemory, AControllerWithoutLayersPacksANullLayerOffset)
{
    memory::ChainedAllocator blob;
    ControllerBuilder builder = OneLayerController();
    builder.layers.clear();
    const ControllerConstant* constant = builder.Build(blob);
    memory::KinetraAllocator allocator(kMemAnimation);
    ControllerMemory* memory = CreateControllerMemory(*constant, allocator);
    EXPECT_TRUE(memory->m_LayerWeights.IsNull());
    const std::vector<uint8_t> wide = Pack(*memory, 19);
    EXPECT_EQ(At<uint32_t>(wide, 16), 0u);
    EXPECT_EQ(At<int64_t>(wide, 24), 0);
    EXPECT_NE(At<int64_t>(wide, 32), 0) << "the values still follow";
    const std::vector<uint8_t> narrow = Pack(*memory, 9);
    EXPECT_EQ(At<int32_t>(narrow, 16), 0);
    DestroyControllerMemory(memory, allocator);
}

TEST(KinetraControllerMemory, IdenticalStateMachinesAreStoredOnceWithReduceCopy)
{
    memory::ChainedAllocator blob;
    ControllerBuilder builder = OneLayerController();
    // The second machine is an exact copy, so the memories created for the two hold the same
    // values.
    builder.machines.push_back(builder.machines[0]);
    const ControllerConstant* constant = builder.Build(blob);
    memory::KinetraAllocator allocator(kMemAnimation);
    ControllerMemory* memory = CreateControllerMemory(*constant, allocator);
    const std::vector<uint8_t> plain = Pack(*memory, 19);
    const std::vector<uint8_t> reduced = Pack(*memory, 19, 0, true);
    // The offset block [48, 64) holds the two machines' offsets.
    const int64_t first = 48 + At<int64_t>(reduced, 48);
    const int64_t second = 56 + At<int64_t>(reduced, 56);
    EXPECT_EQ(first, second);
    EXPECT_NE(48 + At<int64_t>(plain, 48), 56 + At<int64_t>(plain, 56));
    // At least one machine with its auto weights (93 bytes, padded to 96, and 4) is gone.
    EXPECT_GE(plain.size() - reduced.size(), 100u);
    DestroyControllerMemory(memory, allocator);
}

// Packs live memory into one block, then restores a larger and a smaller snapshot into it. This
// covers both when the block is replaced and when it is reused.
TEST(KinetraControllerMemory, PackingAndRestoringInPlace)
{
    memory::ChainedAllocator blob;
    const ControllerConstant* small = OneLayerController().Build(blob);
    ControllerBuilder larger = OneLayerController();
    larger.layers.push_back(larger.layers[0]);
    larger.layers[1].weight = 0.25f;
    larger.machines.push_back(larger.machines[0]);
    const ControllerConstant* big = larger.Build(blob);

    memory::KinetraAllocator heap(kMemAnimation);
    ControllerMemory* live = CreateControllerMemory(*small, heap);
    // Differs from the starting value, so the copies can be recognised as coming from this memory.
    live->m_StateMachineMemory[0]->m_InTransition = true;
    memory::ChainedAllocator playable;
    size_t size = 0;
    ControllerMemory* packed = PackControllerMemory(*live, playable, size);
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(packed) % 16, 0u);
    // The same size as the bytes in the layout test above, since the controller is the same.
    EXPECT_EQ(size, 264u);
    EXPECT_TRUE(packed->m_StateMachineMemory[0]->m_InTransition);
    EXPECT_EQ(packed->m_Values->m_FloatValues[0], 0.5f);
    // Plain packing leaves the playback flag alone; restoring is what sets it.
    EXPECT_FALSE(packed->m_InPlayback);

    // A larger snapshot takes a new block.
    ControllerMemory* snapshot = CreateControllerMemory(*big, heap);
    // The size goes in as the capacity of the current block and comes out as that of the block
    // returned. The returned pointer may differ from the one passed in, so callers have to use the
    // new one from here on.
    ControllerMemory* restored = RestoreControllerMemory(packed, size, *snapshot, playable);
    ASSERT_NE(restored, nullptr);
    EXPECT_NE(restored, packed);
    EXPECT_GT(size, 264u);
    EXPECT_TRUE(restored->m_InPlayback);
    ASSERT_EQ(restored->m_LayerCount, 2u);
    EXPECT_EQ(restored->m_LayerWeights[1], 0.25f);

    // A smaller one is copied into the same block.
    const size_t largeSize = size;
    ControllerMemory* again = RestoreControllerMemory(restored, size, *live, playable);
    EXPECT_EQ(again, restored);
    // The size stays that of the larger block because it records capacity and not the bytes in
    // use. A later large snapshot can then fit again without a new block.
    EXPECT_EQ(size, largeSize);
    EXPECT_EQ(again->m_LayerCount, 1u);
    EXPECT_TRUE(again->m_InPlayback);
    EXPECT_TRUE(again->m_StateMachineMemory[0]->m_InTransition);
    // These two came from the heap allocator and are destroyed one by one; the packed blocks
    // belong to the other allocator and are not passed to the destroy function.
    DestroyControllerMemory(snapshot, heap);
    DestroyControllerMemory(live, heap);
}

// Compares the direct packer with the general writer on three shapes: one layer, no layers, and
// two machines. It then packs a block over itself, so that source and destination are the same
// memory.
TEST(KinetraControllerMemory, TheDirectPackerWritesTheWritersBytesAndRepacksInPlace)
{
    ControllerBuilder noLayers = OneLayerController();
    noLayers.layers.clear();
    ControllerBuilder twoMachines = OneLayerController();
    twoMachines.layers.push_back(twoMachines.layers[0]);
    twoMachines.layers[1].machine = 1;
    twoMachines.machines.push_back(twoMachines.machines[0]);
    // Gives the second machine a different number of motion sets, so the two machines differ in
    // the size of their weight arrays.
    twoMachines.machines[1].motionSets = 2;
    twoMachines.parameters.push_back({0x30, kIntType, 7});
    twoMachines.parameters.push_back({0x40, kTriggerType, 0});
    memory::KinetraAllocator heap(kMemAnimation);
    for (const ControllerBuilder& builder : {OneLayerController(), noLayers, twoMachines})
    {
        memory::ChainedAllocator blob;
        const ControllerConstant* constant = builder.Build(blob);
        ControllerMemory* memory = CreateControllerMemory(*constant, heap);
        // Moves several fields away from their starting values, so a field the packer skips cannot
        // match by chance.
        memory->m_StateMachineMemory[0]->m_InTransition = true;
        memory->m_StateMachineMemory[0]->m_PendingInputSwap = true;
        memory->m_StateMachineMemory[0]->m_TransitionTime = 0.25f;
        memory->m_FirstEval = 2;
        const std::vector<uint8_t> expected = Pack(*memory, 19);
        const size_t size = GetPackedControllerMemoryBytes(*memory);
        // The block is used through a ControllerMemory pointer, so it is never smaller than that
        // struct, even if the packed bytes are fewer.
        EXPECT_EQ(size, std::max(expected.size(), sizeof(ControllerMemory)));

        // Whole 64-bit words give the block eight-byte alignment; a size of 264 takes 33 words
        // plus 2 spare. Filling them with ones exposes padding that the packer fails to clear,
        // since the writer's padding is zero.
        std::vector<uint64_t> storage((size + 7) / 8 + 2, ~0ull);
        // One byte short must be refused with null; the full size is accepted right after.
        EXPECT_EQ(PackControllerMemoryInto(storage.data(), size - 1, *memory), nullptr)
            << "too small a block";
        ControllerMemory* packed = PackControllerMemoryInto(storage.data(), size, *memory);
        ASSERT_NE(packed, nullptr);
        const auto* bytes = reinterpret_cast<const uint8_t*>(storage.data());
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + expected.size()), expected);

        // Repacked over itself, after the state moved on.
        packed->m_StateMachineMemory[0]->m_TransitionTime = 0.5f;
        // Set only to show that repacking clears it, as this field has no place in the packed
        // bytes.
        packed->m_StateMachineMemory[0]->m_PendingInputSwap = true;
        packed->m_Values->m_FloatValues[0] = 2.0f;
        memory->m_StateMachineMemory[0]->m_TransitionTime = 0.5f;
        memory->m_Values->m_FloatValues[0] = 2.0f;
        EXPECT_EQ(PackControllerMemoryInto(packed, size, *packed), packed);
        EXPECT_FALSE(packed->m_StateMachineMemory[0]->m_PendingInputSwap) << "not stored";
        // The byte pointer still refers to the same storage, so it sees the repacked contents.
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + expected.size()), Pack(*memory, 19));
        DestroyControllerMemory(memory, heap);
    }
}
