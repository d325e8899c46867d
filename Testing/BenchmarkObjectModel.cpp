#include "Testing/BenchmarkMain.h"

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"

void StartBenchmarkObjectModel()
{
    InitNativeClassRegistrations();
    InitializeClassRegistry();
}
