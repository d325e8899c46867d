/*
 * Plays collected contours to the GLU tessellator and turns what its callbacks report into an
 * indexed mesh. AddContour gathers points; Tessellate feeds them to the sweep, whose static
 * callbacks reach the instance through the polygon data pointer and append point indices or set
 * m_Failed. After a good sweep CompactOutput renumbers the points in use, and MergeConvexPolygons
 * joins triangles if larger polygons were asked for. The input arrays are emptied on each return
 * from Tessellate, while the output stays until the next call.
 */
#include "Runtime/Foundation/Polygon/Tessellator.h"

#include <algorithm>
#include <cstring>

#include <GL/glu.h>

namespace
{
// The sweep hands back the data pointer given with each point; a point's
// index + 1 is stored there (never null).
void* PointToken(int index)
{
    // An index stays valid when OnCombine grows m_Points, where an address into the array might
    // not. Index 0 travels as 1.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(index) + 1);
}

int TokenToPoint(void* token)
{
    return static_cast<int>(reinterpret_cast<uintptr_t>(token) - 1);
}

// GLU takes every callback as one generic function pointer type and calls it with the signature
// that the enum implies, so each enum must be paired with a function of matching parameters.
template <class Fn> _GLUfuncptr AsGluCallback(Fn fn)
{
    return reinterpret_cast<_GLUfuncptr>(fn);
}

// Twice the signed area of triangle a, b, c, positive for a left turn: (0,0), (1,0), (1,1) gives
// 1. The differences are taken in double to limit rounding.
double Cross(const Vector2f& a, const Vector2f& b, const Vector2f& c)
{
    return (double(b.x) - a.x) * (double(c.y) - b.y) - (double(b.y) - a.y) * (double(c.x) - b.x);
}

// Only the first count entries of v are set; the size check before each merge keeps count within
// the array.
struct MergePolygon
{
    int count;
    int v[Tessellator::kMaxPolygonSize];
};

// The triangle is the one that had the edge before any merge; FindRoot maps it to the polygon that
// holds it now.
struct DirectedEdge
{
    uint64_t key;
    int triangle;
    bool operator<(const DirectedEdge& other) const { return key < other.key; }
};

// The start vertex fills the high half, so 2 to 5 gives 0x0000000200000005 and the reverse edge
// gets a different key.
uint64_t EdgeKey(int from, int to)
{
    return (uint64_t(uint32_t(from)) << 32) | uint32_t(to);
}

// Follows the absorbed-by links to the surviving polygon and shortens the chain on the way: with
// links 3 to 2 to 1, looking up 3 relinks it directly to 1.
int FindRoot(dynamic_array<int>& parent, int i)
{
    while (parent[i] != i)
    {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}
} // namespace

Tessellator::Tessellator() : m_Tess(nullptr), m_PolygonSize(0), m_Failed(false) {}

Tessellator::~Tessellator()
{
    if (m_Tess != nullptr)
        gluDeleteTess(m_Tess);
}

void Tessellator::AddContour(const void* points, size_t stride, int count)
{
    if (points == nullptr || count <= 0)
        return;
    // Only the start is stored; a contour ends where the next one starts or, for the last, at the
    // number of added points.
    m_ContourStarts.push_back(static_cast<int>(m_Points.size()));
    const unsigned char* record = static_cast<const unsigned char*>(points);
    size_t first = m_Points.size();
    m_Points.resize_uninitialized(first + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i, record += stride)
        std::memcpy(&m_Points[first + i], record, sizeof(Vector2f));
}

void Tessellator::Reset()
{
    m_TrianglePoints.clear();
    m_Vertices.clear();
    m_Elements.clear();
    m_PolygonSize = 0;
    m_Failed = false;
}

bool Tessellator::Tessellate(WindingRule rule, int polygonSize)
{
    // Done before the checks so that a rejected call does not leave the previous result readable.
    Reset();
    if (polygonSize < 3 || polygonSize > kMaxPolygonSize)
    {
        m_Points.clear();
        m_ContourStarts.clear();
        return false;
    }

    // The GLU object and its callbacks are set up once and reused by later calls; the destructor
    // deletes it.
    if (m_Tess == nullptr)
    {
        m_Tess = gluNewTess();
        if (m_Tess == nullptr)
        {
            m_Points.clear();
            m_ContourStarts.clear();
            return false;
        }
        gluTessCallback(m_Tess, GLU_TESS_BEGIN_DATA, AsGluCallback(&OnBegin));
        gluTessCallback(m_Tess, GLU_TESS_VERTEX_DATA, AsGluCallback(&OnVertex));
        gluTessCallback(m_Tess, GLU_TESS_END_DATA, AsGluCallback(&OnEnd));
        // An edge-flag callback makes the sweep emit separate triangles only
        // (no fans or strips), which is the form the elements are read in.
        gluTessCallback(m_Tess, GLU_TESS_EDGE_FLAG_DATA, AsGluCallback(&OnEdgeFlag));
        // GLU needs this callback to create a vertex where edges cross; without it such input ends
        // in an error.
        gluTessCallback(m_Tess, GLU_TESS_COMBINE_DATA, AsGluCallback(&OnCombine));
        gluTessCallback(m_Tess, GLU_TESS_ERROR_DATA, AsGluCallback(&OnError));
    }
    gluTessProperty(m_Tess, GLU_TESS_WINDING_RULE,
                    rule == kWindingOdd ? GLU_TESS_WINDING_ODD : GLU_TESS_WINDING_NONZERO);
    // No normal: the sweep derives it, so both orientations of the input fill.
    gluTessNormal(m_Tess, 0.0, 0.0, 0.0);

    // Counted before the sweep because OnCombine appends to the same array, and those points
    // belong to no contour.
    const int addedPoints = static_cast<int>(m_Points.size());
    gluTessBeginPolygon(m_Tess, this);
    for (size_t c = 0; c < m_ContourStarts.size(); ++c)
    {
        int begin = m_ContourStarts[c];
        int end = c + 1 < m_ContourStarts.size() ? m_ContourStarts[c + 1] : addedPoints;
        gluTessBeginContour(m_Tess);
        for (int i = begin; i < end; ++i)
        {
            double location[3] = {m_Points[i].x, m_Points[i].y, 0.0};
            gluTessVertex(m_Tess, location, PointToken(i));
        }
        gluTessEndContour(m_Tess);
    }
    gluTessEndPolygon(m_Tess);

    // Zero triangles also pass, so contours that enclose nothing succeed with an empty output.
    const bool succeeded = !m_Failed && m_TrianglePoints.size() % 3 == 0;
    if (succeeded)
    {
        m_PolygonSize = 3;
        CompactOutput();
        // The merge compares output vertex indices and reads m_Vertices, so it has to follow
        // CompactOutput.
        if (polygonSize > 3)
            MergeConvexPolygons(polygonSize);
        m_TrianglePoints.clear();
    }
    else
    {
        Reset();
    }
    m_Points.clear();
    m_ContourStarts.clear();
    return succeeded;
}

// The callbacks have no way to return a status, so a failure is only recorded here and read once
// the sweep ends.
void Tessellator::OnBegin(unsigned int type, void* self)
{
    // Only separate triangles are expected (see the edge-flag callback).
    if (type != GL_TRIANGLES)
        static_cast<Tessellator*>(self)->m_Failed = true;
}

void Tessellator::OnVertex(void* vertex, void* self)
{
    static_cast<Tessellator*>(self)->m_TrianglePoints.push_back(TokenToPoint(vertex));
}

void Tessellator::OnEnd(void*) {}

void Tessellator::OnEdgeFlag(unsigned char, void*) {}

// Points carry nothing but a position, so the source vertices and weights are ignored. With 10
// points stored, the new one gets index 10.
void Tessellator::OnCombine(double coords[3], void* [4], float[4], void** outData, void* self)
{
    Tessellator* tess = static_cast<Tessellator*>(self);
    tess->m_Points.emplace_back(static_cast<float>(coords[0]), static_cast<float>(coords[1]));
    *outData = PointToken(static_cast<int>(tess->m_Points.size()) - 1);
}

void Tessellator::OnError(unsigned int, void* self)
{
    static_cast<Tessellator*>(self)->m_Failed = true;
}

// Numbers points by first use, with -1 marking one not yet seen: triangle points 7,2,5,5,2,9
// become elements 0,1,2,2,1,3 and four vertices. Unreferenced points are dropped.
void Tessellator::CompactOutput()
{
    dynamic_array<int> outputIndex(m_Points.size(), -1, kMemTempAlloc);
    m_Elements.resize_uninitialized(m_TrianglePoints.size());
    for (size_t i = 0; i < m_TrianglePoints.size(); ++i)
    {
        int point = m_TrianglePoints[i];
        if (outputIndex[point] < 0)
        {
            outputIndex[point] = static_cast<int>(m_Vertices.size());
            m_Vertices.push_back(m_Points[point]);
        }
        m_Elements[i] = outputIndex[point];
    }
}

// Greedy merge over the triangles' shared edges: a triangle absorbs a
// neighbour while the union stays convex at the two joining vertices and
// within polygonSize vertices.
void Tessellator::MergeConvexPolygons(int polygonSize)
{
    const int triangleCount = static_cast<int>(m_Elements.size() / 3);
    if (triangleCount == 0)
    {
        m_PolygonSize = polygonSize;
        return;
    }

    dynamic_array<MergePolygon> polygons(kMemTempAlloc);
    dynamic_array<DirectedEdge> edges(kMemTempAlloc);
    dynamic_array<int> parent(kMemTempAlloc);
    polygons.resize_uninitialized(triangleCount);
    edges.resize_uninitialized(m_Elements.size());
    parent.resize_uninitialized(triangleCount);
    double signedArea = 0.0;
    for (int t = 0; t < triangleCount; ++t)
    {
        MergePolygon& p = polygons[t];
        p.count = 3;
        for (int k = 0; k < 3; ++k)
        {
            p.v[k] = m_Elements[t * 3 + k];
            edges[t * 3 + k] =
                DirectedEdge{EdgeKey(m_Elements[t * 3 + k], m_Elements[t * 3 + (k + 1) % 3]), t};
        }
        parent[t] = t;
        signedArea += Cross(m_Vertices[p.v[0]], m_Vertices[p.v[1]], m_Vertices[p.v[2]]);
    }
    std::sort(edges.begin(), edges.end());
    // The sign of the summed areas tells which way the triangles wind, letting convexAt work for
    // either direction.
    const double orientation = signedArea < 0.0 ? -1.0 : 1.0;

    // A neighbour with the same winding walks the shared edge backwards, hence the swapped key.
    // Returns -1 on an outer edge, and the calling polygon itself when the triangle across was
    // already absorbed into it.
    auto neighbourAcross = [&](int from, int to) -> int
    {
        DirectedEdge probe{EdgeKey(to, from), 0};
        const DirectedEdge* found = std::lower_bound(edges.begin(), edges.end(), probe);
        if (found == edges.end() || found->key != probe.key)
            return -1;
        return FindRoot(parent, found->triangle);
    };
    // Zero is accepted, so collinear corners count as convex.
    auto convexAt = [&](const MergePolygon& p, int k)
    {
        const Vector2f& prev = m_Vertices[p.v[(k + p.count - 1) % p.count]];
        const Vector2f& cur = m_Vertices[p.v[k]];
        const Vector2f& next = m_Vertices[p.v[(k + 1) % p.count]];
        return Cross(prev, cur, next) * orientation >= 0.0;
    };

    for (int a = 0; a < triangleCount; ++a)
    {
        if (parent[a] != a)
            continue;
        bool merged = true;
        // A merge changes the edge list of polygon a, so the scan starts again from its first
        // edge. It ends because each merge uses up one polygon.
        while (merged)
        {
            merged = false;
            MergePolygon& pa = polygons[a];
            for (int e = 0; e < pa.count && !merged; ++e)
            {
                int u = pa.v[e];
                int w = pa.v[(e + 1) % pa.count];
                int b = neighbourAcross(u, w);
                if (b < 0 || b == a)
                    continue;
                const MergePolygon& pb = polygons[b];
                // The two shared vertices are counted once: two triangles give 3 + 3 - 2 = 4.
                if (pa.count + pb.count - 2 > polygonSize)
                    continue;
                int f = 0;
                while (f < pb.count && !(pb.v[f] == w && pb.v[(f + 1) % pb.count] == u))
                    ++f;
                if (f == pb.count)
                    continue;
                // A's cycle from w round to u, then B's vertices after u up to before w.
                MergePolygon joined;
                // For A = 0,1,2 and B = 2,1,3 sharing edge 1-2, e is 1 and f is 0, and the result
                // is 2,0,1,3.
                joined.count = 0;
                for (int k = 0; k < pa.count; ++k)
                    joined.v[joined.count++] = pa.v[(e + 1 + k) % pa.count];
                for (int k = 2; k < pb.count; ++k)
                    joined.v[joined.count++] = pb.v[(f + k) % pb.count];
                // Only w, now at index 0, and u, at index pa.count - 1, get a new neighbour; the
                // other corners keep their angles.
                if (!convexAt(joined, 0) || !convexAt(joined, pa.count - 1))
                    continue;
                pa = joined;
                parent[b] = a;
                merged = true;
            }
        }
    }

    // Only surviving roots are written, padded to a fixed stride: a quad with polygonSize 6 takes
    // four indices and two kUndefinedIndex. Merging drops no vertex, so m_Vertices stays as it is.
    dynamic_array<int> elements;
    for (int t = 0; t < triangleCount; ++t)
    {
        if (parent[t] != t)
            continue;
        const MergePolygon& p = polygons[t];
        for (int k = 0; k < polygonSize; ++k)
            elements.push_back(k < p.count ? p.v[k] : kUndefinedIndex);
    }
    m_Elements.swap(elements);
    m_PolygonSize = polygonSize;
}
