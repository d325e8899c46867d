// A scene file holding an enabled agent, loaded through the scene load
// operation with no navigation mesh: the agent comes to life registered with
// the manager but unplaced, warns once and goes on answering.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Navigation/NavMeshAgent.h"
#include "Runtime/Physics/Navigation/NavigationManager.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Testing/LogCapture.h"
#include "Runtime/Player/tests/SceneLoadFolder.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
// LogCapture expects these texts, so they have to follow the messages the agent logs.
constexpr const char* kNoMesh = "Failed to create agent because there is no valid NavMesh";
constexpr const char* kNotPlaced =
    "\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh.";

class NavMeshAgentSceneTest : public ::testing::Test
{
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs without
    // its folder.
    void SetUp() override { ASSERT_TRUE(m_Folder.Open("orvex-navscene")); }
    void TearDown() override { m_Folder.Close(); }

    // Loads the file "level0" from the test folder, so the test has to write that file first.
    bool LoadLevel()
    {
        RuntimeScene* scene =
            GetRuntimeSceneManager()->CreateScene("level0", "level0", RuntimeScene::Identifier{}, 1);
        return SceneLoadFolder::LoadAdditive(scene, "level0");
    }

    SceneLoadFolder m_Folder;
};
} // namespace

TEST_F(NavMeshAgentSceneTest, AnEnabledAgentLoadsAndPlaysWithoutAMesh)
{
    // The manager is shared by the whole process. A mesh left in it would place the agent and
    // change the messages expected below.
    ASSERT_EQ(GetNavigationManager()->GetNavMesh(), nullptr);
    {
        // This capture ends with the block, so the warning from building the agent is counted
        // apart from the one that loading must give.
        LogCapture capture;
        capture.Expect(kNoMesh, 1);
        GameObject& walker = CreateGameObject("walker", "Transform", nullptr);
        walker.GetTransform().SetPosition(Vector3f(1.0f, 0.0f, 2.0f));
        auto* agent = static_cast<NavMeshAgent*>(AddComponent(walker, NavMeshAgent::kClassID, nullptr));
        ASSERT_NE(agent, nullptr);
        // A value set on purpose, so that finding it after the load shows it came from the file.
        agent->m_Speed = 5.0f;
        LiveObjectFileWriter writer;
        writer.AddHierarchy(walker);
        ASSERT_TRUE(WriteBytesToPath(m_Folder.Path() + "/level0", writer.Write()));
        // Destroyed before the load, so the "/walker" found later is the loaded one. The agent
        // count below is then taken without it.
        DestroyObjectImmediate(&walker, 0);
    }

    const int agentsBefore = GetNavigationManager()->GetAgentCount();
    LogCapture capture;
    capture.Expect(kNoMesh, 1);
    ASSERT_TRUE(LoadLevel());
    Transform* transform = FindGameObjectByPath("/walker");
    ASSERT_NE(transform, nullptr);
    auto* agent = static_cast<NavMeshAgent*>(
        transform->GetGameObject().FindComponentByExactClassID(NavMeshAgent::kClassID));
    ASSERT_NE(agent, nullptr);
    // The missing mesh costs the agent its place in the crowd, but not its enabled state or its
    // entry in the manager.
    EXPECT_TRUE(agent->GetEnabled());
    EXPECT_EQ(agent->m_Speed, 5.0f);
    EXPECT_FALSE(agent->IsPlaced());
    EXPECT_EQ(GetNavigationManager()->GetAgentCount(), agentsBefore + 1);

    // Playing on: the transform moves and the agent is asked for its distance.
    transform->SetPosition(Vector3f(3.0f, 0.0f, 2.0f));
    // Added this late because only the distance call below should log it. Moving the transform of
    // an unplaced agent must stay silent.
    capture.Expect(kNotPlaced, 1);
    EXPECT_EQ(agent->GetRemainingDistance(), std::numeric_limits<float>::infinity());
    // Destroying the game object takes its agent out of the manager, so the count returns to where
    // it was.
    DestroyObjectImmediate(&transform->GetGameObject(), 0);
    EXPECT_EQ(GetNavigationManager()->GetAgentCount(), agentsBefore);
}
