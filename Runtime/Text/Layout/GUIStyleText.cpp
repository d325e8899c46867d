/*
 * Answers the style drawing's questions about fonts, laid-out text and textures by putting four
 * local functions into the one hook table that GetGUIStyleDrawHooks returns. A font ID goes
 * through ResolveFont first, and its result is what GetFontMetrics expects. Installing and
 * removing write the same four fields and touch no others.
 */
#include "Runtime/Text/Layout/GUIStyleText.h"

#include "Runtime/IMGUI/Style/GUIStyleDrawing.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Text/Layout/TextMeshGenerator.h"
#include "Runtime/Textures/Texture/Texture.h"

namespace
{
Object* ResolveFont(int32_t instanceID)
{
    if (instanceID == 0)
        return static_cast<TextRendering::Font*>(GetBuiltinTextFont());
    Object* object = DereferenceInstanceID(instanceID);
    // An ID with no object behind it and one of another class both give null; classes derived from
    // Font pass.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), TextRendering::Font::kClassID))
        return nullptr;
    return static_cast<TextRendering::Font*>(object);
}

void GetFontMetrics(Object& font, float& lineSpacing, int32_t& fontSize)
{
    // The cast is unchecked, so `font` has to be an object that ResolveFont would return.
    const TextRendering::Font& f = static_cast<TextRendering::Font&>(font);
    lineSpacing = f.GetLineSpacing();
    fontSize = f.GetFontSize();
}

Vector2f GetTextSize(void* generator)
{
    const Rectf& rect = static_cast<TextMeshGenerator*>(generator)->GetRect();
    return Vector2f(rect.width, rect.height);
}

bool GetTextureSize(int32_t instanceID, Vector2f& size)
{
    Object* object = DereferenceInstanceID(instanceID);
    // On failure `size` keeps the caller's value.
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
    hooks.GetTextSize = &GetTextSize;
    hooks.GetTextureSize = &GetTextureSize;
}

void RemoveGUIStyleTextHooks()
{
    GUIStyleDrawHooks& hooks = GetGUIStyleDrawHooks();
    // ResolveFont stands for all four hooks: if another function has replaced it, the whole table
    // is left alone.
    if (hooks.ResolveFont != &ResolveFont)
        return;
    hooks.ResolveFont = nullptr;
    hooks.GetFontMetrics = nullptr;
    hooks.GetTextSize = nullptr;
    hooks.GetTextureSize = nullptr;
}
