// Transform hot paths on 10,000-node trees of three shapes (flat under one
// root, a deep chain of 5,000 twice, an 8-ary tree of depth 5), next to the
// baselines they are judged by:
// - world-matrix update of changed nodes vs. the bare local-matrix product
//   (one SetTRS and one 3x4 multiply per node, no hierarchy bookkeeping);
// - reading unchanged transforms vs. copying a matrix;
// - GetPosition, which walks to the root by design;
// - activating 10,000 game objects.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"

namespace
{
constexpr int kNodeCount = 10000;

enum Shape
{
    kFlat = 0,
    kDeepChain = 1,
    kOctree = 2,
};

GameObject* MakeNode(Transform* parent, int index, bool active = true)
{
    GameObject* gameObject = static_cast<GameObject*>(
        ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    gameObject->Reset();
    Transform* transform =
        static_cast<Transform*>(ProduceObject(Transform::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    transform->Reset();
    gameObject->AttachComponent(*transform);
    if (parent != nullptr)
        transform->SetParent(parent, 0);
    transform->SetLocalPosition(Vector3f(0.01f * index, 1.0f, -0.5f));
    transform->SetLocalRotationNormalized(Quaternionf(0.01f * (index % 7), 0.02f, 0.0f, 1.0f));
    transform->SetLocalScale(Vector3f(1.0f, 1.0f + 0.0001f * (index % 3), 1.0f));
    gameObject->AwakeAfterLoad(4);
    // Children are active themselves; an inactive root keeps them out of the hierarchy.
    if (active || parent != nullptr)
        gameObject->Activate();
    return gameObject;
}

// Nodes in creation order (parents before children) and the roots.
struct Tree
{
    std::vector<Transform*> nodes;
    std::vector<GameObject*> roots;

    void Destroy()
    {
        for (GameObject* root : roots)
            DestroyObjectImmediate(root, 0);
        nodes.clear();
        roots.clear();
    }
};

Tree BuildTree(Shape shape, bool active = true)
{
    Tree tree;
    tree.nodes.reserve(kNodeCount);
    if (shape == kFlat)
    {
        GameObject* root = MakeNode(nullptr, 0, active);
        tree.roots.push_back(root);
        tree.nodes.push_back(root->GetTransformPtr());
        for (int i = 1; i < kNodeCount; ++i)
            tree.nodes.push_back(MakeNode(root->GetTransformPtr(), i, active)->GetTransformPtr());
    }
    else if (shape == kDeepChain)
    {
        for (int chain = 0; chain < 2; ++chain)
        {
            Transform* parent = nullptr;
            for (int i = 0; i < kNodeCount / 2; ++i)
            {
                GameObject* node = MakeNode(parent, i, active);
                if (parent == nullptr)
                    tree.roots.push_back(node);
                parent = node->GetTransformPtr();
                tree.nodes.push_back(parent);
            }
        }
    }
    else
    {
        // 1 + 8 + 64 + 512 + 4096 = 4681 nodes per tree of depth 5; two trees
        // and a few more leaves make 10,000.
        while (static_cast<int>(tree.nodes.size()) < kNodeCount)
        {
            GameObject* root = MakeNode(nullptr, 0, active);
            tree.roots.push_back(root);
            size_t levelBegin = tree.nodes.size();
            tree.nodes.push_back(root->GetTransformPtr());
            for (int depth = 1; depth < 5 && static_cast<int>(tree.nodes.size()) < kNodeCount; ++depth)
            {
                const size_t levelEnd = tree.nodes.size();
                for (size_t p = levelBegin; p < levelEnd && static_cast<int>(tree.nodes.size()) < kNodeCount;
                     ++p)
                {
                    for (int c = 0; c < 8 && static_cast<int>(tree.nodes.size()) < kNodeCount; ++c)
                        tree.nodes.push_back(MakeNode(tree.nodes[p], c, active)->GetTransformPtr());
                }
                levelBegin = levelEnd;
            }
        }
    }
    return tree;
}

const char* ShapeName(int shape)
{
    static const char* const kNames[] = {"flat", "chain5000", "8ary_depth5"};
    return kNames[shape];
}

// Every node changed: invalidate all, then read each node's world matrix in
// creation order (parents first, the order a render pass meets them).
void WorldMatrixUpdateAllChanged(benchmark::State& state)
{
    Tree tree = BuildTree(static_cast<Shape>(state.range(0)));
    Matrix4x4f matrix;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (GameObject* root : tree.roots)
            root->GetTransform().InvalidateCachedMatrices();
        state.ResumeTiming();
        for (Transform* node : tree.nodes)
            benchmark::DoNotOptimize(node->GetLocalToWorldMatrix(matrix));
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
    state.SetLabel(ShapeName(static_cast<int>(state.range(0))));
    tree.Destroy();
}
BENCHMARK(WorldMatrixUpdateAllChanged)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Baseline: the arithmetic alone, one local matrix and one product per node
// from an array of parents' matrices.
void BaselineLocalMatrixProducts(benchmark::State& state)
{
    std::vector<Matrix4x4f> world(kNodeCount);
    std::vector<Vector3f> positions(kNodeCount, Vector3f(0.5f, 1.0f, -0.5f));
    std::vector<Quaternionf> rotations(kNodeCount, Normalize(Quaternionf(0.05f, 0.02f, 0.0f, 1.0f)));
    std::vector<Vector3f> scales(kNodeCount, Vector3f(1.0f, 1.0001f, 1.0f));
    for (auto _ : state)
    {
        world[0].SetTRS(positions[0], rotations[0], scales[0]);
        for (int i = 1; i < kNodeCount; ++i)
        {
            Matrix4x4f local;
            local.SetTRS(positions[i], rotations[i], scales[i]);
            MultiplyMatrices3x4(world[i - 1], local, world[i]);
        }
        benchmark::DoNotOptimize(world.back());
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(BaselineLocalMatrixProducts)->Unit(benchmark::kMicrosecond);

// Nothing changed since the last read: every answer comes from the cache.
void WorldMatrixUnchanged(benchmark::State& state)
{
    Tree tree = BuildTree(static_cast<Shape>(state.range(0)));
    Matrix4x4f matrix;
    for (Transform* node : tree.nodes)
        node->GetLocalToWorldMatrix(matrix);
    for (auto _ : state)
    {
        for (Transform* node : tree.nodes)
            benchmark::DoNotOptimize(node->GetLocalToWorldMatrix(matrix));
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
    state.SetLabel(ShapeName(static_cast<int>(state.range(0))));
    tree.Destroy();
}
BENCHMARK(WorldMatrixUnchanged)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BaselineMatrixCopy(benchmark::State& state)
{
    std::vector<Matrix4x4f> cached(kNodeCount);
    Matrix4x4f matrix;
    for (auto _ : state)
    {
        for (const Matrix4x4f& entry : cached)
        {
            matrix = entry;
            benchmark::DoNotOptimize(matrix);
        }
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(BaselineMatrixCopy)->Unit(benchmark::kMicrosecond);

void GetPositionOfEveryNode(benchmark::State& state)
{
    Tree tree = BuildTree(static_cast<Shape>(state.range(0)));
    for (auto _ : state)
    {
        for (Transform* node : tree.nodes)
            benchmark::DoNotOptimize(node->GetPosition());
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
    state.SetLabel(ShapeName(static_cast<int>(state.range(0))));
    tree.Destroy();
}
BENCHMARK(GetPositionOfEveryNode)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Activating the roots of an inactive tree wakes all 10,000 game objects.
void ActivateTenThousandObjects(benchmark::State& state)
{
    Tree tree = BuildTree(static_cast<Shape>(state.range(0)), false);
    for (auto _ : state)
    {
        for (GameObject* root : tree.roots)
            root->Activate();
        state.PauseTiming();
        for (GameObject* root : tree.roots)
            root->Deactivate(0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
    state.SetLabel(ShapeName(static_cast<int>(state.range(0))));
    tree.Destroy();
}
BENCHMARK(ActivateTenThousandObjects)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
bool SetUpBenchmarks()
{
    StartBenchmarkObjectModel();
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
