#pragma once

// The engine with its managed scripting, as the benchmarks that run scripts
// start it: the object model with messages (StartBenchmarkObjectModelWithMessages),
// the managed runtime on "mscorlib.dll", "OrvexEngine.dll" and
// "AppScripts.dll" (its metadata file in a throw-away folder named after
// `folderName`), script exceptions reported rather than fatal, a MonoManager
// awake on the two engine assemblies and a DelayedCallManager in its slot,
// which it answers. A benchmark's assemblies hold only the classes it names:
// the manager's complaints about the rest while it wakes are not printed.
// Main thread, once per process; null when the runtime does not start.
// The program links Mono, Objects and OrvexBenchmarkMain.
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Testing/BenchmarkMain.h"
#include "Testing/ObjectModel/BenchmarkObjectModel.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"

#include <cstdarg>
#include <string>

inline DelayedCallManager* StartBenchmarkScriptedEngine(const std::string& folderName)
{
    StartBenchmarkObjectModelWithMessages();
    if (!StartTestScriptingRuntime(folderName, {"mscorlib.dll", "OrvexEngine.dll", "AppScripts.dll"}))
        return nullptr;
    SetScriptExceptionsFatal(false);

    auto* manager = static_cast<MonoManager*>(
        ProduceObject(MonoManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    manager->GetAssemblyNames() = {EngineString("OrvexEngine.dll"), EngineString("AppScripts.dll")};
    SetConsoleCallback([](int, const char*, va_list) { return 0; });
    manager->AwakeAfterLoad(0);
    SetConsoleCallback(nullptr);

    auto* calls = static_cast<DelayedCallManager*>(
        AllocateInstanceID(ProduceObjectOfClass<DelayedCallManager>(kMemBaseObject, kCreationModeRegister)));
    SetGameManagerInSlot(kDelayedCallManagerSlot, calls);
    return calls;
}
