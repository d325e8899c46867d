#pragma once

// The canvas UI's label graphic: lays its string out with a font through the
// engine's text generator, turns the glyph quads into its mesh (on whole
// pixels when the canvas is pixel perfect) and answers the layout system with
// the string's preferred size. Dynamic fonts rebuilding their glyph texture
// regenerate every enabled text drawn with them.
//
// Main thread only.

#include "managed/OrvexEngine/TextGenerator.h"
#include "managed/UI/Graphics/FontData.h"
#include "managed/UI/Graphics/MaskableGraphic.h"
#include "managed/UI/Layout/LayoutInterfaces.h"

namespace OrvexEngine
{
class Text : public MaskableGraphic, public ILayoutElement
{
    ZEMBLA_CLASS(Text, MaskableGraphic)
public:
    // The default settings, an empty string, the quad scratch.
    void Ctor();

    // The drawing generator, made on first use with room for the text.
    zembla::Ref<TextGenerator> get_cachedGenerator();
    // The generator the layout questions use.
    zembla::Ref<TextGenerator> get_layoutGenerator();

    zembla::Ref<Texture> get_drawTexture() override;

    zembla::Ref<Font> get_font() { return fontData->font; }
    // Moves the text to the new font's list and marks everything dirty.
    void set_font(zembla::Ref<Font> value);
    virtual zembla::Ref<zembla::String> get_text() { return text; }
    // Null or empty stores the empty string and marks only the geometry.
    virtual void set_text(zembla::Ref<zembla::String> value);

    int32_t get_fontSize() { return fontData->fontSize; }
    void set_fontSize(int32_t value);
    int32_t get_fontStyle() { return fontData->fontStyle; }
    void set_fontStyle(int32_t value);
    bool get_autoSize() { return fontData->autoSize; }
    void set_autoSize(bool value);
    int32_t get_autoSizeMin() { return fontData->autoSizeMin; }
    void set_autoSizeMin(int32_t value);
    int32_t get_autoSizeMax() { return fontData->autoSizeMax; }
    void set_autoSizeMax(int32_t value);
    int32_t get_alignment() { return fontData->alignment; }
    void set_alignment(int32_t value);
    bool get_alignByGlyphGeometry() { return fontData->alignByGlyphGeometry; }
    // Marks only the geometry.
    void set_alignByGlyphGeometry(bool value);
    bool get_richText() { return fontData->richText; }
    void set_richText(bool value);
    int32_t get_horizontalWrap() { return fontData->horizontalWrap; }
    void set_horizontalWrap(int32_t value);
    int32_t get_verticalWrap() { return fontData->verticalWrap; }
    void set_verticalWrap(int32_t value);
    float get_lineSpacing() { return fontData->lineSpacing; }
    void set_lineSpacing(float value);

    // 1 without a canvas; a bitmap font's own size over the text's size; the
    // canvas's scale factor otherwise.
    float get_pixelsPerUnit();
    TextGeneratorSettings BuildGenerationSettings(Vector2 extents);
    // The anchor's point of the unit square; (0, 0) for unknown values.
    static Vector2 AnchorPivot(int32_t anchor);

    void OnPopulateMesh(zembla::Ref<VertexHelper> toFill) override;
    using MaskableGraphic::OnPopulateMesh;
    // Without a font the mesh stays as it was.
    void ApplyGeometry() override;
    void OnEnable() override;
    void OnDisable() override;
    // The font's glyph texture was rebuilt.
    void RefreshForFontTexture();

    // ---- layout element ----
    void CalculateHorizontalInput() override {}
    void CalculateVerticalInput() override {}
    float get_minWidth() override { return 0.0f; }
    float get_preferredWidth() override;
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return 0.0f; }
    float get_preferredHeight() override;
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 0; }

    // ---- fields, in order ----
    zembla::Ref<FontData> fontData;
    zembla::Ref<zembla::String> text;
    zembla::Ref<TextGenerator> cachedGenerator;
    zembla::Ref<TextGenerator> layoutGenerator;
    bool ignoreFontTextureChanges;
    zembla::Ref<zembla::Array<UIVertex>> quadVertices;
};
} // namespace OrvexEngine
