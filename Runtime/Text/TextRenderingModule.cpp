#include "Runtime/Text/TextRenderingModule.h"

#include <cstring>

#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/UnicodeConversion.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Text/Layout/GUIStyleText.h"
#include "Runtime/Text/Layout/TextMeshGenerator.h"

namespace
{
TextRenderingModule* s_Module = nullptr;

void UnusedTextRenderingCallback() {}

void ClearCacheAfterSceneIntegration(int, void*, int)
{
    ClearTextMeshGeneratorCache();
}
} // namespace

void* TextRenderingModule::GetTextMeshGenerator(Object& font, const char* text, int fontSize, int fontStyle)
{
    if (font.GetClassID() != TextRendering::Font::kClassID)
        return nullptr;
    const size_t byteCount = text != nullptr ? std::strlen(text) : 0;
    dynamic_array<uint16_t> units(kMemTempAlloc);
    units.resize_uninitialized(byteCount + 1);
    size_t unitCount = 0;
    if (byteCount > 0)
        Utf8ToUtf16Lenient(text, byteCount, units.data(), unitCount);
    TextMeshGenerator::Key key;
    key.font = static_cast<TextRendering::Font*>(&font);
    key.text = units.data();
    key.length = static_cast<int32_t>(unitCount);
    key.fontSize = fontSize;
    key.fontStyle = fontStyle;
    return ::GetTextMeshGenerator(key);
}

void TextRenderingModule::GetCursorPosition(void* generator, int characterIndex, float position[2])
{
    Vector2f at;
    if (generator != nullptr)
        at = static_cast<TextMeshGenerator*>(generator)->GetCursorPosition(Rectf(), characterIndex);
    position[0] = at.x;
    position[1] = at.y;
}

int TextRenderingModule::GetCursorIndexAtPosition(void* generator, const float position[2])
{
    if (generator == nullptr)
        return 0;
    return static_cast<TextMeshGenerator*>(generator)->GetCursorIndexAtPoint(Rectf(), Vector2f(position[0], position[1]));
}

void TextRenderingModule::ClearTextMeshGeneratorCache()
{
    ::ClearTextMeshGeneratorCache();
}

int TextRenderingModule::GetCharacterIndexAtWidth(void* generator, float width)
{
    if (generator == nullptr)
        return 0;
    return static_cast<TextMeshGenerator*>(generator)->GetCharacterIndexAtWidth(width);
}

void RegisterTextRenderingModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&InitializeTextRenderingModule);
    callbacks.unused.Register(&UnusedTextRenderingCallback);
    callbacks.cleanup.Register(&CleanupTextRenderingModule);
}

void InitializeTextRenderingModule()
{
    if (s_Module == nullptr)
        s_Module = new TextRenderingModule();
    SetITextRendering(s_Module);
    InstallGUIStyleTextHooks();
    GetPlayerLoopHooks().TextGeneratorCleanup = &SweepTextMeshGenerators;
    // Each list holds the clears once, however often the module starts.
    GlobalCallbacks& global = GetGlobalCallbacks();
    if (!global.afterLoadedSceneIntegration.Contains(&ClearCacheAfterSceneIntegration))
        global.afterLoadedSceneIntegration.Register(&ClearCacheAfterSceneIntegration);
    if (!GetGfxDeviceTextureRebuildCallbacks().Contains(&TextRenderingPrivate::RebuildAllFontTextures))
        GetGfxDeviceTextureRebuildCallbacks().Register(&TextRenderingPrivate::RebuildAllFontTextures);
    if (!GetGfxDeviceMeshCacheCallbacks().Contains(&::ClearTextMeshGeneratorCache))
        GetGfxDeviceMeshCacheCallbacks().Register(&::ClearTextMeshGeneratorCache);
}

void CleanupTextRenderingModule()
{
    delete s_Module;
    s_Module = nullptr;
    SetITextRendering(nullptr);
    RemoveGUIStyleTextHooks();
    ::ClearTextMeshGeneratorCache();
}
