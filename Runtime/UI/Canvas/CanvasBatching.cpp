#include "Runtime/UI/Canvas/CanvasBatching.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/ColorSpace.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/VertexData/MeshVertexFormat.h"
#include "Runtime/Meshes/VertexData/VertexData.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Shaders/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

namespace UI
{
namespace
{
constexpr float kClipTolerance = 1e-6f;
constexpr int32_t kTextureDimension2D = 2;

bool SmallerInEveryLane(const Vector4f& a, const Vector4f& b)
{
    return a.x < b.x && a.y < b.y && a.z < b.z && a.w < b.w;
}

bool SameClipRect(const Vector4f& a, const Vector4f& b)
{
    return std::fabs(a.x - b.x) <= kClipTolerance && std::fabs(a.y - b.y) <= kClipTolerance &&
           std::fabs(a.z - b.z) <= kClipTolerance && std::fabs(a.w - b.w) <= kClipTolerance;
}

// The draw state that must match inside one sub-batch.
bool SameDrawState(const CanvasDrawInstruction& a, const CanvasDrawInstruction& b)
{
    if (a.materialID != b.materialID || a.rectClipping != b.rectClipping || a.textureID != b.textureID ||
        a.alphaOnlyTexture != b.alphaOnlyTexture)
        return false;
    return a.rectClipping == 0 || SameClipRect(a.clipRect, b.clipRect);
}

bool IsLiveObject(int32_t instanceID)
{
    InstanceIDMap* map = GetInstanceIDMap();
    return instanceID != 0 && map != nullptr && map->Find(instanceID) != nullptr;
}

int64_t CellKey(int32_t x, int32_t y)
{
    return (static_cast<int64_t>(x) << 32) ^ static_cast<int64_t>(static_cast<uint32_t>(y));
}

// The cells an instruction covers; false when its bounds are not finite.
bool CellRange(const CanvasDrawInstruction& instruction, int32_t& x0, int32_t& x1, int32_t& y0, int32_t& y1)
{
    const float reciprocal = 1.0f / kCanvasDepthCellSize;
    const Vector3f& lo = instruction.canvasBounds.m_Min;
    const Vector3f& hi = instruction.canvasBounds.m_Max;
    if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) || !std::isfinite(hi.y))
        return false;
    x0 = static_cast<int32_t>(std::floor(lo.x * reciprocal));
    x1 = static_cast<int32_t>(std::ceil(hi.x * reciprocal)) - 1;
    y0 = static_cast<int32_t>(std::floor(lo.y * reciprocal));
    y1 = static_cast<int32_t>(std::ceil(hi.y * reciprocal)) - 1;
    return true;
}

struct PropertyIDs
{
    int32_t mainTex;
    int32_t textureSampleAdd;
    int32_t useClipRect;
    int32_t clipRect;
};

const PropertyIDs& GetPropertyIDs()
{
    static const PropertyIDs ids = {FastPropertyName::LookupOrRegister("_MainTex"),
                                    FastPropertyName::LookupOrRegister("_TextureSampleAdd"),
                                    FastPropertyName::LookupOrRegister("_UseClipRect"),
                                    FastPropertyName::LookupOrRegister("_ClipRect")};
    return ids;
}

// ---- The jobs -----------------------------------------------------------------

void InstructionBlockJob(void* userData, uint32_t block)
{
    CanvasRebuildScratch& scratch = *static_cast<CanvasRebuildScratch*>(userData);
    const BlockRange& range = scratch.ranges[block];
    dynamic_array<CanvasDrawInstruction> kept(kMemTempJobAlloc);
    BuildCanvasInstructions(scratch.elements, static_cast<int>(range.startIndex),
                            static_cast<int>(range.startIndex + range.rangeSize), scratch.culling, kept);
    // Each block writes only its own slots: 8 per element of the block.
    CanvasDrawInstruction* slots = scratch.blockInstructions.data() + range.startIndex * kMaxCanvasSubMeshes;
    std::copy(kept.begin(), kept.end(), slots);
    scratch.blockKept[block] = static_cast<int32_t>(kept.size());
}

void CombineInstructionsJob(void* userData)
{
    CanvasRebuildScratch& scratch = *static_cast<CanvasRebuildScratch*>(userData);
    scratch.instructions.clear();
    for (size_t block = 0; block < scratch.ranges.size(); ++block)
    {
        const CanvasDrawInstruction* slots =
            scratch.blockInstructions.data() + scratch.ranges[block].startIndex * kMaxCanvasSubMeshes;
        scratch.instructions.insert(scratch.instructions.end(), slots, slots + scratch.blockKept[block]);
    }
    for (size_t i = 0; i < scratch.instructions.size(); ++i)
        scratch.instructions[i].index = static_cast<int32_t>(i);
}

void SortJob(void* userData)
{
    CanvasRebuildScratch& scratch = *static_cast<CanvasRebuildScratch*>(userData);
    SortCanvasInstructions(scratch.instructions, scratch.sorted, nullptr, &scratch.grid, &scratch.keys);
}

void BatchJob(void* userData)
{
    CanvasRebuildScratch& scratch = *static_cast<CanvasRebuildScratch*>(userData);
    BuildCanvasBatches(scratch.sorted, scratch.canvasColor, *scratch.data, scratch.records);
}
} // namespace

void BuildCanvasInstructions(const CanvasRenderElement* elements, int begin, int end, bool culling,
                             dynamic_array<CanvasDrawInstruction>& out)
{
    for (int e = begin; e < end; ++e)
    {
        const CanvasRenderElement& element = elements[e];
        const int count = std::max(1, std::min(element.materialCount, kMaxCanvasSubMeshes));
        for (int k = 0; k < count; ++k)
        {
            CanvasDrawInstruction instruction;
            const bool used = k < element.materialCount;
            instruction.materialID = used ? element.materials[k] : 0;
            instruction.subMesh = used ? element.subMeshes[k] : SubMesh();
            if (!used)
                instruction.subMesh.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
            instruction.textureID = element.textureID;
            instruction.matrix = element.matrix;
            instruction.rectA = element.rectA;
            instruction.rectB = element.rectB;
            instruction.canvasBounds = element.canvasBounds;
            instruction.color = element.color;
            instruction.inheritedAlpha = element.inheritedAlpha;
            instruction.clipRect = element.clipRect;
            instruction.alphaOnlyTexture = element.alphaOnlyTexture;
            instruction.rectClipping = element.rectClipping;
            instruction.placeholder = element.placeholder;
            instruction.flat = element.flat;
            instruction.cull = element.cull;

            bool renderable = true;
            if (element.placeholder == 0)
            {
                if (culling && !SmallerInEveryLane(element.rectA, element.rectB))
                    renderable = false;
                renderable = renderable && element.meshData != nullptr &&
                             instruction.subMesh.vertexCount != 0 && instruction.subMesh.indexCount != 0 &&
                             element.cull == 0 && element.inheritedAlpha > 0.0f && element.color.w > 0.0f &&
                             IsLiveObject(instruction.materialID);
            }
            if (!renderable)
                continue;
            instruction.renderable = 1;
            if (element.placeholder == 0)
            {
                instruction.meshData = element.meshData;
                instruction.meshData->AddRef();
            }
            out.push_back(instruction);
        }
    }
}

bool CanShareCanvasBatch(const CanvasDrawInstruction& a, const CanvasDrawInstruction& b)
{
    if (&a == &b)
        return true;
    if (b.flat == 0 || b.placeholder != 0)
        return false;
    return SameDrawState(a, b);
}

void CanvasDepthGrid::Clear()
{
    m_Entries.clear();
    m_Used = 0;
    std::fill(m_Heads.begin(), m_Heads.end(), -1);
}

size_t CanvasDepthGrid::Slot(int64_t cell) const
{
    uint64_t h = static_cast<uint64_t>(cell) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    const size_t mask = m_Cells.size() - 1;
    size_t slot = static_cast<size_t>(h) & mask;
    while (m_Heads[slot] != -1 && m_Cells[slot] != cell)
        slot = (slot + 1) & mask;
    return slot;
}

int32_t CanvasDepthGrid::Head(int64_t cell) const
{
    if (m_Used == 0)
        return -1;
    const size_t slot = Slot(cell);
    return m_Heads[slot];
}

void CanvasDepthGrid::Grow()
{
    dynamic_array<int64_t> cells(kMemRenderer);
    dynamic_array<int32_t> heads(kMemRenderer);
    cells.swap(m_Cells);
    heads.swap(m_Heads);
    const size_t capacity = std::max<size_t>(64, cells.size() * 2);
    m_Cells.resize_uninitialized(capacity);
    m_Heads.resize_uninitialized(capacity);
    std::fill(m_Cells.begin(), m_Cells.end(), 0);
    std::fill(m_Heads.begin(), m_Heads.end(), -1);
    for (size_t i = 0; i < cells.size(); ++i)
    {
        if (heads[i] == -1)
            continue;
        const size_t slot = Slot(cells[i]);
        m_Cells[slot] = cells[i];
        m_Heads[slot] = heads[i];
    }
}

void CanvasDepthGrid::Add(int64_t cell, const Vector4f& rectA, const Vector4f& rectB, int32_t instruction,
                          int32_t depth)
{
    if ((m_Used + 1) * 2 > m_Cells.size())
        Grow();
    const size_t slot = Slot(cell);
    if (m_Heads[slot] == -1)
    {
        m_Cells[slot] = cell;
        ++m_Used;
    }
    m_Entries.push_back({rectA, rectB, instruction, depth, m_Heads[slot]});
    m_Heads[slot] = static_cast<int32_t>(m_Entries.size() - 1);
}

void SortCanvasInstructions(const dynamic_array<CanvasDrawInstruction>& instructions,
                            dynamic_array<CanvasDrawInstruction>& sorted, dynamic_array<int32_t>* depths,
                            CanvasDepthGrid* gridStorage, dynamic_array<CanvasSortKey>* keyStorage)
{
    CanvasDepthGrid localGrid;
    dynamic_array<CanvasSortKey> localKeys(kMemTempAlloc);
    CanvasDepthGrid& grid = gridStorage != nullptr ? *gridStorage : localGrid;
    dynamic_array<CanvasSortKey>& keys = keyStorage != nullptr ? *keyStorage : localKeys;
    grid.Clear();
    keys.clear();
    keys.reserve(instructions.size());
    int32_t offset = 0;
    int32_t maximum = 0;
    bool inRun = false;
    for (size_t i = 0; i < instructions.size(); ++i)
    {
        const CanvasDrawInstruction& b = instructions[i];
        const int32_t index = static_cast<int32_t>(i);
        if (b.flat == 0 || b.placeholder != 0)
        {
            // Out of the plane (or a nested canvas): above everything so far.
            inRun = true;
            ++maximum;
            keys.push_back({index, maximum, 0, 0});
            continue;
        }
        if (inRun)
        {
            grid.Clear();
            offset = maximum + 1;
            inRun = false;
        }
        int32_t x0, x1, y0, y1;
        const bool placed = CellRange(b, x0, x1, y0, y1);
        int32_t depth = 0;
        if (placed)
        {
            for (int32_t x = x0; x <= x1; ++x)
            {
                for (int32_t y = y0; y <= y1; ++y)
                {
                    // The chain runs newest first: ">=" keeps the first stored
                    // of the entries that share the highest depth.
                    const CanvasDepthGrid::Entry* highest = nullptr;
                    for (int32_t e = grid.Head(CellKey(x, y)); e != -1; e = grid.GetEntry(e).next)
                    {
                        const CanvasDepthGrid::Entry& entry = grid.GetEntry(e);
                        if (!SmallerInEveryLane(entry.rectA, b.rectB) || !SmallerInEveryLane(b.rectA, entry.rectB))
                            continue;
                        if (highest == nullptr || entry.depth >= highest->depth)
                            highest = &entry;
                    }
                    if (highest == nullptr)
                        continue;
                    const CanvasDrawInstruction& a = instructions[static_cast<size_t>(highest->instruction)];
                    const int32_t cellDepth = CanShareCanvasBatch(a, b) ? highest->depth : highest->depth + 1;
                    depth = std::max(depth, cellDepth);
                }
            }
            for (int32_t x = x0; x <= x1; ++x)
                for (int32_t y = y0; y <= y1; ++y)
                    grid.Add(CellKey(x, y), b.rectA, b.rectB, index, depth);
        }
        keys.push_back({index, depth + offset, b.materialID, b.textureID});
        maximum = std::max(maximum, depth + offset);
    }
    std::sort(keys.begin(), keys.end(),
              [](const CanvasSortKey& l, const CanvasSortKey& r)
              {
                  if (l.depth != r.depth)
                      return l.depth < r.depth;
                  if (l.materialID != r.materialID)
                      return l.materialID < r.materialID;
                  if (l.textureID != r.textureID)
                      return static_cast<uint32_t>(l.textureID) < static_cast<uint32_t>(r.textureID);
                  return l.index < r.index;
              });
    sorted.clear();
    sorted.reserve(keys.size());
    if (depths != nullptr)
        depths->resize_initialized(instructions.size());
    for (const CanvasSortKey& key : keys)
    {
        sorted.push_back(instructions[static_cast<size_t>(key.index)]);
        if (depths != nullptr)
            (*depths)[static_cast<size_t>(key.index)] = key.depth;
    }
}

void BuildCanvasBatches(const dynamic_array<CanvasDrawInstruction>& sorted, const ColorRGBAf& canvasColor,
                        CanvasBatchData& data, dynamic_array<CanvasDrawRecord>& records)
{
    const PropertyIDs& ids = GetPropertyIDs();
    data.ResetBatches();
    ReleaseCanvasDrawRecords(records);
    uint32_t vertices = 0;
    uint32_t indices = 0;
    const size_t n = sorted.size();
    const auto drop = [&](size_t i)
    {
        if (sorted[i].meshData != nullptr)
            sorted[i].meshData->Release(kMemVertexData);
    };
    const auto oversized = [&](size_t i)
    { return sorted[i].subMesh.vertexCount > kMaxCanvasSubBatchVertices; };

    size_t i = 0;
    while (i < n)
    {
        const CanvasDrawInstruction& first = sorted[i];
        if (first.placeholder != 0)
        {
            CanvasBatch batch;
            batch.nested = 1;
            data.batches.push_back(batch);
            records.emplace_back();
            ++i;
            continue;
        }
        if (oversized(i))
        {
            drop(i++);
            continue;
        }
        CanvasBatch batch;
        batch.materialID = first.materialID;
        batch.firstSubBatch = data.subBatchesInUse;
        for (;;)
        {
            while (i < n && sorted[i].placeholder == 0 && sorted[i].materialID == batch.materialID &&
                   oversized(i))
                drop(i++);
            if (i >= n || sorted[i].placeholder != 0 || sorted[i].materialID != batch.materialID)
                break;

            // A sub-batch from f.
            const CanvasDrawInstruction& f = sorted[i];
            if (data.subBatchesInUse == static_cast<int32_t>(data.subBatches.size()))
            {
                CanvasSubBatch entry;
                entry.properties = ORVEX_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
                data.subBatches.push_back(entry);
            }
            CanvasSubBatch& sub = data.subBatches[static_cast<size_t>(data.subBatchesInUse++)];
            ShaderPropertySheet& sheet = *sub.properties;
            sheet.SetTextureInfo(ids.mainTex, f.textureID, kTextureDimension2D);
            if (f.alphaOnlyTexture != 0)
                sheet.SetVector(ids.textureSampleAdd, 1, 1, 1, 0);
            else
                sheet.SetVector(ids.textureSampleAdd, 0, 0, 0, 0);
            sheet.SetFloat(ids.useClipRect, false, f.rectClipping != 0 ? 1.0f : 0.0f);
            if (f.rectClipping != 0)
                sheet.SetVector(ids.clipRect, f.clipRect.x, f.clipRect.y, f.clipRect.x + f.clipRect.z,
                                f.clipRect.y + f.clipRect.w);
            else
            {
                const float inf = std::numeric_limits<float>::infinity();
                sheet.SetVector(ids.clipRect, -inf, -inf, inf, inf);
            }
            const uint32_t baseVertex = vertices;
            const uint32_t firstIndex = indices;
            sub.range = SubMeshDrawRange();
            sub.range.topology = kPrimitiveTriangles;
            sub.range.firstByte = 2 * indices;
            sub.range.baseVertex = baseVertex;
            sub.range.firstVertex = 0;
            const size_t start = i;
            for (size_t j = start; j < n; ++j)
            {
                const CanvasDrawInstruction& taken = sorted[j];
                if (j != start && (taken.placeholder != 0 || !SameDrawState(f, taken)))
                    break;
                if (vertices - baseVertex + taken.subMesh.vertexCount > kMaxCanvasSubBatchVertices)
                    break;
                CanvasDrawRecord& record = records.emplace_back();
                record.meshData = taken.meshData;
                record.firstVertex = taken.subMesh.firstVertex;
                record.vertexCount = taken.subMesh.vertexCount;
                record.firstIndexByte = taken.subMesh.firstByte;
                record.indexCount = taken.subMesh.indexCount;
                record.matrix = taken.matrix;
                record.color = Vector4f(taken.color.x * canvasColor.r, taken.color.y * canvasColor.g,
                                        taken.color.z * canvasColor.b,
                                        canvasColor.a * taken.color.w * taken.inheritedAlpha);
                record.baseVertex = baseVertex;
                record.valid = 1;
                vertices += taken.subMesh.vertexCount;
                indices += taken.subMesh.indexCount;
                data.bounds.m_Min = min(data.bounds.m_Min, taken.canvasBounds.m_Min);
                data.bounds.m_Max = max(data.bounds.m_Max, taken.canvasBounds.m_Max);
                i = j + 1;
            }
            sub.range.vertexCount = vertices - baseVertex;
            sub.range.indexCount = indices - firstIndex;
            ++batch.subBatchCount;
        }
        data.batches.push_back(batch);
    }
    data.batchCount = static_cast<int32_t>(data.batches.size());
}

namespace
{
constexpr int kDynamicBufferUsage = 1;

void CanvasGeometryJob(void* geometryOutput)
{
    CanvasRebuildScratch& scratch =
        *reinterpret_cast<CanvasRebuildScratch*>(static_cast<GeometryJobOutput*>(geometryOutput));
    FillCanvasGeometry(scratch.records, static_cast<uint8_t*>(scratch.geometryOutput.vertexMemory),
                       static_cast<uint16_t*>(scratch.geometryOutput.indexMemory), scratch.linearColorSpace);
}

// Grows a buffer (made on first use) to at least `bytes`; false without one.
template <class Buffer>
bool EnsureBufferSize(GfxDevice& device, Buffer*& buffer, Buffer* (GfxDevice::*create)(), size_t bytes)
{
    if (buffer == nullptr)
        buffer = (device.*create)();
    if (buffer == nullptr)
        return false;
    if (buffer->size < bytes)
        device.UpdateBuffer(buffer, kDynamicBufferUsage, 1, bytes, nullptr, 0);
    return true;
}

// The device's geometry job fills the buffers from job 3's records; without
// a device the records wait for the next rebuild or the release.
void ScheduleCanvasGeometry(CanvasBatchData& data, CanvasRebuildScratch& scratch, uint32_t vertexTotal,
                            uint32_t indexTotal)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (data.device != &device)
    {
        // Made on another device (gone or not current): start again on this one.
        data.vertexBuffer = nullptr;
        data.indexBuffer = nullptr;
        data.vertexDeclaration = nullptr;
        data.device = &device;
    }
    const size_t vertexBytes = static_cast<size_t>(vertexTotal) * kCanvasVertexStride;
    const size_t indexBytes = static_cast<size_t>(indexTotal) * sizeof(uint16_t);
    const bool vertices = EnsureBufferSize(device, data.vertexBuffer, &GfxDevice::CreateVertexBuffer, vertexBytes);
    const bool indices = EnsureBufferSize(device, data.indexBuffer, &GfxDevice::CreateIndexBuffer, indexBytes);
    if (data.vertexDeclaration == nullptr)
    {
        MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(kCanvasVertexChannels);
        data.vertexDeclaration = format->GetVertexDeclaration(device, kCanvasVertexChannels, nullptr);
    }
    scratch.linearColorSpace = GetActiveColorSpace() == kLinearColorSpace;
    GeometryJobInstruction job;
    job.handle = device.AllocateGeometryJobFence();
    job.output = &scratch.geometryOutput;
    job.dependency = data.fence;
    if (vertices)
    {
        job.vertexBuffer = data.vertexBuffer;
        job.vertexSize = static_cast<uint32_t>(vertexBytes);
    }
    if (indices)
    {
        job.indexBuffer = data.indexBuffer;
        job.indexSize = static_cast<uint32_t>(indexBytes);
    }
    device.ScheduleGeometryJobs(&CanvasGeometryJob, &job, 1);
    data.geometryJob = job.handle;
}
} // namespace

void ScheduleCanvasRebuild(CanvasBatchSource& source, CanvasBatchData& data, int elementCount, bool culling,
                           float alpha)
{
    WaitForCanvasBatches(data);
    // The property names are registered here, on the main thread, before any job asks for them.
    GetPropertyIDs();
    data.ResetBatches();
    if (data.scratch != nullptr)
        ReleaseCanvasDrawRecords(data.scratch->records);
    if (elementCount <= 0 || source.vertexTotal <= 0 || source.indexTotal <= 0)
        return;
    if (data.scratch == nullptr)
        data.scratch = ORVEX_NEW(CanvasRebuildScratch, kMemRenderer)();
    CanvasRebuildScratch& scratch = *data.scratch;
    scratch.elements = source.elements.data();
    scratch.elementCount = elementCount;
    scratch.culling = culling;
    const int a = static_cast<int>(alpha * 255.0f + 0.5f);
    scratch.canvasColor = ColorRGBAf(1.0f, 1.0f, 1.0f, static_cast<float>(a) / 255.0f);
    scratch.data = &data;
    const int jobCount = std::max(1, CalculateJobCount(elementCount, kCanvasInstructionBlock));
    scratch.ranges.resize_uninitialized(static_cast<size_t>(jobCount));
    const int blocks = BuildJobBlockRanges(scratch.ranges.data(), elementCount, kCanvasInstructionBlock);
    scratch.ranges.resize_uninitialized(static_cast<size_t>(blocks));
    scratch.blockInstructions.resize_initialized(static_cast<size_t>(elementCount) * kMaxCanvasSubMeshes);
    scratch.blockKept.resize_initialized(static_cast<size_t>(blocks));

    JobWaitHandle instructions;
    ScheduleJobForEach(instructions, &InstructionBlockJob, &scratch, static_cast<uint32_t>(blocks),
                       &CombineInstructionsJob);
    JobWaitHandle sortFence;
    ScheduleJobDepends(sortFence, &SortJob, &scratch, instructions);
    ScheduleJobDepends(data.fence, &BatchJob, &scratch, sortFence);
    ScheduleCanvasGeometry(data, scratch, static_cast<uint32_t>(source.vertexTotal),
                           static_cast<uint32_t>(source.indexTotal));
}

void ReleaseCanvasDrawRecords(dynamic_array<CanvasDrawRecord>& records)
{
    for (CanvasDrawRecord& record : records)
    {
        if (record.valid != 0 && record.meshData != nullptr)
            record.meshData->Release(kMemVertexData);
    }
    records.clear();
}

namespace
{
// The layout of one canvas vertex as a vertex-data description, for the channel conversion.
struct CanvasVertexLayout
{
    VertexStream streams[kMaxVertexStreams];
    ChannelInfo channels[kShaderChannelCount];

    CanvasVertexLayout()
    {
        streams[0].stride = static_cast<uint8_t>(kCanvasVertexStride);
        const struct
        {
            int channel;
            uint8_t offset;
            ChannelFormat format;
            uint8_t dimension;
        } layout[] = {
            {kShaderChannelVertex, 0, ChannelFormat::Float32, 3},
            {kShaderChannelNormal, 12, ChannelFormat::Float32, 3},
            {kShaderChannelColor, 24, ChannelFormat::UNorm8, 4},
            {kShaderChannelTexCoord0, 28, ChannelFormat::Float32, 2},
            {kShaderChannelTexCoord1, 36, ChannelFormat::Float32, 2},
            {kShaderChannelTangent, 44, ChannelFormat::Float32, 4},
        };
        for (const auto& entry : layout)
        {
            ChannelInfo& info = channels[entry.channel];
            info.stream = 0;
            info.offset = entry.offset;
            info.format = static_cast<uint8_t>(entry.format);
            info.dimension = entry.dimension;
            streams[0].channelMask |= 1u << entry.channel;
        }
    }
};


uint8_t ToByte(float value)
{
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

Vector3f MultiplyVector3x3(const Matrix4x4f& m, const Vector3f& v, float scale)
{
    return Vector3f((m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z) * scale,
                    (m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z) * scale,
                    (m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z) * scale);
}

// One record's vertices at `out`, converted from the mesh and then placed.
void FillRecordVertices(const CanvasDrawRecord& record, uint8_t* out, bool linear)
{
    static const CanvasVertexLayout s_Layout;
    const VertexData& source = record.meshData->GetVertexData();
    const uint32_t available =
        source.GetVertexCount() > record.firstVertex ? source.GetVertexCount() - record.firstVertex : 0;
    const uint32_t count = std::min(record.vertexCount, available);
    // Defaults for absent channels, then the mesh's channels over them.
    for (uint32_t j = 0; j < record.vertexCount; ++j)
    {
        float* v = reinterpret_cast<float*>(out + j * kCanvasVertexStride);
        const float defaults[15] = {0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, -1};
        std::copy(defaults, defaults + 6, v);
        const uint32_t white = 0xFFFFFFFFu;
        std::memcpy(out + j * kCanvasVertexStride + 24, &white, 4);
        std::copy(defaults + 7, defaults + 15, v + 7);
    }
    if (source.GetDataPtr() != nullptr && count > 0)
    {
        VertexStream streams[kMaxVertexStreams];
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            streams[s] = source.GetStream(s);
            streams[s].offset += record.firstVertex * streams[s].stride;
        }
        ConvertChannels(count, kCanvasVertexChannels & source.GetChannelMask(), streams, source.GetChannels(),
                        source.GetDataPtr(), s_Layout.streams, s_Layout.channels, out);
    }
    const Matrix4x4f& m = record.matrix;
    const Vector3f column(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0));
    const float length = std::sqrt(column.x * column.x + column.y * column.y + column.z * column.z);
    const float normalScale = length > 1e-6f ? 1.0f / length : 1.0f;
    for (uint32_t j = 0; j < record.vertexCount; ++j)
    {
        uint8_t* vertex = out + j * kCanvasVertexStride;
        float* f = reinterpret_cast<float*>(vertex);
        const Vector3f position = m.MultiplyPoint3(Vector3f(f[0], f[1], f[2]));
        const Vector3f normal = MultiplyVector3x3(m, Vector3f(f[3], f[4], f[5]), normalScale);
        f[0] = position.x, f[1] = position.y, f[2] = position.z;
        f[3] = normal.x, f[4] = normal.y, f[5] = normal.z;
        float* tangent = reinterpret_cast<float*>(vertex + 44);
        const Vector3f t = MultiplyVector3x3(m, Vector3f(tangent[0], tangent[1], tangent[2]), normalScale);
        tangent[0] = t.x, tangent[1] = t.y, tangent[2] = t.z;
        uint8_t* colour = vertex + 24;
        float c[4] = {colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, colour[3] / 255.0f};
        if (linear)
            for (int k = 0; k < 3; ++k)
                c[k] = GammaToLinearSpace(c[k]);
        colour[0] = ToByte(c[0] * record.color.x);
        colour[1] = ToByte(c[1] * record.color.y);
        colour[2] = ToByte(c[2] * record.color.z);
        colour[3] = ToByte(c[3] * record.color.w);
    }
}
} // namespace

void FillCanvasGeometry(dynamic_array<CanvasDrawRecord>& records, uint8_t* vertices, uint16_t* indices,
                        bool linear)
{
    if (vertices != nullptr && indices != nullptr)
    {
        uint32_t written = 0;
        uint32_t indexWritten = 0;
        for (const CanvasDrawRecord& record : records)
        {
            if (record.valid == 0 || record.meshData == nullptr)
                continue;
            FillRecordVertices(record, vertices + static_cast<size_t>(written) * kCanvasVertexStride, linear);
            uint32_t available = 0;
            SubMesh range;
            range.firstByte = record.firstIndexByte;
            range.indexCount = record.indexCount;
            const uint16_t* source = record.meshData->GetSubMeshIndices(range, available);
            const int32_t shift = static_cast<int32_t>(written) - static_cast<int32_t>(record.firstVertex) -
                                  static_cast<int32_t>(record.baseVertex);
            for (uint32_t k = 0; k < record.indexCount; ++k)
            {
                const int32_t index = k < available ? static_cast<int32_t>(source[k]) : 0;
                indices[indexWritten++] = static_cast<uint16_t>(shift + index);
            }
            written += record.vertexCount;
        }
    }
    ReleaseCanvasDrawRecords(records);
}

namespace
{
bool IsCurrentCanvasDevice(const CanvasBatchData& data)
{
    return data.device != nullptr && IsGfxDevice() && &GetGfxDevice() == data.device;
}
} // namespace

void WaitForCanvasBatches(CanvasBatchData& data)
{
    if (data.fence.HasGroup())
        SyncFence(data.fence);
    if (data.geometryJob != 0)
    {
        if (IsCurrentCanvasDevice(data))
            GetGfxDevice().SyncGeometryJob(data.geometryJob);
        data.geometryJob = 0;
    }
}

void DeleteCanvasBuffers(CanvasBatchData& data)
{
    if (IsCurrentCanvasDevice(data))
    {
        GfxDevice& device = GetGfxDevice();
        device.DeleteBuffer(data.vertexBuffer);
        device.DeleteBuffer(data.indexBuffer);
    }
    data.vertexBuffer = nullptr;
    data.indexBuffer = nullptr;
    data.vertexDeclaration = nullptr;
    data.device = nullptr;
}
} // namespace UI
