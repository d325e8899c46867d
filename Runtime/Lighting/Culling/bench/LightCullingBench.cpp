// A camera's light culling over 1,000 local lights:
// - CullLights, the product's path (gathering, the light-culling job over
//   ranges of 16 or more lights, the records of the CulledLightSet), with 0
//   and 8 workers;
// - the baseline: the same filter and plane-distance test (and the screen
//   rectangle of the visible lights) in one loop on the calling thread;
// - the fair baseline: that loop, then the same CulledLightSet records.
#include <benchmark/benchmark.h>

#include <deque>
#include <random>

#include "Runtime/Lighting/Culling/LightCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Foundation/Geometry/Intersection.h"
#include "Runtime/Foundation/Jobs/JobSystem.h"
#include "Runtime/Lighting/Culling/ShadowCasterCulling.h"
#include "Runtime/Lighting/LightManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScopedJobQueue.h"

namespace
{
// Compares the job-based light culling of a camera with two serial loops over the same lights. The
// scene puts its lights into the global light manager, and all three benchmarks take them from
// there, so Scene() has to run before the manager is walked. The serial loops sort each usable
// light by its distance from the frustum planes into visible, off-screen but near, or dropped. The
// first loop only counts the kept lights, while the second also collects arrays and turns them
// into a CulledLightSet, which it must release on each pass.
constexpr int kLightCount = 1000;

// Point and spot lights scattered around a camera at the origin looking down
// +z (60 degrees, square, near 0.3, far 200), listed in the light manager.
struct LightScene
{
    // Deques, because emplace_back leaves existing elements where they are: the nodes point to the
    // lights, and the light manager is handed the nodes themselves. A vector would move both as it
    // grew.
    std::deque<SharedLightData> lights;
    std::deque<ListElement> nodes;
    ShadowCullData cullingData;
    Plane planes[6];

    LightScene()
    {
        std::mt19937 random(23);
        std::uniform_real_distribution<float> position(-150.0f, 150.0f);
        std::uniform_real_distribution<float> range(1.0f, 12.0f);
        for (int i = 0; i < kLightCount; ++i)
        {
            SharedLightData& light = lights.emplace_back();
            light.Reset();
            // Every fourth light is a spot light: 250 spot and 750 point lights.
            light.m_Type = i % 4 == 0 ? kLightSpot : kLightPoint;
            light.m_Range = range(random);
            // Depth runs from -50 to 250, so some lights lie behind the camera and some beyond the
            // far plane at 200.
            const Vector3f at(position(random), position(random) * 0.3f, position(random) + 100.0f);
            light.m_LocalToWorld.SetTranslate(at);
            // The inverse of a pure translation is the opposite translation, so no matrix
            // inversion is needed.
            light.m_WorldToLight.SetTranslate(-at);
            light.m_WorldPosition = at;
            // Comes after type and range are set, so that anything derived from them starts from
            // the final values.
            light.Precalc();
            ListElement& node = nodes.emplace_back();
            node.lightData = &light;
            GetLightManager().AddLight(node);
        }
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 200.0f);
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        cullingData.cameraWorldToClip = projection;
        cullingData.cameraWorldToClip *= flip;
        cullingData.cullingWorldToClip = cullingData.cameraWorldToClip;
        cullingData.viewDirection = Vector3f(0.0f, 0.0f, 1.0f);
        cullingData.cameraNear = 0.3f;
        cullingData.cameraFar = 200.0f;
        cullingData.shadowDistance = 50.0f;
        // Taken from the same matrix as the culling record, so the serial loops and CullLights
        // test against the same frustum.
        ExtractProjectionPlanes(cullingData.cameraWorldToClip, planes);
    }
};

// The first call builds the scene. Each benchmark makes that call ahead of its timed loop, so the
// construction is not measured.
LightScene& Scene()
{
    static LightScene scene;
    return scene;
}

void BM_CullLights(benchmark::State& state)
{
    LightScene& scene = Scene();
    ScopedJobQueue queue(static_cast<int>(state.range(0)));
    CullResults results;
    // The results get their own copy, which leaves the record of the shared scene as it is for the
    // other benchmarks.
    results.shadowCullData = ORVEX_NEW(ShadowCullData, kMemTempAlloc)(scene.cullingData);
    results.sceneCullParameters.SetCullingPlanes(scene.planes, 6);
    for (auto _ : state)
    {
        CullLights(results);
        benchmark::DoNotOptimize(results.activeLights.lights.size());
    }
    state.counters["lights"] = double(results.activeLights.lights.size());
    state.SetItemsProcessed(state.iterations() * kLightCount);
}

// The filter, the plane distance and the visible lights' rectangles, on the
// calling thread.
void BM_SerialFilterAndPlaneDistance(benchmark::State& state)
{
    LightScene& scene = Scene();
    int kept = 0;
    for (auto _ : state)
    {
        // Restarted on each pass, so the counter gives the lights of one pass and not a sum over
        // the iterations.
        kept = 0;
        for (const ListElement& node : GetLightManager())
        {
            const SharedLightData& light = *node.lightData;
            if (!IsLightUsable(light, 0xFFFFFFFFu))
                continue;
            // Radius of a sphere around the light that holds its whole volume. The rim of a spot
            // cone is farther from the tip than its range along the axis: with a 60 degree cone
            // and range 10 it is 10 / cos(30), about 11.5.
            const float radius =
                light.m_Type == kLightPoint ? light.m_Range : light.m_Range * light.m_InvCosHalfSpotAngle;
            const float d = GetSmallestPlaneViolation(light.m_WorldPosition, scene.planes, 6);
            // With radius 10, a light at d = 4 is visible, one at d = 15 is kept without a
            // rectangle, and one at d = 20 is dropped.
            if (radius > d)
            {
                LightScreenRect rect;
                ComputeLightScreenRect(light, scene.cullingData, rect);
                benchmark::DoNotOptimize(rect);
                ++kept;
            }
            else if (d < 2.0f * radius)
                ++kept;
        }
        benchmark::DoNotOptimize(kept);
    }
    state.counters["lights"] = double(kept);
    state.SetItemsProcessed(state.iterations() * kLightCount);
}

// The same filter, plane distance, rectangles and fades in one loop on the
// calling thread, then the same CulledLightSet records (the local lights'
// entries, spot before point, and their classification).
void BM_SerialCullWithRecords(benchmark::State& state)
{
    LightScene& scene = Scene();
    CulledLightSet set;
    dynamic_array<const SharedLightData*> lights(kMemTempAlloc);
    dynamic_array<Vector4f> spheres(kMemTempAlloc);
    dynamic_array<int32_t> visible(kMemTempAlloc);
    dynamic_array<int32_t> offScreen(kMemTempAlloc);
    dynamic_array<LightScreenRect> rects(kMemTempAlloc);
    dynamic_array<float> fades(kMemTempAlloc);
    for (auto _ : state)
    {
        ReleaseCulledLights(set);
        // The arrays are declared outside the loop and only emptied here, so a pass can reuse
        // storage from the pass before.
        lights.resize_uninitialized(0);
        spheres.resize_uninitialized(0);
        visible.resize_uninitialized(0);
        offScreen.resize_uninitialized(0);
        rects.resize_uninitialized(0);
        fades.resize_uninitialized(0);
        for (const ListElement& node : GetLightManager())
        {
            const SharedLightData& light = *node.lightData;
            if (!IsLightUsable(light, 0xFFFFFFFFu))
                continue;
            const float r =
                light.m_Type == kLightPoint ? light.m_Range : light.m_Range * light.m_InvCosHalfSpotAngle;
            // Read before the push, so it is the position of this light in lights, spheres, rects
            // and fades. These four grow together, even for a dropped light; visible and offScreen
            // hold such indices.
            const int32_t index = static_cast<int32_t>(lights.size());
            lights.push_back(&light);
            spheres.push_back(Vector4f(light.m_WorldPosition, r));
            LightScreenRect& rect = rects.emplace_back();
            float& fade = fades.emplace_back(1.0f);
            const float d = GetSmallestPlaneViolation(light.m_WorldPosition, scene.planes, 6);
            if (r > d)
            {
                visible.push_back(index);
                ComputeLightScreenRect(light, scene.cullingData, rect);
            }
            else if (d < 2.0f * r)
            {
                offScreen.push_back(index);
                // Falls from 1 at the edge of the sphere towards 0 at twice the radius: r = 10 and
                // d = 15 give 0.5. A zero radius never gets here, since d would have to be both at
                // least 0 and below 0.
                fade = 1.0f - (d - r) / r;
            }
        }
        set.lights.reserve(lights.size());
        LocalLightCullingOutput culled;
        // The raw pointers are taken once the arrays have stopped growing, as a push_back could
        // move their storage.
        culled.lights = lights.data();
        culled.spheres = spheres.data();
        culled.visible = visible.data();
        culled.visibleCount = static_cast<int32_t>(visible.size());
        culled.offScreen = offScreen.data();
        culled.offScreenCount = static_cast<int32_t>(offScreen.size());
        culled.rects = rects.data();
        culled.fades = fades.data();
        SetupCulledLightsForCamera(scene.cullingData, culled, set);
        ClassifyCulledLights(set);
        benchmark::DoNotOptimize(set.lights.size());
    }
    // Read before the release below, which gives up the records of the last pass.
    state.counters["lights"] = double(set.lights.size());
    ReleaseCulledLights(set);
    state.SetItemsProcessed(state.iterations() * kLightCount);
}
} // namespace

BENCHMARK(BM_CullLights)->Arg(0)->Arg(8)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SerialFilterAndPlaneDistance)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SerialCullWithRecords)->UseRealTime()->Unit(benchmark::kMicrosecond);
