#include "Runtime/Text/Layout/GUIStyleText.h"

#include "Runtime/IMGUI/Style/GUIStyleDrawing.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Text/Layout/TextMeshGenerator.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace
{
void* ResolveFont(int32_t instanceID)
{
    if (instanceID == 0)
        return GetBuiltinTextFont();
    Object* object = DereferenceInstanceID(instanceID);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), TextRendering::Font::kClassID))
        return nullptr;
    return static_cast<TextRendering::Font*>(object);
}

void GetFontMetrics(void* font, float& lineSpacing, int32_t& fontSize)
{
    const TextRendering::Font& f = *static_cast<TextRendering::Font*>(font);
    lineSpacing = f.GetLineSpacing();
    fontSize = f.GetFontSize();
}

uint32_t PackColor(const ColorRGBAf& color)
{
    auto channel = [](float v) -> uint32_t
    {
        const float clamped = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        return static_cast<uint32_t>(clamped * 255.0f + 0.5f);
    };
    return channel(color.r) | (channel(color.g) << 8) | (channel(color.b) << 16) | (channel(color.a) << 24);
}

void* GetTextGenerator(void* font, const UTF16String& text, const GUITextSettings& settings)
{
    TextMeshGenerator::Key key;
    key.text = text.GetData();
    key.length = text.GetLength();
    key.font = static_cast<TextRendering::Font*>(font);
    key.anchor = settings.anchor;
    // The column follows the anchor.
    key.alignment = 3;
    key.richText = settings.richText;
    key.pixelCorrect = true;
    key.color = PackColor(settings.color);
    key.fontSize = settings.fontSize;
    key.wrapWidth = settings.wrapWidth;
    key.tabSize = settings.tabSize;
    key.lineSpacing = 1.0f;
    key.pixelScale = settings.pixelScale;
    key.fontStyle = settings.fontStyle;
    return GetTextMeshGenerator(key);
}

TextMeshGenerator& Generator(void* generator) { return *static_cast<TextMeshGenerator*>(generator); }

Vector2f GetTextSize(void* generator)
{
    const Rectf& rect = Generator(generator).GetRect();
    return Vector2f(rect.width, rect.height);
}

Vector2f GetCursorPosition(void* generator, const Rectf& rect, int32_t index)
{
    return Generator(generator).GetCursorPosition(rect, index);
}

int32_t GetCursorIndexAtPoint(void* generator, const Rectf& rect, const Vector2f& point)
{
    return Generator(generator).GetCursorIndexAtPoint(rect, point);
}

int32_t GetCharacterIndexAtWidth(void* generator, float width)
{
    return Generator(generator).GetCharacterIndexAtWidth(width);
}

bool GetTextureSize(int32_t instanceID, Vector2f& size)
{
    Object* object = DereferenceInstanceID(instanceID);
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), Texture::kClassID))
        return false;
    const Texture& texture = *static_cast<Texture*>(object);
    size = Vector2f(static_cast<float>(texture.GetDataWidth()), static_cast<float>(texture.GetDataHeight()));
    return true;
}
} // namespace

void InstallGUIStyleTextHooks()
{
    GUIStyleDrawHooks& hooks = GetGUIStyleDrawHooks();
    hooks.ResolveFont = &ResolveFont;
    hooks.GetFontMetrics = &GetFontMetrics;
    hooks.GetTextGenerator = &GetTextGenerator;
    hooks.GetTextSize = &GetTextSize;
    hooks.GetCursorPosition = &GetCursorPosition;
    hooks.GetCursorIndexAtPoint = &GetCursorIndexAtPoint;
    hooks.GetCharacterIndexAtWidth = &GetCharacterIndexAtWidth;
    hooks.GetTextureSize = &GetTextureSize;
}

void RemoveGUIStyleTextHooks()
{
    GUIStyleDrawHooks& hooks = GetGUIStyleDrawHooks();
    if (hooks.ResolveFont != &ResolveFont)
        return;
    hooks.ResolveFont = nullptr;
    hooks.GetFontMetrics = nullptr;
    hooks.GetTextGenerator = nullptr;
    hooks.GetTextSize = nullptr;
    hooks.GetCursorPosition = nullptr;
    hooks.GetCursorIndexAtPoint = nullptr;
    hooks.GetCharacterIndexAtWidth = nullptr;
    hooks.GetTextureSize = nullptr;
}
