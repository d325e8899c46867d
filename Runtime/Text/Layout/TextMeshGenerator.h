#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Text/Layout/TextLayout.h"

class Mesh;
namespace TextRendering
{
class Font;
}

// A string laid out once and kept as an engine mesh plus its cursor
// positions. Generators live in a cache, found again by their text and
// settings, and are destroyed when unused for more than 5 frames.
class TextMeshGenerator
{
public:
    struct Key
    {
        const uint16_t* text = nullptr;
        int32_t length = 0;
        TextRendering::Font* font = nullptr;
        // 0..8 upper left to lower right by rows; 9 matches any.
        int32_t anchor = 0;
        // 0 left, 1 centre, 2 right; 3 follows the anchor's column.
        int32_t alignment = 0;
        bool richText = false;
        bool pixelCorrect = false;
        uint32_t color = 0xFFFFFFFFu;
        int32_t fontSize = 0;
        float wrapWidth = 0.0f;
        float tabSize = 4.0f;
        float lineSpacing = 1.0f;
        float pixelScale = 1.0f;
        int32_t fontStyle = 0;
    };

    TextMeshGenerator(const Key& key, TextRendering::Font& font);
    ~TextMeshGenerator();
    TextMeshGenerator(const TextMeshGenerator&) = delete;
    TextMeshGenerator& operator=(const TextMeshGenerator&) = delete;

    // Lays the text out into the mesh (made on first use).
    void Generate();
    Mesh* GetMesh() const { return m_Mesh; }
    // The laid-out block: x by the alignment, y 0 at the top (y grows down).
    const Rectf& GetRect() const { return m_Rect; }
    // Where the block goes inside `rect`.
    Vector2f GetTextOffset(const Rectf& rect) const;
    Vector2f GetCursorPosition(const Rectf& rect, int32_t cursorIndex) const;
    int32_t GetCursorIndexAtPoint(const Rectf& rect, const Vector2f& point) const;
    int32_t GetCharacterCount() const { return static_cast<int32_t>(m_CursorPositions.size()); }
    // The number of characters of the text that fit in `width` (the font's query).
    int32_t GetCharacterIndexAtWidth(float width) const;

    bool Matches(const Key& key, int32_t fontInstanceID) const;
    int32_t GetLastUsedFrame() const { return m_LastUsedFrame; }
    void SetLastUsedFrame(int32_t frame) { m_LastUsedFrame = frame; }
    int32_t GetAnchor() const { return m_Anchor; }
    int32_t GetAlignment() const { return m_Alignment; }

private:
    float LineHeight() const;

    Mesh* m_Mesh = nullptr;
    int32_t m_MeshInstanceID = 0;
    int32_t m_FontInstanceID = 0;
    Rectf m_Rect;
    int32_t m_Anchor = 0;
    bool m_PixelCorrect = false;
    float m_WrapWidth = 0.0f;
    int32_t m_Alignment = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    bool m_RichText = false;
    int32_t m_FontSize = 0;
    float m_PixelScale = 1.0f;
    int32_t m_FontStyle = 0;
    uint32_t m_Color = 0xFFFFFFFFu;
    dynamic_array<uint16_t> m_Text;
    dynamic_array<Vector2f> m_CursorPositions;
    int32_t m_LastUsedFrame = 0;
};

// The cached generator of the text and settings, generated when there is
// none. A null font is the built-in "Arial.ttf"; null when there is no font.
TextMeshGenerator* GetTextMeshGenerator(TextMeshGenerator::Key key);
// Destroys the generators last used more than 5 frames ago.
void SweepTextMeshGenerators();
void ClearTextMeshGeneratorCache();
size_t GetTextMeshGeneratorCount();
// The built-in font resource "Arial.ttf", looked up once and kept while it
// exists; null when there is none.
TextRendering::Font* GetBuiltinTextFont();
