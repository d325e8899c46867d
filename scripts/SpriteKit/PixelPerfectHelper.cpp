/*
 * Turns a camera into the sprite scale that matches texels to screen pixels at a depth. Setup
 * chooses the camera and stores a slope and an offset, which the scale at any z follows from.
 * get_Instance and Start both run Setup on a helper they store in the shared instance, so its
 * numbers are filled in by the time it is returned. PerspectiveScale needs no instance and shares
 * the tangent formula.
 */
#include "scripts/SpriteKit/PixelPerfectHelper.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "scripts/SpriteKit/KitObjects.h"

#include <cmath>

namespace sprite_kit
{
using zembla::Ref;

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;

float HalfAngleTangent(float fieldOfView)
{
    return std::tan(fieldOfView * kDegreesToRadians * 0.5f);
}
} // namespace

Ref<zorpPixelPerfectHelper> zorpPixelPerfectHelper::instance;

void zorpPixelPerfectHelper::Ctor()
{
    referenceHeight = 640;
    referenceOrthoSize = 1.0f;
    targetHeight = 640.0f;
}

Ref<zorpPixelPerfectHelper> zorpPixelPerfectHelper::get_Instance()
{
    // Tests for a live object, not just null, so a held helper that is gone is replaced by a new
    // search.
    if (!IsLive(instance.Get()))
    {
        instance = OrvexEngine::Object::FindObjectOfType<zorpPixelPerfectHelper>();
        if (instance == nullptr)
            return nullptr;
        instance->Setup();
    }
    return instance;
}

float zorpPixelPerfectHelper::PerspectiveScale(float fieldOfView, float depth)
{
    return std::fabs(HalfAngleTangent(fieldOfView) * depth);
}

void zorpPixelPerfectHelper::Setup()
{
    if (Ref<OrvexEngine::Camera> own = GetComponent<OrvexEngine::Camera>(); IsLive(own.Get()))
        viewCamera = own;
    if (!IsLive(viewCamera.Get()))
        viewCamera = OrvexEngine::Camera::get_main();
    const float ratio = static_cast<float>(referenceHeight) / targetHeight;
    if (viewCamera->get_orthographic())
    {
        // With the default heights (640 / 640) and reference size 1, an orthographic size of 5
        // gives an offset of 5. Depth has no effect here, hence the zero slope.
        scaleOffset = ratio * viewCamera->get_orthographicSize() / referenceOrthoSize;
        scaleSlope = 0.0f;
        return;
    }
    scaleSlope = ratio * HalfAngleTangent(viewCamera->get_fieldOfView()) / referenceOrthoSize;
    // Makes the scale zero at the camera's own z. A slope of 0.5 with the camera at z = -10 gives
    // an offset of 5, so a sprite at z = 0 gets 5.
    scaleOffset = -(scaleSlope * viewCamera->get_transform()->get_position().z);
}

void zorpPixelPerfectHelper::Start()
{
    Setup();
    instance = Ref<zorpPixelPerfectHelper>(this);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpPixelPerfectHelper>& c)
{
    using H = zorpPixelPerfectHelper;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    c.Name("", "zorpPixelPerfectHelper").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &H::instance, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, H, viewCamera, kPublic);
    ZEMBLA_FIELD(c, H, referenceHeight, kPublic);
    ZEMBLA_FIELD(c, H, referenceOrthoSize, kPublic);
    ZEMBLA_FIELD(c, H, targetHeight, kPublic);
    ZEMBLA_FIELD(c, H, scaleSlope, kPublic);
    ZEMBLA_FIELD(c, H, scaleOffset, kPublic);
    c.Method<&H::Start>("Start", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(zorpPixelPerfectHelper);
} // namespace sprite_kit
