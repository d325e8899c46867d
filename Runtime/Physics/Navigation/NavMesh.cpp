/*
 * Stores the tiles, off-mesh links and polygon connections of a navigation mesh and resolves
 * packed references to them. AddTile and AddOffMeshLink fill the mesh and raise m_Version; AddLink
 * then connects polygons that already exist. All connections share m_Links, where each polygon or
 * off-mesh link heads its own chain of indexes. Lookups that take a reference validate it first,
 * for which CheckPolyRef compares the salt and ranges, and report failure instead of indexing with
 * a bad one.
 */
#include "Runtime/Physics/Navigation/NavMesh.h"

#include <algorithm>

namespace
{
// The four widths add up to 64 bits. From the low end a reference holds polygon, type, tile and
// salt.
constexpr uint32_t kPolyBits = 16;
constexpr uint32_t kTypeBits = 4;
constexpr uint32_t kTileBits = 28;
constexpr uint32_t kSaltBits = 16;
} // namespace

dtNavMesh::dtNavMesh(float tileSize) : m_TileSize(tileSize), m_TileHash(kHashBuckets, -1) {}

uint32_t dtNavMesh::HashTileCoordinate(int x, int z)
{
    // Unsigned arithmetic lets negative coordinates wrap in a defined way. The mask picks a bucket
    // evenly only if kHashBuckets is a power of two. Different coordinates can share a bucket, so
    // GetTilesAt compares them again.
    const uint32_t h1 = 0x8da6b343u;
    const uint32_t h2 = 0xd8163841u;
    return (h1 * static_cast<uint32_t>(x) + h2 * static_cast<uint32_t>(z)) & (kHashBuckets - 1);
}

int dtNavMesh::AddTile(dtMeshTile tile)
{
    const int index = static_cast<int>(m_Tiles.size());
    tile.hasData = true;
    // The counts come from the arrays themselves, because CheckPolyRef relies on polyCount as the
    // bound for polygon indexes.
    tile.header.polyCount = static_cast<int32_t>(tile.polys.size());
    tile.header.bvNodeCount = static_cast<int32_t>(tile.bvTree.size());
    tile.firstLinks.assign(tile.polys.size(), DT_NULL_LINK);
    const uint32_t bucket = HashTileCoordinate(tile.header.x, tile.header.z);
    // The tile becomes the head of its bucket's chain, so the newest is found first. Its index is
    // the size before the push below.
    tile.next = m_TileHash[bucket];
    m_TileHash[bucket] = index;
    // A maximum below the minimum means no tile has set the range yet.
    if (m_MaxX < m_MinX)
    {
        m_MinX = m_MaxX = tile.header.x;
        m_MinZ = m_MaxZ = tile.header.z;
    }
    else
    {
        m_MinX = std::min(m_MinX, tile.header.x);
        m_MaxX = std::max(m_MaxX, tile.header.x);
        m_MinZ = std::min(m_MinZ, tile.header.z);
        m_MaxZ = std::max(m_MaxZ, tile.header.z);
    }
    m_Tiles.push_back(std::move(tile));
    ++m_Version;
    return index;
}

int dtNavMesh::AddOffMeshLink(const dtOffMeshLink& link)
{
    m_OffMeshLinks.push_back(link);
    m_OffMeshLinks.back().firstLink = DT_NULL_LINK;
    ++m_Version;
    return static_cast<int>(m_OffMeshLinks.size()) - 1;
}

void dtNavMesh::AddLink(dtPolyRef from, dtPolyRef to, uint8_t edge, uint8_t side, uint8_t bmin, uint8_t bmax)
{
    // The from reference is decoded without validation, so it must name an existing polygon or
    // link. Only its chain changes; a connection usable both ways needs a second call.
    uint32_t* head = nullptr;
    uint32_t salt, tileIndex, type, polyIndex;
    DecodePolyRef(from, salt, tileIndex, type, polyIndex);
    if (type == DT_POLYTYPE_OFFMESH_LINK)
        head = &m_OffMeshLinks[polyIndex].firstLink;
    else
        head = &m_Tiles[tileIndex].firstLinks[polyIndex];
    // The new link goes in front: with four links stored and a head of 2, it gets index 4 and next
    // 2, and the head becomes 4.
    const uint32_t index = static_cast<uint32_t>(m_Links.size());
    m_Links.push_back(dtLink{to, *head, edge, side, bmin, bmax});
    *head = index;
}

int dtNavMesh::GetTilesAt(int x, int z, const dtMeshTile** tiles, int maxTiles) const
{
    int count = 0;
    for (int32_t index = m_TileHash[HashTileCoordinate(x, z)]; index != -1 && count < maxTiles;
         index = m_Tiles[static_cast<size_t>(index)].next)
    {
        const dtMeshTile& tile = m_Tiles[static_cast<size_t>(index)];
        // Several tiles may share a coordinate, and those beyond maxTiles are dropped without
        // notice.
        if (tile.hasData && tile.header.x == x && tile.header.z == z)
            tiles[count++] = &tile;
    }
    return count;
}

void dtNavMesh::GetTileRange(int& minX, int& minZ, int& maxX, int& maxZ) const
{
    minX = m_MinX;
    minZ = m_MinZ;
    maxX = m_MaxX;
    maxZ = m_MaxZ;
}

dtPolyRef dtNavMesh::EncodePolyRef(uint32_t salt, uint32_t tile, uint32_t type, uint32_t poly)
{
    // Nothing is masked, so a value too wide for its field would spill into the next. Salt 1, tile
    // 2, type 1 and polygon 3 give 0x0001000000210003.
    return (static_cast<dtPolyRef>(salt) << (kPolyBits + kTypeBits + kTileBits)) |
           (static_cast<dtPolyRef>(tile) << (kPolyBits + kTypeBits)) |
           (static_cast<dtPolyRef>(type) << kPolyBits) | static_cast<dtPolyRef>(poly);
}

void dtNavMesh::DecodePolyRef(dtPolyRef ref, uint32_t& salt, uint32_t& tile, uint32_t& type, uint32_t& poly)
{
    salt = static_cast<uint32_t>((ref >> (kPolyBits + kTypeBits + kTileBits)) & ((1u << kSaltBits) - 1));
    tile = static_cast<uint32_t>((ref >> (kPolyBits + kTypeBits)) & ((1u << kTileBits) - 1));
    type = static_cast<uint32_t>((ref >> kPolyBits) & ((1u << kTypeBits) - 1));
    poly = static_cast<uint32_t>(ref & ((1u << kPolyBits) - 1));
}

dtPolyRef dtNavMesh::GetPolyRef(int tileIndex, int polyIndex) const
{
    return EncodePolyRef(m_Tiles[static_cast<size_t>(tileIndex)].salt, static_cast<uint32_t>(tileIndex),
                         DT_POLYTYPE_GROUND, static_cast<uint32_t>(polyIndex));
}

dtPolyRef dtNavMesh::GetOffMeshLinkRef(int linkIndex) const
{
    // The tile field is fixed at 0, since off-mesh links sit in one list of their own, and the
    // polygon field holds the link index.
    return EncodePolyRef(m_OffMeshLinks[static_cast<size_t>(linkIndex)].salt, 0, DT_POLYTYPE_OFFMESH_LINK,
                         static_cast<uint32_t>(linkIndex));
}

bool dtNavMesh::IsOffMeshLinkRef(dtPolyRef ref)
{
    // Only the type bits are read, so a true answer does not mean the link exists.
    uint32_t salt, tile, type, poly;
    DecodePolyRef(ref, salt, tile, type, poly);
    return type == DT_POLYTYPE_OFFMESH_LINK;
}

dtStatus dtNavMesh::CheckPolyRef(dtPolyRef ref) const
{
    // Zero means no polygon and fails without DT_INVALID_PARAM, unlike a malformed or outdated
    // reference.
    if (ref == 0)
        return DT_FAILURE;
    uint32_t salt, tile, type, poly;
    DecodePolyRef(ref, salt, tile, type, poly);
    if (type == DT_POLYTYPE_OFFMESH_LINK)
    {
        if (poly >= m_OffMeshLinks.size() || m_OffMeshLinks[poly].salt != salt)
            return DT_FAILURE | DT_INVALID_PARAM;
        return DT_SUCCESS;
    }
    if (type != DT_POLYTYPE_GROUND || tile >= m_Tiles.size())
        return DT_FAILURE | DT_INVALID_PARAM;
    const dtMeshTile& meshTile = m_Tiles[tile];
    if (meshTile.salt != salt || !meshTile.hasData ||
        poly >= static_cast<uint32_t>(meshTile.header.polyCount))
        return DT_FAILURE | DT_INVALID_PARAM;
    return DT_SUCCESS;
}

dtStatus dtNavMesh::GetTileAndPolyByRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const
{
    const dtStatus status = CheckPolyRef(ref);
    if (dtStatusFailed(status))
        return status;
    // Off-mesh links have no tile or polygon, so even a valid one is refused. The output pointers
    // are written only on success.
    if (IsOffMeshLinkRef(ref))
        return DT_FAILURE | DT_INVALID_PARAM;
    uint32_t salt, tileIndex, type, polyIndex;
    DecodePolyRef(ref, salt, tileIndex, type, polyIndex);
    *tile = &m_Tiles[tileIndex];
    *poly = &m_Tiles[tileIndex].polys[polyIndex];
    return DT_SUCCESS;
}

dtStatus dtNavMesh::GetOffMeshLinkByRef(dtPolyRef ref, const dtOffMeshLink** link) const
{
    const dtStatus status = CheckPolyRef(ref);
    if (dtStatusFailed(status))
        return status;
    if (!IsOffMeshLinkRef(ref))
        return DT_FAILURE | DT_INVALID_PARAM;
    *link = &m_OffMeshLinks[ref & 0xFFFF];
    return DT_SUCCESS;
}

dtStatus dtNavMesh::GetPolyFlags(dtPolyRef ref, uint32_t& flags) const
{
    const dtStatus status = CheckPolyRef(ref);
    if (dtStatusFailed(status))
        return status;
    if (IsOffMeshLinkRef(ref))
    {
        // The low 16 bits are the link index, already checked against the list by CheckPolyRef.
        flags = m_OffMeshLinks[ref & 0xFFFF].flags;
        return DT_SUCCESS;
    }
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    const dtStatus found = GetTileAndPolyByRef(ref, &tile, &poly);
    if (dtStatusFailed(found))
        return found;
    flags = poly->flags;
    return DT_SUCCESS;
}

uint32_t dtNavMesh::GetFirstLink(dtPolyRef ref) const
{
    // With no first link, GetPolyNeighbours ends its loop at once and answers 0 for a bad
    // reference.
    if (!IsValidPolyRef(ref))
        return DT_NULL_LINK;
    uint32_t salt, tile, type, poly;
    DecodePolyRef(ref, salt, tile, type, poly);
    if (type == DT_POLYTYPE_OFFMESH_LINK)
        return m_OffMeshLinks[poly].firstLink;
    return m_Tiles[tile].firstLinks[poly];
}

int dtNavMesh::GetPolyNeighbours(dtPolyRef ref, int edge, dtPolyRef* neighbours, int maxNeighbours) const
{
    int count = 0;
    // The chain mixes all edges of the polygon, so each link is tested; the most recently added
    // come first.
    for (uint32_t i = GetFirstLink(ref); i != DT_NULL_LINK && count < maxNeighbours; i = m_Links[i].next)
    {
        if (m_Links[i].edge == edge && m_Links[i].ref != 0)
            neighbours[count++] = m_Links[i].ref;
    }
    return count;
}

int dtNavMesh::GetPolyVerts(dtPolyRef ref, float* verts) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(GetTileAndPolyByRef(ref, &tile, &poly)))
        return 0;
    // Tile vertices are stored as flat x, y, z triples, hence the factor 3. The caller must
    // provide room for three floats per vertex; 0 means the reference is bad or an off-mesh link.
    for (int i = 0; i < poly->vertCount; ++i)
        std::copy_n(&tile->verts[poly->verts[i] * 3u], 3, &verts[i * 3]);
    return poly->vertCount;
}
