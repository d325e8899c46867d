// orvex-font-asset-maker <font file> <asset file> <asset name>: renders the
// font into a distance-field atlas and writes the text kit's font asset of it.
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Testing/ScriptWorld/EngineScriptingStart.h"
#include "Tools/FontAssetMaker/FontAssetFile.h"

#include <cstdio>
#include <filesystem>
#include <string>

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

    // The object model and scripting with the application's image, which
    // holds the kit; the engine's look-ups of classes this tool has no use
    // for stay quiet.
    MemoryManagerThreadInitialize();
    ExecuteInitializations();
    SetConsoleCallback([](int, const char*, va_list) { return 0; });
    const bool started = StartEngineScriptingRuntime("orvex-font-asset-maker", true);
    SetConsoleCallback(nullptr);
    if (!started)
        error = "cannot start the scripting runtime";

    font_asset_maker::FontAssetDescription description;
    description.name = argv[3];
    description.sourceFontPath = std::filesystem::path(argv[1]).filename().string();
    const bool written = started && font_asset_maker::WriteFontAssetFile(font, description, argv[2], error);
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
