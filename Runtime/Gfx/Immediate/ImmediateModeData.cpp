#include "Runtime/Gfx/Immediate/ImmediateModeData.h"

#include <cstddef>
#include <cstring>

#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

const float kImmediateSphereDirections[20][3] = {
    // Top ring.
    {0.607f, 0.0f, 0.795f},
    {0.188f, 0.577f, 0.795f},
    {-0.491f, 0.357f, 0.795f},
    {-0.491f, -0.357f, 0.795f},
    {0.188f, -0.577f, 0.795f},
    // Upper ring.
    {0.982f, 0.0f, 0.188f},
    {0.304f, 0.934f, 0.188f},
    {-0.795f, 0.577f, 0.188f},
    {-0.795f, -0.577f, 0.188f},
    {0.304f, -0.934f, 0.188f},
    // Lower ring.
    {0.795f, 0.577f, -0.188f},
    {-0.304f, 0.934f, -0.188f},
    {-0.982f, 0.0f, -0.188f},
    {-0.304f, -0.934f, -0.188f},
    {0.795f, -0.577f, -0.188f},
    // Bottom ring.
    {0.491f, 0.357f, -0.795f},
    {-0.188f, 0.577f, -0.795f},
    {-0.607f, 0.0f, -0.795f},
    {-0.188f, -0.577f, -0.795f},
    {0.491f, -0.357f, -0.795f},
};

namespace
{
enum : uint8_t
{
    T0 = 0,
    T1,
    T2,
    T3,
    T4,
    U0,
    U1,
    U2,
    U3,
    U4,
    L0,
    L1,
    L2,
    L3,
    L4,
    B0,
    B1,
    B2,
    B3,
    B4,
};

// Channel numbers: position, normal, colour, texture coordinates 0 to 3.
constexpr int kPositionChannel = 0;
constexpr int kNormalChannel = 1;
constexpr int kColorChannel = 2;
constexpr int kFirstTexCoordChannel = 3;

uint32_t PrimitiveCount(GfxPrimitiveType topology, uint32_t count)
{
    const int64_t n = count;
    int64_t primitives = 0;
    switch (topology)
    {
    case kPrimitiveTriangles:
        primitives = n / 3;
        break;
    case kPrimitiveTriangleStrip:
        primitives = n - 2;
        break;
    case kPrimitiveQuads:
        primitives = n / 4;
        break;
    case kPrimitiveLines:
        primitives = n / 2;
        break;
    case kPrimitiveLineStrip:
        primitives = n - 1;
        break;
    case kPrimitivePoints:
        primitives = n;
        break;
    }
    return primitives > 0 ? static_cast<uint32_t>(primitives) : 0;
}

VertexChannelsLayout ImmediateLayout()
{
    VertexChannelsLayout layout{};
    const uint8_t kFloat = static_cast<uint8_t>(ChannelFormat::Float32);
    layout.channels[kPositionChannel] = ChannelInfo{0, offsetof(ImmediateVertex, position), kFloat, 3};
    layout.channels[kNormalChannel] = ChannelInfo{0, offsetof(ImmediateVertex, normal), kFloat, 3};
    layout.channels[kColorChannel] = ChannelInfo{0, offsetof(ImmediateVertex, color), kFloat, 4};
    for (int unit = 0; unit < 4; ++unit)
        layout.channels[kFirstTexCoordChannel + unit] =
            ChannelInfo{0, static_cast<uint8_t>(offsetof(ImmediateVertex, texCoords) + unit * 12), kFloat, 3};
    return layout;
}
} // namespace

const uint8_t kImmediateSphereFaces[12][5] = {
    {T0, T1, T2, T3, T4}, {T0, U0, L0, U1, T1}, {T1, U1, L1, U2, T2}, {T2, U2, L2, U3, T3},
    {T3, U3, L3, U4, T4}, {T4, U4, L4, U0, T0}, {B0, B1, L1, U1, L0}, {B1, B2, L2, U2, L1},
    {B2, B3, L3, U3, L2}, {B3, B4, L4, U4, L3}, {B4, B0, L0, U0, L4}, {B0, B4, B3, B2, B1},
};

const int8_t kImmediateCubeCorners[24][3] = {
    {1, -1, -1},  {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1},  //
    {-1, -1, 1},  {1, -1, 1},   {1, 1, 1},   {-1, 1, 1},  //
    {-1, 1, -1},  {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1},  //
    {1, -1, -1},  {1, 1, -1},   {1, 1, 1},   {1, -1, 1},  //
    {-1, -1, -1}, {1, -1, -1},  {1, -1, 1},  {-1, -1, 1}, //
    {1, 1, -1},   {-1, 1, -1},  {-1, 1, 1},  {1, 1, 1},
};

ImmediateModeData::ImmediateModeData(GfxDevice& device) : m_Device(device)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    m_UseDynamicVBO = caps.alternateBuiltinLayout;
    if (caps.alternateVertexAttributeNumbers)
    {
        m_DefaultBindings.Bind(kPositionChannel, 12);
        m_DefaultBindings.Bind(kNormalChannel, 13);
        m_DefaultBindings.Bind(kColorChannel, 14);
        for (int unit = 0; unit < 4; ++unit)
            m_DefaultBindings.Bind(kFirstTexCoordChannel + unit, 15 + unit);
    }
    else
    {
        m_DefaultBindings.Bind(kPositionChannel, 0);
        m_DefaultBindings.Bind(kColorChannel, 1);
        m_DefaultBindings.Bind(kNormalChannel, 2);
        for (int unit = 0; unit < 4; ++unit)
            m_DefaultBindings.Bind(kFirstTexCoordChannel + unit, 4 + unit);
    }
    m_Format = ORVEX_NEW(MeshVertexFormat, kMemGfxDevice)(ImmediateLayout(), 0);
    ResetAttributes();
    m_Saved = m_Current;
}

ImmediateModeData::~ImmediateModeData()
{
    ORVEX_DELETE(m_Format, kMemGfxDevice);
}

void ImmediateModeData::FreeResources()
{
    if (m_VertexBuffer != nullptr)
        m_Device.DeleteBuffer(m_VertexBuffer);
    if (m_QuadIndexBuffer != nullptr)
        m_Device.DeleteBuffer(m_QuadIndexBuffer);
    m_VertexBuffer = nullptr;
    m_QuadIndexBuffer = nullptr;
}

void ImmediateModeData::ResetAttributes()
{
    std::memset(&m_Current, 0, sizeof(m_Current));
    for (float& channel : m_Current.color)
        channel = 1.0f;
}

void ImmediateModeData::AcquireBatch()
{
    if (m_UseDynamicVBO)
    {
        if (m_Device.GetDynamicVBO().GetChunk(sizeof(ImmediateVertex), kMaxBatchVertices, 0, m_Topology,
                                              m_Chunk))
            m_Write = static_cast<uint8_t*>(m_Chunk.vertexPointer);
        else
            m_Write = nullptr;
    }
    else
        m_Write = static_cast<uint8_t*>(m_Device.BeginBufferWrite(m_VertexBuffer, 0, 0));
}

void ImmediateModeData::Begin(GfxPrimitiveType topology, const VertexChannelBindings* bindings)
{
    if (m_Write != nullptr)
        return;
    if (!m_UseDynamicVBO && m_VertexBuffer == nullptr)
    {
        m_VertexBuffer = m_Device.CreateVertexBuffer();
        if (m_VertexBuffer != nullptr)
            m_Device.UpdateBuffer(m_VertexBuffer, 1, 1, kVertexBufferSize, nullptr, 0);
    }
    m_Bindings = bindings != nullptr ? *bindings : m_DefaultBindings;
    m_Topology = topology;
    m_Count = 0;
    AcquireBatch();
    ResetAttributes();
}

void ImmediateModeData::Vertex(float x, float y, float z)
{
    if (m_Write == nullptr)
        return;
    m_Current.position[0] = x;
    m_Current.position[1] = y;
    m_Current.position[2] = z;
    std::memcpy(m_Write, &m_Current, sizeof(ImmediateVertex));
    m_Write += sizeof(ImmediateVertex);
    ++m_Count;
    if (m_Count == kMaxBatchVertices - 1 && m_Topology == kPrimitiveTriangleStrip)
        m_Saved = m_Current;
    if (m_Count < kMaxBatchVertices)
        return;
    // A full batch: draw it and go on in a new one; a strip carries its last
    // two vertices over so that no triangle is lost.
    const GfxPrimitiveType topology = m_Topology;
    End();
    m_Topology = topology;
    AcquireBatch();
    if (m_Write != nullptr && topology == kPrimitiveTriangleStrip)
    {
        std::memcpy(m_Write, &m_Saved, sizeof(ImmediateVertex));
        std::memcpy(m_Write + sizeof(ImmediateVertex), &m_Current, sizeof(ImmediateVertex));
        m_Write += 2 * sizeof(ImmediateVertex);
        m_Count = 2;
    }
}

void ImmediateModeData::Normal(float x, float y, float z)
{
    m_Current.normal[0] = x;
    m_Current.normal[1] = y;
    m_Current.normal[2] = z;
}

void ImmediateModeData::Color(float r, float g, float b, float a)
{
    m_Current.color[0] = r;
    m_Current.color[1] = g;
    m_Current.color[2] = b;
    m_Current.color[3] = a;
}

void ImmediateModeData::TexCoordAll(float x, float y, float z)
{
    for (float* coord : m_Current.texCoords)
    {
        coord[0] = x;
        coord[1] = y;
        coord[2] = z;
    }
}

void ImmediateModeData::TexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit > 3)
        return;
    m_Current.texCoords[unit][0] = x;
    m_Current.texCoords[unit][1] = y;
    m_Current.texCoords[unit][2] = z;
}

void ImmediateModeData::End()
{
    if (m_Write == nullptr)
        return;
    const uint32_t primitives = PrimitiveCount(m_Topology, m_Count);
    VertexDeclaration* declaration = m_Format->GetVertexDeclaration(m_Device, m_Bindings.sourceMask, nullptr);
    if (m_UseDynamicVBO)
    {
        DynamicVBO& vbo = m_Device.GetDynamicVBO();
        vbo.ReleaseChunk(m_Chunk, m_Count, 0);
        if (primitives > 0)
            vbo.DrawChunk(m_Chunk, m_Bindings, m_Format->GetAvailableChannels(), declaration, nullptr);
        m_Chunk = DynamicVBOChunkHandle();
    }
    else
    {
        m_Device.EndBufferWrite(m_VertexBuffer, size_t(m_Count) * sizeof(ImmediateVertex));
        if (primitives > 0)
        {
            IndexBuffer* indexBuffer = nullptr;
            DrawBuffersRange range{m_Topology, 0, 0, 0, 0, static_cast<int32_t>(m_Count), 0};
            if (m_Topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuads)
            {
                if (m_QuadIndexBuffer == nullptr)
                {
                    m_QuadIndexBuffer = m_Device.CreateIndexBuffer();
                    if (m_QuadIndexBuffer != nullptr)
                    {
                        uint16_t indices[kQuadIndexCount];
                        for (uint32_t quad = 0; quad < kQuadIndexCount / 6; ++quad)
                        {
                            const uint16_t e = static_cast<uint16_t>(quad * 4);
                            const uint16_t six[6] = {uint16_t(e + 1), uint16_t(e + 2), e,
                                                     uint16_t(e + 2), uint16_t(e + 3), e};
                            std::memcpy(indices + quad * 6, six, sizeof(six));
                        }
                        m_Device.UpdateBuffer(m_QuadIndexBuffer, 0, 1, sizeof(indices), indices, 0);
                    }
                }
                indexBuffer = m_QuadIndexBuffer;
                range.topology = kPrimitiveTriangles;
                range.indexCount = static_cast<int32_t>(m_Count / 4 * 6);
            }
            const VertexStreamSource stream{m_VertexBuffer, sizeof(ImmediateVertex)};
            m_Device.DrawBuffers(indexBuffer, &stream, 1, &range, 1, declaration, m_Bindings);
        }
    }
    m_Write = nullptr;
    m_Count = 0;
}

void ImmediateModeData::DrawShape(int shape, float x, float y, float z, float size)
{
    if (shape == 0)
    {
        Begin(kPrimitiveQuads, nullptr);
        Normal(0.0f, 0.0f, 0.0f);
        for (const int8_t* corner : kImmediateCubeCorners)
            Vertex(x + corner[0] * size, y + corner[1] * size, z + corner[2] * size);
        End();
    }
    else if (shape == 1)
    {
        Begin(kPrimitiveTriangles, nullptr);
        Normal(0.0f, 0.0f, 0.0f);
        const float scale = size * kSphereScale;
        auto emit = [&](uint8_t direction)
        {
            const float* d = kImmediateSphereDirections[direction];
            Vertex(x + scale * d[0], y + scale * d[1], z + scale * d[2]);
        };
        for (const uint8_t* face : kImmediateSphereFaces)
        {
            for (int triangle = 0; triangle < 3; ++triangle)
            {
                emit(face[0]);
                emit(face[triangle + 1]);
                emit(face[triangle + 2]);
            }
        }
        End();
    }
    else
        ReportLogMessage("Unknown ImmediateShape", 0, "", 0, 0x8011, 0);
}
