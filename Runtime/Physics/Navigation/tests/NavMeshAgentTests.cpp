/*
 * Tests the agent component from its settings to its life in the navigation manager and the crowd:
 * clamping, derived crowd parameters, registration, placement, following the transform, and the
 * stream form. Agents on game objects register and try to be placed as the component is added, so
 * the mesh, the areas and the position have to be set before that. Loose agents have no game
 * object and serve the tests that need only settings or bytes. The fixture changes process-wide
 * state, namely the manager's mesh and the areas slot, and undoes both when a test ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Navigation/NavMeshAgent.h"
#include "Runtime/Physics/Navigation/NavMeshAreas.h"
#include "Runtime/Physics/Navigation/NavigationManager.h"
#include "Runtime/Physics/Navigation/tests/NavigationTestSupport.h"
#include "Testing/LogCapture.h"
#include "Runtime/Physics/Navigation/tests/NavMeshTileBuilder.h"

namespace
{
constexpr const char* kNoMesh = "Failed to create agent because there is no valid NavMesh";
constexpr const char* kTooFar = "Failed to create agent because it is not close enough to the NavMesh";
constexpr const char* kNotPlaced =
    "\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh.";

// Game objects with agents, destroyed after the test; an areas table in its
// slot and, when a test asks, a 4 x 4 mesh in the manager.
class NavMeshAgentTest : public ::testing::Test
{
protected:
    // The members are initialized in the order they are declared, and the old table is read from
    // its slot before the body puts the test's own table there.
    NavMeshAgentTest()
        : m_Mesh(1000.0f), m_PreviousAreas(GetGameManagerTable().managers[kNavMeshAreasSlot]),
          m_Areas(static_cast<NavMeshAreas*>(
              ProduceObject(NavMeshAreas::kClassID, 0, kMemBaseObject, kCreationModeRegister)))
    {
        // Fills in the default names and costs before other code can reach the table through its
        // slot.
        m_Areas->Reset();
        GetGameManagerTable().managers[kNavMeshAreasSlot] = m_Areas;
        NavMeshGridDesc desc;
        desc.cellsX = desc.cellsZ = 4;
        AddGridTile(m_Mesh, desc);
    }

    // The order matters. Agents go first, while the mesh and the areas they were placed with still
    // exist. Then the manager lets go of the mesh, which is a member and dies after this body, and
    // the old table returns to the slot before the test's table is destroyed.
    ~NavMeshAgentTest() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectImmediate(*it, 0);
        for (Object* agent : m_Loose)
            DestroyObjectImmediate(agent, 0);
        GetNavigationManager()->SetNavMesh(nullptr);
        GetGameManagerTable().managers[kNavMeshAreasSlot] = m_PreviousAreas;
        DestroyObjectImmediate(m_Areas, 0);
    }

    // Call this before MakeAgent when an agent should be placed, because placement is tried while
    // the component is being added.
    void UseMesh() { GetNavigationManager()->SetNavMesh(&m_Mesh); }

    // The position is set before the component is added, since the agent is placed from wherever
    // its transform is at that moment. Without a mesh nearby this logs an error, which the test
    // has to expect.
    NavMeshAgent& MakeAgent(const Vector3f& position)
    {
        GameObject& object = CreateGameObject("agent", "Transform", nullptr);
        m_Objects.push_back(&object);
        object.GetTransform().SetPosition(position);
        Component* component = AddComponent(object, NavMeshAgent::kClassID, nullptr);
        EXPECT_NE(component, nullptr);
        return *static_cast<NavMeshAgent*>(component);
    }

    // Registered as an object but attached to no game object, so it is neither enabled nor placed
    // and logs no placement error.
    NavMeshAgent& MakeLooseAgent()
    {
        NavMeshAgent* agent = static_cast<NavMeshAgent*>(
            ProduceObject(NavMeshAgent::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Loose.push_back(agent);
        return *agent;
    }

    NavMeshAreas& areas() { return *m_Areas; }

private:
    dtNavMesh m_Mesh;
    // The table found in the slot, put back at the end so that later tests see what was there
    // before.
    GameManager* m_PreviousAreas;
    NavMeshAreas* m_Areas;
    // Destroyed in reverse order of creation; the agents on these objects go with them.
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Loose;
};
} // namespace

TEST_F(NavMeshAgentTest, ConsistencyCheckClampsTheSettings)
{
    // The set and check lambdas capture nothing, which lets them convert to plain function
    // pointers. Values below or above a range move to its nearer end, and NaN moves to the lower
    // end: 1e-5 for the height and 0 for the acceleration.
    struct Case
    {
        const char* name;
        void (*set)(NavMeshAgent&);
        bool (*check)(const NavMeshAgent&);
    } cases[] = {
        {"negative speed", [](NavMeshAgent& a) { a.m_Speed = -1.0f; },
         [](const NavMeshAgent& a) { return a.m_Speed == 0.0f; }},
        {"huge speed", [](NavMeshAgent& a) { a.m_Speed = 1e20f; },
         [](const NavMeshAgent& a) { return a.m_Speed == 1e15f; }},
        {"priority 150", [](NavMeshAgent& a) { a.avoidancePriority = 150; },
         [](const NavMeshAgent& a) { return a.avoidancePriority == 99; }},
        {"priority -3", [](NavMeshAgent& a) { a.avoidancePriority = -3; },
         [](const NavMeshAgent& a) { return a.avoidancePriority == 0; }},
        {"radius 0", [](NavMeshAgent& a) { a.m_Radius = 0.0f; },
         [](const NavMeshAgent& a) { return a.m_Radius == 1e-5f; }},
        {"height NaN", [](NavMeshAgent& a) { a.m_Height = std::nanf(""); },
         [](const NavMeshAgent& a) { return a.m_Height == 1e-5f; }},
        {"acceleration NaN", [](NavMeshAgent& a) { a.m_Acceleration = std::nanf(""); },
         [](const NavMeshAgent& a) { return a.m_Acceleration == 0.0f; }},
        {"stopping distance -2", [](NavMeshAgent& a) { a.m_StoppingDistance = -2.0f; },
         [](const NavMeshAgent& a) { return a.m_StoppingDistance == 0.0f; }},
    };
    NavMeshAgent& agent = MakeLooseAgent();
    for (const Case& c : cases)
    {
        // The cases share one agent, so the settings of the case before must be cleared first.
        agent.Reset();
        c.set(agent);
        agent.CheckConsistency();
        EXPECT_TRUE(c.check(agent)) << c.name;
    }
}

TEST_F(NavMeshAgentTest, ParametersFollowTheSettingsAndTheScale)
{
    LogCapture capture;
    capture.Expect(kNoMesh, 1);
    NavMeshAgent& agent = MakeAgent(Vector3f(0.0f, 0.0f, 0.0f));
    // The radius grows with the larger of x and z, taken without sign, and the height with y. The
    // default radius of 0.5 becomes 0.5 * 4 = 2, and the height becomes 2 * 3 = 6.
    agent.GetGameObject().GetTransform().SetLocalScale(Vector3f(2.0f, 3.0f, -4.0f));
    CrowdAgentParams params = agent.BuildAgentParameters();
    EXPECT_FLOAT_EQ(params.radius, 2.0f);
    EXPECT_FLOAT_EQ(params.height, 6.0f);
    // The crowd counts priority the other way round, as 99 minus the agent's value, so the default
    // of 50 gives 49.
    EXPECT_EQ(params.priority, 49);
    EXPECT_EQ(params.updateFlags, 0xF);
    EXPECT_EQ(params.obstacleAvoidanceType, 4);

    // Both ends of the priority range swap over, 0 to 99 and 99 to 0. An avoidance type of 0
    // clears the lowest update flag, which turns 0xF into 0xE.
    struct Case
    {
        int priority;
        int avoidance;
        uint8_t crowdPriority;
        uint8_t updateFlags;
    } cases[] = {{0, 4, 99, 0xF}, {99, 4, 0, 0xF}, {50, 0, 49, 0xE}};
    for (const Case& c : cases)
    {
        agent.avoidancePriority = c.priority;
        agent.m_ObstacleAvoidanceType = c.avoidance;
        params = agent.BuildAgentParameters();
        EXPECT_EQ(params.priority, c.crowdPriority) << c.priority;
        EXPECT_EQ(params.updateFlags, c.updateFlags) << c.avoidance;
    }
}

TEST_F(NavMeshAgentTest, RemovingTheFirstAgentMovesTheLastIntoItsPlace)
{
    LogCapture capture;
    // One error for each agent made and one more when the first is enabled again, since each
    // enabling tries to place the agent anew.
    capture.Expect(kNoMesh, 3);
    // Indices are compared with this count, so agents already in the manager do not disturb the
    // test.
    const int before = GetNavigationManager()->GetAgentCount();
    NavMeshAgent& first = MakeAgent(Vector3f(0.5f, 0.0f, 0.5f));
    NavMeshAgent& second = MakeAgent(Vector3f(1.5f, 0.0f, 0.5f));
    EXPECT_EQ(first.GetManagerIndex(), before);
    EXPECT_EQ(second.GetManagerIndex(), before + 1);
    EXPECT_FALSE(first.IsPlaced());
    // The manager keeps its list without gaps: the last agent moves into the freed place and its
    // stored index must change with it. An agent enabled again joins at the end.
    first.SetEnabled(false);
    EXPECT_EQ(first.GetManagerIndex(), -1);
    EXPECT_EQ(second.GetManagerIndex(), before);
    EXPECT_EQ(GetNavigationManager()->GetAgent(before), &second);
    first.SetEnabled(true);
    EXPECT_EQ(first.GetManagerIndex(), before + 1);
}

TEST_F(NavMeshAgentTest, RemainingDistanceBeforePlacementIsAnErrorEachCall)
{
    LogCapture capture;
    capture.Expect(kNoMesh, 1);
    // Two calls must give two messages, so the error is not limited to its first occurrence.
    capture.Expect(kNotPlaced, 2);
    NavMeshAgent& agent = MakeAgent(Vector3f(0.5f, 0.0f, 0.5f));
    EXPECT_EQ(agent.GetRemainingDistance(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(agent.GetRemainingDistance(), std::numeric_limits<float>::infinity());
}

TEST_F(NavMeshAgentTest, PlacementNeedsTheMeshNearby)
{
    UseMesh();
    // Set before an agent is made, so that the costs are in the table when placement fills the
    // agent's filter.
    areas().SetArea(3, "Mud", 6.0f);
    LogCapture capture;
    capture.Expect(kTooFar, 1);
    NavMeshAgent& high = MakeAgent(Vector3f(1.5f, 50.0f, 1.5f));
    EXPECT_FALSE(high.IsPlaced());
    // Too far from the mesh to be placed, yet still listed in the manager.
    EXPECT_NE(high.GetManagerIndex(), -1);

    NavMeshAgent& agent = MakeAgent(Vector3f(1.5f, 0.2f, 1.5f));
    ASSERT_TRUE(agent.IsPlaced());
    const dtQueryFilter* filter = GetNavigationManager()->GetCrowd().GetFilter(agent.GetCrowdHandle());
    ASSERT_NE(filter, nullptr);
    // The cost that Reset gives area 2, next to the one set for area 3 above: the filter gets its
    // costs from the areas table.
    EXPECT_EQ(filter->areaCost[2], 2.0f);
    EXPECT_EQ(filter->areaCost[3], 6.0f);
    EXPECT_EQ(agent.GetRemainingDistance(), 0.0f);
}

TEST_F(NavMeshAgentTest, TransformMovesTheCrowdAgent)
{
    UseMesh();
    NavMeshAgent& agent = MakeAgent(Vector3f(0.5f, 1.0f, 0.5f));
    // With the transform at y = 1 and an offset of 1, the agent's foot is at the mesh height of 0.
    agent.SetBaseOffset(1.0f);
    ASSERT_TRUE(agent.IsPlaced());
    Transform& transform = agent.GetGameObject().GetTransform();
    // Setting the position is enough; the change reaches the crowd agent without a further call.
    transform.SetPosition(Vector3f(2.5f, 1.0f, 3.5f));
    const CrowdAgent* crowdAgent = GetNavigationManager()->GetCrowd().GetAgent(agent.GetCrowdHandle());
    EXPECT_FLOAT_EQ(crowdAgent->npos[0], 2.5f);
    EXPECT_FLOAT_EQ(crowdAgent->npos[2], 3.5f);
    transform.SetLocalScale(Vector3f(3.0f, 1.0f, 1.0f));
    // The larger of the x and z scales counts: 0.5 * 3 = 1.5.
    EXPECT_FLOAT_EQ(crowdAgent->params.radius, 1.5f);
    // Disabling takes the agent out of the crowd, so crowdAgent must not be read after this.
    agent.SetEnabled(false);
    EXPECT_FALSE(agent.IsPlaced());
}

TEST_F(NavMeshAgentTest, StreamFormEndsWithTheAgentFieldsInOrder)
{
    NavMeshAgent& agent = MakeLooseAgent();
    agent.m_Radius = 0.75f;
    agent.avoidancePriority = 7;
    agent.m_AutoBraking = false;
    agent.m_Height = 3.0f;
    agent.m_WalkableMask = 0x5;
    agent.m_ObstacleAvoidanceType = 2;
    const std::vector<uint8_t> bytes = WriteStream([&](StreamWrite& w) { agent.TransferWrite(w); });
    ASSERT_GE(bytes.size(), 44u);
    // Counted back from the end, so the data written ahead of the agent's own 44 bytes can change
    // in length without breaking the offsets below.
    const uint8_t* fields = bytes.data() + bytes.size() - 44;
    // Copies the bytes, because a field inside the vector need not be aligned for a direct read.
    auto word = [&](size_t offset)
    {
        uint32_t value;
        std::memcpy(&value, fields + offset, 4);
        return value;
    };
    float radius, height;
    std::memcpy(&radius, fields, 4);
    std::memcpy(&height, fields + 28, 4);
    EXPECT_EQ(radius, 0.75f);
    EXPECT_EQ(word(12), 7u);
    // Three one-byte flags lie at 24, 25 and 26, the middle one being m_AutoBraking. One padding
    // byte follows, so that the height starts at 28, a multiple of four.
    EXPECT_EQ(fields[24], 1);
    EXPECT_EQ(fields[25], 0);
    EXPECT_EQ(fields[26], 1);
    EXPECT_EQ(height, 3.0f);
    EXPECT_EQ(word(36), 0x5u);
    EXPECT_EQ(word(40), 2u);

    // A second agent, so the values found in it can have come from the bytes alone.
    NavMeshAgent& copy = MakeLooseAgent();
    ReadStream(copy, bytes);
    EXPECT_EQ(copy.m_Radius, 0.75f);
    EXPECT_FALSE(copy.m_AutoBraking);
    EXPECT_EQ(copy.m_ObstacleAvoidanceType, 2);
}
