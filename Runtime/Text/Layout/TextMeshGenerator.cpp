/*
 * Caches laid-out strings as meshes, so that text drawn again with the same settings costs a
 * look-up and not a new layout. A request is normalised, hashed and compared with the cached
 * generators; on a miss a generator is built, laid out through TextLayoutState and stored. Drawing
 * and cursor queries then work from the stored mesh, block rectangle and cursor positions, shifted
 * by the offset of the rectangle they are given. Look-ups stamp the current frame and the sweep
 * deletes generators whose stamp is too old, so callers should request a generator again each time
 * and not hold the pointer.
 */
#include "Runtime/Text/Layout/TextMeshGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Runtime/Files/BuiltinResources/BuiltinResourceManager.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Text/Font/Font.h"

namespace
{
constexpr int kHideAndDontSave = 61;
constexpr int32_t kUnusedFrames = 5;
constexpr float kLargestFloat = 3.4028235e38f;

// The generators in the order they were made, and an index over every part
// of their keys but the anchor and the alignment (a key may ask for any
// anchor), so that a look-up compares only the few generators whose keys
// hash alike. Among several matches the oldest wins, as a walk of the list
// in order would find it. Main thread only.
struct GeneratorCache
{
    struct Entry
    {
        // Owned through `list`; the copy of the entry in `index` holds the same pointer, so both
        // must drop it before it is deleted.
        TextMeshGenerator* generator;
        size_t hash;
        // Grows with each generator made, which lets a look-up pick the oldest match although the
        // index gives no useful order.
        uint64_t sequence;
    };
    std::vector<Entry> list;
    std::unordered_multimap<size_t, Entry> index;
    uint64_t nextSequence = 0;
};
GeneratorCache* s_Generators = nullptr;

// Mixes in one value. The old hash is shifted into the sum, so the order of the values matters as
// well as the values themselves.
void HashInto(size_t& hash, uint64_t value)
{
    hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
}

// Equal floats hash alike: both zeros give the same bits.
uint64_t FloatBits(float value)
{
    // Matches compares floats with ==, where -0.0 equals 0.0, but their bits differ. Without this
    // case two matching keys could hash apart and the look-up would miss.
    if (value == 0.0f)
        return 0;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Each field hashed here must be one that Matches compares strictly; a field it can waive would
// send matching keys to different buckets. Leaving a field out costs only extra comparisons.
size_t HashKey(const TextMeshGenerator::Key& key, int32_t fontID)
{
    size_t hash = static_cast<size_t>(static_cast<uint32_t>(fontID));
    for (int32_t i = 0; i < key.length; ++i)
        HashInto(hash, key.text[i]);
    HashInto(hash, static_cast<uint32_t>(key.length));
    HashInto(hash, FloatBits(key.wrapWidth));
    HashInto(hash, FloatBits(key.tabSize));
    HashInto(hash, FloatBits(key.lineSpacing));
    HashInto(hash, FloatBits(key.pixelScale));
    HashInto(hash, static_cast<uint32_t>(key.fontSize));
    HashInto(hash, static_cast<uint32_t>(key.fontStyle));
    // Two flags share one value: rich text alone gives 1, pixel correction alone 2, both 3.
    HashInto(hash, (key.richText ? 1u : 0u) | (key.pixelCorrect ? 2u : 0u));
    HashInto(hash, key.color);
    return hash;
}

// Without a time manager the frame is 0, so generators stamped meanwhile have age 0 and the sweep
// keeps them.
int32_t CurrentFrame()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
float RoundToPixel(float value)
{
    return std::floor(value + 0.5f);
}

} // namespace

TextRendering::Font* GetBuiltinTextFont()
{
    // The ID is kept and not the pointer, so a font destroyed meanwhile is noticed and fetched
    // again. A failed look-up leaves 0, and the next call tries once more.
    static int32_t s_InstanceID = 0;
    if (s_InstanceID != 0)
        if (Object* object = DereferenceInstanceID(s_InstanceID))
            return static_cast<TextRendering::Font*>(object);
    Object* object = GetBuiltinResourceManager().GetResource(TextRendering::Font::kClassID, "Arial.ttf");
    s_InstanceID = object != nullptr ? object->GetInstanceID() : 0;
    return static_cast<TextRendering::Font*>(object);
}

// The text is copied, so the key's buffer need only live for this call. The font comes as its own
// argument because key.font may be null, and only its instance ID is kept. There is no mesh until
// Generate runs.
TextMeshGenerator::TextMeshGenerator(const Key& key, TextRendering::Font& font)
    : m_FontInstanceID(font.GetInstanceID()), m_Anchor(key.anchor), m_PixelCorrect(key.pixelCorrect),
      m_WrapWidth(key.wrapWidth), m_Alignment(key.alignment), m_LineSpacing(key.lineSpacing),
      m_TabSize(key.tabSize), m_RichText(key.richText), m_FontSize(key.fontSize),
      m_PixelScale(key.pixelScale), m_FontStyle(key.fontStyle), m_Color(key.color), m_Text(kMemFont),
      m_CursorPositions(kMemFont)
{
    m_Text.assign(key.text, key.text + key.length);
}

TextMeshGenerator::~TextMeshGenerator()
{
    // The mesh may already be gone when objects are destroyed before the cache.
    if (m_Mesh != nullptr && DereferenceInstanceID(m_MeshInstanceID) == m_Mesh)
        DestroyObjectImmediate(m_Mesh, 0);
}

bool TextMeshGenerator::Matches(const Key& key, int32_t fontInstanceID) const
{
    if (fontInstanceID != m_FontInstanceID)
        return false;
    // Anchor 9 waives the alignment along with the anchor. For other anchors both must agree.
    if (key.anchor != 9 && (key.anchor != m_Anchor || key.alignment != m_Alignment))
        return false;
    // The lengths are compared before the memcmp, which keeps it inside both buffers. Empty text
    // skips it, so key.text may then be null.
    return key.wrapWidth == m_WrapWidth && key.tabSize == m_TabSize && key.lineSpacing == m_LineSpacing &&
           key.length == static_cast<int32_t>(m_Text.size()) &&
           (key.length == 0 || std::memcmp(key.text, m_Text.data(), sizeof(uint16_t) * m_Text.size()) == 0) &&
           key.fontSize == m_FontSize && key.pixelScale == m_PixelScale && key.fontStyle == m_FontStyle &&
           key.richText == m_RichText && key.pixelCorrect == m_PixelCorrect && key.color == m_Color;
}

// Runs the layout into temporary buffers, then copies the results into the mesh, m_Rect and
// m_CursorPositions. If the font no longer exists it returns early and leaves all three as they
// were.
void TextMeshGenerator::Generate()
{
    TextRendering::Font* font = static_cast<TextRendering::Font*>(DereferenceInstanceID(m_FontInstanceID));
    if (font == nullptr)
        return;
    const int32_t length = static_cast<int32_t>(m_Text.size());
    dynamic_array<UIVertex> vertices(kMemTempAlloc);
    // Four vertices for each character and four spare: 3 characters give 16. The layout state gets
    // a raw pointer to them, so the array must not be resized after that.
    vertices.resize_fill(4 * m_Text.size() + 4, UIVertex());
    TextLayoutBuffers buffers(kMemTempAlloc);
    dynamic_array<uint16_t> triangles[TextLayoutBuffers::kMaxMaterials];
    for (int m = 0; m < TextLayoutBuffers::kMaxMaterials; ++m)
    {
        triangles[m] = dynamic_array<uint16_t>(kMemTempAlloc);
        // The layout writes through these pointers, so the arrays must stay in place until the
        // mesh has been filled.
        buffers.triangles[m] = &triangles[m];
    }
    // Six indices for each quad, two triangles of three.
    triangles[0].reserve(6 * m_Text.size());

    TextLayoutSettings settings;
    settings.text = m_Text.data();
    settings.length = length;
    settings.font = font;
    settings.color = m_Color;
    settings.fontSize = m_FontSize;
    settings.wrapWidth = m_WrapWidth;
    settings.maxHeight = kLargestFloat;
    settings.alignment = m_Alignment;
    settings.tabSize = m_TabSize;
    settings.lineSpacing = m_LineSpacing;
    settings.richText = m_RichText;
    settings.style = m_FontStyle;
    settings.pixelCorrect = m_PixelCorrect;
    settings.pixelScale = m_PixelScale;
    TextLayoutState state(settings, vertices.data(), static_cast<int32_t>(vertices.size()), buffers);
    state.Prepare();
    state.LayoutAll();
    const TextBounds bounds = state.GetTextBounds();
    m_Rect = Rectf(bounds.x, bounds.y, bounds.width, bounds.height);

    // A mesh that is still alive is refilled. Otherwise a new one is made, and its ID is kept so
    // that later checks can tell whether it still exists.
    if (m_Mesh == nullptr || DereferenceInstanceID(m_MeshInstanceID) != m_Mesh)
    {
        m_Mesh = static_cast<Mesh*>(ProduceObject(Mesh::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Mesh->SetHideFlags(kHideAndDontSave);
        m_MeshInstanceID = m_Mesh->GetInstanceID();
    }
    // 65532 is 4 * 16383, so the cut falls between quads, and the highest index, 65531, fits in 16
    // bits.
    const uint32_t vertexCount = std::min<uint32_t>(static_cast<uint32_t>(state.GetVertexCount()), 65532u);
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    dynamic_array<Vector2f> uvs(kMemTempAlloc);
    positions.resize_uninitialized(vertexCount);
    colors.resize_uninitialized(vertexCount);
    uvs.resize_uninitialized(vertexCount);
    for (uint32_t k = 0; k < vertexCount; ++k)
    {
        positions[k] = vertices[k].position;
        colors[k] = ColorRGBA32(vertices[k].color);
        uvs[k] = vertices[k].uv0;
    }
    m_Mesh->Clear(false);
    m_Mesh->SetVertices(positions.data(), vertexCount);
    m_Mesh->SetColors32(colors.data(), vertexCount);
    m_Mesh->SetUv(0, uvs.data(), vertexCount);
    // Empty lists get no sub-mesh, so sub-mesh numbers can differ from material numbers: with
    // lists 0 and 2 filled, list 2 becomes sub-mesh 1. Text without triangles still gets one
    // sub-mesh.
    uint32_t subMeshes = 0;
    for (int m = 0; m < state.GetMaterialCount(); ++m)
        subMeshes += triangles[m].empty() ? 0u : 1u;
    m_Mesh->SetSubMeshCount(std::max(subMeshes, 1u), false);
    uint32_t subMesh = 0;
    for (int m = 0; m < state.GetMaterialCount(); ++m)
    {
        // Triangles of quads cut off by the vertex limit are left out.
        dynamic_array<uint16_t>& list = triangles[m];
        if (list.empty())
            continue;
        // Packs the kept quads to the front of the same list. `kept` never passes `t`, so no
        // unread index is overwritten. With 65532 vertices a quad whose third index is 65528
        // stays, since 65531 is below the count.
        size_t kept = 0;
        for (size_t t = 0; t + 6 <= list.size(); t += 6)
            if (list[t + 2] + 3u < vertexCount)
            {
                std::memmove(&list[kept], &list[t], 6 * sizeof(uint16_t));
                kept += 6;
            }
        m_Mesh->SetIndices(list.data(), static_cast<uint32_t>(kept), static_cast<int>(subMesh++),
                           kPrimitiveTriangles, Mesh::kIndices16Bit);
    }
    // The box is given as centre and half size: x 0 and width 100 give centre 50 and extent 50.
    // The text is flat, so z is 0.
    m_Mesh->SetBounds(AABB(Vector3f(m_Rect.x + m_Rect.width / 2.0f, m_Rect.y + m_Rect.height / 2.0f, 0.0f),
                           Vector3f(m_Rect.width / 2.0f, m_Rect.height / 2.0f, 0.0f)));

    // Only the entries of the characters laid out are kept. The size of this array is what
    // GetCharacterCount returns from now on.
    const int32_t count = state.GetCharacterCount();
    m_CursorPositions.assign(buffers.cursorPositions.begin(), buffers.cursorPositions.begin() + count);
}

// The x is just the left edge, middle or right edge of the rectangle, because the laid-out x
// already follows the alignment. The y also takes the block's height into account. Anchor 4 is
// column 1, row 1: in a rectangle at (10, 20) of 200 by 100, a block 40 high gets (110, 50).
Vector2f TextMeshGenerator::GetTextOffset(const Rectf& rect) const
{
    if (m_Anchor < 0 || m_Anchor > 8)
        return Vector2f(0.0f, 0.0f);
    const int32_t column = m_Anchor % 3;
    const int32_t row = m_Anchor / 3;
    float x = column == 0 ? rect.x : (column == 1 ? rect.x + rect.width / 2.0f : rect.x + rect.width);
    float y = row == 0 ? rect.y
                       : (row == 1 ? (2.0f * rect.y + rect.height - m_Rect.height) / 2.0f
                                   : rect.y + rect.height - m_Rect.height);
    if (m_PixelCorrect)
    {
        x = RoundToPixel(x);
        y = RoundToPixel(y);
    }
    return Vector2f(x, y);
}

// Indices outside the text are clamped to the first or last cursor. With no cursor positions the
// result is the text offset itself.
Vector2f TextMeshGenerator::GetCursorPosition(const Rectf& rect, int32_t cursorIndex) const
{
    const Vector2f offset = GetTextOffset(rect);
    if (m_CursorPositions.empty())
        return offset;
    int32_t index = std::max(cursorIndex, 0);
    // True from index 16383 on, as 4 * 16383 + 4 is 65536. The 64-bit product cannot overflow for
    // a huge index.
    if (4 * static_cast<int64_t>(index) + 4 > 65535)
        index = TextLayoutState::kMaxCharacters;
    index = std::min(index, GetCharacterCount() - 1);
    const Vector2f& cursor = m_CursorPositions[static_cast<size_t>(index)];
    return Vector2f(cursor.x + offset.x, cursor.y + offset.y);
}

// Asks the font directly with the whole text, so the wrap width and the stored cursor positions
// play no part. Returns 0 when the font is gone.
int32_t TextMeshGenerator::GetCharacterIndexAtWidth(float width) const
{
    TextRendering::Font* font = static_cast<TextRendering::Font*>(DereferenceInstanceID(m_FontInstanceID));
    if (font == nullptr)
        return 0;
    return font->GetCharacterIndexAtWidth(m_Text.data(), static_cast<int32_t>(m_Text.size()), m_FontSize,
                                          m_FontStyle, width);
}

float TextMeshGenerator::LineHeight() const
{
    TextRendering::Font* font = static_cast<TextRendering::Font*>(DereferenceInstanceID(m_FontInstanceID));
    if (font == nullptr)
        return 0.0f;
    const int32_t fontSize = font->GetFontSize();
    // Scales the font's own line spacing to the requested size: spacing 18 at font size 16 becomes
    // 36 at size 32. If either size is 0 the spacing is used unscaled, which also avoids a
    // division by zero.
    float height = m_FontSize == 0 || fontSize == 0
                       ? font->GetLineSpacing()
                       : static_cast<float>(std::min(m_FontSize, 500)) * font->GetLineSpacing() / fontSize;
    return m_PixelCorrect ? RoundToPixel(height) : height;
}

// Binary search over the cursor positions, which relies on them running line by line downwards and
// left to right within a line.
int32_t TextMeshGenerator::GetCursorIndexAtPoint(const Rectf& rect, const Vector2f& point) const
{
    const Vector2f offset = GetTextOffset(rect);
    const Vector2f p(point.x - offset.x, point.y - offset.y);
    const float lineHeight = LineHeight();
    int32_t low = 0;
    int32_t high = GetCharacterCount() - 1;
    while (low <= high)
    {
        const int32_t middle = low + (high - low) / 2;
        const size_t at = static_cast<size_t>(middle);
        const Vector2f& cursor = m_CursorPositions[at];
        // A cursor's line holds the point when its y is above p.y - lineHeight and at most p.y.
        // With p.y 25 and height 20, y 0 is too early, 20 fits and 40 is too late.
        if (cursor.y <= p.y - lineHeight)
        {
            low = middle + 1;
            continue;
        }
        if (cursor.y > p.y)
        {
            high = middle - 1;
            continue;
        }
        // Neighbours count only when on the same line. The border between two cursors is their
        // midpoint: for x 10 and 20 it is 15. At a line's end a far point 10000 away stands in for
        // the missing neighbour.
        const bool nextOnLine = middle + 1 < GetCharacterCount() && m_CursorPositions[at + 1].y == cursor.y;
        const bool previousOnLine = middle > 0 && m_CursorPositions[at - 1].y == cursor.y;
        const float right =
            nextOnLine ? (cursor.x + m_CursorPositions[at + 1].x) / 2.0f : (cursor.x + 10000.0f) / 2.0f;
        const float left =
            previousOnLine ? (cursor.x + m_CursorPositions[at - 1].x) / 2.0f : (cursor.x - 10000.0f) / 2.0f;
        if (p.x > right)
            low = middle + 1;
        else if (p.x < left)
            high = middle - 1;
        else
            return middle;
    }
    // With no hit this is where the search closed: 0 without characters, and the character count
    // for a point below the last line. GetCursorPosition clamps that count to the last cursor.
    return std::max(low, 0);
}

// The cache owns the result, which stays valid until a sweep or a clear deletes it. The key is
// normalised before it is hashed, so that requests which would lay out alike share one generator.
TextMeshGenerator* GetTextMeshGenerator(TextMeshGenerator::Key key)
{
    TextRendering::Font* font = key.font != nullptr ? key.font : GetBuiltinTextFont();
    if (font == nullptr)
        return nullptr;
    if (!font->IsDynamic())
    {
        if (key.fontSize != 0 || key.fontStyle != 0)
            ErrorStringObject("Font size and style overrides are only supported for dynamic fonts.",
                              font->GetInstanceID());
        key.fontSize = 0;
        key.fontStyle = 0;
    }
    else
        key.fontSize = std::min(key.fontSize, 500);
    // The column gives the alignment: anchor 5 gives 5 % 3 = 2, right.
    if (key.alignment == 3 && key.anchor >= 0 && key.anchor <= 8)
        key.alignment = key.anchor % 3;

    if (s_Generators == nullptr)
        s_Generators = new GeneratorCache();
    const int32_t frame = CurrentFrame();
    const int32_t fontID = font->GetInstanceID();
    const size_t hash = HashKey(key, fontID);
    TextMeshGenerator* found = nullptr;
    uint64_t foundSequence = 0;
    const auto candidates = s_Generators->index.equal_range(hash);
    for (auto it = candidates.first; it != candidates.second; ++it)
    {
        const GeneratorCache::Entry& entry = it->second;
        // The cheap sequence test comes first, so Matches runs only for entries that could replace
        // the current find.
        if ((found == nullptr || entry.sequence < foundSequence) && entry.generator->Matches(key, fontID))
        {
            found = entry.generator;
            foundSequence = entry.sequence;
        }
    }
    if (found != nullptr)
    {
        found->SetLastUsedFrame(frame);
        return found;
    }
    // A new generator needs a real anchor, so "any" becomes upper left. The hash computed above
    // still holds because the anchor is not part of it.
    if (key.anchor == 9)
        key.anchor = 0;
    TextMeshGenerator* generator = new TextMeshGenerator(key, *font);
    generator->Generate();
    generator->SetLastUsedFrame(frame);
    const GeneratorCache::Entry entry{generator, hash, s_Generators->nextSequence++};
    s_Generators->list.push_back(entry);
    s_Generators->index.emplace(hash, entry);
    return generator;
}

// Compacts the list in place and keeps its order. A generator last used in frame 10 survives a
// sweep in frame 15 and is deleted in frame 16.
void SweepTextMeshGenerators()
{
    if (s_Generators == nullptr)
        return;
    const int32_t frame = CurrentFrame();
    std::vector<GeneratorCache::Entry>& list = s_Generators->list;
    size_t kept = 0;
    for (size_t k = 0; k < list.size(); ++k)
    {
        const GeneratorCache::Entry entry = list[k];
        if (frame - entry.generator->GetLastUsedFrame() > kUnusedFrames)
        {
            const auto candidates = s_Generators->index.equal_range(entry.hash);
            // Other generators can share the hash, so the entry is found by its pointer. The loop
            // must stop after the erase, which invalidates the iterator.
            for (auto it = candidates.first; it != candidates.second; ++it)
                if (it->second.generator == entry.generator)
                {
                    s_Generators->index.erase(it);
                    break;
                }
            delete entry.generator;
            continue;
        }
        list[kept++] = entry;
    }
    list.resize(kept);
}

// Pointers handed out earlier dangle after this. The next request starts a new cache.
void ClearTextMeshGeneratorCache()
{
    if (s_Generators == nullptr)
        return;
    for (const GeneratorCache::Entry& entry : s_Generators->list)
        delete entry.generator;
    delete s_Generators;
    s_Generators = nullptr;
}

size_t GetTextMeshGeneratorCount()
{
    return s_Generators != nullptr ? s_Generators->list.size() : 0;
}
