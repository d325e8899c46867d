/*
 * Turns the 2D collider shapes of a chunk's tiles into edge colliders on the chunk object. The
 * layer walk picks the chunks to rebuild; for each, the tile shapes become one point list and one
 * list of directed index pairs, which are welded, stripped of shared edges and chained into
 * polylines. Welding must come before the removal and the chaining, since both recognise a common
 * point by its index and not by its position. The collider list on the chunk is then resized to
 * one collider per polyline. State lives in the map, its layers and its chunks; the builder itself
 * holds none.
 */
#include "scripts/SpriteKit/TileMap/EdgeColliderBuilder.h"

#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteKit/TileMap/ColliderWeld.h"
#include "scripts/SpriteKit/TileMap/TileMapBuildUtil.h"

#include <cmath>

namespace sprite_kit
{
using zembla::Array;
using zembla::Ref;

// Orders by x, then by y. An axis decides only when its values differ by more than the tolerance,
// so (1.0, 5) and (1.005, 2) count as equal in x and are ordered by y.
int32_t EdgeColliderBuilder::CompareVertices2D(const Vector2& a, const Vector2& b)
{
    if (const int32_t c = CompareWithTolerance(a.x, b.x))
        return c;
    return CompareWithTolerance(a.y, b.y);
}

int32_t EdgeColliderBuilder::CompareEdges(const std::vector<int32_t>& sorted, int32_t offsetA,
                                          int32_t offsetB)
{
    return CompareSortedTuples<2>(sorted, offsetA, offsetB);
}

namespace
{
int32_t CompareVertex2D(const Vector2& a, const Vector2& b)
{
    return EdgeColliderBuilder::CompareVertices2D(a, b);
}

// The comparison objects of the two sorts: points over the point array,
// edges over the sorted index array.
using VertexOrder2D = PointOrder<Vector2, &CompareVertex2D>;
using EdgeOrder = TupleOrder<2>;

// The unit vector from one point to the other. Points closer than 1e-5 give the zero vector
// instead of a division by almost nothing; its dot product with any direction is 0, so ChainEdges
// never takes such a step for collinear.
Vector2 Direction(const Vector2& from, const Vector2& to)
{
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    return length > 1e-5f ? Vector2(dx / length, dy / length) : Vector2(0.0f, 0.0f);
}
} // namespace

// The edges are rewritten in place to index the returned points, so the caller has to replace its
// point array with the result; the old points no longer fit the edges. The order array is working
// storage for the sort and is dropped.
std::vector<Vector2> EdgeColliderBuilder::WeldVertices2D(const std::vector<Vector2>& points,
                                                         std::vector<int32_t>& edges)
{
    std::vector<Vector2> welded;
    std::vector<int32_t> order;
    WeldPoints<VertexOrder2D>(points, edges, welded, order);
    return welded;
}

// Matching ignores direction, and both partners go, not just the second: {0,1, 1,2, 2,1} leaves
// {0,1}. This is what opens the wall between two solid neighbours, whose common side is stored
// once in each direction.
std::vector<int32_t> EdgeColliderBuilder::RemoveDuplicateEdges(const std::vector<int32_t>& edges)
{
    return RemoveDuplicateTuples<EdgeOrder>(edges);
}

// Grows each polyline greedily from the first unused edge, at its end only, by edges that start
// where it stops. Chains hold point indices until they are finished. A square 0-1, 1-2, 2-3, 3-0
// gives 0, 1, 2, 3, 0, so a closed outline repeats its first point at the end.
std::vector<std::vector<Vector2>> EdgeColliderBuilder::ChainEdges(const std::vector<Vector2>& points,
                                                                  const std::vector<int32_t>& edges)
{
    const int32_t count = static_cast<int32_t>(edges.size()) / 2;
    std::vector<bool> used(static_cast<size_t>(count), false);
    std::vector<std::vector<Vector2>> result;
    std::vector<int32_t> chain;
    auto point = [&](int32_t index) { return points[static_cast<size_t>(index)]; };
    // Edge e runs from point edges[2e] to point edges[2e + 1].
    auto endOf = [&](int32_t edge, size_t side) { return edges[2 * static_cast<size_t>(edge) + side]; };
    for (int32_t i = 0; i < count; ++i)
    {
        if (used[static_cast<size_t>(i)])
            continue;
        used[static_cast<size_t>(i)] = true;
        chain.assign({endOf(i, 0), endOf(i, 1)});
        Vector2 dir = Direction(point(chain[0]), point(chain[1]));
        // Every pass that grows the chain uses up one edge, so the loop ends. The scan starts over
        // after each step because the chain's end has moved and an edge skipped before may fit
        // now.
        bool grown = true;
        while (grown)
        {
            grown = false;
            // Edges before i need no look: by the time i is reached, each of them has started a
            // chain or joined one.
            for (int32_t e = i + 1; e < count; ++e)
            {
                if (used[static_cast<size_t>(e)] || endOf(e, 0) != chain.back())
                    continue;
                const int32_t end = endOf(e, 1);
                const Vector2 newDir = Direction(point(chain.back()), point(end));
                // The dot product of two unit vectors is the cosine of the turn, and 0.999 allows
                // about 2.5 degrees. For (0,0), (1,0), (2,0) it is 1, so the middle point is
                // dropped and one segment from (0,0) to (2,0) remains.
                if (newDir.x * dir.x + newDir.y * dir.y > 0.999f)
                    chain.pop_back(); // a collinear step
                chain.push_back(end);
                used[static_cast<size_t>(e)] = true;
                // The next step is compared with this one, not with the whole merged segment.
                dir = newDir;
                grown = true;
                break;
            }
        }
        std::vector<Vector2> polyline;
        polyline.reserve(chain.size());
        for (int32_t index : chain)
            polyline.push_back(point(index));
        result.push_back(std::move(polyline));
    }
    return result;
}

// Each tile appends its own points and edges, with nothing shared yet: two adjacent boxes give 8
// points and 8 edges. Both vectors are emptied first, so earlier contents don't matter.
void EdgeColliderBuilder::GatherChunkEdges2D(TileMap* map, TileChunk& chunk, int32_t baseY,
                                             std::vector<Vector2>& points, std::vector<int32_t>& edges)
{
    points.clear();
    edges.clear();
    Ref<TileMapAsset> asset = map->mapAsset;
    Ref<zorpSpriteCollectionData> data = map->get_EffectiveSpriteCollection();
    const float rowShift = asset->layout == TileLayout::Staggered ? 0.5f : 0.0f;
    const Vector3 tileSize = asset->tileSize;
    const int32_t entryCount = LengthOf(data->entries);
    const int32_t prefabCount = LengthOf(asset->tilePrefabs);
    const int32_t tileCount = LengthOf(chunk.tiles);
    for (int32_t y = 0; y < map->chunkHeight; ++y)
        for (int32_t x = 0; x < map->chunkWidth; ++x)
        {
            // Cells are stored row by row: in a chunk 4 wide, x 1 and y 2 is cell 9.
            const int32_t cell = x + map->chunkWidth * y;
            if (cell >= tileCount)
                continue; // stored chunk data of another size
            const int32_t raw = (*chunk.tiles)[cell];
            const int32_t id = TileFromRaw(raw);
            // The prefab array may be shorter than the entry array; an id beyond its end counts as
            // having no prefab.
            if (id < 0 || id >= entryCount || (id < prefabCount && (*asset->tilePrefabs)[id] != nullptr))
                continue;
            zorpSpriteEntry* entry = (*data->entries)[id].Get();
            if (entry == nullptr)
                continue;
            const int32_t flags = TileFlagsFromRaw(raw);
            const bool mirrored = IsMirroredTile(flags);
            // The position is relative to the chunk, and baseY enters only through the parity of
            // the absolute row. With staggered rows, tile width 2, x 3, y 1 and baseY 4, row 5 is
            // odd and x becomes 2 * 3.5 = 7. Parity taken from y alone would shift the wrong rows
            // in chunks that begin on an odd row.
            const Vector2 position(
                tileSize.x * (static_cast<float>(x) + rowShift * static_cast<float>((y + baseY) & 1)),
                tileSize.y * static_cast<float>(y));
            // The flip and rotation work in the tile's own space, so they come before the cell
            // position is added.
            auto addPoint = [&](Vector2 p)
            {
                const Vector2 q = FlipRotateVertex2D(map, flags, p);
                points.push_back(Vector2(q.x + position.x, q.y + position.y));
            };
            auto addEdge = [&](int32_t a, int32_t b)
            {
                edges.push_back(a);
                edges.push_back(b);
            };
            if (entry->colliderKind == zorpColliderKind::MeshShape)
            {
                // The first round takes the open paths, the second the closed outlines. They
                // differ only in the edge that leads from the last point back to the first.
                for (int32_t closed = 0; closed < 2; ++closed)
                {
                    ArrayRef<Ref<zorpColliderPath>> paths =
                        closed != 0 ? entry->outlinePaths : entry->edgePaths;
                    for (int32_t p = 0; p < LengthOf(paths); ++p)
                    {
                        zorpColliderPath* path = (*paths)[p].Get();
                        // A missing path counts as one without points and adds no edges.
                        const int32_t m = path == nullptr ? 0 : LengthOf(path->points);
                        // Path indices start at 0, so they are shifted by the number of points
                        // gathered before this path.
                        const int32_t base = static_cast<int32_t>(points.size());
                        for (int32_t k = 0; k < m; ++k)
                            addPoint((*path->points)[k]);
                        if (closed == 0 && m > 1)
                        {
                            // Mirroring turns the side an edge faces, so a mirrored tile stores
                            // its edges end to start. Four points give 0-1, 1-2, 2-3, or mirrored
                            // 3-2, 2-1, 1-0. With mixed directions, ChainEdges could not follow an
                            // outline from one tile into the next.
                            if (!mirrored)
                                for (int32_t k = 0; k <= m - 2; ++k)
                                    addEdge(base + k, base + k + 1);
                            else
                                for (int32_t k = m - 2; k >= 0; --k)
                                    addEdge(base + k + 1, base + k);
                        }
                        else if (closed != 0 && m > 0)
                        {
                            // The modulo closes the ring: three points give 0-1, 1-2, 2-0, or
                            // mirrored 0-2, 2-1, 1-0.
                            if (!mirrored)
                                for (int32_t k = 0; k < m; ++k)
                                    addEdge(base + k, base + (k + 1) % m);
                            else
                                for (int32_t k = m; k >= 1; --k)
                                    addEdge(base + k % m, base + k - 1);
                        }
                    }
                }
            }
            else if (entry->colliderKind == zorpColliderKind::BoxShape)
            {
                if (LengthOf(entry->colliderVertices) < 2)
                    zembla::RaiseIndexOutOfRangeException();
                // A box is stored as its centre and half its size: centre (0.5, 0.5) and half
                // (0.5, 0.5) span (0, 0) to (1, 1). The z values play no part in 2D.
                const Vector3 centre = (*entry->colliderVertices)[0];
                const Vector3 half = (*entry->colliderVertices)[1];
                const Vector2 lo(centre.x - half.x, centre.y - half.y);
                const Vector2 hi(centre.x + half.x, centre.y + half.y);
                const int32_t base = static_cast<int32_t>(points.size());
                // The edge tables rely on this corner order; change one and the other must follow.
                addPoint(Vector2(lo.x, lo.y));
                addPoint(Vector2(hi.x, lo.y));
                addPoint(Vector2(hi.x, hi.y));
                addPoint(Vector2(lo.x, hi.y));
                const int32_t* table = mirrored ? kMirroredBoxEdges : kBoxEdges;
                for (int32_t k = 0; k < 8; k += 2)
                    addEdge(base + table[k], base + table[k + 1]);
            }
        }
}

// The polylines are complete before any collider is touched, so an index error while gathering
// leaves the chunk's present colliders as they were.
void EdgeColliderBuilder::BuildChunkColliders2D(TileMap* map, TileChunk& chunk, int32_t baseY)
{
    std::vector<Vector2> points;
    std::vector<int32_t> edges;
    GatherChunkEdges2D(map, chunk, baseY, points, edges);
    // Two ints make an edge, so welding and removal run from three edges up; one or two edges are
    // chained as gathered.
    if (edges.size() > 4)
    {
        points = WeldVertices2D(points, edges);
        edges = RemoveDuplicateEdges(edges);
    }
    const std::vector<std::vector<Vector2>> polylines = ChainEdges(points, edges);
    // A chunk with 2D colliders has no mesh collider, nor its mesh.
    if (chunk.meshCollider != nullptr)
    {
        TileMapBuildUtil::DestroyNow(chunk.meshCollider.Get());
        chunk.meshCollider = nullptr;
    }
    if (chunk.colliderMesh != nullptr)
    {
        map->DestroyMesh(chunk.colliderMesh);
        chunk.colliderMesh = nullptr;
    }
    if (chunk.edgeColliders == nullptr)
        chunk.edgeColliders = zembla::New<TileChunk::EdgeColliderList>();
    TileChunk::EdgeColliderList& colliders = *chunk.edgeColliders;
    const int32_t n = static_cast<int32_t>(polylines.size());
    // Surplus colliders go from the end backwards, so that RemoveAt shifts none of the items still
    // to be visited. Without polylines, n is 0 and the list ends up empty.
    for (int32_t i = colliders.get_Count() - 1; i >= n; --i)
    {
        TileMapBuildUtil::DestroyNow(colliders.get_Item(i).Get());
        colliders.RemoveAt(i);
    }
    // A collider destroyed elsewhere leaves a dead entry; it is replaced in its own slot, so that
    // index j below finds a live collider for polyline j.
    for (int32_t i = 0; i < colliders.get_Count(); ++i)
        if (!IsLive(colliders.get_Item(i).Get()))
            colliders.set_Item(i, Ref<OrvexEngine::EdgeCollider2D>(
                                      chunk.chunkObject->AddComponent<OrvexEngine::EdgeCollider2D>()));
    while (colliders.get_Count() < n)
        colliders.Add(
            Ref<OrvexEngine::EdgeCollider2D>(chunk.chunkObject->AddComponent<OrvexEngine::EdgeCollider2D>()));
    for (int32_t j = 0; j < n; ++j)
    {
        const std::vector<Vector2>& polyline = polylines[static_cast<size_t>(j)];
        ArrayRef<Vector2> array = Array<Vector2>::New(static_cast<int32_t>(polyline.size()));
        std::copy(polyline.begin(), polyline.end(), array->Data());
        colliders.get_Item(j)->set_points(array);
    }
}

void EdgeColliderBuilder::BuildColliders2D(TileMap* map, bool rebuildAll)
{
    ArrayRef<Ref<LayerSettings>> allSettings = map->mapAsset->get_LayerSettingsArray();
    // The index i is used in both arrays, so the shorter one sets the limit.
    const int32_t layerCount = std::min(LengthOf(allSettings), LengthOf(map->layers));
    for (int32_t i = 0; i < layerCount; ++i)
    {
        Ref<TileLayer> layer = (*map->layers)[i];
        if (layer->IsEmpty() || !(*allSettings)[i]->collidersEnabled)
            continue;
        for (int32_t j = 0; j < layer->chunkRows; ++j)
            for (int32_t k = 0; k < layer->chunkColumns; ++k)
            {
                Ref<TileChunk> chunk = layer->GetChunk(k, j);
                // The chunk object must be alive because the build adds components to it.
                if (chunk == nullptr || (!rebuildAll && !chunk->dirty) || chunk->IsEmpty() ||
                    !IsLive(chunk->chunkObject.Get()))
                    continue;
                BuildChunkColliders2D(map, *chunk, j * layer->chunkHeight);
                // Runs after the build because colliders may just have been added. The list exists
                // by now, since the build creates it when it is null.
                for (int32_t c = 0; c < chunk->edgeColliders->get_Count(); ++c)
                    if (IsLive(chunk->edgeColliders->get_Item(c).Get()))
                        chunk->edgeColliders->get_Item(c)->set_sharedMaterial(
                            (*allSettings)[i]->colliderMaterial2D);
            }
    }
}

void BuildColliders2D(TileMap* map, bool rebuildAll)
{
    EdgeColliderBuilder::BuildColliders2D(map, rebuildAll);
}
} // namespace sprite_kit
