// Cloning a hierarchy of about 1,000 objects (334 game objects, each with a
// transform and a stand-in renderer component that refers to its parent's)
// against building the same hierarchy from scratch.
#include <benchmark/benchmark.h>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/Transfer/StreamRead.h"
#include "Runtime/Serialize/Transfer/StreamWrite.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"

namespace
{
// Each game object comes with a transform and a link component, so 334 of them make 1,002 objects.
constexpr int kGameObjectCount = 334;
constexpr int kChildrenPerNode = 4;

// One Transfer template serves writing, reading and remapping, so all three visit the same fields
// in the same order. A field missing from it would be skipped by all three; a reading order unlike
// the writing order would mix up the values.
class LinkComponent : public Component
{
public:
    LinkComponent(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    // Must stay equal to the ID that MakeNode produces and looks up, and whose factory
    // SetUpBenchmarks replaces.
    int GetClassID() const override { return 23; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Target, "m_Target");
        transfer.Transfer(m_Value, "m_Value");
    }
    void TransferWrite(StreamWrite& transfer) override { Transfer(transfer); }
    void TransferRead(StreamRead& transfer) override { Transfer(transfer); }
    void TransferRemap(PPtrRemap& transfer) override { Transfer(transfer); }
    PPtr<Object> m_Target;
    int32_t m_Value = 0;
};

GameObject& MakeNode(Transform* parent)
{
    GameObject& gameObject =
        *static_cast<GameObject*>(ProduceObject(1, 0, kMemBaseObject, kCreationModeRegister));
    gameObject.Reset();
    gameObject.SetName("Node");
    Transform& transform =
        *static_cast<Transform*>(ProduceObject(4, 0, kMemBaseObject, kCreationModeRegister));
    transform.Reset();
    gameObject.AttachComponent(transform);
    // The cast holds only because SetUpBenchmarks has pointed the factory of class 23 at
    // LinkComponent.
    LinkComponent& link =
        *static_cast<LinkComponent*>(ProduceObject(23, 0, kMemBaseObject, kCreationModeRegister));
    gameObject.AttachComponent(link);
    link.m_Value = 1;
    if (parent != nullptr)
    {
        transform.SetParent(parent, Transform::kDisableTransformMessage);
        // The parent came from an earlier MakeNode call, so its link component is already attached
        // and can be found. These references stay inside the hierarchy, which gives cloning
        // something to remap. The root has no parent and keeps its default target.
        link.m_Target = PPtr<Object>(parent->GetGameObject().FindComponentByExactClassID(23));
    }
    // Comes last, when the components are attached and the parent and reference are set.
    gameObject.AwakeAfterLoad(4);
    return gameObject;
}

// A tree of kGameObjectCount game objects, four children per node.
GameObject& BuildHierarchy()
{
    GameObject* nodes[kGameObjectCount];
    nodes[0] = &MakeNode(nullptr);
    for (int i = 1; i < kGameObjectCount; ++i)
        nodes[i] = &MakeNode(nodes[(i - 1) / kChildrenPerNode]->GetTransformPtr());
    return *nodes[0];
}

void CloneHierarchyOf1000Objects(benchmark::State& state)
{
    GameObject& root = BuildHierarchy();
    for (auto _ : state)
    {
        Object* clone = CloneObject(root);
        // Destroying the clone is kept out of the timing, but it happens in each iteration so that
        // clones do not pile up and change the cost of later ones.
        state.PauseTiming();
        DestroyObjectImmediate(clone, 0);
        state.ResumeTiming();
    }
    DestroyObjectImmediate(&root, 0);
}
BENCHMARK(CloneHierarchyOf1000Objects)->Unit(benchmark::kMicrosecond);

void BaselineBuildHierarchyOf1000Objects(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Only building is timed; taking the hierarchy down again happens while the timer is
        // paused, as in the cloning benchmark.
        GameObject& root = BuildHierarchy();
        state.PauseTiming();
        DestroyObjectImmediate(&root, 0);
        state.ResumeTiming();
    }
}
BENCHMARK(BaselineBuildHierarchyOf1000Objects)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
    // Makes ProduceObject(23) construct a LinkComponent. The class entry is used without a null
    // check, so class 23 must be registered by this point, and the change must come before the
    // first MakeNode.
    const_cast<ClassInfo*>(FindClassInfo(23))->factory = &ProduceObjectOfClass<LinkComponent>;
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();
    return true;
}
} // namespace

ORVEX_BENCHMARK_SETUP(&SetUpBenchmarks, nullptr);
