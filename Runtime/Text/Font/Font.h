#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Text/Faces/FontFaceCache.h"
#include "Runtime/Text/Font/GlyphCellIndex.h"
#include "Runtime/Text/Font/TextFormat.h"

class Material;
class Texture;
class Texture2D;

// One character of a font: its quad relative to the pen on the baseline and
// its texture rectangle (for dynamic glyphs y is the top edge and the height
// negative), the pen advance, the pixel size and style it was made for (0 =
// the font's own), the frame that last needed it, and whether it is stored
// with its axes swapped.
struct CharacterInfo
{
    int32_t index = -1;
    Rectf uv;
    Rectf vert;
    float advance = 0.0f;
    int32_t size = 0;
    int32_t style = 0;
    int32_t lastUsedFrame = 0;
    bool flipped = false;

    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A glyph rasterised for the texture: 8-bit pixels (null without any),
// bitmap sizes, the quad in text units and the advance.
struct RasterizedGlyph
{
    dynamic_array<uint8_t> pixels = dynamic_array<uint8_t>(kMemFont);
    int32_t width = 0;
    int32_t rows = 0;
    int32_t pitch = 0;
    Rectf vert;
    float advance = 0.0f;
};

namespace TextRendering
{
// The font asset as the rest of the engine sees it: a static font (pre-rendered
// characters on a texture) or a dynamic one (font data rasterised on demand
// into a texture it owns). Class 128 "Font"; its one implementation is
// TextRenderingPrivate::Font.
class Font : public NamedObject
{
public:
    static constexpr int kClassID = 128;
    static const char* GetTypeString() { return "Font"; }

    Font(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }

    virtual bool IsDynamic() const = 0;
    virtual void GetCharacterRenderInfo(uint32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                        bool& flipped) const = 0;
    virtual float GetCharacterWidth(uint32_t code, int32_t size, int32_t style) const = 0;
    // Both queries above in one look-up: the rects and the advance.
    virtual float GetCharacterLayoutInfo(uint32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                         bool& flipped) const = 0;
    virtual bool HasCharacterInTexture(uint32_t code, int32_t size, int32_t style) = 0;
    virtual bool HasCharacter(uint32_t code) = 0;
    // The glyph texture's instance ID, 0 when none.
    virtual int32_t GetTexture() const = 0;
    virtual bool RequestCharactersInTexture(const uint16_t* text, int32_t count, int32_t size, int32_t style,
                                            const dynamic_array<TextFormatTag>* tags, float scale) = 0;
    virtual int32_t GetCharacterIndexAtWidth(const uint16_t* text, int32_t count, int32_t size, int32_t style,
                                             float width) = 0;
    virtual float GetLineSpacing() const = 0;
    virtual float GetAscent() const = 0;
    virtual int32_t GetFontSize() const = 0;
    virtual int32_t GetMaterial() const = 0;
    // The kerning of the pair (first, second) in font units; false when the
    // font has none for it.
    virtual bool FindKerning(uint16_t first, uint16_t second, float& value) const = 0;
    virtual bool HasKerningValues() const = 0;
};
} // namespace TextRendering

namespace TextRenderingPrivate
{
// Fonts with their lookups, glyph texture and faces.
//
// Lookups: characters below 256 at size and style 0 sit in a table of 256
// slots; every other record is in a vector sorted by (index as unsigned, size,
// style), searched by halves. Neither allocates.
//
// Main thread only; the font holds no lock. The conversion bitmap, the device
// font index and the rebuild depth are process-wide and unlocked, and
// RenderGlyph is not reentrant.
class Font final : public TextRendering::Font
{
public:
    static constexpr int32_t kDynamicConvertCase = -2;
    static constexpr int32_t kMaxFontSize = 500;
    static constexpr int kVersion = 4;

    Font(MemoryLabel label, CreationMode mode);
    ~Font() override;

    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    int64_t GetRuntimeMemorySize() const override { return sizeof(Font); }
    void TransferWrite(StreamWrite& transfer) override;
    void TransferRead(StreamRead& transfer) override;
    void TransferRemap(PPtrRemap& transfer) override;
    void TransferTypeTree(TypeTreeBuild& transfer) override;
    void TransferSwappedRead(SwappedStreamRead& transfer) override;
    void TransferConvertingRead(ConvertingRead& transfer) override;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    static void RegisterClass();

    // Per-character queries.
    bool IsDynamic() const override { return m_ConvertCase == kDynamicConvertCase; }
    void GetCharacterRenderInfo(uint32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                bool& flipped) const override;
    float GetCharacterWidth(uint32_t code, int32_t size, int32_t style) const override;
    float GetCharacterLayoutInfo(uint32_t code, int32_t size, int32_t style, Rectf& vert, Rectf& uv,
                                 bool& flipped) const override;
    bool HasCharacterInTexture(uint32_t code, int32_t size, int32_t style) override;
    bool HasCharacter(uint32_t code) override;
    int32_t GetTexture() const override;
    int32_t CharacterToIndex(uint32_t code) const;

    // Rebuilds the character table and the extended records from m_CharacterRects.
    void CacheRects();
    // Calls the scripts' "InvokeTextureRebuilt_Internal" with this font's wrapper.
    void NotifyTextureRebuilt();

    // The glyph cache of dynamic fonts (static fonts pass every request).
    bool RequestCharactersInTexture(const uint16_t* text, int32_t count, int32_t size, int32_t style,
                                    const dynamic_array<TextFormatTag>* tags, float scale) override;
    int32_t GetCharacterIndexAtWidth(const uint16_t* text, int32_t count, int32_t size, int32_t style,
                                     float width) override;
    bool AddCharacterToTexture(uint32_t code, int32_t size, int32_t style, float scale);
    bool ResetCachedTexture();
    void GrowTexture(int32_t largestSize);
    // Places a cell on the current page, moving to the next page when it is
    // full; the cell's corner on its page, false when no page is left.
    bool PackGlyphCell(int32_t width, int32_t height, int32_t& x, int32_t& y);
    // False without a glyph (no face maps the code, FreeType fails or the scale is not positive).
    bool RenderGlyph(uint32_t code, int32_t size, float scale, int32_t style, RasterizedGlyph& glyph);

    // Faces.
    void LoadFaceFromFontData();
    // False when no name yields a face (both fields then stay).
    bool ComputeAscentAndLineSpacing(const std::vector<EngineString>& names);
    FontFaceCache& GetFaceCache() { return m_FaceCache; }

    // Fields.
    float GetLineSpacing() const override { return m_LineSpacing; }
    float GetAscent() const override { return m_Ascent; }
    int32_t GetFontSize() const override { return m_FontSize; }
    int32_t GetMaterial() const override { return m_DefaultMaterial.GetInstanceID(); }
    // A lower bound over the sorted kerning pairs.
    bool FindKerning(uint16_t first, uint16_t second, float& value) const override;
    bool HasKerningValues() const override { return !m_KerningValues.empty(); }
    void SetFontSize(int32_t size) { m_FontSize = size; }
    int32_t GetConvertCase() const { return m_ConvertCase; }
    void SetConvertCase(int32_t convertCase) { m_ConvertCase = convertCase; }
    int32_t GetAsciiStartOffset() const { return m_AsciiStartOffset; }
    void SetAsciiStartOffset(int32_t offset) { m_AsciiStartOffset = offset; }
    float GetTracking() const { return m_Tracking; }
    void SetTracking(float tracking) { m_Tracking = tracking; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    void SetAscent(float ascent) { m_Ascent = ascent; }
    float GetPixelScale() const { return m_PixelScale; }
    void SetPixelScale(float scale) { m_PixelScale = scale; }
    int32_t GetCharacterSpacing() const { return m_CharacterSpacing; }
    void SetCharacterSpacing(int32_t spacing) { m_CharacterSpacing = spacing; }
    int32_t GetCharacterPadding() const { return m_CharacterPadding; }
    void SetCharacterPadding(int32_t padding) { m_CharacterPadding = padding; }
    uint32_t GetDefaultStyle() const { return m_DefaultStyle; }
    void SetDefaultStyle(uint32_t style) { m_DefaultStyle = style; }
    int32_t GetFontRenderingMode() const { return m_FontRenderingMode; }
    void SetFontRenderingMode(int32_t mode) { m_FontRenderingMode = mode; }
    PPtr<Texture> GetTexturePPtr() const { return m_Texture; }
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }
    void SetDefaultMaterial(PPtr<Material> material) { m_DefaultMaterial = material; }
    dynamic_array<CharacterInfo>& GetCharacterRects() { return m_CharacterRects; }
    const dynamic_array<CharacterInfo>& GetCharacterRects() const { return m_CharacterRects; }
    typedef std::pair<std::pair<uint16_t, uint16_t>, float> KerningValue;
    dynamic_array<KerningValue>& GetKerningValues() { return m_KerningValues; }
    dynamic_array<char>& GetFontData() { return m_FontData; }
    std::vector<EngineString>& GetFontNames() { return m_FontNames; }
    FontFaceCache::FallbackFonts& GetFallbackFonts() { return m_FallbackFonts; }

    // Glyph texture state.
    uint32_t GetTexWidth() const { return m_TexWidth; }
    uint32_t GetTexHeight() const { return m_TexHeight; }
    uint32_t GetPageSize() const { return m_PageSize; }
    uint32_t GetPageIndex() const { return m_PageIndex; }
    const dynamic_array<CharacterInfo>& GetExtendedCharacters() const { return m_ExtendedCharacters; }
    const CharacterInfo& GetTableSlot(int index) const { return m_CharacterTable[index]; }

    // Number of texture-rebuilt notifications sent (tests count them).
    static int32_t GetTextureRebuiltCount();

private:
    using PackingRect = GlyphCellRect;
    struct Corner
    {
        int32_t x, y;
    };

    const CharacterInfo* FindCharacter(int32_t index, int32_t size, int32_t style) const;
    CharacterInfo* FindCharacter(int32_t index, int32_t size, int32_t style);
    // HasCharacterInTexture stamping the given frame count.
    bool HasCharacterInTextureAt(uint32_t code, int32_t size, int32_t style, int32_t frame);
    // Adds a record to the table or the extended records; the hash index of
    // the extended records is brought up to date unless told otherwise.
    void AddCharacterToLookups(const CharacterInfo& info, bool updateIndex = true);
    void RebuildExtendedIndex();
    static uint32_t ExtendedKeyHash(uint32_t index, int32_t size, int32_t style)
    {
        return (index * 0x9E3779B1u) ^ (static_cast<uint32_t>(size) * 0x85EBCA77u) ^
               (static_cast<uint32_t>(style) * 0xC2B2AE3Du);
    }
    // Size and style after the common normalisation of every query.
    void NormalizeSizeAndStyle(int32_t& size, int32_t& style) const;
    void ReportSizeAndStyleOverride() const;
    void AppendCharacterInfo(const CharacterInfo& info);
    void ResetPackingState();
    bool IsRectFree(const PackingRect& rect) const;
    bool FindPlaceOnPage(int32_t width, int32_t height, PackingRect& placed);
    void UploadGlyph(Texture2D& texture, const uint8_t* pixels, int32_t x, int32_t y, int32_t pitch,
                     int32_t rows);
    void CollectUsedCharacters(const uint16_t* text, int32_t count,
                               dynamic_array<CharacterInfo>& merged) const;
    void ReadFontSize(float stored);

    template <class TransferFunction> void TransferOldGridFields(TransferFunction& transfer);

    int32_t m_AsciiStartOffset;
    float m_Tracking;
    float m_LineSpacing;
    int32_t m_CharacterSpacing;
    int32_t m_CharacterPadding;
    int32_t m_ConvertCase;
    PPtr<Material> m_DefaultMaterial;
    dynamic_array<CharacterInfo> m_CharacterRects;
    PPtr<Texture> m_Texture;
    dynamic_array<KerningValue> m_KerningValues;
    float m_PixelScale;
    dynamic_array<char> m_FontData;
    int32_t m_FontSize;
    float m_Ascent;
    uint32_t m_DefaultStyle;
    std::vector<EngineString> m_FontNames;
    FontFaceCache::FallbackFonts m_FallbackFonts;
    int32_t m_FontRenderingMode;

    CharacterInfo m_CharacterTable[256];
    dynamic_array<CharacterInfo> m_ExtendedCharacters;
    // Open addressing over the extended records: position + 1 per slot, 0
    // empty; a power of two of at least twice the records.
    dynamic_array<uint32_t> m_ExtendedIndex;
    uint32_t m_ExtendedIndexMask;

    uint32_t m_TexWidth;
    uint32_t m_TexHeight;
    uint32_t m_PageSize;
    uint32_t m_PageIndex;
    dynamic_array<PackingRect> m_PlacedRects;
    // Ordered by x + y, then x; the search resumes at m_SearchPosition.
    dynamic_array<Corner> m_Corners;
    size_t m_SearchPosition;
    // The placed cells again, indexed for the packer's searches.
    GlyphCellIndex m_CellIndex;
    // AddCharacterToTexture's glyph and its stored (turned or narrowed)
    // pixels, kept from one glyph to the next so that a fill allocates
    // neither per glyph.
    RasterizedGlyph m_GlyphScratch;
    dynamic_array<uint8_t> m_StoredScratch;

    FontFaceCache m_FaceCache;
};

// The look-ups, inline: they run for every character laid out.

// Extended records by (index as unsigned, size, style).
inline bool CharacterKeyLess(const CharacterInfo& info, uint32_t index, int32_t size, int32_t style)
{
    const uint32_t own = static_cast<uint32_t>(info.index);
    if (own != index)
        return own < index;
    if (info.size != size)
        return info.size < size;
    return info.style < style;
}

inline int32_t Font::CharacterToIndex(uint32_t code) const
{
    if (m_ConvertCase == 1 || m_ConvertCase == 2)
    {
        // The low byte taken as a signed value.
        int32_t low = static_cast<int32_t>(code & 0xFF);
        if (low > 127)
            low -= 256;
        if (m_ConvertCase == 2 && low >= 'A' && low <= 'Z')
            low += 'a' - 'A';
        else if (m_ConvertCase == 1 && low >= 'a' && low <= 'z')
            low -= 'a' - 'A';
        return low - m_AsciiStartOffset;
    }
    return static_cast<int32_t>(code - static_cast<uint32_t>(m_AsciiStartOffset));
}

inline void Font::NormalizeSizeAndStyle(int32_t& size, int32_t& style) const
{
    if (size == m_FontSize)
        size = 0;
    if (size > kMaxFontSize)
        size = kMaxFontSize;
    if ((size != 0 || style != 0) && !IsDynamic())
    {
        ReportSizeAndStyleOverride();
        size = 0;
        style = 0;
    }
}

inline const CharacterInfo* Font::FindCharacter(int32_t index, int32_t size, int32_t style) const
{
    if (static_cast<uint32_t>(index) < 256 && size == 0 && style == 0)
        return &m_CharacterTable[index];
    // The sorted records are found through their hash index.
    if (m_ExtendedIndex.empty())
        return nullptr;
    const CharacterInfo* records = m_ExtendedCharacters.data();
    for (uint32_t slot = ExtendedKeyHash(static_cast<uint32_t>(index), size, style) & m_ExtendedIndexMask;;
         slot = (slot + 1) & m_ExtendedIndexMask)
    {
        const uint32_t entry = m_ExtendedIndex[slot];
        if (entry == 0)
            return nullptr;
        const CharacterInfo& info = records[entry - 1];
        if (info.index == index && info.size == size && info.style == style)
            return &info;
    }
}

inline bool Font::HasCharacterInTextureAt(uint32_t code, int32_t size, int32_t style, int32_t frame)
{
    const int32_t index = CharacterToIndex(code);
    NormalizeSizeAndStyle(size, style);
    CharacterInfo* info =
        const_cast<CharacterInfo*>(static_cast<const Font*>(this)->FindCharacter(index, size, style));
    if (info == nullptr)
        return false;
    const bool inTable = static_cast<uint32_t>(index) < 256 && size == 0 && style == 0;
    if (inTable && info->advance == 0.0f)
        return false;
    info->lastUsedFrame = frame;
    return true;
}

inline float Font::GetCharacterWidth(uint32_t code, int32_t size, int32_t style) const
{
    const int32_t index = CharacterToIndex(code);
    NormalizeSizeAndStyle(size, style);
    const CharacterInfo* info = FindCharacter(index, size, style);
    return info != nullptr ? info->advance * m_Tracking : 0.0f;
}

// The FreeType load flags of a font rendering mode (0 and 3 unhinted, 1 the
// font's hinting, 2 monochrome); an unknown mode is logged against the
// object and loads unhinted.
FT_Int32 GetFontRenderingLoadFlags(int32_t mode, int32_t instanceID);
// Releases the bitmap that glyphs of other pixel modes are converted into.
void ReleaseGlyphConversionBitmap();
// Every live font's texture reset, then the text users refreshed once.
void RebuildAllFontTextures();
// The text users refreshed after glyph textures changed: the text mesh
// generator cache of the text module is emptied when the module is published.
void FontTextureChanged();
} // namespace TextRenderingPrivate
