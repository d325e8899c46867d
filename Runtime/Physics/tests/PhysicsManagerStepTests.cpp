/*
 * Drives the physics step through the manager and compares transforms with what the kit simulated.
 * Frame runs a player frame and returns how many fixed steps it took, while FixedUpdate takes one
 * step directly. After a step, poses go from the kit to the transforms, and interpolation may then
 * show a pose that ResetInterpolatedPoses takes back. Objects are listed in m_Roots, so a test
 * that destroys one itself must also remove its entry. Tests that break or rebuild the kit finish
 * with RestartKit, because the next test relies on a working scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/Adapters/PhysicsKitAdapters.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Physics/tests/PhysicsSettingsFixture.h"
#include "Runtime/Physics/tests/PhysicsTestSupport.h"
#include "Testing/LogCapture.h"

using namespace physics_test;

namespace
{
// True only if all five hooks are set, so a false result says that at least one is missing, not
// that all were cleared.
bool HooksInstalled()
{
    const PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    return hooks.PhysicsFixedUpdate != nullptr && hooks.PhysicsInterpolation != nullptr &&
           hooks.PhysicsResetInterpolatedPoses != nullptr && hooks.PhysicsFrameUpdate != nullptr &&
           hooks.PhysicsZeroTimeScale != nullptr;
}

// Restarts the kit with one creation failing; the next restart brings it back.
void RestartKit(physicskit::Creation failing)
{
    PhysicsManager::CleanupPhysics();
    // The failure is switched on only around the initialization. Left on, it would also break the
    // restart meant to recover from it.
    physicskit::SetCreationFails(failing, true);
    PhysicsManager::InitializePhysics();
    physicskit::SetCreationFails(failing, false);
}

void RestartKit()
{
    PhysicsManager::CleanupPhysics();
    PhysicsManager::InitializePhysics();
}

void RunAfterUnloadCallbacks()
{
    AfterSceneUnloadCallbacks& callbacks = GetAfterSceneUnloadCallbacks();
    // The size is read again on each pass and entries are reached by index, so a callback that
    // changes the list leaves no stale iterator here.
    for (size_t i = 0; i < callbacks.size(); ++i)
        callbacks[i]();
}

// Reads the transform, which is what a step writes back or interpolation shows. A body's own
// GetPosition can differ from it between steps.
Vector3f PositionOf(GameObject& gameObject)
{
    return gameObject.GetTransform().GetPosition();
}
} // namespace

TEST_F(PhysicsWorldTest, WithoutFoundationOrPhysicsObjectPhysicsIsAbsentAndEveryCallDoesNothing)
{
    ASSERT_TRUE(HooksInstalled());
    GameObject& parent = MakeObject("Parent", Vector3f(0, 0, 0));
    GameObject& child = MakeObject("Child", Vector3f(0, 0, 0), &parent.GetTransform());
    // This body gets its actor while the kit still runs, so the loop can check that clean-up takes
    // the actor away from a body that lives on.
    Rigidbody& survivor = AddBody(child);
    ASSERT_NE(nullptr, survivor.GetActor());
    for (physicskit::Creation failing : {physicskit::Creation::kFoundation, physicskit::Creation::kPhysics})
    {
        {
            LogCapture capture;
            capture.Expect("Couldn't load physics", 1);
            RestartKit(failing);
        }
        EXPECT_EQ(nullptr, GetPhysicsObject());
        EXPECT_EQ(nullptr, GetPhysicsScene());
        // Render code and particles reach the ray casts whether the kit runs or not.
        IRaycast* raycast = GetIRaycast();
        EXPECT_NE(nullptr, raycast);
        // EXPECT_NE does not stop the test, so the pointer still needs a check before it is used.
        if (raycast != nullptr)
        {
            RaycastHit hit;
            const Ray down(Vector3f(0, 10, 0), Vector3f(0, -1, 0));
            EXPECT_FALSE(raycast->Raycast(down, -1, 0, hit, 100.0f));
            dynamic_array<RaycastHit> hits(kMemTempAlloc);
            raycast->RaycastAll(down, -1, 0, hits, 100.0f);
            EXPECT_TRUE(hits.empty());
        }
        EXPECT_EQ(nullptr, survivor.GetActor()) << "the kit's clean-up takes the actors of live bodies";
        EXPECT_FALSE(HooksInstalled());
        EXPECT_EQ(0u, GetAfterSceneUnloadCallbacks().size());

        GameObject& bodyObject = MakeObject("Body", Vector3f(0, 5, 0));
        Rigidbody& body = AddBody(bodyObject);
        EXPECT_EQ(nullptr, body.GetActor());
        PendingColliderMessage message(&child);
        message.text = "Queued collider text";
        m_Manager->QueueColliderMessage(message);
        {
            LogCapture capture;
            capture.Expect("Queued collider text Scene hierarchy path \"Parent/Child\"", 1);
            // The message was queued once and is expected once over both frames, so the queue is
            // emptied even while there is no scene to step.
            Frame(0.0);
            Frame(0.02);
            m_Manager->UpdateCloth();
            m_Manager->RecreateSceneIfEmpty();
            m_Manager->SetDefaultContactOffset(-1.0f);
        }
        EXPECT_EQ(5.0f, PositionOf(bodyObject).y);
        DestroyGameObjectHierarchy(bodyObject);
        // bodyObject was the last root added, so this drops its entry and keeps Parent for the
        // next round. A leftover entry would point to a destroyed object.
        m_Roots.pop_back();
    }
    RestartKit();
    EXPECT_NE(nullptr, GetPhysicsObject());
    EXPECT_TRUE(HooksInstalled());
    // Exactly one callback after several restarts shows that clean-up removes what initialization
    // registers, so they do not pile up.
    EXPECT_EQ(1u, GetAfterSceneUnloadCallbacks().size());
}

TEST_F(PhysicsWorldTest, FailingExtensionsAreReportedAndTheSceneIsCreatedAllTheSame)
{
    {
        LogCapture capture;
        capture.Expect("PxInitExtensions failed!", 1);
        RestartKit(physicskit::Creation::kExtensions);
    }
    EXPECT_NE(nullptr, GetPhysicsScene());
    EXPECT_TRUE(HooksInstalled());
    EXPECT_EQ(physicskit::kSceneEnableCcd, GetPhysicsScene()->getFlags());
    RestartKit();
}

TEST_F(PhysicsWorldTest, ADroppedBodyFallsTheFreeFallDistanceOfOneSecond)
{
    GameObject& gameObject = MakeObject("Falling", Vector3f(0, 10, 0));
    AddBody(gameObject);
    for (int i = 0; i < 50; ++i)
        m_Manager->FixedUpdate();
    // Fifty steps of 0.02 s make one second, and half of 9.81 is 4.905. Adding up velocity step by
    // step can miss that by about 0.1 (9.81 * 0.0004 * 1275 = 5.003), which the tolerance of 0.15
    // allows for.
    EXPECT_NEAR(10.0f - 4.905f, PositionOf(gameObject).y, 0.15f);
    EXPECT_NEAR(1.0, m_Manager->GetTotalSimulationTime(), 1e-5);
    EXPECT_TRUE(m_Manager->GetColliderTransformMessages()) << "switched back on after the write-back";
}

TEST_F(PhysicsWorldTest, ASleepingBodyIsNeitherWrittenBackNorInterpolated)
{
    GameObject& gameObject = MakeObject("Sleeper", Vector3f(0, 10, 0));
    Rigidbody& body = AddBody(gameObject);
    body.SetInterpolation(Rigidbody::kInterpolate);
    Frame(0.0);
    body.Sleep();
    // Unannounced, so the body does not follow (a moved transform wakes and teleports it).
    gameObject.GetTransform().SetPositionNoNotify(Vector3f(3, 3, 3));
    // The first frame is long enough for a fixed step and its write-back, the second only for
    // interpolation. Either one would replace (3, 3, 3) if it treated the sleeper as active.
    Frame(0.02);
    Frame(0.01);
    EXPECT_EQ(Vector3f(3, 3, 3), PositionOf(gameObject));
    m_Manager->ResetInterpolatedPoses();
    EXPECT_EQ(Vector3f(3, 3, 3), PositionOf(gameObject));
}

TEST_F(PhysicsWorldTest, DeepBodiesGoToTheLastListAndParentsAreWrittenBeforeChildren)
{
    GameObject& root = MakeObject("Root", Vector3f(0, 20, 0));
    Transform* parent = &root.GetTransform();
    std::vector<GameObject*> chain;
    // Only the last link and, later, the root get bodies; the links between them just add depth.
    for (int depth = 1; depth <= 70; ++depth)
    {
        GameObject& link = MakeObject("Link", Vector3f(0, 20, static_cast<float>(depth)), parent);
        chain.push_back(&link);
        parent = &link.GetTransform();
    }
    const char* const kTooDeep =
        "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange";
    Rigidbody* deep = nullptr;
    {
        // Adding the body awakes it twice (its activation, then the add), and
        // each awake files it again.
        LogCapture capture;
        capture.Expect(kTooDeep, 2);
        deep = &AddBody(*chain.back());
    }
    {
        LogCapture capture;
        capture.Expect(kTooDeep, 1);
        // Filing the node directly gives one message, in contrast to the two from adding the body.
        m_Manager->SetRigidbodyDepth(chain.back()->GetTransform().GetDepth(), deep->GetDepthListNode());
    }
    // The parent's body is added after the child's, so writing back in the order of addition would
    // be the wrong way round.
    Rigidbody& top = AddBody(root);
    // Only the root moves sideways. If the deep link were written first, the root's move would
    // carry it along by about 2 * 0.02 = 0.04 in x, far more than the tolerance of 1e-3.
    top.SetVelocity(Vector3f(2, 0, 0));
    for (int i = 0; i < 10; ++i)
        m_Manager->FixedUpdate();
    EXPECT_LT(PositionOf(root).y, 20.0f);
    const Vector3f written = PositionOf(*chain.back());
    const Vector3f simulated = deep->GetPosition();
    EXPECT_NEAR(simulated.x, written.x, 1e-3f)
        << "a child written before its parent would have moved with it";
    EXPECT_NEAR(simulated.y, written.y, 1e-3f);
}

TEST_F(PhysicsWorldTest, InterpolationGivesTheMidPoseHalfwayAndThePoseResetUndoesIt)
{
    GameObject& gameObject = MakeObject("Interpolated", Vector3f(0, 10, 0));
    Rigidbody& body = AddBody(gameObject);
    body.SetInterpolation(Rigidbody::kInterpolate);
    body.SetVelocity(Vector3f(5, 0, 0));
    // The step counts are asserted because the midpoint below holds only if before and after are
    // two consecutive steps and the last frame adds none.
    ASSERT_EQ(1, Frame(0.0));
    const Vector3f before = body.GetPosition();
    ASSERT_EQ(1, Frame(0.02));
    const Vector3f after = body.GetPosition();
    ASSERT_NE(before, after);
    ASSERT_EQ(0, Frame(0.01)) << "half a fixed step later";
    const Vector3f mid = PositionOf(gameObject);
    // 0.01 s is half of the 0.02 s step, so the shown pose lies midway between the last two
    // simulated ones and not ahead of the newest.
    EXPECT_NEAR(0.5f * (before.x + after.x), mid.x, 1e-4f);
    EXPECT_NEAR(0.5f * (before.y + after.y), mid.y, 1e-4f);

    // The reset puts the simulated pose back into the transform, so the next step does not start
    // from a pose that was only for display.
    m_Manager->ResetInterpolatedPoses();
    EXPECT_NEAR(after.x, PositionOf(gameObject).x, 1e-5f);
    EXPECT_NEAR(after.y, PositionOf(gameObject).y, 1e-5f);
}

TEST_F(PhysicsWorldTest, ExtrapolationMovesAlongTheVelocityAndATinySpinKeepsTheRotation)
{
    GameObject& gameObject = MakeObject("Extrapolated", Vector3f(0, 10, 0));
    // A turn of 45 degrees about y, since 0.3827 and 0.9239 are the sine and cosine of 22.5
    // degrees. With no rotation to start from, losing it would go unnoticed.
    const Quaternionf turned = Normalize(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
    gameObject.GetTransform().SetRotation(turned);
    Rigidbody& body = AddBody(gameObject);
    body.SetInterpolation(Rigidbody::kExtrapolate);
    Frame(0.0);
    Frame(0.02);
    // Over 0.01 s this spin turns the body by only 1e-8 radians, so the shown rotation must match
    // the simulated one even though the spin axis comes from a vector of almost no length.
    body.SetAngularVelocity(Vector3f(0, 1e-6f, 0));
    const Vector3f velocity = body.GetVelocity();
    const Vector3f position = body.GetPosition();
    const Quaternionf rotation = body.GetRotation();
    ASSERT_EQ(0, Frame(0.01));
    EXPECT_NEAR(position.y + 0.01f * velocity.y, PositionOf(gameObject).y, 1e-4f);
    const Quaternionf shown = gameObject.GetTransform().GetRotation();
    // A quaternion and its negative are the same rotation, hence the absolute value.
    EXPECT_NEAR(std::fabs(Dot(rotation, shown)), 1.0f, 1e-6f);
}

TEST_F(PhysicsWorldTest, TheStepGivesTheSamePosesWithoutWorkersAndWithEight)
{
    ASSERT_FALSE(JobQueueExists());
    std::vector<Vector3f> results[2];
    const int workerCounts[2] = {0, 8};
    for (int run = 0; run < 2; ++run)
    {
        // Each run gets a new scene, so nothing cached in the first can influence the second.
        RestartKit();
        CreateJobQueue("Physics Test Jobs", "Physics Test Worker", workerCounts[run]);
        ASSERT_EQ(static_cast<uint32_t>(workerCounts[run]), GetPhysicsJobDispatcher().getWorkerCount());
        physicskit::Material* material = GetPhysicsObject()->createMaterial(0.5f, 0.5f, 0.1f);
        physicskit::RigidStatic* ground = GetPhysicsObject()->createRigidStatic(physicskit::Transform());
        ground->createShape(physicskit::BoxGeometry{physicskit::Vec3{20, 0.5f, 20}}, *material,
                            physicskit::kShapeSimulation);
        GetPhysicsScene()->addActor(*ground);
        std::vector<GameObject*> boxes;
        for (int i = 0; i < 6; ++i)
        {
            // The boxes start 1.1 apart in height and 0.3 in x, so they fall onto each other off
            // centre and the solver gets a stack of linked contacts to work on.
            GameObject& box = MakeObject("Box", Vector3f(0.3f * static_cast<float>(i), 1.0f + 1.1f * i, 0));
            Rigidbody& body = AddBody(box);
            body.GetActor()->createShape(physicskit::BoxGeometry{physicskit::Vec3{0.5f, 0.5f, 0.5f}},
                                         *material, physicskit::kShapeSimulation);
            boxes.push_back(&box);
        }
        for (int i = 0; i < 60; ++i)
            m_Manager->FixedUpdate();
        for (GameObject* box : boxes)
            results[run].push_back(PositionOf(*box));
        EXPECT_GT(results[run].back().y, 1.0f) << "the top box rests on the others";
        // The bodies go first, then the ground and the material their shapes use. The queue goes
        // last, which lets the next run create one with a different worker count.
        for (GameObject* box : boxes)
        {
            DestroyGameObjectHierarchy(*box);
            m_Roots.erase(std::find(m_Roots.begin(), m_Roots.end(), box));
        }
        ground->release();
        material->release();
        DestroyJobQueue();
    }
    ASSERT_EQ(results[0].size(), results[1].size());
    // No tolerance is given: the way jobs are spread over threads must not change the result at
    // all.
    for (size_t i = 0; i < results[0].size(); ++i)
        EXPECT_EQ(results[0][i], results[1][i]) << "box " << i;
}

TEST_F(PhysicsWorldTest, AQueuedColliderTextIsLoggedOnceAtTheNextStep)
{
    GameObject& gameObject = MakeObject("Collider", Vector3f(0, 0, 0));
    PendingColliderMessage message(&gameObject);
    message.text = "Couldn't build the collision mesh.";
    m_Manager->QueueColliderMessage(message);
    LogCapture capture;
    capture.Expect("Couldn't build the collision mesh. Scene hierarchy path \"Collider\"", 1);
    m_Manager->FixedUpdate();
    // The second step would log the text again if the first had left it in the queue.
    m_Manager->FixedUpdate();
}

TEST_F(PhysicsWorldTest, AnUnloadKeepsASceneWithActorsAndRebuildsAnEmptyOne)
{
    GameObject& gameObject = MakeObject("Survivor", Vector3f(0, 0, 0));
    AddBody(gameObject);
    physicskit::Scene* scene = GetPhysicsScene();
    RunAfterUnloadCallbacks();
    EXPECT_EQ(scene, GetPhysicsScene());
    EXPECT_EQ(1u, scene->getNbActors(physicskit::kSelectRigidDynamic));

    DestroyGameObjectHierarchy(gameObject);
    m_Roots.clear();
    SettingsRecord record;
    record.gravity[1] = -2.0f;
    record.enableAdaptiveForce = 1;
    ReadRecord(*m_Manager, record, false, StoredTree::kCurrent);
    // The scene is moved away from the manager's -2, so finding -2 after the unload proves that
    // the settings were applied anew.
    GetPhysicsScene()->setGravity(physicskit::Vec3{0, -9.81f, 0});
    RunAfterUnloadCallbacks();
    ASSERT_NE(nullptr, GetPhysicsScene());
    // Comparing addresses would not prove a rebuild, since a new scene may get the old one's
    // memory. The adaptive force flag, absent from the scene that start-up makes, does show it.
    EXPECT_EQ(physicskit::kSceneEnableCcd | physicskit::kSceneAdaptiveForce, GetPhysicsScene()->getFlags());
    EXPECT_EQ(-2.0f, GetPhysicsScene()->getGravity().y) << "the manager's settings are applied again";
    EXPECT_EQ(m_Manager, GetPhysicsScene()->getSimulationEventCallback());

    // The next test starts from the scene start-up makes.
    RestartKit();
}

TEST_F(PhysicsWorldTest, AWarmStepAsksTheKitForNoMemory)
{
    physicskit::Material* material = GetPhysicsObject()->createMaterial(0.6f, 0.6f, 0.0f);
    physicskit::RigidStatic* ground = GetPhysicsObject()->createRigidStatic(physicskit::Transform());
    ground->createShape(physicskit::BoxGeometry{physicskit::Vec3{10, 0.5f, 10}}, *material,
                        physicskit::kShapeSimulation);
    GetPhysicsScene()->addActor(*ground);
    for (int i = 0; i < 4; ++i)
    {
        Rigidbody& body = AddBody(MakeObject("Box", Vector3f(2.0f * static_cast<float>(i), 1.0f, 0)));
        // Interpolated bodies bring the pose blending of each frame into the measurement as well.
        body.SetInterpolation(Rigidbody::kInterpolate);
        body.GetActor()->createShape(physicskit::BoxGeometry{physicskit::Vec3{0.5f, 0.5f, 0.5f}}, *material,
                                     physicskit::kShapeSimulation);
        // A threshold of zero keeps the resting boxes awake. Once asleep they would leave the step
        // little to do, and the allocation count would prove nothing.
        body.GetActor()->setSleepThreshold(0.0f);
    }
    // These steps let the kit's buffers grow to the size this scene needs before the count is
    // taken.
    for (int i = 0; i < 10; ++i)
        m_Manager->FixedUpdate();
    const uint64_t before = physicskit::GetAllocationCount();
    for (int i = 0; i < 20; ++i)
        Frame(0.02);
    EXPECT_EQ(before, physicskit::GetAllocationCount());
    for (GameObject* gameObject : m_Roots)
        DestroyGameObjectHierarchy(*gameObject);
    m_Roots.clear();
    ground->release();
    material->release();
}
