/*
 * Implements the script-side Camera as thin calls into native callbacks, and publishes it together
 * with its callback delegate, its enumerations and the GUI layer types. Macros generate the
 * repetitive accessors: each one holds a static slot keyed by a managed signature, and structures
 * go by pointer while numbers go by value. In the other direction the FireOn methods receive a
 * camera and run whichever delegate is stored in the matching static field. The ZemblaDescribe
 * overloads expose a selection of these methods by name.
 */
#include "managed/OrvexEngine/Camera.h"

#include "Platform/Zembla/BindingSlot.h"

namespace OrvexEngine
{
using zembla::BindingSlot;
using zembla::Ref;

// The three hooks are null until a handler is assigned, and they are shared by all cameras;
// handlers tell cameras apart by the argument they get.
Ref<CameraCallback> Camera::onPreCull;
Ref<CameraCallback> Camera::onPreRender;
Ref<CameraCallback> Camera::onPostRender;

// Declares the function's own static slot, always called s_Binding, so it can be used once per
// scope. Name must be a string literal because it is joined to the prefix at compile time:
// "get_main()" becomes "OrvexEngine.Camera::get_main()".
#define ORVEX_CAMERA_SLOT(Binding, Name)                                                                     \
    static constinit BindingSlot<Binding::Function> s_Binding                                                \
    {                                                                                                        \
        "OrvexEngine.Camera::" Name                                                                          \
    }

// Generates a getter and setter pair from one row. For fieldOfView it yields get_fieldOfView with
// the key "OrvexEngine.Camera::get_fieldOfView()" and set_fieldOfView with
// "OrvexEngine.Camera::set_fieldOfView(System.Single)". The static_cast turns the binding's result
// into the declared type, which the enumeration rows need because their binding is the integer
// one.
#define ORVEX_CAMERA_PROPERTY(Type, Getter, Setter, Name, ManagedType)                                       \
    Type Camera::get_##Name()                                                                                \
    {                                                                                                        \
        ORVEX_CAMERA_SLOT(Getter, "get_" #Name "()");                                                        \
        return static_cast<Type>(s_Binding(this));                                                           \
    }                                                                                                        \
    void Camera::set_##Name(Type value)                                                                      \
    {                                                                                                        \
        ORVEX_CAMERA_SLOT(Setter, "set_" #Name "(" ManagedType ")");                                         \
        s_Binding(this, value);                                                                              \
    }
// The last argument of a row goes into the setter's key and must be the managed type name. Rows
// for enumerations use the integer bindings but still name the enumeration there, as with
// OrvexEngine.CameraClearFlags. Nothing checks the text at compile time.
ORVEX_CAMERA_PROPERTY(float, Camera_FloatGetter, Camera_FloatSetter, fieldOfView, "System.Single")
ORVEX_CAMERA_PROPERTY(float, Camera_FloatGetter, Camera_FloatSetter, nearClipPlane, "System.Single")
ORVEX_CAMERA_PROPERTY(float, Camera_FloatGetter, Camera_FloatSetter, farClipPlane, "System.Single")
ORVEX_CAMERA_PROPERTY(bool, Camera_BoolGetter, Camera_BoolSetter, hdr, "System.Boolean")
ORVEX_CAMERA_PROPERTY(float, Camera_FloatGetter, Camera_FloatSetter, orthographicSize, "System.Single")
ORVEX_CAMERA_PROPERTY(bool, Camera_BoolGetter, Camera_BoolSetter, orthographic, "System.Boolean")
ORVEX_CAMERA_PROPERTY(float, Camera_FloatGetter, Camera_FloatSetter, depth, "System.Single")
ORVEX_CAMERA_PROPERTY(int32_t, Camera_IntGetter, Camera_IntSetter, cullingMask, "System.Int32")
ORVEX_CAMERA_PROPERTY(CameraClearFlags, Camera_IntGetter, Camera_IntSetter, clearFlags,
                      "OrvexEngine.CameraClearFlags")
ORVEX_CAMERA_PROPERTY(DepthTextureMode, Camera_IntGetter, Camera_IntSetter, depthTextureMode,
                      "OrvexEngine.DepthTextureMode")
#undef ORVEX_CAMERA_PROPERTY

#define ORVEX_CAMERA_GETTER(Type, Binding, Name)                                                             \
    Type Camera::get_##Name()                                                                                \
    {                                                                                                        \
        ORVEX_CAMERA_SLOT(Binding, "get_" #Name "()");                                                       \
        return s_Binding(this);                                                                              \
    }
ORVEX_CAMERA_GETTER(float, Camera_FloatGetter, aspect)
ORVEX_CAMERA_GETTER(int32_t, Camera_IntGetter, eventMask)
ORVEX_CAMERA_GETTER(int32_t, Camera_IntGetter, pixelWidth)
ORVEX_CAMERA_GETTER(int32_t, Camera_IntGetter, pixelHeight)
ORVEX_CAMERA_GETTER(Object*, Camera_get_targetTexture, targetTexture)
#undef ORVEX_CAMERA_GETTER

void Camera::set_transparencySortMode(TransparencySortMode value)
{
    // The function type is the integer setter, while the key names the enumeration, as in the rows
    // above.
    ORVEX_CAMERA_SLOT(Camera_IntSetter, "set_transparencySortMode(OrvexEngine.TransparencySortMode)");
    s_Binding(this, value);
}

void Camera::set_useOcclusionCulling(bool value)
{
    // Written out by hand because the property macro would also generate a getter.
    ORVEX_CAMERA_SLOT(Camera_BoolSetter, "set_useOcclusionCulling(System.Boolean)");
    s_Binding(this, value);
}

void Camera::set_targetTexture(Object* value)
{
    // The key says RenderTexture although the C++ parameter is a plain Object pointer, so the
    // compiler does not hold callers to that type.
    ORVEX_CAMERA_SLOT(Camera_set_targetTexture, "set_targetTexture(OrvexEngine.RenderTexture)");
    s_Binding(this, value);
}

// Structures come back through a pointer rather than as a return value. The local is
// value-initialised first, then filled by the callback and returned as a copy. For rect the key is
// "OrvexEngine.Camera::INTERNAL_get_rect(OrvexEngine.Rect&)", where the ampersand marks the
// by-reference parameter.
#define ORVEX_CAMERA_BY_REF(Type, Binding, Name, ManagedType)                                                \
    Type Camera::get_##Name()                                                                                \
    {                                                                                                        \
        ORVEX_CAMERA_SLOT(Binding, "INTERNAL_get_" #Name "(OrvexEngine." ManagedType "&)");                  \
        Type value{};                                                                                        \
        s_Binding(this, &value);                                                                             \
        return value;                                                                                        \
    }
// Passes the address of the by-value parameter, so the callback works on a copy and the caller's
// variable stays unchanged. That address is valid only for the duration of the call.
#define ORVEX_CAMERA_SET_BY_REF(Type, Binding, Name, ManagedType)                                            \
    void Camera::set_##Name(Type value)                                                                      \
    {                                                                                                        \
        ORVEX_CAMERA_SLOT(Binding, "INTERNAL_set_" #Name "(OrvexEngine." ManagedType "&)");                  \
        s_Binding(this, &value);                                                                             \
    }
// Getter and setter of one property share a function type, and only INTERNAL_get_ or INTERNAL_set_
// in the key tells reading from writing. pixelRect and worldToCameraMatrix have a getter row
// alone, so they are read-only here.
ORVEX_CAMERA_BY_REF(Color, Camera_ColorByRef, backgroundColor, "Color")
ORVEX_CAMERA_SET_BY_REF(Color, Camera_ColorByRef, backgroundColor, "Color")
ORVEX_CAMERA_BY_REF(Rect, Camera_RectByRef, rect, "Rect")
ORVEX_CAMERA_SET_BY_REF(Rect, Camera_RectByRef, rect, "Rect")
ORVEX_CAMERA_BY_REF(Rect, Camera_RectByRef, pixelRect, "Rect")
ORVEX_CAMERA_BY_REF(Matrix4x4, Camera_MatrixByRef, worldToCameraMatrix, "Matrix4x4")
ORVEX_CAMERA_BY_REF(Matrix4x4, Camera_MatrixByRef, projectionMatrix, "Matrix4x4")
ORVEX_CAMERA_SET_BY_REF(Matrix4x4, Camera_MatrixByRef, projectionMatrix, "Matrix4x4")
#undef ORVEX_CAMERA_BY_REF
#undef ORVEX_CAMERA_SET_BY_REF

void Camera::ResetProjectionMatrix()
{
    // Keys of the INTERNAL_CALL_ form list the camera as an explicit first parameter, unlike the
    // get_ and set_ keys, which leave it out. Mixing the two forms would give a key that does not
    // match.
    ORVEX_CAMERA_SLOT(Camera_NoArgs, "INTERNAL_CALL_ResetProjectionMatrix(OrvexEngine.Camera)");
    s_Binding(this);
}

// Generates a conversion that sends the point in and takes the result out through two separate
// pointers, so the input is not overwritten. The name is pasted into both the method and the key:
// WorldToScreenPoint gives "INTERNAL_CALL_WorldToScreenPoint" followed by the parameter list.
#define ORVEX_CAMERA_CONVERSION(Name)                                                                        \
    Vector3 Camera::Name(Vector3 position)                                                                   \
    {                                                                                                        \
        ORVEX_CAMERA_SLOT(Camera_Convert, "INTERNAL_CALL_" #Name                                             \
                                          "(OrvexEngine.Camera,OrvexEngine.Vector3&,OrvexEngine.Vector3&)"); \
        Vector3 result{};                                                                                    \
        s_Binding(this, &position, &result);                                                                 \
        return result;                                                                                       \
    }
// The five conversions share one function type and differ only in name, so the native side has to
// tell them apart by key.
ORVEX_CAMERA_CONVERSION(WorldToScreenPoint)
ORVEX_CAMERA_CONVERSION(WorldToViewportPoint)
ORVEX_CAMERA_CONVERSION(ViewportToWorldPoint)
ORVEX_CAMERA_CONVERSION(ScreenToWorldPoint)
ORVEX_CAMERA_CONVERSION(ScreenToViewportPoint)
#undef ORVEX_CAMERA_CONVERSION

Ray Camera::ScreenPointToRay(Vector3 position)
{
    // Kept out of the conversion macro because its output is a Ray and not a Vector3, which
    // changes both the function type and the key.
    ORVEX_CAMERA_SLOT(
        Camera_ScreenPointToRay,
        "INTERNAL_CALL_ScreenPointToRay(OrvexEngine.Camera,OrvexEngine.Vector3&,OrvexEngine.Ray&)");
    Ray ray{};
    s_Binding(this, &position, &ray);
    return ray;
}

GameObject* Camera::RaycastTry(Ray ray, float distance, int32_t layerMask)
{
    ORVEX_CAMERA_SLOT(Camera_RaycastTry,
                      "INTERNAL_CALL_RaycastTry(OrvexEngine.Camera,OrvexEngine.Ray&,System.Single,"
                      "System.Int32,OrvexEngine.QueryTriggerInteraction)");
    // The key has a fifth parameter, the trigger interaction, which this method does not offer to
    // callers and always passes as 0. The ray goes by address and the distance and mask by value.
    return s_Binding(this, &ray, distance, layerMask, 0);
}

GameObject* Camera::RaycastTry2D(Ray ray, float distance, int32_t layerMask)
{
    // The 2D form has no trigger parameter in its key, so its call takes one argument fewer than
    // the 3D one.
    ORVEX_CAMERA_SLOT(
        Camera_RaycastTry2D,
        "INTERNAL_CALL_RaycastTry2D(OrvexEngine.Camera,OrvexEngine.Ray&,System.Single,System.Int32)");
    return s_Binding(this, &ray, distance, layerMask);
}

void Camera::RenderWithShader(Shader* shader, zembla::String* replacementTag)
{
    // Both arguments are raw pointers already and are passed on untouched.
    ORVEX_CAMERA_SLOT(Camera_RenderWithShader, "RenderWithShader(OrvexEngine.Shader,System.String)");
    s_Binding(this, shader, replacementTag);
}

void Camera::CopyFrom(Ref<Camera> other)
{
    ORVEX_CAMERA_SLOT(Camera_CopyFrom, "CopyFrom(OrvexEngine.Camera)");
    // This camera is the destination and comes first; the one copied from comes second.
    s_Binding(this, other.Get());
}

Ref<Camera> Camera::get_main()
{
    ORVEX_CAMERA_SLOT(Camera_get_main, "get_main()");
    // There is no camera to pass, since the method is static; the raw pointer from the binding is
    // wrapped in a reference for the caller.
    return Ref<Camera>(s_Binding());
}

int32_t Camera::get_allCamerasCount()
{
    ORVEX_CAMERA_SLOT(Camera_get_allCamerasCount, "get_allCamerasCount()");
    return s_Binding();
}

int32_t Camera::GetAllCameras(zembla::Array<Ref<Camera>>* cameras)
{
    // The caller supplies the array and gets back the integer that the binding returns; nothing is
    // allocated here.
    ORVEX_CAMERA_SLOT(Camera_GetAllCameras, "GetAllCameras(OrvexEngine.Camera[])");
    return s_Binding(cameras);
}
#undef ORVEX_CAMERA_SLOT

namespace
{
// Shared by the three FireOn methods. The field comes in by reference, so its current value is
// read at the time of the call, and an unset hook costs only a null test.
void InvokeIfSet(const Ref<CameraCallback>& field, Ref<Camera> camera)
{
    // Read once: a handler may replace the field while the others run.
    Ref<CameraCallback> handlers = field;
    if (!handlers.IsNull())
        handlers->Invoke(camera);
}
} // namespace

// Static, with the camera as an argument. The handlers run inside this call, so the caller
// continues only after they have returned.
void Camera::FireOnPreCull(Ref<Camera> camera)
{
    InvokeIfSet(onPreCull, camera);
}
// Differs from the other two FireOn methods only in the field it reads.
void Camera::FireOnPreRender(Ref<Camera> camera)
{
    InvokeIfSet(onPreRender, camera);
}
void Camera::FireOnPostRender(Ref<Camera> camera)
{
    InvokeIfSet(onPostRender, camera);
}

GUIElement* GUILayer::HitTest(Vector3 screenPosition)
{
    // Spelled out without the camera macro, whose prefix would put the key under
    // OrvexEngine.Camera. The point is passed by address, as the ampersand in the key says.
    static constinit BindingSlot<GUILayer_HitTest::Function> s_Binding{
        "OrvexEngine.GUILayer::INTERNAL_CALL_HitTest(OrvexEngine.GUILayer,OrvexEngine.Vector3&)"};
    return s_Binding(this, &screenPosition);
}

void ZemblaDescribe(zembla::ClassBuilder<CameraCallback>& c)
{
    c.Name("OrvexEngine", "CameraCallback")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // The C++ class stands at namespace level, but the metadata shows it nested in Camera. Code
    // that looks it up by name has to go through the declaring class.
    c.DeclaringClass<Camera>();
    c.Method<&CameraCallback::Invoke>("Invoke", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(CameraCallback);

void ZemblaDescribe(zembla::ClassBuilder<Camera>& c)
{
    using C = Camera;
    c.Name("OrvexEngine", "Camera")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // These are the same variables the FireOn methods read, so a handler stored through the
    // described field takes effect at the next call.
    c.StaticField("onPreCull", &C::onPreCull, zembla::kFieldAttrPublic);
    c.StaticField("onPreRender", &C::onPreRender, zembla::kFieldAttrPublic);
    c.StaticField("onPostRender", &C::onPostRender, zembla::kFieldAttrPublic);
    // Property getters carry SpecialName and the FireOn methods Static; get_main below combines
    // the two.
    constexpr uint32_t kGetter = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    constexpr uint32_t kStaticPublic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    // A selection, not the whole class: property setters are absent, and only two of the point
    // conversions appear. A method that must be found by name needs its own line here.
    c.Method<&C::get_nearClipPlane>("get_nearClipPlane", kGetter);
    c.Method<&C::get_farClipPlane>("get_farClipPlane", kGetter);
    c.Method<&C::get_fieldOfView>("get_fieldOfView", kGetter);
    c.Method<&C::get_depth>("get_depth", kGetter);
    c.Method<&C::get_cullingMask>("get_cullingMask", kGetter);
    c.Method<&C::get_eventMask>("get_eventMask", kGetter);
    c.Method<&C::get_pixelRect>("get_pixelRect", kGetter);
    c.Method<&C::get_pixelWidth>("get_pixelWidth", kGetter);
    c.Method<&C::get_pixelHeight>("get_pixelHeight", kGetter);
    c.Method<&C::get_clearFlags>("get_clearFlags", kGetter);
    c.Method<&C::ScreenPointToRay>("ScreenPointToRay", zembla::kMethodAttrPublic);
    c.Method<&C::WorldToScreenPoint>("WorldToScreenPoint", zembla::kMethodAttrPublic);
    c.Method<&C::get_main>("get_main", kGetter | zembla::kMethodAttrStatic);
    c.Method<&C::get_allCamerasCount>("get_allCamerasCount", kGetter);
    // The strings are what a lookup by name sees, so they have to stay the same even if the C++
    // methods are renamed.
    c.Method<&C::FireOnPreCull>("FireOnPreCull", kStaticPublic);
    c.Method<&C::FireOnPreRender>("FireOnPreRender", kStaticPublic);
    c.Method<&C::FireOnPostRender>("FireOnPostRender", kStaticPublic);
}
ZEMBLA_REGISTER(Camera);

// The macro opens the describing function and supplies the builder c that the body uses. The
// enumerations have no separate ZEMBLA_REGISTER line here.
ZEMBLA_ENUM(CameraClearFlags)
{
    c.Name("OrvexEngine", "CameraClearFlags").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

ZEMBLA_ENUM(TransparencySortMode)
{
    c.Name("OrvexEngine", "TransparencySortMode").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

ZEMBLA_ENUM(DepthTextureMode)
{
    c.Name("OrvexEngine", "DepthTextureMode").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<GUIElement>& c)
{
    // Left unsealed, so other classes can derive from it, whereas GUILayer below is sealed.
    c.Name("OrvexEngine", "GUIElement").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(GUIElement);

void ZemblaDescribe(zembla::ClassBuilder<GUILayer>& c)
{
    // Describes the type alone; HitTest is not listed and is thus reached by C++ callers directly.
    c.Name("OrvexEngine", "GUILayer")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
}
ZEMBLA_REGISTER(GUILayer);
} // namespace OrvexEngine
