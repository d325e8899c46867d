#pragma once

// What style drawing and measuring need from the rest of the engine: the
// native content of a draw call and the hooks that reach fonts, textures and
// the device. The rendering side installs the hooks; with none installed
// nothing is drawn, textures have no size and no font loads.

#include <cstdint>

#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Strings/UTF16String.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Objects/Transform/RectTransform.h"

// A content converted for drawing: text, tooltip, image (instance ID, 0 none).
struct GUIContentData
{
    UTF16String m_Text;
    UTF16String m_Tooltip;
    int32_t m_Image = 0;
};

// The text layout itself (generators, cursors, characters within a width)
// comes from the text module's interface (GetITextRendering); with no module
// published, no text is laid out, measured or drawn.
struct GUIStyleDrawHooks
{
    // The loaded font of an instance ID (0: the built-in default font); null
    // when it does not resolve.
    Object* (*ResolveFont)(int32_t fontInstanceID) = nullptr;
    // The font's own line spacing and size.
    void (*GetFontMetrics)(Object& font, float& lineSpacing, int32_t& fontSize) = nullptr;
    // The size of a generator's laid-out block.
    Vector2f (*GetTextSize)(void* generator) = nullptr;
    // Draws the text placed in rect through the text clip material.
    void (*DrawText)(void* generator, Object& font, const Rectf& rect, const ColorRGBAf& color) = nullptr;
    // False when the texture is not alive.
    bool (*GetTextureSize)(int32_t textureInstanceID, Vector2f& size) = nullptr;
    // A nine-sliced texture (0: white) through the clip material.
    void (*DrawTexture)(const Rectf& rect, int32_t textureInstanceID, const RectOffset& border,
                        const ColorRGBAf& color) = nullptr;
};
GUIStyleDrawHooks& GetGUIStyleDrawHooks();
