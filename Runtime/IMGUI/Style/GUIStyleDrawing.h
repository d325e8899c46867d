#pragma once

// What style drawing and measuring need from the rest of the engine: the
// native content of a draw call and the hooks that reach fonts, text layout,
// textures and the device. The rendering side installs the hooks; with none
// installed nothing is drawn, textures have no size and no font loads.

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

// How a style lays its text out.
struct GUITextSettings
{
    int32_t anchor = 0;
    bool richText = true;
    ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float wrapWidth = 0.0f;
    float tabSize = 16.0f;
    float pixelScale = 1.0f;
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
};

struct GUIStyleDrawHooks
{
    // The loaded font of an instance ID (0: the built-in default font); null
    // when it does not resolve.
    void* (*ResolveFont)(int32_t fontInstanceID) = nullptr;
    // The font's own line spacing and size.
    void (*GetFontMetrics)(void* font, float& lineSpacing, int32_t& fontSize) = nullptr;
    // The laid-out text (cached by the text side); null when it cannot be made.
    void* (*GetTextGenerator)(void* font, const UTF16String& text, const GUITextSettings& settings) = nullptr;
    // The laid-out block's size.
    Vector2f (*GetTextSize)(void* generator) = nullptr;
    Vector2f (*GetCursorPosition)(void* generator, const Rectf& rect, int32_t index) = nullptr;
    int32_t (*GetCursorIndexAtPoint)(void* generator, const Rectf& rect, const Vector2f& point) = nullptr;
    int32_t (*GetCharacterIndexAtWidth)(void* generator, float width) = nullptr;
    // Draws the text placed in rect through the text clip material.
    void (*DrawText)(void* generator, void* font, const Rectf& rect, const ColorRGBAf& color) = nullptr;
    // False when the texture is not alive.
    bool (*GetTextureSize)(int32_t textureInstanceID, Vector2f& size) = nullptr;
    // A nine-sliced texture (0: white) through the clip material.
    void (*DrawTexture)(const Rectf& rect, int32_t textureInstanceID, const RectOffset& border,
                        const ColorRGBAf& color) = nullptr;
};
GUIStyleDrawHooks& GetGUIStyleDrawHooks();
