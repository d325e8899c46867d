#pragma once
// The kit's start-up callbacks the kit tests share: an aligned heap, an error
// sink that keeps every message, and a dispatcher that runs each task at once.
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
} // namespace kittest
