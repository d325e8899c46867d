/*
 * Decides whether the engine camera on its object can serve UI hit tests, and tells the manager.
 * Enabling checks the camera, then either registers this component or logs an error and switches
 * it off; disabling unregisters it. The layers to test are worked out at each call, so a later
 * change of either mask counts at once.
 */
#include "scripts/SpriteUI/UICamera.h"

#include "managed/OrvexEngine/Debug.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteUI/UIConstants.h"
#include "scripts/SpriteUI/UIManager.h"

#include <string>

namespace sprite_ui
{
using zembla::Ref;
using zembla::String;

void zorpUICamera::Ctor()
{
    // -1 has all 32 bits set, so no layer is left out until another mask is given.
    m_raycastMask = OrvexEngine::LayerMask::op_Implicit(-1);
    m_raycastKind = zorpUIRaycastKind::Ray3D;
}

OrvexEngine::LayerMask zorpUICamera::get_EffectiveMask()
{
    OrvexEngine::Camera* camera = get_ViewCamera();
    // Without a camera the result is 0, no layer at all. Otherwise a layer needs its bit in both
    // masks: 6 (layers 1 and 2) with 3 (layers 0 and 1) gives 2, layer 1 alone.
    const int32_t culled = camera != nullptr ? camera->get_cullingMask() : 0;
    return OrvexEngine::LayerMask::op_Implicit(m_raycastMask.m_Mask & culled);
}

OrvexEngine::Camera* zorpUICamera::get_ViewCamera()
{
    return sprite_kit::CachedComponent(*this, viewCameraCache).Get();
}

void zorpUICamera::OnEnable()
{
    OrvexEngine::Camera* camera = get_ViewCamera();
    const char* error = nullptr;
    if (camera == nullptr)
        error = kCameraWithoutCamera;
    else if (!camera->get_orthographic() && m_raycastKind == zorpUIRaycastKind::Point2D)
        error = kCameraPoint2DNeedsOrtho;
    // The return below comes before the registration, so the manager is not handed a camera that
    // failed the checks.
    if (error != nullptr)
    {
        OrvexEngine::Debug::LogError(String::FromUtf8(std::string(error) + sprite_kit::NameOf(this)),
                                     Ref<OrvexEngine::Object>(this));
        set_enabled(false);
        return;
    }
    zorpUIManager::RegisterCamera(Ref<zorpUICamera>(this));
}

void zorpUICamera::OnDisable()
{
    zorpUIManager::UnregisterCamera(Ref<zorpUICamera>(this));
}

ZEMBLA_ENUM(zorpUIRaycastKind)
{
    c.Name("", "zorpUIRaycastKind").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUICamera>& c)
{
    using K = zorpUICamera;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpUICamera").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_raycastMask, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, K, m_raycastKind, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, K, viewCameraCache, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.Method<&K::OnEnable>("OnEnable", kMessage);
    c.Method<&K::OnDisable>("OnDisable", kMessage);
}

ZEMBLA_REGISTER(zorpUICamera);
} // namespace sprite_ui
