#include "managed/OrvexEngine/CanvasRenderer.h"

#include "Platform/Zembla/BindingSlot.h"

namespace OrvexEngine
{
using zembla::List;
using zembla::Ref;

void CanvasRenderer::SplitUIVertexStreams(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions,
                                          Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S, Ref<List<Vector2>> uv1S,
                                          Ref<List<Vector3>> normals, Ref<List<Vector4>> tangents,
                                          Ref<List<int32_t>> indices)
{
    static constinit zembla::BindingSlot<CanvasRenderer_SplitUIVertexStreams::Function> s_Split{
        "OrvexEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,"
        "System.Object,System.Object,System.Object,System.Object)"};
    static constinit zembla::BindingSlot<CanvasRenderer_SplitIndicesStreams::Function> s_Indices{
        "OrvexEngine.CanvasRenderer::SplitIndiciesStreamsInternal(System.Object,System.Object)"};
    s_Split(verts.Get(), positions.Get(), colors.Get(), uv0S.Get(), uv1S.Get(), normals.Get(), tangents.Get());
    s_Indices(verts.Get(), indices.Get());
}

void CanvasRenderer::CreateUIVertexStream(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions,
                                          Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S, Ref<List<Vector2>> uv1S,
                                          Ref<List<Vector3>> normals, Ref<List<Vector4>> tangents,
                                          Ref<List<int32_t>> indices)
{
    static constinit zembla::BindingSlot<CanvasRenderer_CreateUIVertexStream::Function> s_Create{
        "OrvexEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,"
        "System.Object,System.Object,System.Object,System.Object,System.Object)"};
    s_Create(verts.Get(), positions.Get(), colors.Get(), uv0S.Get(), uv1S.Get(), normals.Get(), tangents.Get(),
             indices.Get());
}

void ZemblaDescribe(zembla::ClassBuilder<UIVertex>& c)
{
    c.Name("OrvexEngine", "UIVertex").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, UIVertex, position, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, UIVertex, normal, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, UIVertex, color, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, UIVertex, uv0, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, UIVertex, uv1, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, UIVertex, tangent, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(UIVertex);

void ZemblaDescribe(zembla::ClassBuilder<CanvasRenderer>& c)
{
    c.Name("OrvexEngine", "CanvasRenderer").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Method<&CanvasRenderer::SplitUIVertexStreams>("SplitUIVertexStreams", kStatic);
    c.Method<&CanvasRenderer::CreateUIVertexStream>("CreateUIVertexStream", kStatic);
}
ZEMBLA_REGISTER(CanvasRenderer);
} // namespace OrvexEngine
