#pragma once

// TextKitBase: what the kit's 3D text and canvas text share. A maskable
// canvas graphic holding the text input and its character codes, every text
// property with its change flags, the working state of a layout pass and
// the virtual operations the two text components implement.
//
// A size, scale, spacing or margin that is not a finite number is refused:
// the setter keeps the stored value, raises nothing and logs one warning.
//
// Setters never rebuild: they store, raise change flags and mark the
// graphic's vertices (V) and, where sizes change, its layout (L) dirty; the
// components rebuild once per frame from the flags:
//   m_needsRebuild  (P) the mesh must be rebuilt;
//   m_sizeDirty     (S) the text's size may have changed;
//   m_inputDirty    (I) the codes must be made again from the input;
//   m_paddingDirty  (D) the glyph padding must be computed again;
//   m_materialChanged (M) a material setter ran.
//
// Main thread only.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Dictionary.h"
#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Math/Matrix4x4.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/UI/Graphics/MaskableGraphic.h"
#include "scripts/TextKit/TextKitFontAsset.h"
#include "scripts/TextKit/TextKitLayoutRecords.h"
#include "scripts/TextKit/TextKitTagAttribute.h"
#include "scripts/TextKit/TextKitValueStack.h"

#include <cstdint>

namespace text_kit
{
class TextKitTextInfo;
class TextKitSettings;
class TextKitSpriteAsset;
class TextKitInlineGraphicManager;
class TextKitTextStyle;

// The input a text lays out.
enum TextKitInputKind : int32_t
{
    kTextKitInputString = 0,
    kTextKitInputFormatted = 1,
    kTextKitInputCodes = 2,
};

// Style bits; the working style adds superscript and subscript.
enum TextKitStyleFlags : int32_t
{
    kTextKitStyleBold = 1,
    kTextKitStyleItalic = 2,
    kTextKitStyleUnderline = 4,
    kTextKitStyleLowercase = 8,
    kTextKitStyleUppercase = 16,
    kTextKitStyleSmallCaps = 32,
    kTextKitStyleStrikethrough = 64,
    kTextKitStyleSuperscript = 128,
    kTextKitStyleSubscript = 256,
};

// A snapshot of the working state of a layout pass, taken at break points
// and line starts so that line breaking can go back. The value stacks are
// copied as records: the snapshot shares each stack's array and keeps its
// own index, so restoring brings the index back, not values overwritten since.
struct TextKitLayoutState
{
    ZEMBLA_VALUE_TYPE(TextKitLayoutState)

    int32_t previousBreakIndex;
    int32_t characterCount;
    int32_t laidVisibleCount;
    int32_t laidSpriteCount;
    int32_t linkCount;
    int32_t lineFirstIndex;
    int32_t lineFirstVisibleIndex;
    int32_t lineLastVisibleIndex;
    int32_t lineNumber;
    float topExtent;
    float bottomExtent;
    float lineTopExtent;
    float lineBottomExtent;
    float lineStartTop;
    float xAdvance;
    float preferredWidth;
    float preferredHeight;
    int32_t style;
    float sizeScale;
    float activeTextSize;
    float baselineShift;
    float lineDrop;
    TextKitLineRecord lineRecord;
    OrvexEngine::Color32 tagColor;
    TextKitValueStack<OrvexEngine::Color32> colorHistory;
    TextKitValueStack<float> textSizeStack;
    TextKitValueStack<int32_t> styleHistory;
    TextKitRange2D laidExtents;
    bool inNoParse;
};

class TextKitBase : public OrvexEngine::MaskableGraphic
{
    ZEMBLA_CLASS(TextKitBase, OrvexEngine::MaskableGraphic)
public:
    using Color = OrvexEngine::Color;
    using Color32 = OrvexEngine::Color32;
    using Material = OrvexEngine::Material;
    using Vector2 = OrvexEngine::Vector2;
    using Vector3 = OrvexEngine::Vector3;
    using Vector4 = OrvexEngine::Vector4;
    using FontCache = zembla::Dictionary<int32_t, zembla::Ref<TextKitFontAsset>>;
    using MaterialCache = zembla::Dictionary<int32_t, zembla::Ref<Material>>;

    // The preferred-size cache value that means "not computed".
    static constexpr float kSizeNotComputed = 9999.0f;
    static constexpr int32_t kNoLimit = 99999;
    // The colour inline sprites take unless tinted.
    static Color32 s_defaultSpriteColor;

    // Every field to its default, then the maskable graphic's construction.
    void Ctor();

    // ---- text input ----
    zembla::Ref<zembla::String> get_text() { return m_sourceText; }
    // No equality test: the same string again still rebuilds.
    void set_text(zembla::Ref<zembla::String> value);
    // The format with up to three values: {k} or {k:d} writes value k (0 to
    // 2) with d decimals into the formatted characters, no string made. The
    // same format and values again change nothing.
    void SetText(zembla::Ref<zembla::String> format, float value0);
    void SetText(zembla::Ref<zembla::String> format, float value0, float value1);
    void SetText(zembla::Ref<zembla::String> format, float value0, float value1, float value2);
    // The codes made at once from the string; the stored text is unchanged.
    void SetTextImmediate(zembla::Ref<zembla::String> value);
    // One code per character (a backslash before r, t or n read as that
    // control character); a null or empty array changes nothing.
    void SetCharacters(zembla::Ref<zembla::Array<char16_t>> chars);
    // The codes from the input of its kind, then the buffers sized for them.
    void ConvertInputToCodes();

    // ---- layout snapshots (the layout info must exist) ----
    // The working state into the snapshot, with the buffer index and
    // character count given; the current line's record when it exists.
    void SaveLayoutState(TextKitLayoutState& state, int32_t index, int32_t count);
    // The snapshot back into the working state (the laid character count one
    // past the saved count, the link count and the line record too); returns
    // the buffer index at which the layout goes on.
    int32_t RestoreLayoutState(const TextKitLayoutState& state);

    // ---- glyph vertices and text-info operations ----
    // Fills the four vertices of the record at the laid character count:
    // positions from its corners, colours from vertexColor (alpha no more
    // than the text colour's; the corner colours multiplied in unless a
    // colour tag is in force) and atlas coordinates of the current glyph,
    // widened by padding (and stylePadding when the material has a weight).
    void RecordGlyphVertices(Color32 vertexColor, float padding, float stylePadding);
    // The record's vertices into the first mesh buffers at firstVertex ..
    // firstVertex + 3 (bottom-left, top-left, top-right, bottom-right); the
    // record keeps firstVertex. Out-of-range indices log an error and write
    // nothing.
    void CopyCharacterVertices(int32_t characterIndex, int32_t firstVertex);
    // (x mod 5) / 5 in 4096 steps, rounded half to even, plus (y mod 5) / 5;
    // the scale as the second coordinate.
    static Vector2 PackTexCoord(float x, float y, float scale);
    // The line records grown for size lines (the kit's growth rule on
    // size + 1), old records kept and new ones with empty extents; stored in
    // the layout info and returned.
    zembla::Ref<zembla::Array<TextKitLineRecord>> GrowLineRecords(int32_t size);
    // Lays the text out for its text info only (output mode 1 during the
    // pass); the code buffer keeps the text until the input is converted
    // again, and no change flag is raised.
    zembla::Ref<TextKitTextInfo> LayoutTextInfo(zembla::Ref<zembla::String> text);
    // The codes up to the first 0 without their accepted tags into the
    // element list; notes whether a tag turned bold on. Returns the count.
    int32_t CollectCharacters(zembla::Ref<zembla::Array<int32_t>> codes);
    // The same, also counting the quads the text will need: one per
    // character that is not white space, three per underline tag.
    // With a sprite counter (canvas text), a sprite tag adds its character
    // (0xE000 + the sprite's index) and one sprite, and no visible quad.
    int32_t ScanCharacters(zembla::Ref<zembla::Array<int32_t>> codes, int32_t& visible,
                           int32_t* sprites = nullptr);

    // ---- rich-text tags ----
    // Reads the tag whose '<' is just before start. An accepted tag changes
    // the working state, end is its '>' and the result is true; a rejected
    // one returns false (its '<' is laid out as a character), keeps what it
    // already changed and logs nothing.
    bool ParseRichTextTag(zembla::Ref<zembla::Array<int32_t>> codes, int32_t start, int32_t* end);
    // The value of length characters from start (decimalPoint the index of
    // its '.', or 0): four integer and three decimal digits count, -9999
    // for anything not a number, 0 for a start of 0.
    static float ParseTagNumber(zembla::Ref<zembla::Array<char16_t>> chars, int32_t start, int32_t length,
                                int32_t decimalPoint);
    // #RRGGBB (7), #RRGGBBAA (9), or the same after "color=" (13, 15); white
    // for any other length.
    static Color32 ParseHexColor(zembla::Ref<zembla::Array<char16_t>> tag, int32_t length);
    // #RRGGBB (7) or #RRGGBBAA (9) from start; white for any other length.
    static Color32 ParseHexColorAt(zembla::Ref<zembla::Array<char16_t>> chars, int32_t start, int32_t length);
    static int32_t HexDigitValue(char16_t c);

    // ---- font and materials ----
    zembla::Ref<TextKitFontAsset> get_font() { return m_typeface; }
    void set_font(zembla::Ref<TextKitFontAsset> value);
    zembla::Ref<Material> get_commonMaterial() { return m_commonMaterial; }
    void set_commonMaterial(zembla::Ref<Material> value);
    zembla::Ref<Material> get_instanceMaterial();
    void set_instanceMaterial(zembla::Ref<Material> value);
    zembla::Ref<Material> get_unmaskedMaterial() { return m_unmaskedMaterial; }
    void set_unmaskedMaterial(zembla::Ref<Material> value);

    // ---- colours ----
    Color get_color() { return m_textColor; }
    void set_color(Color value);
    float get_alpha() { return m_textColor.a; }
    void set_alpha(float value);
    bool get_tintInlineSprites() { return m_tintInlineSprites; }
    void set_tintInlineSprites(bool value);
    bool get_useCornerColors() { return m_useCornerColors; }
    void set_useCornerColors(bool value);
    TextKitCornerColors get_cornerColors() { return m_cornerColors; }
    void set_cornerColors(TextKitCornerColors value);
    bool get_ignoreColorTags() { return m_ignoreColorTags; }
    void set_ignoreColorTags(bool value);
    // Without a shared material the last value; else read from the material
    // and kept.
    Color32 get_materialFaceColor();
    void set_materialFaceColor(Color32 value);
    Color32 get_materialOutlineColor();
    void set_materialOutlineColor(Color32 value);
    float get_materialOutlineWidth();
    void set_materialOutlineWidth(float value);

    // ---- size and style ----
    float get_textSize() { return m_textSize; }
    // While auto size is off the size is also the manual size.
    void set_textSize(float value);
    float get_sizeScale() { return m_sizeScale; }
    bool get_autoFit() { return m_autoFit; }
    void set_autoFit(bool value);
    float get_fitMinSize() { return m_fitMinSize; }
    void set_fitMinSize(float value);
    float get_fitMaxSize() { return m_fitMaxSize; }
    void set_fitMaxSize(float value);
    int32_t get_styleFlags() { return m_styleFlags; }
    void set_styleFlags(int32_t value);
    int32_t get_alignment() { return m_alignment; }
    void set_alignment(int32_t value);

    // ---- spacing and wrapping ----
    float get_letterSpacing() { return m_letterSpacing; }
    void set_letterSpacing(float value);
    float get_lineGap() { return m_lineGap; }
    void set_lineGap(float value);
    float get_paragraphGap() { return m_paragraphGap; }
    void set_paragraphGap(float value);
    float get_maxWidthAdjust() { return m_maxWidthAdjust; }
    void set_maxWidthAdjust(float value);
    bool get_wrapWords() { return m_wrapWords; }
    void set_wrapWords(bool value);
    float get_wrapBalance() { return m_wrapBalance; }
    void set_wrapBalance(float value);
    int32_t get_overflowKind() { return m_overflow; }
    void set_overflowKind(int32_t value);
    bool get_useKerning() { return m_useKerning; }
    void set_useKerning(bool value);
    bool get_addExtraPadding() { return m_addExtraPadding; }
    void set_addExtraPadding(bool value);

    // ---- modes and switches ----
    bool get_parseTags() { return m_parseTags; }
    void set_parseTags(bool value);
    bool get_parseEscapes() { return m_parseEscapes; }
    void set_parseEscapes(bool value);
    bool get_drawOnTop() { return m_drawOnTop; }
    void set_drawOnTop(bool value);
    bool get_orthographicScale() { return m_orthographicScale; }
    void set_orthographicScale(bool value);
    bool get_cullWhenHidden() { return m_cullWhenHidden; }
    void set_cullWhenHidden(bool value);
    bool get_skipCulling() { return m_skipCulling; }
    void set_skipCulling(bool value);
    int32_t get_uMapping() { return m_uMapping; }
    void set_uMapping(int32_t value);
    int32_t get_vMapping() { return m_vMapping; }
    void set_vMapping(int32_t value);
    int32_t get_outputMode() { return m_outputMode; }
    void set_outputMode(int32_t value);
    int32_t get_visibleCharacterLimit() { return m_visibleCharacterLimit; }
    void set_visibleCharacterLimit(int32_t value);
    int32_t get_visibleWordLimit() { return m_visibleWordLimit; }
    void set_visibleWordLimit(int32_t value);
    int32_t get_visibleLineLimit() { return m_visibleLineLimit; }
    void set_visibleLineLimit(int32_t value);
    int32_t get_shownPage() { return m_shownPage; }
    void set_shownPage(int32_t value);
    Vector4 get_margin() { return m_areaMargins; }
    void set_margin(Vector4 value);

    // ---- layout results and cached parts ----
    zembla::Ref<TextKitTextInfo> get_layoutInfo() { return m_layoutInfo; }
    zembla::Ref<OrvexEngine::Mesh> get_mesh() { return m_glyphMesh; }
    bool get_needsRebuild() { return m_needsRebuild; }
    void set_needsRebuild(bool value);
    OrvexEngine::Transform* get_transform();
    zembla::Ref<OrvexEngine::RectTransform> get_rectTransform() override;
    float get_flexibleHeight() { return m_layoutFlexHeight; }
    float get_flexibleWidth() { return m_layoutFlexWidth; }
    float get_minHeight() { return m_layoutMinHeight; }
    float get_minWidth() { return m_layoutMinWidth; }
    int32_t get_layoutPriority() { return m_layoutRank; }

    // ---- preferred size ----
    // Measuring passes at the preferred font size (the fit maximum while
    // auto size is on, else the text size); the input is converted first
    // where it changed (not by the overloads taking an area). Only the
    // area's width is used; an infinite width never wraps.
    Vector2 GetPreferredSize();
    // The width of a pass at (width, height), the height of a second one.
    Vector2 GetPreferredSize(float width, float height);
    // The text goes into the code buffer, which keeps it until the input is
    // converted again; no change flag is raised.
    Vector2 GetPreferredSize(zembla::Ref<zembla::String> text);
    Vector2 GetPreferredSize(zembla::Ref<zembla::String> text, float width, float height);
    // Unbounded.
    float QueryPreferredWidth();
    // Within the text area's width (unbounded when it is 0).
    float QueryPreferredHeight();
    float QueryPreferredWidth(Vector2 area);
    float QueryPreferredHeight(Vector2 area);
    // The value of the last layout pass; measured on every read while it is
    // kSizeNotComputed.
    float get_preferredWidth();
    float get_preferredHeight();
    // The pen advanced, lines broken and their heights tracked over the code
    // buffer without vertices: (the widest paragraph as if unwrapped, the
    // first line's top to the lowest descender), plus the positive margins.
    // Without a font asset with built lookups: a warning and (0, 0). A
    // character neither the font nor its 'X' has is skipped.
    virtual Vector2 MeasureLayout(float textSize, Vector2 area);

    // ---- virtual operations the components implement ----
    virtual void ResolveFontAsset() {}
    virtual void ApplySharedMaterial(zembla::Ref<Material>) {}
    virtual void ApplyInstanceMaterial(zembla::Ref<Material>) {}
    virtual void ApplyBaseMaterial(zembla::Ref<Material>) {}
    virtual void ApplyFaceColor(Color32) {}
    virtual void ApplyOutlineColor(Color32) {}
    virtual void ApplyOutlineWidth(float) {}
    virtual void ApplyDepthMode() {}
    virtual void ApplyCullMode() {}
    // The padding of the material (the common one without an argument) for
    // the extra-padding and bold-tag flags; also notes masking and weight.
    virtual float ComputeMaterialPadding();
    virtual float ComputeMaterialPadding(zembla::Ref<Material> material);
    virtual zembla::Ref<zembla::Array<Vector3>> GetTextAreaCorners() { return {}; }
    virtual void UpdateMeshNow() {}
    virtual int32_t SizeTextBuffers(zembla::Ref<zembla::Array<int32_t>>) { return 0; }
    virtual void BuildTextMesh() {}
    // Moves the records first .. last (nothing when first > last; indices
    // outside the records are left out) down by offset: corners, ascender,
    // baseline and descender, and the vertex positions of visible records.
    // The same for both components.
    virtual void ShiftCharactersVertically(int32_t first, int32_t last, float offset);
    virtual void UpdateTextArea() {}

    // ---- routines of the components that the mesh generation calls ----
    // The first mesh buffers resized to quadCount quads.
    virtual void GrowMeshBuffers(int32_t) {}
    virtual void RescaleGlyphScale(float, float) {}
    // The displayed mesh emptied.
    virtual void EmptyMesh() {}
    virtual void StartMasking() {}
    virtual void StopMasking() {}
    // Canvas text only (the 3D text lays out no inline sprites): the four
    // vertices of the sprite record at the laid count, with the vertex
    // colour; that record's vertices into the inline-graphics buffer at
    // vertexIndex; and, at the end of a pass that uploaded, the mesh and the
    // laid sprites handed to their canvas renderers.
    virtual void RecordSpriteVertices(Color32) {}
    virtual void CopySpriteVertices(int32_t, int32_t) {}
    virtual void PresentCanvasMesh() {}
    // One strip of three quads (start cap, middle, end cap) of the underline
    // glyph from start to end, written at vertexIndex, which advances by 12;
    // the buffers grow when the strip does not fit. Without the underline
    // glyph: a warning (unless missing glyphs are quiet) and nothing drawn.
    void AppendLineDecoration(Vector3 start, Vector3 end, int32_t& vertexIndex, float startScale,
                              float endScale, float maxScale, Color32 color32);

    // What the layout stage hands to the output stage.
    struct LayoutOutcome
    {
        float visibleDescender;
        int32_t pageIndex;
    };
    // The output stage of a pass: anchoring, alignment, texture mapping and
    // the vertex copy into the mesh buffers, run after the layout stage on
    // the laid-out records.
    virtual void WriteTextVertices(const LayoutOutcome& outcome);
    // The walk state of the underline and strike-through runs.
    struct DecorationWalk;
    Vector3 BlockAnchor(const LayoutOutcome& outcome);
    void JustifyLine(Vector3& justification, const TextKitLineRecord& line, int32_t lineNumber, int32_t r,
                     int32_t c, int32_t lastLine);
    void NoteWord(int32_t r, int32_t c, int32_t count, int32_t& wordStart, bool& inWord,
                  TextKitLineRecord& line);
    // A run starts at a shown character and ends at the line's last visible
    // character, a hidden one or the style's end, appended at decorationIndex.
    void WalkUnderline(DecorationWalk& walk, int32_t r, int32_t count, const TextKitLineRecord& line,
                       bool decorationVisible, int32_t& decorationIndex, float underlineOffset);
    void WalkStrikethrough(DecorationWalk& walk, int32_t r, int32_t count, const TextKitLineRecord& line,
                           bool decorationVisible, int32_t& decorationIndex, float mid,
                           const Vector3& offset);
    // The factor of the packed glyph scale (3D text: the z of the lossy scale).
    virtual float SecondCoordinateScale() { return 1.0f; }
    // The texture-coordinate offset and its step per line.
    virtual Vector2 TextureOffset() const { return Vector2(0.0f, 0.0f); }
    virtual float TextureLineOffset() const { return 0.0f; }

    // Restarts of the pass (auto size, width and line-gap adjustment,
    // ellipsis and truncation) run as a loop, at most this many passes in
    // one build; past it the last pass stays and one warning is logged.
    static constexpr int32_t kMaxPassesPerBuild = 1000;

    // ---- fields, in declaration order ----
    zembla::Ref<zembla::String> m_sourceText;
    zembla::Ref<TextKitFontAsset> m_typeface;
    zembla::Ref<TextKitFontAsset> m_activeTypeface;
    bool m_materialHasWeight;
    zembla::Ref<FontCache> m_typefaceCache;
    zembla::Ref<MaterialCache> m_materialCache;
    zembla::Ref<Material> m_commonMaterial;
    zembla::Ref<Material> m_activeMaterial;
    zembla::Ref<Material> m_instanceMaterial;
    zembla::Ref<Material> m_unmaskedMaterial;
    zembla::Ref<Material> m_previousUnmaskedMaterial;
    bool m_materialChanged;
    zembla::Ref<Material> m_stencilMaterial;
    Color m_textColor;
    Color32 m_textColorBytes;
    bool m_tintInlineSprites;
    bool m_tintThisSprite;
    Color32 m_inlineSpriteColor;
    bool m_useCornerColors;
    TextKitCornerColors m_cornerColors;
    bool m_ignoreColorTags;
    Color32 m_materialFaceColor;
    Color32 m_materialOutlineColor;
    float m_materialOutlineWidth;
    float m_textSize;
    float m_activeTextSize;
    float m_manualTextSize;
    TextKitValueStack<float> m_textSizeStack;
    bool m_autoFit;
    float m_fitUpperBound;
    float m_fitLowerBound;
    float m_fitMinSize;
    float m_fitMaxSize;
    int32_t m_styleFlags;
    int32_t m_activeStyleFlags;
    bool m_boldFromTag;
    int32_t m_alignment;
    int32_t m_lineAlignment;
    zembla::Ref<zembla::Array<Vector3>> m_areaCorners;
    float m_letterSpacing;
    float m_tagLetterSpacing;
    float m_tagFixedAdvance;
    float m_lineGap;
    float m_fitLineGapAdjust;
    float m_tagLineHeight;
    float m_fitLineGapLimit;
    float m_paragraphGap;
    float m_maxWidthAdjust;
    float m_fitWidthAdjust;
    bool m_wrapWords;
    bool m_wrapAnywhere;
    bool m_inNoBreak;
    float m_wrapBalance;
    int32_t m_overflow;
    bool m_truncated;
    bool m_useKerning;
    bool m_addExtraPadding;
    bool m_paddingDirty;
    bool m_parseTags;
    bool m_parseEscapes;
    bool m_drawOnTop;
    bool m_orthographicScale;
    bool m_cullWhenHidden;
    bool m_skipCulling;
    int32_t m_uMapping;
    int32_t m_vMapping;
    int32_t m_outputMode;
    int32_t m_visibleCharacterLimit;
    int32_t m_visibleWordLimit;
    int32_t m_visibleLineLimit;
    int32_t m_shownPage;
    bool m_pageBreakPending;
    Vector4 m_areaMargins;
    float m_tagMarginLeft;
    float m_tagMarginRight;
    float m_areaWidth;
    float m_areaHeight;
    float m_tagWidthLimit;
    zembla::Ref<TextKitTextInfo> m_layoutInfo;
    bool m_needsRebuild;
    zembla::Ref<OrvexEngine::Transform> m_cachedTransform;
    zembla::Ref<OrvexEngine::RectTransform> m_cachedRectTransform;
    zembla::Ref<OrvexEngine::Mesh> m_glyphMesh;
    float m_layoutFlexHeight;
    float m_layoutFlexWidth;
    float m_layoutMinHeight;
    float m_layoutMinWidth;
    float m_cachedPreferredWidth;
    float m_cachedPreferredHeight;
    int32_t m_layoutRank;
    bool m_sizeDirty;
    bool m_layoutDirty;
    bool m_awoken;
    bool m_eventsHooked;
    bool m_inputDirty;
    int32_t m_inputKind;
    zembla::Ref<zembla::String> m_lastFormat;
    float m_lastValue0;
    float m_lastValue1;
    float m_lastValue2;
    float m_sizeScale;
    zembla::Ref<zembla::Array<char16_t>> m_tagChars;
    zembla::Ref<zembla::Array<TextKitTagAttribute>> m_tagAttributes;
    float m_lineIndentFromTag;
    float m_indentFromTag;
    TextKitValueStack<float> m_indentHistory;
    bool m_inNoParse;
    TextKitLinkRecord m_linkInProgress;
    bool m_scanningText;
    zembla::Ref<zembla::Array<int32_t>> m_codeBuffer;
    zembla::Ref<zembla::Array<TextKitCharacterRecord>> m_measureRecords;
    zembla::Ref<zembla::Array<char16_t>> m_formattedChars;
    int32_t m_formattedLength;
    zembla::Ref<zembla::List<char16_t>> m_elementList;
    zembla::Ref<TextKitSettings> m_settings;
    bool m_firstAllocation;
    bool m_quietMissingGlyphs;
    int32_t m_laidCharacterCount;
    int32_t m_laidVisibleCount;
    int32_t m_laidSpriteCount;
    int32_t m_lineFirstIndex;
    int32_t m_lineFirstVisibleIndex;
    int32_t m_lineLastIndex;
    int32_t m_lineLastVisibleIndex;
    int32_t m_currentLine;
    int32_t m_currentPage;
    float m_topExtent;
    float m_bottomExtent;
    float m_lineTopExtent;
    float m_lineBottomExtent;
    float m_lineStartTop;
    float m_lineGapAdjust;
    float m_lineDrop;
    TextKitRange2D m_laidExtents;
    Color32 m_tagColor;
    TextKitValueStack<Color32> m_colorHistory;
    bool m_layoutMeasured;
    TextKitValueStack<int32_t> m_styleHistory;
    float m_materialPadding;
    float m_baselineShift;
    float m_penX;
    int32_t m_elementKind;
    zembla::Ref<TextKitGlyph> m_currentGlyph;
    zembla::Ref<TextKitSpriteAsset> m_spriteSet;
    int32_t m_inlineSpriteCount;
    int32_t m_inlineSpriteIndex;
    // Found or added on the first inline sprite.
    zembla::Ref<TextKitInlineGraphicManager> m_inlineSprites;
    zembla::Ref<zembla::Array<float>> m_roundingAddends;
    Vector2 m_largeExtent;
    // The font's low-line glyph (code 95), drawn for underline and strike-through.
    zembla::Ref<TextKitGlyph> m_underlineGlyph;
    // Each component's state of the mesh generation, declared once here for
    // both: the saved word-wrap and line-start states, the pass and
    // character-wrap retry counters, and whether masking is on.
    TextKitLayoutState m_wrapPointState;
    TextKitLayoutState m_lineStartState;
    int32_t m_buildPassCount;
    int32_t m_charWrapRetryCount;
    bool m_isMaskingActive;

    // The code buffer ends after the source of the character record (an
    // ellipsis in its place when asked) and the character list after the
    // record; false, nothing written, when the record is not one of the
    // records or its source is not a code before the buffer's last entry.
    bool CutCodesAfter(int32_t recordIndex, bool withEllipsis);

protected:
    friend class TextKitLayoutPass;
    friend void DescribeTextKitLayoutFields(zembla::ClassBuilder<TextKitBase>& c);
    enum class PassEnd
    {
        Finished,
        Restart,
        Abandoned,
    };
    // The mesh generation: passes one after another while a pass asks to
    // run again, within kMaxPassesPerBuild.
    void GenerateTextMesh();
    // One pass: the layout stage, the output stage and the upload.
    PassEnd RunMeshPass();
    float PreferredFontSize() const;
    void ConvertInputIfNeeded();
    // The code in the case the style asks for (upper, lower, or small caps,
    // which also sets the size scale from scaleFactor); the code itself
    // otherwise.
    int32_t ApplyCaseStyle(int32_t c, float scaleFactor);
    // The pen, the tag offsets and margins, the line counters and extents
    // and the text's extents to where a layout pass starts them.
    void ResetPenAndLines();
    // The current font's glyph for the code.
    bool LookUpGlyph(int32_t c, zembla::Ref<TextKitGlyph>& glyph);
    // The same, else for the code in its other case (c becomes that code).
    bool LookUpGlyphAnyCase(int32_t& c, zembla::Ref<TextKitGlyph>& glyph);
    // The component's differences from the 3D text's pass.
    // On waking: the project settings when the text holds none; with them,
    // while the apply-settings-defaults flag is set, word wrapping, kerning
    // and extra padding take the settings' defaults and the flag is cleared,
    // and on every wake the missing-glyph warnings follow the settings.
    void TakeSettingsDefaults();
    // With the environment texture set on the common material: the matrix
    // of its environment rotation (Euler degrees; no translation, unit
    // scale) into matrix and onto the material; else nothing changes.
    void WriteEnvironmentRotation(OrvexEngine::Matrix4x4& matrix);
    // Without a font asset: the settings' default, else the fallback
    // resource; false (with a warning) when still none.
    bool FindFallbackTypeface();
    // The font's low line (95) for decorations; a warning when it is missing
    // unless the settings silence it.
    void LookUpUnderlineGlyph();
    // The character records and the first mesh's buffers for the codes;
    // the first vertex growth after Awake is exact, later ones by the
    // growth rule. Returns the character count.
    int32_t SizeSingleMeshBuffers(zembla::Ref<zembla::Array<int32_t>> codes, bool& firstAllocation,
                                  int32_t* sprites = nullptr);
    virtual bool IsCanvasText() const { return false; }
    virtual bool IsRightToLeft() const { return false; }
    // The text container has both its default width and height.
    virtual bool ContainerHasDefaultSize() { return false; }

private:
    // A character's second coordinates by the mapping modes, packed.
    void WriteSecondCoordinates(TextKitCharacterRecord& record, const TextKitLineRecord& line,
                                Vector3 justification, float scaleFactor, Vector2 texOffset,
                                float texLineOffset);

protected:
private:
    // The styles whose definitions are being walked, innermost last.
    static constexpr int32_t kStyleNesting = 16;
    int32_t m_expandingStyles[kStyleNesting];
    int32_t m_expandingCount;
    // How many leading tag characters the last tag wrote (the rest are 0),
    // and how many attribute records it filled.
    int32_t m_tagCharsUsed;
    int32_t m_tagAttributeCount;
    // The record k of the tag just read; past its attributes, unnamed and empty.
    TextKitTagAttribute TagAttribute(int32_t k) const;

    // The measuring pass's running state (line widths, the wrap retries).
    struct MeasureState;
    // The measure record of the index, the records grown to hold it.
    TextKitCharacterRecord& MeasureRecord(int32_t index);
    // The line's top moved since the line began (without a tag line height).
    bool MeasureLineTopMoved() const;
    // The glyph or sprite of the code c (its other case, else the fallback)
    // as the current glyph, with its scale and kind; false when it has none.
    bool MeasureElementGlyph(const MeasureState& state, int32_t& c, float& s, TextKitElementKind& kind);
    float MeasurePenAdjust(MeasureState& state, int32_t count, int32_t c, float s, const TextKitGlyph& g,
                           TextKitFontAsset& font);
    // The record's baseline and extents and the line's; returns the ascender.
    float MeasureVerticalExtents(const MeasureState& state, int32_t count, TextKitElementKind kind, float s,
                                 const zembla::Ref<TextKitFaceInfo>& face);
    // The width test: true when the line wrapped back to the break point (i).
    bool MeasureWrap(MeasureState& state, int32_t& i, int32_t c, int32_t count, float s,
                     const TextKitGlyph& g, TextKitElementKind kind);
    // A line ends at a line feed or the last element.
    void MeasureLineEnd(MeasureState& state, int32_t i, int32_t c, int32_t count, bool last, float s,
                        float ascender);
    void MeasureBreakPoint(MeasureState& state, int32_t i, int32_t c, int32_t count, bool last);

    bool DispatchTag(int32_t start, int32_t length, int32_t unit);
    float TagNumber(const TextKitTagAttribute& first);
    bool TagAmount(const TextKitTagAttribute& first, int32_t unit, bool takesEm, bool takesPercent,
                   float percentOf, float* out);
    bool ApplyStyleFlagTag(int32_t kind, int32_t name);
    bool ApplyMetricTag(int32_t kind, int32_t name, const TextKitTagAttribute& first, int32_t unit);
    bool ApplyFontTag();
    bool ApplyStyleTag(bool closing);
    bool ApplySpriteTag();
    // Walks a style's definition, parsing every tag in it.
    void ExpandStyle(zembla::Ref<TextKitTextStyle> style, bool closing);
    void RecomputeSizeScale();
    // Raises the input, rebuild and size flags, then marks vertices and layout.
    void MarkInputChanged();
    Color32 ReadMaterialColor(int32_t nameID, Color32& kept);
    template <class T> void StoreMaterialValue(T& field, T value)
    {
        m_needsRebuild = true;
        field = value;
        MarkGeometryDirty();
    }
};
} // namespace text_kit
