// The 2D fixed step against the library's bare world step, and polygon
// collider shape creation against the tessellation alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Polygon/Tessellator.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics/Physics2D/PolygonCollider2D.h"
#include "Runtime/Player/Settings/TimeManager.h"

namespace
{
constexpr int kBoxCount = 1000;
constexpr int kOutlinePoints = 200;

// 1,000 static boxes on the ground body, a grid 2 units apart.
struct BoxField
{
    BoxField()
    {
        for (int i = 0; i < kBoxCount; ++i)
        {
            GameObject& object = CreateGameObject("box", "Transform", nullptr);
            object.GetTransform().SetPosition(
                Vector3f(2.0f * static_cast<float>(i % 40), 2.0f * static_cast<float>(i / 40), 0.0f));
            AddComponent(object, BoxCollider2D::kClassID, nullptr);
            objects.push_back(&object);
        }
    }
    ~BoxField()
    {
        for (GameObject* object : objects)
            DestroyObjectImmediate(object, 0);
    }
    std::vector<GameObject*> objects;
};

void FixedStepWith1000StaticBoxes(benchmark::State& state)
{
    BoxField field;
    IPhysics2D& physics = *GetIPhysics2D();
    for (auto _ : state)
        physics.FixedUpdate();
}
BENCHMARK(FixedStepWith1000StaticBoxes);

void BareWorldStepWith1000StaticBoxes(benchmark::State& state)
{
    BoxField field;
    b2World& world = *Physics2DWorld::GetWorld();
    const float dt = GetTimeManager().GetFixedDeltaTime();
    for (auto _ : state)
        world.Step(dt, 8, 3);
}
BENCHMARK(BareWorldStepWith1000StaticBoxes);

// A concave star: radii 1 and 0.5 alternating.
std::vector<Vector2f> ConcaveOutline()
{
    std::vector<Vector2f> points;
    for (int i = 0; i < kOutlinePoints; ++i)
    {
        const float angle = -2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(kOutlinePoints);
        const float radius = (i % 2) == 0 ? 1.0f : 0.5f;
        points.push_back(Vector2f(radius * std::sin(angle), radius * std::cos(angle)));
    }
    return points;
}

void PolygonColliderShapeCreation(benchmark::State& state)
{
    const std::vector<Vector2f> outline = ConcaveOutline();
    GameObject& object = CreateGameObject("polygon", "Transform", nullptr);
    PolygonCollider2D& polygon =
        *static_cast<PolygonCollider2D*>(AddComponent(object, PolygonCollider2D::kClassID, nullptr));
    polygon.SetPoints(outline.data(), outline.size());
    for (auto _ : state)
        polygon.RecreateShapes(true, nullptr);
    state.counters["pieces"] = static_cast<double>(polygon.GetFixtures().size());
    DestroyObjectImmediate(&object, 0);
}
BENCHMARK(PolygonColliderShapeCreation);

void TessellationAlone(benchmark::State& state)
{
    const std::vector<Vector2f> outline = ConcaveOutline();
    for (auto _ : state)
    {
        Tessellator tessellator;
        tessellator.AddContour(outline.data(), sizeof(Vector2f), static_cast<int>(outline.size()));
        tessellator.Tessellate(Tessellator::kWindingOdd, Tessellator::kMaxPolygonSize);
        benchmark::DoNotOptimize(tessellator.GetElementCount());
    }
}
BENCHMARK(TessellationAlone);
} // namespace

int main(int argc, char** argv)
{
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    InitNativeClassRegistrations();
    InitializeClassRegistry();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    // No generated module list is linked here: the module registers itself.
    SetModuleRegistrations(&RegisterPhysics2DModule);
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    TimeManager* time =
        static_cast<TimeManager*>(AllocateInstanceID(ProduceObjectOfClass<TimeManager>(kMemBaseObject, kCreationModeRegister)));
    time->Reset();
    GetGameManagerTable().managers[kTimeManagerSlot] = time;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    GetGameManagerTable().managers[kTimeManagerSlot] = nullptr;
    DestroyObjectImmediate(time, 0);
    return 0;
}
