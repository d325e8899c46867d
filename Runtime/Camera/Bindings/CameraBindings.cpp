// Native side of the scripts' Camera (settings, conversions, the camera list
// of the registry, the two ray queries of the mouse-event dispatch) and of
// the two Display size queries.

#include <cmath>
#include <cstring>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/FindMainCamera.h"
#include "Runtime/Gfx/GfxDevice/RectIntUtility.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Physics/Physics2D/Physics2DQueries.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Runtime/iOS/Shell/RenderingEntries.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Display.h"

namespace OrvexEngine
{
namespace
{
::Camera& Self(Camera* handle)
{
    // The accessors below use the reference without a test of their own, so handling a null or
    // destroyed handle rests entirely on ScriptingSelfUnwrap.
    return *ScriptingSelfUnwrap<::Camera>(reinterpret_cast<ScriptingObjectPtr>(handle));
}

// A null native object becomes a null reference in the script. The cast to Managed is unchecked,
// so the caller must name the managed class that belongs to the native one.
template <class Managed> Managed* WrapperOf(::Object* native)
{
    return native != nullptr ? reinterpret_cast<Managed*>(ScriptingWrapperFor(native)) : nullptr;
}

// Copies component by component, so unlike the matrix copies further down it does not depend on
// the two types sharing a layout.
Vector3f ToNative(const Vector3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
Vector3 ToManaged(const Vector3f& v)
{
    return Vector3(v.x, v.y, v.z);
}

// ---- Settings -----------------------------------------------------------------------

float Camera_Get_Custom_PropFieldOfView(Camera* self)
{
    return Self(self).GetFov();
}
void Camera_Set_Custom_PropFieldOfView(Camera* self, float value)
{
    // The setters of this section pass the script's value on as it comes; any limit on its range
    // has to be applied by the native camera.
    Self(self).SetFov(value);
}
float Camera_Get_Custom_PropNearClipPlane(Camera* self)
{
    return Self(self).GetNear();
}
void Camera_Set_Custom_PropNearClipPlane(Camera* self, float value)
{
    Self(self).SetNear(value);
}
float Camera_Get_Custom_PropFarClipPlane(Camera* self)
{
    return Self(self).GetFar();
}
void Camera_Set_Custom_PropFarClipPlane(Camera* self, float value)
{
    Self(self).SetFar(value);
}
bool Camera_Get_Custom_PropHdr(Camera* self)
{
    // Asks IsHDRActive, while the setter calls SetHDR. Do not rely on a script reading back
    // exactly the value it wrote.
    return Self(self).IsHDRActive();
}
void Camera_Set_Custom_PropHdr(Camera* self, bool value)
{
    Self(self).SetHDR(value);
}
float Camera_Get_Custom_PropOrthographicSize(Camera* self)
{
    return Self(self).GetOrthographicSize();
}
void Camera_Set_Custom_PropOrthographicSize(Camera* self, float value)
{
    Self(self).SetOrthographicSize(value);
}
bool Camera_Get_Custom_PropOrthographic(Camera* self)
{
    return Self(self).GetOrthographic();
}
void Camera_Set_Custom_PropOrthographic(Camera* self, bool value)
{
    Self(self).SetOrthographic(value);
}
void Camera_Set_Custom_PropTransparencySortMode(Camera* self, int32_t value)
{
    // Script enums arrive as plain 32-bit integers, and a value outside the enum is not filtered
    // out here.
    Self(self).SetTransparencySortMode(value);
}
float Camera_Get_Custom_PropDepth(Camera* self)
{
    return Self(self).GetDepth();
}
void Camera_Set_Custom_PropDepth(Camera* self, float value)
{
    Self(self).SetDepth(value);
}
float Camera_Get_Custom_PropAspect(Camera* self)
{
    return Self(self).GetAspect();
}
int32_t Camera_Get_Custom_PropCullingMask(Camera* self)
{
    // Scripts see the mask as a signed integer with the same bits: a mask with all 32 layers set
    // reads as -1.
    return static_cast<int32_t>(Self(self).GetCullingMask());
}
void Camera_Set_Custom_PropCullingMask(Camera* self, int32_t value)
{
    // The reverse conversion keeps the bits as well: -1 from a script becomes 0xFFFFFFFF, every
    // layer.
    Self(self).SetCullingMask(static_cast<uint32_t>(value));
}
int32_t Camera_Get_Custom_PropEventMask(Camera* self)
{
    // This mask limits the ray queries below too, through RayMask.
    return static_cast<int32_t>(Self(self).GetEventMask());
}
int32_t Camera_Get_Custom_PropClearFlags(Camera* self)
{
    return Self(self).GetClearFlags();
}
void Camera_Set_Custom_PropClearFlags(Camera* self, int32_t value)
{
    Self(self).SetClearFlags(value);
}
void Camera_Set_Custom_PropUseOcclusionCulling(Camera* self, bool value)
{
    Self(self).SetOcclusionCulling(value);
}
int32_t Camera_Get_Custom_PropDepthTextureMode(Camera* self)
{
    return Self(self).GetDepthTextureMode();
}
void Camera_Set_Custom_PropDepthTextureMode(Camera* self, int32_t value)
{
    Self(self).SetDepthTextureMode(value);
}

// Structures cross the script boundary by pointer instead of as return values; the caller provides
// the storage and the getter fills it.
void Camera_CUSTOM_INTERNAL_get_backgroundColor(Camera* self, Color* color)
{
    const ColorRGBA& value = Self(self).GetBackgroundColor();
    *color = Color(value.r, value.g, value.b, value.a);
}

// Shares the by-reference signature of the getter, but here the pointer is only read.
void Camera_CUSTOM_INTERNAL_set_backgroundColor(Camera* self, Color* color)
{
    Self(self).SetBackgroundColor(ColorRGBA(color->r, color->g, color->b, color->a));
}

// This is the viewport rectangle in normalized units; the pixel version has its own getter below.
void Camera_CUSTOM_INTERNAL_get_rect(Camera* self, Rect* rect)
{
    const Rectf& value = Self(self).GetNormalizedViewportRect();
    *rect = Rect(value.x, value.y, value.width, value.height);
}

void Camera_CUSTOM_INTERNAL_set_rect(Camera* self, Rect* rect)
{
    Self(self).SetNormalizedViewportRect(Rectf(rect->x, rect->y, rect->width, rect->height));
}

void Camera_CUSTOM_INTERNAL_get_pixelRect(Camera* self, Rect* rect)
{
    // The values are passed on as floats without rounding, whereas the pixel width and height
    // getters round them.
    const Rectf value = Self(self).GetPixelRect();
    *rect = Rect(value.x, value.y, value.width, value.height);
}

int32_t Camera_Get_Custom_PropPixelWidth(Camera* self)
{
    // The whole rectangle is rounded, not just its width, so that width and height both come from
    // the same RoundRectToRectInt rule.
    return RoundRectToRectInt(Self(self).GetPixelRect()).width;
}
int32_t Camera_Get_Custom_PropPixelHeight(Camera* self)
{
    return RoundRectToRectInt(Self(self).GetPixelRect()).height;
}

Object* Camera_Get_Custom_PropTargetTexture(Camera* self)
{
    // A camera without a target texture gives the script null.
    return WrapperOf<Object>(Self(self).GetTargetTexture());
}

void Camera_Set_Custom_PropTargetTexture(Camera* self, Object* texture)
{
    ::Camera& camera = Self(self);
    ::Object* native = ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(texture));
    // The class is compared before the cast, because the parameter is only known to be an Object.
    // Null, a destroyed texture or an object of another class all clear the target.
    camera.SetTargetTexture(native != nullptr && native->GetClassID() == RenderTexture::kClassID
                                ? static_cast<RenderTexture*>(native)
                                : nullptr);
}

// Copies the elements as raw bytes, so both matrix types must keep the same element order; the
// assertion can only verify that their sizes agree.
void CopyMatrix(const Matrix4x4f& native, Matrix4x4* matrix)
{
    static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f));
    std::memcpy(static_cast<void*>(matrix), native.GetPtr(), sizeof(Matrix4x4f));
}

void Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix(Camera* self, Matrix4x4* matrix)
{
    CopyMatrix(Self(self).GetWorldToCameraMatrix(), matrix);
}

void Camera_CUSTOM_INTERNAL_get_projectionMatrix(Camera* self, Matrix4x4* matrix)
{
    CopyMatrix(Self(self).GetProjectionMatrix(), matrix);
}

void Camera_CUSTOM_INTERNAL_set_projectionMatrix(Camera* self, Matrix4x4* matrix)
{
    Matrix4x4f native;
    // The opposite direction of CopyMatrix, resting on the same layout. The bytes go into a local
    // native matrix, so the camera is never handed a pointer into script memory.
    std::memcpy(native.GetPtr(), matrix, sizeof(Matrix4x4f));
    Self(self).SetProjectionMatrix(native);
}

void Camera_CUSTOM_INTERNAL_CALL_ResetProjectionMatrix(Camera* self)
{
    Self(self).ResetProjectionMatrix();
}

// ---- Conversions ----------------------------------------------------------------------

void Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint(Camera* self, Vector3* position, Vector3* result)
{
    *result = ToManaged(Self(self).WorldToScreenPoint(ToNative(*position)));
}

// As in the other point conversions, the position is converted and used before the result is
// written, so both pointers may refer to the same vector.
void Camera_CUSTOM_INTERNAL_CALL_WorldToViewportPoint(Camera* self, Vector3* position, Vector3* result)
{
    *result = ToManaged(Self(self).WorldToViewportPoint(ToNative(*position)));
}

void Camera_CUSTOM_INTERNAL_CALL_ViewportToWorldPoint(Camera* self, Vector3* position, Vector3* result)
{
    *result = ToManaged(Self(self).ViewportToWorldPoint(ToNative(*position)));
}

void Camera_CUSTOM_INTERNAL_CALL_ScreenToWorldPoint(Camera* self, Vector3* position, Vector3* result)
{
    *result = ToManaged(Self(self).ScreenToWorldPoint(ToNative(*position)));
}

// The name after INTERNAL_CALL_ is pasted together by the registration macro below; renaming one
// of these functions means changing its registration line as well.
void Camera_CUSTOM_INTERNAL_CALL_ScreenToViewportPoint(Camera* self, Vector3* position, Vector3* result)
{
    *result = ToManaged(Self(self).ScreenToViewportPoint(ToNative(*position)));
}

void Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(Camera* self, Vector3* position, Ray* ray)
{
    // Only x and y of the position count; z is ignored.
    const CameraRay result = Self(self).ScreenPointToRay(Vector2f(position->x, position->y));
    // The direction is handed out as the camera returned it. The ray queries below normalize
    // whatever ray they receive, so they do not depend on its length.
    ray->origin = ToManaged(result.origin);
    ray->direction = ToManaged(result.direction);
}

// ---- Cameras --------------------------------------------------------------------------

Camera* Camera_Get_Custom_PropMain()
{
    // With no main camera to be found the script gets null.
    return WrapperOf<Camera>(FindMainCamera());
}

int32_t Camera_Get_Custom_PropAllCamerasCount()
{
    CameraRenderRegistry* registry = GetCameraRenderRegistryPtr();
    // Without a registry the count is 0, which agrees with GetAllCameras returning 0 in that case.
    return registry != nullptr ? static_cast<int32_t>(registry->GetCameraCount()) : 0;
}

int32_t Camera_CUSTOM_GetAllCameras(zembla::Array<zembla::Ref<Camera>>* cameras)
{
    if (cameras == nullptr)
        RaiseNullReferenceExceptionFormat("(null)");
    // This test comes before the size check, so without a registry an array of any length is
    // accepted and left untouched.
    CameraRenderRegistry* registry = GetCameraRenderRegistryPtr();
    if (registry == nullptr)
        return 0;
    // Works on its own copy of the list, so creating wrappers in the loop below cannot disturb the
    // iteration.
    const std::vector<::Camera*> all = registry->GetAllCameras();
    // The loop below has no bound of its own, so this check is what keeps it inside the array.
    // With 3 cameras, an array of 2 raises the exception, while an array of 5 gets slots 0 to 2
    // filled and 3 returned.
    if (static_cast<size_t>(cameras->Length()) < registry->GetCameraCount())
        RaiseArgumentException(
            "Passed in array to fill with cameras is to small to hold the number of cameras. Use "
            "Camera.allCamerasCount to get the needed size.");
    int32_t written = 0;
    // Slots beyond the last camera keep their old contents, so scripts must go by the returned
    // count and not by the array's length.
    for (::Camera* camera : all)
        cameras->Data()[written++] = zembla::Ref<Camera>(WrapperOf<Camera>(camera));
    return written;
}

// Renders the camera now with the replacement shader (null: none): culled
// and drawn even when disabled, without script messages.
void Camera_CUSTOM_RenderWithShader(Camera* self, Shader* shader, zembla::String* replacementTag)
{
    ::Camera& camera = Self(self);
    ::Object* native = shader != nullptr
                           ? ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(shader))
                           : nullptr;
    ::Shader* replacement = native != nullptr && native->GetClassID() == ::Shader::kClassID
                                ? static_cast<::Shader*>(native)
                                : nullptr;
    // A null tag becomes an empty string. The string must stay a named local, because the pointer
    // from c_str given to Render is valid only while it lives.
    const EngineString tag =
        replacementTag != nullptr ? ScriptingStringToCpp(replacementTag) : EngineString();
    // The replacement is null both when the script passed none and when the handle did not lead to
    // a Shader; the camera renders in either case.
    camera.Render(kRenderFlagSetRenderTarget, replacement, tag.c_str());
}

void Camera_CUSTOM_CopyFrom(Camera* self, Camera* other)
{
    ::Camera& camera = Self(self);
    ::Object* source = ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(other));
    // Covers null, a destroyed camera and an object of another class. The class test has to
    // precede the cast below.
    if (source == nullptr || source->GetClassID() != ::Camera::kClassID)
    {
        // Reported as an error message and not raised as an exception here, so the script carries
        // on with its camera unchanged.
        ErrorString("Camera to copy from must not be null");
        return;
    }
    camera.CopyFrom(static_cast<const ::Camera&>(*source));
}

// ---- Ray queries ----------------------------------------------------------------------

constexpr float kMinimumRayDistance = 1.1920929e-7f;
// Layer 2 as a mask, that is the value 4.
constexpr int32_t kIgnoreRaycastLayerBit = 1 << 2;

// The camera's ray mask: its culling and event masks, never layer 2. The
// caller's layer-mask argument is not applied.
int32_t RayMask(const ::Camera& camera)
{
    // A layer must be both drawn and open to events. Culling mask 0xFF and event mask 0x0F leave
    // 0x0F, and removing bit 2 gives 0x0B: layers 0, 1 and 3.
    return static_cast<int32_t>(camera.GetCullingMask() & camera.GetEventMask()) & ~kIgnoreRaycastLayerBit;
}

// Returns false for a direction too short to normalize. The output then holds the raw direction,
// so callers must give up instead of using it.
bool NormalizedDirection(const Ray& ray, Vector3f& direction)
{
    direction = ToNative(ray.direction);
    const float length =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // Written as a negated comparison so that a NaN length is refused as well; a plain "less than
    // or equal" test would let it through.
    if (!(length > 1e-5f))
        return false;
    // With a unit direction, the distance means the same whatever the length of the script's ray:
    // (0,3,4) has length 5 and becomes (0, 0.6, 0.8).
    direction = Vector3f(direction.x / length, direction.y / length, direction.z / length);
    return true;
}

// Returns the game object under the ray, or null. The distance, the physics interface and the
// direction are tested first, then the camera is unwrapped for its mask, and the hit is translated
// into a script object last.
GameObject* Camera_CUSTOM_INTERNAL_CALL_RaycastTry(Camera* self, Ray* ray, float distance,
                                                   int32_t /*layerMask*/, int32_t queryTriggerInteraction)
{
    IRaycast* raycast = GetIRaycast();
    // Zero and negative distances end here, as does a missing physics module; the script sees the
    // same null as for a ray that hits nothing.
    if (distance < kMinimumRayDistance || raycast == nullptr)
        return nullptr;
    Vector3f direction;
    if (!NormalizedDirection(*ray, direction))
        return nullptr;
    // The handle is unwrapped only now, so the early returns above never touch the camera.
    const ::Camera& camera = Self(self);
    ::RaycastHit hit;
    // The hit is used only after a true result; on false it is left unread.
    if (!raycast->Raycast(::Ray(ToNative(ray->origin), direction), RayMask(camera), queryTriggerInteraction,
                          hit, distance))
        return nullptr;
    ::Object* gameObject = raycast->GetHitGameObject(hit);
    // A hit without a game object also counts as a miss for the script. The cast relies on the
    // module returning a GameObject whenever the result is not null.
    return gameObject != nullptr ? WrapperOf<GameObject>(static_cast<::GameObject*>(gameObject)) : nullptr;
}

// The same against the 2D physics world: the module's ray test through the
// colliders' planes, then the game object the hit stands for.
GameObject* Camera_CUSTOM_INTERNAL_CALL_RaycastTry2D(Camera* self, Ray* ray, float distance,
                                                     int32_t /*layerMask*/)
{
    // Kept parallel to the 3D query, with the same distance and direction tests, so changes to
    // those rules belong in both functions.
    IPhysics2D* physics = GetIPhysics2D();
    if (distance < kMinimumRayDistance || physics == nullptr)
        return nullptr;
    Vector3f direction;
    if (!NormalizedDirection(*ray, direction))
        return nullptr;
    const ::Camera& camera = Self(self);
    ::RaycastHit2D hit;
    // The 2D test takes no trigger setting, which is why this binding has one parameter fewer than
    // the 3D one.
    if (!physics->GetRayIntersection(::Ray(ToNative(ray->origin), direction), RayMask(camera), hit, distance))
        return nullptr;
    ::Object* gameObject = physics->GetHitGameObject(hit);
    return gameObject != nullptr ? WrapperOf<GameObject>(static_cast<::GameObject*>(gameObject)) : nullptr;
}

// ---- Display ----------------------------------------------------------------------------

void Display_CUSTOM_GetSystemExtImpl(void* nativeDisplay, int32_t* width, int32_t* height)
{
    // System size and rendering size come from the same call, so a script gets equal values from
    // both queries.
    DisplaySurfaceSize(nativeDisplay, width, height);
}

void Display_CUSTOM_GetRenderingExtImpl(void* nativeDisplay, int32_t* width, int32_t* height)
{
    DisplaySurfaceSize(nativeDisplay, width, height);
}
} // namespace

// Connects each managed signature with its callback. The strings carry the full managed parameter
// types, so a changed script declaration needs the same change here.
void RegisterCameraBindings()
{
// The prefix is joined to Name by literal concatenation, so Name must be a string literal:
// "get_depth()" becomes "OrvexEngine.Camera::get_depth()". Binding must be the type whose
// signature fits the callback.
#define ORVEX_REGISTER(Binding, Name, Callback)                                                              \
    RegisterNativeBinding<Binding>("OrvexEngine.Camera::" Name, &Callback)
    ORVEX_REGISTER(Camera_FloatGetter, "get_fieldOfView()", Camera_Get_Custom_PropFieldOfView);
    ORVEX_REGISTER(Camera_FloatSetter, "set_fieldOfView(System.Single)", Camera_Set_Custom_PropFieldOfView);
    ORVEX_REGISTER(Camera_FloatGetter, "get_nearClipPlane()", Camera_Get_Custom_PropNearClipPlane);
    ORVEX_REGISTER(Camera_FloatSetter, "set_nearClipPlane(System.Single)",
                   Camera_Set_Custom_PropNearClipPlane);
    ORVEX_REGISTER(Camera_FloatGetter, "get_farClipPlane()", Camera_Get_Custom_PropFarClipPlane);
    ORVEX_REGISTER(Camera_FloatSetter, "set_farClipPlane(System.Single)", Camera_Set_Custom_PropFarClipPlane);
    ORVEX_REGISTER(Camera_BoolGetter, "get_hdr()", Camera_Get_Custom_PropHdr);
    ORVEX_REGISTER(Camera_BoolSetter, "set_hdr(System.Boolean)", Camera_Set_Custom_PropHdr);
    ORVEX_REGISTER(Camera_FloatGetter, "get_orthographicSize()", Camera_Get_Custom_PropOrthographicSize);
    ORVEX_REGISTER(Camera_FloatSetter, "set_orthographicSize(System.Single)",
                   Camera_Set_Custom_PropOrthographicSize);
    ORVEX_REGISTER(Camera_BoolGetter, "get_orthographic()", Camera_Get_Custom_PropOrthographic);
    ORVEX_REGISTER(Camera_BoolSetter, "set_orthographic(System.Boolean)", Camera_Set_Custom_PropOrthographic);
    // The string names the managed enum while the callback takes a 32-bit integer, so the integer
    // setter type serves enums too.
    ORVEX_REGISTER(Camera_IntSetter, "set_transparencySortMode(OrvexEngine.TransparencySortMode)",
                   Camera_Set_Custom_PropTransparencySortMode);
    ORVEX_REGISTER(Camera_FloatGetter, "get_depth()", Camera_Get_Custom_PropDepth);
    ORVEX_REGISTER(Camera_FloatSetter, "set_depth(System.Single)", Camera_Set_Custom_PropDepth);
    // Only the getter is registered for the aspect; the same goes for the event mask below.
    ORVEX_REGISTER(Camera_FloatGetter, "get_aspect()", Camera_Get_Custom_PropAspect);
    ORVEX_REGISTER(Camera_IntGetter, "get_cullingMask()", Camera_Get_Custom_PropCullingMask);
    ORVEX_REGISTER(Camera_IntSetter, "set_cullingMask(System.Int32)", Camera_Set_Custom_PropCullingMask);
    ORVEX_REGISTER(Camera_IntGetter, "get_eventMask()", Camera_Get_Custom_PropEventMask);
    // Getter and setter share one binding type, because both take the camera and a pointer to the
    // structure.
    ORVEX_REGISTER(Camera_ColorByRef, "INTERNAL_get_backgroundColor(OrvexEngine.Color&)",
                   Camera_CUSTOM_INTERNAL_get_backgroundColor);
    ORVEX_REGISTER(Camera_ColorByRef, "INTERNAL_set_backgroundColor(OrvexEngine.Color&)",
                   Camera_CUSTOM_INTERNAL_set_backgroundColor);
    ORVEX_REGISTER(Camera_RectByRef, "INTERNAL_get_rect(OrvexEngine.Rect&)", Camera_CUSTOM_INTERNAL_get_rect);
    ORVEX_REGISTER(Camera_RectByRef, "INTERNAL_set_rect(OrvexEngine.Rect&)", Camera_CUSTOM_INTERNAL_set_rect);
    ORVEX_REGISTER(Camera_RectByRef, "INTERNAL_get_pixelRect(OrvexEngine.Rect&)",
                   Camera_CUSTOM_INTERNAL_get_pixelRect);
    ORVEX_REGISTER(Camera_IntGetter, "get_pixelWidth()", Camera_Get_Custom_PropPixelWidth);
    ORVEX_REGISTER(Camera_IntGetter, "get_pixelHeight()", Camera_Get_Custom_PropPixelHeight);
    ORVEX_REGISTER(Camera_get_targetTexture, "get_targetTexture()", Camera_Get_Custom_PropTargetTexture);
    ORVEX_REGISTER(Camera_set_targetTexture, "set_targetTexture(OrvexEngine.RenderTexture)",
                   Camera_Set_Custom_PropTargetTexture);
    ORVEX_REGISTER(Camera_MatrixByRef, "INTERNAL_get_worldToCameraMatrix(OrvexEngine.Matrix4x4&)",
                   Camera_CUSTOM_INTERNAL_get_worldToCameraMatrix);
    ORVEX_REGISTER(Camera_MatrixByRef, "INTERNAL_get_projectionMatrix(OrvexEngine.Matrix4x4&)",
                   Camera_CUSTOM_INTERNAL_get_projectionMatrix);
    ORVEX_REGISTER(Camera_MatrixByRef, "INTERNAL_set_projectionMatrix(OrvexEngine.Matrix4x4&)",
                   Camera_CUSTOM_INTERNAL_set_projectionMatrix);
    ORVEX_REGISTER(Camera_NoArgs, "INTERNAL_CALL_ResetProjectionMatrix(OrvexEngine.Camera)",
                   Camera_CUSTOM_INTERNAL_CALL_ResetProjectionMatrix);
    ORVEX_REGISTER(Camera_IntGetter, "get_clearFlags()", Camera_Get_Custom_PropClearFlags);
    ORVEX_REGISTER(Camera_IntSetter, "set_clearFlags(OrvexEngine.CameraClearFlags)",
                   Camera_Set_Custom_PropClearFlags);
// Builds both the managed signature and the callback name from one word: WorldToScreenPoint yields
// "INTERNAL_CALL_WorldToScreenPoint(...)" and Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint. It
// fits only conversions from one vector to another.
#define ORVEX_REGISTER_CONVERSION(Name)                                                                      \
    ORVEX_REGISTER(Camera_Convert,                                                                           \
                   "INTERNAL_CALL_" #Name "(OrvexEngine.Camera,OrvexEngine.Vector3&,OrvexEngine.Vector3&)",  \
                   Camera_CUSTOM_INTERNAL_CALL_##Name)
    ORVEX_REGISTER_CONVERSION(WorldToScreenPoint);
    ORVEX_REGISTER_CONVERSION(WorldToViewportPoint);
    ORVEX_REGISTER_CONVERSION(ViewportToWorldPoint);
    ORVEX_REGISTER_CONVERSION(ScreenToWorldPoint);
    ORVEX_REGISTER_CONVERSION(ScreenToViewportPoint);
#undef ORVEX_REGISTER_CONVERSION
    // Written out in full because its last parameter is a Ray, which the conversion macro cannot
    // express.
    ORVEX_REGISTER(Camera_ScreenPointToRay,
                   "INTERNAL_CALL_ScreenPointToRay(OrvexEngine.Camera,OrvexEngine.Vector3&,OrvexEngine.Ray&)",
                   Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay);
    // This and the two entries after it take no camera argument: they are about the set of
    // cameras, not about one of them.
    ORVEX_REGISTER(Camera_get_main, "get_main()", Camera_Get_Custom_PropMain);
    ORVEX_REGISTER(Camera_get_allCamerasCount, "get_allCamerasCount()",
                   Camera_Get_Custom_PropAllCamerasCount);
    ORVEX_REGISTER(Camera_GetAllCameras, "GetAllCameras(OrvexEngine.Camera[])", Camera_CUSTOM_GetAllCameras);
    ORVEX_REGISTER(Camera_BoolSetter, "set_useOcclusionCulling(System.Boolean)",
                   Camera_Set_Custom_PropUseOcclusionCulling);
    ORVEX_REGISTER(Camera_CopyFrom, "CopyFrom(OrvexEngine.Camera)", Camera_CUSTOM_CopyFrom);
    ORVEX_REGISTER(Camera_RenderWithShader, "RenderWithShader(OrvexEngine.Shader,System.String)",
                   Camera_CUSTOM_RenderWithShader);
    ORVEX_REGISTER(Camera_IntGetter, "get_depthTextureMode()", Camera_Get_Custom_PropDepthTextureMode);
    ORVEX_REGISTER(Camera_IntSetter, "set_depthTextureMode(OrvexEngine.DepthTextureMode)",
                   Camera_Set_Custom_PropDepthTextureMode);
    // The layer mask stays in the signature even though the callback ignores it, since the
    // parameter list has to agree with the managed declaration.
    ORVEX_REGISTER(Camera_RaycastTry,
                   "INTERNAL_CALL_RaycastTry(OrvexEngine.Camera,OrvexEngine.Ray&,System.Single,System.Int32,"
                   "OrvexEngine.QueryTriggerInteraction)",
                   Camera_CUSTOM_INTERNAL_CALL_RaycastTry);
    ORVEX_REGISTER(
        Camera_RaycastTry2D,
        "INTERNAL_CALL_RaycastTry2D(OrvexEngine.Camera,OrvexEngine.Ray&,System.Single,System.Int32)",
        Camera_CUSTOM_INTERNAL_CALL_RaycastTry2D);
#undef ORVEX_REGISTER

    // Registered without the macro, whose prefix names the Camera class. Both size queries share
    // one binding type, as their parameters are identical.
    RegisterNativeBinding<Display_ExtImpl>(
        "OrvexEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)",
        &Display_CUSTOM_GetSystemExtImpl);
    RegisterNativeBinding<Display_ExtImpl>(
        "OrvexEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)",
        &Display_CUSTOM_GetRenderingExtImpl);
}

ORVEX_NATIVE_BINDING_UNIT(CameraBindings);
} // namespace OrvexEngine
