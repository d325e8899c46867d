// Starts the scripting runtime once for the tests of the engine API, the way
// the player does (every native binding registered), with a metadata file
// listing its images in a temporary data folder.

#include "Platform/Zembla/MetadataManifest.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"
#include "Testing/Scripting/ScriptingRuntimeStart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
class ManagedRuntimeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::vector<std::string> images = {"mscorlib.dll", "OrvexEngine.dll"};
#ifdef ORVEX_TEST_LOADS_APP_SCRIPTS
        // A program that reads script assets of the application's image from files.
        images.push_back("AppScripts.dll");
#endif
        ASSERT_TRUE(StartTestScriptingRuntime("orvexengine-tests", images, "OrvexEngineTests"));
        // The scripting manager of the player, with the engine assembly loaded.
        auto* manager = static_cast<MonoManager*>(
            ProduceObject(MonoManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        manager->GetAssemblyNames() = {EngineString("OrvexEngine.dll")};
#ifdef ORVEX_TEST_LOADS_APP_SCRIPTS
        manager->GetAssemblyNames().push_back(EngineString("AppScripts.dll"));
#endif
        // The engine classes of this program are a part of the common classes
        // table: its look-ups of the others are not what these tests are about.
        RemoveTestLogListener();
        SetConsoleCallback([](int, const char*, va_list) { return 0; });
        manager->LoadAssemblies();
        GetCommonScriptingClasses();
        // The core classes, as the player's manager fills them after loading:
        // message checks map bool, int and float parameters through them.
        FillCommonCoreClasses(manager->GetCoreClasses());
        // Native objects get wrappers of their managed classes.
        manager->RebuildClassIDToScriptingClass();
        SetConsoleCallback(nullptr);
        InstallTestLogListener();
    }
};

// The object model comes up first, as in the player: scene objects of the
// tests are made by its class registry.
[[maybe_unused]] ::testing::Environment* const s_ObjectModel =
    ::testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
[[maybe_unused]] ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new ManagedRuntimeEnvironment);
} // namespace
