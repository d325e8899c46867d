#pragma once
// The kit's start-up callbacks the kit tests share: an aligned heap, an error
// sink that keeps every message, and a dispatcher that runs each task at once;
// and the world most of them start from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace kittest
{
struct MallocAllocator : physicskit::AllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int) override
    {
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* pointer) override { std::free(pointer); }
};
struct CountingErrors : physicskit::ErrorCallback
{
    void reportError(physicskit::ErrorCode, const char* message, const char*, int) override
    {
        messages.push_back(message);
    }
    std::vector<std::string> messages;
};
struct InlineDispatcher : physicskit::CpuDispatcher
{
    void submitTask(physicskit::BaseTask& task) override
    {
        task.run();
        task.release();
    }
    uint32_t getWorkerCount() const override { return 0; }
};

// A foundation, physics and a scene of the default filter shader with the
// inline dispatcher, and one material; the actors a test puts in `actors` are
// released before the scene. A fixture that needs more of the kit adds it in
// the two steps around the scene.
template <class Allocator = MallocAllocator, class Errors = CountingErrors>
class KitWorldTest : public testing::Test
{
protected:
    void SetUp() override
    {
        foundation = physicskit::CreateFoundation(physicskit::kVersion, allocator, errors);
        ASSERT_NE(nullptr, foundation);
        physics = physicskit::CreatePhysics(physicskit::kVersion, *foundation, physicskit::TolerancesScale());
        ASSERT_NE(nullptr, physics);
        BeforeScene();
        if (HasFatalFailure())
            return;
        physicskit::SceneDesc desc(physics->getTolerancesScale());
        desc.filterShader = &physicskit::DefaultSimulationFilterShader;
        desc.cpuDispatcher = &dispatcher;
        scene = physics->createScene(desc);
        material = physics->createMaterial(0.5f, 0.5f, 0.0f);
    }
    void TearDown() override
    {
        for (physicskit::RigidActor* actor : actors)
            actor->release();
        if (scene != nullptr)
            scene->release();
        AfterScene();
        if (physics != nullptr)
            physics->release();
        if (foundation != nullptr)
            foundation->release();
    }
    virtual void BeforeScene() {}
    virtual void AfterScene() {}

    Allocator allocator;
    Errors errors;
    InlineDispatcher dispatcher;
    physicskit::Foundation* foundation = nullptr;
    physicskit::Physics* physics = nullptr;
    physicskit::Scene* scene = nullptr;
    physicskit::Material* material = nullptr;
    std::vector<physicskit::RigidActor*> actors;
};
} // namespace kittest
