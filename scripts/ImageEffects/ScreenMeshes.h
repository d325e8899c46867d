#pragma once

// ScreenQuadMeshes and ScreenTriangleMeshes: meshes holding one small
// primitive per texel of a render target, for effects that splat sprites
// over the image. Every vertex of a primitive sits at the texel's place in
// clip space; the first texture coordinates tell the corners apart and the
// second name the texel. Each mesh stays below 65536 vertices, and the
// meshes of the last size asked for are kept class-wide until released (a
// new size destroys the meshes of the old one at once). Main thread only.

#include "managed/OrvexEngine/Mesh.h"

namespace image_effects
{
class ScreenQuadMeshes final : public zembla::Object
{
    ZEMBLA_CLASS(ScreenQuadMeshes, zembla::Object)
public:
    // Quads per mesh at most (43332 vertices).
    static constexpr int32_t kPrimitivesPerMesh = 10833;

    static bool HasCachedMeshes();
    static void ReleaseMeshes();
    static zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::Mesh>>> MeshesFor(int32_t totalWidth,
                                                                                int32_t totalHeight);
    static zembla::Ref<OrvexEngine::Mesh> BuildMesh(int32_t count, int32_t offset, int32_t totalWidth,
                                                    int32_t totalHeight);

    static zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::Mesh>>> cachedMeshes;
    static int32_t cachedTexelCount;
    // The size the meshes were laid out for: a rotated target keeps the
    // texel count but not the layout.
    static int32_t cachedWidth;
    static int32_t cachedHeight;
};

class ScreenTriangleMeshes final : public zembla::Object
{
    ZEMBLA_CLASS(ScreenTriangleMeshes, zembla::Object)
public:
    // Triangles per mesh at most (64998 vertices).
    static constexpr int32_t kPrimitivesPerMesh = 21666;

    static bool HasCachedMeshes();
    static void ReleaseMeshes();
    static zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::Mesh>>> MeshesFor(int32_t totalWidth,
                                                                                int32_t totalHeight);
    static zembla::Ref<OrvexEngine::Mesh> BuildMesh(int32_t count, int32_t offset, int32_t totalWidth,
                                                    int32_t totalHeight);

    static zembla::Ref<zembla::Array<zembla::Ref<OrvexEngine::Mesh>>> cachedMeshes;
    static int32_t cachedTexelCount;
    // The size the meshes were laid out for: a rotated target keeps the
    // texel count but not the layout.
    static int32_t cachedWidth;
    static int32_t cachedHeight;
};
} // namespace image_effects
