#pragma once

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/ScreenManager.h"

// Called with every "OnPreCull", "OnPreRender" and "OnPostRender" a camera
// receives.
typedef std::function<void(Camera&, const char*)> CameraMessageHook;
CameraMessageHook& GetCameraMessageHook();

// Called with every "OnWillRenderObject" a WillRenderObjectReceiver hears,
// with the first renderer of its game object.
class Renderer;
typedef std::function<void(Renderer&)> WillRenderObjectHook;
WillRenderObjectHook& GetWillRenderObjectHook();

// A component that hears "OnWillRenderObject" and says so in its supported
// messages, as a script with that method does; culling sends the message
// only to renderers whose game object has one.
class WillRenderObjectReceiver : public Component
{
public:
    static constexpr int kClassID = 326;
    static constexpr int kSupportedMessages = 1 << 4;
    WillRenderObjectReceiver(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    int GetSupportedMessages() override { return kSupportedMessages; }
    static void RegisterClass();
    static void InitializeClass();
    static WillRenderObjectReceiver& AddTo(GameObject& gameObject);
};

class FixedScreen : public ScreenManager
{
public:
    FixedScreen(int width, int height) : m_Width(width), m_Height(height) {}
    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }

private:
    int m_Width;
    int m_Height;
};

// Cameras on game objects of their own, destroyed with the fixture; a screen
// of the given size while the fixture lives.
class CameraFixture : public ::testing::Test
{
protected:
    explicit CameraFixture(int width = 1024, int height = 768)
    {
        SetScreenManager(new FixedScreen(width, height));
    }
    ~CameraFixture() override
    {
        GetCameraMessageHook() = nullptr;
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        SetScreenManager(nullptr);
    }
    Camera& Make(float depth = 0.0f)
    {
        GameObject& object = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Objects.push_back(&object);
        Camera& camera = *static_cast<Camera*>(&object.GetComponentAtIndex(1));
        camera.SetDepth(depth);
        return camera;
    }
    // Destroys a camera made here (at once).
    void Destroy(Camera& camera)
    {
        GameObject* object = &camera.GetGameObject();
        std::erase(m_Objects, object);
        DestroyObjectImmediate(object, 0);
    }
    static std::vector<int32_t> Ids(std::initializer_list<const Camera*> cameras)
    {
        std::vector<int32_t> ids;
        for (const Camera* camera : cameras)
            ids.push_back(camera->GetInstanceID());
        return ids;
    }

    CameraRenderRegistry& registry = GetCameraRenderRegistry();

private:
    std::vector<GameObject*> m_Objects;
};
