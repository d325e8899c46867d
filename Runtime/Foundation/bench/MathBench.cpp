/*
 * Measures the evaluation of animation curves and the test of boxes against six planes. The curve
 * benchmarks share one generated curve shape and differ in the order of sample times and in
 * whether the cached or uncached call is used. The culling benchmarks run the scalar and the SoA
 * test over the same boxes and planes. Fixed random seeds give competing variants identical input,
 * and all input is prepared before the timed loops.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Math/AnimationCurve.h"
#include "Runtime/Foundation/Math/Random.h"

namespace
{
// Places one key per unit of time, so 16 keys span 0 to 15. Later times repeat the curve.
AnimationCurve MakeCurve(int keyCount)
{
    AnimationCurve curve;
    for (int i = 0; i < keyCount; ++i)
    {
        Keyframe key(static_cast<float>(i), std::sin(i * 0.5f));
        key.inSlope = key.outSlope = std::cos(i * 0.5f);
        curve.AddKey(key);
    }
    curve.SetPostInfinity(kWrapRepeat);
    return curve;
}

// Sampling forward in small steps, as an animation plays: mostly cache hits.
void BM_AnimationCurveEvaluateSequential(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve(16);
    float t = 0.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.Evaluate(t));
        t += 0.01f;
        // The sweep runs to 30, twice the curve's length, so about half the samples lie past the
        // last key and include the cost of wrapping.
        if (t > 30.0f)
            t = 0.0f;
    }
}
BENCHMARK(BM_AnimationCurveEvaluateSequential);

// Jumping around: every call rebuilds the cache.
void BM_AnimationCurveEvaluateRandom(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve(16);
    Rand random(3);
    std::vector<float> times(1024);
    for (float& time : times)
        time = random.Range(0.0f, 15.0f);
    size_t i = 0;
    // The mask wraps the index without a division and needs a power-of-two size: after 1023 comes
    // 1024 & 1023 = 0.
    for (auto _ : state)
        benchmark::DoNotOptimize(curve.Evaluate(times[i++ & 1023]));
}
BENCHMARK(BM_AnimationCurveEvaluateRandom);

void BM_AnimationCurveEvaluateUncached(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve(16);
    Rand random(3);
    std::vector<float> times(1024);
    for (float& time : times)
        time = random.Range(0.0f, 15.0f);
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(curve.EvaluateUncached(times[i++ & 1023]));
}
BENCHMARK(BM_AnimationCurveEvaluateUncached);

struct CullingData
{
    Plane planes[6];
    PlaneBlockSoA blocks[2];
    int lanes;
    std::vector<AABB> boxes;

    CullingData()
    {
        Rand random(5);
        for (Plane& plane : planes)
            plane = Plane(
                Normalize(Vector3f(random.Range(-1, 1), random.Range(-1, 1), random.Range(-1, 1) + 0.01f)),
                random.Range(5, 10));
        // The blocks are filled from the planes just generated, so both tests cull against the
        // same six.
        lanes = PreparePlanesSoA(planes, 6, blocks);
        boxes.resize(1024);
        for (AABB& box : boxes)
            box = AABB(Vector3f(random.Range(-8, 8), random.Range(-8, 8), random.Range(-8, 8)),
                       Vector3f(1, 1, 1));
    }
};

void BM_TestAABBAgainstPlanesScalar(benchmark::State& state)
{
    CullingData data;
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(TestAABBAgainstPlanes(data.boxes[i++ & 1023], data.planes, 6));
}
BENCHMARK(BM_TestAABBAgainstPlanesScalar);

void BM_TestAABBAgainstPlanesSoA(benchmark::State& state)
{
    CullingData data;
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(TestAABBAgainstPlanesSoA(data.boxes[i++ & 1023], data.blocks, data.lanes));
}
BENCHMARK(BM_TestAABBAgainstPlanesSoA);
} // namespace
