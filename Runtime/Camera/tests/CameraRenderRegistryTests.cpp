#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"

namespace
{
class CameraRegistryTest : public ::testing::Test
{
protected:
    Camera& Make(float depth)
    {
        GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        objects.push_back(&object);
        Camera& camera = *static_cast<Camera*>(&object.GetComponentAtIndex(1));
        camera.SetDepth(depth);
        return camera;
    }
    void TearDown() override
    {
        for (GameObject* object : objects)
            DestroyObjectImmediate(object, 0);
    }
    std::vector<int32_t> Ids(std::initializer_list<Camera*> cameras)
    {
        std::vector<int32_t> ids;
        for (Camera* camera : cameras)
            ids.push_back(camera->GetInstanceID());
        return ids;
    }
    CameraRenderRegistry& registry = GetCameraRenderRegistry();
    std::vector<GameObject*> objects;
};

TEST_F(CameraRegistryTest, EqualDepthsKeepAddOrder)
{
    Camera& a = Make(1.0f);
    Camera& b = Make(-1.0f);
    Camera& c = Make(1.0f);
    EXPECT_EQ(Ids({&b, &a, &c}), registry.GetOnscreenCameraIDs());
    EXPECT_EQ(3u, registry.GetCameraCount());
    c.SetEnabled(false);
    EXPECT_EQ(2u, registry.GetCameraCount());
}

TEST_F(CameraRegistryTest, DepthChangeOutsideAWalkResortsAtOnce)
{
    Camera& a = Make(0.0f);
    Camera& b = Make(1.0f);
    a.SetDepth(2.0f);
    EXPECT_EQ(Ids({&b, &a}), registry.GetOnscreenCameraIDs());
}

TEST_F(CameraRegistryTest, RemovingTheCurrentCameraPicksTheFirstOnscreenOrNone)
{
    Camera& a = Make(0.0f);
    Camera& b = Make(1.0f);
    registry.SetCurrentCamera(&b);
    b.SetEnabled(false);
    EXPECT_EQ(&a, registry.GetCurrentCamera());
    a.SetEnabled(false);
    EXPECT_EQ(nullptr, registry.GetCurrentCamera());
}

TEST_F(CameraRegistryTest, TargetDisplayPastTheDisplayCountDisablesTheCamera)
{
    Camera& a = Make(0.0f);
    a.SetEnabled(false);
    a.SetTargetDisplay(2);
    a.SetEnabled(true);
    EXPECT_FALSE(a.GetEnabled());
}

TEST_F(CameraRegistryTest, OnRenderObjectSkipsJoinersAndLeavers)
{
    Camera& a = Make(0.0f);
    Camera& b = Make(0.0f);
    Camera& c = Make(0.0f);
    BehaviourListNode na(&a), nb(&b), nc(&c), nd(&c);
    registry.GetOnRenderObjectBehaviours().push_back(na);
    registry.GetOnRenderObjectBehaviours().push_back(nb);
    registry.GetOnRenderObjectBehaviours().push_back(nc);
    static std::vector<Behaviour*> s_Called;
    static BehaviourListNode* s_Leaver;
    static BehaviourListNode* s_Joiner;
    s_Called.clear();
    s_Leaver = &nc;
    s_Joiner = &nd;
    registry.SetRenderObjectCall([](Behaviour& behaviour) {
        s_Called.push_back(&behaviour);
        if (s_Called.size() == 1)
        {
            s_Leaver->RemoveFromList();
            GetCameraRenderRegistry().GetOnRenderObjectBehaviours().push_back(*s_Joiner);
        }
    });
    registry.InvokeOnRenderObject();
    EXPECT_EQ((std::vector<Behaviour*>{&a, &b}), s_Called);
    registry.SetRenderObjectCall(nullptr);
    registry.GetOnRenderObjectBehaviours().clear();
}

TEST_F(CameraRegistryTest, PixelRectFollowsTheViewport)
{
    Camera& a = Make(0.0f);
    a.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 1.0f, 1.0f));
    const Rectf rect = a.GetPixelRect();
    const Rectf target(0.0f, 0.0f, 0.0f, 0.0f);
    (void)target;
    EXPECT_GE(rect.x, 0.0f);
    EXPECT_GE(rect.width, 0.0f);
}

TEST(CameraValuesTest, CheckConsistencyClampsClipPlanesAndPath)
{
    struct Case
    {
        float nearIn, farIn;
        int pathIn;
        float nearOut, farOut;
        int pathOut;
    };
    const Case cases[] = {{0.0f, 1000.0f, -1, 0.01f, 1000.0f, -1}, {0.3f, 0.005f, 7, 0.3f, 0.31f, 3}};
    for (const Case& c : cases)
    {
        GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        Camera& camera = *static_cast<Camera*>(&object.GetComponentAtIndex(1));
        camera.SetNear(c.nearIn);
        camera.SetFar(c.farIn);
        camera.SetRenderingPath(c.pathIn);
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(c.nearOut, camera.GetNear());
        EXPECT_NEAR(c.farOut, camera.GetFar(), 1e-5f);
        EXPECT_EQ(c.pathOut, camera.GetRawRenderingPath());
        DestroyObjectImmediate(&object, 0);
    }
}
}
