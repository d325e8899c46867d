#pragma once

// TextGenerator: lays a string out with a font into canvas vertices through
// the core's text generator, keeping the last result and generating again
// only when the string or the settings change. TextGeneratorSettings is the
// record of layout settings it takes.
//
// The generator owns its native half from construction until Dispose.
// Main thread only.

#include "Platform/Zembla/corlib/List.h"
#include "Platform/Zembla/FieldOffset.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/CanvasRenderer.h"
#include "managed/OrvexEngine/TextMesh.h"

namespace OrvexEngine
{
struct TextGeneratorSettings
{
    ZEMBLA_VALUE_TYPE(TextGeneratorSettings)

    zembla::Ref<Font> font;
    Color color;
    int32_t fontSize;
    float lineSpacing;
    bool richText;
    float scaleFactor;
    int32_t fontStyle;
    int32_t textAnchor;
    bool alignByGlyphBounds;
    bool bestFit;
    int32_t bestFitMinSize;
    int32_t bestFitMaxSize;
    bool updateBounds;
    int32_t verticalOverflow;
    int32_t horizontalOverflow;
    Vector2 extents;
    Vector2 pivot;
    bool keepOutOfBounds;

    // Colours, scale, spacing, extents and pivot approximately; the rest
    // exactly; fonts by engine-object equality.
    bool Equals(const TextGeneratorSettings& other) const;
};

// A laid-out character: its cursor position (y up) and advance width; the
// 12-byte layout the core fills.
struct UICharInfo
{
    ZEMBLA_VALUE_TYPE(UICharInfo)

    Vector2 cursorPos;
    float charWidth;
};
static_assert(sizeof(UICharInfo) == 12);

// A laid-out line: its first character, height and top edge.
struct UILineInfo
{
    ZEMBLA_VALUE_TYPE(UILineInfo)

    int32_t startCharIdx;
    int32_t height;
    float topY;
};
static_assert(sizeof(UILineInfo) == 12);

class TextGenerator;
ORVEX_NATIVE_BINDING(TextGenerator_Lifetime, void (*)(TextGenerator*));
ORVEX_NATIVE_BINDING(TextGenerator_IntGetter, int32_t (*)(TextGenerator*));
ORVEX_NATIVE_BINDING(TextGenerator_RectOut, void (*)(TextGenerator*, Rect*));
// The three result copies: the list is declared System.Object.
ORVEX_NATIVE_BINDING(TextGenerator_GetResults, void (*)(TextGenerator*, zembla::Object*));
ORVEX_NATIVE_BINDING(TextGenerator_Populate,
                     bool (*)(TextGenerator*, zembla::String*, Font*, Color*, int32_t, float, float, int32_t,
                              bool, bool, int32_t, int32_t, int32_t, int32_t, bool, int32_t, float, float,
                              float, float, bool, bool));

class TextGenerator : public zembla::Object
{
    ZEMBLA_CLASS(TextGenerator, zembla::Object)
public:
    // Room for 50 characters.
    void Ctor() { Ctor(50); }
    // Lists sized for the capacity, then the native generator.
    void Ctor(int32_t capacity);
    void Finalize() { Dispose(); }
    // Frees the native generator; later calls do nothing.
    void Dispose();

    // The next Populate generates whatever it is given.
    void Invalidate() { m_HasGenerated = false; }
    // The last result when nothing changed since the last generation.
    bool Populate(zembla::Ref<zembla::String> text, TextGeneratorSettings settings);
    bool PopulateAlways(zembla::Ref<zembla::String> text, TextGeneratorSettings settings);
    // Unchanged for a dynamic font; otherwise size, style and best fit are
    // cleared with a warning.
    TextGeneratorSettings ValidatedSettings(TextGeneratorSettings settings);
    // Both overflows unbounded: the width of the generated text.
    float GetPreferredWidth(zembla::Ref<zembla::String> text, TextGeneratorSettings settings);
    // The height unbounded: the height of the generated text.
    float GetPreferredHeight(zembla::Ref<zembla::String> text, TextGeneratorSettings settings);

    Rect get_rectExtents();
    // The vertices, characters and lines of the last generation, each
    // fetched once per generation into the generator's own list.
    zembla::Ref<zembla::List<UIVertex>> get_verts();
    zembla::Ref<zembla::List<UICharInfo>> get_characters();
    zembla::Ref<zembla::List<UILineInfo>> get_lines();
    // The same into a caller's list: its array is reused when long enough.
    void GetVertices(zembla::Ref<zembla::List<UIVertex>> vertices);
    void GetCharacters(zembla::Ref<zembla::List<UICharInfo>> characters);
    void GetLines(zembla::Ref<zembla::List<UILineInfo>> lines);
    int32_t get_vertexCount();
    int32_t get_lineCount();
    int32_t get_characterCountVisible();

    // ---- fields, in order ----
    void* m_Ptr;
    zembla::Ref<zembla::String> m_LastString;
    TextGeneratorSettings m_LastSettings;
    bool m_HasGenerated;
    bool m_LastValid;
    zembla::Ref<zembla::List<UIVertex>> m_Verts;
    zembla::Ref<zembla::List<UICharInfo>> m_Characters;
    zembla::Ref<zembla::List<UILineInfo>> m_Lines;
    bool m_CachedVerts;
    bool m_CachedCharacters;
    bool m_CachedLines;
};
static_assert(ZEMBLA_FIELD_OFFSET(TextGenerator, m_Ptr) == zembla::kObjectHeaderSize,
              "the native-handle field comes first");
} // namespace OrvexEngine
