#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/TagManager.h"
#include "Testing/LogCapture.h"

namespace
{
class TagManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = static_cast<TagManager*>(
            AllocateInstanceID(ProduceObjectOfClass<TagManager>(kMemBaseObject, kCreationModeRegister)));
        m_Manager->Reset();
    }
    void TearDown() override { DestroyObjectImmediate(m_Manager, 0); }

    static dynamic_array<EngineString> Names(std::initializer_list<const char*> names)
    {
        dynamic_array<EngineString> array;
        for (const char* name : names)
            array.push_back(EngineString(name));
        return array;
    }

    static SortingLayerEntry Layer(const char* name, uint32_t uniqueID)
    {
        SortingLayerEntry entry;
        entry.name = name;
        entry.uniqueID = uniqueID;
        return entry;
    }

    TagManager* m_Manager = nullptr;
};
} // namespace

TEST_F(TagManagerTest, ResetRegistersTheDefaultTagsAndLayers)
{
    const std::pair<const char*, int> tags[] = {{"Untagged", 0},       {"Respawn", 1},    {"Finish", 2},
                                                {"EditorOnly", 3},     {"MainCamera", 5}, {"Player", 6},
                                                {"GameController", 7}, {"Unknown", -1}};
    for (const auto& tag : tags)
        EXPECT_EQ(tag.second, m_Manager->StringToTag(tag.first)) << tag.first;
    EXPECT_STREQ("MainCamera", m_Manager->TagIDToName(5).c_str());
    EXPECT_TRUE(m_Manager->TagIDToName(4).empty());

    const char* layers[] = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", ""};
    for (uint32_t layer = 0; layer < 9; ++layer)
        EXPECT_STREQ(layers[layer], m_Manager->LayerToName(layer).c_str()) << layer;

    ASSERT_EQ(1u, m_Manager->GetSortingLayers().size());
    EXPECT_STREQ("Default", m_Manager->GetSortingLayers()[0].name.c_str());
    EXPECT_EQ(0u, m_Manager->GetSortingLayers()[0].uniqueID);
}

TEST_F(TagManagerTest, UserTagsAreNumberedFrom20000SkippingEmptyNames)
{
    m_Manager->ApplyReadTags(Names({"Enemy", "", "Pickup"}));
    EXPECT_EQ(20000, m_Manager->StringToTag("Enemy"));
    EXPECT_EQ(20001, m_Manager->StringToTag("Pickup"));
    EXPECT_STREQ("Pickup", m_Manager->TagIDToName(20001).c_str());

    dynamic_array<EngineString> written;
    m_Manager->GetUserTagNames(written);
    ASSERT_EQ(2u, written.size());
    EXPECT_STREQ("Enemy", written[0].c_str());
    EXPECT_STREQ("Pickup", written[1].c_str());
}

TEST_F(TagManagerTest, AUserTagNamedLikeADefaultTagIsLoggedAndTheDefaultKeepsTheName)
{
    LogCapture capture;
    capture.Expect("Default GameObject Tag: Player already registered");
    m_Manager->ApplyReadTags(Names({"Player"}));
    EXPECT_EQ(6, m_Manager->StringToTag("Player"));
    EXPECT_STREQ("Player", m_Manager->TagIDToName(20000).c_str());

    capture.Expect("Default GameObject Tag for name: Again already registered");
    m_Manager->RegisterDefaultTag(20000, "Again");
    EXPECT_STREQ("Player", m_Manager->TagIDToName(20000).c_str());
}

TEST_F(TagManagerTest, OnlyUserLayersTakeReadNames)
{
    dynamic_array<EngineString> layers;
    m_Manager->GetLayerNames(layers);
    layers[3] = "Builtin";
    layers[8] = "Ground";
    layers.resize_initialized(40);
    for (size_t i = 9; i < layers.size(); ++i)
        layers[i] = ("L" + std::to_string(i)).c_str();
    m_Manager->ApplyReadLayers(layers);

    EXPECT_TRUE(m_Manager->LayerToName(3).empty());
    EXPECT_STREQ("Ground", m_Manager->LayerToName(8).c_str());
    EXPECT_STREQ("L31", m_Manager->LayerToName(31).c_str());
    EXPECT_STREQ("Default", m_Manager->LayerToName(0).c_str());
}

TEST_F(TagManagerTest, ADuplicateLayerNameIsLoggedButStillNamesItsLayer)
{
    LogCapture capture;
    capture.Expect("Default GameObject BitMask: Twin already registered");
    m_Manager->RegisterDefaultLayer(9, "Twin");
    m_Manager->RegisterDefaultLayer(10, "Twin");
    EXPECT_STREQ("Twin", m_Manager->LayerToName(9).c_str());
    EXPECT_STREQ("Twin", m_Manager->LayerToName(10).c_str());

    capture.Expect("Default GameObject BitMask for name: Other already registered");
    m_Manager->RegisterDefaultLayer(9, "Other");
    EXPECT_STREQ("Twin", m_Manager->LayerToName(9).c_str());
}

TEST_F(TagManagerTest, ALayerPast31IsAnError)
{
    LogCapture capture;
    capture.Expect("Layer index out of bounds");
    EXPECT_TRUE(m_Manager->LayerToName(32).empty());
}

TEST_F(TagManagerTest, SortingLayerValuesCountFromTheDefaultLayer)
{
    dynamic_array<SortingLayerEntry> read;
    read.push_back(Layer("Back", 7));
    read.push_back(Layer("Default", 0));
    read.push_back(Layer("Front", 9));
    m_Manager->ApplyReadSortingLayers(read);

    EXPECT_EQ(-1, m_Manager->GetSortingLayerValueFromUniqueID(7));
    EXPECT_EQ(0, m_Manager->GetSortingLayerValueFromUniqueID(0));
    EXPECT_EQ(1, m_Manager->GetSortingLayerValueFromUniqueID(9));
    EXPECT_EQ(0, m_Manager->GetSortingLayerValueFromUniqueID(12345));
    EXPECT_FALSE(m_Manager->IsSortingLayerUniqueIDValid(5));
    EXPECT_TRUE(m_Manager->IsSortingLayerUniqueIDValid(0));
    EXPECT_EQ(9u, m_Manager->GetSortingLayerUniqueIDFromName("Front"));
    EXPECT_EQ(0u, m_Manager->GetSortingLayerUniqueIDFromName(""));
    EXPECT_EQ(0u, m_Manager->GetSortingLayerUniqueIDFromName("Missing"));
}

TEST_F(TagManagerTest, ReadSortingLayersWithoutDefaultGetItInFront)
{
    dynamic_array<SortingLayerEntry> read;
    read.push_back(Layer("A", 3));
    read.push_back(Layer("B", 4));
    m_Manager->ApplyReadSortingLayers(read);

    ASSERT_EQ(3u, m_Manager->GetSortingLayers().size());
    EXPECT_STREQ("Default", m_Manager->GetSortingLayers()[0].name.c_str());
    EXPECT_EQ(0, m_Manager->GetDefaultSortingLayerIndex());
    EXPECT_EQ(1, m_Manager->GetSortingLayerValueFromUniqueID(3));
    EXPECT_EQ(2, m_Manager->GetSortingLayerValueFromUniqueID(4));
}
