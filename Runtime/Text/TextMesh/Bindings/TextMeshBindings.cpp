// Native side of the scripts' TextMesh: text, font, size, anchor and colour
// through the component's comparing setters.

#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Text/Font/Font.h"
#include "Runtime/Text/TextMesh/TextMesh.h"
#include "managed/OrvexEngine/TextMesh.h"

namespace OrvexEngine
{
namespace
{
using NativeTextMesh = TextRenderingPrivate::TextMesh;

// Finds the native component behind a script object; the bindings below all go through it. The
// script class has the same name as the native one, hence the alias.
NativeTextMesh& Self(TextMesh* self)
{
    return *ScriptingSelfUnwrap<NativeTextMesh>(reinterpret_cast<ScriptingObjectPtr>(self));
}

zembla::String* TextMesh_Get_Custom_PropText(TextMesh* self)
{
    return reinterpret_cast<zembla::String*>(ScriptingStringNew(Self(self).GetText().c_str()));
}

void TextMesh_Set_Custom_PropText(TextMesh* self, zembla::String* text)
{
    NativeTextMesh& native = Self(self);
    // The converted string is a temporary that lives until the end of this statement, so the
    // pointer is good only during the SetText call.
    native.SetText(ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(text)).c_str());
}

Font* TextMesh_Get_Custom_PropFont(TextMesh* self)
{
    return reinterpret_cast<Font*>(ScriptingWrapperFor(Self(self).GetFont()));
}

// A null script font, or one with no native object behind it, sets a null font.
void TextMesh_Set_Custom_PropFont(TextMesh* self, Font* font)
{
    NativeTextMesh& native = Self(self);
    ::Object* object =
        font != nullptr ? ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(font)) : nullptr;
    // The class ID is checked before the cast and must be exactly that of Font; an object of
    // another class sets null.
    native.SetFont(object != nullptr && object->GetClassID() == TextRendering::Font::kClassID
                       ? static_cast<TextRendering::Font*>(object)
                       : nullptr);
}

int32_t TextMesh_Get_Custom_PropFontSize(TextMesh* self)
{
    return Self(self).GetFontSize();
}
void TextMesh_Set_Custom_PropFontSize(TextMesh* self, int32_t size)
{
    Self(self).SetFontSize(size);
}
int32_t TextMesh_Get_Custom_PropAnchor(TextMesh* self)
{
    return Self(self).GetAnchor();
}
void TextMesh_Set_Custom_PropAnchor(TextMesh* self, int32_t anchor)
{
    // The script side sends the enum as a 32-bit integer, which is narrowed here to the 16 bits
    // the setter takes.
    Self(self).SetAnchor(static_cast<int16_t>(anchor));
}

// Writes the colour through the pointer and returns nothing. Bytes become fractions of 255, so 255
// reads as 1.0 and 51 as 0.2.
void TextMesh_CUSTOM_INTERNAL_get_color(TextMesh* self, Color* color)
{
    const ColorRGBA32 value = Self(self).GetColor();
    *color = Color(value.r / 255.0f, value.g / 255.0f, value.b / 255.0f, value.a / 255.0f);
}

// The component takes 8 bits for each channel, so a colour read back later is a multiple of 1/255
// and may differ slightly from the one set.
void TextMesh_CUSTOM_INTERNAL_set_color(TextMesh* self, Color* color)
{
    Self(self).SetColor(ColorRGBA32(ColorRGBA(color->r, color->g, color->b, color->a)));
}
} // namespace

// Ties each script method to its native function by the full signature string, so a renamed method
// or changed parameter type needs the same change here. The template argument is the function's
// type, which is why the font size and the anchor share the integer ones.
void RegisterTextMeshBindings()
{
    RegisterNativeBinding<TextMesh_get_text>("OrvexEngine.TextMesh::get_text()",
                                             &TextMesh_Get_Custom_PropText);
    RegisterNativeBinding<TextMesh_set_text>("OrvexEngine.TextMesh::set_text(System.String)",
                                             &TextMesh_Set_Custom_PropText);
    RegisterNativeBinding<TextMesh_get_font>("OrvexEngine.TextMesh::get_font()",
                                             &TextMesh_Get_Custom_PropFont);
    RegisterNativeBinding<TextMesh_set_font>("OrvexEngine.TextMesh::set_font(OrvexEngine.Font)",
                                             &TextMesh_Set_Custom_PropFont);
    RegisterNativeBinding<TextMesh_GetInt>("OrvexEngine.TextMesh::get_fontSize()",
                                           &TextMesh_Get_Custom_PropFontSize);
    RegisterNativeBinding<TextMesh_SetInt>("OrvexEngine.TextMesh::set_fontSize(System.Int32)",
                                           &TextMesh_Set_Custom_PropFontSize);
    RegisterNativeBinding<TextMesh_GetInt>("OrvexEngine.TextMesh::get_anchor()",
                                           &TextMesh_Get_Custom_PropAnchor);
    // The signature names the enum, while the native function receives it as a plain integer.
    RegisterNativeBinding<TextMesh_SetInt>("OrvexEngine.TextMesh::set_anchor(OrvexEngine.TextAnchor)",
                                           &TextMesh_Set_Custom_PropAnchor);
    RegisterNativeBinding<TextMesh_ColorByRef>("OrvexEngine.TextMesh::INTERNAL_get_color(OrvexEngine.Color&)",
                                               &TextMesh_CUSTOM_INTERNAL_get_color);
    RegisterNativeBinding<TextMesh_ColorByRef>("OrvexEngine.TextMesh::INTERNAL_set_color(OrvexEngine.Color&)",
                                               &TextMesh_CUSTOM_INTERNAL_set_color);
}

ORVEX_NATIVE_BINDING_UNIT(TextMeshBindings);
} // namespace OrvexEngine
