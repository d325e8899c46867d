// The per-character work of a layout pass that both text components share:
// a record's four vertices, their copy into the mesh buffers, the packed
// second texture coordinate, line-record growth, a layout for the text info
// only, the tag-free characters of a text and a vertical shift of records.

#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/TextKit/TextKitCharacterClass.h"
#include "scripts/TextKit/TextKitTextInfo.h"
#include "scripts/TextKit/TextKitTextInput.h"

#include <algorithm>
#include <cmath>

namespace text_kit
{
using zembla::Array;
using zembla::Ref;
using zembla::String;

namespace
{
void ReportError(const char* message, OrvexEngine::Object* context)
{
    OrvexEngine::Debug::LogError(Ref<zembla::Object>(String::FromUtf8(message).AsObject()),
                                 Ref<OrvexEngine::Object>(context));
}

// The colour arrives by value, so the caller's copy keeps its own alpha.
OrvexEngine::Color32 WithAlpha(OrvexEngine::Color32 color, uint8_t alpha)
{
    color.a = alpha;
    return color;
}

// The product is formed in floating-point Color and converted back to Color32, so the alpha
// already chosen for the vertex takes part as well.
OrvexEngine::Color32 Tinted(OrvexEngine::Color corner, OrvexEngine::Color32 color)
{
    return OrvexEngine::Color32::op_Implicit(corner * OrvexEngine::Color32::op_Implicit(color));
}
} // namespace

// Works on the record at m_laidCharacterCount, whose four corner positions must be set beforehand.
// Positions and colours are written first and need no font; texture coordinates follow only when a
// typeface, a glyph and an atlas size exist, and otherwise keep their previous values.
void TextKitBase::RecordGlyphVertices(Color32 vertexColor, float padding, float stylePadding)
{
    if (m_layoutInfo == nullptr || m_layoutInfo->characters == nullptr || m_laidCharacterCount < 0 ||
        m_laidCharacterCount >= m_layoutInfo->characters->Length())
    {
        ReportError("Text: no character record to fill at the laid character count.", this);
        return;
    }
    // A reference, so the writes below land in the array itself.
    TextKitCharacterRecord& record = (*m_layoutInfo->characters)[m_laidCharacterCount];

    record.vertexTopLeft.position = record.topLeft;
    record.vertexBottomLeft.position = record.bottomLeft;
    record.vertexTopRight.position = record.topRight;
    record.vertexBottomRight.position = record.bottomRight;

    // The lower alpha wins: with a text alpha of 128, a vertex alpha of 255 gives 128 and one of
    // 40 gives 40. A vertex colour can thus fade the text but never make it more opaque than the
    // text colour.
    const uint8_t alpha = std::min(m_textColorBytes.a, vertexColor.a);
    const Color32 plain = WithAlpha(vertexColor, alpha);
    // Alpha is not compared, so a tag that changes only the alpha leaves the corner colours in
    // force. A tag colour with the same red, green and blue as the text colour does so too.
    const bool colorTagInForce =
        !m_ignoreColorTags && (m_tagColor.r != m_textColorBytes.r || m_tagColor.g != m_textColorBytes.g ||
                               m_tagColor.b != m_textColorBytes.b);
    if (!m_useCornerColors || colorTagInForce)
    {
        record.vertexTopLeft.color = plain;
        record.vertexBottomLeft.color = plain;
        record.vertexTopRight.color = plain;
        record.vertexBottomRight.color = plain;
    }
    else
    {
        record.vertexTopLeft.color = Tinted(m_cornerColors.topLeft, plain);
        record.vertexBottomLeft.color = Tinted(m_cornerColors.bottomLeft, plain);
        record.vertexTopRight.color = Tinted(m_cornerColors.topRight, plain);
        record.vertexBottomRight.color = Tinted(m_cornerColors.bottomRight, plain);
    }

    if (m_activeTypeface == nullptr || m_currentGlyph == nullptr)
        return;
    Ref<TextKitFaceInfo> face = m_activeTypeface->get_faceInfo();
    // Both sizes are divisors below.
    if (face == nullptr || face->atlasWidth == 0.0f || face->atlasHeight == 0.0f)
        return;
    const float p = padding;
    // The style padding widens the rectangle only when the material has a weight.
    const float c = m_materialHasWeight ? stylePadding : 0.0f;
    const float atlasW = face->atlasWidth;
    const float atlasH = face->atlasHeight;
    const TextKitGlyph& glyph = *m_currentGlyph;
    // Glyph rectangles count y downwards from the top, while texture coordinates count upwards,
    // hence the "1 -". For a glyph at (10, 20) of size 30 by 40, with p = 5, c = 0 and an atlas of
    // 100 by 200, left is 0.05, right 0.45, top 0.925 and bottom 0.675.
    const Vector2 bottomLeft((glyph.x - p - c) / atlasW, 1.0f - (glyph.y + p + c + glyph.height) / atlasH);
    const Vector2 topLeft(bottomLeft.x, 1.0f - (glyph.y - p - c) / atlasH);
    const Vector2 topRight((glyph.x + p + c + glyph.width) / atlasW, topLeft.y);
    const Vector2 bottomRight(topRight.x, bottomLeft.y);
    record.vertexBottomLeft.texCoord0 = bottomLeft;
    record.vertexTopLeft.texCoord0 = topLeft;
    record.vertexTopRight.texCoord0 = topRight;
    record.vertexBottomRight.texCoord0 = bottomRight;
}

// Fills four consecutive entries, from firstVertex on, in the buffers of the first mesh. All
// checks come before the first write, so a rejected call leaves both record and buffers unchanged.
void TextKitBase::CopyCharacterVertices(int32_t characterIndex, int32_t firstVertex)
{
    if (m_layoutInfo == nullptr || m_layoutInfo->characters == nullptr || m_layoutInfo->meshes == nullptr ||
        m_layoutInfo->meshes->Length() == 0)
    {
        ReportError("Text: no layout info to copy a character's vertices into.", this);
        return;
    }
    TextKitMeshBuffers& buffers = (*m_layoutInfo->meshes)[0];
    const bool recordInRange = characterIndex >= 0 && characterIndex < m_layoutInfo->characters->Length();
    // Comparing with Length - 4 avoids computing firstVertex + 4, which could overflow. An array
    // of 8 accepts 4 but not 5, and one shorter than 4 accepts nothing.
    const auto holds = [firstVertex](const auto& array)
    { return array != nullptr && firstVertex >= 0 && firstVertex <= array->Length() - 4; };
    if (!recordInRange || !holds(buffers.vertices) || !holds(buffers.texCoords0) ||
        !holds(buffers.texCoords1) || !holds(buffers.colors))
    {
        ReportError("Text: a character's vertices lie outside the mesh buffers.", this);
        return;
    }
    TextKitCharacterRecord& record = (*m_layoutInfo->characters)[characterIndex];
    // The full index is kept: a text of more than 8,192 characters has vertex
    // indices past what 16 bits hold.
    record.firstVertex = firstVertex;
    // This order fixes which corner each of the four entries holds; triangle indices over the
    // buffers depend on it.
    const TextKitQuadVertex* corners[4] = {&record.vertexBottomLeft, &record.vertexTopLeft,
                                           &record.vertexTopRight, &record.vertexBottomRight};
    for (int32_t k = 0; k < 4; ++k)
    {
        const int32_t v = firstVertex + k;
        (*buffers.vertices)[v] = corners[k]->position;
        (*buffers.texCoords0)[v] = corners[k]->texCoord0;
        (*buffers.texCoords1)[v] = corners[k]->texCoord1;
        (*buffers.colors)[v] = corners[k]->color;
    }
}

// Packs two coordinates into one float: x becomes a whole number of steps of 5/4096, and y,
// divided by 5, the fraction. For x = 0.5 and y = 0.25, 409.6 rounds to 410 and 0.05 is added,
// giving 410.05. The scale passes through unchanged.
OrvexEngine::Vector2 TextKitBase::PackTexCoord(float x, float y, float scale)
{
    // fmod keeps the sign of the dividend, and a value within (-5, 5) is its
    // own remainder (the common case: texture coordinates in 0 to 1). The
    // rounding stays in floating point, halves to even (the default rounding
    // mode), so a non-finite input gives a non-finite result, never an
    // undefined conversion.
    const auto remainder = [](float value)
    { return std::fabs(value) < 5.0f ? value : std::fmod(value, 5.0f); };
    const float u = std::nearbyint(remainder(x) / 5.0f * 4096.0f);
    const float v = remainder(y) / 5.0f;
    return Vector2(u + v, scale);
}

Ref<Array<TextKitLineRecord>> TextKitBase::GrowLineRecords(int32_t size)
{
    const int32_t wanted = std::max(size, 0);
    // The + 1 leaves room beyond the requested size: 7 gives 8, 8 gives 16. Above 1024 the growth
    // is a fixed 256, so 2000 gives 2256.
    const int32_t length = wanted > 1024 ? wanted + 256 : OrvexEngine::Mathf::NextPowerOfTwo(wanted + 1);
    Ref<Array<TextKitLineRecord>> old = m_layoutInfo != nullptr ? m_layoutInfo->lines : nullptr;
    Ref<Array<TextKitLineRecord>> grown = Array<TextKitLineRecord>::New(length);
    // The new array can be shorter than the old one, in which case the records past its end are
    // dropped.
    const int32_t kept = old == nullptr ? 0 : std::min(old->Length(), length);
    for (int32_t i = 0; i < kept; ++i)
        (*grown)[i] = (*old)[i];
    // Only records not copied get these starting values. The extents are inside out and the
    // ascender and descender far beyond the opposite side, so the first real measurement replaces
    // them in a minimum or maximum.
    for (int32_t i = kept; i < length; ++i)
    {
        TextKitLineRecord& line = (*grown)[i];
        line.extents.min = m_largeExtent;
        line.extents.max = Vector2(-m_largeExtent.x, -m_largeExtent.y);
        line.ascender = -1000000.0f;
        line.descender = 1000000.0f;
    }
    if (m_layoutInfo != nullptr)
        m_layoutInfo->lines = grown;
    return grown;
}

// A positive offset moves the records down: a baseline of 10 with offset 4 becomes 6. Both ends
// are inclusive and clipped to the array, so a range with last below first does nothing.
void TextKitBase::ShiftCharactersVertically(int32_t first, int32_t last, float offset)
{
    if (m_layoutInfo == nullptr || m_layoutInfo->characters == nullptr)
        return;
    const int32_t from = std::max(first, 0);
    const int32_t to = std::min(last, m_layoutInfo->characters->Length() - 1);
    const Vector3 down(0.0f, -offset, 0.0f);
    for (int32_t i = from; i <= to; ++i)
    {
        TextKitCharacterRecord& record = (*m_layoutInfo->characters)[i];
        record.topLeft = record.topLeft + down;
        record.bottomLeft = record.bottomLeft + down;
        record.topRight = record.topRight + down;
        record.bottomRight = record.bottomRight + down;
        record.ascender -= offset;
        record.baseline -= offset;
        record.descender -= offset;
        // Vertex positions are separate copies of the corners, so a visible record needs both
        // moved.
        if (!record.visible)
            continue;
        record.vertexTopLeft.position = record.vertexTopLeft.position + down;
        record.vertexBottomLeft.position = record.vertexBottomLeft.position + down;
        record.vertexTopRight.position = record.vertexTopRight.position + down;
        record.vertexBottomRight.position = record.vertexBottomRight.position + down;
    }
}

// The code buffer must be filled before it is sized and laid out. Output mode 1 holds only during
// this layout and is then set to 0, whatever it was before. The result is the component's own
// layout info, not a copy.
Ref<TextKitTextInfo> TextKitBase::LayoutTextInfo(Ref<String> text)
{
    TextKitTextInput::StringToCodeBuffer(text, m_codeBuffer, m_parseEscapes);
    SizeTextBuffers(m_codeBuffer);
    m_outputMode = 1;
    UpdateTextArea();
    BuildTextMesh();
    m_outputMode = 0;
    return m_layoutInfo;
}

// Leaves the characters in m_elementList and returns their count. Without a sprite counter, sprite
// tags add no element.
int32_t TextKitBase::CollectCharacters(Ref<Array<int32_t>> codes)
{
    int32_t visible = 0;
    return ScanCharacters(codes, visible);
}

// Reads up to the first zero code or the end of the array. The return value counts list elements,
// while visible counts quads: "a b" gives 3 and 2.
int32_t TextKitBase::ScanCharacters(Ref<Array<int32_t>> codes, int32_t& visible, int32_t* sprites)
{
    m_boldFromTag = false;
    m_scanningText = false;
    if (sprites != nullptr)
    {
        m_elementKind = 0;
        *sprites = 0;
    }
    if (m_elementList == nullptr)
        m_elementList = zembla::New<zembla::List<char16_t>>();
    // Cleared before the null test, so null codes also leave an empty list rather than the
    // previous text's characters.
    m_elementList->Clear();
    visible = 0;
    if (codes == nullptr)
        return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < codes->Length() && (*codes)[i] != 0; ++i)
    {
        const int32_t code = (*codes)[i];
        int32_t end = i;
        // A '<' that does not parse as a tag falls through and counts as an ordinary character.
        if (code == u'<' && m_parseTags && ParseRichTextTag(codes, i + 1, &end))
        {
            // The loop's own increment then steps past the tag's last index. The style tests below
            // run after every parsed tag, so each tag met while underline is in force adds another
            // three quads.
            i = end;
            // An underline strip takes three quads.
            if ((m_activeStyleFlags & kTextKitStyleUnderline) != 0)
                visible += 3;
            // Stays true for the rest of the scan, even after bold ends.
            if ((m_activeStyleFlags & kTextKitStyleBold) != 0)
                m_boldFromTag = true;
            // A sprite takes one element, coded from 0xE000 up: index 3 gives 0xE003. It is
            // counted in sprites, not in visible, and the kind is reset so that a later tag is not
            // taken for the same sprite.
            if (sprites != nullptr && m_elementKind == 1)
            {
                m_elementList->Add(static_cast<char16_t>((0xE000 + m_inlineSpriteIndex) & 0xFFFF));
                m_elementKind = 0;
                ++count;
                ++*sprites;
            }
            continue;
        }
        const char16_t unit = static_cast<char16_t>(code & 0xFFFF);
        m_elementList->Add(unit);
        ++count;
        if (!character_class::IsWhiteSpace(unit))
            ++visible;
    }
    return count;
}
} // namespace text_kit
