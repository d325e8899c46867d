/*
 * Builds and caches meshes that hold one quad or one triangle for each texel of a target, split
 * over several meshes. Two classes offer the same four static methods and differ only in the
 * PrimitiveShape and the cache they pass to shared helpers. MeshesFor is the usual way in: it
 * returns the cached array while the size matches and the meshes are alive, and otherwise releases
 * them and builds new ones. The caches are plain statics without locking.
 */
#include "scripts/ImageEffects/ScreenMeshes.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Debug.h"
#include "scripts/ImageEffects/CameraImageEffect.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace image_effects
{
using OrvexEngine::Mesh;
using OrvexEngine::Object;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using zembla::Array;
using zembla::Ref;

using MeshArray = Array<Ref<Mesh>>;

// Each class keeps its own cache, so a new size for the quads leaves the triangles alone.
Ref<MeshArray> ScreenQuadMeshes::cachedMeshes;
int32_t ScreenQuadMeshes::cachedTexelCount = 0;
int32_t ScreenQuadMeshes::cachedWidth = 0;
int32_t ScreenQuadMeshes::cachedHeight = 0;
Ref<MeshArray> ScreenTriangleMeshes::cachedMeshes;
int32_t ScreenTriangleMeshes::cachedTexelCount = 0;
int32_t ScreenTriangleMeshes::cachedWidth = 0;
int32_t ScreenTriangleMeshes::cachedHeight = 0;

namespace
{
// The one family's shape: a quad is four vertices and two triangles, a
// triangle three and one.
struct PrimitiveShape
{
    int32_t vertices;
    int32_t indices;
    // The most primitives one mesh takes; the last mesh of a set may hold fewer.
    int32_t perMesh;
};
constexpr PrimitiveShape kQuad{4, 6, ScreenQuadMeshes::kPrimitivesPerMesh};
constexpr PrimitiveShape kTriangle{3, 3, ScreenTriangleMeshes::kPrimitivesPerMesh};
// The two triangles share the edge between corners 1 and 2. A triangle primitive uses just the
// first three entries of kCorners.
constexpr int32_t kQuadIndices[6] = {0, 1, 2, 1, 2, 3};
constexpr float kCorners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
// The largest target the meshes are built for: 4096 x 4096 texels already
// take 1549 quad meshes, about 2.3 GB of script arrays and as much again in
// the meshes themselves; the 32-bit texel counts beyond it would ask for up
// to 200,000 meshes, which no device draws.
constexpr int64_t kMaxTexels = int64_t(4096) * 4096;

// A single destroyed mesh makes the whole set count as absent. An empty array passes, which is
// right for a target without texels.
bool Cached(const Ref<MeshArray>& meshes)
{
    if (meshes.IsNull())
        return false;
    for (int32_t i = 0; i < meshes->Length(); ++i)
        if (!Object::op_Implicit((*meshes)[i].Get()))
            return false;
    return true;
}

// Also clears the entries, so that a caller still holding the array finds nulls in it. The cached
// size may stay as it is, because Cached refuses a null array.
void Release(Ref<MeshArray>& meshes)
{
    if (meshes.IsNull())
        return;
    for (int32_t i = 0; i < meshes->Length(); ++i)
    {
        if (Object::op_Implicit((*meshes)[i].Get()))
            Object::DestroyImmediate((*meshes)[i].Get());
        (*meshes)[i] = nullptr;
    }
    meshes = nullptr;
}

// Builds `count` primitives starting at texel number `offset`, counted row by row. All vertices of
// a primitive share one position; uv tells the corners apart and uv2 holds the texel's place in
// the target.
Ref<Mesh> Build(const PrimitiveShape& shape, int32_t count, int32_t offset, int32_t totalWidth,
                int32_t totalHeight)
{
    Ref<Mesh> mesh = zembla::New<Mesh>();
    mesh->set_hideFlags(static_cast<OrvexEngine::HideFlags>(kEffectHideFlags));
    const int32_t vertexCount = count * shape.vertices;
    Ref<Array<Vector3>> vertices = Array<Vector3>::New(vertexCount);
    Ref<Array<int32_t>> indices = Array<int32_t>::New(count * shape.indices);
    Ref<Array<Vector2>> corners = Array<Vector2>::New(vertexCount);
    Ref<Array<Vector2>> texels = Array<Vector2>::New(vertexCount);
    Vector3* position = vertices->Data();
    int32_t* index = indices->Data();
    Vector2* corner = corners->Data();
    Vector2* texel = texels->Data();
    const float width = static_cast<float>(totalWidth);
    const float height = static_cast<float>(totalHeight);
    for (int32_t j = 0; j < count; ++j)
    {
        // For a 4 x 2 target, offset 4 and j = 1 give texel 5: column 1, row 1, x = 0.25, y = 0.5
        // and the position (-0.5, 0, 1).
        const int32_t t = offset + j;
        const int32_t column = t % totalWidth, row = t / totalWidth;
        const float x = static_cast<float>(column) / width;
        const float y = static_cast<float>(row) / height;
        const Vector3 place(2.0f * x - 1.0f, 2.0f * y - 1.0f, 1.0f);
        const int32_t first = j * shape.vertices;
        for (int32_t v = 0; v < shape.vertices; ++v)
        {
            position[first + v] = place;
            corner[first + v] = Vector2(kCorners[v][0], kCorners[v][1]);
            texel[first + v] = Vector2(x, y);
        }
        // Shifts the pattern to this primitive's own vertices: the second quad starts at vertex 4
        // and gets 4, 5, 6, 5, 6, 7.
        for (int32_t i = 0; i < shape.indices; ++i)
            index[j * shape.indices + i] = first + (shape.indices == 6 ? kQuadIndices[i] : i);
    }
    // Vertices go in first, since the triangle indices and both uv sets are checked against the
    // vertex count.
    mesh->set_vertices(vertices);
    mesh->set_triangles(indices);
    mesh->set_uv(corners);
    mesh->set_uv2(texels);
    return mesh;
}

// The class-wide cache of one class.
struct MeshCache
{
    // References, so that assigning through them changes the statics of the class that passed
    // them.
    Ref<MeshArray>& meshes;
    int32_t& texelCount;
    int32_t& width;
    int32_t& height;
};

Ref<MeshArray> MeshesFor(const PrimitiveShape& shape, const MeshCache& cached, int32_t totalWidth,
                         int32_t totalHeight)
{
    Ref<MeshArray>& cache = cached.meshes;
    // Both sides are compared because 4 x 2 and 2 x 4 have equal counts but different positions.
    if (Cached(cache) && cached.width == totalWidth && cached.height == totalHeight)
        return cache;
    // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and slip under the limit.
    const int64_t texels = static_cast<int64_t>(totalWidth) * totalHeight;
    // The signs are tested separately, as two negative sides give a positive product. A refused
    // size leaves the cache untouched.
    if (totalWidth < 0 || totalHeight < 0 || texels > kMaxTexels)
    {
        const std::string size = std::to_string(totalWidth) + " x " + std::to_string(totalHeight);
        const std::string text = "Screen meshes: " + size +
                                 (totalWidth < 0 || totalHeight < 0 ? " has a negative side"
                                                                    : " is more than 4096 x 4096 texels") +
                                 "; no meshes were built.";
        OrvexEngine::Debug::LogError(EffectLiteral(text.c_str()));
        // An empty array, not null, so a caller's loop simply runs zero times.
        return MeshArray::New(0);
    }
    const int32_t n = static_cast<int32_t>(texels);
    // The meshes of another size are hidden objects nothing else holds:
    // they go at once rather than living on until the process ends.
    Release(cache);
    cached.texelCount = n;
    cached.width = totalWidth;
    cached.height = totalHeight;
    // Rounded up in double precision, so that no count near 2^24 loses its
    // last mesh.
    const int32_t meshCount =
        n > 0 ? static_cast<int32_t>(std::ceil(static_cast<double>(n) / shape.perMesh)) : 0;
    // Entries start as null, so if building stops partway Cached rejects the set and the next call
    // starts over.
    cache = MeshArray::New(meshCount);
    for (int32_t i = 0; i < meshCount; ++i)
    {
        // With 10 primitives per mesh, 25 texels make three meshes of 10, 10 and 5.
        const int32_t k = std::min(n - i * shape.perMesh, shape.perMesh);
        (*cache)[i] = Build(shape, k, i * shape.perMesh, totalWidth, totalHeight);
    }
    return cache;
}
} // namespace

bool ScreenQuadMeshes::HasCachedMeshes()
{
    return Cached(cachedMeshes);
}

void ScreenQuadMeshes::ReleaseMeshes()
{
    Release(cachedMeshes);
}

Ref<MeshArray> ScreenQuadMeshes::MeshesFor(int32_t totalWidth, int32_t totalHeight)
{
    // The namespace is spelled out because the member of the same name hides the shared helper.
    return image_effects::MeshesFor(kQuad, {cachedMeshes, cachedTexelCount, cachedWidth, cachedHeight},
                                    totalWidth, totalHeight);
}

// Bypasses the cache: the mesh is not recorded, so ReleaseMeshes will not destroy it.
Ref<Mesh> ScreenQuadMeshes::BuildMesh(int32_t count, int32_t offset, int32_t totalWidth, int32_t totalHeight)
{
    return Build(kQuad, count, offset, totalWidth, totalHeight);
}

bool ScreenTriangleMeshes::HasCachedMeshes()
{
    return Cached(cachedMeshes);
}

void ScreenTriangleMeshes::ReleaseMeshes()
{
    Release(cachedMeshes);
}

Ref<MeshArray> ScreenTriangleMeshes::MeshesFor(int32_t totalWidth, int32_t totalHeight)
{
    return image_effects::MeshesFor(kTriangle, {cachedMeshes, cachedTexelCount, cachedWidth, cachedHeight},
                                    totalWidth, totalHeight);
}

Ref<Mesh> ScreenTriangleMeshes::BuildMesh(int32_t count, int32_t offset, int32_t totalWidth,
                                          int32_t totalHeight)
{
    return Build(kTriangle, count, offset, totalWidth, totalHeight);
}

// One description serves both classes, which therefore have to keep identical member names.
template <class T> void DescribeScreenMeshes(zembla::ClassBuilder<T>& c, const char* name)
{
    constexpr uint32_t kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Name("", name).Image("AppScripts").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.StaticField("cachedMeshes", &T::cachedMeshes, zembla::kFieldAttrPrivate);
    c.StaticField("cachedTexelCount", &T::cachedTexelCount, zembla::kFieldAttrPrivate);
    c.StaticField("cachedWidth", &T::cachedWidth, zembla::kFieldAttrPrivate);
    c.StaticField("cachedHeight", &T::cachedHeight, zembla::kFieldAttrPrivate);
    c.template Method<&T::HasCachedMeshes>("HasCachedMeshes", kStatic);
    c.template Method<&T::ReleaseMeshes>("ReleaseMeshes", kStatic);
    c.template Method<&T::MeshesFor>("MeshesFor", kStatic);
    c.template Method<&T::BuildMesh>("BuildMesh", kStatic);
}

void ZemblaDescribe(zembla::ClassBuilder<ScreenQuadMeshes>& c)
{
    DescribeScreenMeshes(c, "ScreenQuadMeshes");
}
ZEMBLA_REGISTER(ScreenQuadMeshes);

void ZemblaDescribe(zembla::ClassBuilder<ScreenTriangleMeshes>& c)
{
    DescribeScreenMeshes(c, "ScreenTriangleMeshes");
}
ZEMBLA_REGISTER(ScreenTriangleMeshes);
} // namespace image_effects
