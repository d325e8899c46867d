// Triangulation of traced outlines into a 16-bit mesh, and convex
// decomposition for colliders, against the bare triangulation of the same
// contours.
#include <benchmark/benchmark.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Polygon/Polygon2D.h"
#include "Runtime/Foundation/Polygon/Tessellator.h"
#include "Runtime/Foundation/SpriteOutline/SpriteOutlineGenerator.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Testing/BenchmarkMain.h"

#include <cmath>
#include <vector>

namespace
{
const int kSize = 512;

// A disc with two holes, traced at full detail. Kept for the whole run (it
// must not outlive the memory manager's clean-up).
const SpriteOutlineGenerator& TracedSprite()
{
    // The lambda runs on the first call only, so the tracing is done once and shared. Both callers
    // fetch the sprite before their timed loops, which keeps its cost out of the results.
    static SpriteOutlineGenerator* generator = []
    {
        std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4, 0);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                // Tests the pixel's centre, hence the 0.5, and compares squared distances to avoid
                // a square root.
                auto inside = [&](float cx, float cy, float r)
                { return (x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= r * r; };
                bool solid = inside(256, 256, 200) && !inside(190, 200, 40) && !inside(320, 200, 40);
                // Four bytes per pixel, of which only the last is written: pixel (1, 0) sets byte
                // (0 * 512 + 1) * 4 + 3 = 7. Pixel (190, 200) lies in the disc but also in the
                // first hole, so it gets 0.
                pixels[(static_cast<size_t>(y) * kSize + x) * 4 + 3] = solid ? 255 : 0;
            }
        SpriteOutlineGenerator* g = new SpriteOutlineGenerator;
        g->Generate(pixels.data(), kSize, kSize, 0, 1, 1, 1, 0.0f, 1.0f);
        return g;
    }();
    return *generator;
}

void TessellateOutlineToMesh(benchmark::State& state)
{
    const SpriteOutlineGenerator& generator = TracedSprite();
    size_t triangles = 0;
    for (auto _ : state)
    {
        // The output arrays are created anew in each iteration, so their growth is part of the
        // measured cost.
        dynamic_array<Vector2f> vertices;
        dynamic_array<uint16_t> indices;
        generator.TessellateToMesh(vertices, indices, true);
        // Three indices make a triangle. The input never changes, so keeping the last iteration's
        // count is enough.
        triangles = indices.size() / 3;
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

// Baseline: the triangulation alone, without the mesh's vertex search.
void TriangulateOutlineOnly(benchmark::State& state)
{
    const SpriteOutlineGenerator& generator = TracedSprite();
    for (auto _ : state)
    {
        Tessellator tess;
        for (const OutlinePath& path : generator.m_Paths)
            tess.AddContour(&path.m_Vertices[0].position, sizeof(OutlineVertex), int(path.m_Vertices.size()));
        tess.Tessellate(Tessellator::kWindingNonZero, 3);
        benchmark::DoNotOptimize(tess.GetElements());
    }
}

// Has the same contour and winding rule as TriangulateRegularPolygon. Only the polygon size passed
// to Tessellate differs, 8 here and 3 there, so the gap between the two is the cost or gain of
// larger pieces.
void DecomposeIntoConvexPolygons(benchmark::State& state)
{
    Polygon2D polygon;
    polygon.MakeRegularPolygon(static_cast<int>(state.range(0)), Vector2f(3, 2), Vector2f(0, 0));
    // A reference into the polygon, which must stay alive and unmodified while the loop uses it.
    const Polygon2D::TPath& path = polygon.GetPath(0);
    for (auto _ : state)
    {
        Tessellator tess;
        tess.AddContour(path.data(), sizeof(Vector2f), static_cast<int>(path.size()));
        tess.Tessellate(Tessellator::kWindingOdd, 8);
        benchmark::DoNotOptimize(tess.GetElements());
    }
}

void TriangulateRegularPolygon(benchmark::State& state)
{
    Polygon2D polygon;
    polygon.MakeRegularPolygon(static_cast<int>(state.range(0)), Vector2f(3, 2), Vector2f(0, 0));
    const Polygon2D::TPath& path = polygon.GetPath(0);
    for (auto _ : state)
    {
        Tessellator tess;
        tess.AddContour(path.data(), sizeof(Vector2f), static_cast<int>(path.size()));
        tess.Tessellate(Tessellator::kWindingOdd, 3);
        benchmark::DoNotOptimize(tess.GetElements());
    }
}
} // namespace

BENCHMARK(TessellateOutlineToMesh)->Unit(benchmark::kMicrosecond);
BENCHMARK(TriangulateOutlineOnly)->Unit(benchmark::kMicrosecond);
// The argument is the number of sides, one small outline and one larger.
BENCHMARK(DecomposeIntoConvexPolygons)->Arg(5)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(TriangulateRegularPolygon)->Arg(5)->Arg(64)->Unit(benchmark::kMicrosecond);

namespace
{
void TearDownBenchmarks()
{
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
}
} // namespace

ORVEX_BENCHMARK_SETUP(nullptr, &TearDownBenchmarks);
