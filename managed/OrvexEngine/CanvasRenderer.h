#pragma once

// One canvas vertex as scripts build it, and the canvas renderer's stream
// operations between a list of such vertices and the parallel channel lists
// a mesh takes. The operations work in place on the lists through their
// bindings: a list whose array is too short gets one of exactly the needed
// length, otherwise its array is reused.

#include "Platform/Zembla/corlib/List.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Color.h"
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
};
static_assert(sizeof(UIVertex) == 60 && offsetof(UIVertex, color) == 24 && offsetof(UIVertex, uv0) == 28 &&
              offsetof(UIVertex, tangent) == 44);

ORVEX_NATIVE_BINDING(CanvasRenderer_SplitUIVertexStreams,
                     void (*)(zembla::List<UIVertex>*, zembla::List<Vector3>*, zembla::List<Color32>*,
                              zembla::List<Vector2>*, zembla::List<Vector2>*, zembla::List<Vector3>*,
                              zembla::List<Vector4>*));
ORVEX_NATIVE_BINDING(CanvasRenderer_SplitIndicesStreams, void (*)(zembla::List<UIVertex>*, zembla::List<int32_t>*));
ORVEX_NATIVE_BINDING(CanvasRenderer_CreateUIVertexStream,
                     void (*)(zembla::List<UIVertex>*, zembla::List<Vector3>*, zembla::List<Color32>*,
                              zembla::List<Vector2>*, zembla::List<Vector2>*, zembla::List<Vector3>*,
                              zembla::List<Vector4>*, zembla::List<int32_t>*));

class CanvasRenderer final : public Component
{
    ZEMBLA_CLASS(CanvasRenderer, Component)
public:
    // Each channel list refilled with that channel of every vertex, in order.
    static void SplitUIVertexStreams(zembla::Ref<zembla::List<UIVertex>> verts,
                                     zembla::Ref<zembla::List<Vector3>> positions,
                                     zembla::Ref<zembla::List<Color32>> colors, zembla::Ref<zembla::List<Vector2>> uv0S,
                                     zembla::Ref<zembla::List<Vector2>> uv1S, zembla::Ref<zembla::List<Vector3>> normals,
                                     zembla::Ref<zembla::List<Vector4>> tangents, zembla::Ref<zembla::List<int32_t>> indices);
    // The output becomes one vertex per index, in index order.
    static void CreateUIVertexStream(zembla::Ref<zembla::List<UIVertex>> verts,
                                     zembla::Ref<zembla::List<Vector3>> positions,
                                     zembla::Ref<zembla::List<Color32>> colors, zembla::Ref<zembla::List<Vector2>> uv0S,
                                     zembla::Ref<zembla::List<Vector2>> uv1S, zembla::Ref<zembla::List<Vector3>> normals,
                                     zembla::Ref<zembla::List<Vector4>> tangents, zembla::Ref<zembla::List<int32_t>> indices);
};
} // namespace OrvexEngine
