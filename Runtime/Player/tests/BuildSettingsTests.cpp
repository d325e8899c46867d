#include <gtest/gtest.h>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/BuildSettings.h"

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
        m_Settings = static_cast<BuildSettings*>(ProduceObjectOfClass<BuildSettings>(kMemBaseObject,
                                                                                     kCreationModeRegister));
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
    const BuildSettings::ClassHash entries[] = {
        {114, MakeHash(0x72)}, {1, MakeHash(0x01)}, {-3, MakeHash(0x33)}, {1, MakeHash(0xFF)}, {4, MakeHash(0x04)}};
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
