/*
 * BuildGeometry walks the text once with a pen position, turning characters into quads of four
 * vertices and carets into changes of the static colour and gradient state. MeasureText makes a
 * similar walk without writing, and its size gives the offsets that place the text at its anchor.
 * Both read the one shared context, so a caller fills it with PrepareContext and finishes with it
 * before anyone prepares it again. The number of quads follows from maxChars alone: slots the text
 * does not reach become empty quads, which lets BuildIndices work without looking at the text.
 */
#include "scripts/SpriteKit/TextGeometry.h"

#include <algorithm>
#include <cmath>

namespace sprite_kit
{
using OrvexEngine::Color32;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr char16_t kCaret = u'^';
constexpr char16_t kNewline = u'\n';
const Color32 kWhite(255, 255, 255, 255);

// value x step rounded down to the grid of that step; no grid without a step.
float SnapDown(float value, float step)
{
    // A step of zero would divide by zero below, so the value is passed through unsnapped.
    if (step == 0.0f)
        return value;
    // floor goes toward minus infinity, so negative offsets also move down: -3.2 with a step of
    // 0.5 gives floor(-6.4) = -7 and thus -3.5.
    return step * std::floor(value / step);
}

// The rest of the text from start on, empty when start is at or past the end; a caret as the last
// character asks for exactly that, and no caller has to check first.
std::u16string_view After(std::u16string_view text, size_t start)
{
    return start >= text.size() ? std::u16string_view() : text.substr(start);
}
} // namespace

Ref<zorpTextContext> zorpTextGeometry::context;
ArrayRef<Color32> zorpTextGeometry::channelMasks;
Color32 zorpTextGeometry::colorA(255, 255, 255, 255);
Color32 zorpTextGeometry::colorB(255, 255, 255, 255);
float zorpTextGeometry::gradientOffset = 0.0f;
int32_t zorpTextGeometry::gradientCount = 1;
Color32 zorpTextGeometry::errorColor(255, 0, 255, 255);

void zorpTextParams::Ctor()
{
    text = String::Empty();
    color = OrvexEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    color2 = OrvexEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    anchor = 6;
    scale = Vector3(1.0f, 1.0f, 1.0f);
    maxChars = 16;
}

void zorpTextContext::Ctor()
{
    text = String::Empty();
}

// Each length is the letter plus its digits: c is 1 + 4, C is 1 + 8, g is 1 + 2 x 4 and G is 1 + 2
// x 8. These must agree with what ApplyStyleCode returns for the same letters, because measuring
// and wrapping skip codes by this table while drawing skips them by parsing.
int32_t zorpTextGeometry::StyleCodeLength(char16_t letter)
{
    switch (letter)
    {
    case u'c':
        return 5;
    case u'C':
    case u'g':
        return 9;
    case u'G':
        return 17;
    default:
        return 0;
    }
}

// Refills and returns the same object on each call, so a context obtained earlier changes under
// its holder. The static reference keeps it alive, which is why callers may go on with a raw
// pointer.
Ref<zorpTextContext> zorpTextGeometry::PrepareContext(Ref<zorpTextParams> params, Ref<zorpFontData> font,
                                                      Ref<String> text)
{
    if (context == nullptr)
        context = zembla::New<zorpTextContext>();
    context->textParams = params;
    context->font = font;
    context->text = text;
    return context;
}

// Sizes follow maxChars and not the text: 16 slots give 64 vertices and 96 indices. A new text
// therefore fits the old arrays, while a new maxChars needs new ones.
void zorpTextGeometry::BufferSizes(zorpTextContext* ctx, int32_t& vertexCount, int32_t& indexCount)
{
    const int32_t slots = ctx->textParams->maxChars;
    vertexCount = slots * 4;
    indexCount = slots * 6;
}

// Extra pen movement between character i and the next one, unscaled. The pairs are searched in
// order and the first match wins; the last character has no successor and gets 0.
float zorpTextGeometry::KerningAfter(zorpFontData& font, std::u16string_view text, int32_t i)
{
    if (static_cast<size_t>(i) + 1 >= text.size())
        return 0.0f;
    const int32_t first = text[static_cast<size_t>(i)];
    const int32_t second = text[static_cast<size_t>(i) + 1];
    for (Ref<zorpKerningPair>& pair : *font.kerningPairs)
        if (pair->first == first && pair->second == second)
            return pair->amount;
    return 0.0f;
}

// All arrays must reach vertexOffset + 4 x maxChars. Lines are first laid out from x = 0 and moved
// sideways once their width is known, so positions are final only after the ShiftLine call for
// their line.
int32_t zorpTextGeometry::BuildGeometry(const ArrayRef<Vector3>& positions, const ArrayRef<Vector2>& uvs,
                                        const ArrayRef<Vector2>& uv2s, const ArrayRef<Color32>& baseColors,
                                        int32_t vertexOffset, zorpTextContext* ctx)
{
    zorpTextParams& params = *ctx->textParams;
    zorpFontData& font = *ctx->font;
    const std::u16string_view text = ctx->text->View();

    // The style state is static and still holds what the previous text's codes left; without this
    // reset one text would colour the next.
    colorA = kWhite;
    colorB = kWhite;
    // Row 2 of 8 starts at offset 0.25. A font without gradient steps divides by 1 instead of 0.
    gradientOffset =
        static_cast<float>(params.gradientIndex) / static_cast<float>(std::max(1, font.gradientSteps));
    gradientCount = font.gradientSteps;
    if (channelMasks == nullptr)
    {
        // The masks are indexed by the glyph's channel and made on the first build: 0 selects
        // blue, 1 green, 2 red and 3 alpha.
        channelMasks = zembla::Array<Color32>::New(4);
        (*channelMasks)[0] = Color32(0, 0, 255, 0);
        (*channelMasks)[1] = Color32(0, 255, 0, 0);
        (*channelMasks)[2] = Color32(255, 0, 0, 0);
        (*channelMasks)[3] = Color32(0, 0, 0, 255);
    }

    const float sx = params.scale.x;
    const float sy = params.scale.y;
    const float lineStep = (font.lineAdvance + params.lineSpacing) * sy;
    // Height of the first baseline. It needs the height of the whole text, so the text is measured
    // before the first glyph is placed.
    const float y0 = VerticalOffset(ctx, MeasureText(text, ctx).y);
    const bool gradient = font.hasGradientTexture;
    const int32_t textLength = static_cast<int32_t>(text.size());

    // drawn counts quads, not characters, since newlines and style codes take no slot. lineStart
    // is the slot at which the current line began.
    int32_t drawn = 0;
    int32_t lineStart = 0;
    float penX = 0.0f;
    float penY = 0.0f;
    for (int32_t i = 0; i < textLength && drawn < params.maxChars; ++i)
    {
        const char16_t c = text[static_cast<size_t>(i)];
        int32_t substituted = 0;
        zorpGlyph* glyph = font.LookupGlyph(c, substituted);
        // Apart from the caret, control characters are recognised by what the lookup reports in
        // substituted, not by the character itself.
        const int32_t control = c == kCaret ? kCaret : substituted;
        if (control == kNewline)
        {
            // A line without quads has nothing to shift, but it still moves the pen down one step.
            if (drawn != lineStart)
                ShiftLine(positions, vertexOffset, lineStart, drawn, HorizontalOffset(ctx, penX));
            penY -= lineStep;
            penX = 0.0f;
            lineStart = drawn;
            continue;
        }
        if (control == kCaret && params.styleCodes)
        {
            if (i + 1 < textLength && text[static_cast<size_t>(i) + 1] == kCaret)
            {
                ++i; // an escaped caret: the second one is drawn
                glyph = font.LookupGlyph(kCaret);
            }
            else
            {
                // The loop's own increment steps over the caret: for "^cf00fA" the code returns 5,
                // i goes from 0 to 5 and the next turn reads the A at index 6.
                i += ApplyStyleCode(After(text, static_cast<size_t>(i) + 1));
                continue;
            }
        }

        const int32_t v = vertexOffset + 4 * drawn;
        // Corners are relative to the pen and scaled here, while penX already holds scaled
        // advances.
        const float left = penX + glyph->corner0.x * sx;
        const float right = penX + glyph->corner1.x * sx;
        const float bottom = y0 + penY + glyph->corner0.y * sy;
        const float top = y0 + penY + glyph->corner1.y * sy;
        (*positions)[v + 0] = Vector3(left, bottom, 0.0f);
        (*positions)[v + 1] = Vector3(right, bottom, 0.0f);
        (*positions)[v + 2] = Vector3(left, top, 0.0f);
        (*positions)[v + 3] = Vector3(right, top, 0.0f);
        const Vector3 uv0 = glyph->uv0;
        const Vector3 uv1 = glyph->uv1;
        // For a rotated glyph the texture axes are swapped: going right across the quad changes
        // the texture's y, going up changes its x.
        if (glyph->uvRotated)
        {
            (*uvs)[v + 0] = Vector2(uv1.x, uv1.y);
            (*uvs)[v + 1] = Vector2(uv1.x, uv0.y);
            (*uvs)[v + 2] = Vector2(uv0.x, uv1.y);
            (*uvs)[v + 3] = Vector2(uv0.x, uv0.y);
        }
        else
        {
            (*uvs)[v + 0] = Vector2(uv0.x, uv0.y);
            (*uvs)[v + 1] = Vector2(uv1.x, uv0.y);
            (*uvs)[v + 2] = Vector2(uv0.x, uv1.y);
            (*uvs)[v + 3] = Vector2(uv1.x, uv1.y);
        }
        // uv2s is touched only under this flag, because a caller may pass null for a font without
        // a gradient texture.
        if (gradient)
        {
            for (int32_t k = 0; k < 4; ++k)
            {
                const Vector2 g = (*glyph->gradientUVs)[k];
                (*uv2s)[v + k] = Vector2(g.x + gradientOffset, g.y);
            }
        }
        // In a channel-packed font the vertex colour selects the texture channel, so it cannot
        // carry a text colour as well; colour codes are still consumed but leave no trace in the
        // vertices.
        if (font.channelPacked)
        {
            const Color32 mask = (*channelMasks)[glyph->channel];
            for (int32_t k = 0; k < 4; ++k)
                (*baseColors)[v + k] = mask;
        }
        else
        {
            (*baseColors)[v + 0] = colorA;
            (*baseColors)[v + 1] = colorA;
            (*baseColors)[v + 2] = colorB;
            (*baseColors)[v + 3] = colorB;
        }
        // The pen moves by the full advance plus letter spacing, also after the last glyph of a
        // line, and MeasureText counts it the same way, so both agree on the line width.
        penX += (glyph->advance + params.spacing) * sx;
        if (params.kerning)
            penX += KerningAfter(font, text, i) * sx;
        ++drawn;
    }
    // The last line has no newline after it that would have shifted it.
    if (drawn != lineStart)
        ShiftLine(positions, vertexOffset, lineStart, drawn, HorizontalOffset(ctx, penX));

    // Unused slots collapse to a point, so the triangles BuildIndices makes for them cover no
    // area. This also wipes the glyphs of a longer text built earlier into the same arrays.
    const Color32 clear(0, 0, 0, 0);
    for (int32_t slot = drawn; slot < params.maxChars; ++slot)
    {
        const int32_t v = vertexOffset + 4 * slot;
        for (int32_t k = 0; k < 4; ++k)
        {
            (*positions)[v + k] = Vector3(0.0f, 0.0f, 0.0f);
            (*uvs)[v + k] = Vector2(0.0f, 0.0f);
            if (gradient)
                (*uv2s)[v + k] = Vector2(0.0f, 0.0f);
            if (font.channelPacked)
                (*baseColors)[v + k] = clear;
            else
                (*baseColors)[v + k] = k < 2 ? colorA : colorB;
        }
    }
    return drawn;
}

// Two triangles for each slot, used or not. With firstVertex 0, slot 1 gives 4, 5, 7 and 6, 4, 7.
// firstVertex must equal the vertexOffset given to BuildGeometry.
void zorpTextGeometry::BuildIndices(const ArrayRef<int32_t>& indices, int32_t firstIndex, int32_t firstVertex,
                                    zorpTextContext* ctx)
{
    const int32_t slots = ctx->textParams->maxChars;
    for (int32_t k = 0; k < slots; ++k)
    {
        const int32_t b = firstIndex + 6 * k;
        const int32_t c = firstVertex + 4 * k;
        (*indices)[b + 0] = c;
        (*indices)[b + 1] = c + 1;
        (*indices)[b + 2] = c + 3;
        (*indices)[b + 3] = c + 2;
        (*indices)[b + 4] = c;
        (*indices)[b + 5] = c + 3;
    }
}

Vector2 zorpTextGeometry::MeasureText(Ref<String> text, zorpTextContext* ctx)
{
    return MeasureText(text->View(), ctx);
}

// The height comes out negative, as lines run downward: two lines with a step of 10 give -20. The
// walk stops after maxChars glyphs, as the drawing does, so text beyond the limit does not move
// the anchor.
Vector2 zorpTextGeometry::MeasureText(std::u16string_view text, zorpTextContext* ctx)
{
    zorpTextParams& params = *ctx->textParams;
    zorpFontData& font = *ctx->font;
    const float sx = params.scale.x;
    const float lineStep = (font.lineAdvance + params.lineSpacing) * params.scale.y;
    // Empty text still counts as one line high.
    if (text.empty())
        return Vector2(0.0f, -lineStep);
    const int32_t length = static_cast<int32_t>(text.size());
    float lineWidth = 0.0f;
    float maxWidth = 0.0f;
    float y = 0.0f;
    int32_t counted = 0;
    for (int32_t i = 0; i < length && counted < params.maxChars; ++i)
    {
        char16_t c = text[static_cast<size_t>(i)];
        if (c == kNewline)
        {
            maxWidth = std::max(lineWidth, maxWidth);
            y -= lineStep;
            lineWidth = 0.0f;
            continue;
        }
        if (c == kCaret && params.styleCodes && i + 1 < length)
        {
            const char16_t next = text[static_cast<size_t>(i) + 1];
            if (next == kCaret)
                ++i; // measured once, as the glyph it draws
            else
            {
                i += StyleCodeLength(next);
                continue;
            }
        }
        zorpGlyph* glyph = font.LookupGlyph(c);
        lineWidth += (glyph->advance + params.spacing) * sx;
        if (params.kerning)
            lineWidth += KerningAfter(font, text, i) * sx;
        ++counted;
    }
    // The last line has not been compared with the maximum yet, and y has counted newlines, one
    // fewer than the lines.
    return Vector2(std::max(lineWidth, maxWidth), y - lineStep);
}

// Gives the y of the first baseline from the negative height of MeasureText. With two lines of
// step 10 (height -20), the middle row gives 10 - 10 = 0 and baselines 0 and -10; row 6 to 8 gives
// 20 - 10 = 10 and baselines 10 and 0.
float zorpTextGeometry::VerticalOffset(zorpTextContext* ctx, float height)
{
    zorpTextParams& params = *ctx->textParams;
    zorpFontData& font = *ctx->font;
    const float sy = params.scale.y;
    const float lineStep = (font.lineAdvance + params.lineSpacing) * sy;
    switch (params.anchor)
    {
    case 3:
    case 4:
    case 5:
    {
        const float y = -0.5f * height - lineStep;
        // Half a height can fall between texels; newer font data has it snapped down to the scaled
        // texel grid.
        return font.dataVersion >= 2 ? SnapDown(y, sy * font.unitsPerTexel.y) : y;
    }
    case 6:
    case 7:
    case 8:
        return -height - lineStep;
    // Anchors 0 to 2, and any value outside 0 to 8, place the first baseline one step below the
    // origin.
    default:
        return -lineStep;
    }
}

float zorpTextGeometry::HorizontalOffset(zorpTextContext* ctx, float lineWidth)
{
    zorpTextParams& params = *ctx->textParams;
    zorpFontData& font = *ctx->font;
    // The remainder of a negative number is negative in C++, so negative anchors are sent to the
    // left column explicitly.
    const int32_t column = params.anchor < 0 ? 0 : params.anchor % 3;
    if (column == 1)
    {
        const float x = -0.5f * lineWidth;
        return font.dataVersion >= 2 ? SnapDown(x, font.unitsPerTexel.x * params.scale.x) : x;
    }
    if (column == 2)
        return -lineWidth;
    return 0.0f;
}

// Moves the quads of slots firstSlot up to but not including endSlot.
void zorpTextGeometry::ShiftLine(const ArrayRef<Vector3>& positions, int32_t vertexOffset, int32_t firstSlot,
                                 int32_t endSlot, float dx)
{
    for (int32_t v = vertexOffset + 4 * firstSlot; v < vertexOffset + 4 * endSlot; ++v)
        (*positions)[v].x += dx;
}

int32_t zorpTextGeometry::ApplyStyleCode(Ref<String> text)
{
    return ApplyStyleCode(text->View());
}

// Changes the static colours or gradient offset for the glyphs that follow, and returns how many
// characters after the caret the caller must skip.
int32_t zorpTextGeometry::ApplyStyleCode(std::u16string_view text)
{
    if (text.empty())
        return 0;
    const char16_t letter = text[0];
    const std::u16string_view digits = text.substr(1);
    switch (letter)
    {
    case u'c':
        return 1 + ParseColorCode(digits, false, false);
    case u'C':
        return 1 + ParseColorCode(digits, false, true);
    case u'g':
        return 1 + ParseColorCode(digits, true, false);
    case u'G':
        return 1 + ParseColorCode(digits, true, true);
    default:
        break;
    }
    if (letter >= u'0' && letter <= u'9')
    {
        SelectGradient(letter);
        return 1;
    }
    // An unknown letter consumes nothing: the caret disappears and the letter is drawn as ordinary
    // text.
    return 0;
}

int32_t zorpTextGeometry::ParseColorCode(Ref<String> text, bool twoColors, bool longForm)
{
    return ParseColorCode(text->View(), twoColors, longForm);
}

int32_t zorpTextGeometry::ParseColorCode(std::u16string_view text, bool twoColors, bool longForm)
{
    const size_t one = longForm ? 8 : 4;
    const size_t needed = one * (twoColors ? 2 : 1);
    // Checked before any parsing, so the substr for the second colour cannot start past the end.
    bool failed = text.size() < needed;
    if (!failed)
    {
        failed = ParseColor(text, longForm, colorA) != 0;
        // The second colour is parsed even if the first failed, and the first failure is kept.
        // With one colour, both vertex pairs of a quad get it.
        if (twoColors)
            failed = ParseColor(text.substr(one), longForm, colorB) != 0 || failed;
        else
            colorB = colorA;
    }
    // A bad code shows up in the error colour instead of being ignored.
    if (failed)
    {
        colorA = errorColor;
        colorB = errorColor;
    }
    // The full length is returned on failure too, so broken digits are not drawn. It can exceed
    // what is left of the text, which simply ends the caller's loop.
    return static_cast<int32_t>(needed);
}

int32_t zorpTextGeometry::ParseColor(Ref<String> text, bool longForm, Color32& color)
{
    return ParseColor(text->View(), longForm, color);
}

int32_t zorpTextGeometry::ParseColor(std::u16string_view text, bool longForm, Color32& color)
{
    // Channels are collected here first, so a bad digit halfway leaves the colour as it was.
    int32_t channels[4];
    if (text.size() < (longForm ? 8u : 4u))
        return 1;
    for (size_t k = 0; k < 4; ++k)
    {
        channels[k] = longForm ? HexPairValue(text[2 * k], text[2 * k + 1]) : HexDigitValue(text[k]);
        if (channels[k] < 0)
            return 1;
    }
    color = Color32(static_cast<uint8_t>(channels[0]), static_cast<uint8_t>(channels[1]),
                    static_cast<uint8_t>(channels[2]), static_cast<uint8_t>(channels[3]));
    return 0;
}

// The digit must be 0 to 9, which ApplyStyleCode has checked: digit 3 with 8 rows gives 0.375.
void zorpTextGeometry::SelectGradient(char16_t digit)
{
    const int32_t rows = gradientCount > 0 ? gradientCount : 1;
    gradientOffset = static_cast<float>(digit - u'0') / static_cast<float>(rows);
}

namespace
{
int32_t HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
} // namespace

int32_t zorpTextGeometry::HexPairValue(char16_t high, char16_t low)
{
    const int32_t a = HexValue(high);
    const int32_t b = HexValue(low);
    // Either digit being invalid makes the pair invalid; 7f gives 7 x 16 + 15 = 127.
    return a < 0 || b < 0 ? -1 : a * 16 + b;
}

int32_t zorpTextGeometry::HexDigitValue(char16_t digit)
{
    const int32_t a = HexValue(digit);
    // Times 17 repeats the digit, so f becomes ff = 255 and 8 becomes 88 = 136, and the short form
    // spans the full range.
    return a < 0 ? -1 : a * 17;
}

// ---- metadata ----

void ZemblaDescribe(zembla::ClassBuilder<zorpTextParams>& c)
{
    using P = zorpTextParams;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    c.Name("", "zorpTextParams")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, P, upgraded, kPublic);
    ZEMBLA_FIELD(c, P, font, kPublic);
    ZEMBLA_FIELD(c, P, text, kPublic);
    ZEMBLA_FIELD(c, P, color, kPublic);
    ZEMBLA_FIELD(c, P, color2, kPublic);
    ZEMBLA_FIELD(c, P, useGradient, kPublic);
    ZEMBLA_FIELD(c, P, gradientIndex, kPublic);
    ZEMBLA_FIELD(c, P, anchor, kPublic);
    ZEMBLA_FIELD(c, P, sortingOrder, kPublic);
    ZEMBLA_FIELD(c, P, scale, kPublic);
    ZEMBLA_FIELD(c, P, kerning, kPublic);
    ZEMBLA_FIELD(c, P, maxChars, kPublic);
    ZEMBLA_FIELD(c, P, styleCodes, kPublic);
    ZEMBLA_FIELD(c, P, wrapEnabled, kPublic);
    ZEMBLA_FIELD(c, P, wrapWidth, kPublic);
    ZEMBLA_FIELD(c, P, spacing, kPublic);
    ZEMBLA_FIELD(c, P, lineSpacing, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpTextContext>& c)
{
    using X = zorpTextContext;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    c.Name("", "zorpTextContext").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, X, textParams, kPublic);
    ZEMBLA_FIELD(c, X, font, kPublic);
    ZEMBLA_FIELD(c, X, text, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpTextGeometry>& c)
{
    using G = zorpTextGeometry;
    constexpr uint32_t kStatic = zembla::kFieldAttrPublic;
    // Abstract and sealed together are how .NET metadata marks a static class.
    c.Name("", "zorpTextGeometry")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract | zembla::kTypeAttrSealed);
    c.StaticField("context", &G::context, kStatic);
    c.StaticField("channelMasks", &G::channelMasks, kStatic);
    c.StaticField("colorA", &G::colorA, kStatic);
    c.StaticField("colorB", &G::colorB, kStatic);
    c.StaticField("gradientOffset", &G::gradientOffset, kStatic);
    c.StaticField("gradientCount", &G::gradientCount, kStatic);
    c.StaticField("errorColor", &G::errorColor, kStatic);
}

ZEMBLA_REGISTER(zorpTextParams);
ZEMBLA_REGISTER(zorpTextContext);
ZEMBLA_REGISTER(zorpTextGeometry);
} // namespace sprite_kit
