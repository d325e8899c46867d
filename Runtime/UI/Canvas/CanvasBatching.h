#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Gfx/GeometryJobs/GeometryJobTable.h"
#include "Runtime/Gfx/VertexData/VertexData.h"
#include "Runtime/UI/Canvas/CanvasBatchTypes.h"

class ShaderPropertySheet;

namespace UI
{
// The most vertices of one sub-batch: its 16-bit indices are relative to its base vertex.
constexpr uint32_t kMaxCanvasSubBatchVertices = 65535;
// The side of the depth grid's square cells, in root canvas units.
constexpr float kCanvasDepthCellSize = 120.0f;
// Elements per block of the instruction job.
constexpr int kCanvasInstructionBlock = 1024;

// One drawn sub-mesh of a render element, built by the instruction job.
struct CanvasDrawInstruction
{
    int32_t materialID = 0;
    int32_t textureID = 0;
    SharedMeshData* meshData = nullptr;
    SubMesh subMesh;
    int32_t index = 0;
    Matrix4x4f matrix;
    Vector4f rectA;
    Vector4f rectB;
    MinMaxAABB canvasBounds;
    Vector4f color;
    float inheritedAlpha = 1.0f;
    Vector4f clipRect;
    uint8_t alphaOnlyTexture = 0;
    uint8_t rectClipping = 0;
    uint8_t placeholder = 0;
    uint8_t flat = 1;
    uint8_t cull = 0;
    uint8_t renderable = 0;
};

struct CanvasSortKey
{
    int32_t index;
    int32_t depth;
    int32_t materialID;
    int32_t textureID;
};

// The drawing order of the keys: by depth, material, texture and index. Keys
// differ at least in their index, so the order is total.
struct CanvasKeyDrawOrder
{
    bool operator()(const CanvasSortKey& l, const CanvasSortKey& r) const
    {
        if (l.depth != r.depth)
            return l.depth < r.depth;
        if (l.materialID != r.materialID)
            return l.materialID < r.materialID;
        if (l.textureID != r.textureID)
            return static_cast<uint32_t>(l.textureID) < static_cast<uint32_t>(r.textureID);
        return l.index < r.index;
    }
};

// A share of a large geometry fill: records [first, end) written from the
// given vertex and index on.
struct CanvasFillPart
{
    size_t firstRecord = 0;
    size_t endRecord = 0;
    uint32_t firstVertex = 0;
    uint32_t firstIndex = 0;
};

// A range of kept instructions among the rebuild's slots.
struct CanvasInstructionRun
{
    int32_t begin;
    int32_t count;
};

// One geometry copy of the fill, in drawing order (an invalid record stands
// for a nested canvas).
struct CanvasDrawRecord
{
    SharedMeshData* meshData = nullptr;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    Matrix4x4f matrix;
    Vector4f color;
    uint32_t baseVertex = 0;
    uint8_t valid = 0;
};

// The cells of the depth grid: an open-addressing table from cell keys to
// the entries stored in each cell, held in chunks of eight (the newest chunk
// first) so that a cell's entries are read side by side. Kept with the
// rebuild scratch, so that a warm rebuild allocates nothing for it.
class CanvasDepthGrid
{
public:
    static constexpr int kChunkEntries = 8;
    // Stored instructions' rect pairs by lane, so that the overlap test stays
    // in the grid; the lanes of unused entries are NaN and overlap nothing.
    struct Chunk
    {
        float rectA[4][kChunkEntries];
        float rectB[4][kChunkEntries];
        int32_t instruction[kChunkEntries];
        int32_t depth[kChunkEntries];
        int32_t count;
        int32_t next;
    };

    // Empties the grid, keeping its storage.
    void Clear();
    // The newest chunk of the cell, -1 when the cell holds none.
    int32_t Head(int64_t cell) const;
    void Add(int64_t cell, const Vector4f& rectA, const Vector4f& rectB, int32_t instruction, int32_t depth);
    const Chunk& GetChunk(int32_t index) const { return m_Chunks[static_cast<size_t>(index)]; }

private:
    size_t Slot(int64_t cell) const;
    void Grow();

    dynamic_array<int64_t> m_Cells{kMemRenderer};
    dynamic_array<int32_t> m_Heads{kMemRenderer};
    dynamic_array<Chunk> m_Chunks{kMemRenderer};
    size_t m_Used = 0;
};

// The scratch of one canvas's rebuild, kept with its batch data so that
// rebuilds reuse the storage. The jobs own it between scheduling and the wait.
struct CanvasRebuildScratch
{
    // First, so that the device's geometry job finds the scratch from it.
    GeometryJobOutput geometryOutput;
    bool linearColorSpace = false;
    const CanvasRenderElement* elements = nullptr;
    int32_t elementCount = 0;
    bool culling = true;
    ColorRGBAf canvasColor = ColorRGBAf(1, 1, 1, 1);
    CanvasBatchData* data = nullptr;
    dynamic_array<BlockRange> ranges{kMemRenderer};
    // Per block, its instructions (8 slots per element) and how many it kept;
    // the combine step lists the blocks' kept runs, which the later jobs read
    // in place.
    dynamic_array<CanvasDrawInstruction> blockInstructions{kMemRenderer};
    dynamic_array<int32_t> blockKept{kMemRenderer};
    dynamic_array<CanvasInstructionRun> runs{kMemRenderer};
    int32_t instructionCount = 0;
    CanvasDepthGrid grid;
    // The sorted keys give the drawing order of the combined instructions.
    dynamic_array<CanvasSortKey> keys{kMemRenderer};
    dynamic_array<CanvasDrawRecord> records{kMemRenderer};
    dynamic_array<CanvasFillPart> fillParts{kMemRenderer};
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
};

// Builds the renderable instructions of elements [begin, end) into `out`
// (appended); a kept instruction holds a reference on its mesh data. Safe on
// any thread: material IDs are checked through the instance-ID map's guarded
// look-up.
void BuildCanvasInstructions(const CanvasRenderElement* elements, int begin, int end, bool culling,
                             dynamic_array<CanvasDrawInstruction>& out);
// The same into `out`, which has room for 8 per element; returns how many
// were kept (written one after another from `out`).
int BuildCanvasInstructionSlots(const CanvasRenderElement* elements, int begin, int end, bool culling,
                                CanvasDrawInstruction* out);
// Depths by the 120-unit overlap grid, then `sorted` = the instructions by
// depth, material, texture and index. `depths` (optional) gets each
// instruction's depth by instruction index.
// `grid` and `keys` (optional) are working storage kept by the caller.
void SortCanvasInstructions(const dynamic_array<CanvasDrawInstruction>& instructions,
                            dynamic_array<CanvasDrawInstruction>& sorted,
                            dynamic_array<int32_t>* depths = nullptr, CanvasDepthGrid* grid = nullptr,
                            dynamic_array<CanvasSortKey>* keys = nullptr);
// True when b may share a stored instruction a's batch.
bool CanShareCanvasBatch(const CanvasDrawInstruction& a, const CanvasDrawInstruction& b);
// Batches and sub-batches of the sorted instructions into `data`, one draw
// record per placed instruction (invalid for a nested canvas). An instruction
// of more than 65535 vertices of its own is dropped, its reference released.
void BuildCanvasBatches(const dynamic_array<CanvasDrawInstruction>& sorted, const ColorRGBAf& canvasColor,
                        CanvasBatchData& data, dynamic_array<CanvasDrawRecord>& records);

// Schedules the three batch jobs for the elements; the fence goes into the
// batch data. With a device, the buffers are grown to the totals (made with
// the vertex declaration on first use) and the geometry fill is handed to the
// device's geometry job after the batch job. With no element, vertex or
// index, the batch data is only reset.
void ScheduleCanvasRebuild(CanvasBatchSource& source, CanvasBatchData& data, int elementCount, bool culling,
                           float alpha);
// Drops the mesh-data references of the valid records and empties the list.
void ReleaseCanvasDrawRecords(dynamic_array<CanvasDrawRecord>& records);
// Deletes the canvas's buffers (the jobs waited for); the declaration is forgotten.
void DeleteCanvasBuffers(CanvasBatchData& data);
// Waits for the canvas's batch jobs, then for the geometry fill (which also
// unmaps the buffers).
void WaitForCanvasBatches(CanvasBatchData& data);
} // namespace UI

namespace UI
{
// Bytes of one vertex of the canvas's shared vertex buffer: position,
// normal, colour (4 bytes), UV0, UV1, tangent.
constexpr uint32_t kCanvasVertexStride = 60;
// Its channels, in the default layout of this mask (which places them so).
constexpr uint32_t kCanvasVertexChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                                           (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) |
                                           (1u << kShaderChannelTexCoord1) | (1u << kShaderChannelTangent);

// Writes the geometry of the valid records, transformed into the root
// canvas's space, into the vertex memory (60 bytes a vertex) and the 16-bit
// indices relative to each record's sub-batch base vertex; with `linear` the
// mesh colours go from sRGB to linear first. Null memory writes nothing.
// Releases every record's mesh-data reference and empties the list.
void FillCanvasGeometry(dynamic_array<CanvasDrawRecord>& records, uint8_t* vertices, uint16_t* indices,
                        bool linear);
} // namespace UI
