#pragma once

// TextMesh: the scripts' handle on the core's 3D text component, and Font,
// the handle on a font asset. A script sets the text, its font, size, anchor
// and colour; the core rebuilds the text's mesh only when a value changes.

#include <cstdint>

#include "Platform/Zembla/corlib/Delegate.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Object.h"

namespace OrvexEngine
{
// Where the text hangs from its position: rows upper, middle, lower; columns
// left, centre, right. The values are the core's.
enum class TextAnchor : int32_t
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
ZEMBLA_ENUM(TextAnchor);

class Font;
class Material;
ORVEX_NATIVE_BINDING(Font_get_material, Material* (*)(Font*));
ORVEX_NATIVE_BINDING(Font_BoolGetter, bool (*)(Font*));
ORVEX_NATIVE_BINDING(Font_IntGetter, int32_t (*)(Font*));
ORVEX_NATIVE_BINDING(Font_HasCharacter, bool (*)(Font*, uint16_t));

// The handlers of the font-texture-rebuilt event: they take the font.
class FontTextureRebuilt final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(FontTextureRebuilt, zembla::MulticastDelegate)
public:
    void Invoke(zembla::Ref<Font> font)
    {
        void* arguments[] = {zembla::DelegateArgument(font)};
        InvokeWithArguments(arguments);
    }
};

// A font's own notification after its texture was rebuilt: no arguments.
class FontRebuildCallback final : public zembla::MulticastDelegate
{
    ZEMBLA_CLASS(FontRebuildCallback, zembla::MulticastDelegate)
public:
    void Invoke() { InvokeWithArguments(nullptr); }
};

// A font asset: its material, size, dynamic flag and character test, and the
// event the core raises after it rebuilt a dynamic font's glyph texture.
class Font : public Object
{
    ZEMBLA_CLASS(Font, Object)
public:
    zembla::Ref<Material> get_material();
    bool get_dynamic();
    // The font's own size setting.
    int32_t get_fontSize();
    bool HasCharacter(uint16_t c);

    static void add_textureRebuilt(zembla::Ref<FontTextureRebuilt> handler);
    static void remove_textureRebuilt(zembla::Ref<FontTextureRebuilt> handler);
    // Called by the core, by name, after it rebuilt the font's texture.
    static void InvokeTextureRebuilt_Internal(zembla::Ref<Font> font);

    static zembla::Ref<FontTextureRebuilt> textureRebuilt;

    // Called after the event's handlers, when set.
    zembla::Ref<FontRebuildCallback> m_RebuildCallback;
};

class TextMesh;
ORVEX_NATIVE_BINDING(TextMesh_get_text, zembla::String* (*)(TextMesh*));
ORVEX_NATIVE_BINDING(TextMesh_set_text, void (*)(TextMesh*, zembla::String*));
ORVEX_NATIVE_BINDING(TextMesh_get_font, Font* (*)(TextMesh*));
ORVEX_NATIVE_BINDING(TextMesh_set_font, void (*)(TextMesh*, Font*));
ORVEX_NATIVE_BINDING(TextMesh_GetInt, int32_t (*)(TextMesh*));
ORVEX_NATIVE_BINDING(TextMesh_SetInt, void (*)(TextMesh*, int32_t));
ORVEX_NATIVE_BINDING(TextMesh_ColorByRef, void (*)(TextMesh*, Color*));

class TextMesh : public Component
{
    ZEMBLA_CLASS(TextMesh, Component)
public:
    zembla::String* get_text();
    void set_text(zembla::String* text);
    // The font set, or the built-in one when none is.
    Font* get_font();
    void set_font(Font* font);
    int32_t get_fontSize();
    void set_fontSize(int32_t size);
    TextAnchor get_anchor();
    void set_anchor(TextAnchor anchor);
    // Kept with 8 bits a channel.
    Color get_color();
    void set_color(Color color);
    void INTERNAL_get_color(Color* value);
    void INTERNAL_set_color(Color* value);
};
} // namespace OrvexEngine
