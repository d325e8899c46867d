/*
 * Brings up the managed test runtime in a fixed order: the runtime itself, then a registered
 * manager object, its assembly names, the assembly load and last the lookup of common classes. A
 * static flag lets later calls return at once.
 */
#include "Runtime/Animation/tests/ScriptTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "Platform/Zembla/MetadataManifest.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Testing/LogCapture.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"

void StartScriptingOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    // A failed start ends the whole process, so no test runs on without a runtime.
    if (!StartTestScriptingRuntime("director-tests", {"mscorlib.dll", "OrvexEngine.dll", "AppScripts.dll"}))
        std::abort();
    SetScriptExceptionsFatal(false);
    MonoManager* manager = static_cast<MonoManager*>(
        ProduceObject(MonoManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    manager->GetAssemblyNames() = {EngineString("OrvexEngine.dll"), EngineString("AppScripts.dll")};
    // The assemblies load as the player loads them; what this program's
    // engine assembly lacks of the bridge's tables is not what these tests
    // are about.
    RemoveTestLogListener();
    // This callback drops console output, and it stays in place until both the load and the class
    // lookup are through.
    SetConsoleCallback([](int, const char*, va_list) { return 0; });
    manager->AwakeAfterLoad(0);
    GetCommonScriptingClasses();
    SetConsoleCallback(nullptr);
    InstallTestLogListener();
    // Set last, so the flag stands only for a start that ran to its end.
    s_Started = true;
}
