#include "managed/OrvexEngine/Camera.h"

#include "Platform/Zembla/BindingSlot.h"

namespace OrvexEngine
{
using zembla::BindingSlot;

#define ORVEX_CAMERA_GETTER(Type, Name, Binding)                                                  \
    Type Camera::Name()                                                                           \
    {                                                                                             \
        static constinit BindingSlot<Type (*)(Camera*)> s_Binding{"OrvexEngine.Camera::" Binding}; \
        return s_Binding(this);                                                                   \
    }
ORVEX_CAMERA_GETTER(float, get_nearClipPlane, "get_nearClipPlane()")
ORVEX_CAMERA_GETTER(float, get_farClipPlane, "get_farClipPlane()")
ORVEX_CAMERA_GETTER(int32_t, get_cullingMask, "get_cullingMask()")
ORVEX_CAMERA_GETTER(int32_t, get_eventMask, "get_eventMask()")
ORVEX_CAMERA_GETTER(Object*, get_targetTexture, "get_targetTexture()")
ORVEX_CAMERA_GETTER(CameraClearFlags, get_clearFlags, "get_clearFlags()")
#undef ORVEX_CAMERA_GETTER

Rect Camera::get_pixelRect()
{
    static constinit BindingSlot<void (*)(Camera*, Rect*)> s_Binding{
        "OrvexEngine.Camera::INTERNAL_get_pixelRect(OrvexEngine.Rect&)"};
    Rect value{};
    s_Binding(this, &value);
    return value;
}

Ray Camera::ScreenPointToRay(Vector3 position)
{
    static constinit BindingSlot<void (*)(Camera*, Vector3*, Ray*)> s_Binding{
        "OrvexEngine.Camera::INTERNAL_CALL_ScreenPointToRay(OrvexEngine.Camera,OrvexEngine.Vector3&,OrvexEngine.Ray&)"};
    Ray ray{};
    s_Binding(this, &position, &ray);
    return ray;
}

GameObject* Camera::RaycastTry(Ray ray, float distance, int32_t layerMask)
{
    static constinit BindingSlot<GameObject* (*)(Camera*, Ray*, float, int32_t, int32_t)> s_Binding{
        "OrvexEngine.Camera::INTERNAL_CALL_RaycastTry(OrvexEngine.Camera,OrvexEngine.Ray&,System.Single,System.Int32,"
        "OrvexEngine.QueryTriggerInteraction)"};
    return s_Binding(this, &ray, distance, layerMask, 0);
}

GameObject* Camera::RaycastTry2D(Ray ray, float distance, int32_t layerMask)
{
    static constinit BindingSlot<GameObject* (*)(Camera*, Ray*, float, int32_t)> s_Binding{
        "OrvexEngine.Camera::INTERNAL_CALL_RaycastTry2D(OrvexEngine.Camera,OrvexEngine.Ray&,System.Single,System.Int32)"};
    return s_Binding(this, &ray, distance, layerMask);
}

int32_t Camera::get_allCamerasCount()
{
    static constinit BindingSlot<int32_t (*)()> s_Binding{"OrvexEngine.Camera::get_allCamerasCount()"};
    return s_Binding();
}

int32_t Camera::GetAllCameras(zembla::Array<zembla::Ref<Camera>>* cameras)
{
    static constinit BindingSlot<int32_t (*)(zembla::Array<zembla::Ref<Camera>>*)> s_Binding{
        "OrvexEngine.Camera::GetAllCameras(OrvexEngine.Camera[])"};
    return s_Binding(cameras);
}

GUIElement* GUILayer::HitTest(Vector3 screenPosition)
{
    static constinit BindingSlot<GUIElement* (*)(GUILayer*, Vector3*)> s_Binding{
        "OrvexEngine.GUILayer::INTERNAL_CALL_HitTest(OrvexEngine.GUILayer,OrvexEngine.Vector3&)"};
    return s_Binding(this, &screenPosition);
}

void ZemblaDescribe(zembla::ClassBuilder<Camera>& c)
{
    c.Name("OrvexEngine", "Camera").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    constexpr uint32_t kGetter = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&Camera::get_nearClipPlane>("get_nearClipPlane", kGetter);
    c.Method<&Camera::get_farClipPlane>("get_farClipPlane", kGetter);
    c.Method<&Camera::get_cullingMask>("get_cullingMask", kGetter);
    c.Method<&Camera::get_eventMask>("get_eventMask", kGetter);
    c.Method<&Camera::get_pixelRect>("get_pixelRect", kGetter);
    c.Method<&Camera::get_clearFlags>("get_clearFlags", kGetter);
    c.Method<&Camera::ScreenPointToRay>("ScreenPointToRay", zembla::kMethodAttrPublic);
    c.Method<&Camera::get_allCamerasCount>("get_allCamerasCount", kGetter);
}
ZEMBLA_REGISTER(Camera);

ZEMBLA_ENUM(CameraClearFlags)
{
    c.Name("OrvexEngine", "CameraClearFlags").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<GUIElement>& c)
{
    c.Name("OrvexEngine", "GUIElement").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(GUIElement);

void ZemblaDescribe(zembla::ClassBuilder<GUILayer>& c)
{
    c.Name("OrvexEngine", "GUILayer").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}
ZEMBLA_REGISTER(GUILayer);
} // namespace OrvexEngine
