#pragma once

// Camera: the scripts' handle on the core's camera component (settings,
// conversions between world, viewport and screen space, the camera list, the
// ray tests of the mouse-event dispatch) and the three static callback slots
// that the core fires for every camera it culls and renders. GUILayer's hit
// test stands beside it.

#include "Platform/Zembla/corlib/Delegate.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"

namespace OrvexEngine
{
class Shader;

enum CameraClearFlags : int32_t
{
    kCameraClearSkybox = 1,
    kCameraClearSolidColor = 2,
    kCameraClearDepth = 3,
    kCameraClearNothing = 4,
};
ZEMBLA_ENUM(CameraClearFlags);

enum TransparencySortMode : int32_t
{
    kTransparencySortDefault = 0,
    kTransparencySortPerspective = 1,
    kTransparencySortOrthographic = 2,
};
ZEMBLA_ENUM(TransparencySortMode);

enum DepthTextureMode : int32_t
{
    kDepthTextureNone = 0,
    kDepthTextureDepth = 1,
    kDepthTextureDepthNormals = 2,
};
ZEMBLA_ENUM(DepthTextureMode);

class Camera;
class GUILayer;
class GUIElement;
ORVEX_NATIVE_BINDING(Camera_FloatGetter, float (*)(Camera*));
ORVEX_NATIVE_BINDING(Camera_FloatSetter, void (*)(Camera*, float));
ORVEX_NATIVE_BINDING(Camera_BoolGetter, bool (*)(Camera*));
ORVEX_NATIVE_BINDING(Camera_BoolSetter, void (*)(Camera*, bool));
ORVEX_NATIVE_BINDING(Camera_IntGetter, int32_t (*)(Camera*));
ORVEX_NATIVE_BINDING(Camera_IntSetter, void (*)(Camera*, int32_t));
ORVEX_NATIVE_BINDING(Camera_ColorByRef, void (*)(Camera*, Color*));
ORVEX_NATIVE_BINDING(Camera_RectByRef, void (*)(Camera*, Rect*));
ORVEX_NATIVE_BINDING(Camera_MatrixByRef, void (*)(Camera*, Matrix4x4*));
ORVEX_NATIVE_BINDING(Camera_NoArgs, void (*)(Camera*));
ORVEX_NATIVE_BINDING(Camera_Convert, void (*)(Camera*, Vector3*, Vector3*));
ORVEX_NATIVE_BINDING(Camera_ScreenPointToRay, void (*)(Camera*, Vector3*, Ray*));
ORVEX_NATIVE_BINDING(Camera_RaycastTry, GameObject* (*)(Camera*, Ray*, float, int32_t, int32_t));
ORVEX_NATIVE_BINDING(Camera_RaycastTry2D, GameObject* (*)(Camera*, Ray*, float, int32_t));
ORVEX_NATIVE_BINDING(Camera_get_targetTexture, Object* (*)(Camera*));
ORVEX_NATIVE_BINDING(Camera_set_targetTexture, void (*)(Camera*, Object*));
ORVEX_NATIVE_BINDING(Camera_CopyFrom, void (*)(Camera*, Camera*));
ORVEX_NATIVE_BINDING(Camera_RenderWithShader, void (*)(Camera*, Shader*, zembla::String*));
ORVEX_NATIVE_BINDING(Camera_get_main, Camera* (*)());
ORVEX_NATIVE_BINDING(Camera_get_allCamerasCount, int32_t (*)());
ORVEX_NATIVE_BINDING(Camera_GetAllCameras, int32_t (*)(zembla::Array<zembla::Ref<Camera>>*));
ORVEX_NATIVE_BINDING(GUILayer_HitTest, GUIElement* (*)(GUILayer*, Vector3*));

// Takes one camera, returns nothing. A combined callback runs its parts in
// the order they were combined.
class CameraCallback final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(CameraCallback, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<Camera> camera)
    {
        void* arguments[] = {zembla::DelegateArgument(camera)};
        InvokeWithArguments(arguments);
    }
};

class Camera : public Behaviour
{
    ZEMBLA_CLASS(Camera, Behaviour)
public:
    float get_fieldOfView();
    void set_fieldOfView(float value);
    float get_nearClipPlane();
    void set_nearClipPlane(float value);
    float get_farClipPlane();
    void set_farClipPlane(float value);
    // Whether HDR rendering is in effect; the setter stores the request.
    bool get_hdr();
    void set_hdr(bool value);
    float get_orthographicSize();
    void set_orthographicSize(float value);
    bool get_orthographic();
    void set_orthographic(bool value);
    void set_transparencySortMode(TransparencySortMode value);
    float get_depth();
    void set_depth(float value);
    float get_aspect();
    int32_t get_cullingMask();
    void set_cullingMask(int32_t value);
    int32_t get_eventMask();
    Color get_backgroundColor();
    void set_backgroundColor(Color value);
    Rect get_rect();
    void set_rect(Rect value);
    Rect get_pixelRect();
    int32_t get_pixelWidth();
    int32_t get_pixelHeight();
    // The render texture the camera draws into, or null for the screen.
    Object* get_targetTexture();
    void set_targetTexture(Object* value);
    Matrix4x4 get_worldToCameraMatrix();
    Matrix4x4 get_projectionMatrix();
    void set_projectionMatrix(Matrix4x4 value);
    void ResetProjectionMatrix();
    CameraClearFlags get_clearFlags();
    void set_clearFlags(CameraClearFlags value);
    void set_useOcclusionCulling(bool value);
    DepthTextureMode get_depthTextureMode();
    void set_depthTextureMode(DepthTextureMode value);

    Vector3 WorldToScreenPoint(Vector3 position);
    Vector3 WorldToViewportPoint(Vector3 position);
    Vector3 ViewportToWorldPoint(Vector3 position);
    Vector3 ScreenToWorldPoint(Vector3 position);
    Vector3 ScreenToViewportPoint(Vector3 position);
    // Only x and y of the position are used.
    Ray ScreenPointToRay(Vector3 position);

    // The game object the ray hits within the distance, or null.
    GameObject* RaycastTry(Ray ray, float distance, int32_t layerMask);
    GameObject* RaycastTry2D(Ray ray, float distance, int32_t layerMask);

    void RenderWithShader(Shader* shader, zembla::String* replacementTag);
    // Logs an error and changes nothing for a null or destroyed camera.
    void CopyFrom(zembla::Ref<Camera> other);

    static zembla::Ref<Camera> get_main();
    static int32_t get_allCamerasCount();
    // Fills the array from index 0; returns the number written.
    static int32_t GetAllCameras(zembla::Array<zembla::Ref<Camera>>* cameras);

    // Called by the core for every camera it culls, before and after it renders.
    static void FireOnPreCull(zembla::Ref<Camera> camera);
    static void FireOnPreRender(zembla::Ref<Camera> camera);
    static void FireOnPostRender(zembla::Ref<Camera> camera);

    static zembla::Ref<CameraCallback> onPreCull;
    static zembla::Ref<CameraCallback> onPreRender;
    static zembla::Ref<CameraCallback> onPostRender;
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
