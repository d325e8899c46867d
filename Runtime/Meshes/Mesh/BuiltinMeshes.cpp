/*
 * Builds the vertex and index data of four named meshes in code and hands out one mesh object per
 * name. GetBuiltinMesh checks the name, asks the resource table for an instance ID, and then
 * returns a live object, a loaded one or a newly generated one, in that order. Generation fills a
 * local Geometry, fixes its winding and copies it into the Mesh. The instance IDs of generated
 * meshes are recorded in s_Generated, not their pointers, so a mesh destroyed elsewhere leaves no
 * dangling entry. ReleaseGeneratedBuiltinMeshes empties that record and destroys what is still
 * alive.
 */
#include "Runtime/Meshes/Mesh/BuiltinMeshes.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/PersistentManagerInterface.h"

namespace
{
// Plain arrays that a mesh is built in before it is copied into a Mesh. Normals and uvs, when
// filled, run parallel to positions, so one index selects the same corner in all three.
struct Geometry
{
    std::vector<Vector3f> positions;
    // Three indices per triangle, 16 bits each because they are handed over as kIndices16Bit; a
    // shape must therefore stay within 65536 positions.
    std::vector<uint16_t> indices;
    // Empty: the normals point from the origin through each corner.
    std::vector<Vector3f> normals;
    // Empty: no texture coordinates.
    std::vector<Vector2f> uvs;
};

// A vector of length zero comes back as zero instead of being divided by zero.
Vector3f Normalized(const Vector3f& v)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f(0.0f, 0.0f, 0.0f);
}

// Makes every triangle face away from `center` (clockwise seen from outside).
void OrientOutward(Geometry& g, const Vector3f& center)
{
    // The center must lie inside a convex shape. The dot product is then negative exactly when the
    // cross product points inwards, and swapping two corners reverses it. First cube triangle: the
    // cross product is (0, 0, 1), the middle lies at z -0.5, the dot product is -0.5, so 0, 1, 2
    // becomes 0, 2, 1.
    for (size_t i = 0; i + 2 < g.indices.size(); i += 3)
    {
        const Vector3f& a = g.positions[g.indices[i]];
        const Vector3f& b = g.positions[g.indices[i + 1]];
        const Vector3f& c = g.positions[g.indices[i + 2]];
        const Vector3f normal = Cross(b - a, c - a);
        const Vector3f middle = (a + b + c) * (1.0f / 3.0f);
        if (Dot(normal, middle - center) < 0.0f)
            std::swap(g.indices[i + 1], g.indices[i + 2]);
    }
}

Geometry Icosahedron()
{
    // The golden ratio, about 1.618: the corners of three rectangles of sides 2 and 2t, one in
    // each axis plane, are the twelve corners. Each has length about 1.902 before normalising, so
    // (-1, t, 0) becomes about (-0.526, 0.851, 0).
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    Geometry g;
    const Vector3f corners[12] = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                  {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (const Vector3f& corner : corners)
        g.positions.push_back(Normalized(corner));
    const uint16_t faces[60] = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                                4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                                6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    g.indices.assign(faces, faces + 60);
    return g;
}

// Splits every triangle in four, the new corners pushed onto the unit sphere.
void Subdivide(Geometry& g)
{
    // New corner of each edge already split, by its two end indices. Neighbouring triangles share
    // an edge, so without this lookup every inner corner would be stored twice.
    std::map<std::pair<uint16_t, uint16_t>, uint16_t> middles;
    auto middle = [&](uint16_t a, uint16_t b)
    {
        // The smaller index goes first because two neighbours may walk the shared edge in opposite
        // directions: (5, 0) and (0, 5) must find the same entry.
        const std::pair<uint16_t, uint16_t> key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
        auto found = middles.find(key);
        if (found != middles.end())
            return found->second;
        const uint16_t index = static_cast<uint16_t>(g.positions.size());
        g.positions.push_back(Normalized((g.positions[a] + g.positions[b]) * 0.5f));
        middles.emplace(key, index);
        return index;
    };
    std::vector<uint16_t> out;
    out.reserve(g.indices.size() * 4);
    for (size_t i = 0; i + 2 < g.indices.size(); i += 3)
    {
        const uint16_t a = g.indices[i], b = g.indices[i + 1], c = g.indices[i + 2];
        const uint16_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
        // Three corner triangles and the one in the middle, each wound like the triangle they
        // replace.
        const uint16_t tris[12] = {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca};
        out.insert(out.end(), tris, tris + 12);
    }
    // The old indices are replaced only after the loop, which still reads them. The old corners
    // stay in use, so positions only grow.
    g.indices.swap(out);
}

// Scales a convex shape around the origin so that no face comes nearer to
// the origin than 1: the shape then encloses the unit sphere.
void EncloseUnitSphere(Geometry& g)
{
    // Starting at 1 means that a shape is never shrunk, only enlarged.
    float nearest = 1.0f;
    for (size_t i = 0; i + 2 < g.indices.size(); i += 3)
    {
        const Vector3f& a = g.positions[g.indices[i]];
        const Vector3f normal =
            Normalized(Cross(g.positions[g.indices[i + 1]] - a, g.positions[g.indices[i + 2]] - a));
        // Distance of the face's plane from the origin, the same for any of its corners. Triangles
        // need a real area: a zero normal would give distance 0 and an infinite scale below. For
        // the icosahedron the distance is about 0.7947, so the scale becomes about 1.2585.
        const float distance = std::fabs(Dot(normal, a));
        if (distance < nearest)
            nearest = distance;
    }
    // A little margin keeps the faces outside after rounding.
    const float scale = 1.0001f / nearest;
    for (Vector3f& p : g.positions)
        p = p * scale;
}

Geometry Pyramid()
{
    Geometry g;
    g.positions = {Vector3f(0, 0, 0), Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1),
                   Vector3f(-1, 1, 1)};
    g.indices = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 3, 2, 1, 4, 3};
    // The apex is the origin and the side faces pass through it, so with the origin as center
    // their dot product would be zero and decide nothing. (0, 0, 0.5) lies inside.
    OrientOutward(g, Vector3f(0.0f, 0.0f, 0.5f));
    return g;
}

// A cube of edge 1 around the origin: four corners per face, so that each
// face has its own normal and the whole texture (0..1 on both axes).
Geometry Cube()
{
    Geometry g;
    struct Face
    {
        Vector3f normal, right, up;
    } const faces[6] = {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Face& face : faces)
    {
        const uint16_t first = static_cast<uint16_t>(g.positions.size());
        for (const auto& corner : corners)
        {
            // Corner values 0..1 become offsets -0.5..0.5 along the face's two axes. The first
            // corner of the first face lands at (-0.5, -0.5, -0.5).
            g.positions.push_back(face.normal * 0.5f + face.right * (corner[0] - 0.5f) +
                                  face.up * (corner[1] - 0.5f));
            g.normals.push_back(face.normal);
            g.uvs.push_back(Vector2f(corner[0], corner[1]));
        }
        const uint16_t quad[6] = {first, uint16_t(first + 1), uint16_t(first + 2),
                                  first, uint16_t(first + 2), uint16_t(first + 3)};
        g.indices.insert(g.indices.end(), quad, quad + 6);
    }
    // Only indices are swapped, so the positions, normals and texture coordinates stay matched.
    OrientOutward(g, Vector3f(0.0f, 0.0f, 0.0f));
    return g;
}

bool IsBuiltinMeshName(const char* name)
{
    // Exact, case-sensitive comparison. This list has to agree with BuildGeometry: a name accepted
    // here but not built there would give a registered mesh without geometry.
    for (const char* known : {"Cube.fbx", "icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"})
        if (std::strcmp(name, known) == 0)
            return true;
    return false;
}

bool BuildGeometry(const char* name, Geometry& g)
{
    if (std::strcmp(name, "Cube.fbx") == 0)
    {
        g = Cube();
        return true;
    }
    if (std::strcmp(name, "icosahedron.fbx") == 0 || std::strcmp(name, "icosphere.fbx") == 0)
    {
        g = Icosahedron();
        if (std::strcmp(name, "icosphere.fbx") == 0)
        {
            // Two rounds take 20 faces to 80 and then 320, and 12 corners to 42 and then 162. They
            // must come before EncloseUnitSphere, since Subdivide puts new corners at radius 1
            // while the enlarged ones lie beyond it.
            Subdivide(g);
            Subdivide(g);
        }
        OrientOutward(g, Vector3f(0.0f, 0.0f, 0.0f));
        EncloseUnitSphere(g);
        return true;
    }
    if (std::strcmp(name, "pyramid.fbx") == 0)
    {
        g = Pyramid();
        return true;
    }
    return false;
}
} // namespace

bool GenerateBuiltinMeshGeometry(Mesh& mesh, const char* name)
{
    Geometry g;
    if (name == nullptr || !BuildGeometry(name, g))
        return false;
    std::vector<Vector3f>& normals = g.normals;
    // The pyramid's apex lies at the origin and has no direction of its own; it gets -z, pointing
    // away from the base.
    if (normals.empty())
        for (const Vector3f& p : g.positions)
            normals.push_back(Dot(p, p) > 0.0f ? Normalized(p) : Vector3f(0.0f, 0.0f, -1.0f));
    const uint32_t count = static_cast<uint32_t>(g.positions.size());
    mesh.SetVertices(g.positions.data(), count);
    mesh.SetNormals(normals.data(), count);
    if (!g.uvs.empty())
        mesh.SetUv(0, g.uvs.data(), count);
    mesh.SetIndices(g.indices.data(), static_cast<uint32_t>(g.indices.size()), 0, kPrimitiveTriangles,
                    Mesh::kIndices16Bit);
    mesh.RecalculateBounds();
    return true;
}

namespace
{
// The meshes this unit made, in the order made: while the resource table is
// not filled they are kept by name; under the table by the resource's
// instance ID. Their owner destroys every one still alive at shutdown.
struct GeneratedBuiltinMeshes
{
    std::map<std::string, int32_t> withoutTable;
    std::vector<int32_t> all;
};
// Created on first use by Generated() and deleted at shutdown.
GeneratedBuiltinMeshes* s_Generated = nullptr;

GeneratedBuiltinMeshes& Generated()
{
    if (s_Generated == nullptr)
        s_Generated = ORVEX_NEW(GeneratedBuiltinMeshes, kMemResource)();
    return *s_Generated;
}

void ReleaseGeneratedBuiltinMeshesAtShutdown(void*)
{
    // Runs while the record still exists, because destroying a mesh may ask for another one and
    // write to it.
    ReleaseGeneratedBuiltinMeshes();
    ORVEX_DELETE(s_Generated, kMemResource);
}

// Cleaned up before the object model and the mesh records go.
InitAndCleanupRegistration s_GeneratedBuiltinMeshesRegistration(nullptr,
                                                                &ReleaseGeneratedBuiltinMeshesAtShutdown, 10);

// Turns a recorded ID back into a mesh; null when the ID is 0, nothing live has it or the object
// is of another class.
Mesh* LiveMesh(int32_t instanceID)
{
    Object* live = instanceID != 0 ? InstanceIDToObject(instanceID, 0) : nullptr;
    return live != nullptr && live->GetClassID() == Mesh::kClassID ? static_cast<Mesh*>(live) : nullptr;
}

void PrepareGenerated(Mesh& mesh, const char* name)
{
    mesh.SetName(name);
    // Not saved, not unloaded as unused.
    mesh.SetHideFlags(52);
    // The result is not looked at: both callers are reached only with a name that
    // IsBuiltinMeshName accepted.
    GenerateBuiltinMeshGeometry(mesh, name);
    Generated().all.push_back(mesh.GetInstanceID());
}

// Meshes generated while the resource table is not filled, by name.
Mesh* GeneratedWithoutTable(const char* name)
{
    // A new name starts with ID 0. The reference stays valid while other names are added, as
    // std::map does not move its entries.
    int32_t& id = Generated().withoutTable[name];
    if (id != 0)
    {
        if (Object* live = InstanceIDToObject(id, 0))
            return live->GetClassID() == Mesh::kClassID ? static_cast<Mesh*>(live) : nullptr;
    }
    Mesh* mesh = static_cast<Mesh*>(
        AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemResource, kCreationModeRegister)));
    // Also replaces the ID of an earlier mesh that is no longer alive.
    id = mesh->GetInstanceID();
    PrepareGenerated(*mesh, name);
    return mesh;
}
} // namespace

Mesh* GetBuiltinMesh(const char* name)
{
    if (name == nullptr || !IsBuiltinMeshName(name))
        return nullptr;
    const int32_t instanceID = GetBuiltinResourceManager().GetResourceInstanceID(Mesh::kClassID, name);
    if (instanceID == 0)
        return GeneratedWithoutTable(name);
    if (Object* live = InstanceIDToObject(instanceID, 0))
        return live->GetClassID() == Mesh::kClassID ? static_cast<Mesh*>(live) : nullptr;
    IPersistentManager* files = GetPersistentManagerInterface();
    // Once the stored object is available it is the only choice: if it fails to load or is no
    // mesh, the answer is null and nothing is generated in its place.
    if (files != nullptr && files->IsObjectAvailable(instanceID))
    {
        Object* loaded = DereferenceInstanceID(instanceID);
        return loaded != nullptr && loaded->GetClassID() == Mesh::kClassID ? static_cast<Mesh*>(loaded)
                                                                           : nullptr;
    }
    // Takes the resource's own instance ID, so later lookups by that ID find this mesh through the
    // live check above.
    Mesh* mesh =
        static_cast<Mesh*>(ProduceObject(Mesh::kClassID, instanceID, kMemResource, kCreationModeRegister));
    if (mesh == nullptr)
        return nullptr;
    PrepareGenerated(*mesh, name);
    return mesh;
}

void ReleaseGeneratedBuiltinMeshes()
{
    // Tests the pointer itself, as Generated() would create a record just to empty it.
    if (s_Generated == nullptr)
        return;
    // Taken first: destroying may run code that asks for meshes again.
    std::vector<int32_t> made;
    made.swap(s_Generated->all);
    s_Generated->withoutTable.clear();
    // Each ID is resolved right before its mesh is destroyed, so one that went away in the
    // meantime is skipped.
    for (int32_t id : made)
        if (Mesh* mesh = LiveMesh(id))
            DestroyAndFreeObject(mesh);
}
