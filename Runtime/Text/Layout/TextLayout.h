#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Text/Font/TextFormat.h"

namespace TextRendering
{
class Font;
}

// The canvas vertex: every layout writes four per character.
struct UIVertex
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f normal = Vector3f(0.0f, 0.0f, -1.0f);
    uint32_t color = 0xFFFFFFFFu;
    Vector2f uv0 = Vector2f(0.0f, 0.0f);
    Vector2f uv1 = Vector2f(0.0f, 0.0f);
    Vector4f tangent = Vector4f(1.0f, 0.0f, 0.0f, -1.0f);
};

// A character's cursor position (the pen before it) and advance width.
struct UICharInfo
{
    Vector2f cursorPos;
    float charWidth = 0.0f;
};

// A line: its first character, its height (truncated) and its top edge.
struct UILineInfo
{
    int32_t startCharIdx = 0;
    int32_t height = 0;
    float topY = 0.0f;
};

// What one layout pass is asked to do.
struct TextLayoutSettings
{
    const uint16_t* text = nullptr;
    int32_t length = 0;
    TextRendering::Font* font = nullptr;
    uint32_t color = 0xFFFFFFFFu;
    // 0 means the font's own size.
    int32_t fontSize = 0;
    float sizeRatio = 1.0f;
    // Applied to the sizes of size tags.
    float scale = 1.0f;
    int32_t style = 0;
    bool richText = false;
    // 0 left, 1 centre, 2 right.
    int32_t alignment = 0;
    // 0 or less: no wrapping.
    float wrapWidth = 0.0f;
    float maxHeight = 3.4028235e38f;
    float tabSize = 4.0f;
    float lineSpacing = 1.0f;
    bool pixelCorrect = false;
    float pixelScale = 1.0f;
    bool generateOutOfBounds = false;
    bool alignByGeometry = false;
};

// A glyph as one pass places it: its rounded edges and advance, its uv rect.
struct TextLayoutGlyph
{
    uint32_t pass = 0;
    uint16_t code = 0;
    bool flipped = false;
    int32_t size = 0;
    int32_t style = 0;
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f, advance = 0.0f;
    Rectf uv;
};

// The arrays a layout fills besides the vertices. A caller that lays out
// again keeps them, so a second pass of the same size allocates nothing.
struct TextLayoutBuffers
{
    static constexpr int32_t kMaxMaterials = 8;
    static constexpr int32_t kGlyphSlots = 128;

    explicit TextLayoutBuffers(MemoryLabel label = kMemDynamicArray)
        : tags(label), formats(label), cursorPositions(label), widths(label), lineHeights(label), lines(label)
    {
    }

    dynamic_array<TextFormatTag> tags;
    dynamic_array<TextFormat> formats;
    dynamic_array<Vector2f> cursorPositions;
    dynamic_array<float> widths;
    dynamic_array<float> lineHeights;
    dynamic_array<UILineInfo> lines;
    // Per-material triangle lists; null when the caller needs none.
    dynamic_array<uint16_t>* triangles[kMaxMaterials] = {};
    // The glyphs of the current pass by their code's low bits: a slot
    // holds a glyph of this pass when its pass number is the current one.
    uint32_t pass = 0;
    TextLayoutGlyph glyphs[kGlyphSlots];
};

// The block the laid-out lines take: x by the alignment, y 0 at the top.
struct TextBounds
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};

// One layout pass: built, prepared, run and read. Positions grow downward
// while laying out; lines sit around x = 0 by their alignment.
class TextLayoutState
{
public:
    static constexpr int32_t kMaxCharacters = 16382;

    TextLayoutState(const TextLayoutSettings& settings, UIVertex* vertices, int32_t vertexCapacity,
                    TextLayoutBuffers& buffers);

    // Parses the tags, makes the glyphs available and sizes the arrays;
    // whether one line fits the height.
    bool Prepare();
    // Lays every character out; whether everything fitted.
    bool LayoutAll();
    TextBounds GetTextBounds() const;

    int32_t GetCharacterLimit() const { return m_CharacterLimit; }
    // Characters and vertices kept (lines that did not fit are cut off).
    int32_t GetCharacterCount() const { return m_CharacterCount; }
    int32_t GetVertexCount() const { return 4 * m_CharacterCount; }
    int32_t GetMaterialCount() const { return m_MaterialCount; }
    int32_t GetLayoutSize() const { return m_LayoutSize; }
    float GetCurrentLineHeight() const { return m_CurrentLineHeight; }
    float GetDefaultLineHeight() const { return m_DefaultLineHeight; }
    bool Fits() const { return m_Fits; }
    float GetPenX() const { return m_PenX; }
    // The line height of a pixel size.
    float LineHeightOfSize(int32_t size) const;

private:
    bool ApplyPendingTags(int32_t& i);
    void AddSpace(int32_t i);
    bool AddTab(int32_t i);
    bool AddGlyph(int32_t i, uint16_t code);
    void PlaceGlyph(TextLayoutGlyph& glyph, uint16_t code, const TextFormat& format) const;
    bool AddQuad(int32_t i, const TextFormatTag& tag);
    bool WrapLine(int32_t i);
    bool EndLine(int32_t i);
    // The alignment's x shift of a line; false when it is left as it is.
    bool AlignLine(int32_t first, int32_t lastVisible, int32_t last, bool lineShifted, float& shift) const;
    // The line's vertices moved down by dy and aligned in one pass: down
    // first (a wrap) or aligned first (a line break).
    void PlaceLine(int32_t first, int32_t lastVisible, int32_t last, float dy, bool downFirst);

    float Round(float value) const;
    float BaselineOffset(float lineHeight) const;
    void ShiftVertices(int32_t first, int32_t last, float dx, float dy);
    void SetVertices(int32_t i, float x, float y);
    void AddTriangles(int32_t i)
    {
        if (dynamic_array<uint16_t>* list = m_Buffers.triangles[m_Buffers.formats.back().material])
            AppendTriangles(*list, i);
    }
    static void AppendTriangles(dynamic_array<uint16_t>& list, int32_t i);
    void CutBackTo(int32_t i);

    const TextLayoutSettings& m_Settings;
    TextRendering::Font& m_Font;
    UIVertex* m_Vertices;
    int32_t m_VertexCapacity;
    TextLayoutBuffers& m_Buffers;
    // The font's metrics, fixed for the pass.
    int32_t m_FontSize;
    float m_FontLineSpacing;
    float m_FontAscent;
    bool m_FontIsDynamic;
    bool m_FontHasKerning = false;
    // Rounding to whole pixels needs no scaling.
    bool m_WholePixels;
    // The line height of the last size asked for in ApplyPendingTags.
    int32_t m_LineHeightSize = 0;
    float m_LineHeight = 0.0f;
    // The rounded advance of a blank at the size and style last asked for
    // (a dynamic font's: a static one reports each override it is given).
    bool m_BlankKnown = false;
    int32_t m_BlankSize = 0;
    int32_t m_BlankStyle = 0;
    float m_BlankAdvance = 0.0f;

    int32_t m_NextTag = 0;
    int32_t m_PreviousCharacter = -1;
    int32_t m_WordStart = 0;
    int32_t m_LineStart = 0;
    int32_t m_LineEnd = 0;
    int32_t m_CharacterLimit = 0;
    int32_t m_CharacterCount = 0;
    int32_t m_MaterialCount = 1;
    int32_t m_LayoutSize = 0;
    float m_ExtraLineGap = 0.0f;
    float m_CurrentLineHeight = 0.0f;
    float m_LineWidth = 0.0f;
    float m_WordWidth = 0.0f;
    float m_WordStartX = 0.0f;
    int32_t m_BlankRun = 0;
    float m_WidestLine = 0.0f;
    // The pen's x and y are written one at a time: apart, so that reading
    // both never waits for a pair of narrower writes to merge.
    float m_PenX = 0.0f;
    float m_DefaultLineHeight = 0.0f;
    float m_PenY = 0.0f;
    float m_TabPixels = 0.0f;
    bool m_Fits = false;
};
