#pragma once

// The value records a layout pass writes for each character, line and page
// of a text, with the quad vertex, the ranges, the segment and the corner
// colours they use. The records are never stored in files; positions and
// counts are 32-bit, so texts of any length keep their vertex indices.

#include "Platform/Zembla/corlib/String.h"
#include "Platform/Zembla/corlib/Reflection.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Vector.h"

#include <cstdint>

namespace text_kit
{
class TextKitBase;

enum class TextKitElementKind : int32_t
{
    Character = 0,
    Sprite = 1,
};
ZEMBLA_ENUM(TextKitElementKind);

// The character code under which an inline sprite of index i is recorded.
constexpr char16_t kTextKitSpriteCharacterBase = 0xE000;

struct TextKitQuadVertex
{
    ZEMBLA_VALUE_TYPE(TextKitQuadVertex)

    OrvexEngine::Vector3 position;
    OrvexEngine::Vector2 texCoord0;
    OrvexEngine::Vector2 texCoord1;
    OrvexEngine::Vector2 texCoord2;
    OrvexEngine::Color32 color;
};

struct TextKitCharacterRecord
{
    ZEMBLA_VALUE_TYPE(TextKitCharacterRecord)

    char16_t character;
    int32_t sourceIndex;
    TextKitElementKind kind;
    float textSize;
    int32_t line;
    int32_t page;
    // The first of the character's four vertices in the first mesh buffers.
    int32_t firstVertex;
    TextKitQuadVertex vertexTopLeft;
    TextKitQuadVertex vertexBottomLeft;
    TextKitQuadVertex vertexTopRight;
    TextKitQuadVertex vertexBottomRight;
    OrvexEngine::Vector3 topLeft;
    OrvexEngine::Vector3 bottomLeft;
    OrvexEngine::Vector3 topRight;
    OrvexEngine::Vector3 bottomRight;
    float penStart;
    float ascender;
    float baseline;
    float descender;
    float penEnd;
    float glyphAspect;
    float glyphScale;
    OrvexEngine::Color32 color;
    int32_t styleFlags;
    bool visible;
    bool spareFlag;
};

// A rectangle by its two corners, and its text form: "Min (x, y)  Max (x, y)"
// with two decimals.
struct TextKitRange2D
{
    ZEMBLA_VALUE_TYPE(TextKitRange2D)

    TextKitRange2D() = default;
    TextKitRange2D(OrvexEngine::Vector2 minCorner, OrvexEngine::Vector2 maxCorner)
        : min(minCorner), max(maxCorner)
    {
    }
    zembla::Ref<zembla::String> Describe() const;

    OrvexEngine::Vector2 min;
    OrvexEngine::Vector2 max;
};

// The same shape for mesh extents.
struct TextKitMeshRange2D
{
    ZEMBLA_VALUE_TYPE(TextKitMeshRange2D)

    TextKitMeshRange2D() = default;
    TextKitMeshRange2D(OrvexEngine::Vector2 minCorner, OrvexEngine::Vector2 maxCorner)
        : min(minCorner), max(maxCorner)
    {
    }
    zembla::Ref<zembla::String> Describe() const;

    OrvexEngine::Vector2 min;
    OrvexEngine::Vector2 max;
};

struct TextKitLineRecord
{
    ZEMBLA_VALUE_TYPE(TextKitLineRecord)

    int32_t characterCount;
    int32_t spaceCount;
    int32_t wordCount;
    int32_t firstCharacter;
    int32_t firstVisibleCharacter;
    int32_t lastCharacter;
    int32_t lastVisibleCharacter;
    float lineLength;
    float spareLength;
    float ascender;
    float baseline;
    float descender;
    float lineEnd;
    float availableWidth;
    float leftMargin;
    float spareWidth;
    int32_t spareBits;
    int32_t alignment;
    TextKitRange2D extents;
};

struct TextKitPageRecord
{
    ZEMBLA_VALUE_TYPE(TextKitPageRecord)

    int32_t firstCharacter;
    int32_t lastCharacter;
    float ascender;
    float baseline;
    float descender;
};

struct TextKitSegment3D
{
    ZEMBLA_VALUE_TYPE(TextKitSegment3D)

    TextKitSegment3D() = default;
    TextKitSegment3D(OrvexEngine::Vector3 first, OrvexEngine::Vector3 second) : point1(first), point2(second)
    {
    }

    OrvexEngine::Vector3 point1;
    OrvexEngine::Vector3 point2;
};

// A word of a text: its first and last character records.
struct TextKitWordRecord
{
    ZEMBLA_VALUE_TYPE(TextKitWordRecord)

    // The characters of the owning text's records first .. last, in order.
    zembla::Ref<zembla::String> WordText() const;

    zembla::Ref<TextKitBase> ownerText;
    int32_t firstCharacter;
    int32_t lastCharacter;
    int32_t characterCount;
};

// A link of a text: where its id lies in the source text and which laid-out
// characters it spans.
struct TextKitLinkRecord
{
    ZEMBLA_VALUE_TYPE(TextKitLinkRecord)

    // The characters of textLength records from textStart; empty when
    // textLength is 0 or less.
    zembla::Ref<zembla::String> LinkedText() const;
    // The id's characters of the owning text's source text; empty when the
    // owning text is gone.
    zembla::Ref<zembla::String> LinkId() const;

    zembla::Ref<TextKitBase> ownerText;
    int32_t idHash;
    int32_t idStart;
    int32_t idLength;
    int32_t textStart;
    int32_t textLength;
};

// With the vertex gradient on, each quad vertex colour is multiplied by the
// corner of the same name.
struct TextKitCornerColors
{
    ZEMBLA_VALUE_TYPE(TextKitCornerColors)

    TextKitCornerColors() = default;
    explicit TextKitCornerColors(OrvexEngine::Color all)
        : topLeft(all), topRight(all), bottomLeft(all), bottomRight(all)
    {
    }
    TextKitCornerColors(OrvexEngine::Color inTopLeft, OrvexEngine::Color inTopRight,
                        OrvexEngine::Color inBottomLeft, OrvexEngine::Color inBottomRight)
        : topLeft(inTopLeft), topRight(inTopRight), bottomLeft(inBottomLeft), bottomRight(inBottomRight)
    {
    }

    OrvexEngine::Color topLeft;
    OrvexEngine::Color topRight;
    OrvexEngine::Color bottomLeft;
    OrvexEngine::Color bottomRight;
};
} // namespace text_kit
