// orvex-font-asset-maker <font file> <asset file> <asset name>: renders the
// font into a distance-field atlas and writes the text kit's font asset of it.
#include "Platform/Zembla/MetadataManifest.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Tools/FontAssetMaker/FontAssetFile.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{
// The scripting runtime with the engine's API and the application's scripts,
// whose image holds the kit, from a manifest in a folder of its own.
bool StartScripting(const char* program, std::string& error)
{
    std::error_code failure;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path(failure) / ("orvex-font-asset-maker-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "Metadata", failure);
    if (failure)
    {
        error = "cannot make a folder for the scripting runtime: " + failure.message();
        return false;
    }
    zembla::MetadataManifest manifest;
    manifest.imageFileNames = {"mscorlib.dll", "OrvexEngine.dll", "AppScripts.dll"};
    const bool written = zembla::WriteMetadataManifest((folder / "Metadata/global-metadata.dat").string(), manifest);
    const char* argv[] = {program};
    const bool started =
        written && InitializeScriptingRuntime(folder.c_str(), folder.c_str(), 1, argv);
    std::filesystem::remove_all(folder, failure);
    if (!started)
    {
        error = "cannot start the scripting runtime";
        return false;
    }
    auto* manager =
        static_cast<MonoManager*>(ProduceObject(MonoManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    manager->GetAssemblyNames() = {EngineString("OrvexEngine.dll"), EngineString("AppScripts.dll")};
    // The engine's look-ups of classes this tool has no use for stay quiet.
    SetConsoleCallback([](int, const char*, va_list) { return 0; });
    manager->LoadAssemblies();
    GetCommonScriptingClasses();
    FillCommonCoreClasses(manager->GetCoreClasses());
    manager->RebuildClassIDToScriptingClass();
    SetConsoleCallback(nullptr);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s <font file> <asset file> <asset name>\n", argv[0]);
        return 2;
    }
    font_asset_maker::DistanceFieldSettings settings;
    settings.fontPath = argv[1];
    settings.codes = font_asset_maker::DefaultCharacterCodes();
    font_asset_maker::DistanceFieldFont font;
    std::string error;
    if (!font_asset_maker::RenderDistanceFieldFont(settings, font, error))
    {
        std::fprintf(stderr, "orvex-font-asset-maker: %s\n", error.c_str());
        return 1;
    }

    // The object model as the player's start-up brings it up, then scripting.
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    InitNativeClassRegistrations();
    InitializeClassRegistry();
    CreateMessageHandler();
    InitializeGameManagerClassIDs();
    RunModuleInitializeCallbacks(GetModuleCallbacks());
    RunClassInitCallbacks();
    RunClassPostInitCallbacks();
    BuildMessageHandlerTables();

    font_asset_maker::FontAssetDescription description;
    description.name = argv[3];
    description.sourceFontPath = std::filesystem::path(argv[1]).filename().string();
    const bool written = StartScripting(argv[0], error) &&
                         font_asset_maker::WriteFontAssetFile(font, description, argv[2], error);
    if (!written)
        std::fprintf(stderr, "orvex-font-asset-maker: %s\n", error.c_str());

    ShutdownScriptingRuntime();
    RunClassCleanupCallbacks();
    RunModuleCleanupCallbacks(GetModuleCallbacks());
    DestroyMessageHandler();
    ExecuteCleanup();
    MemoryManagerThreadCleanup();
    return written ? 0 : 1;
}
