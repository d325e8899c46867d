// The serialized forms of Canvas and CanvasGroup: bytes laid out by hand in
// both byte orders, read back field by field; the type trees; the remap.
#include <string>
#include <vector>

#include "Runtime/Serialize/Cache/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/Cache/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"
#include "Runtime/UI/tests/UITestSupport.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
using UI::Canvas;
using UI::CanvasGroup;

// A read test lists the bytes in the order in which the object transfers its fields, passes them
// through ReadBytes and then checks the getters. Adding or moving a serialized field therefore
// means changing the byte list and the type tree table together.
class CanvasTransferTest : public UIFixture
{
};

// Reads the bytes (the component part left out) natively or swapped.
void ReadBytes(Object& object, const std::vector<uint8_t>& bytes, bool bigEndian)
{
    BlockMemoryCacheWriter memory(kMemTempAlloc);
    CacheCursorWriter cursor;
    cursor.InitWrite(memory);
    cursor.WriteLarge(bytes.data(), bytes.size());
    // The cursor has to finish before the blocks are handed to the reader. The reader works on
    // blocks owned by the writer above, so the writer must outlive it.
    cursor.CompleteWriting();
    MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), static_cast<int32_t>(bytes.size()), 256);
    if (bigEndian)
    {
        // Leaving out the hierarchy links drops m_GameObject, so the bytes begin with m_Enabled in
        // both branches.
        SwappedStreamRead transfer(kTransferOtherByteOrder | kTransferLeaveOutHierarchyLinks, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(blocks, 0, bytes.size());
        object.TransferSwappedRead(transfer);
        // The end position must equal the number of bytes given. This catches a field that is
        // missing, extra or of the wrong width even when the values happen to look right.
        EXPECT_EQ(bytes.size(), transfer.GetCachedReader().EndRead());
    }
    else
    {
        StreamRead transfer(kTransferLeaveOutHierarchyLinks, kMemTempAlloc);
        transfer.GetCachedReader().InitRead(blocks, 0, bytes.size());
        object.TransferRead(transfer);
        EXPECT_EQ(bytes.size(), transfer.GetCachedReader().EndRead());
    }
}

// Writes the enabled byte and three bytes of padding, so the next field starts at offset 4. Single
// bytes read the same in either order, so no byte order is passed in.
void AppendBehaviourPart(std::vector<uint8_t>& out, uint8_t enabled)
{
    AppendValue<uint8_t>(out, enabled, false);
    for (int i = 0; i < 3; ++i)
        AppendValue<uint8_t>(out, 0, false);
}

TEST_F(CanvasTransferTest, CanvasReadsBackEveryFieldInBothByteOrders)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        std::vector<uint8_t> bytes;
        AppendBehaviourPart(bytes, 0);
        AppendValue<int32_t>(bytes, 1, bigEndian);      // m_RenderMode
        AppendValue<int32_t>(bytes, 0, bigEndian);      // m_Camera.m_FileID
        AppendValue<int64_t>(bytes, 0, bigEndian);      // m_Camera.m_PathID
        AppendValue<float>(bytes, 42.5f, bigEndian);    // m_PlaneDistance
        // The four bools fill offsets 24 to 27, so the alignment after the last one adds no
        // padding and m_SortingLayerID follows at 28. The whole canvas takes 35 bytes.
        AppendValue<uint8_t>(bytes, 1, bigEndian);      // m_PixelPerfect
        AppendValue<uint8_t>(bytes, 0, bigEndian);      // m_ReceivesEvents
        AppendValue<uint8_t>(bytes, 1, bigEndian);      // m_OverrideSorting
        AppendValue<uint8_t>(bytes, 1, bigEndian);      // m_OverridePixelPerfect
        AppendValue<int32_t>(bytes, 12345, bigEndian);  // m_SortingLayerID
        AppendValue<uint16_t>(bytes, 40000, bigEndian); // m_SortingOrder
        AppendValue<int8_t>(bytes, -3, bigEndian);      // m_TargetDisplay

        GameObject& object = Make("Read", nullptr, {"Canvas"}, false);
        Canvas& canvas = CanvasOf(object);
        ReadBytes(canvas, bytes, bigEndian);
        EXPECT_FALSE(canvas.GetEnabled());
        // The stored getters are needed here. Without a camera, GetRenderMode() would report
        // overlay, which would hide the 1 that was read.
        EXPECT_EQ(1, canvas.GetStoredRenderMode());
        EXPECT_EQ(0, canvas.GetStoredCameraID());
        EXPECT_FLOAT_EQ(42.5f, canvas.GetPlaneDistance());
        EXPECT_TRUE(canvas.GetStoredPixelPerfect());
        EXPECT_FALSE(canvas.GetReceivesEvents());
        // This canvas has no parent, and the setter would refuse the override on a root. Reading
        // keeps the flag as it was written.
        EXPECT_TRUE(canvas.GetOverrideSorting());
        EXPECT_TRUE(canvas.GetOverridePixelPerfect());
        EXPECT_EQ(12345, canvas.GetStoredSortingLayerID());
        EXPECT_EQ(-25536, canvas.GetStoredSortingOrder()) << "40000 read as the SInt16 it is";
        EXPECT_EQ(-3, canvas.GetTargetDisplay());
        Destroy(object);
    }
}

TEST_F(CanvasTransferTest, CanvasTypeTreeNamesTypesAndFlags)
{
    Canvas& canvas = MakeCanvas("Canvas");
    TypeTree tree;
    // No flags are passed, so the tree includes m_GameObject, which the byte tests leave out.
    GenerateTypeTree(canvas, tree, 0);
    EXPECT_EQ(2, tree.Root().Version());
    struct Expected
    {
        const char* name;
        const char* type;
        uint32_t metaFlags;
    };
    // The table is in transfer order. A null type means that only the name is checked.
    const Expected expected[] = {
        {"m_GameObject", nullptr, 0},
        {"m_Enabled", nullptr, 0}, // the Behaviour part
        {"m_RenderMode", "int", 0},
        {"m_Camera", "PPtr<Camera>", 2048},
        {"m_PlaneDistance", "float", 0},
        {"m_PixelPerfect", "bool", 0},
        {"m_ReceivesEvents", "bool", 0},
        {"m_OverrideSorting", "bool", 0},
        {"m_OverridePixelPerfect", "bool", 0},
        {"m_SortingLayerID", "int", 1},
        {"m_SortingOrder", "SInt16", 1},
        {"m_TargetDisplay", "SInt8", 1},
    };
    size_t index = 0;
    for (TypeTreeCursor child = tree.Root().FirstChild(); child.IsValid();
         child = child.NextSibling(), ++index)
    {
        // Stops before reading past the table if the tree has more fields than expected. The check
        // after the loop catches a tree with fewer.
        ASSERT_LT(index, std::size(expected));
        const Expected& e = expected[index];
        EXPECT_STREQ(e.name, child.Name());
        if (e.type == nullptr)
            continue;
        EXPECT_STREQ(e.type, child.Type()) << e.name;
        // The mask keeps the low bits only, and the alignment flag is checked on its own. It must
        // be set on m_OverridePixelPerfect and clear on the other fields that get this far.
        EXPECT_EQ(e.metaFlags, child.MetaFlags() & 0xFFFu) << e.name;
        const bool aligned = (child.MetaFlags() & kAlignBytesFlag) != 0;
        EXPECT_EQ(std::string(e.name) == "m_OverridePixelPerfect", aligned) << e.name;
        if (std::string(e.name) == "m_Camera")
        {
            // The two parts match the bytes of the read test: four for the file id and eight for
            // the path id.
            ASSERT_EQ(2u, child.ChildCount());
            EXPECT_STREQ("m_FileID", child.FirstChild().Name());
            EXPECT_STREQ("m_PathID", child.FirstChild().NextSibling().Name());
            EXPECT_STREQ("SInt64", child.FirstChild().NextSibling().Type());
        }
    }
    EXPECT_EQ(std::size(expected), index);
}

// Stands in for the id mapping of a remap: it records what it is asked about and answers with the
// same id each time. The records show which references were visited, and the fixed answer shows
// that the result is written back.
class RemapToCamera : public GenerateIDFunctor
{
public:
    explicit RemapToCamera(int32_t to) : m_To(to) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back(instanceID);
        flags.push_back(metaFlags);
        return m_To;
    }
    std::vector<int32_t> seen;
    std::vector<uint32_t> flags;

private:
    int32_t m_To;
};

TEST_F(CanvasTransferTest, RemapReachesOnlyTheCamera)
{
    Camera& camera = MakeCamera("Camera");
    GameObject& object = Make("Canvas", nullptr, {"Canvas"}, false);
    Canvas& canvas = CanvasOf(object);
    RemapToCamera functor(camera.GetInstanceID());
    // With the hierarchy links left out, the game object reference is skipped. Otherwise the
    // functor would see it too and answer with the camera's id.
    PPtrRemap remap(kTransferLeaveOutHierarchyLinks, true);
    remap.SetGenerateIDFunctor(&functor);
    canvas.TransferRemap(remap);
    // The camera was not set, so the id seen is 0. An empty reference is passed to the functor
    // too, and its answer is stored.
    EXPECT_EQ((std::vector<int32_t>{0}), functor.seen);
    ASSERT_EQ(1u, functor.flags.size());
    EXPECT_NE(0u, functor.flags[0] & 2048u);
    EXPECT_EQ(camera.GetInstanceID(), canvas.GetStoredCameraID());
}

TEST_F(CanvasTransferTest, CanvasGroupReadsBackEveryFieldInBothByteOrders)
{
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        std::vector<uint8_t> bytes;
        AppendBehaviourPart(bytes, 1);
        AppendValue<float>(bytes, 0.25f, bigEndian);
        AppendValue<uint8_t>(bytes, 0, bigEndian);
        AppendValue<uint8_t>(bytes, 0, bigEndian);
        AppendValue<uint8_t>(bytes, 1, bigEndian);
        // Three bools follow the float, and this byte brings them up to four. The total is 4 + 4 +
        // 3 + 1 = 12, and the end position check in ReadBytes counts the padding as well.
        AppendValue<uint8_t>(bytes, 0, bigEndian); // alignment

        GameObject& object = Make("Read", nullptr, {"CanvasGroup"}, false);
        CanvasGroup& group = GroupOf(object);
        ReadBytes(group, bytes, bigEndian);
        EXPECT_FLOAT_EQ(0.25f, group.GetAlpha());
        EXPECT_FALSE(group.GetInteractable());
        EXPECT_FALSE(group.GetBlocksRaycasts());
        EXPECT_TRUE(group.GetIgnoreParentGroups());
        Destroy(object);
    }
}

TEST_F(CanvasTransferTest, CanvasGroupConsistencyCheckClampsAlpha)
{
    GameObject& object = Make("Group", nullptr, {"CanvasGroup"}, false);
    CanvasGroup& group = GroupOf(object);
    std::vector<uint8_t> bytes;
    AppendBehaviourPart(bytes, 1);
    AppendValue<float>(bytes, 7.0f, false);
    // Three flags and the alignment byte, as in the test above.
    for (int i = 0; i < 4; ++i)
        AppendValue<uint8_t>(bytes, 1, false);
    ReadBytes(group, bytes, false);
    // Reading doesn't limit the value, so 7 is still there. Only CheckConsistency brings it down
    // to 1, so code that runs between the two can see an alpha outside the range.
    EXPECT_FLOAT_EQ(7.0f, group.GetAlpha());
    group.CheckConsistency();
    EXPECT_FLOAT_EQ(1.0f, group.GetAlpha());
}
} // namespace
