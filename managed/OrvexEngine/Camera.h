#pragma once

// The members of Camera and GUILayer that the mouse-event dispatch reads:
// binding wrappers only (the camera component and its registry are native).

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Geometry.h"

namespace OrvexEngine
{
enum CameraClearFlags : int32_t
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepth = 3,
    kCameraClearNothing = 4,
};
ZEMBLA_ENUM(CameraClearFlags);

class Camera : public Behaviour
{
    ZEMBLA_CLASS(Camera, Behaviour)
public:
    float get_nearClipPlane();
    float get_farClipPlane();
    int32_t get_cullingMask();
    int32_t get_eventMask();
    Rect get_pixelRect();
    // The render texture the camera draws into, or null for the screen.
    Object* get_targetTexture();
    CameraClearFlags get_clearFlags();
    // Only x and y of the position are used.
    Ray ScreenPointToRay(Vector3 position);
    // The game object the ray hits within the distance on the layers, or null.
    GameObject* RaycastTry(Ray ray, float distance, int32_t layerMask);
    GameObject* RaycastTry2D(Ray ray, float distance, int32_t layerMask);

    static int32_t get_allCamerasCount();
    // Fills the array from index 0; returns the number written.
    static int32_t GetAllCameras(zembla::Array<zembla::Ref<Camera>>* cameras);
};

class GUIElement : public Behaviour
{
    ZEMBLA_CLASS(GUIElement, Behaviour)
};

class GUILayer : public Behaviour
{
    ZEMBLA_CLASS(GUILayer, Behaviour)
public:
    // The GUI element of this layer under the screen position, or null.
    GUIElement* HitTest(Vector3 screenPosition);
};
} // namespace OrvexEngine
