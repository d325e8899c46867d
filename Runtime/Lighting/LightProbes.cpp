/*
 * Stores a light-probe mesh and blends the coefficients of its probes for a position.
 * GetInterpolatedSH walks from cell to cell until all weights are non-negative, then sums that
 * cell's probes, baked plus realtime, by weight. Inner cells are tetrahedra of four probes; outer
 * cells extend a hull face of three probes along its rays, and the distance along them comes from
 * the cubic or quadratic solver. SetProbeData checks the mesh's indices once, so the walk can use
 * them unchecked. Probe-set offsets are looked up in a separate sorted table.
 */
#include "Runtime/Lighting/LightProbes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Lighting/TriangleBarycentricCoordinates.h"

// Returns one real root of t^3 + a t^2 + b t + c, the largest when there are three. With a = -6, b
// = 11, c = -6 (roots 1, 2 and 3), A is -2, B is -1/3 and D is 0; the cosine branch gives 1.1547 *
// cos(30 degrees) = 1, and subtracting A yields 3.
double SolveProbeCubic(double a, double b, double c)
{
    // Depressed as u^3 + 3B u + 2D = 0 with t = u - A.
    const double A = a / 3.0;
    const double B = b / 3.0 - A * A;
    const double Q = B * B * B;
    const double D = A * A * A - A * b / 2.0 + c / 2.0;
    // One real root, or a repeated one. With a = b = 0 and c = -8, D is -4, S is 8 and the result
    // is 2.
    if (Q + D * D >= 0.0)
    {
        const double S = std::sqrt(Q + D * D) - D;
        const double w = std::cbrt(S);
        // S is 0 only when B is: the cubic is then u^3 = -2D.
        if (w == 0.0)
            return std::cbrt(-2.0 * D) - A;
        return w - A - B / w;
    }
    const double R = std::sqrt(-Q);
    // Rounding can carry the cosine just beyond 1 near a double root.
    const double theta = std::acos(std::clamp(-D / R, -1.0, 1.0));
    const double r = std::cbrt(R);
    return (r - B / r) * std::cos(theta / 3.0) - A;
}

// Root of a t^2 + b t + c taken with the positive square root: 1, -3, 2 gives (1 + 3) / 2 = 2. A
// nearly zero a is solved as a line, and 0 stands for no solution.
double SolveProbeQuadratic(double a, double b, double c)
{
    if (std::fabs(a) < 1e-5)
        return std::fabs(b) > 1e-5 ? -c / b : 0.0;
    const double discriminant = b * b - 4.0 * a * c;
    if (discriminant < 0.0)
        return 0.0;
    return (std::sqrt(discriminant) - b) / (2.0 * a);
}

LightProbes::LightProbes(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode), m_Tetrahedra(label), m_HullRays(label), m_ProbeSets(label),
      m_Positions(label), m_ProbeSetTable(label), m_BakedCoefficients(label)
{
}

void LightProbes::SetProbeData(dynamic_array<ProbeTetrahedron> tetrahedra, dynamic_array<Vector3f> hullRays,
                               dynamic_array<ProbeSetEntry> probeSets, dynamic_array<Vector3f> positions,
                               dynamic_array<SphericalHarmonicsL2> bakedCoefficients)
{
    m_Tetrahedra = std::move(tetrahedra);
    m_HullRays = std::move(hullRays);
    m_ProbeSets = std::move(probeSets);
    m_Positions = std::move(positions);
    m_BakedCoefficients = std::move(bakedCoefficients);
    // The table describes the old probe sets. Lookups find nothing until RebuildProbeSetTable is
    // called.
    m_ProbeSetTable.clear();
    // Only the cells are dropped. Positions and coefficients stay, so GetProbeSH still works by
    // index while interpolation returns zero.
    if (!ValidateTetrahedra())
        m_Tetrahedra.clear();
    if (m_RealtimeOutput != nullptr && m_RealtimeOutput->size() != m_Positions.size())
        m_RealtimeOutput = nullptr;
}

bool LightProbes::ValidateTetrahedra() const
{
    // Signed 64-bit counts let negative indices be compared without wrapping round to large
    // unsigned values.
    const int64_t probeCount = static_cast<int64_t>(m_Positions.size());
    const int64_t rayCount = static_cast<int64_t>(m_HullRays.size());
    const int64_t cellCount = static_cast<int64_t>(m_Tetrahedra.size());
    for (int64_t i = 0; i < cellCount; ++i)
    {
        const ProbeTetrahedron& cell = m_Tetrahedra[static_cast<size_t>(i)];
        // A negative fourth index marks an outer cell. Its three probes each need a hull ray as
        // well, because ComputeOuterWeights uses the same index for both arrays.
        const bool inner = cell.indices[3] >= 0;
        bool valid = true;
        for (int k = 0; k < (inner ? 4 : 3); ++k)
        {
            const int64_t index = cell.indices[k];
            valid = valid && index >= 0 && index < probeCount && (inner || index < rayCount);
        }
        // A neighbour of -1 means that there is no cell across that face.
        for (int k = 0; k < 4; ++k)
            valid = valid && cell.neighbors[k] >= -1 && cell.neighbors[k] < cellCount;
        if (!valid)
        {
            ErrorStringObject(
                FormatString("The light probe cell %d refers to a probe or cell beyond the loaded "
                             "data; the probe mesh is not used",
                             static_cast<int>(i))
                    .c_str(),
                GetInstanceID());
            return false;
        }
    }
    return true;
}

void LightProbes::GetProbeSH(int32_t probeIndex, SphericalHarmonicsL2& out, float realtimeScale) const
{
    out.SetZero();
    if (probeIndex < 0)
        return;
    const size_t index = static_cast<size_t>(probeIndex);
    // A probe without baked data stays at zero, and the realtime part can still be added to it.
    if (index < m_BakedCoefficients.size())
        out = m_BakedCoefficients[index];
    if (m_RealtimeOutput != nullptr && index < m_RealtimeOutput->size())
        out.AddWeightedL1((*m_RealtimeOutput)[index].channels, realtimeScale);
}

// cellIndex is both input and output: passing back the last result starts the walk near the
// answer. It becomes -1 when no cell is found, and out is then zero.
void LightProbes::GetInterpolatedSH(const Vector3f& position, int32_t& cellIndex, float weights[4],
                                    float& extrapolation, SphericalHarmonicsL2& out,
                                    float realtimeScale) const
{
    out.SetZero();
    extrapolation = 0.0f;
    if (m_Tetrahedra.empty() || m_Positions.empty())
    {
        cellIndex = -1;
        weights[0] = weights[1] = weights[2] = weights[3] = 0.0f;
        return;
    }
    int32_t steps = 0;
    FindTetrahedron(position, cellIndex, weights, extrapolation, steps);
    if (cellIndex < 0)
        return;
    const ProbeTetrahedron& cell = m_Tetrahedra[static_cast<size_t>(cellIndex)];
    const int vertexCount = cell.indices[3] >= 0 ? 4 : 3;
    SphericalHarmonicsL2 probe;
    for (int k = 0; k < vertexCount; ++k)
    {
        GetProbeSH(cell.indices[k], probe, realtimeScale);
        out.AddWeighted(probe, weights[k]);
    }
}

void LightProbes::ComputeInnerWeights(const ProbeTetrahedron& cell, const Vector3f& position,
                                      float weights[4]) const
{
    // Offsets are taken from the fourth probe: at that probe the first three weights are 0 and the
    // last is 1. The remainder form makes the four sum to 1.
    const Vector3f o = position - m_Positions[static_cast<size_t>(cell.indices[3])];
    const float* f = cell.matrix;
    weights[0] = o.x * f[0] + o.y * f[3] + o.z * f[6];
    weights[1] = o.x * f[1] + o.y * f[4] + o.z * f[7];
    weights[2] = o.x * f[2] + o.y * f[5] + o.z * f[8];
    weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
}

void LightProbes::ComputeOuterWeights(const ProbeTetrahedron& cell, const Vector3f& position,
                                      float weights[4], float& extrapolation) const
{
    const Vector3f& h0 = m_Positions[static_cast<size_t>(cell.indices[0])];
    const Vector3f& h1 = m_Positions[static_cast<size_t>(cell.indices[1])];
    const Vector3f& h2 = m_Positions[static_cast<size_t>(cell.indices[2])];
    // Holds the side of the hull face for the moment: negative means inside. It is replaced by the
    // distance along the rays further down.
    extrapolation = Dot(position - h0, Cross(h1 - h0, h2 - h0));
    if (extrapolation < 0.0f)
    {
        // Inside the hull: step back across the hull face.
        weights[0] = weights[1] = weights[2] = 0.0f;
        // The only negative weight, so the walk leaves through neighbour 3.
        weights[3] = -1.0f;
        return;
    }
    const float* f = cell.matrix;
    // The polynomial's coefficients are linear in the position, with the constant parts in f[9] to
    // f[11].
    const double a = f[9] + position.x * f[0] + position.y * f[3] + position.z * f[6];
    const double b = f[10] + position.x * f[1] + position.y * f[4] + position.z * f[7];
    const double c = f[11] + position.x * f[2] + position.y * f[5] + position.z * f[8];
    const float t =
        static_cast<float>(cell.indices[3] == -1 ? SolveProbeCubic(a, b, c) : SolveProbeQuadratic(a, b, c));
    extrapolation = t;
    Vector3f triangle[3];
    for (int k = 0; k < 3; ++k)
    {
        const size_t index = static_cast<size_t>(cell.indices[k]);
        // Sliding the three probes along their rays by t brings the triangle level with the
        // position, where barycentric weights apply. At t = 0 it is the hull face itself.
        triangle[k] = m_Positions[index] + m_HullRays[index] * t;
    }
    const Vector3f barycentric = TriangleBarycentricCoordinates(triangle, position);
    weights[0] = barycentric.x;
    weights[1] = barycentric.y;
    weights[2] = barycentric.z;
    weights[3] = 0.0f;
}

void LightProbes::FindTetrahedron(const Vector3f& position, int32_t& cellIndex, float weights[4],
                                  float& extrapolation, int32_t& steps) const
{
    const int32_t cellCount = static_cast<int32_t>(m_Tetrahedra.size());
    steps = 0;
    extrapolation = 0.0f;
    // A hint of -1, or one from a larger mesh, starts the walk at cell 0.
    int32_t current = cellIndex >= 0 && cellIndex < cellCount ? cellIndex : 0;
    int32_t previous = -1;
    int32_t beforePrevious = -1;
    float w[4];
    // A walk takes at most as many steps as there are cells, so a loop among more than two cells
    // also ends.
    while (steps < cellCount)
    {
        ++steps;
        const ProbeTetrahedron& cell = m_Tetrahedra[static_cast<size_t>(current)];
        if (cell.indices[3] >= 0)
            ComputeInnerWeights(cell, position, w);
        else
            ComputeOuterWeights(cell, position, w, extrapolation);
        if (w[0] >= 0.0f && w[1] >= 0.0f && w[2] >= 0.0f && w[3] >= 0.0f)
        {
            cellIndex = current;
            for (int k = 0; k < 4; ++k)
                weights[k] = w[k];
            return;
        }
        // The walk oscillates between two cells: give up.
        if (current == beforePrevious)
            break;
        // Leaves through the face with the smallest weight: (0.4, -0.3, 1.1, -0.2) gives face 1.
        // When the smallest weight is shared, the higher index wins.
        int face;
        if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
            face = 0;
        else if (w[1] < w[2] && w[1] < w[3])
            face = 1;
        else if (w[2] < w[3])
            face = 2;
        else
            face = 3;
        const int32_t next = cell.neighbors[face];
        if (next < 0 || next >= cellCount)
            break;
        beforePrevious = previous;
        previous = current;
        current = next;
    }
    cellIndex = -1;
    weights[0] = weights[1] = weights[2] = weights[3] = 0.0f;
}

void LightProbes::RebuildProbeSetTable()
{
    m_ProbeSetTable.clear();
    for (const ProbeSetEntry& entry : m_ProbeSets)
        m_ProbeSetTable.push_back(ProbeSetPair{entry.hash, entry});
    // The order must match the comparison in FindProbeSetOffset, first half then second half, or
    // its binary search would miss entries.
    std::sort(m_ProbeSetTable.begin(), m_ProbeSetTable.end(),
              [](const ProbeSetPair& l, const ProbeSetPair& r) {
                  return l.hash.u64[0] != r.hash.u64[0] ? l.hash.u64[0] < r.hash.u64[0]
                                                        : l.hash.u64[1] < r.hash.u64[1];
              });
}

int32_t LightProbes::FindProbeSetOffset(const Hash128& hash) const
{
    const ProbeSetPair* found = std::lower_bound(
        m_ProbeSetTable.begin(), m_ProbeSetTable.end(), hash,
        [](const ProbeSetPair& l, const Hash128& h)
        { return l.hash.u64[0] != h.u64[0] ? l.hash.u64[0] < h.u64[0] : l.hash.u64[1] < h.u64[1]; });
    // The search yields the first entry not below the hash, which may be the end or a different
    // hash, so both are ruled out before the offset is read.
    if (found == m_ProbeSetTable.end() || found->hash != hash)
        return -1;
    return found->entry.offset;
}

bool LightProbes::SetRealtimeOutput(const dynamic_array<LightProbeRealtimeRecord>* output)
{
    // Only the pointer is kept, so the array must outlive its use here. Null or a size that
    // differs from the probe count detaches the current output.
    m_RealtimeOutput = output != nullptr && output->size() == m_Positions.size() ? output : nullptr;
    return m_RealtimeOutput != nullptr;
}
