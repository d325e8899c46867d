/*
 * Turns a canvas's gathered elements into few draw calls and fills the shared vertex and index
 * buffers for them. ScheduleCanvasRebuild chains the work: element blocks become instructions in
 * parallel, the kept ones are numbered, sorted by overlap depth and cut into batches and draw
 * records, and a device geometry job then writes the records' vertices. The stages share one
 * CanvasRebuildScratch, so WaitForCanvasBatches must come before anything else touches it, the
 * elements or the batch data. Mesh references taken for instructions pass to the records and are
 * dropped once the geometry is written or the records are discarded.
 */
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
#include "Runtime/Gfx/VertexData/MeshVertexFormat.h"
#include "Runtime/Gfx/VertexData/VertexData.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"

namespace UI
{
namespace
{
constexpr float kClipTolerance = 1e-6f;
constexpr int32_t kTextureDimension2D = 2;
const SubMesh kEmptySubMesh;

// Given one rectangle's A and another's B, this is the overlap test. It is strict, so shared edges
// do not overlap: x from 0 to 10 against x from 10 to 20 compares -10 with -10 in the third lane
// and fails. Given an element's own A and B, it is false when the width or height is zero.
bool SmallerInEveryLane(const Vector4f& a, const Vector4f& b)
{
    return a.x < b.x && a.y < b.y && a.z < b.z && a.w < b.w;
}

// Four lanes of the overlap test at once (the compiler's vector types, on
// every target it builds for).
typedef float Lanes4f __attribute__((vector_size(16)));
// Comparing two Lanes4f yields this type, with -1 (all bits set) in a lane where the comparison
// holds and 0 where it does not, so results can be combined with & and |.
typedef int32_t Lanes4i __attribute__((vector_size(16)));

inline Lanes4f LoadLanes(const float* p)
{
    Lanes4f v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// overlap[k] is non-zero when the chunk's entry k and the rect pair (a, b)
// overlap: each A below the other's B in every lane. False when no entry
// overlaps.
[[gnu::always_inline]] inline bool ChunkOverlaps(const CanvasDepthGrid::Chunk& chunk, const float* a,
                                                 const float* b, int32_t* overlap)
{
    Lanes4i any = {0, 0, 0, 0};
    for (int k = 0; k < CanvasDepthGrid::kChunkEntries; k += 4)
    {
        // Entries are stored lane by lane, so one load covers the same lane of four entries.
        // Entries not yet filled hold NaN, which compares false and drops out here without a look
        // at the chunk's count.
        Lanes4i all = LoadLanes(chunk.rectA[0] + k) < b[0];
        for (int lane = 1; lane < 4; ++lane)
            all &= LoadLanes(chunk.rectA[lane] + k) < b[lane];
        for (int lane = 0; lane < 4; ++lane)
            all &= a[lane] < LoadLanes(chunk.rectB[lane] + k);
        std::memcpy(overlap + k, &all, sizeof(all));
        any |= all;
    }
    return (any[0] | any[1] | any[2] | any[3]) != 0;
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
    // Clip rectangles are compared only when clipping is on; leftover values in unclipped
    // instructions must not keep them apart.
    return a.rectClipping == 0 || SameClipRect(a.clipRect, b.clipRect);
}

bool IsLiveObject(int32_t instanceID)
{
    InstanceIDMap* map = GetInstanceIDMap();
    return instanceID != 0 && map != nullptr && map->Find(instanceID) != nullptr;
}

// Packs both coordinates into one key. y goes through uint32_t first because sign extension of a
// negative y would otherwise flip the upper half that holds x: (1, -1) becomes 0x00000001FFFFFFFF.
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
    // Converting an infinite or NaN float to int32_t is undefined, so such bounds are turned away
    // before the casts below.
    if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) || !std::isfinite(hi.y))
        return false;
    x0 = static_cast<int32_t>(std::floor(lo.x * reciprocal));
    // The upper end is exclusive: a box from 0 to exactly one cell width gets cells 0 to 0, while
    // one reaching 1.5 widths gets 0 to 1. Boxes that merely touch do not overlap, so leaving out
    // the next cell loses no match.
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

} // namespace

// Writes the drawable sub-meshes of elements [begin, end) tightly packed from out[0] and returns
// how many there are. The caller must provide as many slots as the loop can reach, at most
// kMaxCanvasSubMeshes per element. A kept instruction for a mesh carries one reference to its
// data, which the caller has to hand on or release.
int BuildCanvasInstructionSlots(const CanvasRenderElement* elements, int begin, int end, bool culling,
                                CanvasDrawInstruction* out)
{
    int kept = 0;
    // Elements mostly share their materials: a material found live stays
    // live for the rest of the block.
    int32_t liveMaterial = 0;
    // Kept instructions in a row on the same mesh data take their references
    // in one step.
    SharedMeshData* pendingData = nullptr;
    int32_t pendingCount = 0;
    for (int e = begin; e < end; ++e)
    {
        const CanvasRenderElement& element = elements[e];
        // At least one pass, because a placeholder may have no material and still has to reach the
        // batches as a nested canvas. A real element without materials falls out in that pass,
        // since material 0 is not live.
        const int count = std::max(1, std::min(element.materialCount, kMaxCanvasSubMeshes));
        for (int k = 0; k < count; ++k)
        {
            const bool used = k < element.materialCount;
            const int32_t materialID = used ? element.materials[k] : 0;
            const SubMesh& subMesh = used ? element.subMeshes[k] : kEmptySubMesh;
            bool renderable = true;
            if (element.placeholder == 0)
            {
                // An element whose canvas bounds have no width or no height, or were invalid and
                // left both rects at zero, fails its own strict comparison and is culled.
                if (culling && !SmallerInEveryLane(element.rectA, element.rectB))
                    renderable = false;
                // The material lookup comes last, so elements already ruled out by empty geometry,
                // the cull byte or zero alpha do not reach the instance map.
                renderable = renderable && element.meshData != nullptr && subMesh.vertexCount != 0 &&
                             subMesh.indexCount != 0 && element.cull == 0 && element.inheritedAlpha > 0.0f &&
                             element.color.w > 0.0f &&
                             ((materialID == liveMaterial && materialID != 0) || IsLiveObject(materialID));
                if (renderable)
                    liveMaterial = materialID;
            }
            if (!renderable)
                continue;
            // A kept instruction takes the next slot; one dropped is never written.
            CanvasDrawInstruction& instruction = out[kept++];
            instruction.materialID = materialID;
            instruction.textureID = element.textureID;
            instruction.meshData = nullptr;
            instruction.subMesh = subMesh;
            instruction.index = 0;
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
            instruction.renderable = 1;
            if (element.placeholder == 0)
            {
                instruction.meshData = element.meshData;
                if (element.meshData != pendingData)
                {
                    // The counted references are taken when the mesh changes: five instructions in
                    // a row on one mesh cost a single AddRef(5). Until then the element's own
                    // reference keeps the data alive, so the elements must not release it while
                    // this runs.
                    if (pendingData != nullptr)
                        pendingData->AddRef(pendingCount);
                    pendingData = element.meshData;
                    pendingCount = 0;
                }
                ++pendingCount;
            }
        }
    }
    if (pendingData != nullptr)
        pendingData->AddRef(pendingCount);
    return kept;
}

// Appends to whatever out already holds. It first sizes for the worst case and then cuts back to
// what was kept: elements with 0, 3 and 10 materials ask for 1 + 3 + 8 = 12 slots.
void BuildCanvasInstructions(const CanvasRenderElement* elements, int begin, int end, bool culling,
                             dynamic_array<CanvasDrawInstruction>& out)
{
    size_t slots = 0;
    for (int e = begin; e < end; ++e)
        slots += static_cast<size_t>(std::max(1, std::min(elements[e].materialCount, kMaxCanvasSubMeshes)));
    const size_t before = out.size();
    out.resize_uninitialized(before + slots);
    const int kept = BuildCanvasInstructionSlots(elements, begin, end, culling, out.data() + before);
    out.resize_uninitialized(before + static_cast<size_t>(kept));
}

// Decides whether b, drawn later, may stay at the depth of a, which it overlaps. Only b is checked
// for flatness and nesting, because SortCanvasInstructionKeys takes a from the grid, where nothing
// but flat, non-nested instructions is stored.
bool CanShareCanvasBatch(const CanvasDrawInstruction& a, const CanvasDrawInstruction& b)
{
    if (&a == &b)
        return true;
    if (b.flat == 0 || b.placeholder != 0)
        return false;
    return SameDrawState(a, b);
}

// Keeps the cell table and its capacity between rebuilds. Resetting the heads is enough to empty
// it, since a slot counts as free when its head is -1, whatever key it still holds.
void CanvasDepthGrid::Clear()
{
    m_Chunks.clear();
    m_Used = 0;
    std::fill(m_Heads.begin(), m_Heads.end(), -1);
}

// Open addressing with linear probing: returns the slot that holds the cell, or the free slot
// where it would go. The mask needs a power-of-two capacity, and the loop ends because Add keeps
// at least half of the slots free.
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
    // Before the first Add the table has no slots at all, and probing it would index an empty
    // array.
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
    // 64 slots at first, then doubled, which keeps the size a power of two.
    const size_t capacity = std::max<size_t>(64, cells.size() * 2);
    m_Cells.resize_uninitialized(capacity);
    m_Heads.resize_uninitialized(capacity);
    std::fill(m_Cells.begin(), m_Cells.end(), 0);
    std::fill(m_Heads.begin(), m_Heads.end(), -1);
    // Cells move to new slots because the mask has changed. Their chunks stay where they are; the
    // heads that lead to them are copied over.
    for (size_t i = 0; i < cells.size(); ++i)
    {
        if (heads[i] == -1)
            continue;
        const size_t slot = Slot(cells[i]);
        m_Cells[slot] = cells[i];
        m_Heads[slot] = heads[i];
    }
}

// Entries of one cell live in a linked list of fixed-size chunks, newest chunk at the head. Only
// the head chunk can have room, so checking its count is enough.
void CanvasDepthGrid::Add(int64_t cell, const Vector4f& rectA, const Vector4f& rectB, int32_t instruction,
                          int32_t depth)
{
    // Grows once the cell count could pass half the table: with 64 slots that is the Add made when
    // 32 cells are in use. It must precede Slot, whose result a rehash would make stale.
    if ((m_Used + 1) * 2 > m_Cells.size())
        Grow();
    const size_t slot = Slot(cell);
    if (m_Heads[slot] == -1)
    {
        m_Cells[slot] = cell;
        ++m_Used;
    }
    if (m_Heads[slot] == -1 || m_Chunks[static_cast<size_t>(m_Heads[slot])].count == kChunkEntries)
    {
        Chunk& chunk = m_Chunks.emplace_back();
        // NaN bounds make the unfilled entries fail the overlap comparisons, so ChunkOverlaps can
        // test whole chunks.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        for (int lane = 0; lane < 4; ++lane)
        {
            std::fill(chunk.rectA[lane], chunk.rectA[lane] + kChunkEntries, nan);
            std::fill(chunk.rectB[lane], chunk.rectB[lane] + kChunkEntries, nan);
        }
        std::fill(chunk.instruction, chunk.instruction + kChunkEntries, -1);
        std::fill(chunk.depth, chunk.depth + kChunkEntries, -1);
        chunk.count = 0;
        // Chunks refer to each other by index, which stays valid when m_Chunks reallocates; a
        // pointer would not.
        chunk.next = m_Heads[slot];
        m_Heads[slot] = static_cast<int32_t>(m_Chunks.size() - 1);
    }
    Chunk& chunk = m_Chunks[static_cast<size_t>(m_Heads[slot])];
    const int k = chunk.count++;
    const float a[4] = {rectA.x, rectA.y, rectA.z, rectA.w};
    const float b[4] = {rectB.x, rectB.y, rectB.z, rectB.w};
    for (int lane = 0; lane < 4; ++lane)
    {
        chunk.rectA[lane][k] = a[lane];
        chunk.rectB[lane][k] = b[lane];
    }
    chunk.instruction[k] = instruction;
    chunk.depth[k] = depth;
}

namespace
{
// Depths by the overlap grid into `keys`, then the keys sorted by depth,
// material, texture and index.
// The instructions are those of `runs` (slot ranges of `instructions`, in
// order); a key's index and a grid entry's instruction are slot positions,
// which grow with the instructions' order.
void SortCanvasInstructionKeys(const CanvasDrawInstruction* instructions, const CanvasInstructionRun* runs,
                               size_t runCount, CanvasDepthGrid& grid, dynamic_array<CanvasSortKey>& keys)
{
    // An instruction gets depth 0 if nothing under it overlaps, the depth of what it covers if
    // both can be drawn together, and one more if not. Take A and C of material 1 and B of
    // material 2 over A, with C apart: depths 0, 1 and 0 sort as A, C, B, so A and C meet in one
    // batch. If C also overlapped B, it would get depth 2 and stay last.
    grid.Clear();
    keys.clear();
    size_t count = 0;
    for (size_t r = 0; r < runCount; ++r)
        count += static_cast<size_t>(runs[r].count);
    keys.reserve(count);
    int32_t offset = 0;
    int32_t maximum = 0;
    bool inRun = false;
    for (size_t r = 0; r < runCount; ++r)
    {
        for (int32_t index = runs[r].begin; index < runs[r].begin + runs[r].count; ++index)
        {
            const CanvasDrawInstruction& b = instructions[index];
            if (b.flat == 0 || b.placeholder != 0)
            {
                // Out of the plane (or a nested canvas): above everything so far.
                inRun = true;
                // Flat, nested, flat shows the steps: the first gets depth 0, the nested canvas 1,
                // and the second flat one starts from offset 2. Each such instruction gets a depth
                // of its own, so two in a row are never reordered.
                ++maximum;
                keys.push_back({index, maximum, 0, 0});
                continue;
            }
            if (inRun)
            {
                // Everything after the run lies above it, so earlier entries can no longer matter,
                // and depths in the grid restart at 0 while offset carries the absolute level.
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
                        // The highest stored depth among the overlapping
                        // entries; of those that share it, the first stored (the
                        // lowest instruction index: entries are stored in order).
                        int32_t highestDepth = -1;
                        // Chunks are walked newest first, so the order of the walk does not give
                        // the lowest index; the comparison with stored has to.
                        int32_t highestInstruction = -1;
                        const float bA[4] = {b.rectA.x, b.rectA.y, b.rectA.z, b.rectA.w};
                        const float bB[4] = {b.rectB.x, b.rectB.y, b.rectB.z, b.rectB.w};
                        for (int32_t c = grid.Head(CellKey(x, y)); c != -1;)
                        {
                            const CanvasDepthGrid::Chunk& chunk = grid.GetChunk(c);
                            int32_t overlap[CanvasDepthGrid::kChunkEntries];
                            if (!ChunkOverlaps(chunk, bA, bB, overlap))
                            {
                                c = chunk.next;
                                continue;
                            }
                            for (int k = 0; k < CanvasDepthGrid::kChunkEntries; ++k)
                            {
                                const int32_t d = chunk.depth[k];
                                const int32_t stored = chunk.instruction[k];
                                const bool take =
                                    overlap[k] != 0 &&
                                    (d > highestDepth || (d == highestDepth && stored < highestInstruction));
                                highestDepth = take ? d : highestDepth;
                                highestInstruction = take ? stored : highestInstruction;
                            }
                            c = chunk.next;
                        }
                        if (highestInstruction == -1)
                            continue;
                        const CanvasDrawInstruction& a =
                            instructions[static_cast<size_t>(highestInstruction)];
                        const int32_t cellDepth = CanShareCanvasBatch(a, b) ? highestDepth : highestDepth + 1;
                        // The instruction has to clear what lies below it in each cell, so the
                        // largest cell result wins. An underlying entry that spans several cells
                        // is met more than once, which changes nothing in a maximum.
                        depth = std::max(depth, cellDepth);
                    }
                }
                // Added after the whole search, otherwise the instruction would find its own
                // entries in the cells still to be visited.
                for (int32_t x = x0; x <= x1; ++x)
                    for (int32_t y = y0; y <= y1; ++y)
                        grid.Add(CellKey(x, y), b.rectA, b.rectB, index, depth);
            }
            keys.push_back({index, depth + offset, b.materialID, b.textureID});
            maximum = std::max(maximum, depth + offset);
        }
    }
    // The order is total: keys already in it (apart elements of one
    // material, stored in drawing order) are what the sort would give.
    if (!std::is_sorted(keys.begin(), keys.end(), CanvasKeyDrawOrder()))
        std::sort(keys.begin(), keys.end(), CanvasKeyDrawOrder());
}
} // namespace

// Runs the key sort on a plain array, treated as a single run, and copies the instructions out in
// drawing order. A caller may pass its own grid and keys to reuse their storage. When depths is
// given, it is indexed like the input, not like the sorted output.
void SortCanvasInstructions(const dynamic_array<CanvasDrawInstruction>& instructions,
                            dynamic_array<CanvasDrawInstruction>& sorted, dynamic_array<int32_t>* depths,
                            CanvasDepthGrid* gridStorage, dynamic_array<CanvasSortKey>* keyStorage)
{
    CanvasDepthGrid localGrid;
    dynamic_array<CanvasSortKey> localKeys(kMemTempAlloc);
    CanvasDepthGrid& grid = gridStorage != nullptr ? *gridStorage : localGrid;
    dynamic_array<CanvasSortKey>& keys = keyStorage != nullptr ? *keyStorage : localKeys;
    const CanvasInstructionRun all = {0, static_cast<int32_t>(instructions.size())};
    SortCanvasInstructionKeys(instructions.data(), &all, 1, grid, keys);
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

namespace
{
// `sorted[i]` is the i-th of the n instructions in drawing order.
template <class Sorted>
void BuildBatchesInOrder(const Sorted& sorted, size_t n, const ColorRGBAf& canvasColor, CanvasBatchData& data,
                         dynamic_array<CanvasDrawRecord>& records)
{
    const PropertyIDs& ids = GetPropertyIDs();
    data.ResetBatches();
    ReleaseCanvasDrawRecords(records);
    uint32_t vertices = 0;
    uint32_t indices = 0;
    // An instruction that gets no record would leave its mesh reference without an owner, so it is
    // released on the spot.
    const auto drop = [&](size_t i)
    {
        if (sorted[i].meshData != nullptr)
            sorted[i].meshData->Release(kMemVertexData);
    };
    // Index values are 16-bit and count from the sub-batch's base vertex, which limits how many
    // vertices one sub-batch can hold. A mesh that exceeds the limit by itself is not drawn.
    const auto oversized = [&](size_t i)
    { return sorted[i].subMesh.vertexCount > kMaxCanvasSubBatchVertices; };

    size_t i = 0;
    while (i < n)
    {
        const CanvasDrawInstruction& first = sorted[i];
        if (first.placeholder != 0)
        {
            // A nested canvas is a batch by itself. It also ends the batch before it, so the
            // nested drawing lands between its neighbours.
            CanvasBatch batch;
            batch.nested = 1;
            data.batches.push_back(batch);
            records.emplace_back();
            ++i;
            continue;
        }
        // Checked before a batch is opened, so a batch pushed below holds at least one sub-batch.
        if (oversized(i))
        {
            drop(i++);
            continue;
        }
        CanvasBatch batch;
        batch.materialID = first.materialID;
        batch.firstSubBatch = data.subBatchesInUse;
        // One batch collects consecutive instructions of one material, and each turn of this loop
        // cuts one sub-batch from them. A change of texture, alpha-only flag or clip rectangle
        // starts a new sub-batch within the same batch; a change of material or a nested canvas
        // ends the batch.
        for (;;)
        {
            // Oversized instructions are removed before the sub-batch is opened. Otherwise the
            // inner loop could take nothing, i would not move and this loop would never end.
            while (i < n && sorted[i].placeholder == 0 && sorted[i].materialID == batch.materialID &&
                   oversized(i))
                drop(i++);
            if (i >= n || sorted[i].placeholder != 0 || sorted[i].materialID != batch.materialID)
                break;

            // A sub-batch from f.
            const CanvasDrawInstruction& f = sorted[i];
            // Entries left from earlier rebuilds are reused with their property sheets; a new
            // sheet is made when this rebuild needs more than there are.
            if (data.subBatchesInUse == static_cast<int32_t>(data.subBatches.size()))
            {
                CanvasSubBatch entry;
                entry.properties = ORVEX_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
                data.subBatches.push_back(entry);
            }
            CanvasSubBatch& sub = data.subBatches[static_cast<size_t>(data.subBatchesInUse++)];
            ShaderPropertySheet& sheet = *sub.properties;
            sheet.SetTextureInfo(ids.mainTex, f.textureID, kTextureDimension2D);
            // Both branches write the property because a reused sheet still holds the last
            // rebuild's value. The same goes for the clip rectangle below.
            if (f.alphaOnlyTexture != 0)
                sheet.SetVector(ids.textureSampleAdd, 1, 1, 1, 0);
            else
                sheet.SetVector(ids.textureSampleAdd, 0, 0, 0, 0);
            sheet.SetFloat(ids.useClipRect, false, f.rectClipping != 0 ? 1.0f : 0.0f);
            // The clip rectangle is stored as origin and size but handed over as two corners: (10,
            // 20, 100, 50) becomes (10, 20, 110, 70).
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
            // Byte offset into the index buffer, two bytes per 16-bit index: 300 indices already
            // placed give 600.
            sub.range.firstByte = 2 * indices;
            sub.range.baseVertex = baseVertex;
            sub.range.firstVertex = 0;
            const size_t start = i;
            for (size_t j = start; j < n; ++j)
            {
                const CanvasDrawInstruction& taken = sorted[j];
                if (j != start && (taken.placeholder != 0 || !SameDrawState(f, taken)))
                    break;
                // The subtraction gives the vertices already in this sub-batch. When the next mesh
                // does not fit, the sub-batch ends and i stays on that mesh, for the batch loop to
                // take up again.
                if (vertices - baseVertex + taken.subMesh.vertexCount > kMaxCanvasSubBatchVertices)
                    break;
                CanvasDrawRecord& record = records.emplace_back();
                // The instruction's mesh reference passes to the record here without a new AddRef;
                // ReleaseCanvasDrawRecords gives it back.
                record.meshData = taken.meshData;
                record.firstVertex = taken.subMesh.firstVertex;
                record.vertexCount = taken.subMesh.vertexCount;
                record.firstIndexByte = taken.subMesh.firstByte;
                record.indexCount = taken.subMesh.indexCount;
                record.matrix = taken.matrix;
                // Alpha multiplies through all three sources: canvas 0.5, element 0.8 and
                // inherited 0.5 leave 0.2.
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
} // namespace

void BuildCanvasBatches(const dynamic_array<CanvasDrawInstruction>& sorted, const ColorRGBAf& canvasColor,
                        CanvasBatchData& data, dynamic_array<CanvasDrawRecord>& records)
{
    BuildBatchesInOrder(sorted, sorted.size(), canvasColor, data, records);
}

namespace
{
// ---- The jobs -----------------------------------------------------------------

void InstructionBlockJob(void* userData, uint32_t block)
{
    // A block starting at element 32 writes from slot 32 * 8 = 256 on, whatever earlier blocks
    // kept, so the blocks need no lock between them.
    CanvasRebuildScratch& scratch = *static_cast<CanvasRebuildScratch*>(userData);
    const BlockRange& range = scratch.ranges[block];
    // Each block writes only its own slots: 8 per element of the block.
    CanvasDrawInstruction* slots = scratch.blockInstructions.data() + range.startIndex * kMaxCanvasSubMeshes;
    scratch.blockKept[block] = BuildCanvasInstructionSlots(
        scratch.elements, static_cast<int>(range.startIndex),
        static_cast<int>(range.startIndex + range.rangeSize), scratch.culling, slots);
}

// The blocks' kept instructions, in block order, are the rebuild's
// instructions: each numbered by its position among them, read in place.
void CombineInstructionsJob(void* userData)
{
    CanvasRebuildScratch& scratch = *static_cast<CanvasRebuildScratch*>(userData);
    CanvasDrawInstruction* slots = scratch.blockInstructions.data();
    scratch.runs.clear();
    int32_t position = 0;
    for (size_t block = 0; block < scratch.ranges.size(); ++block)
    {
        // If block 0 keeps 3 and block 1, starting at element 16, keeps 2, the runs are (0, 3) and
        // (128, 2) and the instructions are numbered 0 to 4. The gaps are skipped through the
        // runs, so nothing has to be copied together.
        const int32_t begin = static_cast<int32_t>(scratch.ranges[block].startIndex * kMaxCanvasSubMeshes);
        const int32_t kept = scratch.blockKept[block];
        for (int32_t k = 0; k < kept; ++k)
            slots[begin + k].index = position++;
        if (kept > 0)
            scratch.runs.push_back({begin, kept});
    }
    scratch.instructionCount = position;
}

void SortJob(void* userData)
{
    CanvasRebuildScratch& scratch = *static_cast<CanvasRebuildScratch*>(userData);
    // Keys come out holding slot positions in blockInstructions, which is what KeyOrder later
    // indexes with.
    SortCanvasInstructionKeys(scratch.blockInstructions.data(), scratch.runs.data(), scratch.runs.size(),
                              scratch.grid, scratch.keys);
}

// The instructions in the order of the sorted keys, read in place.
struct KeyOrder
{
    const CanvasDrawInstruction* instructions;
    const CanvasSortKey* keys;
    const CanvasDrawInstruction& operator[](size_t i) const
    {
        return instructions[static_cast<size_t>(keys[i].index)];
    }
};

void BatchJob(void* userData)
{
    CanvasRebuildScratch& scratch = *static_cast<CanvasRebuildScratch*>(userData);
    BuildBatchesInOrder(KeyOrder{scratch.blockInstructions.data(), scratch.keys.data()}, scratch.keys.size(),
                        scratch.canvasColor, *scratch.data, scratch.records);
}
} // namespace

namespace
{
constexpr int kDynamicBufferUsage = 1;
// The fewest vertices worth a part of their own in a shared fill, and the most parts.
constexpr uint64_t kCanvasFillPartVertices = 4096;
constexpr int kCanvasMaxFillParts = 16;

void FillCanvasRecords(const CanvasDrawRecord* records, size_t begin, size_t end, uint8_t* vertices,
                       uint16_t* indices, uint32_t written, uint32_t indexWritten, bool linear);

void FillPartJob(void* userData, uint32_t part)
{
    CanvasRebuildScratch& scratch = *static_cast<CanvasRebuildScratch*>(userData);
    const CanvasFillPart& fill = scratch.fillParts[part];
    FillCanvasRecords(scratch.records.data(), fill.firstRecord, fill.endRecord,
                      static_cast<uint8_t*>(scratch.geometryOutput.m_VertexOutput),
                      static_cast<uint16_t*>(scratch.geometryOutput.m_IndexOutput), fill.firstVertex,
                      fill.firstIndex, scratch.linearColorSpace);
}

// Splits the records into parts of about equal vertex counts, one for each
// worker and the thread that waits; false when the geometry is too small to
// share or there is nobody to share it with.
bool SplitCanvasFill(CanvasRebuildScratch& scratch)
{
    const int threads = JobQueueExists() ? GetJobQueueThreadCount() + 1 : 1;
    uint64_t total = 0;
    for (const CanvasDrawRecord& record : scratch.records)
        total += record.valid != 0 && record.meshData != nullptr ? record.vertexCount : 0;
    // With 10000 vertices and four threads the limit is 10000 / 4096 = 2 parts. Anything under
    // 8192 vertices gives fewer than two and is filled in one go.
    const uint64_t parts =
        std::min<uint64_t>({static_cast<uint64_t>(threads), total / kCanvasFillPartVertices,
                            static_cast<uint64_t>(kCanvasMaxFillParts)});
    if (parts < 2)
        return false;
    scratch.fillParts.clear();
    // Rounded up so the cuts cannot yield more than the planned number of parts. Parts end between
    // records, so a record larger than the share makes its part longer and may leave fewer parts.
    const uint64_t share = (total + parts - 1) / parts;
    CanvasFillPart part;
    uint64_t inPart = 0;
    uint32_t vertices = 0;
    uint32_t indices = 0;
    for (size_t r = 0; r < scratch.records.size(); ++r)
    {
        const CanvasDrawRecord& record = scratch.records[r];
        // Must skip the same records as FillCanvasRecords: the running totals become the part's
        // write position, and a mismatch would make parts overwrite each other.
        if (record.valid == 0 || record.meshData == nullptr)
            continue;
        // A part is closed when the next drawable record arrives, so the last part is never
        // without one.
        if (inPart >= share)
        {
            part.endRecord = r;
            scratch.fillParts.push_back(part);
            part.firstRecord = r;
            part.firstVertex = vertices;
            part.firstIndex = indices;
            inPart = 0;
        }
        inPart += record.vertexCount;
        vertices += record.vertexCount;
        indices += record.indexCount;
    }
    part.endRecord = scratch.records.size();
    scratch.fillParts.push_back(part);
    return true;
}

void CanvasGeometryJob(void* geometryOutput)
{
    // The device passes back the address of the output struct. The cast to the whole scratch
    // relies on geometryOutput lying at the very start of CanvasRebuildScratch.
    CanvasRebuildScratch& scratch =
        *reinterpret_cast<CanvasRebuildScratch*>(static_cast<GeometryJobOutput*>(geometryOutput));
    uint8_t* vertices = static_cast<uint8_t*>(scratch.geometryOutput.m_VertexOutput);
    uint16_t* indices = static_cast<uint16_t*>(scratch.geometryOutput.m_IndexOutput);
    // Without both mapped pointers the split is skipped, and FillCanvasGeometry then writes
    // nothing but still releases the records.
    if (vertices != nullptr && indices != nullptr && SplitCanvasFill(scratch))
    {
        // The parts write apart ranges of the mapped memory; this job waits
        // for them (running parts itself), then drops the references.
        JobWaitHandle parts;
        ScheduleJobForEach(parts, &FillPartJob, &scratch, static_cast<uint32_t>(scratch.fillParts.size()),
                           nullptr);
        // The parts read mesh data through the records, so the references must last until all of
        // them have finished.
        SyncFence(parts);
        ReleaseCanvasDrawRecords(scratch.records);
        return;
    }
    FillCanvasGeometry(scratch.records, vertices, indices, scratch.linearColorSpace);
}

// Grows a buffer (made on first use) to at least `bytes`; false without one.
template <class Buffer>
bool EnsureBufferSize(GfxDevice& device, Buffer*& buffer, Buffer* (GfxDevice::*create)(), size_t bytes)
{
    if (buffer == nullptr)
        buffer = (device.*create)();
    if (buffer == nullptr)
        return false;
    // A buffer that is already large enough is left as it is, so it settles at the largest size a
    // rebuild has asked for. The null data pointer sets a size without contents; the geometry job
    // writes those.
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
    // The totals come from the source because the kept records are not known until the jobs have
    // run. Culled or dropped elements can leave the tail unused; the totals must never be less
    // than what the records take.
    const size_t vertexBytes = static_cast<size_t>(vertexTotal) * kCanvasVertexStride;
    const size_t indexBytes = static_cast<size_t>(indexTotal) * sizeof(uint16_t);
    const bool vertices =
        EnsureBufferSize(device, data.vertexBuffer, &GfxDevice::CreateVertexBuffer, vertexBytes);
    const bool indices =
        EnsureBufferSize(device, data.indexBuffer, &GfxDevice::CreateIndexBuffer, indexBytes);
    if (data.vertexDeclaration == nullptr)
    {
        MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(kCanvasVertexChannels);
        data.vertexDeclaration = format->GetVertexDeclaration(device, kCanvasVertexChannels, nullptr);
    }
    scratch.linearColorSpace = GetActiveColorSpace() == kLinearColorSpace;
    GeometryJobInstruction job;
    job.handle = device.AllocateGeometryJobFence();
    job.output = &scratch.geometryOutput;
    // The fill reads the records that BatchJob writes, so it may not start before that job's
    // fence.
    job.dependency = data.fence;
    // If one buffer could not be made, the job still goes out, because it is what releases the
    // records' mesh references.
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
    // First of all, since the previous rebuild may still be writing the scratch and the batches
    // that are reset next.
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
    // Alpha is rounded to the nearest of 256 steps: 0.5 becomes 128 and then 128 / 255, about
    // 0.502.
    const int a = static_cast<int>(alpha * 255.0f + 0.5f);
    scratch.canvasColor = ColorRGBAf(1.0f, 1.0f, 1.0f, static_cast<float>(a) / 255.0f);
    scratch.data = &data;
    const int jobCount = std::max(1, CalculateJobCount(elementCount, kCanvasInstructionBlock));
    // Sized for the largest block count first, then cut to the number of ranges
    // BuildJobBlockRanges filled in. CombineInstructionsJob relies on ranges.size() being the true
    // block count.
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
    // Waiting for this one fence covers the earlier stages too, as each depends on the one before.
    ScheduleJobDepends(data.fence, &BatchJob, &scratch, sortFence);
    ScheduleCanvasGeometry(data, scratch, static_cast<uint32_t>(source.vertexTotal),
                           static_cast<uint32_t>(source.indexTotal));
}

void ReleaseCanvasDrawRecords(dynamic_array<CanvasDrawRecord>& records)
{
    // Records in a row on the same mesh data drop their references in one step.
    SharedMeshData* pendingData = nullptr;
    int32_t pendingCount = 0;
    for (CanvasDrawRecord& record : records)
    {
        if (record.valid == 0 || record.meshData == nullptr)
            continue;
        if (record.meshData != pendingData)
        {
            if (pendingData != nullptr)
                pendingData->Release(kMemVertexData, pendingCount);
            pendingData = record.meshData;
            pendingCount = 0;
        }
        ++pendingCount;
    }
    if (pendingData != nullptr)
        pendingData->Release(kMemVertexData, pendingCount);
    // Emptying the list makes a second call harmless: no reference is dropped twice.
    records.clear();
}

namespace
{
// The layout of one canvas vertex as a vertex-data description, for the channel conversion.
struct CanvasVertexLayout
{
    VertexStream streams[kMaxVertexStreams];
    ChannelInfo channels[kShaderChannelCount];

    // Offsets follow one another without gaps: 12 bytes each of position and normal, 4 of colour,
    // 8 for each UV and 16 of tangent, 60 in all. The fill code writes at the same literal
    // offsets, so both have to change together.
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
    // Clamped and then rounded to nearest, so 0.5 gives 127.5 + 0.5 = 128 and values above 1 give
    // 255.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

Vector3f MultiplyVector3x3(const Matrix4x4f& m, const Vector3f& v, float scale)
{
    return Vector3f((m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z) * scale,
                    (m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z) * scale,
                    (m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z) * scale);
}

// The mesh's channels read in place when each one the canvas takes is either
// absent or already in the canvas vertex's format (float positions, normals,
// UVs and tangents, 4-byte colours): null data for an absent channel.
struct DirectChannels
{
    const uint8_t* data[6] = {};
    uint32_t stride[6] = {};
};

// False means one wanted channel has another format or size, and the whole record then goes
// through ConvertChannels. Entries filled before that point are not used. The order of kWanted
// fixes the indices 0 to 5 that FillRecordVerticesDirect reads.
bool GetDirectChannels(const VertexData& source, uint32_t firstVertex, DirectChannels& out)
{
    static const struct
    {
        int channel;
        ChannelFormat format;
        uint8_t dimension;
    } kWanted[6] = {
        {kShaderChannelVertex, ChannelFormat::Float32, 3},
        {kShaderChannelNormal, ChannelFormat::Float32, 3},
        {kShaderChannelColor, ChannelFormat::UNorm8, 4},
        {kShaderChannelTexCoord0, ChannelFormat::Float32, 2},
        {kShaderChannelTexCoord1, ChannelFormat::Float32, 2},
        {kShaderChannelTangent, ChannelFormat::Float32, 4},
    };
    const uint32_t mask = kCanvasVertexChannels & source.GetChannelMask();
    for (int i = 0; i < 6; ++i)
    {
        const int channel = kWanted[i].channel;
        const ChannelInfo& info = source.GetChannel(channel);
        if ((mask & (1u << channel)) == 0 || !info.IsValid() || source.GetDataPtr() == nullptr)
            continue;
        if (info.GetFormat() != kWanted[i].format || info.dimension != kWanted[i].dimension)
            return false;
        const VertexStream& stream = source.GetStream(info.stream);
        out.data[i] = source.GetDataPtr() + stream.offset + info.offset + size_t(firstVertex) * stream.stride;
        out.stride[i] = stream.stride;
    }
    return true;
}

// The colour bytes of one vertex: the mesh colour (as 0 to 1, linear first
// when asked) times the record's colour.
void WriteVertexColour(const uint8_t* meshColour, const Vector4f& recordColour, bool linear, uint8_t* colour)
{
    float c[4] = {meshColour[0] / 255.0f, meshColour[1] / 255.0f, meshColour[2] / 255.0f,
                  meshColour[3] / 255.0f};
    // The loop stops at three because alpha has no gamma curve to undo.
    if (linear)
        for (int k = 0; k < 3; ++k)
            c[k] = GammaToLinearSpace(c[k]);
    colour[0] = ToByte(c[0] * recordColour.x);
    colour[1] = ToByte(c[1] * recordColour.y);
    colour[2] = ToByte(c[2] * recordColour.z);
    colour[3] = ToByte(c[3] * recordColour.w);
}

// One channel of a record's vertices: read(source, vertex) for the first
// `count` vertices when the channel is present, fill(vertex) for the rest (all
// of them when it is absent).
template <class Read, class Fill>
void PlaceChannel(uint8_t* out, uint32_t total, const uint8_t* data, uint32_t stride, uint32_t count,
                  Read read, Fill fill)
{
    const uint32_t readCount = data != nullptr ? std::min(count, total) : 0;
    for (uint32_t j = 0; j < readCount; ++j)
        read(data + size_t(j) * stride, out + size_t(j) * kCanvasVertexStride);
    for (uint32_t j = readCount; j < total; ++j)
        fill(out + size_t(j) * kCanvasVertexStride);
}

// What a record's vertices take from its matrix's 3x3 part and its colour
// alone: the normals' scale and the defaults of absent normals, tangents and
// colours. Kept for the records after it whose part and colour are the same,
// bit for bit (within one fill, so in one colour space).
struct RecordDefaults
{
    bool valid = false;
    float basis[9] = {};
    Vector4f color;
    float normalScale = 1.0f;
    Vector3f normal;
    Vector3f tangent;
    uint8_t colour[4] = {};
};

const RecordDefaults& DefaultsOf(const CanvasDrawRecord& record, bool linear, RecordDefaults& kept)
{
    const Matrix4x4f& m = record.matrix;
    const float basis[9] = {m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), m.Get(0, 1), m.Get(1, 1),
                            m.Get(2, 1), m.Get(0, 2), m.Get(1, 2), m.Get(2, 2)};
    // A bitwise comparison suffices for a cache: at worst, equal values with different bits, such
    // as 0 and -0, are computed again.
    if (kept.valid && std::memcmp(basis, kept.basis, sizeof(basis)) == 0 &&
        std::memcmp(&record.color, &kept.color, sizeof(Vector4f)) == 0)
        return kept;
    const Vector3f column(basis[0], basis[1], basis[2]);
    const float length = std::sqrt(column.x * column.x + column.y * column.y + column.z * column.z);
    // The scale is taken from the x column, so directions keep unit length under a uniform scale:
    // scale 2 gives length 2 and factor 0.5. A column near zero falls back to 1 instead of
    // dividing by almost nothing.
    kept.normalScale = length > 1e-6f ? 1.0f / length : 1.0f;
    kept.normal = MultiplyVector3x3(m, Vector3f(0, 0, -1), kept.normalScale);
    kept.tangent = MultiplyVector3x3(m, Vector3f(1, 0, 0), kept.normalScale);
    const uint8_t white[4] = {255, 255, 255, 255};
    WriteVertexColour(white, record.color, linear, kept.colour);
    std::memcpy(kept.basis, basis, sizeof(basis));
    std::memcpy(&kept.color, &record.color, sizeof(Vector4f));
    kept.valid = true;
    return kept;
}

// One record's vertices from channels read in place, a channel at a time:
// what the conversion and placing below give, byte for byte. The defaults of
// absent channels come from DefaultsOf, kept across like records.
void FillRecordVerticesDirect(const CanvasDrawRecord& record, const DirectChannels& channels, uint32_t count,
                              uint8_t* out, bool linear, RecordDefaults& kept)
{
    const Matrix4x4f& m = record.matrix;
    const RecordDefaults& defaults = DefaultsOf(record, linear, kept);
    const float normalScale = defaults.normalScale;
    const Vector3f defaultNormal = defaults.normal;
    const Vector3f defaultTangent = defaults.tangent;
    // Where absent positions end up: the mesh origin moved by the record's matrix, as the
    // converting path gets by transforming its zero positions.
    const Vector3f origin = m.MultiplyPoint3(Vector3f(0, 0, 0));
    const uint8_t* defaultColour = defaults.colour;
    const float zeroUV[2] = {0, 0};
    const uint32_t total = record.vertexCount;
    const auto copy = [](uint8_t* vertex, int offset, const void* value, size_t bytes)
    { std::memcpy(vertex + offset, value, bytes); };

    PlaceChannel(
        out, total, channels.data[0], channels.stride[0], count,
        [&](const uint8_t* p, uint8_t* vertex)
        {
            float f[3];
            std::memcpy(f, p, 12);
            const Vector3f position = m.MultiplyPoint3(Vector3f(f[0], f[1], f[2]));
            copy(vertex, 0, &position, 12);
        },
        [&](uint8_t* vertex) { copy(vertex, 0, &origin, 12); });
    PlaceChannel(
        out, total, channels.data[1], channels.stride[1], count,
        [&](const uint8_t* p, uint8_t* vertex)
        {
            float f[3];
            std::memcpy(f, p, 12);
            const Vector3f normal = MultiplyVector3x3(m, Vector3f(f[0], f[1], f[2]), normalScale);
            copy(vertex, 12, &normal, 12);
        },
        [&](uint8_t* vertex) { copy(vertex, 12, &defaultNormal, 12); });
    PlaceChannel(
        out, total, channels.data[2], channels.stride[2], count,
        [&](const uint8_t* p, uint8_t* vertex) { WriteVertexColour(p, record.color, linear, vertex + 24); },
        [&](uint8_t* vertex) { copy(vertex, 24, defaultColour, 4); });
    PlaceChannel(
        out, total, channels.data[3], channels.stride[3], count,
        [&](const uint8_t* p, uint8_t* vertex) { copy(vertex, 28, p, 8); },
        [&](uint8_t* vertex) { copy(vertex, 28, zeroUV, 8); });
    PlaceChannel(
        out, total, channels.data[4], channels.stride[4], count,
        [&](const uint8_t* p, uint8_t* vertex) { copy(vertex, 36, p, 8); },
        [&](uint8_t* vertex) { copy(vertex, 36, zeroUV, 8); });
    const float tangentDefault[4] = {defaultTangent.x, defaultTangent.y, defaultTangent.z, -1.0f};
    PlaceChannel(
        out, total, channels.data[5], channels.stride[5], count,
        [&](const uint8_t* p, uint8_t* vertex)
        {
            float f[4];
            std::memcpy(f, p, 16);
            const Vector3f t = MultiplyVector3x3(m, Vector3f(f[0], f[1], f[2]), normalScale);
            // The fourth tangent component is passed on unchanged, since the matrix applies to the
            // direction alone.
            const float tangent[4] = {t.x, t.y, t.z, f[3]};
            copy(vertex, 44, tangent, 16);
        },
        [&](uint8_t* vertex) { copy(vertex, 44, tangentDefault, 16); });
}

// What one fill keeps from record to record: the in-place channels of the
// last mesh data and first vertex asked (records in a row mostly share one
// mesh), and the last record's defaults.
struct FillKept
{
    // Comparing addresses is enough to recognise the mesh, because the records hold references for
    // the length of the fill and the address cannot be reused for another mesh.
    const SharedMeshData* meshData = nullptr;
    uint32_t firstVertex = 0;
    bool direct = false;
    DirectChannels channels;
    RecordDefaults defaults;
};

// One record's vertices at `out`, converted from the mesh and then placed.
void FillRecordVertices(const CanvasDrawRecord& record, uint8_t* out, bool linear, FillKept& cache)
{
    static const CanvasVertexLayout s_Layout;
    const VertexData& source = record.meshData->GetVertexData();
    // Guards the unsigned subtraction: a first vertex past the end gives 0 instead of a huge
    // count. A mesh of 100 vertices with firstVertex 90 and vertexCount 20 leaves 10 to read.
    const uint32_t available =
        source.GetVertexCount() > record.firstVertex ? source.GetVertexCount() - record.firstVertex : 0;
    const uint32_t count = std::min(record.vertexCount, available);
    if (cache.meshData != record.meshData || cache.firstVertex != record.firstVertex)
    {
        cache.channels = DirectChannels();
        cache.direct = GetDirectChannels(source, record.firstVertex, cache.channels);
        cache.meshData = record.meshData;
        cache.firstVertex = record.firstVertex;
    }
    if (cache.direct)
    {
        FillRecordVerticesDirect(record, cache.channels, count, out, linear, cache.defaults);
        return;
    }
    // Defaults for absent channels, then the mesh's channels over them.
    for (uint32_t j = 0; j < record.vertexCount; ++j)
    {
        float* v = reinterpret_cast<float*>(out + j * kCanvasVertexStride);
        // Fifteen floats match the 60-byte vertex: position, normal (0, 0, -1), one float's room
        // for the colour, two UVs, tangent (1, 0, 0, -1). Element 6 is skipped by the two copies,
        // as those four bytes are written as white instead.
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
            // Moves each stream forward to the record's first vertex: ConvertChannels is given a
            // count but no start.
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
        // Transformed in place after the conversion, so defaults and mesh values go through the
        // same matrix and colour step.
        const Vector3f position = m.MultiplyPoint3(Vector3f(f[0], f[1], f[2]));
        const Vector3f normal = MultiplyVector3x3(m, Vector3f(f[3], f[4], f[5]), normalScale);
        f[0] = position.x, f[1] = position.y, f[2] = position.z;
        f[3] = normal.x, f[4] = normal.y, f[5] = normal.z;
        float* tangent = reinterpret_cast<float*>(vertex + 44);
        const Vector3f t = MultiplyVector3x3(m, Vector3f(tangent[0], tangent[1], tangent[2]), normalScale);
        tangent[0] = t.x, tangent[1] = t.y, tangent[2] = t.z;
        uint8_t meshColour[4];
        std::memcpy(meshColour, vertex + 24, 4);
        WriteVertexColour(meshColour, record.color, linear, vertex + 24);
    }
}
} // namespace

namespace
{
// Records [begin, end) written from vertex `written` and index `indexWritten` on.
void FillCanvasRecords(const CanvasDrawRecord* records, size_t begin, size_t end, uint8_t* vertices,
                       uint16_t* indices, uint32_t written, uint32_t indexWritten, bool linear)
{
    FillKept kept;
    for (size_t r = begin; r < end; ++r)
    {
        const CanvasDrawRecord& record = records[r];
        if (record.valid == 0 || record.meshData == nullptr)
            continue;
        FillRecordVertices(record, vertices + static_cast<size_t>(written) * kCanvasVertexStride, linear,
                           kept);
        uint32_t available = 0;
        SubMesh range;
        range.firstByte = record.firstIndexByte;
        range.indexCount = record.indexCount;
        const uint16_t* source = record.meshData->GetSubMeshIndices(range, available);
        // Mesh indices count from the mesh's vertex 0, the output from the sub-batch's base
        // vertex. With written 100, firstVertex 40 and baseVertex 60 the shift is 0, and mesh
        // index 45 stays 45, which is vertex 60 + 45 = 105 of the buffer. Signed arithmetic is
        // needed because the shift can be negative.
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
} // namespace

// Fills the whole buffer on one thread when the work is not split. The records are released even
// when there is no memory to write to, so their mesh references do not outlive the call.
void FillCanvasGeometry(dynamic_array<CanvasDrawRecord>& records, uint8_t* vertices, uint16_t* indices,
                        bool linear)
{
    if (vertices != nullptr && indices != nullptr)
        FillCanvasRecords(records.data(), 0, records.size(), vertices, indices, 0, 0, linear);
    ReleaseCanvasDrawRecords(records);
}

namespace
{
bool IsCurrentCanvasDevice(const CanvasBatchData& data)
{
    return data.device != nullptr && IsGfxDevice() && &GetGfxDevice() == data.device;
}
} // namespace

// Waits for the batch jobs first and then for the geometry job that depends on them, provided its
// device is still the current one. The handle is zeroed afterwards, so a later call does not sync
// the same geometry job again.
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

// The jobs have to be waited for beforehand, as CanvasBatchData::Release does, because the
// geometry job writes into these buffers. If their device is no longer current, the pointers are
// just dropped, since no call can then be made on the owning device.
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
