// Destroying a native culling group: the manager's list and the GC handles.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CullingGroup.h"

namespace
{
// The hook is a plain function pointer and cannot carry a fixture, so freed handles are logged in
// a static that outlives each test.
std::vector<uint32_t>& FreedHandles()
{
    static std::vector<uint32_t> freed;
    return freed;
}

void RecordFree(uint32_t handle)
{
    FreedHandles().push_back(handle);
}

class CullingGroupTeardownTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The hook table is shared, so the earlier function is kept here and put back in TearDown.
        m_SavedFree = GetCullingGroupScriptingHooks().freeHandle;
        GetCullingGroupScriptingHooks().freeHandle = &RecordFree;
        FreedHandles().clear();
    }
    void TearDown() override { GetCullingGroupScriptingHooks().freeHandle = m_SavedFree; }

    void (*m_SavedFree)(uint32_t) = nullptr;
};
} // namespace

TEST_F(CullingGroupTeardownTest, UnregisteredGroupLeavesTheManagerAloneAndFreesBothHandles)
{
    dynamic_array<CullingGroup*>& list = GetCullingGroups();
    // Sizes are compared with this starting value, so groups that others left in the list do not
    // matter.
    const size_t before = list.size();
    CullingGroup* registered = new CullingGroup();
    registered->AddToList();
    const int32_t index = registered->GetListIndex();

    CullingGroup* loose = new CullingGroup();
    loose->SetManagedHandles(11, 22);
    EXPECT_EQ(-1, loose->GetListIndex());
    delete loose;
    EXPECT_EQ(before + 1, list.size());
    EXPECT_EQ(registered, list[static_cast<size_t>(index)]);
    EXPECT_EQ(index, registered->GetListIndex());
    // The order counts as well: the handle given second, 22, is freed before the first, 11.
    EXPECT_EQ((std::vector<uint32_t>{22, 11}), FreedHandles());

    // A registered group leaves the list; one without handles frees none.
    FreedHandles().clear();
    delete registered;
    EXPECT_EQ(before, list.size());
    EXPECT_TRUE(FreedHandles().empty());
}

TEST_F(CullingGroupTeardownTest, RemovalMovesTheLastGroupIntoTheFreedPlace)
{
    dynamic_array<CullingGroup*>& list = GetCullingGroups();
    const size_t before = list.size();
    CullingGroup* groups[3] = {new CullingGroup(), new CullingGroup(), new CullingGroup()};
    for (CullingGroup* group : groups)
        group->AddToList();
    const int32_t firstIndex = groups[0]->GetListIndex();
    delete groups[0];
    EXPECT_EQ(before + 2, list.size());
    // If the groups got places 0, 1 and 2, deleting the one at 0 brings the one from 2 there. Its
    // stored index has to follow, or its own later removal would take out the wrong entry.
    EXPECT_EQ(firstIndex, groups[2]->GetListIndex());
    EXPECT_EQ(groups[2], list[static_cast<size_t>(firstIndex)]);
    delete groups[1];
    delete groups[2];
    EXPECT_EQ(before, list.size());
}
