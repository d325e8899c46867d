// Culling groups: the process-wide list, visibility and distance bands per
// cull, the two event lists, and destruction requested during a cull.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/tests/CameraTestSupport.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Testing/LogCapture.h"

namespace
{
// One call of the sendEvents hook. A cull for a group's target camera adds two of these, events of
// visible spheres first and of invisible ones second, so tests read them as s_Sent[0] and
// s_Sent[1].
struct SentBatch
{
    CullingGroup* group;
    std::vector<CullingGroupEvent> events;
};
std::vector<SentBatch> s_Sent;

void RecordEvents(CullingGroup& group, const CullingGroupEvent* events, size_t count)
{
    // The events are copied, so a record does not depend on how long the caller's buffer lives. A
    // count of 0 still adds an entry with an empty vector, which lets a test tell an empty list
    // from no call at all.
    s_Sent.push_back(SentBatch{&group, std::vector<CullingGroupEvent>(events, events + count)});
}

class CullingGroupTest : public ::testing::Test
{
protected:
    CullingGroupTest()
    {
        // The list is static and outlives each fixture, so batches of an earlier test must go
        // first.
        s_Sent.clear();
        GetCullingGroupScriptingHooks().sendEvents = &RecordEvents;
        // Everything with x >= 0 is in view.
        const Plane plane(Vector3f(1, 0, 0), 0.0f);
        params.SetCullingPlanes(&plane, 1);
    }
    ~CullingGroupTest() override
    {
        // The check below makes every test dispose the groups it listed, since a group left behind
        // would be culled by later tests too.
        GetCullingGroupScriptingHooks().sendEvents = nullptr;
        EXPECT_TRUE(GetCullingGroups().empty());
    }
    void Cull(int32_t camera)
    {
        CullCullingGroups(GetCullingGroups(), params, camera, nullptr, JobWaitHandle());
    }

    SceneCullingParameters params;
};
} // namespace

TEST_F(CullingGroupTest, ListRemovalMovesTheLastGroup)
{
    CullingGroup* a = new CullingGroup();
    CullingGroup* b = new CullingGroup();
    CullingGroup* c = new CullingGroup();
    a->AddToList();
    b->AddToList();
    c->AddToList();
    // Removing index 0 moves c from index 2 into the gap, while b keeps index 1. The moved group's
    // stored index must change with it, or its own removal would hit the wrong slot.
    CullingGroup::Dispose(a);
    ASSERT_EQ(2u, GetCullingGroups().size());
    EXPECT_EQ(c, GetCullingGroups()[0]);
    EXPECT_EQ(0, c->GetListIndex());
    CullingGroup::Dispose(b);
    CullingGroup::Dispose(c);
}

TEST_F(CullingGroupTest, BandChangeIsInTheVisibleListAndFarSpheresTurnInvisible)
{
    Vector4f spheres[2] = {Vector4f(5, 0, 0, 1), Vector4f(50, 0, 0, 1)};
    CullingGroup* group = new CullingGroup();
    // The group reads this array at each cull: later steps change spheres[0] without another
    // SetSpheres call. The array must therefore stay alive while the group is listed.
    group->SetSpheres(spheres, 2);
    const float bands[3] = {4.0f, 20.0f, 40.0f};
    group->SetBoundingDistances(bands, 3);
    group->SetKeepVisibleBeyondBands(false);
    group->SetTargetCamera(7);
    group->AddToList();

    Cull(7);
    ASSERT_EQ(2u, s_Sent.size());
    // Sphere 0: band 1, visible (first list); sphere 1: beyond the last band,
    // invisible although in view (second list).
    ASSERT_EQ(1u, s_Sent[0].events.size());
    EXPECT_EQ(0, s_Sent[0].events[0].index);
    // Bit 7 of a state is visibility and the low bits are the band. x = 5 lies between 4 and 20,
    // so band 1 plus 0x80 gives 0x81.
    EXPECT_EQ(0x81, s_Sent[0].events[0].thisState);
    // x = 50 is past the last distance, 40, so the band equals the distance count, 3, and the
    // visible bit stays clear.
    EXPECT_EQ(3, group->GetStates()[1]);
    EXPECT_TRUE(s_Sent[1].events.size() == 1 && s_Sent[1].events[0].index == 1);

    // Sphere 0 moves to band 2 and stays visible: first list.
    spheres[0] = Vector4f(25, 0, 0, 1);
    s_Sent.clear();
    Cull(7);
    ASSERT_EQ(2u, s_Sent.size());
    ASSERT_EQ(1u, s_Sent[0].events.size());
    // prevState is the state reported by the cull before. x = 25 lies between 20 and 40, hence
    // band 2 and 0x82.
    EXPECT_EQ(0x81, s_Sent[0].events[0].prevState);
    EXPECT_EQ(0x82, s_Sent[0].events[0].thisState);
    EXPECT_TRUE(s_Sent[1].events.empty());

    // It leaves the view: second list.
    spheres[0] = Vector4f(-25, 0, 0, 1);
    s_Sent.clear();
    Cull(7);
    EXPECT_TRUE(s_Sent[0].events.empty());
    ASSERT_EQ(1u, s_Sent[1].events.size());
    // The distance is still 25, so band 2 stays and only the visible bit drops: 0x82 becomes 0x02.
    EXPECT_EQ(0x02, s_Sent[1].events[0].thisState);
    CullingGroup::Dispose(group);
}

TEST_F(CullingGroupTest, OtherCamerasClearVisibilityAndSendNothing)
{
    Vector4f sphere(1, 0, 0, 1);
    CullingGroup* group = new CullingGroup();
    group->SetSpheres(&sphere, 1);
    group->SetTargetCamera(7);
    group->AddToList();
    Cull(7);
    EXPECT_EQ(0x80, group->GetStates()[0]);
    s_Sent.clear();
    Cull(8);
    EXPECT_EQ(0x00, group->GetStates()[0]);
    EXPECT_TRUE(s_Sent.empty());
    Cull(7);
    // The cull for camera 8 changed the stored state, yet no event follows here, because changes
    // are measured against the last state sent to the target camera.
    EXPECT_EQ(0x80, group->GetStates()[0]);
    // Unchanged since the last report: both lists empty, still sent.
    ASSERT_EQ(2u, s_Sent.size());
    EXPECT_TRUE(s_Sent[0].events.empty() && s_Sent[1].events.empty());
    CullingGroup::Dispose(group);
}

namespace
{
class CullingGroupCameraTest : public CameraFixture
{
};
// The message hook below captures nothing, so it shares the group and its finding with the test
// through these statics.
CullingGroup* s_Finalized = nullptr;
bool s_StillListedAfterFinalizer = false;
} // namespace

TEST_F(CullingGroupCameraTest, FinalizerDuringOnPreCullWaitsForTheCullToEnd)
{
    Camera& camera = Make();
    Vector4f sphere(0, 0, 10, 1);
    CullingGroup* group = new CullingGroup();
    group->SetSpheres(&sphere, 1);
    group->SetTargetCamera(camera.GetInstanceID());
    group->AddToList();
    s_Finalized = group;
    LogCapture log;
    log.Expect(
        "Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will "
        "likely result in a crash.");
    GetCameraMessageHook() = [](Camera&, const char* message)
    {
        if (std::string(message) != "OnPreCull" || s_Finalized == nullptr)
            return;
        CullingGroup::FinalizerFailure(s_Finalized);
        // Still alive and listed: the cull that follows reads it.
        s_StillListedAfterFinalizer = s_Finalized->GetListIndex() == 0 && IsCullingGroupCullInFlight();
        // Clearing the pointer limits the finalizer to one call and avoids keeping an address that
        // dies once the cull ends.
        s_Finalized = nullptr;
    };
    {
        CullResults results;
        camera.Cull(results);
    }
    EXPECT_TRUE(s_StillListedAfterFinalizer);
    EXPECT_FALSE(IsCullingGroupCullInFlight());
    // The test never calls Dispose: the request made inside the hook is carried out later and
    // takes the group off the list.
    EXPECT_TRUE(GetCullingGroups().empty());
}

TEST_F(CullingGroupCameraTest, CameraRenderEmptiesTheCameraIntermediateList)
{
    Camera& camera = Make();
    Matrix4x4f identity;
    // Passing a camera puts the renderer in that camera's own list and not in the scene's, as the
    // two counts below confirm.
    CanvasBatchIntermediateRenderer::Create(VertexStreamSource(), nullptr, 0, nullptr, identity, 0,
                                            AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), PPtr<Material>(), 0,
                                            0, false, &camera);
    EXPECT_EQ(1u, camera.GetIntermediateRenderers().size());
    EXPECT_EQ(0u, GetRendererScene().GetIntermediateRenderers().size());
    {
        CullResults results;
        camera.Cull(results);
        // The render uses the results of the cull just above, so both share one scope.
        CameraRender(camera, results, GlobalPassContext(), nullptr, 2);
    }
    EXPECT_EQ(0u, camera.GetIntermediateRenderers().size());
}
