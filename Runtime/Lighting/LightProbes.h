#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Hashing/Hash128.h"
#include "Runtime/Foundation/Math/SphericalHarmonicsL2.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"

// One cell of the probe mesh. An inner cell (indices[3] >= 0) is a
// tetrahedron: matrix[0..8] is the column-major 3x3 map from the offset to
// vertex 3 onto the weights of vertices 0, 1 and 2. An outer cell
// (indices[3] < 0; -1 solves its extrapolation as a cubic, any other negative
// value as a quadratic) extends hull triangle indices[0..2] along the hull
// rays; matrix[0..11] is the column-major 3x4 map from (p, 1) onto the
// polynomial's coefficients. Neighbour i lies across the face opposite
// vertex i; -1 marks none.
struct ProbeTetrahedron
{
    int32_t indices[4];
    int32_t neighbors[4];
    float matrix[12];
};
static_assert(sizeof(ProbeTetrahedron) == 80, "a probe cell is 80 bytes");

// The probe range of one source set.
struct ProbeSetEntry
{
    Hash128 hash;
    int32_t offset = 0;
    int32_t count = 0;
};
static_assert(sizeof(ProbeSetEntry) == 24, "a probe-set entry is 24 bytes");

// First-order GI light of one probe: per channel (constant, x, y, z).
struct LightProbeRealtimeRecord
{
    Vector4f channels[3];
};
static_assert(sizeof(LightProbeRealtimeRecord) == 48, "a realtime probe record is 48 bytes");

// The real root of t^3 + a t^2 + b t + c = 0 taken by the outer cells
// (Cardano in double precision), and the root of a t^2 + b t + c = 0 they
// take in the quadratic case (0 without a real root).
double SolveProbeCubic(double a, double b, double c);
double SolveProbeQuadratic(double a, double b, double c);

// The scene's baked light probes as the run time reads them: the probe mesh
// with its hull rays, the probe positions and baked coefficients, the probe
// sets with their lookup table, and the realtime GI output attached by the
// GI runtime. Main thread only.
class LightProbes : public NamedObject
{
public:
    static constexpr int kClassID = 258;
    // Not in the class registry: references name the class by this.
    static const char* GetTypeString() { return "LightProbes"; }

    LightProbes(MemoryLabel label, CreationMode mode);
    ~LightProbes() override = default;
    int GetClassID() const override { return kClassID; }

    // Takes the loaded probe data. A mesh with a cell whose probe or
    // neighbour indices lie outside the data is refused whole (logged once):
    // the probes stay, every lookup then finds no cell. Detaches any realtime
    // output whose size no longer matches.
    void SetProbeData(dynamic_array<ProbeTetrahedron> tetrahedra, dynamic_array<Vector3f> hullRays,
                      dynamic_array<ProbeSetEntry> probeSets, dynamic_array<Vector3f> positions,
                      dynamic_array<SphericalHarmonicsL2> bakedCoefficients);

    uint32_t GetTetrahedronCount() const { return static_cast<uint32_t>(m_Tetrahedra.size()); }
    uint32_t GetProbePositionCount() const { return static_cast<uint32_t>(m_Positions.size()); }
    bool HasBakedCoefficients() const { return !m_BakedCoefficients.empty(); }
    const dynamic_array<ProbeTetrahedron>& GetTetrahedra() const { return m_Tetrahedra; }
    const dynamic_array<Vector3f>& GetPositions() const { return m_Positions; }

    // The probe light at a position. cellIndex is the search start and the
    // result (-1: none found); weights and extrapolation are the walk's.
    void GetInterpolatedSH(const Vector3f& position, int32_t& cellIndex, float weights[4],
                           float& extrapolation, SphericalHarmonicsL2& out, float realtimeScale) const;
    // One probe's baked light (zero past the baked data) plus its realtime
    // output scaled.
    void GetProbeSH(int32_t probeIndex, SphericalHarmonicsL2& out, float realtimeScale) const;
    // Walks the mesh from cellIndex (0 when outside the cells) towards the
    // cell holding the position, for at most as many steps as there are
    // cells. Without a cell found, cellIndex becomes -1 and the weights 0.
    void FindTetrahedron(const Vector3f& position, int32_t& cellIndex, float weights[4], float& extrapolation,
                         int32_t& steps) const;

    void RebuildProbeSetTable();
    const dynamic_array<ProbeSetEntry>& GetProbeSets() const { return m_ProbeSets; }
    // The first probe of the set with this hash, or -1.
    int32_t FindProbeSetOffset(const Hash128& hash) const;
    // Attaches an output with one record per probe; null detaches. Returns
    // whether an output is attached afterwards.
    bool SetRealtimeOutput(const dynamic_array<LightProbeRealtimeRecord>* output);
    const dynamic_array<LightProbeRealtimeRecord>* GetRealtimeOutput() const { return m_RealtimeOutput; }

private:
    struct ProbeSetPair
    {
        Hash128 hash;
        ProbeSetEntry entry;
    };

    // The weights of the position in one inner or outer cell.
    void ComputeInnerWeights(const ProbeTetrahedron& cell, const Vector3f& position, float weights[4]) const;
    void ComputeOuterWeights(const ProbeTetrahedron& cell, const Vector3f& position, float weights[4],
                             float& extrapolation) const;
    bool ValidateTetrahedra() const;

    dynamic_array<ProbeTetrahedron> m_Tetrahedra;
    dynamic_array<Vector3f> m_HullRays;
    dynamic_array<ProbeSetEntry> m_ProbeSets;
    dynamic_array<Vector3f> m_Positions;
    dynamic_array<ProbeSetPair> m_ProbeSetTable;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients;
    const dynamic_array<LightProbeRealtimeRecord>* m_RealtimeOutput = nullptr;
};
