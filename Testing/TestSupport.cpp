#include "Testing/TestSupport.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

void OrvexTestRuntimeInitialize() { MemoryManagerThreadInitialize(); }

void OrvexTestRuntimeCleanup() { MemoryManagerThreadCleanup(); }
