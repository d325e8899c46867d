#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Text/Layout/TextLayout.h"

// How a canvas text is to be generated: the managed generation settings.
struct TextGenerationSettings
{
    TextRendering::Font* font = nullptr;
    uint32_t color = 0xFFFFFFFFu;
    int32_t fontSize = 0;
    float scale = 1.0f;
    float lineSpacing = 1.0f;
    int32_t fontStyle = 0;
    bool richText = false;
    bool resizeForBestFit = false;
    int32_t resizeMinSize = 0;
    int32_t resizeMaxSize = 0;
    // 1 overflows (no limit that way); any other value wraps or truncates.
    int32_t verticalOverflow = 0;
    int32_t horizontalOverflow = 0;
    bool updateBounds = false;
    // 0..8 upper left to lower right by rows; 9 or more: no anchor.
    int32_t anchor = 0;
    float extentsWidth = 0.0f;
    float extentsHeight = 0.0f;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    bool generateOutOfBounds = false;
    bool alignByGeometry = false;
};

// The native record behind the scripts' TextGenerator: the vertices,
// characters and lines of the last populate, in the canvas' space (y up).
class TextGenerator
{
public:
    TextGenerator();

    // Lays the UTF-8 text out; false (and nothing else done) without a font.
    bool Populate(const char* utf8Text, const TextGenerationSettings& settings);
    // The same from UTF-16 units (a script string's own).
    bool Populate(const uint16_t* units, size_t unitCount, const TextGenerationSettings& settings);

    const dynamic_array<UIVertex>& GetVertices() const { return m_Vertices; }
    const dynamic_array<UICharInfo>& GetCharacters() const { return m_Characters; }
    const dynamic_array<UILineInfo>& GetLines() const { return m_Lines; }
    bool Succeeded() const { return m_Success; }
    // The vertices written, 0 unless the last populate succeeded.
    int32_t GetVertexCount() const { return m_Success ? m_VertexCount : 0; }
    // The vertices of the last successful populate, kept after a failed one.
    int32_t GetGeneratedVertexCount() const { return m_VertexCount; }
    float GetRectWidth() const { return m_RectWidth; }
    float GetRectHeight() const { return m_RectHeight; }
    int32_t GetFontSizeUsedForBestFit() const { return m_FontSizeUsedForBestFit; }

private:
    // Lays out the first unitCount units of m_Text.
    bool Generate(size_t unitCount, const TextGenerationSettings& settings);

    dynamic_array<UIVertex> m_Vertices;
    dynamic_array<UICharInfo> m_Characters;
    dynamic_array<UILineInfo> m_Lines;
    dynamic_array<uint16_t> m_Text;
    TextLayoutBuffers m_Buffers;
    bool m_Success = false;
    float m_RectWidth = 0.0f;
    float m_RectHeight = 0.0f;
    int32_t m_VertexCount = 0;
    int32_t m_FontSizeUsedForBestFit = 0;
};
