// Mesh particles (render mode 4): every particle drawn as a moved, turned,
// scaled and tinted copy of one of the renderer's meshes.
#include "Runtime/Particles/ParticleMeshGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Gfx/VertexData/SharedMeshData.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleBillboards.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

namespace
{
// Added to the particle's seed with unsigned wrap-around. The plan and the writer both draw
// through ChooseMesh, so they agree on every particle's mesh without storing the choice.
constexpr uint32_t kMeshChoiceSalt = static_cast<uint32_t>(-1135456673);
// These two values are ORed straight into the channel mask, so they are channel bits: 130 is 128 +
// 2, the normal bit plus the tangent bit.
constexpr uint32_t kNormalsAndTangents = 130;
constexpr uint32_t kNormalsOnly = 2;

// A float channel of at least `minimum` components, or none.
bool HasFloatChannel(const VertexData& vertices, int channel, int minimum)
{
    if (!vertices.HasChannel(channel) || vertices.GetDataPtr() == nullptr)
        return false;
    const ChannelInfo& info = vertices.GetChannel(channel);
    return info.GetFormat() == ChannelFormat::Float32 && info.dimension >= minimum;
}

// The batch rule shared by the plan and the writer: a particle whose mesh
// does not fit the current batch starts the next; eight batches at most.
struct BatchCutter
{
    // Filled as batches close. The counters below run over the whole plan and are not reset at a
    // cut; only batchStart moves.
    MeshParticleBatchTable& table;
    int32_t batchStart = 0;
    int32_t vertices = 0;
    int32_t indices = 0;
    int batch = 0;

    // False when the particle starts a ninth batch: it and those after it
    // are not drawn.
    bool Fits(int32_t particle, int32_t meshVertices)
    {
        // Strictly less, so a batch ends at 32767 vertices or fewer. With meshes of 10000 vertices
        // three fit (30000); the fourth would make 40000 and starts the next batch.
        if (vertices + meshVertices < batchStart + kMeshParticleBatchVertices)
            return true;
        // Closing comes before batchStart moves, and the particle itself is not counted yet, so it
        // belongs to the new batch. It is not measured again there: a mesh of 32768 vertices or
        // more is accepted and has the batch to itself.
        End(particle);
        batchStart = vertices;
        return batch < kMaxMeshParticleBatches;
    }
    void End(int32_t particle)
    {
        // The ends are exclusive and cumulative over all batches: a batch's own size is its end
        // minus the end before it. Must not be called once eight batches are closed, as the arrays
        // hold no ninth entry.
        table.m_BatchEndParticle[batch] = particle;
        table.m_BatchEndVertex[batch] = vertices;
        table.m_BatchEndIndex[batch] = indices;
        ++batch;
        table.m_BatchCount = static_cast<uint16_t>(batch);
    }
};

void WarnTooManyVertices()
{
    WarningString("Mesh particle system has too many vertices - some particles will be ignored");
}

// Strided reads of one input channel; a missing channel reads a constant
// with stride 0.
struct InputChannel
{
    const uint8_t* data;
    uint32_t stride;
    // Components the mesh has per vertex. 0 stands for a missing float channel, so the texcoord
    // loop copies nothing from it; missing colours are told by stride 0 instead.
    int dimension;

    const float* At(uint32_t v) const
    {
        return reinterpret_cast<const float*>(data + static_cast<size_t>(stride) * v);
    }
};

// Four entries, because the tangent read takes four components even when the channel is missing.
const float kZeros[4] = {0.0f, 0.0f, 0.0f, 0.0f};
const uint8_t kWhite[4] = {255, 255, 255, 255};

// The result points into the mesh's vertex data, or at kZeros, and owns nothing: the mesh data
// must outlive it.
InputChannel FloatInput(const VertexData& vertices, int channel, int minimum)
{
    if (!HasFloatChannel(vertices, channel, minimum))
        return {reinterpret_cast<const uint8_t*>(kZeros), 0, 0};
    const StrideIterator it = vertices.MakeStrideIterator(channel);
    return {it.data, it.stride, vertices.GetChannel(channel).dimension};
}

// Colours are used only as four 8-bit normalized components; a mesh with any other colour format
// is treated as white.
InputChannel ColorInput(const VertexData& vertices)
{
    if (vertices.HasChannel(kShaderChannelColor) && vertices.GetDataPtr() != nullptr)
    {
        const ChannelInfo& info = vertices.GetChannel(kShaderChannelColor);
        if (info.GetFormat() == ChannelFormat::UNorm8 && info.dimension == 4)
        {
            const StrideIterator it = vertices.MakeStrideIterator(kShaderChannelColor);
            return {it.data, it.stride, 4};
        }
    }
    return {kWhite, 0, 4};
}

struct ParticleFrame
{
    // Mesh space to particle space: the rotation matrix with its three axis columns multiplied by
    // the particle's scale, so scaling happens before turning.
    Matrix4x4f m;
    // The same transform before scaling. Only its axis columns are read, for normals and tangents,
    // which therefore keep the length they have in the mesh.
    Matrix4x4f rotation;
    Vector3f pivot;
    ColorRGBA32 color;
    // Sheet frame: column, row and blend; used with sheet frames only.
    float column;
    float row;
    float blend;
};

inline void StoreFloat(uint8_t* out, float value)
{
    std::memcpy(out, &value, sizeof(value));
}

// Four floats in one register: a matrix column, or a transformed vector.
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 Column(const Matrix4x4f& m, int column)
{
    return Float4{m.Get(0, column), m.Get(1, column), m.Get(2, column), 0.0f};
}

inline void StoreFloat3(uint8_t* out, Float4 value)
{
    // Copies 12 bytes, not 16: the fourth lane would overwrite the channel that follows in the
    // vertex.
    std::memcpy(out, &value, 3 * sizeof(float));
}

// The output bytes may alias anything, so every value the loop reads is
// taken into a local first.
template <uint32_t NormalTangentMask, bool Sheet>
void WriteMeshVertices(const MeshParticleBatchTable& table, const VertexData& vertices, uint32_t vertexCount,
                       const ParticleFrame& frame, const ParticleRenderData& data, uint8_t* out)
{
    // A missing channel yields a valid pointer to zeros, so the vertex loop needs no null checks.
    const InputChannel position = FloatInput(vertices, kShaderChannelVertex, 3);
    const InputChannel normal = FloatInput(vertices, kShaderChannelNormal, 3);
    const InputChannel tangent = FloatInput(vertices, kShaderChannelTangent, 4);
    const InputChannel color = ColorInput(vertices);
    const int texCoords = table.m_TexCoordCount;
    // Room for the four texcoord channels the plan looks at; entries from texCoords on stay unset
    // and are not read.
    InputChannel uv[4];
    uint32_t uvOffset[4] = {};
    int uvIn[4] = {};
    int uvOut[4] = {};
    for (int k = 0; k < texCoords; ++k)
    {
        uv[k] = FloatInput(vertices, kShaderChannelTexCoord0 + k, 1);
        uvOffset[k] = table.m_Channels[kShaderChannelTexCoord0 + k].offset;
        uvOut[k] = table.m_OutTexCoordDims[k];
        // The output dimension is the largest among the meshes, so this mesh may have fewer
        // components, or none. Only those it has are copied; the rest are written as 0.
        uvIn[k] = std::min(uv[k].dimension, uvOut[k]);
    }
    const uint32_t normalOffset = table.m_Channels[kShaderChannelNormal].offset;
    const uint32_t tangentOffset = table.m_Channels[kShaderChannelTangent].offset;
    const uint32_t colorOffset = table.m_Channels[kShaderChannelColor].offset;
    const uint32_t stride = table.m_VertexStride;
    const Float4 m0 = Column(frame.m, 0);
    const Float4 m1 = Column(frame.m, 1);
    const Float4 m2 = Column(frame.m, 2);
    // The pivot, added to every vertex before the matrix, folds into its translation.
    const Float4 m3 = Column(frame.m, 3) + m0 * frame.pivot.x + m1 * frame.pivot.y + m2 * frame.pivot.z;
    const Float4 r0 = Column(frame.rotation, 0);
    const Float4 r1 = Column(frame.rotation, 1);
    const Float4 r2 = Column(frame.rotation, 2);
    // Widened to 32 bits for the tint below. The memcpy of a tinted colour relies on r, g, b, a
    // being stored in this order.
    const uint32_t c0 = frame.color.r;
    const uint32_t c1 = frame.color.g;
    const uint32_t c2 = frame.color.b;
    const uint32_t c3 = frame.color.a;
    // A mesh without colours is white: (c x 256) >> 8 leaves the particle's colour.
    const float invX = data.m_InvTilesX;
    const float invY = data.m_InvTilesY;
    const float column = frame.column;
    // Row 0 is the top of the sheet, while v grows upwards. With m_InvTilesY 0.25, row 1 gives
    // 0.75 - 0.25 = 0.5, so that tile covers v from 0.5 to 0.75.
    const float vBase = (1.0f - invY) - frame.row * invY;
    const float blend = frame.blend;
    const bool plainUV = texCoords == 1 && uvIn[0] == 2 && uvOut[0] == 2;
    for (uint32_t v = 0; v < vertexCount; ++v, out += stride)
    {
        const float* p = position.At(v);
        // Written at the start of the vertex without looking up an offset: the layout must keep
        // the position as its first channel.
        StoreFloat3(out, m0 * p[0] + m1 * p[1] + m2 * p[2] + m3);
        if constexpr (NormalTangentMask != 0)
        {
            const float* n = normal.At(v);
            StoreFloat3(out + normalOffset, r0 * n[0] + r1 * n[1] + r2 * n[2]);
        }
        if constexpr (NormalTangentMask == kNormalsAndTangents)
        {
            const float* t = tangent.At(v);
            StoreFloat3(out + tangentOffset, r0 * t[0] + r1 * t[1] + r2 * t[2]);
            // The fourth tangent component is a sign for the bitangent, not a direction, so it is
            // copied without being turned.
            StoreFloat(out + tangentOffset + 12, t[3]);
        }
        // Stride 0 means the mesh has no usable colours. Tinting with white would give the same
        // bytes, so the particle's colour is copied directly.
        if (color.stride == 0)
            std::memcpy(out + colorOffset, &frame.color, sizeof(frame.color));
        else
        {
            const uint8_t* meshColor = color.data + static_cast<size_t>(color.stride) * v;
            // Adding 1 makes 255 a factor of exactly one: 200 x 256 >> 8 is 200. A mesh value of
            // 127 gives 200 x 128 >> 8 = 100, and 0 gives 200 x 1 >> 8 = 0.
            const uint8_t tinted[4] = {static_cast<uint8_t>((c0 * (meshColor[0] + 1u)) >> 8),
                                       static_cast<uint8_t>((c1 * (meshColor[1] + 1u)) >> 8),
                                       static_cast<uint8_t>((c2 * (meshColor[2] + 1u)) >> 8),
                                       static_cast<uint8_t>((c3 * (meshColor[3] + 1u)) >> 8)};
            std::memcpy(out + colorOffset, tinted, sizeof(tinted));
        }
        if (!Sheet && plainUV)
        {
            // The common layout: one channel of two components in and out.
            std::memcpy(out + uvOffset[0], uv[0].At(v), 2 * sizeof(float));
            continue;
        }
        for (int k = 0; k < texCoords; ++k)
        {
            // Starts at zero so that components the mesh lacks have a defined value when the
            // output is wider.
            float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            const float* in = uv[k].At(v);
            for (int d = 0; d < uvIn[k]; ++d)
                value[d] = in[d];
            if constexpr (Sheet)
            {
                // Moves the mesh's 0 to 1 range into the tile: with m_InvTilesX 0.25 and column 2,
                // u runs from 0.5 to 0.75.
                value[0] = (value[0] + column) * invX;
                value[1] = value[1] * invY + vBase;
                // Tests the mesh's own dimension, not the output's. A mesh with two components
                // beside one with three keeps 0 here, although the third component is written for
                // both.
                if (uv[k].dimension >= 3)
                    value[2] = blend;
            }
            uint8_t* target = out + uvOffset[k];
            for (int d = 0; d < uvOut[k]; ++d)
                StoreFloat(target + 4 * d, value[d]);
        }
    }
}

using VertexWriter = void (*)(const MeshParticleBatchTable&, const VertexData&, uint32_t,
                              const ParticleFrame&, const ParticleRenderData&, uint8_t*);

// Mask and sheet use are template arguments, so they are decided once per call of
// WriteMeshParticles rather than per vertex. An unknown mask gives null, which the caller must
// check.
VertexWriter ChooseWriter(int32_t mask, bool sheet)
{
    switch (mask)
    {
    case kNormalsAndTangents:
        return sheet ? &WriteMeshVertices<kNormalsAndTangents, true>
                     : &WriteMeshVertices<kNormalsAndTangents, false>;
    case kNormalsOnly:
        return sheet ? &WriteMeshVertices<kNormalsOnly, true> : &WriteMeshVertices<kNormalsOnly, false>;
    case 0:
        return sheet ? &WriteMeshVertices<0, true> : &WriteMeshVertices<0, false>;
    default:
        return nullptr;
    }
}

// With 3D rotation the three angles are combined by EulerToQuaternion; otherwise m_Rotation is one
// angle in radians about the particle's axis.
Quaternionf ParticleRotation(const ParticleArrays& particles, size_t i)
{
    if (particles.m_Uses3DRotation)
        return EulerToQuaternion(
            Vector3f(particles.m_RotationX[i], particles.m_RotationY[i], particles.m_Rotation[i]), kOrderZXY);
    Vector3f axis =
        particles.m_UsesAxisOfRotation ? particles.m_AxisOfRotation[i] : Vector3f(0.0f, 0.0f, 0.0f);
    const float length = Magnitude(axis);
    // An axis too short to normalize, including the zero one used when particles have no axis of
    // their own, becomes the y axis; dividing by its length could give infinities or NaN.
    axis = length > 1e-5f ? axis / length : Vector3f(0.0f, 1.0f, 0.0f);
    // A quaternion holds the half angle: a rotation of pi about y gives sine 1 and cosine 0, that
    // is (0, 1, 0, 0).
    const float half = particles.m_Rotation[i] * 0.5f;
    const float s = std::sin(half);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}
// The transform, colour and sheet frame of particle i's mesh copy.
ParticleFrame FrameOf(const ParticleRenderData& data, const ParticleRenderSettings& settings,
                      const ParticleArrays& particles, const ParticleRenderArrays& arrays, size_t i)
{
    ParticleFrame frame;
    const Quaternionf q = ParticleRotation(particles, i);
    frame.rotation.SetTR(particles.m_Position[i], q);
    // Copied before the scale goes in, so frame.rotation stays unscaled. The loop below leaves the
    // translation column alone, so the particle's position is not scaled.
    frame.m = frame.rotation;
    const float size = arrays.m_Sizes[i];
    const float scale[3] = {size * data.m_EmitterScale.x, size * data.m_EmitterScale.y,
                            size * data.m_EmitterScale.z};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            frame.m.Get(row, column) *= scale[column];
    frame.pivot = Vector3f(settings.m_Pivot.x * size, -settings.m_Pivot.z * size, settings.m_Pivot.y * size);
    frame.color = arrays.m_Colors[i];
    frame.column = frame.row = frame.blend = 0.0f;
    // Must remain the same test as the one WriteMeshParticles uses to pick the sheet writer:
    // otherwise that writer would map every particle to column 0, row 0.
    if ((data.m_SheetTilesY & kSheetFramesPresent) != 0 && arrays.m_SheetFrames != nullptr)
    {
        const int32_t tilesX = data.m_SheetTilesX;
        // With 4 tiles across, m_SheetFrameCount 16 and a stored 0.35, f is 5.6: frame 5, so row
        // 1, column 1 and blend 0.6.
        const float f = arrays.m_SheetFrames[i] * data.m_SheetFrameCount;
        const int32_t n = static_cast<int32_t>(f);
        // Without the check a tile count of 0 would divide by zero; the row is then 0 and the
        // column is the frame number itself.
        const int32_t row = tilesX != 0 ? n / tilesX : 0;
        frame.row = static_cast<float>(row);
        frame.column = static_cast<float>(n - row * tilesX);
        frame.blend = f - static_cast<float>(n);
    }
    return frame;
}
} // namespace

// Splits 0 to 1 into equal slices, one per mesh. The result depends on the seed and the count
// alone, which is what lets the job repeat the plan's choice even after particles are reordered.
int ChooseMesh(uint32_t seed, int meshCount)
{
    if (meshCount <= 1)
        return 0;
    const float r = Random01(seed + kMeshChoiceSalt);
    const float count = static_cast<float>(meshCount);
    // Both ends are inclusive and the first match wins, so a draw exactly on a border goes to the
    // lower mesh. With 3 meshes, 0.5 lies between 0.333 and 0.667 and picks mesh 1.
    for (int k = 0; k < meshCount; ++k)
        if (static_cast<float>(k) / count <= r && r <= static_cast<float>(k + 1) / count)
            return k;
    // Reached only if no slice holds the draw; 0 is still a valid mesh.
    return 0;
}

void PrepareMeshBatches(const ParticleSystemRenderer& renderer, MeshParticleBatchTable& table,
                        const ParticleArrays& particles)
{
    // This overwrites any mesh references without releasing them, so a table that was used before
    // must go through ReleaseMeshBatches first.
    table = MeshParticleBatchTable();
    bool normals = true;
    bool tangents = true;
    int highestTexCoord = -1;
    int32_t vertexCounts[kMaxMeshParticleMeshes] = {};
    int32_t indexCounts[kMaxMeshParticleMeshes] = {};
    for (int slot = 0; slot < kMaxMeshParticleMeshes; ++slot)
    {
        Mesh* mesh = renderer.GetCachedMesh(slot);
        // Stops at the first empty slot instead of skipping it: ChooseMesh numbers the meshes
        // without gaps, so entries 0 to m_MeshCount - 1 must all be filled. A mesh in a later slot
        // is not used.
        if (mesh == nullptr)
            break;
        const VertexData& vertices = mesh->GetSharedMeshData().GetVertexData();
        // Checked before the reference is acquired, so a rejected mesh leaves nothing to release.
        if (vertices.GetVertexCount() == 0 || !HasFloatChannel(vertices, kShaderChannelVertex, 3))
            break;
        MeshParticleMesh& entry = table.m_Meshes[slot];
        // Keeps the vertex data alive for the job. The index pointer taken below has no such
        // reference: the renderer's triangle array must stay unchanged until the job has finished.
        entry.m_SharedData = mesh->AcquireSharedMeshData();
        const dynamic_array<uint16_t>& triangles = renderer.GetMeshTriangles(slot);
        entry.m_IndexCount = static_cast<int32_t>(triangles.size());
        entry.m_Indices = triangles.data();
        for (int k = 0; k < 4; ++k)
        {
            const int channel = kShaderChannelTexCoord0 + k;
            // 0 records a channel that is missing or not Float32; FloatInput reads such a channel
            // as absent too.
            entry.m_TexCoordDims[k] = HasFloatChannel(vertices, channel, 1)
                                          ? static_cast<uint8_t>(vertices.GetChannel(channel).dimension)
                                          : 0;
            if (entry.m_TexCoordDims[k] != 0)
                highestTexCoord = std::max(highestTexCoord, k);
        }
        normals = normals && HasFloatChannel(vertices, kShaderChannelNormal, 3);
        tangents = tangents && HasFloatChannel(vertices, kShaderChannelTangent, 4);
        vertexCounts[slot] = static_cast<int32_t>(vertices.GetVertexCount());
        indexCounts[slot] = entry.m_IndexCount;
        table.m_MaxMeshVertices = std::max(table.m_MaxMeshVertices, vertexCounts[slot]);
        ++table.m_MeshCount;
    }
    if (table.m_MeshCount == 0)
        return;
    // Counts up to the highest channel in use, gaps included: meshes with only channels 0 and 2
    // give 3, and channel 1 is written as zeros. With no texcoords at all, -1 + 1 gives 0.
    table.m_TexCoordCount = static_cast<uint16_t>(highestTexCoord + 1);
    for (int k = 0; k < table.m_TexCoordCount; ++k)
    {
        // At least two components, widened to the largest any mesh has, since all meshes share one
        // vertex layout. Dimensions 2 and 4 give 4.
        uint8_t dimension = 2;
        for (int m = 0; m < table.m_MeshCount; ++m)
            dimension = std::max(dimension, table.m_Meshes[m].m_TexCoordDims[k]);
        table.m_OutTexCoordDims[k] = dimension;
    }

    // Normals (and tangents) only when every mesh has them.
    table.m_NormalTangentMask = normals ? (tangents ? kNormalsAndTangents : kNormalsOnly) : 0;
    // The middle term sets one bit per texcoord channel, starting at bit 3: for two channels (8 <<
    // 2) - 8 = 24, which is bits 3 and 4; for none it is 0.
    table.m_ChannelMask = static_cast<uint32_t>(table.m_NormalTangentMask) |
                          ((8u << table.m_TexCoordCount) - 8u) | kShaderChannelMaskVertex |
                          kShaderChannelMaskColor;
    ChannelFormatList formats;
    const ChannelFormatList::Entry defaults[kShaderChannelCount] = {{0, 3}, {0, 3}, {2, 4}, {0, 2},
                                                                    {0, 2}, {0, 2}, {0, 2}, {0, 4}};
    // The defaults are in channel order; the loop below then replaces the texcoord dimensions with
    // those chosen above, which must happen before the stride and offsets are built.
    std::memcpy(formats.entries, defaults, sizeof(defaults));
    for (int k = 0; k < table.m_TexCoordCount; ++k)
        formats.entries[kShaderChannelTexCoord0 + k].dimension = table.m_OutTexCoordDims[k];
    table.m_VertexStride =
        static_cast<uint16_t>(BuildSingleStreamChannelInfo(table.m_ChannelMask, formats, table.m_Channels));

    // A sort in the job reorders the particles after this plan: with meshes
    // of one size the cut is the same for every order, else each particle
    // takes a slot of the largest mesh.
    const bool reorders =
        renderer.m_SortMode >= kSortByDistance && renderer.m_SortMode <= kSortYoungestInFront;
    bool uniform = true;
    int32_t maxIndices = 0;
    for (int m = 0; m < table.m_MeshCount; ++m)
    {
        // Index counts must match as well as vertex counts, because the table stores an end for
        // both.
        uniform = uniform && vertexCounts[m] == vertexCounts[0] && indexCounts[m] == indexCounts[0];
        maxIndices = std::max(maxIndices, indexCounts[m]);
    }
    table.m_FixedSlots = reorders && !uniform;
    BatchCutter cutter{table};
    const size_t count = particles.array_size();
    for (size_t i = 0; i < count; ++i)
    {
        const int k = ChooseMesh(particles.m_RandomSeed[i], table.m_MeshCount);
        // With fixed slots, meshes of 24 and 100 vertices both reserve 100, so ten particles take
        // 1000 in any order. The writer still packs the real meshes closely and fills the
        // remainder.
        const int32_t slotVertices = table.m_FixedSlots ? table.m_MaxMeshVertices : vertexCounts[k];
        if (!cutter.Fits(static_cast<int32_t>(i), slotVertices))
        {
            WarnTooManyVertices();
            // Fits has already closed the eighth batch, so the plan is complete up to this
            // particle; calling End again would write past the arrays.
            return;
        }
        cutter.vertices += slotVertices;
        // The largest index count is taken separately, since it may belong to a different mesh
        // from the one with most vertices.
        cutter.indices += table.m_FixedSlots ? maxIndices : indexCounts[k];
    }
    // Closes the batch still open. Without particles this leaves one empty batch.
    cutter.End(static_cast<int32_t>(count));
}

void ReleaseMeshBatches(MeshParticleBatchTable& table)
{
    // Goes over all slots, as unused ones hold null. Clearing the pointer makes a second call do
    // nothing.
    for (MeshParticleMesh& mesh : table.m_Meshes)
    {
        if (mesh.m_SharedData != nullptr)
            mesh.m_SharedData->Release(kMemVertexData);
        mesh.m_SharedData = nullptr;
    }
}

// Walks the plan batch by batch, choosing each particle's mesh again from its seed. The table must
// come from PrepareMeshBatches and still hold its mesh references.
void WriteMeshParticles(const ParticleRenderData& data, const ParticleRenderSettings& settings,
                        const ParticleArrays& particles, const ParticleRenderArrays& arrays,
                        const MeshParticleBatchTable& table, uint8_t* vertices, int32_t vertexCapacity,
                        uint16_t* indices, int32_t indexCapacity)
{
    if (table.m_MeshCount == 0 || table.m_BatchCount == 0)
        return;
    const VertexWriter writer =
        ChooseWriter(table.m_NormalTangentMask,
                     (data.m_SheetTilesY & kSheetFramesPresent) != 0 && arrays.m_SheetFrames != nullptr);
    // Returning here leaves both output buffers unwritten.
    if (writer == nullptr)
    {
        ErrorString("Invalid normalTangentMask");
        return;
    }
    // The smaller count, so neither the particle arrays nor the render arrays are read past their
    // end.
    const size_t count = std::min(particles.array_size(), arrays.m_Count);
    const size_t stride = table.m_VertexStride;
    int32_t batchVertexStart = 0;
    int32_t batchIndexStart = 0;
    // Not reset per batch: each batch goes on from the particle at which the one before it ended.
    size_t i = 0;
    for (int b = 0; b < table.m_BatchCount; ++b)
    {
        // The plan's batch, bounded by the space the job was given.
        const int32_t vertexEnd = std::min(table.m_BatchEndVertex[b], vertexCapacity);
        const int32_t indexEnd = std::min(table.m_BatchEndIndex[b], indexCapacity);
        const size_t particleEnd = std::min(static_cast<size_t>(table.m_BatchEndParticle[b]), count);
        int32_t v = batchVertexStart;
        int32_t x = batchIndexStart;
        for (; i < particleEnd; ++i)
        {
            const MeshParticleMesh& mesh =
                table.m_Meshes[ChooseMesh(particles.m_RandomSeed[i], table.m_MeshCount)];
            const VertexData& meshVertices = mesh.m_SharedData->GetVertexData();
            const int32_t meshVertexCount = static_cast<int32_t>(meshVertices.GetVertexCount());
            // Skips just this particle and leaves v and x as they are, so a later, smaller mesh
            // can still use the space.
            if (v + meshVertexCount > vertexEnd || x + mesh.m_IndexCount > indexEnd)
                continue;
            writer(table, meshVertices, static_cast<uint32_t>(meshVertexCount),
                   FrameOf(data, settings, particles, arrays, i), data,
                   vertices + static_cast<size_t>(v) * stride);
            // Relative to the batch, not the buffer. The second copy of a 24-vertex mesh has base
            // 24, so its index 5 becomes 29. It fits 16 bits because a mesh too large for the
            // usual limit is alone in its batch, with base 0.
            const uint16_t base = static_cast<uint16_t>(v - batchVertexStart);
            for (int32_t k = 0; k < mesh.m_IndexCount; ++k)
                indices[x + k] = static_cast<uint16_t>(mesh.m_Indices[k] + base);
            v += meshVertexCount;
            x += mesh.m_IndexCount;
        }
        // What the batch leaves: zero vertices, and triangles on its first vertex.
        if (vertexEnd > v)
            std::memset(vertices + static_cast<size_t>(v) * stride, 0,
                        static_cast<size_t>(vertexEnd - v) * stride);
        if (indexEnd > x)
            std::fill(indices + x, indices + indexEnd, static_cast<uint16_t>(0));
        // The next batch starts at the planned end, not where writing stopped, so it stays where
        // the table says even if particles were skipped. Once the capacity is reached, later
        // batches have no room and stay empty.
        batchVertexStart = std::max(batchVertexStart, vertexEnd);
        batchIndexStart = std::max(batchIndexStart, indexEnd);
    }
}
