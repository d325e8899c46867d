/*
 * Turns a render mesh into the flat position and 16-bit index arrays that the physics kit cooks,
 * then writes the cooked convex or triangle mesh to a stream. Cooking first extracts and welds the
 * geometry, then applies the optional matrix, and only then fills a kit descriptor that points
 * into the temporary arrays. Extraction failures end in a false return, and those with a specific
 * cause also log an error that names the mesh.
 */
#include "Runtime/Physics/Colliders/CollisionMeshData.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Geometry/TriangleStrips.h"
#include "Runtime/Objects/Geometry/VertexWeld.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
const char* TopologyName(MeshTopology topology)
{
    // The order must match the values of MeshTopology, because the enum value is used directly as
    // the index.
    static const char* const kNames[] = {"Triangles", "TriangleStrip", "Quads",
                                         "Lines",     "LineStrip",     "Points"};
    const int index = static_cast<int>(topology);
    return index >= 0 && index <= 5 ? kNames[index] : "Unknown type";
}

// Which mesh a message is about: the hierarchy path of its owner (none is
// recorded in the player), its asset path (empty in the player) and its name.
EngineString DescribeMesh(const Mesh& mesh)
{
    return FormatString("%s, %s", FormatSceneHierarchyPath(nullptr).c_str(),
                        FormatMeshAssetAndName(mesh).c_str());
}

void ReportMeshError(const Mesh& mesh, const char* message)
{
    ErrorStringObject(FormatString("%s %s", message, DescribeMesh(mesh).c_str()).c_str(),
                      mesh.GetInstanceID());
}
} // namespace

namespace
{
// A name between quotes as it reads: a quote or backslash of the name gets a
// backslash, and control bytes are written as escapes, so that a name cannot
// end the quotes early or break the message's line.
EngineString QuotedName(const char* name)
{
    EngineString quoted = "\"";
    for (const char* c = name; *c != '\0'; ++c)
    {
        // Read as unsigned so that bytes from 0x80 up, as in UTF-8 names, are not negative where
        // char is signed; they would then pass the below-0x20 test and be escaped. Byte 0x01
        // becomes \x01, while 0xC3 is copied as it is.
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte == '"' || byte == '\\')
        {
            quoted += '\\';
            quoted += *c;
        }
        else if (byte == '\n')
            quoted += "\\n";
        else if (byte == '\r')
            quoted += "\\r";
        else if (byte == '\t')
            quoted += "\\t";
        else if (byte < 0x20 || byte == 0x7F)
            quoted += FormatString("\\x%02X", byte);
        else
            quoted += *c;
    }
    quoted += '"';
    return quoted;
}
} // namespace

EngineString FormatMeshAssetAndName(const Mesh& mesh)
{
    return FormatString("Mesh asset path \"\" Mesh name %s", QuotedName(mesh.GetName()).c_str());
}

// The output arrays are meaningful only when this returns true: a failure at a later submesh
// leaves positions and the indices of earlier submeshes behind. An empty mesh fails without a
// message.
bool ExtractCollisionMeshData(const Mesh& mesh, dynamic_array<Vector3f>& positions,
                              dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& vertexMap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    // A mesh that is not readable drops its vertex data once uploaded.
    if (mesh.GetSharedMeshDataPointer()->GetVertexData().GetDataPtr() == nullptr)
    {
        ReportMeshError(mesh, "CollisionMeshData couldn't be created because the mesh has been marked as "
                              "non-accessible.");
        return false;
    }
    // The array needs its full size first, since GetVertices writes through a bare pointer.
    positions.resize_uninitialized(vertexCount);
    mesh.GetVertices(positions.data());
    indices.clear();
    for (int subMesh = 0; subMesh < mesh.GetSubMeshCount(); ++subMesh)
    {
        const SubMesh& record = mesh.GetSubMesh(subMesh);
        const uint16_t* source = mesh.GetSubMeshIndices16(subMesh);
        if (source == nullptr)
        {
            ReportMeshError(mesh, FormatString("Failed getting triangles. Submesh %u has no indices.",
                                               static_cast<unsigned>(subMesh))
                                      .c_str());
            return false;
        }
        const int count = static_cast<int>(record.indexCount);
        if (record.topology == kPrimitiveTriangles)
        {
            // Each submesh is appended after the previous ones. With 6 indices already stored and
            // 3 new ones, start is 6 and the size becomes 9.
            const size_t start = indices.size();
            indices.resize_uninitialized(start + static_cast<size_t>(count));
            std::copy(source, source + count, indices.data() + start);
        }
        else if (record.topology == kPrimitiveTriangleStrip)
        {
            const size_t start = indices.size();
            // A strip is expanded so the result is one plain triangle list. The count must agree
            // with what the conversion writes: 4 counted triangles reserve 12 indices.
            indices.resize_uninitialized(start + 3 * static_cast<size_t>(CountStripTriangles(source, count)));
            ConvertStripToTriangleList(source, count, indices.data() + start);
        }
        else
        {
            const char* hint =
                record.topology == kPrimitiveQuads
                    ? " Please make sure you have unchecked \"Keep Quads\" on your model's Import "
                      "Settings."
                    : "";
            ReportMeshError(mesh,
                            FormatString("Failed to extract collision data: Submesh %u uses unsupported "
                                         "primitive type \"%s\". Please use either \"%s\" or \"%s\".%s",
                                         static_cast<unsigned>(subMesh), TopologyName(record.topology),
                                         "TriangleStrip", "Triangles", hint)
                                .c_str());
            return false;
        }
    }
    dynamic_array<int32_t> remap(kMemTempAlloc);
    WeldVertices(positions, indices, remap);
    // Sized by the vertex count taken before the weld, so every mesh vertex has an entry. An index
    // beyond the remap table maps to itself.
    vertexMap.resize_uninitialized(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
        vertexMap[i] = i < remap.size() ? static_cast<uint16_t>(remap[i]) : static_cast<uint16_t>(i);
    return true;
}

bool CookCollisionMeshToStream(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformType,
                               physicskit::OutputStream& stream)
{
    physicskit::Cooking* cooking = GetPhysicsCooking();
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    dynamic_array<uint16_t> vertexMap(kMemTempAlloc);
    if (cooking == nullptr || !ExtractCollisionMeshData(mesh, positions, indices, vertexMap))
        return false;
    // Type 0 means the matrix is ignored. The transform runs after the weld, so vertices are
    // merged by their untransformed positions.
    if (transformType != 0)
        for (Vector3f& position : positions)
            position = matrix.MultiplyPoint3(position);
    // The descriptor holds only a pointer, so the positions must stay alive and unresized until
    // cooking returns.
    const physicskit::BoundedData points{static_cast<uint32_t>(positions.size()), sizeof(Vector3f),
                                         positions.data()};
    // The convex path passes points alone; the triangle indices and the flip bit of transformType
    // play no part.
    if (convex)
    {
        physicskit::ConvexMeshDesc desc;
        desc.points = points;
        desc.flags = physicskit::kConvexComputeConvex;
        desc.vertexLimit = 256;
        return cooking->cookConvexMesh(desc, stream);
    }
    physicskit::TriangleMeshDesc desc;
    desc.points = points;
    // Three 16-bit indices make one triangle, so 36 indices give a count of 12 with a stride of 6
    // bytes.
    desc.triangles = physicskit::BoundedData{static_cast<uint32_t>(indices.size() / 3), 3 * sizeof(uint16_t),
                                             indices.data()};
    // The index flag must match the uint16_t array above. Bit 4 of transformType adds the flip:
    // type 6 sets it, type 2 does not.
    desc.flags =
        physicskit::kMesh16BitIndices | ((transformType & 4) != 0 ? physicskit::kMeshFlipNormals : 0u);
    desc.materialIndices = nullptr;
    desc.convexEdgeThreshold = 0.001f;
    return cooking->cookTriangleMesh(desc, stream);
}
