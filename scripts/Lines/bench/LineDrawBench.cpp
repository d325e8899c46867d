// Screen-space drawing of a 3D Strip of 1,000 points projected through the 3D
// camera, against a plain loop doing the same projections and quad offsets
// on float arrays in this program; world-space drawing of the same Strip (two
// projections and four unprojections per segment), against the same maths on
// the camera's matrices in plain C++; each plain loop again with the draw's
// hand-over of its vertices to a mesh (the camera's values taken per draw,
// the vertices set, the bounds set or recalculated); and one frame of the line manager over
// 50 lines drawn every frame. The draws and the frame also report the managed
// bytes they allocate (the collector's byte counter), after the first.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/Lines/LineManager.h"
#include "scripts/Lines/LineObject.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using line_kit::LineKind;
using line_kit::LineManager;
using line_kit::LineObject;
using OrvexEngine::Vector3;

constexpr int kPointCount = 1000;
constexpr int kManagedLineCount = 50;
constexpr int kManagedLinePoints = 100;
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
Vector3 HelixPoint(int i, float shift = 0.0f)
{
    const float t = static_cast<float>(i) * 0.05f;
    return Vector3(4.0f * std::cos(t) + shift, 3.0f * std::sin(t), 20.0f + static_cast<float>(i) * 0.01f);
}

zembla::Ref<LineObject> Helix(int points, float shift)
{
    zembla::Ref<zembla::Array<Vector3>> array = zembla::Array<Vector3>::New(points);
    for (int i = 0; i < points; ++i)
        (*array)[i] = HelixPoint(i, shift);
    return zembla::New<LineObject>(zembla::String::FromUtf8("Helix"), array,
                                   zembla::Ref<OrvexEngine::Material>(), 4.0f, LineKind::Strip);
}

// A draw of the helix, after one draw that sets the line up.
template <void (LineObject::*Draw)()> void BM_Draw(benchmark::State& state)
{
    LineObject* line = s_Line;
    (line->*Draw)();
    const size_t gcBefore = GC_get_total_bytes();
    for (auto _ : state)
    {
        (line->*Draw)();
        benchmark::DoNotOptimize(line->vertices->Data());
    }
    state.counters["gc_bytes_per_draw"] =
        static_cast<double>(GC_get_total_bytes() - gcBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Draw<&LineObject::DrawInScreenSpace>)->Name("BM_DrawInScreenSpace");

// The camera's projection as the engine computes it, on plain floats.
struct PlainProjection
{
    Matrix4x4f worldToClip;
    float rectX, rectY, rectWidth, rectHeight;
    Vector3f position, forward;
};

PlainProjection TakeProjection()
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
    return projection;
}

std::vector<float> HelixFloats()
{
    std::vector<float> points(3 * kPointCount);
    for (int i = 0; i < kPointCount; ++i)
    {
        const Vector3 p = HelixPoint(i);
        points[3 * i] = p.x;
        points[3 * i + 1] = p.y;
        points[3 * i + 2] = p.z;
    }
    return points;
}

// The strip's quad corners in screen space, 12 floats a segment.
void ProjectStrip(const PlainProjection& projection, const std::vector<float>& points, float* corners)
{
    const float halfWidth = 2.0f;
    const float depth = static_cast<float>(kScreenHeight / 2) + 0.01f;
    const float* m = &projection.worldToClip[0];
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
}

void BM_PlainProjectionLoop(benchmark::State& state)
{
    const PlainProjection projection = TakeProjection();
    const std::vector<float> points = HelixFloats();
    std::vector<float> corners(3 * 4 * (kPointCount - 1));
    for (auto _ : state)
    {
        ProjectStrip(projection, points, corners.data());
        benchmark::DoNotOptimize(corners.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainProjectionLoop);

// A native mesh of the baselines' own, standing for the line's.
::Mesh* s_BaselineMesh = nullptr;

// The plain loop with the draw's hand-over: the camera's values taken each
// draw, the corners into the mesh, and the screen bounds set when its
// centre is not the screen's (once: the bounds then stay).
void BM_PlainProjectionLoopIntoMesh(benchmark::State& state)
{
    const std::vector<float> points = HelixFloats();
    std::vector<Vector3f> corners(4 * (kPointCount - 1));
    ::Mesh& mesh = *s_BaselineMesh;
    mesh.SetVertices(corners.data(), static_cast<uint32_t>(corners.size()));
    const Vector3f centre(static_cast<float>(kScreenWidth / 2), static_cast<float>(kScreenHeight / 2), 0.0f);
    for (auto _ : state)
    {
        const PlainProjection projection = TakeProjection();
        ProjectStrip(projection, points, &corners[0].x);
        mesh.SetVertices(corners.data(), static_cast<uint32_t>(corners.size()));
        const AABB& bounds = mesh.GetBounds();
        if (bounds.GetCenter().x != centre.x || bounds.GetCenter().y != centre.y)
            mesh.SetBounds(AABB(Vector3f(centre.x, centre.y, centre.y),
                                Vector3f(kScreenWidth * 100.0f, kScreenHeight * 100.0f, 0.1f)));
        benchmark::DoNotOptimize(mesh.GetBounds());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainProjectionLoopIntoMesh);

BENCHMARK(BM_Draw<&LineObject::DrawInWorldSpace>)->Name("BM_DrawInWorldSpace");

// The camera's projection and unprojection as the engine computes them, on
// plain floats with the matrices taken once.
// The camera's matrices, rect and axes as the engine keeps them.
struct PlainWorldCamera
{
    Matrix4x4f worldToClip;
    Matrix4x4f clipToWorld;
    float rx, ry, rw, rh;
    Vector3f position, forward;
};

PlainWorldCamera TakeWorldCamera()
{
    const ::Camera& camera = *static_cast<::Camera*>(LineObject::camera3D->GetCachedPtr());
    PlainWorldCamera c;
    c.worldToClip = camera.GetWorldToClipMatrix();
    InvertMatrix4x4General(c.worldToClip, c.clipToWorld);
    const RectInt rect = camera.GetScreenViewportRect();
    c.rx = static_cast<float>(rect.x), c.ry = static_cast<float>(rect.y);
    c.rw = static_cast<float>(rect.width), c.rh = static_cast<float>(rect.height);
    const Transform& transform = camera.GetGameObject().GetTransform();
    c.position = transform.GetPosition();
    c.forward = transform.TransformDirection(Vector3f(0.0f, 0.0f, 1.0f));
    return c;
}

// The strip's corners unprojected into the world, 12 floats a segment.
void WorldStrip(const PlainWorldCamera& camera, const std::vector<float>& points, float* vertices)
{
    const float* m = &camera.worldToClip[0];
    const float* inv = &camera.clipToWorld[0];
    const float rx = camera.rx, ry = camera.ry, rw = camera.rw, rh = camera.rh;
    const Vector3f position = camera.position, forward = camera.forward;
    const float halfWidth = 2.0f;
    const auto project = [&](const float* p, float* s)
    {
        const float cx = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
        const float cy = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
        const float cw = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
        s[0] = rx + (cx / cw + 1.0f) * rw * 0.5f;
        s[1] = ry + (cy / cw + 1.0f) * rh * 0.5f;
        s[2] = (p[0] - position.x) * forward.x + (p[1] - position.y) * forward.y +
               (p[2] - position.z) * forward.z;
    };
    const auto unproject = [&](float sx, float sy, float sz, float* out)
    {
        const float nx = (sx - rx) * 2.0f / rw - 1.0f;
        const float ny = (sy - ry) * 2.0f / rh - 1.0f;
        const float hx = inv[0] * nx + inv[4] * ny + inv[8] * 0.95f + inv[12];
        const float hy = inv[1] * nx + inv[5] * ny + inv[9] * 0.95f + inv[13];
        const float hz = inv[2] * nx + inv[6] * ny + inv[10] * 0.95f + inv[14];
        const float hw = inv[3] * nx + inv[7] * ny + inv[11] * 0.95f + inv[15];
        const float dx = hx / hw - position.x, dy = hy / hw - position.y, dz = hz / hw - position.z;
        const float scale = sz / (dx * forward.x + dy * forward.y + dz * forward.z);
        out[0] = position.x + dx * scale;
        out[1] = position.y + dy * scale;
        out[2] = position.z + dz * scale;
    };
    for (int c = 0; c + 1 < kPointCount; ++c)
    {
        float s0[3], s1[3];
        project(&points[3 * c], s0);
        project(&points[3 * (c + 1)], s1);
        float ox = s1[1] - s0[1], oy = s0[0] - s1[0];
        const float length = std::sqrt(ox * ox + oy * oy);
        ox = length > 0.00001f ? ox / length * halfWidth : 0.0f;
        oy = length > 0.00001f ? oy / length * halfWidth : 0.0f;
        float* out = &vertices[12 * c];
        unproject(s0[0] - ox, s0[1] - oy, s0[2], out);
        unproject(s0[0] + ox, s0[1] + oy, s0[2], out + 3);
        unproject(s1[0] - ox, s1[1] - oy, s1[2], out + 6);
        unproject(s1[0] + ox, s1[1] + oy, s1[2], out + 9);
    }
}

void BM_PlainWorldSpaceLoop(benchmark::State& state)
{
    const PlainWorldCamera camera = TakeWorldCamera();
    const std::vector<float> points = HelixFloats();
    std::vector<float> vertices(3 * 4 * (kPointCount - 1));
    for (auto _ : state)
    {
        WorldStrip(camera, points, vertices.data());
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainWorldSpaceLoop);

// The plain loop with the draw's hand-over: the camera's values taken each
// draw, the corners into the mesh and its bounds recalculated.
void BM_PlainWorldSpaceLoopIntoMesh(benchmark::State& state)
{
    const std::vector<float> points = HelixFloats();
    std::vector<Vector3f> vertices(4 * (kPointCount - 1));
    ::Mesh& mesh = *s_BaselineMesh;
    mesh.SetVertices(vertices.data(), static_cast<uint32_t>(vertices.size()));
    for (auto _ : state)
    {
        const PlainWorldCamera camera = TakeWorldCamera();
        WorldStrip(camera, points, &vertices[0].x);
        mesh.SetVertices(vertices.data(), static_cast<uint32_t>(vertices.size()));
        mesh.RecalculateBoundsAndNotify();
        benchmark::DoNotOptimize(mesh.GetBounds());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainWorldSpaceLoopIntoMesh);

void BM_LineManagerFrame(benchmark::State& state)
{
    LineManager* manager = LineObject::GetManager();
    manager->Update();
    const size_t gcBefore = GC_get_total_bytes();
    for (auto _ : state)
        manager->Update();
    state.counters["gc_bytes_per_frame"] =
        static_cast<double>(GC_get_total_bytes() - gcBefore) / static_cast<double>(state.iterations());
    state.counters["lines"] = LineManager::managedLineCount;
}
BENCHMARK(BM_LineManagerFrame);
} // namespace

// The classes a line is made of register themselves from their own units;
// naming them here links those units in.
void (*const kLinkedClasses[])() = {&Mesh::RegisterClass, &MeshFilter::RegisterClass,
                                    &MeshRenderer::RegisterClass};

namespace
{
int RunBenchmarkBody()
{
    benchmark::DoNotOptimize(kLinkedClasses);
    if (!StartEngineScriptingRuntime("line-draw-bench"))
        return 1;
    SetScreenManager(new BenchScreen);
    {
        auto world = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* eye = world->NewObject("Scene");
        OrvexEngine::Camera* camera = eye->AddComponent<OrvexEngine::Camera>();
        LineObject::SetUpLineCamera(camera, OrvexEngine::kCameraClearDepth, false);
        zembla::Ref<OrvexEngine::Mesh> baselineMesh = zembla::New<OrvexEngine::Mesh>();
        s_BaselineMesh = static_cast<::Mesh*>(baselineMesh->GetCachedPtr());
        zembla::Ref<LineObject> line = Helix(kPointCount, 0.0f);
        s_Line = line.Get();
        line->DrawInScreenSpace();
        // The managed lines stay reachable through the manager's list.
        for (int i = 0; i < kManagedLineCount; ++i)
            Helix(kManagedLinePoints, 0.1f * static_cast<float>(i))->DrawEveryFrame();
        if (LineObject::errorRaised)
            return 1;

        benchmark::RunSpecifiedBenchmarks();
        s_Line = nullptr;
        s_BaselineMesh = nullptr;
    }
    SetScreenManager(nullptr);
    return 0;
}
} // namespace

ORVEX_BENCHMARK_BODY(&RunBenchmarkBody);
