// Cooked meshes: cooking convex hulls and triangle meshes into the kit's byte
// form, creating meshes from those bytes, and ray tests against them under a
// mesh scale.
//
// Byte form (little-endian words):
//   convex:   "CVXM", version, vertex count V (4..256), plane count P
//             (4..2V-4), V x 3 floats, P x 4 floats.
//   triangle: "TRIM", version, flags (1: remap table follows, 2: windings
//             turned from the description's), vertex count
//             V (1..65536), triangle count T (1..), V x 3 floats, T x 3
//             16-bit indices (each below V), padded to 4 bytes, T remap words.
// Nothing else may follow. Arrays are read in bounded pieces, so a count that
// claims more than the stream holds fails after reading what is there.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Platform/PhysicsKit/PhysicsKitInternal.h"

namespace physicskit
{
namespace
{
constexpr uint32_t kConvexTag = 0x4D585643u;   // "CVXM"
constexpr uint32_t kTriangleTag = 0x4D495254u; // "TRIM"
constexpr uint32_t kFormatVersion = 1;
constexpr uint32_t kMaxConvexVertices = 256;
// The highest index is then 65535, the largest that 16 bits hold.
constexpr uint32_t kMaxTriangleVertices = 65536;
constexpr uint32_t kTriangleHasRemap = 1;
constexpr uint32_t kTriangleFlipped = 2;
// A tree node with this many triangles or fewer is not split further.
constexpr uint32_t kLeafTriangles = 4;
constexpr uint32_t kReadPiece = 4096;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The create methods below build each mesh as its Impl type, which is what makes these static
// downcasts valid.
ConvexMeshImpl* Impl(ConvexMesh* mesh)
{
    return static_cast<ConvexMeshImpl*>(mesh);
}
const ConvexMeshImpl* Impl(const ConvexMesh* mesh)
{
    return static_cast<const ConvexMeshImpl*>(mesh);
}
TriangleMeshImpl* Impl(TriangleMesh* mesh)
{
    return static_cast<TriangleMeshImpl*>(mesh);
}
const TriangleMeshImpl* Impl(const TriangleMesh* mesh)
{
    return static_cast<const TriangleMeshImpl*>(mesh);
}

btVector3 B(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}
Vec3 V(const btVector3& v)
{
    return Vec3{v.x(), v.y(), v.z()};
}
bool Finite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void Write(OutputStream& stream, const void* data, uint32_t bytes)
{
    stream.write(data, bytes);
}
void WriteWord(OutputStream& stream, uint32_t word)
{
    // The word goes out as it lies in memory, which is the documented little-endian form on a
    // little-endian host. ReadWord takes it back the same way.
    Write(stream, &word, 4);
}

Vec3 ReadPoint(const BoundedData& points, uint32_t index)
{
    Vec3 p;
    // The caller's stride may leave a point unaligned for float access, so the bytes are copied
    // instead of read through a cast pointer.
    std::memcpy(&p, static_cast<const uint8_t*>(points.data) + size_t(index) * points.stride, sizeof(p));
    return p;
}

bool UsablePoints(const BoundedData& points, const char* what)
{
    // A stride above the size of a point is fine, as with points interleaved with other data. The
    // error is reported here, so callers just return.
    if (points.data == nullptr || points.count == 0 || points.stride < sizeof(Vec3))
    {
        ReportError(kInvalidParameter, what, __FILE__, __LINE__);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Reading.

bool ReadWord(InputStream& stream, uint32_t& word)
{
    return stream.read(&word, 4) == 4;
}

// Appends count elements read in bounded pieces; false on a short read.
template <class T> bool ReadArray(InputStream& stream, KitVector<T>& out, uint32_t count)
{
    uint8_t piece[kReadPiece];
    const uint64_t total = uint64_t(count) * sizeof(T);
    uint64_t done = 0;
    while (done < total)
    {
        // Each piece holds whole elements only, so none is split between reads. For 12-byte points
        // that is 341 of them, or 4092 bytes. A count of zero reads nothing and succeeds.
        const uint32_t want =
            static_cast<uint32_t>(std::min<uint64_t>(kReadPiece / sizeof(T) * sizeof(T), total - done));
        if (stream.read(piece, want) != want)
            return false;
        // The vector grows only after the bytes have arrived, so a huge claimed count cannot force
        // a huge allocation. On a short read the earlier pieces stay in out, and the caller must
        // discard them.
        const size_t first = out.size();
        out.resize(first + want / sizeof(T));
        std::memcpy(out.data() + first, piece, want);
        done += want;
    }
    return true;
}

// The test consumes a byte if there is one, so it must be the last read from the stream.
bool AtEnd(InputStream& stream)
{
    uint8_t extra;
    return stream.read(&extra, 1) == 0;
}

void RefuseBytes(const char* what)
{
    ReportError(kInvalidParameter, what, __FILE__, __LINE__);
}

// ---------------------------------------------------------------------------
// Convex hulls.

// The hull's vertices and outward planes; false for a flat or empty hull.
bool ComputeHull(const KitVector<btVector3>& points, KitVector<Vec3>& vertices, KitVector<btVector4>& planes)
{
    btConvexHullComputer hull;
    // Fewer than four points cannot enclose a volume, and the test also guards the access to
    // points[0]. The stride lets Bullet take x, y and z and step over the fourth component of each
    // btVector3.
    if (points.size() < 4 ||
        hull.compute(&points[0].x(), sizeof(btVector3), static_cast<int>(points.size()), 0.0f, 0.0f) < 0.0f)
        return false;
    vertices.clear();
    planes.clear();
    for (int i = 0; i < hull.vertices.size(); ++i)
        vertices.push_back(V(hull.vertices[i]));
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        // Newell's normal over the face's loop.
        const btConvexHullComputer::Edge* start = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* edge = start;
        btVector3 normal(0, 0, 0), centre(0, 0, 0);
        int corners = 0;
        do
        {
            const btVector3& a = hull.vertices[edge->getSourceVertex()];
            const btVector3& b = hull.vertices[edge->getTargetVertex()];
            // The sum over all edges has twice the face's area as its length, and corners in a
            // straight line do no harm. A unit square run counterclockwise in the xy plane gives
            // (0, 0, 2).
            normal += btVector3((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()),
                                (a.x() - b.x()) * (a.y() + b.y()));
            centre += a;
            // A face cannot have more corners than the hull has vertices, so the count ends the
            // walk even if the edges never lead back to the start.
            ++corners;
            edge = edge->getNextEdgeOfFace();
        } while (edge != start && corners <= hull.vertices.size());
        const btScalar length = normal.length();
        // A face without area has no direction to normalise, so it gives no plane.
        if (corners < 3 || !(length > 0.0f))
            continue;
        normal /= length;
        centre /= btScalar(corners);
        // Points x on the plane satisfy n.x = w, with w taken at the mean corner so that rounding
        // in single corners evens out. The signed distance of any point is then n.x - w.
        planes.push_back(btVector4(normal.x(), normal.y(), normal.z(), normal.dot(centre)));
    }
    // Four is the least that can bound a volume. The count is taken after the faces without area
    // have been dropped.
    if (vertices.size() < 4 || planes.size() < 4)
        return false;
    // The loop's winding gives the normal's sign; make every plane face away
    // from the hull's centre.
    btVector3 inside(0, 0, 0);
    for (const Vec3& v : vertices)
        inside += B(v);
    inside /= btScalar(vertices.size());
    for (btVector4& plane : planes)
    {
        const btVector3 n(plane.x(), plane.y(), plane.z());
        // The mean of the vertices lies inside a convex hull, so it must be on the negative side.
        // Normal (1, 0, 0) with w = -1 has the centre 0 in front of it and becomes (-1, 0, 0) with
        // w = 1. RaycastConvexMesh tells entering from leaving by this sign.
        if (n.dot(inside) > plane.w())
            plane = btVector4(-n.x(), -n.y(), -n.z(), -plane.w());
    }
    return true;
}

// Keeps at most limit of the points: the two farthest apart first, then each
// time the point farthest from those kept.
void ReducePoints(KitVector<btVector3>& points, uint32_t limit)
{
    KitVector<btVector3> kept;
    // For each point, the squared distance to the closest one kept so far; infinite until the
    // first is chosen.
    KitVector<float> nearest(points.size(), kInfinity);
    size_t next = 0;
    // The start is the point farthest from the origin, and the second kept is the one farthest
    // from that start.
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].length2() > points[next].length2())
            next = i;
    while (kept.size() < limit)
    {
        kept.push_back(points[next]);
        const btVector3 chosen = points[next];
        size_t farthest = 0;
        float best = -1.0f;
        for (size_t i = 0; i < points.size(); ++i)
        {
            // Only the newest kept point can lower a distance, so one comparison per point is
            // enough. For x = 0, 1, 5, 9 and a limit of 3, 9 is kept first, then 0, then 5, whose
            // squared distance of 16 beats the 1 of its rival.
            nearest[i] = std::min(nearest[i], (points[i] - chosen).length2());
            if (nearest[i] > best)
            {
                best = nearest[i];
                farthest = i;
            }
        }
        // The points left all coincide with kept ones, so fewer than limit are returned.
        if (!(best > 0.0f))
            break;
        next = farthest;
    }
    points.swap(kept);
}

// ---------------------------------------------------------------------------
// Triangle trees.

// Lays out the node for order[first, first + count) and its subtree.
void BuildNode(TriangleMeshImpl& mesh, const KitVector<Vec3>& centres, uint32_t first, uint32_t count)
{
    // The node takes its slot before its children are built, which puts the left child at index +
    // 1. It is reached by index, not by reference, because the recursion can move the vector's
    // storage.
    const uint32_t index = static_cast<uint32_t>(mesh.nodes.size());
    mesh.nodes.push_back(TriangleMeshImpl::Node{});
    Vec3 lo{kInfinity, kInfinity, kInfinity}, hi{-kInfinity, -kInfinity, -kInfinity};
    // The spread of the triangle centres, not of their corners, decides the split, since the
    // centres are what gets divided.
    Vec3 clo = lo, chi = hi;
    for (uint32_t i = first; i < first + count; ++i)
    {
        const uint32_t t = mesh.order[i];
        for (int k = 0; k < 3; ++k)
        {
            const Vec3& p = mesh.vertices[mesh.indices[3 * t + k]];
            lo = Vec3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = Vec3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        const Vec3& c = centres[t];
        clo = Vec3{std::min(clo.x, c.x), std::min(clo.y, c.y), std::min(clo.z, c.z)};
        chi = Vec3{std::max(chi.x, c.x), std::max(chi.y, c.y), std::max(chi.z, c.z)};
    }
    // Stored as a leaf for now. A count above zero marks a leaf; the split below sets it to 0 to
    // mark an inner node.
    mesh.nodes[index] = TriangleMeshImpl::Node{lo, hi, 0, first, count};
    if (count <= kLeafTriangles)
        return;
    const Vec3 span{chi.x - clo.x, chi.y - clo.y, chi.z - clo.z};
    // The widest axis wins, and ties go to x before y before z.
    const int axis = span.x >= span.y && span.x >= span.z ? 0 : (span.y >= span.z ? 1 : 2);
    auto key = [&](uint32_t t)
    { return axis == 0 ? centres[t].x : (axis == 1 ? centres[t].y : centres[t].z); };
    // Halving by count, not by position, ends even when all centres coincide, and keeps the tree
    // shallow. Five triangles split into 2 and 3.
    const uint32_t half = count / 2;
    // Only the division about the middle matters, so a partial ordering is used instead of a full
    // sort.
    std::nth_element(mesh.order.begin() + first, mesh.order.begin() + first + half,
                     mesh.order.begin() + first + count,
                     [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    mesh.nodes[index].count = 0;
    BuildNode(mesh, centres, first, half);
    // The left subtree is complete here, so the next free slot is the right child's. It must be
    // recorded before the second call fills it.
    mesh.nodes[index].right = static_cast<uint32_t>(mesh.nodes.size());
    BuildNode(mesh, centres, first + half, count - half);
}

// Leaves point at ranges of order, a permutation of the triangle numbers, so the index array keeps
// its cooked order and still matches the remap table. There must be at least one triangle, because
// a leaf with count 0 would read as an inner node.
void BuildTree(TriangleMeshImpl& mesh)
{
    const uint32_t triangles = static_cast<uint32_t>(mesh.indices.size() / 3);
    mesh.order.resize(triangles);
    KitVector<Vec3> centres(triangles);
    for (uint32_t t = 0; t < triangles; ++t)
    {
        mesh.order[t] = t;
        const Vec3& a = mesh.vertices[mesh.indices[3 * t]];
        const Vec3& b = mesh.vertices[mesh.indices[3 * t + 1]];
        const Vec3& c = mesh.vertices[mesh.indices[3 * t + 2]];
        centres[t] = Vec3{(a.x + b.x + c.x) / 3.0f, (a.y + b.y + c.y) / 3.0f, (a.z + b.z + c.z) / 3.0f};
    }
    mesh.nodes.clear();
    // This is an estimate. Ten triangles reserve 6 nodes but take 7, with leaves of 2, 3, 2 and 3,
    // and the vector then grows.
    mesh.nodes.reserve(2 * (triangles / kLeafTriangles + 1));
    BuildNode(mesh, centres, 0, triangles);
}

// Bullet keeps pointers into the vertex and index vectors and copies neither. They must hold their
// final contents before this call and must not be resized while the solver mesh lives.
void MakeSolverMesh(TriangleMeshImpl& mesh)
{
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(mesh.indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh.indices.data());
    part.m_triangleIndexStride = 3 * sizeof(uint16_t);
    part.m_numVertices = static_cast<int>(mesh.vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh.vertices.data());
    part.m_vertexStride = sizeof(Vec3);
    // Bullet reads these indices as unsigned, so the full range up to 65535 works.
    part.m_indexType = PHY_SHORT;
    part.m_vertexType = PHY_FLOAT;
    mesh.solverArray = new btTriangleIndexVertexArray();
    mesh.solverArray->addIndexedMesh(part, PHY_SHORT);
    // The two flags ask for quantised node boxes and for the tree to be built at once.
    mesh.solverMesh = new btBvhTriangleMeshShape(mesh.solverArray, true, true);
}

// ---------------------------------------------------------------------------
// Mesh scale: the matrix M = R^T S R taking mesh space to shape space.

struct ScaleFrame
{
    // The two matrices are inverses of each other. Points go to shape space by toShape, while rays
    // are taken back by toMesh so that the stored vertices can be tested unscaled.
    btMatrix3x3 toShape;
    btMatrix3x3 toMesh;
};
ScaleFrame FrameOf(const MeshScale& scale)
{
    const btMatrix3x3 r(ToBullet(scale.rotation));
    const btMatrix3x3 s(scale.scale.x, 0, 0, 0, scale.scale.y, 0, 0, 0, scale.scale.z);
    // Inverting the diagonal directly avoids a general matrix inversion, but needs every scale
    // component to be nonzero, which UsableMeshScale checks.
    const btMatrix3x3 inverse(1.0f / scale.scale.x, 0, 0, 0, 1.0f / scale.scale.y, 0, 0, 0,
                              1.0f / scale.scale.z);
    return ScaleFrame{r.transpose() * s * r, r.transpose() * inverse * r};
}

// The ray in mesh space: the same parameter t reaches the same point.
void RayToMesh(const Vec3& origin, const Vec3& direction, const Transform& pose, const ScaleFrame& frame,
               btVector3& o, btVector3& d)
{
    const btTransform t = ToBullet(pose);
    // The pose is undone first and the scale second, the reverse of the order that places the mesh
    // in the world.
    o = frame.toMesh * t.invXform(B(origin));
    // The direction takes no translation and is left unnormalised on purpose. With a scale of 2
    // along x, a unit direction becomes 0.5 and a face 10 away in the world lies 5 away in the
    // mesh; 5 / 0.5 gives 10 again. Normalising it would break every distance reported.
    d = frame.toMesh * (t.getBasis().transpose() * B(direction));
}

// A mesh-space normal as the world sees it (outward stays outward).
Vec3 NormalToWorld(const btVector3& normal, const Transform& pose, const ScaleFrame& frame)
{
    // Normals go by the inverse transpose, which keeps n.x unchanged when x is scaled, so the
    // outside stays outside even under a mirroring scale. With a scale of (2, 1, 1), the normal
    // (1, 1, 0) turns to (0.5, 1, 0) before it is normalised.
    btVector3 n = frame.toMesh.transpose() * normal;
    n = ToBullet(pose).getBasis() * n;
    const btScalar length = n.length();
    return length > 0.0f ? V(n / length) : V(n);
}

bool RayBox(const btVector3& o, const btVector3& inverse, const Vec3& lo, const Vec3& hi, float limit)
{
    // The range of t inside the box starts as the whole ray up to limit, and each axis narrows it.
    // An origin inside the box therefore passes with t0 = 0.
    float t0 = 0.0f, t1 = limit;
    for (int axis = 0; axis < 3; ++axis)
    {
        // For a ray parallel to an axis the inverse is infinite. With the origin strictly between
        // the two faces the products are infinities of opposite sign and do not narrow the range;
        // with it outside they share a sign and empty it.
        const float a = ((axis == 0 ? lo.x : axis == 1 ? lo.y : lo.z) - o[axis]) * inverse[axis];
        const float b = ((axis == 0 ? hi.x : axis == 1 ? hi.y : hi.z) - o[axis]) * inverse[axis];
        // Taking the smaller and larger of the two makes near and far right whichever way the ray
        // runs.
        t0 = std::max(t0, std::min(a, b));
        t1 = std::min(t1, std::max(a, b));
        if (!(t0 <= t1))
            return false;
    }
    return true;
}
} // namespace

// ---------------------------------------------------------------------------
// Mesh objects.

uint32_t ConvexMesh::getNbVertices() const
{
    return static_cast<uint32_t>(Impl(this)->vertices.size());
}
const Vec3* ConvexMesh::getVertices() const
{
    return Impl(this)->vertices.data();
}
uint32_t ConvexMesh::getNbPolygons() const
{
    return static_cast<uint32_t>(Impl(this)->planes.size());
}
uint32_t ConvexMesh::getReferenceCount() const
{
    return Impl(this)->references;
}
void ConvexMesh::acquireReference()
{
    ++Impl(this)->references;
}
void ConvexMesh::release()
{
    // The mesh destroys itself with its last reference, so a caller must not touch it after giving
    // up its own.
    if (--Impl(this)->references == 0)
        KitDelete(Impl(this));
}

uint32_t TriangleMesh::getNbVertices() const
{
    return static_cast<uint32_t>(Impl(this)->vertices.size());
}
const Vec3* TriangleMesh::getVertices() const
{
    return Impl(this)->vertices.data();
}
uint32_t TriangleMesh::getNbTriangles() const
{
    return static_cast<uint32_t>(Impl(this)->indices.size() / 3);
}
const uint16_t* TriangleMesh::getTriangles() const
{
    return Impl(this)->indices.data();
}
const uint32_t* TriangleMesh::getTrianglesRemap() const
{
    // Null means the mesh was cooked without the table, not that the table is empty.
    return Impl(this)->remap.empty() ? nullptr : Impl(this)->remap.data();
}
uint32_t TriangleMesh::getReferenceCount() const
{
    return Impl(this)->references;
}
void TriangleMesh::acquireReference()
{
    ++Impl(this)->references;
}
void TriangleMesh::release()
{
    TriangleMeshImpl* mesh = Impl(this);
    if (--mesh->references != 0)
        return;
    // The shape refers to the array, and the array to the mesh's vectors, so they are torn down in
    // that order. Neither was made by KitNew, hence the plain delete.
    delete mesh->solverMesh;
    delete mesh->solverArray;
    KitDelete(mesh);
}

// Takes one reference on the mesh a geometry names. Each call needs a matching
// ReleaseGeometryMeshes on the same geometry; kinds without a mesh, or with a null one, pass
// through both untouched.
void RetainGeometryMeshes(const GeometryHolder& geometry)
{
    if (geometry.type == GeometryType::kConvexMesh && geometry.convexMesh.convexMesh != nullptr)
        geometry.convexMesh.convexMesh->acquireReference();
    if (geometry.type == GeometryType::kTriangleMesh && geometry.triangleMesh.triangleMesh != nullptr)
        geometry.triangleMesh.triangleMesh->acquireReference();
}

void ReleaseGeometryMeshes(const GeometryHolder& geometry)
{
    if (geometry.type == GeometryType::kConvexMesh && geometry.convexMesh.convexMesh != nullptr)
        geometry.convexMesh.convexMesh->release();
    if (geometry.type == GeometryType::kTriangleMesh && geometry.triangleMesh.triangleMesh != nullptr)
        geometry.triangleMesh.triangleMesh->release();
}

bool UsableMeshScale(const MeshScale& scale)
{
    const Vec3& s = scale.scale;
    // Negative components are accepted and mirror the mesh. Zero is refused because FrameOf
    // divides by each component.
    return Finite(s) && s.x != 0.0f && s.y != 0.0f && s.z != 0.0f;
}

// ---------------------------------------------------------------------------
// Cooking.

bool Cooking::cookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream) const
{
    if (!UsablePoints(desc.points, "Cooking::cookConvexMesh: the description has no usable points"))
        return false;
    if (desc.vertexLimit < 4 || desc.vertexLimit > kMaxConvexVertices)
    {
        ReportError(kInvalidParameter, "Cooking::cookConvexMesh: the vertex limit must lie in 4..256",
                    __FILE__, __LINE__);
        return false;
    }
    KitVector<btVector3> points;
    points.reserve(desc.points.count);
    for (uint32_t i = 0; i < desc.points.count; ++i)
    {
        const Vec3 p = ReadPoint(desc.points, i);
        if (!Finite(p))
        {
            ReportError(kInvalidParameter, "Cooking::cookConvexMesh: a point is not finite", __FILE__,
                        __LINE__);
            return false;
        }
        points.push_back(B(p));
    }
    KitVector<Vec3> vertices;
    KitVector<btVector4> planes;
    bool made = ComputeHull(points, vertices, planes);
    // Only the hull's own vertices are thinned, since interior points would waste places under the
    // limit. Dropping corners changes the faces, so the hull is computed afresh, and it may end up
    // with fewer vertices than the limit.
    if (made && vertices.size() > desc.vertexLimit)
    {
        points.clear();
        for (const Vec3& v : vertices)
            points.push_back(B(v));
        ReducePoints(points, desc.vertexLimit);
        made = ComputeHull(points, vertices, planes);
    }
    if (!made || vertices.size() > desc.vertexLimit)
    {
        ReportError(kInternalError, "Cooking::cookConvexMesh: the points span no volume", __FILE__, __LINE__);
        return false;
    }
    // Writing begins only after every check has passed, so a refused description leaves the stream
    // untouched.
    WriteWord(stream, kConvexTag);
    WriteWord(stream, kFormatVersion);
    WriteWord(stream, static_cast<uint32_t>(vertices.size()));
    WriteWord(stream, static_cast<uint32_t>(planes.size()));
    Write(stream, vertices.data(), static_cast<uint32_t>(vertices.size() * sizeof(Vec3)));
    for (const btVector4& plane : planes)
    {
        const float words[4] = {plane.x(), plane.y(), plane.z(), plane.w()};
        Write(stream, words, sizeof(words));
    }
    return true;
}

bool Cooking::cookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream) const
{
    const char* refusal = nullptr;
    // A triangle's stride must therefore be at least 6 or 12 bytes.
    const uint32_t indexSize = (desc.flags & kMesh16BitIndices) != 0 ? 2 : 4;
    if (!UsablePoints(desc.points, "Cooking::cookTriangleMesh: the description has no usable points"))
        return false;
    if (desc.points.count > kMaxTriangleVertices)
        refusal = "Cooking::cookTriangleMesh: more than 65536 vertices";
    else if (desc.triangles.data == nullptr || desc.triangles.count == 0 ||
             desc.triangles.stride < 3 * indexSize)
        refusal = "Cooking::cookTriangleMesh: the description has no usable triangles";
    if (refusal != nullptr)
    {
        ReportError(kInvalidParameter, refusal, __FILE__, __LINE__);
        return false;
    }
    KitVector<Vec3> vertices(desc.points.count);
    for (uint32_t i = 0; i < desc.points.count; ++i)
    {
        vertices[i] = ReadPoint(desc.points, i);
        if (!Finite(vertices[i]))
        {
            ReportError(kInvalidParameter, "Cooking::cookTriangleMesh: a point is not finite", __FILE__,
                        __LINE__);
            return false;
        }
    }
    // Triangles with an index out of range are an error; those without area
    // are left out, the remap table keeping where each kept one came from.
    KitVector<uint16_t> indices;
    KitVector<uint32_t> remap;
    indices.reserve(size_t(desc.triangles.count) * 3);
    for (uint32_t t = 0; t < desc.triangles.count; ++t)
    {
        const uint8_t* source =
            static_cast<const uint8_t*>(desc.triangles.data) + size_t(t) * desc.triangles.stride;
        uint32_t corner[3];
        for (int k = 0; k < 3; ++k)
        {
            if (indexSize == 2)
            {
                uint16_t i16;
                std::memcpy(&i16, source + 2 * k, 2);
                corner[k] = i16;
            }
            else
                std::memcpy(&corner[k], source + 4 * k, 4);
            // The check comes before the corners are used to look up vertices. With at most 65536
            // points it also means the narrowing to 16 bits below loses nothing.
            if (corner[k] >= desc.points.count)
            {
                ReportError(kInvalidParameter, "Cooking::cookTriangleMesh: a triangle index is out of range",
                            __FILE__, __LINE__);
                return false;
            }
        }
        const btVector3 a = B(vertices[corner[0]]), b = B(vertices[corner[1]]), c = B(vertices[corner[2]]);
        // The cross product's length is twice the triangle's area. The negated test drops a NaN
        // result along with zero.
        if (!((b - a).cross(c - a).length2() > 0.0f))
            continue;
        // Swapping two corners turns the face round. The flag written to the header lets
        // RaycastTriangleMesh undo the swap in its barycentrics.
        if ((desc.flags & kMeshFlipNormals) != 0)
            std::swap(corner[1], corner[2]);
        for (int k = 0; k < 3; ++k)
            indices.push_back(static_cast<uint16_t>(corner[k]));
        // If the second of three triangles is dropped, the table is {0, 2}, and cooked triangle 1
        // leads back to described triangle 2.
        remap.push_back(t);
    }
    if (indices.empty())
    {
        ReportError(kInternalError, "Cooking::cookTriangleMesh: every triangle is degenerate", __FILE__,
                    __LINE__);
        return false;
    }
    // Degenerate triangles are dropped even when the table is suppressed, so without it cooked
    // numbers can differ from the described ones with no way back.
    const bool keepRemap = !getParams().suppressTriangleMeshRemapTable;
    const uint32_t triangleCount = static_cast<uint32_t>(remap.size());
    WriteWord(stream, kTriangleTag);
    WriteWord(stream, kFormatVersion);
    WriteWord(stream, (keepRemap ? kTriangleHasRemap : 0u) |
                          ((desc.flags & kMeshFlipNormals) != 0 ? kTriangleFlipped : 0u));
    // All described vertices are written, even those no kept triangle uses, so the indices need no
    // renumbering.
    WriteWord(stream, static_cast<uint32_t>(vertices.size()));
    WriteWord(stream, triangleCount);
    Write(stream, vertices.data(), static_cast<uint32_t>(vertices.size() * sizeof(Vec3)));
    Write(stream, indices.data(), static_cast<uint32_t>(indices.size() * sizeof(uint16_t)));
    // An odd triangle count gives an odd index count: 3 triangles take 18 bytes, and 2 more bring
    // the remap table to a multiple of 4.
    if ((indices.size() & 1) != 0)
    {
        const uint16_t pad = 0;
        Write(stream, &pad, 2);
    }
    if (keepRemap)
        Write(stream, remap.data(), triangleCount * 4);
    return true;
}

// ---------------------------------------------------------------------------
// Creation from bytes.

ConvexMesh* Physics::createConvexMesh(InputStream& stream)
{
    uint32_t tag = 0, version = 0, vertexCount = 0, planeCount = 0;
    if (!ReadWord(stream, tag) || tag != kConvexTag || !ReadWord(stream, version) ||
        version != kFormatVersion || !ReadWord(stream, vertexCount) || !ReadWord(stream, planeCount))
    {
        RefuseBytes("Physics::createConvexMesh: the bytes are not a cooked convex mesh");
        return nullptr;
    }
    // A closed hull with V vertices has at most 2V - 4 faces, reached when all are triangles: 4
    // for 4 vertices, 12 for 8. The lower bound on vertexCount is tested first, so the subtraction
    // cannot wrap.
    if (vertexCount < 4 || vertexCount > kMaxConvexVertices || planeCount < 4 ||
        planeCount > 2 * vertexCount - 4)
    {
        RefuseBytes("Physics::createConvexMesh: the counts do not describe a hull");
        return nullptr;
    }
    ConvexMeshImpl* mesh = KitNew<ConvexMeshImpl>("ConvexMesh");
    if (mesh == nullptr)
        return nullptr;
    KitVector<float> words;
    // The reads follow the byte form's order and stop at the first failure, with the end test
    // last.
    bool whole = ReadArray(stream, mesh->vertices, vertexCount) && ReadArray(stream, words, planeCount * 4) &&
                 AtEnd(stream);
    Vec3 lo{kInfinity, kInfinity, kInfinity}, hi{-kInfinity, -kInfinity, -kInfinity};
    // The loop ends at the first bad value, while the bounds are gathered in the same walk.
    for (size_t i = 0; whole && i < mesh->vertices.size(); ++i)
    {
        const Vec3& p = mesh->vertices[i];
        whole = Finite(p);
        lo = Vec3{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = Vec3{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    for (uint32_t i = 0; whole && i < planeCount; ++i)
    {
        const btVector4 plane(words[4 * i], words[4 * i + 1], words[4 * i + 2], words[4 * i + 3]);
        const float length = btVector3(plane.x(), plane.y(), plane.z()).length();
        // The ray test treats n.x - w as a distance, so normals must be unit length to within
        // 0.001. A NaN in the normal fails the comparison and is refused too.
        whole = std::isfinite(plane.w()) && std::fabs(length - 1.0f) < 1e-3f;
        mesh->planes.push_back(plane);
    }
    if (!whole)
    {
        // A mesh that fails was never handed out, so it is deleted directly and not through its
        // reference count.
        KitDelete(mesh);
        RefuseBytes("Physics::createConvexMesh: the cooked convex mesh is truncated or damaged");
        return nullptr;
    }
    mesh->localMinimum = lo;
    mesh->localMaximum = hi;
    return mesh;
}

TriangleMesh* Physics::createTriangleMesh(InputStream& stream)
{
    uint32_t tag = 0, version = 0, flags = 0, vertexCount = 0, triangleCount = 0;
    if (!ReadWord(stream, tag) || tag != kTriangleTag || !ReadWord(stream, version) ||
        version != kFormatVersion || !ReadWord(stream, flags) || !ReadWord(stream, vertexCount) ||
        !ReadWord(stream, triangleCount))
    {
        RefuseBytes("Physics::createTriangleMesh: the bytes are not a cooked triangle mesh");
        return nullptr;
    }
    // Unknown flag bits are refused, not ignored. The last bound keeps triangleCount * 3 within 32
    // bits.
    if ((flags & ~(kTriangleHasRemap | kTriangleFlipped)) != 0 || vertexCount == 0 ||
        vertexCount > kMaxTriangleVertices || triangleCount == 0 ||
        triangleCount > std::numeric_limits<uint32_t>::max() / 3)
    {
        RefuseBytes("Physics::createTriangleMesh: the counts do not describe a mesh");
        return nullptr;
    }
    TriangleMeshImpl* mesh = KitNew<TriangleMeshImpl>("TriangleMesh");
    if (mesh == nullptr)
        return nullptr;
    KitVector<uint16_t> pad;
    const uint32_t indexCount = triangleCount * 3;
    // The pad read asks for one element after an odd index count and for none otherwise; its value
    // is not looked at. Remap words are read only when the flag announces them.
    bool whole = ReadArray(stream, mesh->vertices, vertexCount) &&
                 ReadArray(stream, mesh->indices, indexCount) && ReadArray(stream, pad, indexCount & 1) &&
                 ((flags & kTriangleHasRemap) == 0 || ReadArray(stream, mesh->remap, triangleCount)) &&
                 AtEnd(stream);
    for (size_t i = 0; whole && i < mesh->vertices.size(); ++i)
        whole = Finite(mesh->vertices[i]);
    // The tree, the ray test and Bullet look up vertices by these indices without checking again,
    // so this is where their range is assured.
    for (size_t i = 0; whole && i < mesh->indices.size(); ++i)
        whole = mesh->indices[i] < vertexCount;
    if (!whole)
    {
        // No solver objects exist yet, so deleting the mesh alone is enough here, unlike in
        // release().
        KitDelete(mesh);
        RefuseBytes("Physics::createTriangleMesh: the cooked triangle mesh is truncated or damaged");
        return nullptr;
    }
    mesh->flipped = (flags & kTriangleFlipped) != 0;
    // Both steps need the arrays complete and checked: the tree reads corners through the indices,
    // and the solver mesh keeps pointers to them.
    BuildTree(*mesh);
    MakeSolverMesh(*mesh);
    return mesh;
}

// ---------------------------------------------------------------------------
// Queries.

bool RaycastConvexMesh(const Vec3& origin, const Vec3& direction, const ConvexMeshGeometry& geometry,
                       const Transform& pose, float maxDistance, RaycastHit& hit)
{
    const ConvexMeshImpl* mesh = Impl(geometry.convexMesh);
    const ScaleFrame frame = FrameOf(geometry.scale);
    btVector3 o, d;
    RayToMesh(origin, direction, pose, frame, o, d);
    // The hull is the common part of its planes' inner sides, so the ray is clipped to a range
    // [entry, exit]. For faces at x = -1 and x = 1 and a ray from x = -5 along +x, the first
    // raises entry to 4 and the second lowers exit to 6, giving a hit at 4.
    float entry = 0.0f, exit = maxDistance;
    int entryPlane = -1;
    for (size_t i = 0; i < mesh->planes.size(); ++i)
    {
        const btVector4& plane = mesh->planes[i];
        const btVector3 n(plane.x(), plane.y(), plane.z());
        const float distance = n.dot(o) - plane.w();
        const float speed = n.dot(d);
        // A parallel ray never crosses this plane: outside it the ray misses the whole hull,
        // inside it the plane sets no bound.
        if (speed == 0.0f)
        {
            if (distance > 0.0f)
                return false;
            continue;
        }
        const float t = -distance / speed;
        if (speed < 0.0f)
        {
            // Only a plane the origin lies strictly in front of can raise entry above 0. If none
            // does, entryPlane stays -1, so an origin on the surface counts as inside.
            if (t > entry)
            {
                entry = t;
                entryPlane = static_cast<int>(i);
            }
        }
        else
            exit = std::min(exit, t);
        // Since exit starts at maxDistance, this also rejects hulls that begin beyond the ray's
        // reach.
        if (entry > exit)
            return false;
    }
    // With a start inside, no face was crossed, and the all-ones index says so.
    hit.faceIndex = entryPlane < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(entryPlane);
    if (entryPlane < 0)
    {
        // The ray starts inside.
        hit.distance = 0.0f;
        hit.position = origin;
        // No face gives a normal here, so the one reported points back along the ray.
        hit.normal = Vec3{-direction.x, -direction.y, -direction.z};
        return true;
    }
    const btVector4& plane = mesh->planes[entryPlane];
    hit.distance = entry;
    // The parameter is the same in world and mesh space, so the point comes from the world ray
    // without mapping back.
    hit.position =
        Vec3{origin.x + direction.x * entry, origin.y + direction.y * entry, origin.z + direction.z * entry};
    hit.normal = NormalToWorld(btVector3(plane.x(), plane.y(), plane.z()), pose, frame);
    return true;
}

bool RaycastTriangleMesh(const Vec3& origin, const Vec3& direction, const TriangleMeshGeometry& geometry,
                         const Transform& pose, float maxDistance, RaycastHit& hit)
{
    const TriangleMeshImpl* mesh = Impl(geometry.triangleMesh);
    const ScaleFrame frame = FrameOf(geometry.scale);
    btVector3 o, d;
    RayToMesh(origin, direction, pose, frame, o, d);
    // Zero components become infinities, which RayBox takes into account.
    const btVector3 inverse(1.0f / d.x(), 1.0f / d.y(), 1.0f / d.z());
    // Each hit found shortens the ray, so boxes beyond it are skipped from then on.
    float best = maxDistance;
    uint32_t bestTriangle = 0xFFFFFFFFu;
    float bestU = 0.0f, bestV = 0.0f;
    btVector3 bestNormal;
    // Indices of nodes still to visit. Halving by count puts leaves at most 29 splits deep for the
    // largest triangle count accepted, and each level leaves one waiting node, so 64 places are
    // enough.
    uint32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0)
    {
        const TriangleMeshImpl::Node& node = mesh->nodes[stack[--top]];
        if (!RayBox(o, inverse, node.minimum, node.maximum, best))
            continue;
        if (node.count == 0)
        {
            // The left child is the next node in the array, so the node's own index is recovered
            // from its address. The right child is pushed first and the left one is visited first.
            const uint32_t self = static_cast<uint32_t>(&node - mesh->nodes.data());
            if (top + 2 > 64)
                continue;
            stack[top++] = node.right;
            stack[top++] = self + 1;
            continue;
        }
        for (uint32_t i = node.first; i < node.first + node.count; ++i)
        {
            const uint32_t t = mesh->order[i];
            const btVector3 a = B(mesh->vertices[mesh->indices[3 * t]]);
            const btVector3 e1 = B(mesh->vertices[mesh->indices[3 * t + 1]]) - a;
            const btVector3 e2 = B(mesh->vertices[mesh->indices[3 * t + 2]]) - a;
            const btVector3 normal = e1.cross(e2);
            // One-sided: only faces the ray meets from their front.
            if (!(normal.dot(d) < 0.0f))
                continue;
            const btVector3 p = d.cross(e2);
            // In exact arithmetic det is -normal.d, which the front-face test has just found to be
            // positive, so the division keeps signs as they are.
            const float det = e1.dot(p);
            const float invDet = 1.0f / det;
            const btVector3 s = o - a;
            // u is the weight of the second corner and v that of the third; the first has 1 - u -
            // v. The point lies in the triangle when none of them is negative.
            const float u = s.dot(p) * invDet;
            if (u < 0.0f || u > 1.0f)
                continue;
            const btVector3 q = s.cross(e1);
            const float v = d.dot(q) * invDet;
            if (v < 0.0f || u + v > 1.0f)
                continue;
            const float distance = e2.dot(q) * invDet;
            // A ray through a shared edge meets two triangles at one distance. The lower number
            // wins, so the answer does not depend on the tree's order. A hit exactly at
            // maxDistance counts, because the starting bestTriangle is above every real number.
            if (distance < 0.0f || distance > best || (distance == best && t >= bestTriangle))
                continue;
            best = distance;
            bestTriangle = t;
            bestU = u;
            bestV = v;
            bestNormal = normal;
        }
    }
    if (bestTriangle == 0xFFFFFFFFu)
        return false;
    // This is the number in the cooked mesh; getTrianglesRemap, where present, leads to the
    // described one.
    hit.faceIndex = bestTriangle;
    hit.distance = best;
    hit.position =
        Vec3{origin.x + direction.x * best, origin.y + direction.y * best, origin.z + direction.z * best};
    hit.normal = NormalToWorld(bestNormal, pose, frame);
    // Barycentrics of the triangle as it was described, whatever its winding now.
    hit.u = mesh->flipped ? bestV : bestU;
    hit.v = mesh->flipped ? bestU : bestV;
    return true;
}

void MeshGeometryBox(const GeometryHolder& geometry, Vec3& centre, Vec3& halfExtents)
{
    // Any other type is read as a triangle mesh, so callers must pass one of the two mesh kinds
    // with its mesh set.
    const bool convex = geometry.type == GeometryType::kConvexMesh;
    const MeshScale& scale = convex ? geometry.convexMesh.scale : geometry.triangleMesh.scale;
    const btMatrix3x3 toShape = FrameOf(scale).toShape;
    btVector3 lo(kInfinity, kInfinity, kInfinity), hi(-kInfinity, -kInfinity, -kInfinity);
    const KitVector<Vec3>& vertices = convex ? Impl(geometry.convexMesh.convexMesh)->vertices
                                             : Impl(geometry.triangleMesh.triangleMesh)->vertices;
    for (const Vec3& v : vertices)
    {
        // Each vertex is scaled before the bounds are taken, which keeps the box tight when the
        // scale is turned against the axes. The result is in shape space, with no pose applied.
        const btVector3 p = toShape * B(v);
        lo.setMin(p);
        hi.setMax(p);
    }
    centre = V((lo + hi) * 0.5f);
    halfExtents = V((hi - lo) * 0.5f);
}

btCollisionShape* CreateMeshSolverGeometry(const GeometryHolder& geometry)
{
    if (geometry.type == GeometryType::kConvexMesh)
    {
        const btMatrix3x3 toShape = FrameOf(geometry.convexMesh.scale).toShape;
        btConvexHullShape* hull = new btConvexHullShape();
        // The scale is worked into the points, so the hull keeps no link to the mesh. The false
        // argument puts off the bounds, which are then computed once for all points instead of
        // after each.
        for (const Vec3& v : Impl(geometry.convexMesh.convexMesh)->vertices)
            hull->addPoint(toShape * B(v), false);
        hull->recalcLocalAabb();
        return hull;
    }
    if (geometry.type == GeometryType::kTriangleMesh)
        return new btScaledBvhTriangleMeshShape(Impl(geometry.triangleMesh.triangleMesh)->solverMesh,
                                                B(geometry.triangleMesh.scale.scale));
    // Kinds without a mesh get null.
    return nullptr;
}
} // namespace physicskit
