#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The tiled navigation mesh as the query reads it: tiles found through a hash
// of their (x, z) coordinates, each with polygons, detail triangles and an
// optional BV tree; a shared link array joining polygons across edges; and
// one off-mesh link array for the whole mesh.
//
// Main thread only.

typedef uint64_t dtPolyRef;
typedef uint32_t dtStatus;

constexpr dtStatus DT_SUCCESS = 0x40000000u;
constexpr dtStatus DT_FAILURE = 0x80000000u;
constexpr dtStatus DT_INVALID_PARAM = 0x8u;
constexpr dtStatus DT_BUFFER_TOO_SMALL = 0x10u;
constexpr dtStatus DT_PARTIAL_RESULT = 0x40u;

inline bool dtStatusSucceed(dtStatus status)
{
    return (status & DT_SUCCESS) != 0;
}
inline bool dtStatusFailed(dtStatus status)
{
    return (status & DT_FAILURE) != 0;
}

constexpr int DT_VERTS_PER_POLYGON = 6;
constexpr int DT_MAX_AREAS = 32;
constexpr uint32_t DT_NULL_LINK = 0xFFFFFFFFu;
constexpr uint8_t DT_LINK_INTERNAL = 0xFF;
constexpr float DT_LARGEST_FLOAT = 3.4028235e38f;

enum dtPolyRefType : uint32_t
{
    DT_POLYTYPE_GROUND = 0,
    DT_POLYTYPE_OFFMESH_LINK = 1,
};

struct dtPoly
{
    uint16_t verts[DT_VERTS_PER_POLYGON];
    uint8_t vertCount;
    uint32_t flags;
};

struct dtLink
{
    dtPolyRef ref;
    uint32_t next;
    uint8_t edge;
    uint8_t side;
    uint8_t bmin;
    uint8_t bmax;
};

struct dtPolyDetail
{
    uint32_t vertBase;
    uint32_t triBase;
    uint8_t vertCount;
    uint8_t triCount;
};

struct dtBVNode
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int32_t i;
};

struct dtMeshHeader
{
    int32_t x;
    int32_t z;
    int32_t polyCount;
    int32_t bvNodeCount;
    float bmin[3];
    float bmax[3];
    float bvQuantFactor;
};

struct dtMeshTile
{
    uint32_t salt = 1;
    int32_t next = -1;
    bool hasData = false;
    dtMeshHeader header = {};
    std::vector<dtPoly> polys;
    std::vector<uint32_t> firstLinks; // per polygon, DT_NULL_LINK ends
    std::vector<float> verts;         // x, y, z per vertex
    std::vector<dtPolyDetail> detailMeshes;
    std::vector<float> detailVerts;
    std::vector<uint16_t> detailTris; // three vertex indices and a flags value each
    std::vector<dtBVNode> bvTree;
};

struct dtOffMeshLink
{
    float pos[6];
    uint32_t flags;
    uint16_t salt;
    uint32_t firstLink;
};

class dtNavMesh
{
public:
    static constexpr int kHashBuckets = 64;

    explicit dtNavMesh(float tileSize);

    float GetTileSize() const { return m_TileSize; }

    // Takes a tile of data; its coordinates come from its header. Returns the
    // tile index.
    int AddTile(dtMeshTile tile);
    int AddOffMeshLink(const dtOffMeshLink& link);
    // Appends a link to the shared array and chains it in front of the
    // polygon's (or off-mesh link's) list.
    void AddLink(dtPolyRef from, dtPolyRef to, uint8_t edge, uint8_t side, uint8_t bmin, uint8_t bmax);

    int GetTileCount() const { return static_cast<int>(m_Tiles.size()); }
    const dtMeshTile& GetTile(int index) const { return m_Tiles[static_cast<size_t>(index)]; }
    dtMeshTile& GetTileForEdit(int index) { return m_Tiles[static_cast<size_t>(index)]; }
    const dtLink& GetLink(uint32_t index) const { return m_Links[index]; }
    const dtOffMeshLink& GetOffMeshLink(int index) const
    {
        return m_OffMeshLinks[static_cast<size_t>(index)];
    }
    int GetOffMeshLinkCount() const { return static_cast<int>(m_OffMeshLinks.size()); }

    // Tiles at a tile coordinate through the hash, at most maxTiles.
    int GetTilesAt(int x, int z, const dtMeshTile** tiles, int maxTiles) const;
    void GetTileRange(int& minX, int& minZ, int& maxX, int& maxZ) const;
    int GetMeshVersion() const { return m_Version; }

    static dtPolyRef EncodePolyRef(uint32_t salt, uint32_t tile, uint32_t type, uint32_t poly);
    static void DecodePolyRef(dtPolyRef ref, uint32_t& salt, uint32_t& tile, uint32_t& type, uint32_t& poly);
    dtPolyRef GetPolyRef(int tileIndex, int polyIndex) const;
    dtPolyRef GetOffMeshLinkRef(int linkIndex) const;

    // Reference checks: 0 fails plainly, anything else that does not check out
    // fails with the invalid-parameter bit.
    dtStatus CheckPolyRef(dtPolyRef ref) const;
    bool IsValidPolyRef(dtPolyRef ref) const { return dtStatusSucceed(CheckPolyRef(ref)); }
    static bool IsOffMeshLinkRef(dtPolyRef ref);
    dtStatus GetTileAndPolyByRef(dtPolyRef ref, const dtMeshTile** tile, const dtPoly** poly) const;
    dtStatus GetOffMeshLinkByRef(dtPolyRef ref, const dtOffMeshLink** link) const;
    dtStatus GetPolyFlags(dtPolyRef ref, uint32_t& flags) const;
    // First link of a ground polygon or an off-mesh link (DT_NULL_LINK when none).
    uint32_t GetFirstLink(dtPolyRef ref) const;
    // Neighbours across one edge of a ground polygon, at most maxNeighbours (4 in practice).
    int GetPolyNeighbours(dtPolyRef ref, int edge, dtPolyRef* neighbours, int maxNeighbours) const;
    // The polygon's vertices (x, y, z each) into verts; returns the count.
    int GetPolyVerts(dtPolyRef ref, float* verts) const;

private:
    static uint32_t HashTileCoordinate(int x, int z);

    float m_TileSize;
    int m_MinX = 0;
    int m_MinZ = 0;
    int m_MaxX = -1;
    int m_MaxZ = -1;
    int m_Version = 1;
    std::vector<int32_t> m_TileHash;
    std::vector<dtMeshTile> m_Tiles;
    std::vector<dtLink> m_Links;
    std::vector<dtOffMeshLink> m_OffMeshLinks;
};
