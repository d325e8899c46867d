// Native side of the Canvas, CanvasGroup and RectTransformUtility bindings of
// the scripting API: the canvas setters and values in effect, the group's
// alpha and switches, the hit test and the pixel snapping; the canvas
// renderer's members and its vertex stream operations.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Textures/Texture/Texture.h"
#include "Runtime/UI/Canvas/CanvasGroup.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"
#include "Runtime/UI/Canvas/CanvasDrawing.h"
#include "Runtime/UI/Canvas/RectTransformUtility.h"
#include "Runtime/Bindings/ModuleClassCache.h"
#include "Runtime/UI/Bindings/UIScriptingClasses.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/CanvasRenderer.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Math/NativeTwins.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/Texture.h"

#include <algorithm>

namespace
{
// The lookup function that ModuleClassCache is instantiated with below. A method added to
// UIScriptingClasses has to be looked up here too, or its field is left unfilled.
void LookUpUIScriptingClasses(UIScriptingClasses& classes)
{
    classes.sendWillRenderCanvases =
        RequireScriptingMethod("OrvexEngine.dll", "OrvexEngine", "Canvas", "SendWillRenderCanvases");
}

// Asks the cache on each call and keeps no pointer of its own. RegisterCanvasBindings hands over
// just the address of this function, so registering does not itself look up the managed method.
ScriptingMethodPtr WillRenderMethod()
{
    return GetUIScriptingClasses().sendWillRenderCanvases;
}
} // namespace

// Both the struct type and the lookup function are template arguments, so callers elsewhere share
// the cache that WillRenderMethod uses.
const UIScriptingClasses& GetUIScriptingClasses()
{
    return ModuleClassCache<UIScriptingClasses, &LookUpUIScriptingClasses>::Get();
}

namespace OrvexEngine
{
namespace
{
// Turns the managed handle a member is called on into its native object. The handle types declared
// for bindings are views of a scripting object, hence the reinterpret_cast before unwrapping.
// Handles passed as ordinary arguments, which may be null, go through NativeArgument instead.
template <class Native, class Managed> Native& Self(Managed* handle)
{
    return *ScriptingSelfUnwrap<Native>(reinterpret_cast<ScriptingObjectPtr>(handle));
}

::UI::Canvas& CanvasSelf(Canvas* handle)
{
    return Self<::UI::Canvas>(handle);
}
::UI::CanvasGroup& GroupSelf(CanvasGroup* handle)
{
    return Self<::UI::CanvasGroup>(handle);
}
::UI::CanvasRenderer& RendererSelf(CanvasRenderer* handle)
{
    return Self<::UI::CanvasRenderer>(handle);
}

// The native object of an argument handle of the class (or derived); null for
// a null handle, a destroyed object or another class.
template <class Native, class Managed> Native* NativeArgument(Managed* handle, int classID)
{
    if (handle == nullptr)
        return nullptr;
    ::Object* native = ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(handle));
    // The class test is what makes the static_cast below valid, as that cast checks nothing
    // itself. Derived classes pass, so a caller names the most general class it accepts.
    if (native == nullptr || !IsDerivedFrom(native->GetClassID(), classID))
        return nullptr;
    return static_cast<Native*>(native);
}

// The names of these functions are part of the registration: ORVEX_REGISTER joins class and member
// with an underscore to find them. Renaming one means changing its registration too.
int32_t Canvas_get_renderMode(Canvas* self)
{
    return CanvasSelf(self).GetRenderMode();
}
void Canvas_set_renderMode(Canvas* self, int32_t mode)
{
    CanvasSelf(self).SetRenderMode(mode);
}
bool Canvas_get_isRootCanvas(Canvas* self)
{
    return CanvasSelf(self).IsRootCanvas();
}
// Inside this namespace Camera is the managed type and ::Camera the native one. Scripts receive
// the scripting wrapper, not the native pointer, and no camera is returned as null without asking
// for a wrapper.
Camera* Canvas_get_worldCamera(Canvas* self)
{
    ::Camera* camera = CanvasSelf(self).GetCamera();
    return camera != nullptr ? reinterpret_cast<Camera*>(ScriptingWrapperFor(camera)) : nullptr;
}
// A null, destroyed or wrongly typed camera reaches SetCamera as a null pointer, so assigning null
// in a script clears the native camera through the same path as assigning one.
void Canvas_set_worldCamera(Canvas* self, Camera* camera)
{
    ::UI::Canvas& canvas = CanvasSelf(self);
    canvas.SetCamera(NativeArgument<::Camera>(camera, ::Camera::kClassID));
}
float Canvas_get_scaleFactor(Canvas* self)
{
    return CanvasSelf(self).GetScaleFactor();
}
void Canvas_set_scaleFactor(Canvas* self, float value)
{
    CanvasSelf(self).SetScaleFactor(value);
}
float Canvas_get_referencePixelsPerUnit(Canvas* self)
{
    return CanvasSelf(self).GetReferencePixelsPerUnit();
}
void Canvas_set_referencePixelsPerUnit(Canvas* self, float value)
{
    CanvasSelf(self).SetReferencePixelsPerUnit(value);
}
bool Canvas_get_pixelPerfect(Canvas* self)
{
    return CanvasSelf(self).GetPixelPerfect();
}
int32_t Canvas_get_renderOrder(Canvas* self)
{
    return CanvasSelf(self).GetRenderOrder();
}
bool Canvas_get_overrideSorting(Canvas* self)
{
    return CanvasSelf(self).GetOverrideSorting();
}
void Canvas_set_overrideSorting(Canvas* self, bool value)
{
    CanvasSelf(self).SetOverrideSorting(value);
}
int32_t Canvas_get_sortingOrder(Canvas* self)
{
    return CanvasSelf(self).GetSortingOrder();
}
void Canvas_set_sortingOrder(Canvas* self, int32_t value)
{
    CanvasSelf(self).SetSortingOrder(value);
}
int32_t Canvas_get_targetDisplay(Canvas* self)
{
    return CanvasSelf(self).GetTargetDisplay();
}
int32_t Canvas_get_sortingLayerID(Canvas* self)
{
    return CanvasSelf(self).GetSortingLayerID();
}
void Canvas_set_sortingLayerID(Canvas* self, int32_t value)
{
    CanvasSelf(self).SetSortingLayerID(value);
}

// Static on the managed side, so it takes no self handle and asks the native Canvas class, not one
// canvas.
Material* Canvas_GetDefaultCanvasMaterial()
{
    ::Material* material = ::UI::Canvas::GetDefaultCanvasMaterial();
    return material != nullptr ? reinterpret_cast<Material*>(ScriptingWrapperFor(material)) : nullptr;
}

float CanvasGroup_get_alpha(CanvasGroup* self)
{
    return GroupSelf(self).GetAlpha();
}
void CanvasGroup_set_alpha(CanvasGroup* self, float value)
{
    GroupSelf(self).SetAlpha(value);
}
bool CanvasGroup_get_interactable(CanvasGroup* self)
{
    return GroupSelf(self).GetInteractable();
}
bool CanvasGroup_get_blocksRaycasts(CanvasGroup* self)
{
    return GroupSelf(self).GetBlocksRaycasts();
}
bool CanvasGroup_get_ignoreParentGroups(CanvasGroup* self)
{
    return GroupSelf(self).GetIgnoreParentGroups();
}

// Carries a native result back to managed code, keeping null as null. It is the outward
// counterpart of NativeArgument; the caller chooses the managed type, and the cast does not check
// it against the native class.
template <class Managed> Managed* Wrapper(::Object* native)
{
    return native != nullptr ? reinterpret_cast<Managed*>(ScriptingWrapperFor(native)) : nullptr;
}

// Structs cross this boundary by pointer in the INTERNAL_CALL functions. Managed Color and native
// ColorRGBAf are separate types, so the colour is rebuilt field by field.
void CanvasRenderer_INTERNAL_CALL_SetColor(CanvasRenderer* self, Color* color)
{
    RendererSelf(self).SetColor(ColorRGBAf(color->r, color->g, color->b, color->a));
}
// The pointer is an output here, although the signature equals that of the setter. That is why
// both are registered with the same ColorInOut binding type.
void CanvasRenderer_INTERNAL_CALL_GetColor(CanvasRenderer* self, Color* result)
{
    const ColorRGBAf& color = RendererSelf(self).GetColor();
    *result = Color(color.r, color.g, color.b, color.a);
}
// The vector carries position and size, not two corners: a rect at (10, 20) that is 30 wide and 40
// high is passed as (10, 20, 30, 40), not (10, 20, 40, 60).
void CanvasRenderer_INTERNAL_CALL_EnableRectClipping(CanvasRenderer* self, Rect* rect)
{
    RendererSelf(self).EnableRectClipping(Vector4f(rect->x, rect->y, rect->width, rect->height));
}
void CanvasRenderer_DisableRectClipping(CanvasRenderer* self)
{
    RendererSelf(self).DisableRectClipping();
}
void CanvasRenderer_set_hasPopInstruction(CanvasRenderer* self, bool value)
{
    RendererSelf(self).SetHasPopInstruction(value);
}
int32_t CanvasRenderer_get_materialCount(CanvasRenderer* self)
{
    return RendererSelf(self).GetMaterialCount();
}
void CanvasRenderer_set_materialCount(CanvasRenderer* self, int32_t value)
{
    RendererSelf(self).SetMaterialCount(value);
}
// The index is passed on as given; no range is applied here. A handle that yields no native
// material passes null for that slot, which is not the same request as lowering the material
// count.
void CanvasRenderer_SetMaterial(CanvasRenderer* self, Material* material, int32_t index)
{
    RendererSelf(self).SetMaterial(NativeArgument<::Material>(material, ::Material::kClassID), index);
}
Material* CanvasRenderer_GetMaterial(CanvasRenderer* self, int32_t index)
{
    return Wrapper<Material>(RendererSelf(self).GetMaterial(index));
}
void CanvasRenderer_set_popMaterialCount(CanvasRenderer* self, int32_t value)
{
    RendererSelf(self).SetPopMaterialCount(value);
}
// The pop materials have their own count and setter on the renderer, apart from the ordinary ones.
// The signature matches SetMaterial, so one binding type serves both.
void CanvasRenderer_SetPopMaterial(CanvasRenderer* self, Material* material, int32_t index)
{
    RendererSelf(self).SetPopMaterial(NativeArgument<::Material>(material, ::Material::kClassID), index);
}
// Tests against the base class Texture, so any derived texture class is accepted.
void CanvasRenderer_SetTexture(CanvasRenderer* self, Texture* texture)
{
    RendererSelf(self).SetTexture(NativeArgument<::Texture>(texture, ::Texture::kClassID));
}
void CanvasRenderer_SetMesh(CanvasRenderer* self, Mesh* mesh)
{
    RendererSelf(self).SetMesh(NativeArgument<::Mesh>(mesh, ::Mesh::kClassID));
}
void CanvasRenderer_Clear(CanvasRenderer* self)
{
    RendererSelf(self).Clear();
}
bool CanvasRenderer_get_cull(CanvasRenderer* self)
{
    return RendererSelf(self).GetCull();
}
void CanvasRenderer_set_cull(CanvasRenderer* self, bool value)
{
    RendererSelf(self).SetCull(value);
}
int32_t CanvasRenderer_get_absoluteDepth(CanvasRenderer* self)
{
    return RendererSelf(self).GetAbsoluteDepth();
}
bool CanvasRenderer_get_hasMoved(CanvasRenderer* self)
{
    return RendererSelf(self).GetHasMoved();
}

// Both the rect and the camera may come out as null and are passed on like that, so
// ::UI::RectangleContainsScreenPoint is where those cases are decided.
bool RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(RectTransform* rect,
                                                                     Vector2* screenPoint, Camera* camera)
{
    return ::UI::RectangleContainsScreenPoint(
        NativeArgument<::RectTransform>(rect, ::RectTransform::kClassID),
        Vector2f(screenPoint->x, screenPoint->y), NativeArgument<::Camera>(camera, ::Camera::kClassID));
}

// The input is copied and the answer computed into a local before result is written, so a caller
// may pass the same variable for point and result.
void RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(Vector2* point, Transform* elementTransform,
                                                         Canvas* canvas, Vector2* result)
{
    const Vector2f adjusted = ::UI::PixelAdjustPoint(
        Vector2f(point->x, point->y), NativeArgument<::Transform>(elementTransform, ::Transform::kClassID),
        NativeArgument<::UI::Canvas>(canvas, ::UI::Canvas::kClassID));
    *result = Vector2(adjusted.x, adjusted.y);
}

// The rectangle itself is the input, so unlike the point version there is no value to read, just
// the two handles. The native Rectf is then copied into the managed Rect as position and size.
void RectTransformUtility_INTERNAL_CALL_PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas,
                                                        Rect* result)
{
    const Rectf adjusted =
        ::UI::PixelAdjustRect(NativeArgument<::RectTransform>(rectTransform, ::RectTransform::kClassID),
                              NativeArgument<::UI::Canvas>(canvas, ::UI::Canvas::kClassID));
    *result = Rect(adjusted.x, adjusted.y, adjusted.width, adjusted.height);
}
// RectTransformUtility.ScreenPointToLocalPointInRectangle past its ray: the
// rect's plane (its rotation times back, through its position), where the
// ray meets it, and that point through the rect's InverseTransformPoint, with
// the managed arithmetic in its order. The point is written only on a hit.
bool RectTransformUtility_INTERNAL_CALL_RayToLocalPointInRectangle(RectTransform* rect, Ray* ray,
                                                                   Vector2* localPoint)
{
    ::Transform& transform = Self<::Transform>(rect);
    // The native rotation and position are converted to the managed types before the plane is
    // built. For an unrotated rect at (0, 0, 5), the plane is z = 5, a ray from the origin along
    // +z meets it at distance 5, and the local point is (0, 0).
    const Quaternion rotation = FromNative<Quaternion>(transform.GetRotation());
    const Plane plane(Quaternion::op_Multiply(rotation, Vector3::get_back()),
                      FromNative<Vector3>(transform.GetPosition()));
    float distance = 0.0f;
    if (!plane.Raycast(*ray, distance))
        return false;
    // The hit lies in the rect's own plane, so its local z is zero apart from rounding and x and y
    // carry the whole answer.
    const Vector3f local = transform.InverseTransformPoint(ToNative(ray->GetPoint(distance)));
    *localPoint = Vector2(local.x, local.y);
    return true;
}

// The list's count becomes count: its array is replaced by one of exactly that
// length when too short, else reused.
template <class E> E* ResizeList(zembla::List<E>* list, int32_t count)
{
    // Raises the managed exception, so a script that passes a null list sees an ordinary null
    // reference error.
    if (list == nullptr)
        zembla::RaiseNullReferenceException();
    // Old elements are not copied into a new array, so the caller must write all count slots. For
    // a count of 6, an array of 4 is replaced by one of 6, while an array of 10 stays and its
    // slots 6 to 9 keep their old contents.
    if (list->_items.IsNull() || list->_items->Length() < count)
        list->_items = zembla::Array<E>::New(count);
    list->_size = count;
    // The fields are set directly, bypassing the list's own methods, so the version has to be
    // raised by hand. In .NET lists an enumerator compares it to notice that the list changed
    // under it.
    ++list->_version;
    return list->_items->Data();
}

// Gives read access to a list's elements and sets count. The smaller of list size and array length
// is used, so a loop up to count stays inside the array. A list without an array gives a count of
// 0 and a null pointer, which such a loop does not touch.
template <class E> const E* ListElements(zembla::List<E>* list, int32_t& count)
{
    if (list == nullptr)
        zembla::RaiseNullReferenceException();
    count = list->_items.IsNull() ? 0 : std::min(list->_size, list->_items->Length());
    return list->_items.IsNull() ? nullptr : list->_items->Data();
}

// Splits one list of whole vertices into six parallel lists, one per attribute, where element i of
// each belongs to vertex i. CreateUIVertexStreamInternal does the reverse.
void CanvasRenderer_SplitUIVertexStreamsInternal(zembla::List<UIVertex>* verts,
                                                 zembla::List<Vector3>* positions,
                                                 zembla::List<Color32>* colors, zembla::List<Vector2>* uv0S,
                                                 zembla::List<Vector2>* uv1S, zembla::List<Vector3>* normals,
                                                 zembla::List<Vector4>* tangents)
{
    int32_t count = 0;
    // Read before any output is resized, so a null vertex list raises while the six outputs are
    // still unchanged. An empty one gives a count of 0 and so empties them all.
    const UIVertex* source = ListElements(verts, count);
    Vector3* position = ResizeList(positions, count);
    Color32* color = ResizeList(colors, count);
    Vector2* uv0 = ResizeList(uv0S, count);
    Vector2* uv1 = ResizeList(uv1S, count);
    Vector3* normal = ResizeList(normals, count);
    Vector4* tangent = ResizeList(tangents, count);
    for (int32_t i = 0; i < count; ++i)
    {
        position[i] = source[i].position;
        color[i] = source[i].color;
        uv0[i] = source[i].uv0;
        uv1[i] = source[i].uv1;
        normal[i] = source[i].normal;
        tangent[i] = source[i].tangent;
    }
}

// Writes the index list that goes with the split streams. Equal vertices are not merged: six
// vertices give 0, 1, 2, 3, 4, 5, and passing these with the streams to
// CreateUIVertexStreamInternal restores the original order.
void CanvasRenderer_SplitIndiciesStreamsInternal(zembla::List<UIVertex>* verts,
                                                 zembla::List<int32_t>* indices)
{
    int32_t count = 0;
    // Called for the count and the null check; the element pointer is not needed, because the
    // indices do not depend on the vertex contents.
    ListElements(verts, count);
    int32_t* index = ResizeList(indices, count);
    for (int32_t i = 0; i < count; ++i)
        index[i] = i;
}

// An index outside a channel list raises IndexOutOfRangeException before the
// output is touched.
void CanvasRenderer_CreateUIVertexStreamInternal(zembla::List<UIVertex>* verts,
                                                 zembla::List<Vector3>* positions,
                                                 zembla::List<Color32>* colors, zembla::List<Vector2>* uv0S,
                                                 zembla::List<Vector2>* uv1S, zembla::List<Vector3>* normals,
                                                 zembla::List<Vector4>* tangents,
                                                 zembla::List<int32_t>* indices)
{
    int32_t positionCount = 0, colorCount = 0, uv0Count = 0, uv1Count = 0, normalCount = 0, tangentCount = 0;
    int32_t indexCount = 0;
    // All seven inputs are fetched before verts is resized, so a null input list raises with the
    // output unchanged. An empty channel list is accepted here but leaves no index valid.
    const Vector3* position = ListElements(positions, positionCount);
    const Color32* color = ListElements(colors, colorCount);
    const Vector2* uv0 = ListElements(uv0S, uv0Count);
    const Vector2* uv1 = ListElements(uv1S, uv1Count);
    const Vector3* normal = ListElements(normals, normalCount);
    const Vector4* tangent = ListElements(tangents, tangentCount);
    const int32_t* index = ListElements(indices, indexCount);
    // One index reads all six channels, so the shortest list sets the limit. With five lists of 4
    // and one of 3, index 3 is refused although most channels have it.
    const int32_t channelCount =
        std::min({positionCount, colorCount, uv0Count, uv1Count, normalCount, tangentCount});
    // A separate pass over the indices, ahead of the copying loop. Merging the two would leave
    // verts resized and partly filled when a later index proves bad.
    for (int32_t i = 0; i < indexCount; ++i)
        if (index[i] < 0 || index[i] >= channelCount)
            zembla::RaiseIndexOutOfRangeException();
    // The output has one vertex per index, not per input vertex. Four vertices with indices 0, 1,
    // 2, 2, 3, 0 give six, with vertices 0 and 2 written twice. No indices at all leave verts with
    // a count of 0.
    UIVertex* out = ResizeList(verts, indexCount);
    for (int32_t i = 0; i < indexCount; ++i)
    {
        const int32_t v = index[i];
        out[i].position = position[v];
        out[i].normal = normal[v];
        out[i].color = color[v];
        out[i].uv0 = uv0[v];
        out[i].uv1 = uv1[v];
        out[i].tangent = tangent[v];
    }
}
} // namespace

// Connects the functions above to the names of the managed members. A new binding needs its
// function, a binding type of the same signature and an entry here; without the entry the function
// is not reachable by name.
void RegisterCanvasBindings()
{
    // The canvas module raises the will-render event through the bridge's cache.
    ::UI::SetCanvasWillRenderMethodProvider(&WillRenderMethod);
// Builds both the lookup name and the function name from one pair: Canvas and get_renderMode give
// "OrvexEngine.Canvas::get_renderMode" and &Canvas_get_renderMode. A wrong member name fails to
// compile if no such function exists.
#define ORVEX_REGISTER(Class, Binding, Member)                                                               \
    RegisterNativeBinding<Binding>("OrvexEngine." #Class "::" #Member, &Class##_##Member)
    ORVEX_REGISTER(Canvas, Canvas_IntGetter, get_renderMode);
    ORVEX_REGISTER(Canvas, Canvas_IntSetter, set_renderMode);
    ORVEX_REGISTER(Canvas, Canvas_BoolGetter, get_isRootCanvas);
    ORVEX_REGISTER(Canvas, Canvas_WorldCameraGetter, get_worldCamera);
    ORVEX_REGISTER(Canvas, Canvas_WorldCameraSetter, set_worldCamera);
    ORVEX_REGISTER(Canvas, Canvas_FloatGetter, get_scaleFactor);
    ORVEX_REGISTER(Canvas, Canvas_FloatSetter, set_scaleFactor);
    ORVEX_REGISTER(Canvas, Canvas_FloatGetter, get_referencePixelsPerUnit);
    ORVEX_REGISTER(Canvas, Canvas_FloatSetter, set_referencePixelsPerUnit);
    ORVEX_REGISTER(Canvas, Canvas_BoolGetter, get_pixelPerfect);
    ORVEX_REGISTER(Canvas, Canvas_IntGetter, get_renderOrder);
    ORVEX_REGISTER(Canvas, Canvas_BoolGetter, get_overrideSorting);
    ORVEX_REGISTER(Canvas, Canvas_BoolSetter, set_overrideSorting);
    ORVEX_REGISTER(Canvas, Canvas_IntGetter, get_sortingOrder);
    ORVEX_REGISTER(Canvas, Canvas_IntSetter, set_sortingOrder);
    ORVEX_REGISTER(Canvas, Canvas_IntGetter, get_targetDisplay);
    ORVEX_REGISTER(Canvas, Canvas_IntGetter, get_sortingLayerID);
    ORVEX_REGISTER(Canvas, Canvas_IntSetter, set_sortingLayerID);
    ORVEX_REGISTER(Canvas, Canvas_DefaultMaterial, GetDefaultCanvasMaterial);
    ORVEX_REGISTER(CanvasGroup, CanvasGroup_FloatGetter, get_alpha);
    ORVEX_REGISTER(CanvasGroup, CanvasGroup_FloatSetter, set_alpha);
    ORVEX_REGISTER(CanvasGroup, CanvasGroup_BoolGetter, get_interactable);
    ORVEX_REGISTER(CanvasGroup, CanvasGroup_BoolGetter, get_blocksRaycasts);
    ORVEX_REGISTER(CanvasGroup, CanvasGroup_BoolGetter, get_ignoreParentGroups);
    // The INTERNAL_CALL_ prefix belongs to the member name, so it appears both in the registered
    // string and in the function name.
    ORVEX_REGISTER(RectTransformUtility, RectTransformUtility_RectangleContainsScreenPoint,
                   INTERNAL_CALL_RectangleContainsScreenPoint);
    ORVEX_REGISTER(RectTransformUtility, RectTransformUtility_PixelAdjustPoint,
                   INTERNAL_CALL_PixelAdjustPoint);
    ORVEX_REGISTER(RectTransformUtility, RectTransformUtility_PixelAdjustRect, INTERNAL_CALL_PixelAdjustRect);
    ORVEX_REGISTER(RectTransformUtility, RectTransformUtility_RayToLocalPointInRectangle,
                   INTERNAL_CALL_RayToLocalPointInRectangle);
    ORVEX_REGISTER(CanvasRenderer, CanvasRenderer_ColorInOut, INTERNAL_CALL_SetColor);
    ORVEX_REGISTER(CanvasRenderer, CanvasRenderer_ColorInOut, INTERNAL_CALL_GetColor);
    ORVEX_REGISTER(CanvasRenderer, CanvasRenderer_RectIn, INTERNAL_CALL_EnableRectClipping);
    ORVEX_REGISTER(CanvasRenderer, CanvasRenderer_Action, DisableRectClipping);
    ORVEX_REGISTER(CanvasRenderer, CanvasRenderer_BoolSetter, set_hasPopInstruction);
    ORVEX_REGISTER(CanvasRenderer, CanvasRenderer_IntGetter, get_materialCount);
    ORVEX_REGISTER(CanvasRenderer, CanvasRenderer_IntSetter, set_materialCount);
    ORVEX_REGISTER(CanvasRenderer, CanvasRenderer_SetMaterialAt, SetMaterial);
    ORVEX_REGISTER(CanvasRenderer, CanvasRenderer_GetMaterialAt, GetMaterial);
    ORVEX_REGISTER(CanvasRenderer, CanvasRenderer_IntSetter, set_popMaterialCount);
    ORVEX_REGISTER(CanvasRenderer, CanvasRenderer_SetMaterialAt, SetPopMaterial);
    ORVEX_REGISTER(CanvasRenderer, CanvasRenderer_TextureSetter, SetTexture);
    ORVEX_REGISTER(CanvasRenderer, CanvasRenderer_MeshSetter, SetMesh);
    ORVEX_REGISTER(CanvasRenderer, CanvasRenderer_Action, Clear);
    ORVEX_REGISTER(CanvasRenderer, CanvasRenderer_BoolGetter, get_cull);
    ORVEX_REGISTER(CanvasRenderer, CanvasRenderer_BoolSetter, set_cull);
    ORVEX_REGISTER(CanvasRenderer, CanvasRenderer_IntGetter, get_absoluteDepth);
    ORVEX_REGISTER(CanvasRenderer, CanvasRenderer_BoolGetter, get_hasMoved);
    // Written out without the macro because this name includes the parameter list, which cannot be
    // part of a C++ identifier. The seven lists appear as System.Object in the name although the
    // function takes typed lists, so the two have to be kept in step by hand.
    RegisterNativeBinding<CanvasRenderer_SplitUIVertexStreams>(
        "OrvexEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,"
        "System.Object,System.Object,System.Object,System.Object)",
        &CanvasRenderer_SplitUIVertexStreamsInternal);
    // The string repeats the spelling of the function, which differs from that of the binding
    // type. The string is what the binding is registered under.
    RegisterNativeBinding<CanvasRenderer_SplitIndicesStreams>(
        "OrvexEngine.CanvasRenderer::SplitIndiciesStreamsInternal(System.Object,System.Object)",
        &CanvasRenderer_SplitIndiciesStreamsInternal);
    // Eight parameters: the seven lists of the split, followed by the indices.
    RegisterNativeBinding<CanvasRenderer_CreateUIVertexStream>(
        "OrvexEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,"
        "System.Object,System.Object,System.Object,System.Object,System.Object)",
        &CanvasRenderer_CreateUIVertexStreamInternal);
#undef ORVEX_REGISTER
}

ORVEX_NATIVE_BINDING_UNIT(CanvasBindings);
} // namespace OrvexEngine
