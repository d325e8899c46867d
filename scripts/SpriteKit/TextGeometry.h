#pragma once

// zorpTextGeometry: turns a string into glyph quads of a bitmap font, into
// arrays the caller owns: positions, first and second texture coordinates,
// untinted vertex colours and triangle indices, laid out in lines with
// kerning, letter and line spacing, one of nine anchors and inline style
// codes after a caret (colours, gradient rows). It also measures a string
// without building it. Nothing is allocated per glyph. Main thread only: the
// context and the style state are single static instances.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "scripts/SpriteKit/FontData.h"

#include <string_view>

namespace sprite_kit
{
// The settings of one text mesh.
class zorpTextParams : public zembla::Object
{
    ZEMBLA_CLASS(zorpTextParams, zembla::Object)
public:
    void Ctor();

    int32_t upgraded;
    zembla::Ref<zorpFontData> font;
    zembla::Ref<zembla::String> text;
    OrvexEngine::Color color;
    OrvexEngine::Color color2;
    bool useGradient;
    int32_t gradientIndex;
    // Row (top, middle, bottom) = anchor / 3, column (left, centre, right) = anchor % 3.
    int32_t anchor;
    int32_t sortingOrder;
    Vector3 scale;
    bool kerning;
    int32_t maxChars;
    bool styleCodes;
    bool wrapEnabled;
    int32_t wrapWidth;
    float spacing;
    float lineSpacing;
};

// What every operation of the builder reads.
class zorpTextContext : public zembla::Object
{
    ZEMBLA_CLASS(zorpTextContext, zembla::Object)
public:
    void Ctor();

    zembla::Ref<zorpTextParams> textParams;
    zembla::Ref<zorpFontData> font;
    zembla::Ref<zembla::String> text;
};

class zorpTextGeometry : public zembla::Object
{
    ZEMBLA_CLASS(zorpTextGeometry, zembla::Object)
public:
    using Color32 = OrvexEngine::Color32;

    // Characters taken by the style code of that letter after the caret
    // (the letter and its hex digits); 0 for a letter that starts no code.
    static int32_t StyleCodeLength(char16_t letter);

    static zembla::Ref<zorpTextContext> PrepareContext(zembla::Ref<zorpTextParams> params,
                                                       zembla::Ref<zorpFontData> font,
                                                       zembla::Ref<zembla::String> text);
    static void BufferSizes(zorpTextContext* context, int32_t& vertexCount, int32_t& indexCount);
    // Writes one quad per glyph slot (maxChars slots) at the vertex offset;
    // returns the number of glyphs drawn. uv2s may be null when the font has
    // no gradient texture.
    static int32_t BuildGeometry(const ArrayRef<Vector3>& positions, const ArrayRef<Vector2>& uvs,
                                 const ArrayRef<Vector2>& uv2s, const ArrayRef<Color32>& baseColors,
                                 int32_t vertexOffset, zorpTextContext* context);
    static void BuildIndices(const ArrayRef<int32_t>& indices, int32_t firstIndex, int32_t firstVertex,
                             zorpTextContext* context);
    // (width, height); the height is -(lines) x line advance.
    static Vector2 MeasureText(zembla::Ref<zembla::String> text, zorpTextContext* context);
    static float VerticalOffset(zorpTextContext* context, float height);
    static float HorizontalOffset(zorpTextContext* context, float lineWidth);
    static void ShiftLine(const ArrayRef<Vector3>& positions, int32_t vertexOffset, int32_t firstSlot,
                          int32_t endSlot, float dx);
    // The code after a caret: returns the characters it consumes.
    static int32_t ApplyStyleCode(zembla::Ref<zembla::String> text);
    static int32_t ParseColorCode(zembla::Ref<zembla::String> text, bool twoColors, bool longForm);
    // 0 when the colour was read, 1 (colour untouched) otherwise.
    static int32_t ParseColor(zembla::Ref<zembla::String> text, bool longForm, Color32& color);
    static void SelectGradient(char16_t digit);
    static int32_t HexPairValue(char16_t high, char16_t low);
    static int32_t HexDigitValue(char16_t digit);

    // The same, on the characters of a string without a substring.
    static int32_t ApplyStyleCode(std::u16string_view text);
    static int32_t ParseColorCode(std::u16string_view text, bool twoColors, bool longForm);
    static int32_t ParseColor(std::u16string_view text, bool longForm, Color32& color);
    static Vector2 MeasureText(std::u16string_view text, zorpTextContext* context);

    static zembla::Ref<zorpTextContext> context;
    static ArrayRef<Color32> channelMasks;
    static Color32 colorA;
    static Color32 colorB;
    static float gradientOffset;
    static int32_t gradientCount;
    static Color32 errorColor;

private:
    static float KerningAfter(zorpFontData& font, std::u16string_view text, int32_t i);
};
} // namespace sprite_kit
