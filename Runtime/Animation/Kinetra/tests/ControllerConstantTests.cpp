/*
 * Checks the stored form of controller constants by building one in an allocator, writing it to
 * bytes and reading those bytes back directly, byte-swapped or through a type tree. Structs with
 * their own field names and version numbers stand for older stored forms; ConvertStored writes and
 * describes such a struct, then reads the bytes into the current type, so the conversion rules
 * show up as expected values. The same fixture controller runs through most tests and must match
 * the output of a separate Python script byte for byte. The closing tests spoil one index at a
 * time and expect the reader or the validator to refuse the controller.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Animation/Kinetra/Controller/ControllerConstant.h"
#include "Runtime/Animation/Kinetra/tests/KinetraControllerBuilder.h"
#include "Testing/LogCapture.h"

using namespace kinetra;
using kinetra_testing::ConditionSpec;
using kinetra_testing::ControllerBuilder;
using kinetra_testing::Leaf;
using kinetra_testing::NodeSpec;

namespace
{
// The IDs must differ from one another. The fixture's states refer to kSpeed and kJump alone;
// kGrounded and kCount are there so that a bool and an int default are stored too.
constexpr uint32_t kSpeed = 0x1111;
constexpr uint32_t kGrounded = 0x2222;
constexpr uint32_t kJump = 0x3333;
constexpr uint32_t kCount = 0x4444;

// The controller that Testing/write_controller.py writes independently.
ControllerBuilder FixtureController()
{
    // A change to any value here has to be made in the script as well, because the two outputs are
    // compared for equality. Several tests below also rely on the two states, the single selector
    // and the two leaves when they choose an index that is just out of range.
    ControllerBuilder builder;
    // The third member is the default value. The only int parameter defaults to 3, which is read
    // back later as m_IntValues[0].
    builder.parameters = {{kSpeed, kFloatType, 0.5f},
                          {kGrounded, kBoolType, 1},
                          {kJump, kTriggerType, 0},
                          {kCount, kIntType, 3}};
    kinetra_testing::LayerSpec layer;
    layer.blending = kLayerAdditive;
    layer.binding = 7;
    layer.mask = {SkeletonMaskElement{0xABCD, 1.0f}};
    builder.layers = {layer};

    // The root is node 0 of its tree, and the leaves for clips 0 and 1 become nodes 1 and 2.
    // Children are named by node index and have to come after their parent; a child index of 0
    // here would be refused.
    NodeSpec root;
    root.type = kBlend1d;
    root.eventX = kSpeed;
    root.children = {1, 2};
    root.thresholds = {0, 1};
    kinetra_testing::StateSpec walk;
    walk.nameID = 10;
    kinetra_testing::TransitionSpec toRun;
    toRun.destination = 1;
    toRun.conditions = {ConditionSpec{GreaterThan, kSpeed, 0.25f}};
    toRun.id = 5;
    walk.transitions = {toRun};
    walk.trees = {{root, Leaf(0), Leaf(1)}};
    kinetra_testing::StateSpec run;
    run.nameID = 20;
    kinetra_testing::TransitionSpec toExit;
    // Destinations below the selector base are state indices, and those from the base upwards name
    // selectors. The base itself therefore means selector 0, the entry selector added below.
    toExit.destination = kSelectorStateBase;
    toExit.id = 6;
    run.transitions = {toExit};

    kinetra_testing::MachineSpec machine;
    machine.states = {walk, run};
    kinetra_testing::TransitionSpec jump;
    jump.destination = 0;
    jump.conditions = {ConditionSpec{IfTrue, kJump, 0}};
    jump.id = 7;
    machine.anyState = {jump};
    kinetra_testing::SelectorSpec entry;
    entry.fullPathID = 99;
    entry.transitions = {kinetra_testing::SelectorTransitionSpec{0, {}}};
    machine.selectors = {entry};
    builder.machines = {machine};
    return builder;
}

// Runs the script through the shell and collects its standard output. A pipe that cannot be opened
// and a script that exits with an error both give an empty vector, so a caller must test for
// emptiness before trusting a comparison.
std::vector<uint8_t> RunControllerWriter(const char* byteOrder)
{
    const std::string command =
        std::string("python3 ") + ORVEX_SOURCE_DIR + "/Testing/write_controller.py " + byteOrder;
    std::vector<uint8_t> bytes;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return bytes;
    uint8_t chunk[4096];
    size_t got;
    // fread may return less than a full chunk before the end, so only the bytes actually received
    // are appended; a count of zero ends the loop.
    while ((got = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    // The exit status is known only after the pipe is closed. Partial output from a failed run is
    // thrown away so that it is not mistaken for a complete blob.
    if (pclose(pipe) != 0)
        bytes.clear();
    return bytes;
}

// Reads four bytes in the host's byte order. Copying them avoids an unaligned access, but the
// offset is not checked, so offset + 4 must not exceed the size.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Older stored forms, described and written as such files were.
struct OldCondition
{
    uint32_t m_EventID = 9;
    float m_EventThreshold = 2;

    static const char* GetTypeString() { return "ConditionConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_EventID, "m_EventID");
        transfer.Transfer(m_EventThreshold, "m_EventThreshold");
    }
};

// Has no duration, no self-transition flag and no ordered-interruption flag, so those three come
// from the reader's defaults.
struct OldTransition
{
    uint32_t m_ConditionCount = 0;
    OffsetPtr<OffsetPtr<OldCondition>> m_Conditions;
    uint32_t m_DestinationState = 1;
    float m_ExitTime = 0.5f;
    int32_t m_InterruptionSource = InterruptBySourceFirst;

    static const char* GetTypeString() { return "TransitionConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferRecordArray(transfer, "m_ConditionConstantArray", m_Conditions, m_ConditionCount);
        transfer.Transfer(m_DestinationState, "m_DestinationState");
        transfer.Transfer(m_ExitTime, "m_ExitTime");
        transfer.Transfer(m_InterruptionSource, "m_InterruptionSource");
    }
};

// One struct covers several stored versions. The version is a member that a test sets before
// writing, and it decides both the number recorded in the type tree and whether leaf infos are
// stored.
struct OldState
{
    int version = 3;
    uint32_t m_TransitionCount = 0;
    OffsetPtr<OffsetPtr<OldTransition>> m_Transitions;
    uint32_t m_IndexCount = 0;
    OffsetPtr<int32_t> m_Indices;
    uint32_t m_TreeCount = 0;
    OffsetPtr<OffsetPtr<BlendTreeConstant>> m_Trees;
    // Stored as m_ID, yet expected in m_PathID after reading. The value 77 is unlike any default,
    // so it can only have come from the stored field.
    uint32_t m_ID = 77;
    float m_CycleOffset = 0.5f;
    uint32_t m_LeafInfoCount = 0;
    OffsetPtr<LeafInfoConstant> m_LeafInfos;

    static const char* GetTypeString() { return "StateConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TransferRecordArray(transfer, "m_TransitionConstantArray", m_Transitions, m_TransitionCount);
        TransferOffsetPtrArray(transfer, "m_BlendTreeConstantIndexArray", m_Indices, m_IndexCount);
        TransferRecordArray(transfer, "m_BlendTreeConstantArray", m_Trees, m_TreeCount);
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        // Leaf infos belong to versions 1 and 2. A version 3 state must not contain the field at
        // all, not even as an empty array.
        if (version <= 2)
            TransferOffsetPtrArray(transfer, "m_LeafInfoArray", m_LeafInfos, m_LeafInfoCount);
    }
};

// Both versions used by the test store exactly the same fields, so any difference in the result
// comes from the version number alone.
struct OldNode
{
    int version = 1;
    uint32_t m_ChildCount = 0;
    OffsetPtr<uint32_t> m_ChildIndices;
    uint32_t m_ThresholdCount = 0;
    OffsetPtr<float> m_ChildThresholdArray;
    uint32_t m_ClipID = 4;

    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TransferOffsetPtrArray(transfer, "m_ChildIndices", m_ChildIndices, m_ChildCount);
        TransferOffsetPtrArray(transfer, "m_ChildThresholdArray", m_ChildThresholdArray, m_ThresholdCount);
        transfer.Transfer(m_ClipID, "m_ClipID");
    }
};

// A controller stored with the layer array under its old name.
struct OldController
{
    // Borrowed, not owned. It must point to a built controller before Transfer runs, since its
    // members are passed on directly instead of being copied here.
    ControllerConstant* current;

    static const char* GetTypeString() { return "ControllerConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // This is the one field whose name differs. The array and count are the current ones, so
        // the layer contents are written in the current form.
        TransferRecordArray(transfer, "m_HumanLayerArray", current->m_LayerArray, current->m_LayerCount);
        TransferRecordArray(transfer, "m_StateMachineArray", current->m_StateMachineArray,
                            current->m_StateMachineCount);
        TransferOffsetPtr(transfer, "m_Values", current->m_Values);
        TransferOffsetPtr(transfer, "m_DefaultValues", current->m_DefaultValues);
    }
};

// Describes the stored struct with its own Transfer and then reads its bytes into a different
// type, so fields are matched through the tree and not by position. The stored object is taken by
// non-const reference because writing may fill in its null pointers. The allocator is shared by
// both directions and should outlive the target.
template <class Stored, class Target>
bool ConvertStored(Stored& stored, Target& target, memory::Allocator& blob)
{
    const std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(stored, &blob);
    TypeTree tree;
    kinetra_testing::DescribeBlob(stored, tree);
    return kinetra_testing::ConvertingReadBlob(bytes, tree, target, &blob);
}

// Builds an array of one record pointer, the shape TransferRecordArray expects. The array carries
// no length, so the caller must also set the matching count to 1.
template <class T> OffsetPtr<T>* OneRecord(memory::Allocator& blob, T* record)
{
    OffsetPtr<T>* entries = memory::AllocateArray<OffsetPtr<T>>(blob, 1, 8);
    // The allocator hands out raw storage; the pointer has to be constructed before Set may be
    // called on it.
    new (entries) OffsetPtr<T>();
    entries->Set(record);
    return entries;
}
} // namespace

// Covers a controller that was never filled in. Null value pointers are not stored as null: they
// come out as empty constants, so a reader can follow them without a check.
TEST(KinetraControllerConstant, NullValuePointersAreWrittenEmptyAndReadBackPresent)
{
    memory::ChainedAllocator blob;
    ControllerConstant constant;
    const std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(constant, &blob);
    // Two empty record arrays, an empty value constant, six empty value arrays.
    ASSERT_EQ(bytes.size(), 36u);
    // Nine words of four bytes, 2 + 1 + 6, and each one is a count of zero.
    for (size_t i = 0; i < bytes.size(); i += 4)
        EXPECT_EQ(WordAt(bytes, i), 0u);
    // Writing changed the source object too: both pointers were null before WriteBlob and are set
    // after it.
    ASSERT_NE(constant.m_Values.Get(), nullptr);
    ASSERT_NE(constant.m_DefaultValues.Get(), nullptr);

    ControllerConstant read;
    ASSERT_TRUE(kinetra_testing::ReadBlob<StreamRead>(bytes, read, &blob));
    ASSERT_NE(read.m_Values.Get(), nullptr);
    ASSERT_NE(read.m_DefaultValues.Get(), nullptr);
    EXPECT_EQ(read.m_Values->m_Count, 0u);
    EXPECT_EQ(read.m_DefaultValues->m_FloatCount, 0u);
}

TEST(KinetraControllerConstant, ThreeBoolValuesTakeSevenBytesAndOnePad)
{
    memory::ChainedAllocator blob;
    ValueArray values;
    // A vector of bool packs its elements into bits and has no bool pointer to offer, so the flags
    // are copied into a real array of single bytes.
    const std::vector<bool> flags = {true, false, true};
    bool* storage = memory::AllocateArray<bool>(blob, 3, 1);
    for (size_t i = 0; i < 3; ++i)
        storage[i] = flags[i];
    values.m_BoolValues.Set(storage);
    values.m_BoolCount = 3;
    const std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(values, &blob);
    // The count takes bytes 0 to 3, the flags bytes 4 to 6 and the padding byte 7. The five
    // remaining value arrays are empty and add one count each, giving 28 bytes.
    ASSERT_EQ(bytes.size(), 8u + 5 * 4);
    EXPECT_EQ(WordAt(bytes, 0), 3u);
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[5], 0);
    EXPECT_EQ(bytes[6], 1);
    EXPECT_EQ(bytes[7], 0);
    // The next count starts at 8 and not at 7, which shows that the array is padded to a multiple
    // of four before the following field.
    EXPECT_EQ(WordAt(bytes, 8), 0u);
}

// Sends the fixture through four reading paths and expects one result. Comparing with the script's
// bytes catches a layout change that writing and reading would otherwise agree on between
// themselves.
TEST(KinetraControllerConstant, NativeSwappedConvertingAndIndependentBlobsReadEqual)
{
    memory::ChainedAllocator blob;
    ControllerConstant* built = FixtureController().Build(blob);
    const std::vector<uint8_t> native = kinetra_testing::WriteBlob(*built, &blob);
    const std::vector<uint8_t> little = RunControllerWriter("little");
    const std::vector<uint8_t> big = RunControllerWriter("big");
    // An empty result means that the script failed to run or to finish, so the test stops here
    // before comparing.
    ASSERT_FALSE(little.empty());
    // The native bytes are in host order, so this equality holds on a little-endian host.
    EXPECT_EQ(little, native);
    TypeTree tree;
    kinetra_testing::DescribeBlob(*built, tree);

    // Kinds 0 and 1 read directly, in host order and swapped. Kinds 2 and 3 read through the type
    // tree, the last with the swap flag set. The tree was made from the native object and serves
    // both byte orders.
    for (int kind = 0; kind < 4; ++kind)
    {
        SCOPED_TRACE(kind);
        ControllerConstant read;
        LogCapture log;
        bool sound = false;
        if (kind == 0)
            sound = kinetra_testing::ReadBlob<StreamRead>(native, read, &blob);
        else if (kind == 1)
            sound = kinetra_testing::ReadBlob<SwappedStreamRead>(big, read, &blob);
        else if (kind == 2)
            sound = kinetra_testing::ConvertingReadBlob(native, tree, read, &blob);
        else
            sound = kinetra_testing::ConvertingReadBlob(big, tree, read, &blob, true);
        ASSERT_TRUE(sound);
        // A sound controller has to pass the reader's validation without a message.
        EXPECT_TRUE(log.Messages().empty());
        ASSERT_EQ(read.m_LayerCount, 1u);
        EXPECT_EQ(read.m_LayerArray[0]->m_LayerBlendingMode, kLayerAdditive);
        EXPECT_EQ(read.m_LayerArray[0]->m_SkeletonMask->m_Data[0].m_PathHash, 0xABCDu);
        const StateMachineConstant& machine = *read.m_StateMachineArray[0];
        ASSERT_EQ(machine.m_StateCount, 2u);
        // Node 2 of the first state's tree is the second leaf, which was built for clip 1.
        const BlendTreeNodeConstant& leaf =
            *machine.m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[2];
        EXPECT_EQ(leaf.m_ClipID, 1u);
        // The transition to 30000 names the entry selector, not a state.
        const uint32_t exit =
            machine.m_StateConstantArray[1]->m_TransitionConstantArray[0]->m_DestinationState;
        EXPECT_TRUE(IsSelectorState(exit));
        EXPECT_EQ(GetSelectorIndex(exit), 0u);
        EXPECT_TRUE(machine.m_SelectorStateConstantArray[0]->m_IsEntry);
        EXPECT_EQ(read.m_DefaultValues->m_IntValues[0], 3);
        // Writing the copy again covers the fields that are not compared one by one above, for
        // every reading path.
        EXPECT_EQ(kinetra_testing::WriteBlob(read, &blob), native);
    }
    // The blob holds no object references: a remapping pass changes nothing.
    PPtrRemap remap(0, true);
    remap.Transfer(*built, "Base");
    EXPECT_EQ(kinetra_testing::WriteBlob(*built, &blob), native);
}

// Looks at the description and not at the data: type names, field names and version numbers are
// what a later conversion has to go by.
TEST(KinetraControllerConstant, TypeTreeNamesTheRecordsAndVersions)
{
    memory::ChainedAllocator blob;
    ControllerConstant* built = FixtureController().Build(blob);
    TypeTree tree;
    kinetra_testing::DescribeBlob(*built, tree);
    bool blendingMode = false;
    int stateVersion = 0;
    int nodeVersion = 0;
    int dataRecords = 0;
    // A std::function is used because the lambda calls itself and must be able to name itself
    // through its capture.
    std::function<void(const TypeTreeCursor&)> walk = [&](const TypeTreeCursor& node)
    {
        // The cast is part of the stored field name, so the comparison includes it literally.
        if (std::strcmp(node.Name(), "(int&)m_LayerBlendingMode") == 0)
            blendingMode = true;
        if (std::strcmp(node.Type(), "StateConstant") == 0)
            stateVersion = node.Version();
        if (std::strcmp(node.Type(), "BlendTreeNodeConstant") == 0)
            nodeVersion = node.Version();
        // One counter serves the three data record types. The tree describes an array's element
        // type and not its elements, so the three nodes of the fixture do not multiply the total.
        if (std::strcmp(node.Type(), "Blend1dDataConstant") == 0 ||
            std::strcmp(node.Type(), "Blend2dDataConstant") == 0 ||
            std::strcmp(node.Type(), "BlendDirectDataConstant") == 0)
            ++dataRecords;
        for (TypeTreeCursor child = node.FirstChild(); child.IsValid(); child = child.NextSibling())
            walk(child);
    };
    walk(tree.Root());
    EXPECT_TRUE(blendingMode);
    // Both versions started at 0, so a type that is missing from the tree fails here as well.
    EXPECT_EQ(stateVersion, 3);
    EXPECT_EQ(nodeVersion, 2);
    EXPECT_EQ(dataRecords, 3);
}

// Nests a condition in a transition in a state, all in old forms, and checks that stored values
// survive while absent fields get their defaults.
TEST(KinetraControllerConstant, OldStatesTransitionsAndConditionsReadWithTheirDefaults)
{
    for (int version : {1, 3})
    {
        SCOPED_TRACE(version);
        memory::ChainedAllocator blob;
        OldState stored;
        stored.version = version;
        OldTransition* transition = ControllerBuilder::New<OldTransition>(blob);
        transition->m_Conditions.Set(OneRecord(blob, ControllerBuilder::New<OldCondition>(blob)));
        // The count is separate from the pointer; left at 0, the condition would not be written.
        transition->m_ConditionCount = 1;
        stored.m_Transitions.Set(OneRecord(blob, transition));
        stored.m_TransitionCount = 1;

        StateConstant read;
        ASSERT_TRUE(ConvertStored(stored, read, blob));
        EXPECT_EQ(read.m_PathID, 77u) << "the old name of the path ID";
        // Both versions store 0.5. The reader ignores the field for version 1, so 0 is expected
        // there, and keeps it for version 3.
        EXPECT_EQ(read.m_CycleOffset, version == 1 ? 0.0f : 0.5f);
        ASSERT_EQ(read.m_TransitionCount, 1u);
        const TransitionConstant& t = *read.m_TransitionConstantArray[0];
        EXPECT_EQ(t.m_ExitTime, 0.5f);
        EXPECT_EQ(t.m_InterruptionSource, InterruptBySourceFirst);
        // These three fields are not in the old transition. Ordered interruption defaults to true,
        // unlike the other two, which are false and 0.
        EXPECT_FALSE(t.m_CanTransitionToSelf);
        EXPECT_TRUE(t.m_OrderedInterruption);
        EXPECT_EQ(t.m_TransitionDuration, 0.0f);
        ASSERT_EQ(t.m_ConditionCount, 1u);
        // The mode is not stored. IfTrue is what the reader fills in, while the ID and threshold
        // come from the stored struct.
        EXPECT_EQ(t.m_ConditionConstantArray[0]->m_ConditionMode, uint32_t(IfTrue));
        EXPECT_EQ(t.m_ConditionConstantArray[0]->m_EventID, 9u);
        EXPECT_EQ(t.m_ConditionConstantArray[0]->m_EventThreshold, 2.0f);
    }
}

// In the older form leaves hold clip IDs, and each leaf info lists IDs that begin at a given
// index. Reading turns an ID into the offset of its list plus its position in that list.
TEST(KinetraControllerConstant, LeafInfosTurnClipIDsIntoIndices)
{
    const uint32_t A = 0xA000, B = 0xB000, C = 0xC000;
    struct Case
    {
        const char* name;
        uint32_t indexCount;
        uint32_t leafInfoCount;
        uint32_t keptIndexCount;
    };
    // The kept count is the smaller of the two. With 3 indices and 2 leaf infos the third index is
    // dropped; with 1 index both leaf infos still take part in translating IDs.
    const Case cases[] = {{"equal counts", 2, 2, 2},
                          {"more leaf infos than indices", 1, 2, 1},
                          {"fewer leaf infos than indices", 3, 2, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        memory::ChainedAllocator blob;
        OldState stored;
        // Version 2 is the newest one for which OldState stores leaf infos.
        stored.version = 2;
        NodeSpec root;
        root.children = {1, 2, 3};
        root.thresholds = {0, 1, 2};
        BlendTreeConstant* tree = ControllerBuilder::BuildTree(blob, {root, Leaf(B), Leaf(C), Leaf(0x1234)});
        stored.m_Trees.Set(OneRecord(blob, tree));
        stored.m_TreeCount = 1;
        ControllerBuilder::Fill(blob, stored.m_Indices, stored.m_IndexCount,
                                std::vector<int32_t>(c.indexCount, 0));
        // Both records are constructed in raw storage before Fill sets their pointers and counts.
        LeafInfoConstant* infos = memory::AllocateArray<LeafInfoConstant>(blob, 2, 8);
        new (infos) LeafInfoConstant();
        new (infos + 1) LeafInfoConstant();
        ControllerBuilder::Fill(blob, infos[0].m_IDArray, infos[0].m_Count, std::vector<uint32_t>{A, B});
        infos[0].m_IndexOffset = 10;
        ControllerBuilder::Fill(blob, infos[1].m_IDArray, infos[1].m_Count, std::vector<uint32_t>{C});
        infos[1].m_IndexOffset = 20;
        stored.m_LeafInfos.Set(infos);
        stored.m_LeafInfoCount = c.leafInfoCount;

        StateConstant read;
        ASSERT_TRUE(ConvertStored(stored, read, blob));
        EXPECT_EQ(read.m_BlendTreeIndexCount, c.keptIndexCount);
        const BlendTreeConstant& converted = *read.m_BlendTreeConstantArray[0];
        // The root names no clip and must stay so. B is at position 1 of the list starting at 10,
        // hence 11, and C is at position 0 of the list starting at 20, hence 20. The last leaf's
        // ID is in neither list and keeps its value.
        EXPECT_EQ(converted.m_NodeArray[0]->m_ClipID, kNoIndex);
        EXPECT_EQ(converted.m_NodeArray[1]->m_ClipID, 11u);
        EXPECT_EQ(converted.m_NodeArray[2]->m_ClipID, 20u);
        EXPECT_EQ(converted.m_NodeArray[3]->m_ClipID, 0x1234u);
    }
}

// A version 1 node has its thresholds directly in the node. Reading moves them into the
// one-dimensional data, and creates the other data records even though nothing was stored for
// them.
TEST(KinetraControllerConstant, AVersionOneNodeKeepsItsThresholdsInTheOneDimensionalData)
{
    for (int version : {1, 2})
    {
        SCOPED_TRACE(version);
        memory::ChainedAllocator blob;
        OldNode stored;
        stored.version = version;
        ControllerBuilder::Fill(blob, stored.m_ChildThresholdArray, stored.m_ThresholdCount,
                                std::vector<float>{0.5f, 1, 2});
        BlendTreeNodeConstant read;
        ASSERT_TRUE(ConvertStored(stored, read, blob));
        EXPECT_EQ(read.m_ClipID, 4u);
        ASSERT_NE(read.m_Blend1dData.Get(), nullptr);
        ASSERT_NE(read.m_Blend2dData.Get(), nullptr);
        ASSERT_NE(read.m_BlendDirectData.Get(), nullptr);
        const Blend1dDataConstant& data = *read.m_Blend1dData;
        if (version == 2)
        {
            // The same array was stored, but the old field is not taken over from a version 2
            // node.
            EXPECT_EQ(data.m_ChildCount, 0u);
            continue;
        }
        // The 3 comes from the number of thresholds; the node itself was stored with no children.
        ASSERT_EQ(data.m_ChildCount, 3u);
        EXPECT_EQ(data.m_ChildThresholdArray[0], 0.5f);
        EXPECT_EQ(data.m_ChildThresholdArray[2], 2.0f);
    }
}

// Only the name of the layer array differs from the current form. The fixture's binding of 7 shows
// that the layer's contents arrived and not just a count.
TEST(KinetraControllerConstant, OldLayerNamesLandInTheLayerArray)
{
    memory::ChainedAllocator blob;
    OldController stored{FixtureController().Build(blob)};
    ControllerConstant read;
    LogCapture log;
    ASSERT_TRUE(ConvertStored(stored, read, blob));
    EXPECT_TRUE(log.Messages().empty());
    ASSERT_EQ(read.m_LayerCount, 1u);
    EXPECT_EQ(read.m_LayerArray[0]->m_Binding, 7u);
    EXPECT_EQ(read.m_StateMachineCount, 1u);
}

// Each case breaks a single index in an otherwise valid controller. Writing does not object, so
// the bad value reaches the reader, which must report it and give up the layers and state machines
// as a whole.
TEST(KinetraControllerConstant, AConstantWithAnIndexOutOfRangeIsDropped)
{
    struct Case
    {
        const char* name;
        std::function<void(ControllerConstant&)> spoil;
        const char* message;
    };
    auto machine = [](ControllerConstant& c) -> StateMachineConstant& { return *c.m_StateMachineArray[0]; };
    auto state = [&](ControllerConstant& c, uint32_t s) -> StateConstant&
    { return *machine(c).m_StateConstantArray[s]; };
    auto node = [&](ControllerConstant& c, uint32_t n) -> BlendTreeNodeConstant&
    { return *state(c, 0).m_BlendTreeConstantArray[0]->m_NodeArray[n]; };
    // Two-child band data, built alongside each spoiled controller.
    Blend2dDataConstant* bandData = nullptr;
    // Values are mostly the first ones out of range: state 2 of two states, selector destination
    // 30001 with one selector, child 3 of three nodes. Each message is the piece of log text that
    // identifies the failed check.
    const std::vector<Case> cases = {
        {"a destination past the states",
         [&](ControllerConstant& c) { state(c, 0).m_TransitionConstantArray[0]->m_DestinationState = 2; },
         "TransitionConstant 0 of StateConstant 0"},
        {"a destination past the selectors",
         [&](ControllerConstant& c) { state(c, 1).m_TransitionConstantArray[0]->m_DestinationState = 30001; },
         "TransitionConstant 0 of StateConstant 1"},
        {"an any-state destination",
         [&](ControllerConstant& c)
         { machine(c).m_AnyStateTransitionConstantArray[0]->m_DestinationState = 9; },
         "any-state"},
        {"a selector destination",
         [&](ControllerConstant& c)
         { machine(c).m_SelectorStateConstantArray[0]->m_TransitionConstantArray[0]->m_Destination = 40000; },
         "SelectorTransitionConstant 0 of selector 0"},
        {"a layer's state machine", [](ControllerConstant& c) { c.m_LayerArray[0]->m_StateMachineIndex = 1; },
         "LayerConstant 0: m_StateMachineIndex"},
        {"a layer's motion set",
         [](ControllerConstant& c) { c.m_LayerArray[0]->m_StateMachineMotionSetIndex = 1; },
         "m_StateMachineMotionSetIndex 1"},
        {"the default state", [&](ControllerConstant& c) { machine(c).m_DefaultState = 2; },
         "m_DefaultState 2"},
        {"a blend-tree index",
         [&](ControllerConstant& c) { state(c, 0).m_BlendTreeConstantIndexArray[0] = 1; },
         "blend-tree index 1"},
        {"a child before its parent", [&](ControllerConstant& c) { node(c, 0).m_ChildIndices[1] = 0; },
         "BlendTreeNodeConstant 0 has child 0"},
        {"a child past the nodes", [&](ControllerConstant& c) { node(c, 0).m_ChildIndices[1] = 3; },
         "has child 3"},
        {"thresholds not per child",
         [&](ControllerConstant& c) { node(c, 0).m_Blend1dData->m_ChildCount = 1; },
         "Blend1dDataConstant of node 0"},
        {"2D data not per child",
         [&](ControllerConstant& c) { node(c, 0).m_BlendType = Blend2dCartesianBand; },
         "Blend2dDataConstant of node 0"},
        {"a directional node without positions",
         [&](ControllerConstant& c) { node(c, 0).m_BlendType = Blend2dDirectional; },
         "no position per child"},
        {"a neighbour past the children",
         [&](ControllerConstant& c)
         {
             // The node gets matching two-child data along with the new type, so the per-child
             // count checks pass and the neighbour is the only fault. Valid children are 0 and 1,
             // which makes 2 the first bad one.
             BlendTreeNodeConstant& band = node(c, 0);
             band.m_BlendType = Blend2dPolarBand;
             band.m_Blend2dData.Set(bandData);
             bandData->m_ChildNeighborListArray[1].m_NeighborArray[0] = 2;
         },
         "MotionNeighborList 1 of node 0 names child 2 of 2"},
        {"an unknown blend type", [&](ControllerConstant& c) { node(c, 0).m_BlendType = 9; }, "blend type 9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        memory::ChainedAllocator blob;
        ControllerConstant* built = FixtureController().Build(blob);
        // Shows that the controller is sound before it is spoiled, so the failure below is due to
        // the change alone.
        EXPECT_TRUE(ValidateControllerConstant(*built).valid);
        // A separate tree is built only for its 2D data; the builder supplies the neighbour lists
        // that go with the two positions.
        NodeSpec band;
        band.type = Blend2dPolarBand;
        band.positions = {{1, 0}, {0, 1}};
        band.children = {1, 2};
        bandData =
            ControllerBuilder::BuildTree(blob, {band, Leaf(0), Leaf(1)})->m_NodeArray[0]->m_Blend2dData.Get();
        c.spoil(*built);
        const std::vector<uint8_t> bytes = kinetra_testing::WriteBlob(*built, &blob);
        ControllerConstant read;
        LogCapture log;
        // The expectation is registered before reading, since the message is logged during the
        // read.
        log.Expect(c.message);
        kinetra_testing::ReadBlob<StreamRead>(bytes, read, &blob);
        // One bad index anywhere empties both arrays, so no half-usable controller remains. The
        // value pointers stay set, as they do for an empty controller.
        EXPECT_EQ(read.m_LayerCount, 0u);
        EXPECT_EQ(read.m_StateMachineCount, 0u);
        EXPECT_NE(read.m_Values.Get(), nullptr);
    }
}

// The clip count is an optional argument. The leaves name clips 0 and 1, so a count of 2 is
// enough, while with a count of 1 the index 1 is already out of range.
TEST(KinetraControllerConstant, ClipIndicesAreCheckedAgainstAKnownClipCount)
{
    memory::ChainedAllocator blob;
    ControllerConstant* built = FixtureController().Build(blob);
    EXPECT_TRUE(ValidateControllerConstant(*built, 2).valid);
    const ControllerValidation tooFew = ValidateControllerConstant(*built, 1);
    EXPECT_FALSE(tooFew.valid);
    EXPECT_NE(std::string(tooFew.message).find("names clip 1 of 1"), std::string::npos) << tooFew.message;
}
