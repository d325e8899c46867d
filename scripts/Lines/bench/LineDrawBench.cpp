// Screen-space drawing of a 3D Strip of 1,000 points projected through the 3D
// camera, against a plain loop doing the same projections and quad offsets
// on float arrays in this program. The draw also reports the managed bytes it
// allocates (the collector's byte counter) per draw.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/Lines/LineObject.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using line_kit::LineKind;
using line_kit::LineObject;
using OrvexEngine::Vector3;

constexpr int kPointCount = 1000;
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

class BenchScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kScreenWidth; }
    int GetHeight() const override { return kScreenHeight; }
};

LineObject* s_Line = nullptr;

// A helix in front of the camera, every point seen.
Vector3 HelixPoint(int i)
{
    const float t = static_cast<float>(i) * 0.05f;
    return Vector3(4.0f * std::cos(t), 3.0f * std::sin(t), 20.0f + static_cast<float>(i) * 0.01f);
}

void BM_DrawInScreenSpace(benchmark::State& state)
{
    LineObject* line = s_Line;
    const size_t gcBefore = GC_get_total_bytes();
    for (auto _ : state)
    {
        line->DrawInScreenSpace();
        benchmark::DoNotOptimize(line->vertices->Data());
    }
    state.counters["gc_bytes_per_draw"] =
        static_cast<double>(GC_get_total_bytes() - gcBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrawInScreenSpace);

// The camera's projection as the engine computes it, on plain floats.
struct PlainProjection
{
    Matrix4x4f worldToClip;
    float rectX, rectY, rectWidth, rectHeight;
    Vector3f position, forward;
};

void BM_PlainProjectionLoop(benchmark::State& state)
{
    const ::Camera& camera = *static_cast<::Camera*>(LineObject::camera3D->GetCachedPtr());
    PlainProjection projection;
    projection.worldToClip = camera.GetWorldToClipMatrix();
    const RectInt rect = camera.GetScreenViewportRect();
    projection.rectX = static_cast<float>(rect.x);
    projection.rectY = static_cast<float>(rect.y);
    projection.rectWidth = static_cast<float>(rect.width);
    projection.rectHeight = static_cast<float>(rect.height);
    const Transform& transform = camera.GetGameObject().GetTransform();
    projection.position = transform.GetPosition();
    projection.forward = transform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));

    std::vector<float> points(3 * kPointCount);
    for (int i = 0; i < kPointCount; ++i)
    {
        const Vector3 p = HelixPoint(i);
        points[3 * i] = p.x;
        points[3 * i + 1] = p.y;
        points[3 * i + 2] = p.z;
    }
    std::vector<float> corners(3 * 4 * (kPointCount - 1));
    const float halfWidth = 2.0f;
    const float depth = static_cast<float>(kScreenHeight / 2) + 0.01f;
    const float* m = &projection.worldToClip[0];
    for (auto _ : state)
    {
        float s0x = 0, s0y = 0, z0 = 0;
        for (int i = 0; i < kPointCount; ++i)
        {
            const float x = points[3 * i], y = points[3 * i + 1], z = points[3 * i + 2];
            const float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
            const float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
            const float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
            const float sx = projection.rectX + (cx / cw + 1.0f) * projection.rectWidth * 0.5f;
            const float sy = projection.rectY + (cy / cw + 1.0f) * projection.rectHeight * 0.5f;
            const float sz = (x - projection.position.x) * projection.forward.x +
                             (y - projection.position.y) * projection.forward.y +
                             (z - projection.position.z) * projection.forward.z;
            const float z1 = sz < 0.15f ? -depth : depth;
            if (i > 0)
            {
                const float dx = sx - s0x, dy = sy - s0y;
                const float length = std::sqrt(dx * dx + dy * dy);
                const float ox = dy / length * halfWidth, oy = -dx / length * halfWidth;
                float* out = &corners[12 * (i - 1)];
                out[0] = s0x - ox, out[1] = s0y - oy, out[2] = z0;
                out[3] = s0x + ox, out[4] = s0y + oy, out[5] = z0;
                out[6] = sx - ox, out[7] = sy - oy, out[8] = z1;
                out[9] = sx + ox, out[10] = sy + oy, out[11] = z1;
            }
            s0x = sx, s0y = sy, z0 = z1;
        }
        benchmark::DoNotOptimize(corners.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainProjectionLoop);
} // namespace

// The classes a line is made of register themselves from their own units;
// naming them here links those units in.
void (*const kLinkedClasses[])() = {&Mesh::RegisterClass, &MeshFilter::RegisterClass,
                                    &MeshRenderer::RegisterClass};

int main(int argc, char** argv)
{
    benchmark::DoNotOptimize(kLinkedClasses);
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    if (!StartEngineScriptingRuntime("line-draw-bench"))
        return 1;
    SetScreenManager(new BenchScreen);
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* eye = world->NewObject("Scene");
        OrvexEngine::Camera* camera = eye->AddComponent<OrvexEngine::Camera>();
        LineObject::SetUpLineCamera(camera, OrvexEngine::kCameraClearDepth, false);
        zembla::Ref<zembla::Array<Vector3>> points = zembla::Array<Vector3>::New(kPointCount);
        for (int i = 0; i < kPointCount; ++i)
            (*points)[i] = HelixPoint(i);
        zembla::Ref<LineObject> line =
            zembla::New<LineObject>(zembla::String::FromUtf8("Helix"), points,
                                    zembla::Ref<OrvexEngine::Material>(), 4.0f, LineKind::Strip);
        s_Line = line.Get();
        line->DrawInScreenSpace();
        if (LineObject::errorRaised)
            return 1;

        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        s_Line = nullptr;
    }
    SetScreenManager(nullptr);
    return 0;
}
