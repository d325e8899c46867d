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

void StartScriptingOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("director-tests-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder + "/Metadata");
    zembla::MetadataManifest manifest;
    manifest.imageFileNames = {"mscorlib.dll", "OrvexEngine.dll", "AppScripts.dll"};
    zembla::WriteMetadataManifest(folder + "/Metadata/global-metadata.dat", manifest);
    const char* arguments[] = {""};
    if (!InitializeScriptingRuntime(folder.c_str(), folder.c_str(), 1, arguments))
        std::abort();
    std::filesystem::remove_all(folder);
    SetScriptExceptionsFatal(false);
    MonoManager* manager =
        static_cast<MonoManager*>(ProduceObject(MonoManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    manager->GetAssemblyNames() = {EngineString("OrvexEngine.dll"), EngineString("AppScripts.dll")};
    // The assemblies load as the player loads them; what this program's
    // engine assembly lacks of the bridge's tables is not what these tests
    // are about.
    RemoveTestLogListener();
    SetConsoleCallback([](int, const char*, va_list) { return 0; });
    manager->AwakeAfterLoad(0);
    GetCommonScriptingClasses();
    SetConsoleCallback(nullptr);
    InstallTestLogListener();
    s_Started = true;
}

