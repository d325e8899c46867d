/*
 * Finds what lies under the mouse and sends the OnMouse messages to it. DoSendMouseEvents goes
 * through the cameras and fills one hit per channel (GUI element, 3D collider, 2D collider), then
 * SendEvents compares each hit with the pressed and the last hit of its channel to choose the
 * messages. Those hits live in static arrays, since press, drag, release, enter and exit can only
 * be told apart across calls.
 */
#include "managed/OrvexEngine/SendMouseEvents.h"

#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/Math/Mathf.h"

#include <cmath>
#include <limits>

namespace OrvexEngine
{
using zembla::Ref;

// While set, the next DoSendMouseEvents skips the camera search and works with empty hits; that
// call then resets it.
bool SendMouseEvents::s_MouseUsed;
// The hit of the previous call per channel, from which enter and exit are derived.
Ref<zembla::Array<MouseHitInfo>> SendMouseEvents::m_LastHit;
// The hit on which the button went down, kept per channel until release.
Ref<zembla::Array<MouseHitInfo>> SendMouseEvents::m_MouseDownHit;
Ref<zembla::Array<MouseHitInfo>> SendMouseEvents::m_CurrentHit;
// Reused between calls and replaced only when the number of cameras changes.
Ref<zembla::Array<Ref<Camera>>> SendMouseEvents::m_Cameras;

namespace
{
// Indices into the three hit arrays, and also the order in which channels get their messages.
constexpr int32_t kGUIChannel = 0;
constexpr int32_t kColliderChannel = 1;
constexpr int32_t kCollider2DChannel = 2;

Ref<zembla::String> Message(const char* name)
{
    return zembla::String::FromUtf8(name);
}

// Uses the engine's own comparison instead of a pointer test, so an object it deems equal to null
// counts as not alive.
bool Alive(Object* object)
{
    return !Object::compareEngineObjects(object, nullptr);
}
} // namespace

// Dereferences target unchecked, so test the hit with op_Implicit first. An object without a
// handler for the message is accepted.
void MouseHitInfo::SendMessage(Ref<zembla::String> message)
{
    target->SendMessage(message.Get(), nullptr, SendMessageOptions::DontRequireReceiver);
}

// The camera counts too: the same object seen through another camera is a different hit. Two empty
// hits are equal.
bool MouseHitInfo::Compare(MouseHitInfo lhs, MouseHitInfo rhs)
{
    return Object::compareEngineObjects(lhs.target.Get(), rhs.target.Get()) &&
           Object::compareEngineObjects(lhs.camera.Get(), rhs.camera.Get());
}

bool MouseHitInfo::op_Implicit(MouseHitInfo hit)
{
    return Alive(hit.target.Get()) && Alive(hit.camera.Get());
}

void SendMouseEvents::EnsureState()
{
    // The three arrays are created together, so the first one stands for all.
    if (m_LastHit)
        return;
    m_LastHit = zembla::Array<MouseHitInfo>::New(kChannelCount);
    m_MouseDownHit = zembla::Array<MouseHitInfo>::New(kChannelCount);
    m_CurrentHit = zembla::Array<MouseHitInfo>::New(kChannelCount);
}

void SendMouseEvents::DoSendMouseEvents(int32_t skipRTCameras)
{
    EnsureState();
    const Vector3 mousePosition = Input::get_mousePosition();
    const int32_t cameraCount = Camera::get_allCamerasCount();
    if (m_Cameras.IsNull() || m_Cameras->Length() != cameraCount)
        m_Cameras = zembla::Array<Ref<Camera>>::New(cameraCount);
    Camera::GetAllCameras(m_Cameras.Get());

    MouseHitInfo* current = m_CurrentHit->Data();
    // Cleared even when the search below is skipped; the empty hits then make SendEvents send
    // OnMouseExit to whatever was hovered.
    for (int32_t i = 0; i < kChannelCount; ++i)
        current[i] = MouseHitInfo{};

    if (!s_MouseUsed)
    {
        // Later cameras overwrite the hits of earlier ones, so the order from GetAllCameras
        // decides which camera wins.
        for (int32_t c = 0; c < m_Cameras->Length(); ++c)
        {
            Ref<Camera> camera = m_Cameras->Data()[c];
            if (!Alive(camera.Get()))
                continue;
            if (skipRTCameras != 0 && Alive(camera->get_targetTexture()))
                continue;
            if (!camera->get_pixelRect().Contains(mousePosition))
                continue;

            // Runs before the event mask test, so a camera with a zero mask still serves GUI
            // elements. A layer that misses clears the channel, while a camera without a layer
            // leaves it alone.
            if (GUILayer* layer = camera->GetComponent<GUILayer>(); Alive(layer))
            {
                GUIElement* element = layer->HitTest(mousePosition);
                if (Alive(element))
                    current[kGUIChannel] = MouseHitInfo{element->get_gameObject(), camera};
                else
                    current[kGUIChannel] = MouseHitInfo{};
            }

            // Leaving here also keeps the collider hits of earlier cameras, which a miss further
            // down could clear.
            if (camera->get_eventMask() == 0)
                continue;
            const Ray ray = camera->ScreenPointToRay(mousePosition);
            const float z = ray.direction.z;
            // Stretches the clip range along the slanted ray: near 1, far 101 and z -0.5 give |100
            // / -0.5| = 200. A z close to zero would divide by almost nothing, so the ray becomes
            // unlimited.
            const float distance =
                Mathf::Approximately(0.0f, z)
                    ? std::numeric_limits<float>::infinity()
                    : std::fabs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / z);
            // A layer has to be in both masks: culling 0110 and event 0011 leave 0010.
            const int32_t layerMask = camera->get_cullingMask() & camera->get_eventMask();
            const CameraClearFlags clearFlags = camera->get_clearFlags();
            // A camera that clears to skybox or colour paints over earlier cameras, so its miss
            // drops their hit; with other clear flags the earlier hit stays.
            const bool clearsWhenMissed =
                clearFlags == kCameraClearSkybox || clearFlags == kCameraClearSolidColor;

            GameObject* hit3D = camera->RaycastTry(ray, distance, layerMask);
            if (hit3D != nullptr)
                current[kColliderChannel] = MouseHitInfo{hit3D, camera};
            else if (clearsWhenMissed)
                current[kColliderChannel] = MouseHitInfo{};

            GameObject* hit2D = camera->RaycastTry2D(ray, distance, layerMask);
            if (hit2D != nullptr)
                current[kCollider2DChannel] = MouseHitInfo{hit2D, camera};
            else if (clearsWhenMissed)
                current[kCollider2DChannel] = MouseHitInfo{};
        }
    }

    // Sent only after all cameras are done, because a later one may still replace a hit.
    for (int32_t i = 0; i < kChannelCount; ++i)
        SendEvents(i, m_CurrentHit->Data()[i]);
    s_MouseUsed = false;
}

void SendMouseEvents::SendEvents(int32_t channel, MouseHitInfo hit)
{
    EnsureState();
    const bool down = Input::GetMouseButtonDown(0);
    const bool held = Input::GetMouseButton(0);
    // A reference into the array, so the assignments below last until later calls.
    MouseHitInfo& pressed = m_MouseDownHit->Data()[channel];
    if (down)
    {
        if (MouseHitInfo::op_Implicit(hit))
        {
            pressed = hit;
            pressed.SendMessage(Message("OnMouseDown"));
        }
    }
    else if (held)
    {
        // Goes to the object pressed at first, even when the mouse has since left it.
        if (MouseHitInfo::op_Implicit(pressed))
            pressed.SendMessage(Message("OnMouseDrag"));
    }
    else if (MouseHitInfo::op_Implicit(pressed))
    {
        // Needs the release to be over the same target and camera as the press, and comes before
        // OnMouseUp, which is sent either way.
        if (MouseHitInfo::Compare(hit, pressed))
            pressed.SendMessage(Message("OnMouseUpAsButton"));
        pressed.SendMessage(Message("OnMouseUp"));
        // Without this reset, OnMouseUp would be repeated in each later call with the button up.
        pressed = MouseHitInfo{};
    }

    MouseHitInfo& last = m_LastHit->Data()[channel];
    // Moving from A to B sends OnMouseExit to A, then OnMouseEnter and OnMouseOver to B; staying
    // on B sends OnMouseOver alone.
    if (MouseHitInfo::Compare(hit, last))
    {
        if (MouseHitInfo::op_Implicit(hit))
            hit.SendMessage(Message("OnMouseOver"));
    }
    else
    {
        if (MouseHitInfo::op_Implicit(last))
            last.SendMessage(Message("OnMouseExit"));
        if (MouseHitInfo::op_Implicit(hit))
        {
            hit.SendMessage(Message("OnMouseEnter"));
            hit.SendMessage(Message("OnMouseOver"));
        }
    }
    // Stored even when empty, so that an exit is reported once.
    m_LastHit->Data()[channel] = hit;
}

// The runtime knows this struct as HitInfo nested in SendMouseEvents, not by its C++ name.
void ZemblaDescribe(zembla::ClassBuilder<MouseHitInfo>& c)
{
    c.Name("OrvexEngine", "HitInfo")
        .Image("OrvexEngine")
        .DeclaringClass<SendMouseEvents>()
        .Flags(zembla::kTypeAttrNestedPublic);
    ZEMBLA_FIELD(c, MouseHitInfo, target, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, MouseHitInfo, camera, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(MouseHitInfo);

void ZemblaDescribe(zembla::ClassBuilder<SendMouseEvents>& c)
{
    c.Name("OrvexEngine", "SendMouseEvents").Image("OrvexEngine").Flags(zembla::kTypeAttrSealed);
    // Registers the addresses of the C++ statics, so there is no second copy to keep in step.
    c.StaticField("s_MouseUsed", &SendMouseEvents::s_MouseUsed, zembla::kFieldAttrPrivate);
    c.StaticField("m_LastHit", &SendMouseEvents::m_LastHit, zembla::kFieldAttrPrivate);
    c.StaticField("m_MouseDownHit", &SendMouseEvents::m_MouseDownHit, zembla::kFieldAttrPrivate);
    c.StaticField("m_CurrentHit", &SendMouseEvents::m_CurrentHit, zembla::kFieldAttrPrivate);
    c.StaticField("m_Cameras", &SendMouseEvents::m_Cameras, zembla::kFieldAttrPrivate);
    c.Method<&SendMouseEvents::DoSendMouseEvents>("DoSendMouseEvents", zembla::kMethodAttrPrivate);
    c.Method<&SendMouseEvents::SetMouseMoved>("SetMouseMoved", zembla::kMethodAttrPrivate);
    c.Method<&SendMouseEvents::SendEvents>("SendEvents", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(SendMouseEvents);
} // namespace OrvexEngine
