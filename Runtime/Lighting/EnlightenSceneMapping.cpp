/*
 * Keeps several arrays that refer to one another by position: renderers name their system, systems
 * name a run of renderers and an atlas, and atlases and terrain chunks name a first system.
 * Appending a scene therefore rebases the incoming indices, and cutting one out moves the later
 * ones down. Lookups by instance ID go through a sorted side table that must be rebuilt whenever
 * the renderers change, while lookups by hash scan the systems. Index-based lookups funnel through
 * one bounds-checked accessor, so a miss travels along a chain of calls as -1 or null.
 * ValidateAfterRead is meant to run after loading, before scenes are added or removed.
 */
#include "Runtime/Lighting/EnlightenSceneMapping.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

// The result is a position in the list, so it holds only until a range is added or erased. It can
// go straight to RemoveScene, which treats -1 as nothing to do.
int FindSceneRange(const dynamic_array<SceneRange>& ranges, int32_t sceneHandle)
{
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        if (ranges[i].sceneHandle == sceneHandle)
            return static_cast<int>(i);
    }
    return -1;
}

void AddSceneRange(dynamic_array<SceneRange>& ranges, int32_t sceneHandle, int32_t first, int32_t count)
{
    ranges.push_back(SceneRange{sceneHandle, first, count});
}

void SetSingleSceneRange(dynamic_array<SceneRange>& ranges, int32_t sceneHandle, int32_t count)
{
    if (count == 0)
        return;
    ranges.clear();
    AddSceneRange(ranges, sceneHandle, 0, count);
}

namespace
{
template <class T> void AppendAll(dynamic_array<T>& array, const dynamic_array<T>& other)
{
    if (!other.empty())
        array.insert(array.end(), other.begin(), other.end());
}

// Erases the half-open run [first, end). The caller must ensure first <= end <= size; RemoveScene
// does so by clamping.
template <class T> void EraseRun(dynamic_array<T>& array, size_t first, size_t end)
{
    if (first != end)
        array.erase(array.begin() + first, array.begin() + end);
}
} // namespace

EnlightenSceneMapping::EnlightenSceneMapping()
    : m_Renderers(kMemDynamicArray), m_Systems(kMemDynamicArray), m_Probesets(kMemDynamicArray),
      m_SceneRanges(kMemDynamicArray), m_SystemAtlases(kMemDynamicArray), m_TerrainChunks(kMemDynamicArray)
{
}

// The sign is tested before the cast, since a negative index would turn into a huge size_t.
// Callers rely on the null result to pass on a failed search or a bad stored index.
const EnlightenSystemInformation* EnlightenSceneMapping::SystemAt(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_Systems.size()
               ? &m_Systems[static_cast<size_t>(index)]
               : nullptr;
}

const EnlightenRendererInformation*
EnlightenSceneMapping::GetRendererInformation(int32_t rendererInstanceID) const
{
    // A branch-free lower bound: the index is far larger than the caches
    // for big scenes, so both halves' next probes are fetched early.
    size_t count = m_RendererIndex.size();
    // The search below reads base->first even when it never loops, so an empty table has to leave
    // here.
    if (count == 0)
        return nullptr;
    const RendererIndexEntry* base = m_RendererIndex.data();
    // Invariant: the first entry not below the ID lies in [base, base + count]. Each pass drops
    // half of the candidates; with 5 entries count goes 5, 3, 2, 1. The last candidate is compared
    // after the loop, which may move base one past the end.
    while (count > 1)
    {
        const size_t half = count / 2;
        __builtin_prefetch(base + half / 2);
        __builtin_prefetch(base + half + half / 2);
        base = base[half].first < rendererInstanceID ? base + half : base;
        count -= half;
    }
    base += base->first < rendererInstanceID ? 1 : 0;
    // The end test must come first because base may point past the last entry. The final test
    // covers a table that is older than m_Renderers and holds a position that no longer exists.
    if (base == m_RendererIndex.data() + m_RendererIndex.size() || base->first != rendererInstanceID ||
        base->second >= m_Renderers.size())
        return nullptr;
    return &m_Renderers[base->second];
}

// An unknown renderer and a renderer whose systemId is out of range both give a
// default-constructed hash.
Hash128 EnlightenSceneMapping::GetRendererInputSystemHash(int32_t rendererInstanceID) const
{
    const EnlightenRendererInformation* renderer = GetRendererInformation(rendererInstanceID);
    const EnlightenSystemInformation* system = renderer != nullptr ? SystemAt(renderer->systemId) : nullptr;
    return system != nullptr ? system->inputSystemHash : Hash128();
}

// Linear scan in array order. If two loaded scenes contain a system with the same hash, the one
// appended earlier wins.
int EnlightenSceneMapping::GetSystemIndex(const Hash128& inputSystemHash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
    {
        const Hash128& hash = m_Systems[i].inputSystemHash;
        if (hash.u64[0] == inputSystemHash.u64[0] && hash.u64[1] == inputSystemHash.u64[1])
            return static_cast<int>(i);
    }
    return -1;
}

const EnlightenSystemInformation*
EnlightenSceneMapping::GetSystemInformation(const Hash128& inputSystemHash) const
{
    // A failed search yields -1, which SystemAt turns into null.
    return SystemAt(GetSystemIndex(inputSystemHash));
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetSystemFirstRenderer(int systemIndex) const
{
    const EnlightenSystemInformation* system = SystemAt(systemIndex);
    if (system == nullptr || system->rendererIndex >= m_Renderers.size())
        return nullptr;
    return &m_Renderers[system->rendererIndex];
}

uint32_t EnlightenSceneMapping::GetSystemRendererCount(int systemIndex) const
{
    const EnlightenSystemInformation* system = SystemAt(systemIndex);
    return system != nullptr ? system->rendererSize : 0;
}

// Accepts null so that it can be chained directly onto a system lookup, as GetSystemAtlasByHash
// does.
const EnlightenSystemAtlasInformation*
EnlightenSceneMapping::GetSystemAtlas(const EnlightenSystemInformation* system) const
{
    if (system == nullptr || system->atlasIndex < 0 ||
        static_cast<size_t>(system->atlasIndex) >= m_SystemAtlases.size())
        return nullptr;
    return &m_SystemAtlases[static_cast<size_t>(system->atlasIndex)];
}

const EnlightenSystemAtlasInformation*
EnlightenSceneMapping::GetSystemAtlasByHash(const Hash128& inputSystemHash) const
{
    return GetSystemAtlas(GetSystemInformation(inputSystemHash));
}

void EnlightenSceneMapping::GetRadiositySystemHashes(dynamic_array<Hash128>& hashes) const
{
    // The old contents are replaced. Leaving the elements uninitialized is fine because the loop
    // writes every slot, and hashes[i] belongs to system i.
    hashes.resize_uninitialized(m_Systems.size());
    for (size_t i = 0; i < m_Systems.size(); ++i)
        hashes[i] = m_Systems[i].radiositySystemHash;
}

// A terrain entry stores no instance ID of its own; the terrain is identified by the first
// renderer of its first system.
const EnlightenRendererInformation*
EnlightenSceneMapping::TerrainRenderer(const EnlightenTerrainChunksInformation& terrain) const
{
    return GetSystemFirstRenderer(terrain.firstSystemId);
}

// The outputs are written only on success. firstSystem is required, while either count may be
// null.
bool EnlightenSceneMapping::GetTerrainChunkSystems(int32_t terrainInstanceID, int32_t* firstSystem,
                                                   int32_t* numChunksInX, int32_t* numChunksInY) const
{
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
    {
        const EnlightenRendererInformation* renderer = TerrainRenderer(terrain);
        if (renderer == nullptr || renderer->renderer.GetInstanceID() != terrainInstanceID)
            continue;
        *firstSystem = terrain.firstSystemId;
        if (numChunksInX != nullptr)
            *numChunksInX = terrain.numChunksInX;
        if (numChunksInY != nullptr)
            *numChunksInY = terrain.numChunksInY;
        return true;
    }
    return false;
}

// Matches only the hash of a terrain's first system; the hash of a later chunk returns false. Both
// outputs are required and stay untouched on failure.
bool EnlightenSceneMapping::GetTerrainChunkCounts(int32_t* numChunksInX, int32_t* numChunksInY,
                                                  const Hash128& inputSystemHash) const
{
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
    {
        const EnlightenSystemInformation* system = SystemAt(terrain.firstSystemId);
        if (system == nullptr || system->inputSystemHash != inputSystemHash)
            continue;
        *numChunksInX = terrain.numChunksInX;
        *numChunksInY = terrain.numChunksInY;
        return true;
    }
    return false;
}

// Finds which chunk of the terrain the system is and returns that chunk's part of the terrain's UV
// square as (scaleX, scaleY, offsetX, offsetY). Several entries may name the same terrain, so the
// search moves on when one of them lacks the hash.
bool EnlightenSceneMapping::GetTerrainChunkUVScaleOffset(Vector4f* scaleOffset, int32_t terrainInstanceID,
                                                         const Hash128& inputSystemHash) const
{
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
    {
        const EnlightenRendererInformation* renderer = TerrainRenderer(terrain);
        if (renderer == nullptr || renderer->renderer.GetInstanceID() != terrainInstanceID)
            continue;
        const int32_t x = terrain.numChunksInX;
        const int32_t y = terrain.numChunksInY;
        // Both counts are divisors below, so an entry without chunks is skipped.
        if (x < 1 || y < 1)
            continue;
        // Widened to 64 bits because the product of two int32 counts can overflow, for example
        // 65536 * 65536.
        const int64_t chunks = int64_t(x) * y;
        for (int64_t j = 0; j < chunks; ++j)
        {
            const EnlightenSystemInformation* system =
                SystemAt(static_cast<int32_t>(terrain.firstSystemId + j));
            // Chunk systems are consecutive, so once one index is past the end the rest are too.
            if (system == nullptr)
                break;
            if (system->inputSystemHash != inputSystemHash)
                continue;
            const float fx = static_cast<float>(x);
            const float fy = static_cast<float>(y);
            // Chunks are numbered along X first. With 4 x 2 chunks, j = 6 is column 2, row 1,
            // giving (0.25, 0.5, 0.5, 0.5).
            const int64_t column = j % x;
            const int64_t row = j / x;
            *scaleOffset =
                Vector4f(1.0f / fx, 1.0f / fy, static_cast<float>(column) / fx, static_cast<float>(row) / fy);
            return true;
        }
    }
    return false;
}

// Makes one scene the owner of all systems present. With no systems the list ends up empty, unlike
// SetSingleSceneRange, which then keeps the old ranges.
void EnlightenSceneMapping::ResetSceneRange(int32_t sceneHandle)
{
    m_SceneRanges.clear();
    if (!m_Systems.empty())
        AddSceneRange(m_SceneRanges, sceneHandle, 0, static_cast<int32_t>(m_Systems.size()));
}

void EnlightenSceneMapping::AddScene(int32_t sceneHandle, const EnlightenSceneMapping& other)
{
    // The sizes before appending are both the offsets for the incoming indices and the starting
    // points of the loops below, so existing entries are not shifted twice.
    const size_t r0 = m_Renderers.size();
    const size_t s0 = m_Systems.size();
    const size_t a0 = m_SystemAtlases.size();
    const size_t t0 = m_TerrainChunks.size();
    AddSceneRange(m_SceneRanges, sceneHandle, static_cast<int32_t>(s0),
                  static_cast<int32_t>(other.m_Systems.size()));

    AppendAll(m_Renderers, other.m_Renderers);
    AppendAll(m_Systems, other.m_Systems);
    AppendAll(m_SystemAtlases, other.m_SystemAtlases);
    AppendAll(m_TerrainChunks, other.m_TerrainChunks);

    // With 3 systems and 10 renderers already present, an incoming systemId of 1 becomes 4 and an
    // incoming rendererIndex of 5 becomes 15.
    for (size_t i = r0; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId += static_cast<int32_t>(s0);
    for (size_t i = s0; i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex += static_cast<uint32_t>(r0);
        m_Systems[i].atlasIndex += static_cast<int32_t>(a0);
    }
    for (size_t i = a0; i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId += static_cast<int32_t>(s0);
    for (size_t i = t0; i < m_TerrainChunks.size(); ++i)
        m_TerrainChunks[i].firstSystemId += static_cast<int32_t>(s0);
    RebuildRendererIndex();
}

// Cuts out the systems of one range with their renderers, atlases and terrain entries, then closes
// the gaps in the remaining indices. The returned shift is for atlas indices held outside the
// mapping.
IndexShift EnlightenSceneMapping::RemoveScene(int rangeIndex)
{
    if (rangeIndex < 0 || static_cast<size_t>(rangeIndex) >= m_SceneRanges.size())
        return IndexShift();
    const size_t i = static_cast<size_t>(rangeIndex);
    const bool wasLast = i + 1 == m_SceneRanges.size();
    // Copied, because the entry is erased before the work is finished.
    const SceneRange range = m_SceneRanges[i];
    const size_t f = static_cast<size_t>(range.first);
    const size_t c = static_cast<size_t>(range.count);
    // Ranges come from AddScene and ResetSceneRange over validated data; a
    // range that no longer fits is only dropped.
    if (range.first < 0 || range.count < 1 || f + c > m_Systems.size())
    {
        m_SceneRanges.erase(m_SceneRanges.begin() + i);
        return IndexShift();
    }
    // The first and last system delimit the scene's renderers and atlases, which relies on both
    // being stored in system order. These are references into m_Systems, so all bounds must be
    // computed before anything is erased.
    const EnlightenSystemInformation& p = m_Systems[f];
    const EnlightenSystemInformation& q = m_Systems[f + c - 1];
    const size_t r0 = std::min<size_t>(p.rendererIndex, m_Renderers.size());
    const size_t r1 = std::clamp<size_t>(size_t(q.rendererIndex) + q.rendererSize, r0, m_Renderers.size());
    const size_t a0 =
        std::min<size_t>(static_cast<size_t>(std::max(p.atlasIndex, 0)), m_SystemAtlases.size());
    // One past the last atlas. With first and last atlasIndex 2 and 3 the run is [2, 4); a
    // negative last index gives an empty run, as the clamp never goes below a0.
    const size_t a1 =
        std::clamp<size_t>(static_cast<size_t>(std::max(q.atlasIndex, -1)) + 1, a0, m_SystemAtlases.size());

    EraseRun(m_Renderers, r0, r1);
    EraseRun(m_Systems, f, f + c);
    m_SceneRanges.erase(m_SceneRanges.begin() + i);
    EraseRun(m_SystemAtlases, a0, a1);

    const int32_t systemCount = static_cast<int32_t>(c);
    // After the erase, position r0 holds the first renderer behind the cut. The loops below start
    // at their cut in the same way, so entries before it keep their indices.
    for (size_t k = r0; k < m_Renderers.size(); ++k)
        m_Renderers[k].systemId -= systemCount;
    for (size_t k = f; k < m_Systems.size(); ++k)
    {
        m_Systems[k].rendererIndex -= static_cast<uint32_t>(r1 - r0);
        m_Systems[k].atlasIndex -= static_cast<int32_t>(a1 - a0);
    }
    // Assumes the ranges are listed in the order of their systems, as AddScene appends them.
    for (size_t k = i; k < m_SceneRanges.size(); ++k)
        m_SceneRanges[k].first -= systemCount;
    for (size_t k = a0; k < m_SystemAtlases.size(); ++k)
        m_SystemAtlases[k].firstSystemId -= systemCount;

    // Entries before the cut stay, those behind it move down, and those inside it are erased. k
    // does not advance after an erase, because the next entry has slid into its place.
    for (size_t k = 0; k < m_TerrainChunks.size();)
    {
        const uint32_t first = static_cast<uint32_t>(m_TerrainChunks[k].firstSystemId);
        if (first < f)
        {
            ++k;
        }
        else if (first >= f + c)
        {
            m_TerrainChunks[k].firstSystemId -= systemCount;
            ++k;
        }
        else
        {
            m_TerrainChunks.erase(m_TerrainChunks.begin() + k);
        }
    }
    RebuildRendererIndex();

    // Nothing followed the last range, so the default shift with delta 0 is returned. Otherwise,
    // for the run [2, 4), the shift is {4, -2} and atlas index 5 becomes 3.
    if (wasLast)
        return IndexShift();
    return IndexShift{static_cast<uint32_t>(a1), -static_cast<int32_t>(a1 - a0)};
}

// Must run after any change to m_Renderers, since the table stores positions and
// GetRendererInformation needs it sorted with unique IDs.
void EnlightenSceneMapping::RebuildRendererIndex()
{
    m_RendererIndex.clear();
    m_RendererIndex.reserve(m_Renderers.size());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererIndex.emplace_back(m_Renderers[i].renderer.GetInstanceID(), static_cast<uint32_t>(i));
    // Stability keeps equal IDs in array order, so unique retains the earliest renderer. IDs 40,
    // 12, 40 sort to (12, 1), (40, 0), (40, 2), and the last pair is dropped.
    std::stable_sort(m_RendererIndex.begin(), m_RendererIndex.end(),
                     [](const RendererIndexEntry& a, const RendererIndexEntry& b)
                     { return a.first < b.first; });
    m_RendererIndex.erase(std::unique(m_RendererIndex.begin(), m_RendererIndex.end(),
                                      [](const RendererIndexEntry& a, const RendererIndexEntry& b)
                                      { return a.first == b.first; }),
                          m_RendererIndex.end());
}

void EnlightenSceneMapping::Clear()
{
    m_Renderers.clear();
    m_Systems.clear();
    m_Probesets.clear();
    m_SceneRanges.clear();
    m_SystemAtlases.clear();
    m_TerrainChunks.clear();
    m_RendererIndex.clear();
}

// Stops at the first bad index, which is the one reported. Terrain entries are not examined here;
// their lookups check firstSystemId through SystemAt.
bool EnlightenSceneMapping::ValidateAfterRead(const char* owner)
{
    const char* field = nullptr;
    size_t entry = 0;
    for (size_t i = 0; i < m_Systems.size() && field == nullptr; ++i)
    {
        const EnlightenSystemInformation& system = m_Systems[i];
        entry = i;
        // Summed in 64 bits: in 32 bits, index 0xFFFFFFFF plus size 2 would wrap to 1 and pass.
        if (uint64_t(system.rendererIndex) + system.rendererSize > m_Renderers.size())
            field = "m_Systems.rendererIndex";
        else if (system.atlasIndex < 0 || static_cast<size_t>(system.atlasIndex) >= m_SystemAtlases.size())
            field = "m_Systems.atlasIndex";
    }
    for (size_t i = 0; i < m_Renderers.size() && field == nullptr; ++i)
    {
        entry = i;
        if (SystemAt(m_Renderers[i].systemId) == nullptr)
            field = "m_Renderers.systemId";
    }
    if (field == nullptr)
        return true;
    ErrorString(
        FormatString("The GI scene mapping of %s is damaged: '%s' of entry %d is out of range. The scene "
                     "will have no realtime GI.",
                     owner, field, static_cast<int>(entry))
            .c_str());
    Clear();
    return false;
}
