/*
 * Merges the 3D collider shapes of a chunk's tiles into one mesh on a single mesh collider. For
 * each chunk the layer walk selects, the shapes are gathered as vertices and triangle indices,
 * welded, and rid of triangles that occur twice, before the mesh is created and handed to the
 * collider. Faces between neighbours cancel only because welding has given them the same vertex
 * indices. A chunk holds either edge colliders or a mesh collider, so building one kind removes
 * the other.
 */
#include "scripts/SpriteKit/TileMap/MeshColliderBuilder.h"

#include "scripts/SpriteKit/GeometryBuilder.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteKit/TileMap/ColliderWeld.h"
#include "scripts/SpriteKit/TileMap/TileMapBuildUtil.h"

namespace sprite_kit
{
using zembla::Array;
using zembla::Ref;

// EnsureTables has to run before the table is read. The pointer leads into the geometry builder's
// own array, so callers only read it and don't free it. They use the first kBoxTriangleCount
// entries: 4 faces of 2 triangles with 3 indices make 24.
const int32_t* MeshColliderBuilder::BoxTriangles()
{
    // The sprite box table starts with the side faces (x then y), each split
    // over the same diagonal on both sides of the box.
    zorpGeometryBuilder::EnsureTables();
    return zorpGeometryBuilder::boxTrianglesB->Data();
}

// With (0, 0, 1) and (0.004, 0, 0), x is within the tolerance and y is equal, so z decides.
int32_t MeshColliderBuilder::CompareVertices3D(const Vector3& a, const Vector3& b)
{
    if (const int32_t c = CompareWithTolerance(a.x, b.x))
        return c;
    if (const int32_t c = CompareWithTolerance(a.y, b.y))
        return c;
    return CompareWithTolerance(a.z, b.z);
}

int32_t MeshColliderBuilder::CompareTriangles(const std::vector<int32_t>& sorted, int32_t offsetA,
                                              int32_t offsetB)
{
    return CompareSortedTuples<3>(sorted, offsetA, offsetB);
}

namespace
{
int32_t CompareVertex3D(const Vector3& a, const Vector3& b)
{
    return MeshColliderBuilder::CompareVertices3D(a, b);
}

// The comparison objects of the two sorts: vertices over the vertex array,
// triangles over the sorted index array.
using VertexOrder3D = PointOrder<Vector3, &CompareVertex3D>;
using TriangleOrder = TupleOrder<3>;
} // namespace

// The result must replace the caller's vertex array, since the indices no longer fit the old one.
// The order array only serves the sort.
std::vector<Vector3> MeshColliderBuilder::WeldVertices3D(const std::vector<Vector3>& vertices,
                                                         std::vector<int32_t>& indices)
{
    std::vector<Vector3> welded;
    std::vector<int32_t> order;
    WeldPoints<VertexOrder3D>(vertices, indices, welded, order);
    return welded;
}

// Triangles match by their vertices, whatever the winding, and both partners are dropped: {0,1,2,
// 2,1,0, 0,2,3} leaves {0,2,3}. The wall between two touching boxes disappears this way from both
// sides.
std::vector<int32_t> MeshColliderBuilder::RemoveDuplicateTriangles(const std::vector<int32_t>& indices)
{
    return RemoveDuplicateTuples<TriangleOrder>(indices);
}

// Appends each tile's shape with its own vertices; sharing between tiles arises later, in the
// weld. Both vectors are emptied first. Tiles without an entry, with a prefab or with another
// collider kind add nothing.
void MeshColliderBuilder::GatherChunkCollider3D(TileMap* map, TileChunk& chunk, int32_t baseY,
                                                std::vector<Vector3>& vertices, std::vector<int32_t>& indices)
{
    vertices.clear();
    indices.clear();
    Ref<TileMapAsset> asset = map->mapAsset;
    Ref<zorpSpriteCollectionData> data = map->get_EffectiveSpriteCollection();
    const float rowShift = asset->layout == TileLayout::Staggered ? 0.5f : 0.0f;
    const Vector3 tileSize = asset->tileSize;
    const int32_t entryCount = LengthOf(data->entries);
    const int32_t prefabCount = LengthOf(asset->tilePrefabs);
    const int32_t tileCount = LengthOf(chunk.tiles);
    const int32_t* boxTable = BoxTriangles();
    for (int32_t y = 0; y < map->chunkHeight; ++y)
        for (int32_t x = 0; x < map->chunkWidth; ++x)
        {
            const int32_t cell = x + map->chunkWidth * y;
            if (cell >= tileCount)
                continue; // stored chunk data of another size
            const int32_t raw = (*chunk.tiles)[cell];
            const int32_t id = TileFromRaw(raw);
            // The id is checked against the prefab count before the array is read, because that
            // array may be shorter than the entries.
            if (id < 0 || id >= entryCount || (id < prefabCount && (*asset->tilePrefabs)[id] != nullptr))
                continue;
            zorpSpriteEntry* entry = (*data->entries)[id].Get();
            if (entry == nullptr)
                continue;
            const int32_t flags = TileFlagsFromRaw(raw);
            // The sum y + baseY is the absolute row, whose parity decides the half-tile shift:
            // with baseY 5, the chunk's first row is odd and moves. The y offset itself stays
            // relative to the chunk.
            const Vector3 offset(tileSize.x *
                                     (static_cast<float>(x) + rowShift * static_cast<float>((y + baseY) & 1)),
                                 tileSize.y * static_cast<float>(y), 0.0f);
            // Taken before the tile adds its vertices, so that base + 0 is the tile's first one.
            const int32_t base = static_cast<int32_t>(vertices.size());
            const bool mirrored = IsMirroredTile(flags);
            if (entry->colliderKind == zorpColliderKind::BoxShape)
            {
                if (LengthOf(entry->colliderVertices) < 2)
                    zembla::RaiseIndexOutOfRangeException();
                const Vector3 centre = (*entry->colliderVertices)[0];
                const Vector3 half = (*entry->colliderVertices)[1];
                const Vector3 lo(centre.x - half.x, centre.y - half.y, centre.z - half.z);
                const Vector3 hi(centre.x + half.x, centre.y + half.y, centre.z + half.z);
                for (int32_t k = 0; k < 8; ++k)
                {
                    // The bits of k pick the corner: k = 5 has bits 0 and 2 set, which gives min
                    // x, max y, max z. The triangle table depends on this numbering.
                    const Vector3 corner((k & 2) ? hi.x : lo.x, (k & 4) ? hi.y : lo.y, (k & 1) ? hi.z : lo.z);
                    const Vector3 p = FlipRotateVertex(map, flags, corner);
                    vertices.push_back(Vector3(p.x + offset.x, p.y + offset.y, p.z + offset.z));
                }
                // Mirroring turns triangles inside out. Reading the list backwards undoes this:
                // (a,b,c), (d,e,f) becomes (f,e,d), (c,b,a), the same triangles with opposite
                // winding.
                for (int32_t i = 0; i < kBoxTriangleCount; ++i)
                    indices.push_back(base + boxTable[mirrored ? kBoxTriangleCount - 1 - i : i]);
            }
            else if (entry->colliderKind == zorpColliderKind::MeshShape)
            {
                const int32_t vertexCount = LengthOf(entry->colliderVertices);
                for (int32_t i = 0; i < vertexCount; ++i)
                {
                    const Vector3 p = FlipRotateVertex(map, flags, (*entry->colliderVertices)[i]);
                    vertices.push_back(Vector3(p.x + offset.x, p.y + offset.y, p.z + offset.z));
                }
                const int32_t indexCount = LengthOf(entry->colliderTrianglesFront);
                for (int32_t i = 0; i < indexCount; ++i)
                {
                    const int32_t index = (*entry->colliderTrianglesFront)[mirrored ? indexCount - 1 - i : i];
                    // Checked before base is added; afterwards a bad index could silently point at
                    // a vertex of another tile.
                    if (index < 0 || index >= vertexCount)
                        zembla::RaiseIndexOutOfRangeException(); // a triangle beyond the shape's vertices
                    indices.push_back(base + index);
                }
            }
        }
}

// Gathering comes first, so an index error there leaves the chunk's present collider and mesh in
// place.
void MeshColliderBuilder::BuildChunkCollider3D(TileMap* map, TileChunk& chunk, int32_t baseY)
{
    std::vector<Vector3> vertices;
    std::vector<int32_t> indices;
    GatherChunkCollider3D(map, chunk, baseY, vertices, indices);
    // Three ints make a triangle, so up to two triangles are used as gathered. A single box
    // already brings 24 indices and is welded.
    if (indices.size() > 6)
    {
        vertices = WeldVertices3D(vertices, indices);
        indices = RemoveDuplicateTriangles(indices);
    }
    // The edge collider list is emptied but kept; its components are destroyed first, as clearing
    // the list would lose the references to them.
    if (chunk.edgeColliders != nullptr)
    {
        for (int32_t i = 0; i < chunk.edgeColliders->get_Count(); ++i)
            TileMapBuildUtil::DestroyNow(chunk.edgeColliders->get_Item(i).Get());
        chunk.edgeColliders->Clear();
    }
    // No shape gave a vertex, so the old collider data goes and no mesh is made. The caller
    // therefore checks for a live mesh collider before it sets the material.
    if (vertices.empty())
    {
        chunk.DestroyColliderData(map);
        return;
    }
    if (chunk.colliderMesh != nullptr)
    {
        TileMapBuildUtil::DestroyNow(chunk.colliderMesh.Get());
        chunk.colliderMesh = nullptr;
    }
    // Looks for a collider in three steps: the one the chunk remembers, one already on the object,
    // a new one. The middle step keeps a lost reference from leading to a second mesh collider on
    // the same object.
    if (!IsLive(chunk.meshCollider.Get()))
    {
        OrvexEngine::MeshCollider* collider = chunk.chunkObject->GetComponent<OrvexEngine::MeshCollider>();
        if (!IsLive(collider))
            collider = chunk.chunkObject->AddComponent<OrvexEngine::MeshCollider>();
        chunk.meshCollider = Ref<OrvexEngine::MeshCollider>(collider);
    }
    chunk.colliderMesh = TileMapBuildUtil::CreateMesh();
    ArrayRef<Vector3> meshVertices = Array<Vector3>::New(static_cast<int32_t>(vertices.size()));
    std::copy(vertices.begin(), vertices.end(), meshVertices->Data());
    ArrayRef<int32_t> meshIndices = Array<int32_t>::New(static_cast<int32_t>(indices.size()));
    std::copy(indices.begin(), indices.end(), meshIndices->Data());
    // Vertices go in before the triangles that index them, and the collider receives the mesh
    // last, once it is filled.
    chunk.colliderMesh->set_vertices(meshVertices);
    chunk.colliderMesh->set_triangles(meshIndices);
    chunk.colliderMesh->RecalculateBounds();
    chunk.meshCollider->set_sharedMesh(chunk.colliderMesh);
}

void MeshColliderBuilder::BuildColliders3D(TileMap* map, bool rebuildAll)
{
    ArrayRef<Ref<LayerSettings>> allSettings = map->mapAsset->get_LayerSettingsArray();
    // Settings and layers are read with the same index, so the shorter array sets the limit.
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
                if (chunk == nullptr || (!rebuildAll && !chunk->dirty) || chunk->IsEmpty() ||
                    !IsLive(chunk->chunkObject.Get()))
                    continue;
                // Chunk row j starts at tile row j * chunkHeight: with height 32, row 2 starts at
                // 64.
                BuildChunkCollider3D(map, *chunk, j * layer->chunkHeight);
                if (IsLive(chunk->meshCollider.Get()))
                    chunk->meshCollider->set_sharedMaterial((*allSettings)[i]->colliderMaterial3D);
            }
    }
}

void BuildColliders3D(TileMap* map, bool rebuildAll)
{
    MeshColliderBuilder::BuildColliders3D(map, rebuildAll);
}
} // namespace sprite_kit
