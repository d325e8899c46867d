#pragma once

// The collected heap: start-up of the collector, allocation of objects,
// arrays and strings, registration of threads whose stacks it scans.

#include "Platform/Zembla/Object.h"

#include <cstddef>

namespace zembla
{
class String;

// Safe to call more than once; the first call must come from the main thread.
void InitializeHeap();

// Allocation functions return null when the heap is exhausted.
Object* AllocateObject(const Class* klass);
Object* BoxValue(const Class* klass, const void* value);
Object* AllocateArray(Class* elementClass, int64_t length);
String* AllocateString(int32_t length);

void CollectGarbage();
size_t GetHeapUsedSize();

// A native thread known to the runtime. The main thread is attached by start-up.
struct ManagedThread
{
    bool registeredWithCollector = false;
};

ManagedThread* CurrentManagedThread();
ManagedThread* AttachCurrentThread();
// Only the thread itself may detach its record.
void DetachCurrentThread(ManagedThread* thread);
} // namespace zembla
