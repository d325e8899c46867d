#pragma once

#include "Runtime/Objects/Modules/ModuleInterfaces.h"

// The text module as the core sees it: the text mesh generator cache and the
// character queries behind TextRendering::ITextRendering. A generator handle
// is a TextMeshGenerator*.
class TextRenderingModule final : public TextRendering::ITextRendering
{
public:
    void* GetTextMeshGenerator(const UTF16String& text, Object& font, int32_t anchor, int32_t alignment,
                               bool richText, bool pixelCorrect, uint32_t color, int32_t fontSize,
                               float wrapWidth, float tabSize, float lineSpacing, float pixelScale,
                               int32_t fontStyle) override;
    Vector2f GetCursorPosition(void* generator, const Rectf& rect, int32_t characterIndex) override;
    int32_t GetCursorIndexAtPoint(void* generator, const Rectf& rect, const Vector2f& point) override;
    void ClearTextMeshGeneratorCache() override;
    int32_t GetCharacterIndexAtWidth(Object& font, const uint16_t* text, int32_t count, int32_t fontSize,
                                     int32_t fontStyle, float width) override;
};

// Called once from the module registration list: start and stop go into the
// core's module callback lists.
void RegisterTextRenderingModule();
// Publishes the module and hooks the cache's sweep and clears into the
// player loop, the scene loading and the graphics device.
void InitializeTextRenderingModule();
// Withdraws the module and empties the generator cache.
void CleanupTextRenderingModule();
