/*
 * Connects the core's text interface to the font and text mesh generator code. Registration puts
 * the start and stop functions into the module callback lists; the start publishes the one shared
 * TextRenderingModule, which callers then reach as an ITextRendering. Its methods test the font's
 * class or the generator handle and then forward, so a wrong object or a null handle gives null or
 * zero and not a bad cast. Handles come from the generator cache, which scene loading, the
 * graphics device and the stop function clear, so a handle should not be held across a clear.
 */
#include "Runtime/Text/TextRenderingModule.h"

#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Foundation/Strings/UTF16String.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Text/Layout/GUIStyleText.h"
#include "Runtime/Text/Layout/TextMeshGenerator.h"

namespace
{
TextRenderingModule* s_Module = nullptr;

void UnusedTextRenderingCallback() {}

// Fits the cache clear to the signature of the scene callback; the arguments are ignored because
// the whole cache goes, whichever scene was loaded.
void ClearCacheAfterSceneIntegration(int, void*, int)
{
    ClearTextMeshGeneratorCache();
}
} // namespace

void* TextRenderingModule::GetTextMeshGenerator(const UTF16String& text, Object& font, int32_t anchor,
                                                int32_t alignment, bool richText, bool pixelCorrect,
                                                uint32_t color, int32_t fontSize, float wrapWidth,
                                                float tabSize, float lineSpacing, float pixelScale,
                                                int32_t fontStyle)
{
    // The interface takes a plain Object, so the class is checked before the static_cast below,
    // which checks nothing itself. The null returned here is accepted by both cursor methods.
    if (!IsDerivedFrom(font.GetClassID(), TextRendering::Font::kClassID))
        return nullptr;
    TextMeshGenerator::Key key;
    // The key borrows the caller's characters and copies none here, so text has to stay alive
    // until the call below returns.
    key.text = text.GetData();
    key.length = text.GetLength();
    key.font = static_cast<TextRendering::Font*>(&font);
    key.anchor = anchor;
    key.alignment = alignment;
    key.richText = richText;
    key.pixelCorrect = pixelCorrect;
    key.color = color;
    key.fontSize = fontSize;
    key.wrapWidth = wrapWidth;
    key.tabSize = tabSize;
    key.lineSpacing = lineSpacing;
    key.pixelScale = pixelScale;
    key.fontStyle = fontStyle;
    // The leading :: is needed: inside the class the bare name finds this method, which hides the
    // free function.
    return ::GetTextMeshGenerator(key);
}

Vector2f TextRenderingModule::GetCursorPosition(void* generator, const Rectf& rect, int32_t characterIndex)
{
    if (generator == nullptr)
        return Vector2f(0.0f, 0.0f);
    return static_cast<TextMeshGenerator*>(generator)->GetCursorPosition(rect, characterIndex);
}

int32_t TextRenderingModule::GetCursorIndexAtPoint(void* generator, const Rectf& rect, const Vector2f& point)
{
    // Zero is also the index of the first position, so the caller cannot tell a null handle from a
    // real hit there.
    if (generator == nullptr)
        return 0;
    return static_cast<TextMeshGenerator*>(generator)->GetCursorIndexAtPoint(rect, point);
}

void TextRenderingModule::ClearTextMeshGeneratorCache()
{
    ::ClearTextMeshGeneratorCache();
}

int32_t TextRenderingModule::GetCharacterIndexAtWidth(Object& font, const uint16_t* text, int32_t count,
                                                      int32_t fontSize, int32_t fontStyle, float width)
{
    if (!IsDerivedFrom(font.GetClassID(), TextRendering::Font::kClassID))
        return 0;
    return static_cast<TextRendering::Font&>(font).GetCharacterIndexAtWidth(text, count, fontSize, fontStyle,
                                                                            width);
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
    // Null makes a later start allocate a new object, since InitializeTextRenderingModule does so
    // just when the pointer is null.
    s_Module = nullptr;
    SetITextRendering(nullptr);
    RemoveGUIStyleTextHooks();
    ::ClearTextMeshGeneratorCache();
}
