#pragma once

#include <cstdint>

#include "Runtime/Gfx/GfxDevice/DynamicVBO.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"

class GfxDevice;
class MeshVertexFormat;

// One vertex of immediate mode, written to the GPU as is.
struct ImmediateVertex
{
    float position[3];
    float normal[3];
    float color[4];
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateVertex) == 88, "immediate vertices are 22 floats");

// The state behind the device's immediate mode (ImmediateBegin, per-vertex
// attributes and ImmediateVertex, ImmediateEnd) and its builtin shapes.
// Vertices collect in batches of at most 768 in a DynamicVBO chunk, or in an
// own vertex buffer when the device's capabilities ask for it; a full batch
// is drawn and a new one opened (triangle strips continue with their last two
// vertices). Owner thread of the device only.
class ImmediateModeData
{
public:
    static constexpr uint32_t kMaxBatchVertices = 768;
    static constexpr uint32_t kVertexBufferSize = kMaxBatchVertices * sizeof(ImmediateVertex);
    static constexpr uint32_t kQuadIndexCount = 1152;
    // 1 / inradius of a regular dodecahedron of circumradius 1.
    static constexpr float kSphereScale = 1.258408f;

    explicit ImmediateModeData(GfxDevice& device);
    ~ImmediateModeData();
    ImmediateModeData(const ImmediateModeData&) = delete;
    ImmediateModeData& operator=(const ImmediateModeData&) = delete;

    // Deletes the own vertex buffer and the quad index buffer.
    void FreeResources();

    void Begin(GfxPrimitiveType topology, const VertexChannelBindings* bindings);
    void Vertex(float x, float y, float z);
    void Normal(float x, float y, float z);
    void Color(float r, float g, float b, float a);
    void TexCoordAll(float x, float y, float z);
    void TexCoord(int unit, float x, float y, float z);
    void End();
    void DrawShape(int shape, float x, float y, float z, float size);
    // Position and normal 0, colour (1, 1, 1, 1), texture coordinates 0.
    void ResetAttributes();

    bool IsOpen() const { return m_Write != nullptr; }
    bool UsesDynamicVBO() const { return m_UseDynamicVBO; }
    GfxPrimitiveType GetTopology() const { return m_Topology; }
    uint32_t GetVertexCount() const { return m_Count; }
    const ImmediateVertex& GetCurrentVertex() const { return m_Current; }
    const VertexChannelBindings& GetDefaultBindings() const { return m_DefaultBindings; }
    const MeshVertexFormat& GetVertexFormat() const { return *m_Format; }
    MeshVertexFormat& GetVertexFormat() { return *m_Format; }

private:
    void AcquireBatch();

    GfxDevice& m_Device;
    VertexChannelBindings m_Bindings;
    VertexChannelBindings m_DefaultBindings;
    MeshVertexFormat* m_Format = nullptr;
    VertexBuffer* m_VertexBuffer = nullptr;
    IndexBuffer* m_QuadIndexBuffer = nullptr;
    uint8_t* m_Write = nullptr;
    DynamicVBOChunkHandle m_Chunk;
    ImmediateVertex m_Current;
    ImmediateVertex m_Saved;
    GfxPrimitiveType m_Topology = kPrimitiveTriangles;
    uint32_t m_Count = 0;
    bool m_UseDynamicVBO = true;
};

// The 20 unit directions of the immediate sphere (four rings of five) and its
// 12 pentagonal faces in drawing order, each drawn as the triangles (a, b, c),
// (a, c, d), (a, d, e).
extern const float kImmediateSphereDirections[20][3];
extern const uint8_t kImmediateSphereFaces[12][5];
// The cube's 24 corner signs, four per face.
extern const int8_t kImmediateCubeCorners[24][3];
