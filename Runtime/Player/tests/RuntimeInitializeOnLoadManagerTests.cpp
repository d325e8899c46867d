/*
 * Checks how RuntimeInitializeOnLoadManager is written to a stream, read back from a file, found
 * through its game manager slot and run with entries that point nowhere. The fixture makes a new
 * manager for each test, and Fill gives it one class with two methods plus the order lists that
 * refer to them. AppendInt and AppendText build the expected bytes by hand, so the layout is
 * checked against something other than the stream writer itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Player/tests/SettingsFileSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"

namespace
{
void AppendInt(std::vector<uint8_t>& out, int32_t value)
{
    AppendValue(out, value, false);
}

// Writes the length, the characters without a terminator, then zeros until the whole buffer is a
// multiple of 4. "OrvexEngine.dll" has 15 characters, so it takes 4 + 15 bytes and one zero;
// "Game.dll" has 8 and needs no padding.
void AppendText(std::vector<uint8_t>& out, const char* text)
{
    const size_t length = std::strlen(text);
    AppendInt(out, static_cast<int32_t>(length));
    out.insert(out.end(), text, text + length);
    while (out.size() % 4 != 0)
        out.push_back(0);
}

void Fill(RuntimeInitializeOnLoadManager& manager)
{
    manager.GetAssemblyNames().assign({EngineString("Game.dll"), EngineString("OrvexEngine.dll")});
    manager.GetNamespaceNames().assign({EngineString(""), EngineString("Boot")});
    RuntimeInitializeOnLoadManager::ClassInfo info;
    info.assemblyNameIndex = 1;
    info.namespaceIndex = 1;
    info.className = "Loader";
    info.numOfMethods = 2;
    info.methodIndex = 0;
    info.isOrvexClass = true;
    manager.GetClassInfos().push_back(info);
    // One record is pushed twice with a new name and order, so both methods keep class index 0.
    RuntimeInitializeOnLoadManager::ClassMethodInfo method;
    method.classIndex = 0;
    method.methodName = "Go";
    method.orderNumber = -5;
    manager.GetClassMethodInfos().push_back(method);
    method.methodName = "Later";
    method.orderNumber = 3;
    manager.GetClassMethodInfos().push_back(method);
    // The entries are indices into the method infos: {1, 0} lists "Later" before "Go". The
    // before-method list is left empty on purpose, so the stream test also covers a list without
    // entries.
    manager.GetBeforeOrvexMethodExecutionOrders().assign({0});
    manager.GetAfterOrvexMethodExecutionOrders().assign({1, 0});
    manager.GetAfterMethodExecutionOrders().assign({1});
}
} // namespace

class RuntimeInitializeOnLoadManagerTest : public testing::Test
{
protected:
    void SetUp() override { m_Manager = NewSettings<RuntimeInitializeOnLoadManager>(); }
    void TearDown() override
    {
        // The slot is emptied before the object goes, so that it never points at a destroyed
        // manager when a test had put it there.
        SetGameManagerInSlot(kRuntimeInitializeOnLoadManagerSlot, nullptr);
        DestroyObjectImmediate(m_Manager, 0);
    }
    RuntimeInitializeOnLoadManager* m_Manager = nullptr;
};

TEST_F(RuntimeInitializeOnLoadManagerTest, StreamHoldsTheTablesThenTheFourListsWithTheirPadding)
{
    Fill(*m_Manager);
    std::vector<uint8_t> expected;
    AppendInt(expected, 2);
    AppendText(expected, "Game.dll");
    AppendText(expected, "OrvexEngine.dll");
    AppendInt(expected, 2);
    AppendText(expected, "");
    AppendText(expected, "Boot");
    AppendInt(expected, 1); // class infos
    AppendInt(expected, 1);
    AppendInt(expected, 1);
    AppendText(expected, "Loader");
    AppendInt(expected, 2);
    AppendInt(expected, 0);
    expected.insert(expected.end(), {1, 0, 0, 0}); // the flag, padded
    AppendInt(expected, 2);                        // method infos
    for (const auto& method : {std::pair<const char*, int32_t>{"Go", -5}, {"Later", 3}})
    {
        AppendInt(expected, 0);
        AppendText(expected, method.first);
        AppendInt(expected, method.second);
    }
    // Follows the order of the stream, not the order in Fill: the empty third list still
    // contributes its count of 0.
    for (const std::vector<int32_t>& list : {std::vector<int32_t>{0}, {1, 0}, {}, {1}})
    {
        AppendInt(expected, static_cast<int32_t>(list.size()));
        for (int32_t entry : list)
            AppendInt(expected, entry);
    }
    EXPECT_EQ(expected, SettingsBytes(*m_Manager));
}

TEST_F(RuntimeInitializeOnLoadManagerTest, RoundTripsThroughAFileWithItsTypeTree)
{
    Fill(*m_Manager);
    RuntimeInitializeOnLoadManager* read = RoundTripSettings(*m_Manager);
    ASSERT_EQ(1u, read->GetClassInfos().size());
    EXPECT_EQ("Loader", read->GetClassInfos()[0].className);
    EXPECT_TRUE(read->GetClassInfos()[0].isOrvexClass);
    ASSERT_EQ(2u, read->GetClassMethodInfos().size());
    EXPECT_EQ("Later", read->GetClassMethodInfos()[1].methodName);
    EXPECT_EQ(3, read->GetClassMethodInfos()[1].orderNumber);
    // Comparing the bytes also covers the fields and lists not checked one by one above.
    EXPECT_EQ(SettingsBytes(*m_Manager), SettingsBytes(*read));
    DestroyObjectImmediate(read, 0);
}

TEST_F(RuntimeInitializeOnLoadManagerTest, ReachedThroughSlot19OnlyWhenTheSlotHoldsOne)
{
    EXPECT_EQ(nullptr, GetRuntimeInitializeOnLoadManager());
    SetGameManagerInSlot(kRuntimeInitializeOnLoadManagerSlot, m_Manager);
    EXPECT_EQ(m_Manager, GetRuntimeInitializeOnLoadManager());
    EXPECT_EQ(300, StringToClassID("RuntimeInitializeOnLoadManager"));
    EXPECT_EQ(static_cast<int>(sizeof(RuntimeInitializeOnLoadManager)), FindClassInfo(300)->instanceSize);
}

TEST_F(RuntimeInitializeOnLoadManagerTest, EmptyListsAndEntriesOutsideTheTablesRunNothing)
{
    // Without any managed runtime a lookup would be the first thing to fail:
    // entries that point nowhere never get that far.
    m_Manager->GetBeforeMethodExecutionOrders().assign({7, -1});
    // This makes the method table one entry long, so 7 lies above it and -1 below it.
    m_Manager->GetClassMethodInfos().push_back(RuntimeInitializeOnLoadManager::ClassMethodInfo{});
    m_Manager->GetAfterMethodExecutionOrders().assign({0}); // its class index 0 names no class
    // Nothing is asserted: both calls only have to return.
    m_Manager->ExecuteInitializeOnLoad(true);
    m_Manager->ExecuteInitializeOnLoad(false);
}
