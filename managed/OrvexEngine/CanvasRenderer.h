#pragma once

// One canvas vertex as scripts build it; the scripts' handle on the native
// canvas renderer (what one UI element draws: mesh, materials, texture,
// colour, clip rect, cull switch), every member forwarding to its binding so
// that a destroyed renderer raises NullReferenceException; and the canvas
// renderer's stream operations between a list of such vertices and the
// parallel channel lists a mesh takes. The operations work in place on the lists through their
// bindings: a list whose array is too short gets one of exactly the needed
// length, otherwise its array is reused.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/List.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Math/Vector.h"

namespace OrvexEngine
{
// The 60-byte layout the canvas renderer's stream operations read and write.
struct UIVertex
{
    ZEMBLA_VALUE_TYPE(UIVertex)

    Vector3 position;
    Vector3 normal;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
    Vector4 tangent;

    // White; tangent (1, 0, 0, -1); and the vertex at the origin facing -z
    // with those and both texture coordinates (0, 0).
    static Color32 s_DefaultColor;
    static Vector4 s_DefaultTangent;
    static UIVertex simpleVert;
};
static_assert(sizeof(UIVertex) == 60 && offsetof(UIVertex, color) == 24 && offsetof(UIVertex, uv0) == 28 &&
              offsetof(UIVertex, tangent) == 44);

ORVEX_NATIVE_BINDING(CanvasRenderer_SplitUIVertexStreams,
                     void (*)(zembla::List<UIVertex>*, zembla::List<Vector3>*, zembla::List<Color32>*,
                              zembla::List<Vector2>*, zembla::List<Vector2>*, zembla::List<Vector3>*,
                              zembla::List<Vector4>*));
ORVEX_NATIVE_BINDING(CanvasRenderer_SplitIndicesStreams,
                     void (*)(zembla::List<UIVertex>*, zembla::List<int32_t>*));
ORVEX_NATIVE_BINDING(CanvasRenderer_CreateUIVertexStream,
                     void (*)(zembla::List<UIVertex>*, zembla::List<Vector3>*, zembla::List<Color32>*,
                              zembla::List<Vector2>*, zembla::List<Vector2>*, zembla::List<Vector3>*,
                              zembla::List<Vector4>*, zembla::List<int32_t>*));

class CanvasRenderer;
class Material;
class Mesh;
class Texture;

ORVEX_NATIVE_BINDING(CanvasRenderer_ColorInOut, void (*)(CanvasRenderer*, Color*));
ORVEX_NATIVE_BINDING(CanvasRenderer_RectIn, void (*)(CanvasRenderer*, Rect*));
ORVEX_NATIVE_BINDING(CanvasRenderer_Action, void (*)(CanvasRenderer*));
ORVEX_NATIVE_BINDING(CanvasRenderer_BoolGetter, bool (*)(CanvasRenderer*));
ORVEX_NATIVE_BINDING(CanvasRenderer_BoolSetter, void (*)(CanvasRenderer*, bool));
ORVEX_NATIVE_BINDING(CanvasRenderer_IntGetter, int32_t (*)(CanvasRenderer*));
ORVEX_NATIVE_BINDING(CanvasRenderer_IntSetter, void (*)(CanvasRenderer*, int32_t));
ORVEX_NATIVE_BINDING(CanvasRenderer_SetMaterialAt, void (*)(CanvasRenderer*, Material*, int32_t));
ORVEX_NATIVE_BINDING(CanvasRenderer_GetMaterialAt, Material* (*)(CanvasRenderer*, int32_t));
ORVEX_NATIVE_BINDING(CanvasRenderer_TextureSetter, void (*)(CanvasRenderer*, Texture*));
ORVEX_NATIVE_BINDING(CanvasRenderer_MeshSetter, void (*)(CanvasRenderer*, Mesh*));

class CanvasRenderer final : public Component
{
    ZEMBLA_CLASS(CanvasRenderer, Component)
public:
    // Registers the renderer as changed even when the colour is the same.
    void SetColor(Color color);
    // SetColor of a colour where it lies (not a managed member): the binding
    // reads it in place, with no copy of the value made for the call.
    void SetColorAt(const Color& color);
    Color GetColor();
    // GetColor into a colour in memory (not a managed member): the binding
    // writes it in place.
    void GetColorInto(Color& result);
    // The rect is in the canvas's space.
    void EnableRectClipping(Rect rect);
    void DisableRectClipping();
    void set_hasPopInstruction(bool value);
    int32_t get_materialCount();
    void set_materialCount(int32_t value);
    // An index outside the material count logs an error and changes nothing.
    void SetMaterial(zembla::Ref<Material> material, int32_t index);
    // The older form: one material and the texture.
    void SetMaterial(zembla::Ref<Material> material, zembla::Ref<Texture> texture);
    // Null outside the material count.
    zembla::Ref<Material> GetMaterial(int32_t index);
    zembla::Ref<Material> GetMaterial() { return GetMaterial(0); }
    void set_popMaterialCount(int32_t value);
    void SetPopMaterial(zembla::Ref<Material> material, int32_t index);
    void SetTexture(zembla::Ref<Texture> texture);
    void SetMesh(zembla::Ref<Mesh> mesh);
    // The first size vertices, read in whole quads (a size that is not a
    // multiple of 4 reads up to the next one), as a mesh of two triangles a
    // quad handed to SetMesh. The mesh and its lists are kept for the next
    // call, of any renderer. A null or short array raises before anything is
    // written.
    void SetVertices(zembla::Ref<zembla::Array<UIVertex>> vertices, int32_t size);
    // No mesh, white, no materials, no texture; pop materials, cull and clip
    // rect stay.
    void Clear();
    bool get_cull();
    void set_cull(bool value);
    // -1 while no canvas has gathered the renderer.
    int32_t get_absoluteDepth();
    // True from a change of bounds or transform until the canvas's next
    // update.
    bool get_hasMoved();

    // Each channel list refilled with that channel of every vertex, in order.
    static void SplitUIVertexStreams(
        zembla::Ref<zembla::List<UIVertex>> verts, zembla::Ref<zembla::List<Vector3>> positions,
        zembla::Ref<zembla::List<Color32>> colors, zembla::Ref<zembla::List<Vector2>> uv0S,
        zembla::Ref<zembla::List<Vector2>> uv1S, zembla::Ref<zembla::List<Vector3>> normals,
        zembla::Ref<zembla::List<Vector4>> tangents, zembla::Ref<zembla::List<int32_t>> indices);
    // The output becomes one vertex per index, in index order.
    static void CreateUIVertexStream(
        zembla::Ref<zembla::List<UIVertex>> verts, zembla::Ref<zembla::List<Vector3>> positions,
        zembla::Ref<zembla::List<Color32>> colors, zembla::Ref<zembla::List<Vector2>> uv0S,
        zembla::Ref<zembla::List<Vector2>> uv1S, zembla::Ref<zembla::List<Vector3>> normals,
        zembla::Ref<zembla::List<Vector4>> tangents, zembla::Ref<zembla::List<int32_t>> indices);

    // The mesh SetVertices fills and hands over, made on first use (and again
    // once destroyed) and kept.
    static zembla::Ref<Mesh> s_VertexMesh;
};
} // namespace OrvexEngine
