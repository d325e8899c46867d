#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Foundation/Runtime/VersionNumber.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/tests/SettingsFileSupport.h"

namespace
{
Hash128 MakeHash(uint64_t first, uint64_t second = 0)
{
    Hash128 hash;
    hash.u64[0] = first;
    hash.u64[1] = second;
    return hash;
}

class BuildSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings = static_cast<BuildSettings*>(
            ProduceObjectOfClass<BuildSettings>(kMemBaseObject, kCreationModeRegister));
    }
    void TearDown() override
    {
        SetGameManagerInSlot(kBuildSettingsSlot, nullptr);
        DestroyObjectImmediate(m_Settings, 0);
    }
    BuildSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(BuildSettingsTest, ClassHashesAreFoundByClassIDInAnyInputOrder)
{
    const BuildSettings::ClassHash entries[] = {{114, MakeHash(0x72)},
                                                {1, MakeHash(0x01)},
                                                {-3, MakeHash(0x33)},
                                                {1, MakeHash(0xFF)},
                                                {4, MakeHash(0x04)}};
    m_Settings->SetRuntimeClassHashes(entries, 5);
    const struct
    {
        int32_t classID;
        Hash128 expected;
    } cases[] = {{1, MakeHash(0x01)}, {4, MakeHash(0x04)}, {114, MakeHash(0x72)}, {-3, MakeHash(0x33)},
                 {2, Hash128()},      {0, Hash128()},      {500, Hash128()}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, m_Settings->GetRuntimeClassHash(c.classID)) << "class " << c.classID;
}

TEST_F(BuildSettingsTest, ScriptHashesAreFoundByBothHalvesOfTheKey)
{
    const BuildSettings::ScriptHash entries[] = {{MakeHash(2, 1), MakeHash(0x21)},
                                                 {MakeHash(1, 9), MakeHash(0x19)},
                                                 {MakeHash(1, 2), MakeHash(0x12)},
                                                 {MakeHash(~0ull, 0), MakeHash(0xF0)}};
    m_Settings->SetScriptHashes(entries, 4);
    EXPECT_EQ(MakeHash(0x12), m_Settings->GetScriptHash(MakeHash(1, 2)));
    EXPECT_EQ(MakeHash(0x19), m_Settings->GetScriptHash(MakeHash(1, 9)));
    EXPECT_EQ(MakeHash(0x21), m_Settings->GetScriptHash(MakeHash(2, 1)));
    EXPECT_EQ(MakeHash(0xF0), m_Settings->GetScriptHash(MakeHash(~0ull, 0)));
    EXPECT_EQ(Hash128(), m_Settings->GetScriptHash(MakeHash(1, 3)));
    EXPECT_EQ(Hash128(), m_Settings->GetScriptHash(MakeHash(9, 1)));
}

TEST_F(BuildSettingsTest, EmptyTablesGiveZeroHashes)
{
    EXPECT_EQ(Hash128(), m_Settings->GetRuntimeClassHash(1));
    EXPECT_EQ(Hash128(), m_Settings->GetScriptHash(MakeHash(1, 2)));
}

TEST_F(BuildSettingsTest, SettingsAreReachedThroughTheirManagerSlotOnly)
{
    EXPECT_EQ(nullptr, GetBuildSettingsPtr());
    SetGameManagerInSlot(kBuildSettingsSlot, m_Settings);
    EXPECT_EQ(m_Settings, GetBuildSettingsPtr());
    EXPECT_EQ(m_Settings, &GetBuildSettings());
}

TEST_F(BuildSettingsTest, ScenesAreFoundByFileNameThenByPathPastTheFirstFolder)
{
    m_Settings->SetScenes(dynamic_array<EngineString>{"Assets/Main.scene", "Assets/Levels/Main.scene"});
    const struct
    {
        const char* name;
        int index;
    } cases[] = {{"Main", 0},    {"Levels/Main", 1}, {"main", 0}, {"LEVELS/MAIN", 1},
                 {"Assets", -1}, {"Main.scene", -1}, {"", -1},    {"Other", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.index, m_Settings->GetSceneIndex(c.name)) << c.name;
    m_Settings->SetScenes(dynamic_array<EngineString>());
    EXPECT_EQ(-1, m_Settings->GetSceneIndex("Main"));
}

TEST_F(BuildSettingsTest, LoadedSettingsNameALevelFilePerSceneAndPackTheVersion)
{
    FakePersistentManager persistent;
    m_Settings->SetScenes(dynamic_array<EngineString>{"Assets/A.scene", "Assets/B.scene", "C.scene"});
    m_Settings->SetVersion("2.6.1f3");
    m_Settings->GetGraphicsAPIs().assign({16, 11, 8});
    const BuildSettings::ClassHash classes[] = {{4, MakeHash(0x04)}, {1, MakeHash(0x01)}};
    m_Settings->SetRuntimeClassHashes(classes, 2);
    const BuildSettings::ScriptHash scripts[] = {{MakeHash(1, 2), MakeHash(0x12)}};
    m_Settings->SetScriptHashes(scripts, 1);
    m_Settings->hasSoftShadows = false;
    m_Settings->hasClusterRendering = true;

    BuildSettings* read = RoundTripSettings(*m_Settings);
    ASSERT_EQ(3u, read->GetLevelNames().size());
    EXPECT_EQ("level0", read->GetScenePath(0));
    EXPECT_EQ("level1", read->GetScenePath(1));
    EXPECT_EQ("level2", read->GetScenePath(2));
    EXPECT_EQ("", read->GetScenePath(-1));
    EXPECT_EQ("", read->GetScenePath(3));
    EXPECT_EQ("C.scene", read->GetScenes()[2]);
    EXPECT_EQ(VersionStringToNumber("2.6.1f3"), read->GetVersionNumber());
    const dynamic_array<int32_t>& apis = read->GetGraphicsAPIs();
    EXPECT_EQ((std::vector<int32_t>{16, 11, 8}), std::vector<int32_t>(apis.begin(), apis.end()));
    EXPECT_EQ(MakeHash(0x04), read->GetRuntimeClassHash(4));
    EXPECT_EQ(MakeHash(0x12), read->GetScriptHash(MakeHash(1, 2)));
    EXPECT_FALSE(read->hasSoftShadows);
    EXPECT_TRUE(read->hasClusterRendering);
    EXPECT_EQ(SettingsBytes(*m_Settings), SettingsBytes(*read));
    DestroyObjectImmediate(read, 0);
}

TEST_F(BuildSettingsTest, NewSettingsHoldTheDefaultVersionAndSwitches)
{
    EXPECT_EQ("1.6.0", m_Settings->GetVersion());
    EXPECT_EQ(VersionStringToNumber("1.6.0"), m_Settings->GetVersionNumber());
    EXPECT_TRUE(m_Settings->hasShadows && m_Settings->enableDynamicBatching && m_Settings->usesOnMouseEvents);
    EXPECT_FALSE(m_Settings->hasClusterRendering);
    EXPECT_TRUE(m_Settings->GetGraphicsAPIs().empty());
    EXPECT_EQ(0, m_Settings->GetSceneCount());
}

TEST_F(BuildSettingsTest, TypeTreeListsTheFieldsInStreamOrder)
{
    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree, 0);
    TypeTreeCursor root = tree.Root();
    EXPECT_STREQ("BuildSettings", root.Type());
    EXPECT_EQ(2, root.Version());
    std::vector<std::string> names;
    std::vector<std::string> types;
    for (TypeTreeCursor field = root.FirstChild(); field.IsValid(); field = field.NextSibling())
    {
        names.push_back(field.Name());
        types.push_back(field.Type());
    }
    ASSERT_EQ(21u, names.size());
    EXPECT_EQ("scenes", names[0]);
    EXPECT_EQ("preloadedPlugins", names[1]);
    EXPECT_EQ("hasShadows", names[8]);
    EXPECT_EQ("hasLocalLightShadows", names[10]);
    EXPECT_EQ("enableDynamicBatching", names[12]);
    EXPECT_EQ("hasClusterRendering", names[15]);
    EXPECT_EQ("m_Version", names[16]);
    EXPECT_EQ("m_AuthToken", names[17]);
    EXPECT_EQ("runtimeClassHashes", names[18]);
    EXPECT_EQ("map", types[18]);
    EXPECT_EQ("scriptHashes", names[19]);
    EXPECT_EQ("m_GraphicsAPIs", names[20]);
    EXPECT_EQ("vector", types[20]);
    for (size_t i = 2; i < 16; ++i)
        EXPECT_EQ("bool", types[i]) << names[i];
}
