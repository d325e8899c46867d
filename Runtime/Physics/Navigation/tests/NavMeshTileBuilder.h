/*
 * Builds a flat square-grid tile in memory, hands it to a navigation mesh and joins its polygons
 * with links. AddGridTile fills vertices, polygons, detail triangles and header from the
 * description, and if asked quantizes the polygon bounds and has BuildBVSubtree lay them out as a
 * tree. Only then does the tile move into the mesh, because links are made from polygon references
 * that need the tile index AddTile returns. The last two helpers take references to polygons
 * already in the mesh and add a boundary portal or an off-mesh link.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/Physics/Navigation/NavMesh.h"

// Hand-built navigation tiles for the navigation tests and benchmarks: a grid
// of square ground polygons (polygon index = z x cellsX + x), wound so that
// edge 0 faces -x, 1 faces +z, 2 faces +x and 3 faces -z, with internal links
// between neighbours.
struct NavMeshGridDesc
{
    // Zero cells in either direction gives a tile with no polygons, no tree and no links.
    int cellsX = 1;
    int cellsZ = 1;
    float cellSize = 1.0f;
    float originX = 0.0f;
    float originZ = 0.0f;
    float height = 0.0f;
    // Copied to the header only. The origin is not derived from them, so a caller placing several
    // tiles must keep both in agreement.
    int tileX = 0;
    int tileZ = 0;
    uint32_t flags = 1;
    // When false, bvTree stays empty, though the header still gets its quantization factor.
    bool withBVTree = true;
    bool withDetail = true; // two detail triangles per polygon
};

enum NavGridEdge
{
    // Each value is also the index of the polygon corner where that edge starts, so it depends on
    // the corner order set in AddGridTile.
    kNavEdgeWest = 0,
    kNavEdgeNorth = 1,
    kNavEdgeEast = 2,
    kNavEdgeSouth = 3,
};

namespace NavMeshTileBuilderDetail
{
// Used to quantize the bounds and also stored in the header, so the two cannot drift apart. With
// 16 steps per unit, a 16-bit bound reaches 65535 / 16, just under 4096 units from the tile's
// minimum corner.
constexpr float kQuantCellsPerUnit = 16.0f;

// One polygon's bounds in quantized steps, measured from the header's minimum corner.
struct BVItem
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int polyIndex;
};

// Appends the tree for items [begin, end) to nodes, parent before children, and reorders that
// range while doing so. The range must hold at least one item, since an empty one would never
// reach the leaf case. A range of n items yields 2n - 1 nodes.
inline void BuildBVSubtree(std::vector<BVItem>& items, int begin, int end, std::vector<dtBVNode>& nodes)
{
    // The slot is reserved first so that the parent precedes its children. It is remembered by
    // index because the recursive calls grow the vector, which can move its elements.
    const size_t nodeIndex = nodes.size();
    nodes.push_back(dtBVNode{});
    dtBVNode node{};
    if (end - begin == 1)
    {
        std::copy_n(items[static_cast<size_t>(begin)].bmin, 3, node.bmin);
        std::copy_n(items[static_cast<size_t>(begin)].bmax, 3, node.bmax);
        // A leaf stores the polygon index, which is zero or more; inner nodes store a negative
        // number.
        node.i = items[static_cast<size_t>(begin)].polyIndex;
        nodes[nodeIndex] = node;
        return;
    }
    std::copy_n(items[static_cast<size_t>(begin)].bmin, 3, node.bmin);
    std::copy_n(items[static_cast<size_t>(begin)].bmax, 3, node.bmax);
    for (int i = begin + 1; i < end; ++i)
    {
        for (int k = 0; k < 3; ++k)
        {
            node.bmin[k] = std::min(node.bmin[k], items[static_cast<size_t>(i)].bmin[k]);
            node.bmax[k] = std::max(node.bmax[k], items[static_cast<size_t>(i)].bmax[k]);
        }
    }
    // Split along the longer horizontal side, x on a tie. Height is ignored, as the grid is flat.
    const int axis = (node.bmax[0] - node.bmin[0]) >= (node.bmax[2] - node.bmin[2]) ? 0 : 2;
    std::sort(items.begin() + begin, items.begin() + end,
              [axis](const BVItem& a, const BVItem& b) { return a.bmin[axis] < b.bmin[axis]; });
    // With two or more items both halves are non-empty; three items split into one and two.
    const int split = begin + (end - begin) / 2;
    BuildBVSubtree(items, begin, split, nodes);
    BuildBVSubtree(items, split, end, nodes);
    // The size of this subtree, itself included, negated: how far to step to skip it. With four
    // leaves the root stores -7 and its left child, at index 1, stores -3, which leads on to the
    // right child at index 4.
    node.i = -static_cast<int32_t>(nodes.size() - nodeIndex);
    nodes[nodeIndex] = node;
}
} // namespace NavMeshTileBuilderDetail

// Adds the tile to the mesh and links its neighbouring polygons; returns the
// tile index.
inline int AddGridTile(dtNavMesh& mesh, const NavMeshGridDesc& desc)
{
    dtMeshTile tile;
    // One more vertex than cells per row, so a 2 by 1 grid has 3 x 2 = 6 vertices.
    const int vertsX = desc.cellsX + 1;
    for (int z = 0; z <= desc.cellsZ; ++z)
    {
        for (int x = 0; x <= desc.cellsX; ++x)
        {
            tile.verts.push_back(desc.originX + static_cast<float>(x) * desc.cellSize);
            tile.verts.push_back(desc.height);
            tile.verts.push_back(desc.originZ + static_cast<float>(z) * desc.cellSize);
        }
    }
    for (int z = 0; z < desc.cellsZ; ++z)
    {
        for (int x = 0; x < desc.cellsX; ++x)
        {
            dtPoly poly{};
            // Corners run (x, z), (x, z+1), (x+1, z+1), (x+1, z). With two cells per row, polygon
            // 0 gets vertices 0, 3, 4, 1. Indices are cut to 16 bits, so a tile can hold at most
            // 65536 vertices.
            poly.verts[0] = static_cast<uint16_t>(z * vertsX + x);
            poly.verts[1] = static_cast<uint16_t>((z + 1) * vertsX + x);
            poly.verts[2] = static_cast<uint16_t>((z + 1) * vertsX + x + 1);
            poly.verts[3] = static_cast<uint16_t>(z * vertsX + x + 1);
            poly.vertCount = 4;
            poly.flags = desc.flags;
            const uint32_t polyIndex = static_cast<uint32_t>(tile.polys.size());
            tile.polys.push_back(poly);
            if (desc.withDetail)
            {
                // Each polygon owns two triangles of four values, three corner numbers and a
                // trailing 0, which split the square along the diagonal from corner 0 to corner 2.
                // Polygon 3 starts at triangle 6.
                tile.detailMeshes.push_back(dtPolyDetail{0, polyIndex * 2, 0, 2});
                for (uint16_t value : {0, 1, 2, 0, 0, 2, 3, 0})
                    tile.detailTris.push_back(value);
            }
        }
    }
    dtMeshHeader& header = tile.header;
    header.x = desc.tileX;
    header.z = desc.tileZ;
    header.bmin[0] = desc.originX;
    // One unit of room above and below gives the flat tile a volume; at height 0 the polygons
    // quantize to y = 16.
    header.bmin[1] = desc.height - 1.0f;
    header.bmin[2] = desc.originZ;
    header.bmax[0] = desc.originX + static_cast<float>(desc.cellsX) * desc.cellSize;
    header.bmax[1] = desc.height + 1.0f;
    header.bmax[2] = desc.originZ + static_cast<float>(desc.cellsZ) * desc.cellSize;
    header.bvQuantFactor = NavMeshTileBuilderDetail::kQuantCellsPerUnit;
    if (desc.withBVTree)
    {
        std::vector<NavMeshTileBuilderDetail::BVItem> items;
        for (size_t i = 0; i < tile.polys.size(); ++i)
        {
            NavMeshTileBuilderDetail::BVItem item{};
            item.polyIndex = static_cast<int>(i);
            // Start inverted, so the first vertex sets both bounds.
            float lo[3] = {DT_LARGEST_FLOAT, DT_LARGEST_FLOAT, DT_LARGEST_FLOAT};
            float hi[3] = {-DT_LARGEST_FLOAT, -DT_LARGEST_FLOAT, -DT_LARGEST_FLOAT};
            for (int v = 0; v < tile.polys[i].vertCount; ++v)
            {
                for (int k = 0; k < 3; ++k)
                {
                    lo[k] = std::min(lo[k], tile.verts[tile.polys[i].verts[v] * 3u + static_cast<size_t>(k)]);
                    hi[k] = std::max(hi[k], tile.verts[tile.polys[i].verts[v] * 3u + static_cast<size_t>(k)]);
                }
            }
            for (int k = 0; k < 3; ++k)
            {
                // Rounding down the minimum and up the maximum keeps the polygon inside its box:
                // an edge at 0.3 units is step 4.8, stored as 5 for a maximum and 4 for a minimum.
                // Subtracting the header's corner keeps the values from going negative, which the
                // unsigned cast needs.
                item.bmin[k] = static_cast<uint16_t>(
                    std::floor((lo[k] - header.bmin[k]) * NavMeshTileBuilderDetail::kQuantCellsPerUnit));
                item.bmax[k] = static_cast<uint16_t>(
                    std::ceil((hi[k] - header.bmin[k]) * NavMeshTileBuilderDetail::kQuantCellsPerUnit));
            }
            items.push_back(item);
        }
        if (!items.empty())
            NavMeshTileBuilderDetail::BuildBVSubtree(items, 0, static_cast<int>(items.size()), tile.bvTree);
    }

    // The tile is moved from here on; neither it nor the header reference may be read below.
    const int tileIndex = mesh.AddTile(std::move(tile));
    for (int z = 0; z < desc.cellsZ; ++z)
    {
        for (int x = 0; x < desc.cellsX; ++x)
        {
            // Each polygon adds only its outgoing links, so two neighbours end up with one link
            // each way. Edges on the tile's border get none.
            const dtPolyRef ref = mesh.GetPolyRef(tileIndex, z * desc.cellsX + x);
            if (x > 0)
                mesh.AddLink(ref, mesh.GetPolyRef(tileIndex, z * desc.cellsX + x - 1), kNavEdgeWest,
                             DT_LINK_INTERNAL, 0, 0);
            if (z + 1 < desc.cellsZ)
                mesh.AddLink(ref, mesh.GetPolyRef(tileIndex, (z + 1) * desc.cellsX + x), kNavEdgeNorth,
                             DT_LINK_INTERNAL, 0, 0);
            if (x + 1 < desc.cellsX)
                mesh.AddLink(ref, mesh.GetPolyRef(tileIndex, z * desc.cellsX + x + 1), kNavEdgeEast,
                             DT_LINK_INTERNAL, 0, 0);
            if (z > 0)
                mesh.AddLink(ref, mesh.GetPolyRef(tileIndex, (z - 1) * desc.cellsX + x), kNavEdgeSouth,
                             DT_LINK_INTERNAL, 0, 0);
        }
    }
    return tileIndex;
}

// A boundary portal from one polygon's edge to another polygon (one way; call
// twice for both directions), covering bmin/255 to bmax/255 of the edge.
inline void LinkBoundaryEdge(dtNavMesh& mesh, dtPolyRef from, int edge, dtPolyRef to, uint8_t bmin,
                             uint8_t bmax)
{
    // The 0 stands where links inside a tile pass DT_LINK_INTERNAL.
    mesh.AddLink(from, to, static_cast<uint8_t>(edge), 0, bmin, bmax);
}

// An off-mesh link from `start` (landing on startPoly) to `end` (on endPoly),
// linked both ways; returns its reference.
inline dtPolyRef AddOffMeshLinkBetween(dtNavMesh& mesh, const float* start, const float* end,
                                       dtPolyRef startPoly, dtPolyRef endPoly, uint32_t flags = 1)
{
    dtOffMeshLink link{};
    std::copy_n(start, 3, &link.pos[0]);
    std::copy_n(end, 3, &link.pos[3]);
    link.flags = flags;
    link.salt = 1;
    // The link must be in the mesh first, as its reference is made from the index AddOffMeshLink
    // returns.
    const dtPolyRef ref = mesh.GetOffMeshLinkRef(mesh.AddOffMeshLink(link));
    // The ground polygon's link to the off-mesh link names no edge of it.
    mesh.AddLink(startPoly, ref, 0xFF, DT_LINK_INTERNAL, 0, 0);
    // On the off-mesh link's own links the edge value names the end: 0 leads to startPoly, 1 to
    // endPoly.
    mesh.AddLink(ref, startPoly, 0, DT_LINK_INTERNAL, 0, 0);
    mesh.AddLink(ref, endPoly, 1, DT_LINK_INTERNAL, 0, 0);
    return ref;
}
