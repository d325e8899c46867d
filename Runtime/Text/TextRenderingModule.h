#pragma once

#include "Runtime/Objects/Modules/ModuleInterfaces.h"

// The text module as the core sees it: the text mesh generator cache and the
// character queries behind TextRendering::ITextRendering. A generator handle
// is a TextMeshGenerator*; positions are relative to the laid-out block's
// placement in an empty rectangle.
class TextRenderingModule final : public TextRendering::ITextRendering
{
public:
    void* GetTextMeshGenerator(Object& font, const char* text, int fontSize, int fontStyle) override;
    void GetCursorPosition(void* generator, int characterIndex, float position[2]) override;
    int GetCursorIndexAtPosition(void* generator, const float position[2]) override;
    void ClearTextMeshGeneratorCache() override;
    int GetCharacterIndexAtWidth(void* generator, float width) override;
};

// Called once from the module registration list: start and stop go into the
// core's module callback lists.
void RegisterTextRenderingModule();
// Publishes the module and hooks the cache's sweep and clears into the
// player loop, the scene loading and the graphics device.
void InitializeTextRenderingModule();
// Withdraws the module and empties the generator cache.
void CleanupTextRenderingModule();
