/*
 * Implements the TextMesh and Font accessors as calls to native functions looked up by managed
 * signature, and the managed events raised when a font's texture is rebuilt. Colours cross the
 * boundary by pointer, and the anchor crosses as a plain integer. Font keeps one static event
 * shared by all fonts, plus a callback on each instance; InvokeTextureRebuilt_Internal runs the
 * shared one first, then the instance's. The descriptions at the end publish the types, with both
 * delegate types nested in Font.
 */
#include "managed/OrvexEngine/TextMesh.h"

#include "Platform/Zembla/BindingSlot.h"
#include "managed/OrvexEngine/Material.h"

namespace OrvexEngine
{
using zembla::BindingSlot;

zembla::String* TextMesh::get_text()
{
    static constinit BindingSlot<TextMesh_get_text::Function> s_Binding{"OrvexEngine.TextMesh::get_text()"};
    return s_Binding(this);
}

void TextMesh::set_text(zembla::String* text)
{
    static constinit BindingSlot<TextMesh_set_text::Function> s_Binding{
        "OrvexEngine.TextMesh::set_text(System.String)"};
    s_Binding(this, text);
}

Font* TextMesh::get_font()
{
    static constinit BindingSlot<TextMesh_get_font::Function> s_Binding{"OrvexEngine.TextMesh::get_font()"};
    return s_Binding(this);
}

void TextMesh::set_font(Font* font)
{
    static constinit BindingSlot<TextMesh_set_font::Function> s_Binding{
        "OrvexEngine.TextMesh::set_font(OrvexEngine.Font)"};
    s_Binding(this, font);
}

int32_t TextMesh::get_fontSize()
{
    static constinit BindingSlot<TextMesh_GetInt::Function> s_Binding{"OrvexEngine.TextMesh::get_fontSize()"};
    return s_Binding(this);
}

void TextMesh::set_fontSize(int32_t size)
{
    static constinit BindingSlot<TextMesh_SetInt::Function> s_Binding{
        "OrvexEngine.TextMesh::set_fontSize(System.Int32)"};
    s_Binding(this, size);
}

TextAnchor TextMesh::get_anchor()
{
    static constinit BindingSlot<TextMesh_GetInt::Function> s_Binding{"OrvexEngine.TextMesh::get_anchor()"};
    // Anchor and font size share the same integer binding type, so the enum is converted here and
    // in set_anchor. The key of the setter still spells out the enum type, because it names the
    // managed signature.
    return static_cast<TextAnchor>(s_Binding(this));
}

void TextMesh::set_anchor(TextAnchor anchor)
{
    static constinit BindingSlot<TextMesh_SetInt::Function> s_Binding{
        "OrvexEngine.TextMesh::set_anchor(OrvexEngine.TextAnchor)"};
    s_Binding(this, static_cast<int32_t>(anchor));
}

Color TextMesh::get_color()
{
    // Zeroed first, then filled in by the core through the pointer.
    Color value{};
    INTERNAL_get_color(&value);
    return value;
}

void TextMesh::set_color(Color color)
{
    // Points at this function's own copy of the argument, which is valid only until the call
    // returns.
    INTERNAL_set_color(&color);
}

void TextMesh::INTERNAL_get_color(Color* value)
{
    static constinit BindingSlot<TextMesh_ColorByRef::Function> s_Binding{
        "OrvexEngine.TextMesh::INTERNAL_get_color(OrvexEngine.Color&)"};
    s_Binding(this, value);
}

void TextMesh::INTERNAL_set_color(Color* value)
{
    static constinit BindingSlot<TextMesh_ColorByRef::Function> s_Binding{
        "OrvexEngine.TextMesh::INTERNAL_set_color(OrvexEngine.Color&)"};
    s_Binding(this, value);
}

void ZemblaDescribe(zembla::ClassBuilder<TextAnchor>& c)
{
    c.Name("OrvexEngine", "TextAnchor").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}

zembla::Ref<Material> Font::get_material()
{
    static constinit BindingSlot<Font_get_material::Function> s_Binding{"OrvexEngine.Font::get_material()"};
    return zembla::Ref<Material>(s_Binding(this));
}

bool Font::get_dynamic()
{
    static constinit BindingSlot<Font_BoolGetter::Function> s_Binding{"OrvexEngine.Font::get_dynamic()"};
    return s_Binding(this);
}

int32_t Font::get_fontSize()
{
    static constinit BindingSlot<Font_IntGetter::Function> s_Binding{"OrvexEngine.Font::get_fontSize()"};
    return s_Binding(this);
}

// Takes one UTF-16 code unit. A character outside the Basic Multilingual Plane consists of two
// units and cannot be asked about in one call.
bool Font::HasCharacter(uint16_t c)
{
    static constinit BindingSlot<Font_HasCharacter::Function> s_Binding{
        "OrvexEngine.Font::HasCharacter(System.Char)"};
    return s_Binding(this, c);
}

// Null while nobody has subscribed. Being static, it holds on to its handlers until they are
// removed, whichever fonts still exist.
zembla::Ref<FontTextureRebuilt> Font::textureRebuilt;

void Font::add_textureRebuilt(zembla::Ref<FontTextureRebuilt> handler)
{
    // Combine returns a delegate and does not alter the existing one, so the result has to be
    // stored back. It comes typed as the base Delegate and is converted to the event's type first.
    textureRebuilt = zembla::Ref<FontTextureRebuilt>::FromObject(
        zembla::Delegate::Combine(textureRebuilt, handler).AsObject());
}

void Font::remove_textureRebuilt(zembla::Ref<FontTextureRebuilt> handler)
{
    // Removing the last handler leaves null, which is why the event is tested before it is
    // invoked.
    textureRebuilt = zembla::Ref<FontTextureRebuilt>::FromObject(
        zembla::Delegate::Remove(textureRebuilt, handler).AsObject());
}

void Font::InvokeTextureRebuilt_Internal(zembla::Ref<Font> font)
{
    // Read once: a handler may change the event while the others run.
    zembla::Ref<FontTextureRebuilt> handlers = textureRebuilt;
    // Handlers of the shared event run for every font and receive the rebuilt one as their
    // argument, so each has to check whether it is the font it uses.
    if (!handlers.IsNull())
        handlers->Invoke(font);
    // The check comes after the shared event, so with a null font the subscribers are still
    // called, with null, before the exception is raised. It has to come before the field read
    // below.
    if (font.IsNull())
        zembla::RaiseNullReferenceException();
    // Held in a local so that the test and the call use the same delegate. This callback takes no
    // argument, since it belongs to a single font.
    zembla::Ref<FontRebuildCallback> callback = font->m_RebuildCallback;
    if (!callback.IsNull())
        callback->Invoke();
}

void ZemblaDescribe(zembla::ClassBuilder<FontTextureRebuilt>& c)
{
    c.Name("OrvexEngine", "FontTextureRebuilt")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // Makes the delegate a type nested in Font, so its managed name is qualified by Font's.
    c.DeclaringClass<Font>();
    c.Method<&FontTextureRebuilt::Invoke>("Invoke", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(FontTextureRebuilt);

void ZemblaDescribe(zembla::ClassBuilder<FontRebuildCallback>& c)
{
    // The managed name drops the Font prefix that the C++ class carries; as a nested type it is
    // Font's RebuildCallback.
    c.Name("OrvexEngine", "RebuildCallback")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.DeclaringClass<Font>();
    c.Method<&FontRebuildCallback::Invoke>("Invoke", zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(FontRebuildCallback);

void ZemblaDescribe(zembla::ClassBuilder<Font>& c)
{
    using F = Font;
    c.Name("OrvexEngine", "Font")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // A static has no offset within an instance, so it is registered by address, while
    // m_RebuildCallback goes through the instance-field macro. Both are private: outside code
    // subscribes to the event through the add and remove accessors.
    c.StaticField("textureRebuilt", &F::textureRebuilt, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, F, m_RebuildCallback, zembla::kFieldAttrPrivate);
    constexpr auto kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    constexpr auto kStatic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    c.Method<&F::get_material>("get_material", kAccessor);
    c.Method<&F::get_dynamic>("get_dynamic", kAccessor);
    c.Method<&F::get_fontSize>("get_fontSize", kAccessor);
    c.Method<&F::HasCharacter>("HasCharacter", zembla::kMethodAttrPublic);
    c.Method<&F::add_textureRebuilt>("add_textureRebuilt", kStatic | zembla::kMethodAttrSpecialName);
    c.Method<&F::remove_textureRebuilt>("remove_textureRebuilt", kStatic | zembla::kMethodAttrSpecialName);
    // Private in the description although it is called as an ordinary static function in C++;
    // managed code is not meant to see it as part of the public surface.
    c.Method<&F::InvokeTextureRebuilt_Internal>("InvokeTextureRebuilt_Internal",
                                                zembla::kMethodAttrPrivate | zembla::kMethodAttrStatic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextMesh>& c)
{
    using T = TextMesh;
    c.Name("OrvexEngine", "TextMesh")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    constexpr auto kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&T::get_fontSize>("get_fontSize", kAccessor);
    c.Method<&T::set_fontSize>("set_fontSize", kAccessor);
    c.Method<&T::get_anchor>("get_anchor", kAccessor);
    c.Method<&T::set_anchor>("set_anchor", kAccessor);
    c.Method<&T::get_color>("get_color", kAccessor);
    c.Method<&T::set_color>("set_color", kAccessor);
}
ZEMBLA_REGISTER(TextAnchor);
ZEMBLA_REGISTER(Font);
ZEMBLA_REGISTER(TextMesh);
} // namespace OrvexEngine
