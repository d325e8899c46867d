#pragma once

// Finds, once per frame, the scene object under the mouse in three channels
// (0: GUI elements of a camera's GUI layer, 1: 3D colliders, 2: 2D colliders)
// and sends its scripts the mouse messages by name. Each channel remembers
// the object of the previous pass and the object the button went down on.
//
// Main thread only; the state is static and lives as long as the program.

#include "managed/OrvexEngine/Camera.h"

namespace OrvexEngine
{
// A target game object and the camera that found it; present when both are alive.
struct MouseHitInfo
{
    ZEMBLA_VALUE_TYPE(MouseHitInfo)

    zembla::Ref<GameObject> target;
    zembla::Ref<Camera> camera;

    // GameObject.SendMessage(message, null, DontRequireReceiver) on the target;
    // a null target raises NullReferenceException.
    void SendMessage(zembla::Ref<zembla::String> message);
    static bool Compare(MouseHitInfo lhs, MouseHitInfo rhs);
    static bool op_Implicit(MouseHitInfo hit);
};

class SendMouseEvents final : public zembla::Object
{
    ZEMBLA_CLASS(SendMouseEvents, zembla::Object)
public:
    static constexpr int32_t kChannelCount = 3;

    // One pass; cameras that render into a texture take part only when the argument is 0.
    static void DoSendMouseEvents(int32_t skipRTCameras);
    // The next pass tests nothing.
    static void SetMouseMoved() { s_MouseUsed = true; }
    static void SendEvents(int32_t channel, MouseHitInfo hit);

    static bool s_MouseUsed;
    static zembla::Ref<zembla::Array<MouseHitInfo>> m_LastHit;
    static zembla::Ref<zembla::Array<MouseHitInfo>> m_MouseDownHit;
    static zembla::Ref<zembla::Array<MouseHitInfo>> m_CurrentHit;
    static zembla::Ref<zembla::Array<zembla::Ref<Camera>>> m_Cameras;

private:
    static void EnsureState();
};
} // namespace OrvexEngine
