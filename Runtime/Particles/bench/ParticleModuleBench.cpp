// The lifetime modules on 10,000 particles against their plain forms:
// ColorModule::Update through its baked gradient against evaluating the
// Gradient from its keys per particle; SizeModule::Apply with a 3-key curve
// on its fast form against AnimationCurve::Evaluate per particle; and
// ExternalForcesModule::Update with 8 spherical zones against a plain loop
// of the same arithmetic; and CollisionModule::Update against 4 planes
// against a plain loop of the same plane distances.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/LifetimeModules.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticlePlayback.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/tests/FiveKeyGradient.h"

namespace
{
const size_t kParticles = 10000;

// Particles at random ages, places and speeds, as a storage keeps them.
ParticleArrays& Particles()
{
    // Built on the first call and shared by the benchmarks until the process ends. Velocities that
    // the zone benchmarks change stay changed for whatever runs next, while colours and sizes are
    // written to vectors private to each benchmark.
    static ParticleArrays* particles = []
    {
        auto* p = new ParticleArrays();
        p->Resize(kParticles);
        for (size_t i = 0; i < kParticles; ++i)
        {
            // The product wraps modulo 2^32, and since the multiplier is odd, different indices
            // get different seeds: 0 gives 0, 1 gives 2654435761 and 2 gives 1013904226. The small
            // offsets below then draw separate values for one particle.
            const uint32_t seed = static_cast<uint32_t>(i) * 2654435761u;
            p->m_LifetimePercent[i] = 100.0f * Random01(seed);
            p->m_Position[i] =
                Vector3f(Random01(seed + 1) * 20.0f - 10.0f, Random01(seed + 2) * 20.0f - 10.0f,
                         Random01(seed + 3) * 20.0f - 10.0f);
            p->m_Velocity[i] = Vector3f(Random01(seed + 4), Random01(seed + 5), Random01(seed + 6));
            p->m_AnimatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
            p->m_Color[i] = ColorRGBA32(200, 180, 160, 255);
            p->m_Size[i] = 1.0f;
            p->m_RandomSeed[i] = seed;
            p->m_InvStartLifetime[i] = 0.5f;
        }
        return p;
    }();
    return *particles;
}

// Both size benchmarks take their curve from here, so they evaluate the same keys. The scalar
// multiplies the curve, which makes the size factor 2 at the middle key and 0.5 at the last.
void SetThreeKeys(MinMaxCurve& curve)
{
    curve.minMaxState = kMinMaxCurveCurve;
    curve.scalar = 2.0f;
    dynamic_array<Keyframe>& keys = curve.maxCurve.GetKeys();
    keys.clear();
    Keyframe first(0.0f, 0.0f), middle(0.35f, 1.0f), last(1.0f, 0.25f);
    first.outSlope = 4.0f;
    middle.inSlope = middle.outSlope = 0.5f;
    last.inSlope = -2.0f;
    keys.push_back(first);
    keys.push_back(middle);
    keys.push_back(last);
    // The keys were edited through a reference, which the curve can't notice by itself. Its cache
    // is dropped first and the fast form rebuilt after, or evaluation could still use the old
    // keys.
    curve.maxCurve.InvalidateCache();
    curve.RebuildOptimizedCurves();
}

void Items(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kParticles));
}

void ColorModuleBaked(benchmark::State& state)
{
    ParticleArrays& p = Particles();
    ColorModule module;
    module.gradient = FiveKeyGradient();
    std::vector<ColorRGBA32> colors(p.m_Color.begin(), p.m_Color.end());
    for (auto _ : state)
    {
        module.Update(p, colors.data(), 0, kParticles);
        // Passing the pointer out and then clobbering memory makes the compiler treat the written
        // colours as read. Without the pair it could drop or merge the stores of a pass.
        benchmark::DoNotOptimize(colors.data());
        benchmark::ClobberMemory();
    }
    Items(state);
}
BENCHMARK(ColorModuleBaked);

void ColorGradientPerParticle(benchmark::State& state)
{
    ParticleArrays& p = Particles();
    const MinMaxGradient gradient = FiveKeyGradient();
    std::vector<ColorRGBA32> colors(p.m_Color.begin(), p.m_Color.end());
    for (auto _ : state)
    {
        for (size_t i = 0; i < kParticles; ++i)
            colors[i] =
                colors[i] * EvaluateGradient(gradient.maxGradient,
                                             GradientTimeFromNormalized(p.m_LifetimePercent[i] * 0.01f));
        benchmark::DoNotOptimize(colors.data());
        benchmark::ClobberMemory();
    }
    Items(state);
}
BENCHMARK(ColorGradientPerParticle);

void SizeModuleOptimized(benchmark::State& state)
{
    ParticleArrays& p = Particles();
    SizeModule module;
    SetThreeKeys(module.curve);
    // Without a fast form the module would be timed on its slow path under the wrong name. An
    // error set before the loop makes the loop run zero times.
    if (!module.curve.isOptimized)
        state.SkipWithError("the curve has no fast form");
    std::vector<float> sizes(kParticles, 1.0f);
    for (auto _ : state)
    {
        // Fresh sizes each pass (repeated scaling would sink into denormals).
        std::fill(sizes.begin(), sizes.end(), 1.0f);
        module.Apply(p, sizes.data(), 0, kParticles);
        benchmark::DoNotOptimize(sizes.data());
        benchmark::ClobberMemory();
    }
    Items(state);
}
BENCHMARK(SizeModuleOptimized);

void SizeAnimationCurvePerParticle(benchmark::State& state)
{
    ParticleArrays& p = Particles();
    MinMaxCurve curve;
    SetThreeKeys(curve);
    std::vector<float> sizes(kParticles, 1.0f);
    for (auto _ : state)
    {
        std::fill(sizes.begin(), sizes.end(), 1.0f);
        for (size_t i = 0; i < kParticles; ++i)
        {
            const float value = curve.maxCurve.Evaluate(p.m_LifetimePercent[i] * 0.01f) * curve.scalar;
            // Negative curve values count as zero, so a size never turns negative; the comparison
            // is also false for NaN, which gives zero too.
            sizes[i] *= value > 0.0f ? value : 0.0f;
        }
        benchmark::DoNotOptimize(sizes.data());
        benchmark::ClobberMemory();
    }
    Items(state);
}
BENCHMARK(SizeAnimationCurvePerParticle);

// Eight spherical zones around the particles, all touching the bounds.
void PrepareZones(ParticlePlaybackState& state)
{
    state.m_ForceZones.resize_uninitialized(8);
    for (int k = 0; k < 8; ++k)
    {
        ForceZoneRecord& zone = state.m_ForceZones[static_cast<size_t>(k)];
        // The low three bits of k choose the sign on x, y and z, which puts one zone in each
        // octant: k = 5, binary 101, gives (6, -6, 6).
        zone.position = Vector3f((k & 1) ? 6.0f : -6.0f, (k & 2) ? 6.0f : -6.0f, (k & 4) ? 6.0f : -6.0f);
        zone.direction = Vector3f(0.0f, 0.0f, 1.0f);
        zone.mode = 1;
        // A centre at 6 reaches from -6 to 18 along its axis, so the zones overlap in the middle,
        // while a particle in the opposite corner, about 27.7 away, lies outside and gets no push.
        zone.radius = 12.0f;
        zone.strength = 1.0f + 0.1f * static_cast<float>(k);
    }
    state.m_BoundsMin = Vector3f(-10.0f, -10.0f, -10.0f);
    state.m_BoundsMax = Vector3f(10.0f, 10.0f, 10.0f);
}

void ExternalForcesEightZones(benchmark::State& state)
{
    ParticleArrays& p = Particles();
    ParticlePlaybackSettings settings;
    settings.moveWithTransform = false;
    ParticlePlaybackState playback;
    PrepareZones(playback);
    ExternalForcesModule module;
    for (auto _ : state)
    {
        // Each pass adds to the shared velocities. The tiny step keeps that growth slow: the
        // strongest zone, 1.7, adds at most 0.00017 to a particle per pass.
        module.Update(settings, playback, p, 0, kParticles, 0.0001f);
        benchmark::DoNotOptimize(p.m_Velocity.data());
        benchmark::ClobberMemory();
    }
    Items(state);
}
BENCHMARK(ExternalForcesEightZones);

void PlainZoneLoop(benchmark::State& state)
{
    ParticleArrays& p = Particles();
    ParticlePlaybackState playback;
    PrepareZones(playback);
    for (auto _ : state)
    {
        for (const ForceZoneRecord& zone : playback.m_ForceZones)
        {
            const float scale = zone.strength * 0.0001f;
            const float inverseRadius = 1.0f / zone.radius;
            for (size_t i = 0; i < kParticles; ++i)
            {
                const Vector3f v = zone.position - p.m_Position[i];
                const float distance = Magnitude(v);
                // A particle at the zone's centre has no direction to it, so it gets a zero vector
                // instead of a division by almost nothing.
                const Vector3f u = distance > 1e-5f ? v / distance : Vector3f(0.0f, 0.0f, 0.0f);
                // The pull fades as 1 - h * h: at distance 6 of radius 12, h is 0.5 and three
                // quarters remain. Capping h at 1 gives zero from the rim outward; uncapped, the
                // factor would turn negative and push particles away.
                const float h = std::fmin(distance * inverseRadius, 1.0f);
                p.m_Velocity[i] = p.m_Velocity[i] + u * (scale * (1.0f - h * h));
            }
        }
        benchmark::DoNotOptimize(p.m_Velocity.data());
        benchmark::ClobberMemory();
    }
    Items(state);
}
BENCHMARK(PlainZoneLoop);
// Four planes the particles (in [-10, 10] on every axis) all lie in front
// of, so every plane's distance is taken for every particle.
void CollisionPlanes(ParticlePlaybackState& state)
{
    state.m_CollisionPlanes.clear();
    // Each plane is a unit normal and an offset, and a point's distance is their dot product plus
    // w. Here a particle at y = -10 is still 10 away, far more than its radius of 0.5.
    state.m_CollisionPlanes.push_back(Vector4f(0.0f, 1.0f, 0.0f, 20.0f));
    state.m_CollisionPlanes.push_back(Vector4f(1.0f, 0.0f, 0.0f, 20.0f));
    state.m_CollisionPlanes.push_back(Vector4f(-1.0f, 0.0f, 0.0f, 20.0f));
    state.m_CollisionPlanes.push_back(Vector4f(0.0f, 0.0f, 1.0f, 20.0f));
}

void CollisionFourPlanes(benchmark::State& state)
{
    ParticleArrays& particles = Particles();
    CollisionModule module;
    module.SetEnabled(true);
    module.SetRandomSeed(3);
    ParticlePlaybackSettings settings;
    ParticlePlaybackState playback;
    CollisionPlanes(playback);
    for (auto _ : state)
    {
        // No particle touches a plane, so none is bounced or killed and the shared storage keeps
        // its size from pass to pass.
        module.Update(settings, playback, particles, 0, 0.02f);
        benchmark::DoNotOptimize(particles.m_Position.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(particles.array_size()));
}
BENCHMARK(CollisionFourPlanes);

void PlainPlaneDistanceLoop(benchmark::State& state)
{
    ParticleArrays& particles = Particles();
    ParticlePlaybackState playback;
    CollisionPlanes(playback);
    const Vector4f* planes = playback.m_CollisionPlanes.data();
    for (auto _ : state)
    {
        // The count gives the distances a visible use, so the loop can't be optimized away; with
        // these planes it stays 0.
        size_t touching = 0;
        for (size_t i = 0; i < particles.array_size(); ++i)
        {
            const Vector3f p = particles.m_Position[i];
            const float r = particles.m_Size[i] * 0.5f;
            for (int k = 0; k < 4; ++k)
                touching +=
                    planes[k].x * p.x + planes[k].y * p.y + planes[k].z * p.z + planes[k].w <= r ? 1 : 0;
        }
        benchmark::DoNotOptimize(touching);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(particles.array_size()));
}
BENCHMARK(PlainPlaneDistanceLoop);
} // namespace
