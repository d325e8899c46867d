#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "Runtime/Lighting/LightProbes.h"

// Builds the run-time probe mesh the baking tools would write: the inner
// cells' barycentric matrices, the outer cells' polynomial matrices and the
// neighbour links, from probe positions, tetrahedra and outward-wound hull
// triangles. Shared by the probe tests and benchmarks.
struct ProbeMeshBuilder
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> hullRays; // one per probe, zero away from the hull
    std::vector<std::array<int32_t, 4>> tetrahedra;
    std::vector<std::array<int32_t, 3>> hullTriangles;
    int32_t outerKind = -1; // -1 cubic, other negative values quadratic

    static float Det3(const Vector3f& a, const Vector3f& b, const Vector3f& c) { return Dot(a, Cross(b, c)); }

    static ProbeTetrahedron InnerCell(const std::vector<Vector3f>& p, const std::array<int32_t, 4>& v)
    {
        ProbeTetrahedron cell{};
        const Vector3f e0 = p[v[0]] - p[v[3]], e1 = p[v[1]] - p[v[3]], e2 = p[v[2]] - p[v[3]];
        // Rows of the inverse of the matrix with columns e0, e1, e2.
        const float det = Det3(e0, e1, e2);
        const Vector3f rows[3] = {Cross(e1, e2) / det, Cross(e2, e0) / det, Cross(e0, e1) / det};
        for (int i = 0; i < 3; ++i)
        {
            cell.matrix[i] = rows[i].x;
            cell.matrix[3 + i] = rows[i].y;
            cell.matrix[6 + i] = rows[i].z;
        }
        for (int k = 0; k < 4; ++k)
            cell.indices[k] = v[k];
        return cell;
    }

    ProbeTetrahedron OuterCell(const std::array<int32_t, 3>& h) const
    {
        ProbeTetrahedron cell{};
        const Vector3f h0 = positions[h[0]], h1 = positions[h[1]], h2 = positions[h[2]];
        const Vector3f d0 = hullRays[h[0]], d1 = hullRays[h[1]], d2 = hullRays[h[2]];
        // (p - q0(t)) . n(t) with q_i(t) = h_i + t d_i and n(t) = n0 + n1 t + n2 t^2.
        const Vector3f n0 = Cross(h1 - h0, h2 - h0);
        const Vector3f n1 = Cross(d1 - d0, h2 - h0) + Cross(h1 - h0, d2 - d0);
        const Vector3f n2 = Cross(d1 - d0, d2 - d0);
        const float alpha = -Dot(d0, n2);
        // Cubic: divided by the t^3 term. Quadratic (the t^3 term vanishes):
        // the t^2, t and 1 terms as they are.
        const float scale = outerKind == -1 ? 1.0f / alpha : 1.0f;
        const Vector3f r[3] = {n2, n1, n0};
        const float constant[3] = {-Dot(h0, n2) - Dot(d0, n1), -Dot(h0, n1) - Dot(d0, n0), -Dot(h0, n0)};
        for (int i = 0; i < 3; ++i)
        {
            cell.matrix[i] = r[i].x * scale;
            cell.matrix[3 + i] = r[i].y * scale;
            cell.matrix[6 + i] = r[i].z * scale;
            cell.matrix[9 + i] = constant[i] * scale;
        }
        cell.indices[0] = h[0], cell.indices[1] = h[1], cell.indices[2] = h[2], cell.indices[3] = outerKind;
        return cell;
    }

    dynamic_array<ProbeTetrahedron> BuildCells() const
    {
        dynamic_array<ProbeTetrahedron> cells;
        // Faces keyed by their sorted vertices; an outer cell's side faces
        // carry -1 for the vertex at infinity.
        std::map<std::array<int32_t, 3>, std::vector<std::pair<int, int>>> faces;
        auto key = [](int32_t a, int32_t b, int32_t c)
        {
            std::array<int32_t, 3> k{a, b, c};
            std::sort(k.begin(), k.end());
            return k;
        };
        for (const auto& t : tetrahedra)
        {
            const int index = static_cast<int>(cells.size());
            cells.push_back(InnerCell(positions, t));
            for (int i = 0; i < 4; ++i)
                faces[key(t[(i + 1) % 4], t[(i + 2) % 4], t[(i + 3) % 4])].push_back({index, i});
        }
        for (const auto& h : hullTriangles)
        {
            const int index = static_cast<int>(cells.size());
            cells.push_back(OuterCell(h));
            faces[key(h[0], h[1], h[2])].push_back({index, 3});
            for (int i = 0; i < 3; ++i)
                faces[key(h[(i + 1) % 3], h[(i + 2) % 3], -1)].push_back({index, i});
        }
        for (ProbeTetrahedron& cell : cells)
            std::fill(cell.neighbors, cell.neighbors + 4, -1);
        for (const auto& [face, sides] : faces)
        {
            if (sides.size() != 2)
                continue;
            cells[sides[0].first].neighbors[sides[0].second] = sides[1].first;
            cells[sides[1].first].neighbors[sides[1].second] = sides[0].first;
        }
        return cells;
    }

    static dynamic_array<Vector3f> ToArray(const std::vector<Vector3f>& v)
    {
        dynamic_array<Vector3f> out;
        out.assign(v.begin(), v.end());
        return out;
    }

    void Load(LightProbes& probes, dynamic_array<SphericalHarmonicsL2> baked,
              dynamic_array<ProbeSetEntry> sets = dynamic_array<ProbeSetEntry>()) const
    {
        probes.SetProbeData(BuildCells(), ToArray(hullRays), std::move(sets), ToArray(positions),
                            std::move(baked));
    }

    // A regular grid of n^3 probes split into six tetrahedra per cube around
    // each cube's main diagonal; no hull cells.
    static ProbeMeshBuilder Grid(int n, float spacing)
    {
        ProbeMeshBuilder mesh;
        auto id = [n](int x, int y, int z) { return static_cast<int32_t>((z * n + y) * n + x); };
        for (int z = 0; z < n; ++z)
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                {
                    mesh.positions.push_back(Vector3f(x * spacing, y * spacing, z * spacing));
                    mesh.hullRays.push_back(Vector3f(0, 0, 0));
                }
        static const int kPaths[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        for (int z = 0; z + 1 < n; ++z)
            for (int y = 0; y + 1 < n; ++y)
                for (int x = 0; x + 1 < n; ++x)
                    for (const auto& path : kPaths)
                    {
                        int c[3] = {x, y, z};
                        std::array<int32_t, 4> t;
                        t[0] = id(c[0], c[1], c[2]);
                        for (int s = 0; s < 3; ++s)
                        {
                            ++c[path[s]];
                            t[s + 1] = id(c[0], c[1], c[2]);
                        }
                        mesh.tetrahedra.push_back(t);
                    }
        return mesh;
    }
};
