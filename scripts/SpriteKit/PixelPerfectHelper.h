#pragma once

// zorpPixelPerfectHelper: the scene's one helper that works out, for a camera,
// the sprite scale that shows one texel per screen pixel at a depth:
// scaleSlope x z + scaleOffset. Its perspective formula is also the one sprites
// fit themselves to pixels with. Main thread only.

#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Component.h"

namespace sprite_kit
{
class zorpPixelPerfectHelper : public OrvexEngine::MonoBehaviour
{
    ZEMBLA_CLASS(zorpPixelPerfectHelper, OrvexEngine::MonoBehaviour)
public:
    void Ctor();

    // The scene's helper, found (and set up) when the one held is gone; null
    // when the scene has none.
    static zembla::Ref<zorpPixelPerfectHelper> get_Instance();
    // The camera (this object's, else the set one, else the main camera) and
    // the slope and offset for it.
    virtual void Setup();
    bool get_CameraIsOrthographic() { return viewCamera->get_orthographic(); }
    // The world height per unit of depth at that vertical field of view
    // (degrees): |tan(fov / 2) x depth|.
    static float PerspectiveScale(float fieldOfView, float depth);

    // ---- engine entry points ----
    void Start();

    static zembla::Ref<zorpPixelPerfectHelper> instance;
    zembla::Ref<OrvexEngine::Camera> viewCamera;
    int32_t referenceHeight;
    float referenceOrthoSize;
    float targetHeight;
    float scaleSlope;
    float scaleOffset;
};
} // namespace sprite_kit
