/*
 * Describes the layout value records to the runtime, field by field, and formats the two rectangle
 * types as text. Each record has one describing function that gives its name, image, flags and
 * fields, and the registrations at the end make those descriptions known. The two Describe methods
 * share one formatter, so their output cannot drift apart. The layout itself is not computed here;
 * these records only carry its results.
 */
#include "scripts/TextKit/TextKitLayoutRecords.h"

#include <cstdio>

namespace text_kit
{
namespace
{
// Corners (0, -2.5) and (10, 4) give "Min (0.00, -2.50)  Max (10.00, 4.00)". The corners are
// printed as given, without sorting or checking that min lies below max.
zembla::Ref<zembla::String> DescribeCorners(OrvexEngine::Vector2 min, OrvexEngine::Vector2 max)
{
    // Ample for ordinary coordinates. For extremely large floats snprintf cuts the text at 159
    // characters and still terminates it, so the buffer is never overrun.
    char text[160];
    std::snprintf(text, sizeof(text), "Min (%.2f, %.2f)  Max (%.2f, %.2f)", static_cast<double>(min.x),
                  static_cast<double>(min.y), static_cast<double>(max.x), static_cast<double>(max.y));
    return zembla::String::FromUtf8(text);
}

// These constants sit in an unnamed namespace, so equal names in other source files of text_kit do
// not clash with them.
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
constexpr uint32_t kType = zembla::kTypeAttrPublic;
} // namespace

zembla::Ref<zembla::String> TextKitRange2D::Describe() const
{
    return DescribeCorners(min, max);
}

// A separate type from TextKitRange2D with the same layout, so it needs its own method even though
// the result is formed the same way.
zembla::Ref<zembla::String> TextKitMeshRange2D::Describe() const
{
    return DescribeCorners(min, max);
}

// The macro supplies the head of the describing function, including the builder c used in the
// body.
ZEMBLA_ENUM(TextKitElementKind)
{
    c.Name("", "TextKitElementKind").Image("AppScripts").Flags(kType);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitQuadVertex>& c)
{
    using V = TextKitQuadVertex;
    c.Name("", "TextKitQuadVertex").Image("AppScripts").Flags(kType);
    ZEMBLA_FIELD(c, V, position, kPublic);
    ZEMBLA_FIELD(c, V, texCoord0, kPublic);
    ZEMBLA_FIELD(c, V, texCoord1, kPublic);
    ZEMBLA_FIELD(c, V, texCoord2, kPublic);
    ZEMBLA_FIELD(c, V, color, kPublic);
}

// A field added to the record must be added here too, or the runtime's description will not show
// it. The four vertex fields are whole TextKitQuadVertex values held inside the record, not
// references, so copying a record copies its quad.
void ZemblaDescribe(zembla::ClassBuilder<TextKitCharacterRecord>& c)
{
    using R = TextKitCharacterRecord;
    c.Name("", "TextKitCharacterRecord").Image("AppScripts").Flags(kType);
    ZEMBLA_FIELD(c, R, character, kPublic);
    ZEMBLA_FIELD(c, R, sourceIndex, kPublic);
    // Tells sprites from characters. The code alone is not enough: sprite 3 is recorded as 0xE003,
    // which lies in Unicode's private use area and may also be a real character of a font.
    ZEMBLA_FIELD(c, R, kind, kPublic);
    ZEMBLA_FIELD(c, R, textSize, kPublic);
    ZEMBLA_FIELD(c, R, line, kPublic);
    ZEMBLA_FIELD(c, R, page, kPublic);
    ZEMBLA_FIELD(c, R, firstVertex, kPublic);
    ZEMBLA_FIELD(c, R, vertexTopLeft, kPublic);
    ZEMBLA_FIELD(c, R, vertexBottomLeft, kPublic);
    ZEMBLA_FIELD(c, R, vertexTopRight, kPublic);
    ZEMBLA_FIELD(c, R, vertexBottomRight, kPublic);
    ZEMBLA_FIELD(c, R, topLeft, kPublic);
    ZEMBLA_FIELD(c, R, bottomLeft, kPublic);
    ZEMBLA_FIELD(c, R, topRight, kPublic);
    ZEMBLA_FIELD(c, R, bottomRight, kPublic);
    ZEMBLA_FIELD(c, R, penStart, kPublic);
    ZEMBLA_FIELD(c, R, ascender, kPublic);
    ZEMBLA_FIELD(c, R, baseline, kPublic);
    ZEMBLA_FIELD(c, R, descender, kPublic);
    ZEMBLA_FIELD(c, R, penEnd, kPublic);
    ZEMBLA_FIELD(c, R, glyphAspect, kPublic);
    ZEMBLA_FIELD(c, R, glyphScale, kPublic);
    ZEMBLA_FIELD(c, R, color, kPublic);
    ZEMBLA_FIELD(c, R, styleFlags, kPublic);
    ZEMBLA_FIELD(c, R, visible, kPublic);
    ZEMBLA_FIELD(c, R, spareFlag, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitRange2D>& c)
{
    c.Name("", "TextKitRange2D").Image("AppScripts").Flags(kType);
    ZEMBLA_FIELD(c, TextKitRange2D, min, kPublic);
    ZEMBLA_FIELD(c, TextKitRange2D, max, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitMeshRange2D>& c)
{
    c.Name("", "TextKitMeshRange2D").Image("AppScripts").Flags(kType);
    ZEMBLA_FIELD(c, TextKitMeshRange2D, min, kPublic);
    ZEMBLA_FIELD(c, TextKitMeshRange2D, max, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitLineRecord>& c)
{
    using L = TextKitLineRecord;
    c.Name("", "TextKitLineRecord").Image("AppScripts").Flags(kType);
    ZEMBLA_FIELD(c, L, characterCount, kPublic);
    ZEMBLA_FIELD(c, L, spaceCount, kPublic);
    ZEMBLA_FIELD(c, L, wordCount, kPublic);
    ZEMBLA_FIELD(c, L, firstCharacter, kPublic);
    ZEMBLA_FIELD(c, L, firstVisibleCharacter, kPublic);
    ZEMBLA_FIELD(c, L, lastCharacter, kPublic);
    ZEMBLA_FIELD(c, L, lastVisibleCharacter, kPublic);
    ZEMBLA_FIELD(c, L, lineLength, kPublic);
    ZEMBLA_FIELD(c, L, spareLength, kPublic);
    ZEMBLA_FIELD(c, L, ascender, kPublic);
    ZEMBLA_FIELD(c, L, baseline, kPublic);
    ZEMBLA_FIELD(c, L, descender, kPublic);
    ZEMBLA_FIELD(c, L, lineEnd, kPublic);
    ZEMBLA_FIELD(c, L, availableWidth, kPublic);
    ZEMBLA_FIELD(c, L, leftMargin, kPublic);
    ZEMBLA_FIELD(c, L, spareWidth, kPublic);
    ZEMBLA_FIELD(c, L, spareBits, kPublic);
    ZEMBLA_FIELD(c, L, alignment, kPublic);
    // A nested value type, described by its own function above.
    ZEMBLA_FIELD(c, L, extents, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitPageRecord>& c)
{
    using P = TextKitPageRecord;
    c.Name("", "TextKitPageRecord").Image("AppScripts").Flags(kType);
    ZEMBLA_FIELD(c, P, firstCharacter, kPublic);
    ZEMBLA_FIELD(c, P, lastCharacter, kPublic);
    ZEMBLA_FIELD(c, P, ascender, kPublic);
    ZEMBLA_FIELD(c, P, baseline, kPublic);
    ZEMBLA_FIELD(c, P, descender, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<TextKitSegment3D>& c)
{
    c.Name("", "TextKitSegment3D").Image("AppScripts").Flags(kType);
    ZEMBLA_FIELD(c, TextKitSegment3D, point1, kPublic);
    ZEMBLA_FIELD(c, TextKitSegment3D, point2, kPublic);
}

// The only type here flagged as serializable, so that a component can save its gradient colours;
// the layout records are rebuilt instead of saved.
void ZemblaDescribe(zembla::ClassBuilder<TextKitCornerColors>& c)
{
    using C = TextKitCornerColors;
    c.Name("", "TextKitCornerColors").Image("AppScripts").Flags(kType | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, C, topLeft, kPublic);
    // The corners run row by row here, top right before bottom left, while the character record
    // puts bottom left second. Copy between the two by name, not by position.
    ZEMBLA_FIELD(c, C, topRight, kPublic);
    ZEMBLA_FIELD(c, C, bottomLeft, kPublic);
    ZEMBLA_FIELD(c, C, bottomRight, kPublic);
}

// Each type registered here needs its describing function above. The enum is not in this list, as
// it is handled through ZEMBLA_ENUM.
ZEMBLA_REGISTER(TextKitQuadVertex);
ZEMBLA_REGISTER(TextKitCharacterRecord);
ZEMBLA_REGISTER(TextKitRange2D);
ZEMBLA_REGISTER(TextKitMeshRange2D);
ZEMBLA_REGISTER(TextKitLineRecord);
ZEMBLA_REGISTER(TextKitPageRecord);
ZEMBLA_REGISTER(TextKitSegment3D);
ZEMBLA_REGISTER(TextKitCornerColors);
} // namespace text_kit
