// The mesh shapes of the shape module: the triangle table, the mesh's users
// list, the update bracket and the sampling inside the update job.

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/SkinnedMeshRenderer.h"
#include "Runtime/Camera/SkinningJobData.h"
#include "Runtime/Gfx/VertexData/SharedMeshData.h"
#include "Runtime/Objects/Geometry/TriangleStrips.h"
#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"

namespace
{
// The id is looked up on the first call and kept in a function-local static, so later calls cost
// no name lookup and concurrent first calls initialise it once.
int32_t ColorPropertyID()
{
    static const int32_t id = []
    {
        FastPropertyName name;
        name.Init("_Color");
        return name.index;
    }();
    return id;
}

// The "_Color" of the renderer's material for a submesh; white without one.
ColorRGBA32 MaterialColor(Renderer* renderer, int subMesh)
{
    const ColorRGBA32 white(0xFFFFFFFFu);
    if (renderer == nullptr)
        return white;
    Material* material = renderer->GetMaterial(subMesh);
    if (material == nullptr || !material->HasProperty(ColorPropertyID()))
        return white;
    return ColorRGBA32(material->GetColor(ColorPropertyID()));
}

// Scales c by d / 255 in integers. Adding 1 to d makes full white neutral: 255 * 256 >> 8 is 255,
// while 200 with d = 127 gives 200 * 128 >> 8 = 100, and d = 0 always gives 0.
uint8_t Modulate(uint8_t c, uint8_t d)
{
    return static_cast<uint8_t>((c * (d + 1)) >> 8);
}

// A float channel of at least three components as a vector; zero when absent.
Vector3f ReadVector(const VertexData& vertices, int channel, uint32_t index)
{
    if (!vertices.HasChannel(channel))
        return Vector3f(0.0f, 0.0f, 0.0f);
    const ChannelInfo& info = vertices.GetChannel(channel);
    if (info.GetFormat() != ChannelFormat::Float32 || info.dimension < 3)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const StrideIterator it = vertices.MakeStrideIterator(channel);
    // The index isn't checked here. RebuildTriangles keeps only indices below the vertex count,
    // and the sampling relies on that.
    const float* v = reinterpret_cast<const float*>(it.data + static_cast<size_t>(it.stride) * index);
    return Vector3f(v[0], v[1], v[2]);
}

// Gate for ReadColor, which reads four components and treats whatever isn't Float32 as bytes. A
// colour channel of another layout counts as absent, and the sampling then uses the triangle's own
// colour.
bool HasColorChannel(const VertexData& vertices)
{
    if (!vertices.HasChannel(kShaderChannelColor))
        return false;
    const ChannelInfo& info = vertices.GetChannel(kShaderChannelColor);
    return info.dimension == 4 &&
           (info.GetFormat() == ChannelFormat::UNorm8 || info.GetFormat() == ChannelFormat::Float32);
}

ColorRGBA ReadColor(const VertexData& vertices, uint32_t index)
{
    const ChannelInfo& info = vertices.GetChannel(kShaderChannelColor);
    const StrideIterator it = vertices.MakeStrideIterator(kShaderChannelColor);
    const uint8_t* p = it.data + static_cast<size_t>(it.stride) * index;
    if (info.GetFormat() == ChannelFormat::Float32)
    {
        const float* f = reinterpret_cast<const float*>(p);
        return ColorRGBA(f[0], f[1], f[2], f[3]);
    }
    return ColorRGBA(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}
} // namespace

void ShapeModule::MeshState::ClearTable()
{
    triangles.clear();
    runningArea.clear();
    totalArea = 0.0f;
}

// Both pointers are reset after the release, so a second call does nothing. EndUpdate, ForgetMesh
// and Clear can therefore run in any order without releasing twice.
void ShapeModule::MeshState::ReleaseUpdateData()
{
    if (sharedData != nullptr)
        sharedData->Release(kMemVertexData);
    sharedData = nullptr;
    if (skinning != nullptr)
        SkinningJobData::Destroy(skinning);
    skinning = nullptr;
}

// Forgets the mesh, its users-list entry and the table, but leaves sharedData and skinning alone:
// those belong to the update bracket and still need ReleaseUpdateData.
void ShapeModule::MeshState::Drop()
{
    mesh = nullptr;
    user.RemoveFromList();
    ClearTable();
}

void ShapeModule::MeshState::Clear()
{
    ReleaseUpdateData();
    Drop();
}

// True only when the shape is set to a skinned renderer and the reference no longer resolves; for
// the other shape types it is false.
bool ShapeModule::LostSkinnedRenderer() const
{
    return type == kSkinnedMeshRenderer &&
           static_cast<SkinnedMeshRenderer*>(m_SkinnedMeshRenderer) == nullptr;
}

void ShapeModule::ResolveMesh()
{
    Mesh* mesh = nullptr;
    if (type == kMeshRenderer)
    {
        if (MeshRenderer* renderer = m_MeshRenderer)
            mesh = PPtr<Mesh>(renderer->GetSharedMesh());
    }
    else if (type == kSkinnedMeshRenderer)
    {
        if (SkinnedMeshRenderer* renderer = m_SkinnedMeshRenderer)
            mesh = renderer->GetMesh();
    }
    else
        mesh = m_Mesh;
    m_MeshState.mesh = mesh;
    if (mesh == nullptr)
    {
        m_MeshState.ClearTable();
        return;
    }
    // The node joins the users list once. Resolving again while it is linked must not add it a
    // second time.
    if (!m_MeshState.user.IsInList())
    {
        m_MeshState.user.SetData(m_System);
        mesh->AddObjectUser(m_MeshState.user);
    }
    // Keeps the stored index valid for this mesh: with 3 submeshes an index of 5 becomes 2. The
    // inner max keeps the upper bound at 0 for a mesh without submeshes, since std::clamp needs
    // low <= high.
    m_MeshMaterialIndex = std::clamp(m_MeshMaterialIndex, 0, std::max(mesh->GetSubMeshCount() - 1, 0));
    RebuildTriangles();
}

// Builds the table in three passes: check and collect the triangles of the chosen submeshes, sort
// them by area, then sum the areas for FindTriangleByArea. The old table is cleared first, so each
// early return leaves it empty and CanSampleMesh answers false.
void ShapeModule::RebuildTriangles()
{
    MeshState& state = m_MeshState;
    state.ClearTable();
    if (LostSkinnedRenderer())
        state.Drop();
    Mesh* mesh = state.mesh;
    if (mesh == nullptr)
        return;
    const int subMeshCount = mesh->GetSubMeshCount();
    const int firstSubMesh = m_UseMeshMaterialIndex ? m_MeshMaterialIndex : 0;
    // The range is half open. Index 2 of 3 submeshes gives [2, 3); the min makes it empty when the
    // mesh has no submesh at that index.
    const int endSubMesh =
        m_UseMeshMaterialIndex ? std::min(m_MeshMaterialIndex + 1, subMeshCount) : subMeshCount;
    const uint32_t vertexCount = mesh->GetVertexCount();
    // Stays null unless mesh colours are on and the shape takes its mesh from a renderer; the
    // triangles are then white, which leaves particle colours unchanged in Modulate.
    Renderer* renderer = nullptr;
    if (m_UseMeshColors && type == kMeshRenderer)
        renderer = m_MeshRenderer;
    else if (m_UseMeshColors && type == kSkinnedMeshRenderer)
        renderer = static_cast<SkinnedMeshRenderer*>(m_SkinnedMeshRenderer);
    const VertexData& vertices = mesh->GetSharedMeshData().GetVertexData();
    const bool hasPositions = vertices.HasChannel(kShaderChannelVertex) && vertices.GetDataPtr() != nullptr;

    dynamic_array<uint16_t> converted(kMemTempAlloc);
    for (int s = firstSubMesh; s < endSubMesh; ++s)
    {
        const SubMesh& subMesh = mesh->GetSubMesh(s);
        const uint16_t* indices = mesh->GetSubMeshIndices16(s);
        const uint32_t indexCount = indices != nullptr ? subMesh.indexCount : 0;
        const uint16_t* list = indices;
        // Drops an incomplete last triangle: 8 indices give a list of 6. Strips replace this count
        // with that of their converted list.
        uint32_t listCount = indexCount - indexCount % 3;
        if (subMesh.topology == kPrimitiveTriangleStrip && indexCount > 0)
        {
            converted.resize_uninitialized(3 * static_cast<size_t>(CountStripTriangles(indices, indexCount)));
            ConvertStripToTriangleList(indices, indexCount, converted.data());
            list = converted.data();
            listCount = static_cast<uint32_t>(converted.size());
        }
        bool usable =
            (subMesh.topology == kPrimitiveTriangles || subMesh.topology == kPrimitiveTriangleStrip) &&
            (indices != nullptr || subMesh.indexCount == 0) && (hasPositions || listCount == 0);
        // The base vertex is added before the comparison because the sum is stored in 16 bits
        // below. Index 65000 with base 1000 is 66000, which would wrap to 464 and name another
        // vertex, so it is refused even if the mesh has that many vertices.
        for (uint32_t k = 0; usable && k < listCount; ++k)
            usable =
                static_cast<uint32_t>(list[k]) + subMesh.baseVertex < std::min<uint32_t>(vertexCount, 65536u);
        // One unusable submesh rejects the whole mesh, including triangles already collected from
        // earlier submeshes.
        if (!usable)
        {
            // Sampling needs triangles of 16-bit indices inside the vertices.
            state.Drop();
            return;
        }
        // The material is read here, once per submesh, and its colour copied into the triangles,
        // so sampling needs neither renderer nor material.
        const ColorRGBA32 color = renderer != nullptr ? MaterialColor(renderer, s) : ColorRGBA32(0xFFFFFFFFu);
        for (uint32_t k = 0; k < listCount; k += 3)
        {
            MeshTriangle triangle;
            triangle.color = color;
            for (int c = 0; c < 3; ++c)
                triangle.indices[c] = static_cast<uint16_t>(list[k + c] + subMesh.baseVertex);
            const Vector3f p0 = ReadVector(vertices, kShaderChannelVertex, triangle.indices[0]);
            const Vector3f p1 = ReadVector(vertices, kShaderChannelVertex, triangle.indices[1]);
            const Vector3f p2 = ReadVector(vertices, kShaderChannelVertex, triangle.indices[2]);
            // Half the length of the cross product of two edges. Corners (0,0,0), (2,0,0) and
            // (0,3,0) give a length of 6 and an area of 3.
            triangle.area = 0.5f * Magnitude(Cross(p1 - p0, p2 - p0));
            state.triangles.push_back(triangle);
        }
    }
    // Largest first. Being stable, the sort keeps triangles of equal area in mesh order, so the
    // same mesh gives the same table and a given random draw finds the same triangle.
    std::stable_sort(state.triangles.begin(), state.triangles.end(),
                     [](const MeshTriangle& a, const MeshTriangle& b) { return a.area > b.area; });
    state.runningArea.resize_uninitialized(state.triangles.size());
    float sum = 0.0f;
    for (size_t i = 0; i < state.triangles.size(); ++i)
    {
        sum += state.triangles[i].area;
        // Entry i is the area of triangles 0 to i, so the array never decreases and can be
        // searched by bisection. Areas 3, 1 and 0 give 3, 4 and 4.
        state.runningArea[i] = sum;
    }
    state.totalArea = sum;
}

// The triangle table is left in place, unlike in Clear. It can't be sampled because sharedData is
// null, and the next BeginUpdate finds no mesh and resolves again, which clears or rebuilds it.
void ShapeModule::ForgetMesh()
{
    m_MeshState.ReleaseUpdateData();
    m_MeshState.mesh = nullptr;
    m_MeshState.user.RemoveFromList();
}

void ShapeModule::Unregister()
{
    m_MeshState.user.RemoveFromList();
}

// Opens the bracket that EndUpdate closes. In between, sampling reads the acquired vertex data and
// skinning data rather than the mesh or the renderer.
void ShapeModule::BeginUpdate()
{
    if (m_MeshState.mesh == nullptr)
        ResolveMesh();
    // Without its renderer a skinned mesh has no pose: nothing is sampled.
    if (LostSkinnedRenderer())
        m_MeshState.Drop();
    // Data still held from an earlier BeginUpdate is kept; acquiring again would overwrite the
    // pointer and lose a reference that nobody could release.
    if (m_MeshState.mesh == nullptr || m_MeshState.sharedData != nullptr)
        return;
    m_MeshState.sharedData = m_MeshState.mesh->AcquireSharedMeshData();
    SkinnedMeshRenderer* skinned =
        type == kSkinnedMeshRenderer ? static_cast<SkinnedMeshRenderer*>(m_SkinnedMeshRenderer) : nullptr;
    if (skinned != nullptr)
    {
        // The pose relative to a root whose axes are x, -z and y.
        Matrix4x4f root;
        root.SetIdentity();
        root.Get(1, 1) = 0.0f;
        root.Get(2, 1) = -1.0f;
        root.Get(1, 2) = 1.0f;
        root.Get(2, 2) = 0.0f;
        m_MeshState.skinning = skinned->PrepareSkinningWithMatrix(root);
    }
}

void ShapeModule::EndUpdate()
{
    m_MeshState.ReleaseUpdateData();
}

// Reads a vertex as stored in the mesh and, when skinning data is present, moves it into the
// current pose by blending its bones' matrices. Needs sharedData, so it may run only between
// BeginUpdate and EndUpdate.
void ShapeModule::ReadVertex(uint32_t index, Vector3f& position, Vector3f& normal) const
{
    const VertexData& vertices = m_MeshState.sharedData->GetVertexData();
    position = ReadVector(vertices, kShaderChannelVertex, index);
    normal = ReadVector(vertices, kShaderChannelNormal, index);
    const SkinningJobData* skin = m_MeshState.skinning;
    // Without usable bone data the stored position and normal stand as they are.
    if (skin == nullptr || skin->boneCount <= 0 || skin->boneWeights == nullptr || index >= skin->vertexCount)
        return;
    // The defaults describe one bone of full weight, so the single-bone case below has only its
    // index to fill in. The element type behind boneWeights depends on bonesPerVertex, hence the
    // different casts.
    int32_t bones[4] = {0, 0, 0, 0};
    float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    int count = 1;
    if (skin->bonesPerVertex == 4)
    {
        const BoneInfluence& b = static_cast<const BoneInfluence*>(skin->boneWeights)[index];
        count = 4;
        for (int i = 0; i < 4; ++i)
            bones[i] = b.boneIndex[i], weights[i] = b.weight[i];
    }
    else if (skin->bonesPerVertex == 2)
    {
        const BoneInfluence2& b = static_cast<const BoneInfluence2*>(skin->boneWeights)[index];
        count = 2;
        for (int i = 0; i < 2; ++i)
            bones[i] = b.boneIndex[i], weights[i] = b.weight[i];
    }
    else
        bones[0] = static_cast<const int32_t*>(skin->boneWeights)[index];
    // Summed in separate variables because each bone transforms the unskinned values. With weights
    // 0.75 and 0.25, bones that move x to 2 and 6 give 0.75 * 2 + 0.25 * 6 = 3.
    Vector3f p(0.0f, 0.0f, 0.0f);
    Vector3f n(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < count; ++i)
    {
        const Matrix4x4f& m = skin->skinMatrices[bones[i]];
        p = p + m.MultiplyPoint3(position) * weights[i];
        n = n + m.MultiplyVector3(normal) * weights[i];
    }
    position = p;
    normal = n;
}

// Finds the first running sum not below a, so a triangle is hit in proportion to its area. With
// sums 3, 4 and 4, a = 3.5 finds index 1, and so does a = 4: the zero-area triangle behind it is
// passed over. A value beyond the last sum falls back to 0, the largest triangle.
size_t ShapeModule::FindTriangleByArea(float a) const
{
    const dynamic_array<float>& sums = m_MeshState.runningArea;
    const float* found = std::lower_bound(sums.begin(), sums.end(), a);
    return found != sums.end() ? static_cast<size_t>(found - sums.begin()) : 0;
}

// Must hold before SampleMesh is called: the sampling dereferences sharedData and takes a
// remainder by the triangle count without checking either.
bool ShapeModule::CanSampleMesh() const
{
    return m_MeshState.sharedData != nullptr && !m_MeshState.triangles.empty();
}

void ShapeModule::SampleMesh(Vector3f& position, Vector3f& normal, ColorRGBA32& particleColor)
{
    ColorRGBA32 color;
    SampleMeshPoint(position, normal, color);
    // A mesh without a normal channel yields a zero normal, so the offset then has no effect.
    position = position + normal * m_MeshNormalOffset;
    particleColor = ColorRGBA32(Modulate(particleColor.r, color.r), Modulate(particleColor.g, color.g),
                                Modulate(particleColor.b, color.b), Modulate(particleColor.a, color.a));
}

void ShapeModule::SampleMeshPoint(Vector3f& position, Vector3f& normal, ColorRGBA32& color)
{
    const dynamic_array<MeshTriangle>& triangles = m_MeshState.triangles;
    const VertexData& vertices = m_MeshState.sharedData->GetVertexData();
    const bool meshColors = m_UseMeshColors && HasColorChannel(vertices);
    if (placementMode == 0)
    {
        const uint32_t o = m_Random.Get();
        // Draws a triangle corner, ignoring area. With 4 triangles, 29 % 12 = 5 is corner 2 of
        // triangle 1. A vertex shared by several triangles is drawn more often.
        const uint32_t k = o % (3u * static_cast<uint32_t>(triangles.size()));
        const MeshTriangle& triangle = triangles[k / 3];
        const uint16_t v = triangle.indices[k % 3];
        ReadVertex(v, position, normal);
        color = meshColors ? ColorRGBA32(ReadColor(vertices, v)) : triangle.color;
        return;
    }
    // Subtracting from 1 turns a draw of 0 into the full area instead of 0, a value
    // FindTriangleByArea would give to the first triangle even if its area were zero.
    const float a = (1.0f - m_Random.GetFloat()) * m_MeshState.totalArea;
    const MeshTriangle& triangle = triangles[FindTriangleByArea(a)];
    float b1 = m_Random.GetFloat();
    float b2 = m_Random.GetFloat();
    // The two draws cover a square, of which half lies outside the triangle. Mirroring that half
    // back keeps the points evenly spread: 0.8 and 0.6 become 0.2 and 0.4, leaving 0.4 for b3.
    if (b1 + b2 > 1.0f)
    {
        b1 = 1.0f - b1;
        b2 = 1.0f - b2;
    }
    float b3 = 1.0f - b1 - b2;
    // Moves the point onto an edge by sharing one corner's weight equally between the other two,
    // so the weights still add up to 1. In case 0, weights 0.2, 0.4, 0.4 become 0.4, 0, 0.6.
    if (placementMode == 1)
    {
        switch (m_Random.Get() % 3u)
        {
        case 0: // between corners 0 and 2
            b1 += b2 * 0.5f;
            b3 += b2 * 0.5f;
            b2 = 0.0f;
            break;
        case 1: // between corners 1 and 2
            b2 += b1 * 0.5f;
            b3 += b1 * 0.5f;
            b1 = 0.0f;
            break;
        default: // between corners 0 and 1
            b1 += b3 * 0.5f;
            b2 += b3 * 0.5f;
            b3 = 0.0f;
            break;
        }
    }
    const uint16_t* c = triangle.indices;
    Vector3f p[3];
    Vector3f n[3];
    // The corners are skinned first and blended afterwards, so the point lies on the posed
    // triangle.
    for (int k = 0; k < 3; ++k)
        ReadVertex(c[k], p[k], n[k]);
    position = p[0] * b1 + p[1] * b2 + p[2] * b3;
    normal = n[0] * b1 + n[1] * b2 + n[2] * b3;
    if (meshColors)
        color = ColorRGBA32(ReadColor(vertices, c[0]) * b1 + ReadColor(vertices, c[1]) * b2 +
                            ReadColor(vertices, c[2]) * b3);
    else
        color = triangle.color;
}
