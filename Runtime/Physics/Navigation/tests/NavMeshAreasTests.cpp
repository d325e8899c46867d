/*
 * Checks the table of 32 navigation areas: its reset values, its index check and the way it is
 * written to and read from a stream. The loading tests build their input from a stand-alone struct
 * that is written through the same kind of transfer but can hold fewer entries than the real
 * table. The fixture makes one table per test and resets it, so a test starts from the default
 * names and costs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Physics/Navigation/NavMeshAreas.h"
#include "Runtime/Physics/Navigation/tests/NavigationTestSupport.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Testing/LogCapture.h"

namespace
{
// The stored form of the table, with as many areas as a test stores.
struct StoredAreas
{
    dynamic_array<NavMeshAreaData> areas{kMemTempAlloc};

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(areas, "areas", 0x800);
    }
};

class NavMeshAreasTest : public ::testing::Test
{
protected:
    NavMeshAreasTest()
        : areas(*static_cast<NavMeshAreas*>(
              ProduceObject(NavMeshAreas::kClassID, 0, kMemBaseObject, kCreationModeRegister)))
    {
        areas.Reset();
    }
    ~NavMeshAreasTest() override { DestroyObjectImmediate(&areas, 0); }

    NavMeshAreas& areas;
};

// Turns name and cost pairs into the bytes of a stored table with just that many areas, ready for
// ReadStream on a real table.
std::vector<uint8_t> StoredWith(std::initializer_list<std::pair<const char*, float>> entries)
{
    StoredAreas stored;
    for (const auto& entry : entries)
    {
        NavMeshAreaData data;
        data.name = entry.first;
        data.cost = entry.second;
        stored.areas.push_back(data);
    }
    return WriteStream([&](StreamWrite& w) { stored.Transfer(w); });
}
} // namespace

TEST_F(NavMeshAreasTest, ResetNamesTheFirstThreeAndKeepsTheOtherNames)
{
    // Area 3 has no built-in name, so Reset keeps "Water" but puts its cost back to 1. Area 0
    // loses "Road" as well as its cost.
    areas.SetArea(3, "Water", 7.0f);
    areas.SetArea(0, "Road", 3.0f);
    areas.Reset();
    EXPECT_EQ(areas.GetArea(0).name, "Walkable");
    EXPECT_EQ(areas.GetArea(1).name, "Not Walkable");
    EXPECT_EQ(areas.GetArea(2).name, "Jump");
    EXPECT_EQ(areas.GetAreaCost(2), 2.0f);
    EXPECT_EQ(areas.GetArea(3).name, "Water");
    EXPECT_EQ(areas.GetAreaCost(3), 1.0f);
}

TEST_F(NavMeshAreasTest, GetAreaCostChecksTheIndex)
{
    // 31 is the last valid index. 32 logs an error and answers 0 instead of reading past the
    // table.
    areas.SetArea(31, "Last", 9.5f);
    EXPECT_EQ(areas.GetAreaCost(31), 9.5f);
    LogCapture capture;
    capture.Expect("Index out of bounds", 1);
    EXPECT_EQ(areas.GetAreaCost(32), 0.0f);
}

// The offsets follow from four-byte alignment: count at 0, first length at 4, "Walkable" at 8 to
// 15, first cost at 16, second length at 20, "abcde" at 24 to 28 with padding up to 31, second
// cost at 32.
TEST_F(NavMeshAreasTest, StreamFormIsTheCountThenNameAndCostPerArea)
{
    areas.SetArea(1, "abcde", 4.0f);
    const std::vector<uint8_t> bytes = WriteStream([&](StreamWrite& w) { areas.TransferWrite(w); });
    int32_t count;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 32);
    int32_t length;
    std::memcpy(&length, bytes.data() + 4, 4);
    EXPECT_EQ(length, 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 8), 8), "Walkable");
    // Second entry: "abcde" padded to 8 bytes, then the cost.
    std::memcpy(&length, bytes.data() + 20, 4);
    EXPECT_EQ(length, 5);
    float cost;
    std::memcpy(&cost, bytes.data() + 32, 4);
    EXPECT_EQ(cost, 4.0f);
}

TEST_F(NavMeshAreasTest, LoadingRenamesADefaultFirstAreaOnly)
{
    // The stored name must match "Default" exactly, capital letter included, to be replaced;
    // "default" loads as it is.
    struct Case
    {
        const char* stored;
        const char* loaded;
    } cases[] = {{"Default", "Walkable"}, {"Ground", "Ground"}, {"default", "default"}};
    for (const Case& c : cases)
    {
        ReadStream(areas, StoredWith({{c.stored, 1.0f}}));
        EXPECT_EQ(areas.GetArea(0).name, c.loaded) << c.stored;
    }
}

TEST_F(NavMeshAreasTest, LoadingFewerAreasChangesOnlyThatMany)
{
    // Just past the five areas stored below, which fill indices 0 to 4. Its name and cost must
    // survive the load.
    areas.SetArea(5, "Kept", 6.0f);
    ReadStream(areas, StoredWith({{"a", 2.0f}, {"b", 3.0f}, {"c", 4.0f}, {"d", 5.0f}, {"e", 6.5f}}));
    EXPECT_EQ(areas.GetArea(4).name, "e");
    EXPECT_EQ(areas.GetAreaCost(4), 6.5f);
    EXPECT_EQ(areas.GetArea(5).name, "Kept");
    EXPECT_EQ(areas.GetAreaCost(5), 6.0f);
}

TEST_F(NavMeshAreasTest, WrittenTableReadsBackWhole)
{
    areas.SetArea(17, "Mud", 12.0f);
    const std::vector<uint8_t> bytes = WriteStream([&](StreamWrite& w) { areas.TransferWrite(w); });
    // Wiped after writing, so the values checked below must come from the bytes.
    areas.SetArea(17, "", 1.0f);
    ReadStream(areas, bytes);
    EXPECT_EQ(areas.GetArea(17).name, "Mud");
    EXPECT_EQ(areas.GetAreaCost(17), 12.0f);
}
