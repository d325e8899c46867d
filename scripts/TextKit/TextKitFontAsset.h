#pragma once

// TextKitFontAsset: the data asset behind every text of the kit. It stores
// the face metrics, the glyph rectangles of a distance-field atlas, the
// kerning pairs and the font's material, and derives at run time the look-ups
// that layout reads by character code: glyphs by code (with the space,
// no-break space, line feed, carriage return and tab made when the font lacks
// them), kerning pairs by pair key, and the two character sets that keep East
// Asian text from breaking before or after certain characters.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Dictionary.h"
#include "Platform/Zembla/corlib/List.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Resources.h"
#include "managed/OrvexEngine/Texture.h"
#include "scripts/TextKit/TextKitResourceNames.h"

#include <cstdint>

namespace text_kit
{

// Font-wide metrics, in font units at pointSize.
class TextKitFaceInfo : public zembla::Object
{
    ZEMBLA_CLASS(TextKitFaceInfo, zembla::Object)
public:
    void Ctor() {}

    zembla::Ref<zembla::String> name;
    float pointSize;
    float scale;
    int32_t characterCount;
    float lineHeight;
    float baseline;
    float ascender;
    float descender;
    float meanLine;
    float superscriptOffset;
    float subscriptOffset;
    float subscriptScale;
    float underlineOffset;
    float underlineThickness;
    float tabWidth;
    float padding;
    float atlasWidth;
    float atlasHeight;
};

// One glyph: its rectangle in the atlas (pixels, top-left corner, y down) and
// its placement against the pen and the baseline.
class TextKitGlyph : public zembla::Object
{
    ZEMBLA_CLASS(TextKitGlyph, zembla::Object)
public:
    void Ctor() {}
    // A new glyph with the eight fields of the source.
    static zembla::Ref<TextKitGlyph> CopyOf(zembla::Ref<TextKitGlyph> source);

    int32_t id;
    float x;
    float y;
    float width;
    float height;
    float xOffset;
    float yOffset;
    float xAdvance;
};

class TextKitKerningPair : public zembla::Object
{
    ZEMBLA_CLASS(TextKitKerningPair, zembla::Object)
public:
    void Ctor() {}
    void Ctor(int32_t leftCode, int32_t rightCode, float offset);

    int32_t left;
    int32_t right;
    float xOffset;
};

// The key of a kerning pair: left + right * 65536, wrapped to 32 bits (codes
// above U+7FFF on the right give negative keys, as in the managed form).
struct TextKitKerningPairKey
{
    ZEMBLA_VALUE_TYPE(TextKitKerningPairKey)

    TextKitKerningPairKey() = default;
    TextKitKerningPairKey(int32_t leftCode, int32_t rightCode);
    static int32_t KeyOf(int32_t leftCode, int32_t rightCode)
    {
        return static_cast<int32_t>(static_cast<uint32_t>(leftCode) +
                                    (static_cast<uint32_t>(rightCode) << 16));
    }

    int32_t left;
    int32_t right;
    int32_t key;
};

class TextKitKerningTable : public zembla::Object
{
    ZEMBLA_CLASS(TextKitKerningTable, zembla::Object)
public:
    using PairList = zembla::List<zembla::Ref<TextKitKerningPair>>;

    // An empty pair list.
    void Ctor();

    // Appends a copy of the last pair, or a pair (0, 0, 0) when there is none.
    void AddPairCopy();
    // -1 when a pair with that left and right exists (nothing changes); else
    // appends a new pair and gives 0.
    int32_t AddPair(int32_t left, int32_t right, float xOffset);
    // Removes the first pair with that left and right, if any.
    void RemovePair(int32_t left, int32_t right);
    // An index outside the list raises the runtime's index error.
    void RemovePairAt(int32_t index);
    // With at least one pair: a new list, sorted by left then right, ties in
    // their old order; an empty table keeps its list.
    void SortPairs();

    zembla::Ref<PairList> pairs;

private:
    int32_t IndexOfPair(int32_t left, int32_t right);
};

// Character code -> the character, for the two no-break sets.
using TextKitCharacterSet = zembla::Dictionary<int32_t, char16_t>;

class TextKitLineBreakingTable : public zembla::Object
{
    ZEMBLA_CLASS(TextKitLineBreakingTable, zembla::Object)
public:
    // Both sets empty.
    void Ctor();

    zembla::Ref<TextKitCharacterSet> noBreakAfterCharacters;
    zembla::Ref<TextKitCharacterSet> noBreakBeforeCharacters;
};

// How the font was made: stored with the asset, not read at run time.
struct TextKitFontCreationSettings
{
    ZEMBLA_VALUE_TYPE(TextKitFontCreationSettings)

    zembla::Ref<zembla::String> sourceFontPath;
    int32_t pointSizeMode;
    int32_t pointSize;
    int32_t padding;
    int32_t packingMode;
    int32_t atlasWidth;
    int32_t atlasHeight;
    int32_t characterSetMode;
    int32_t fontStyle;
    int32_t fontStyleModifier;
    int32_t renderMode;
    int32_t includeKerning;
};

class TextKitFontAsset : public OrvexEngine::ScriptableObject
{
    ZEMBLA_CLASS(TextKitFontAsset, OrvexEngine::ScriptableObject)
public:
    using GlyphList = zembla::List<zembla::Ref<TextKitGlyph>>;
    using GlyphLookup = zembla::Dictionary<int32_t, zembla::Ref<TextKitGlyph>>;
    using KerningLookup = zembla::Dictionary<int32_t, zembla::Ref<TextKitKerningPair>>;

    // The style defaults: bold weight 0.75 and advance +7 %, italic slant 35 %,
    // tabs of ten spaces.
    void Ctor();

    zembla::Ref<TextKitFaceInfo> get_faceInfo() { return m_faceInfo; }
    zembla::Ref<GlyphLookup> get_glyphLookup() { return m_glyphLookup; }
    zembla::Ref<KerningLookup> get_kerningLookup() { return m_kerningLookup; }
    zembla::Ref<TextKitKerningTable> get_kerningTable() { return m_kerningTable; }
    zembla::Ref<TextKitLineBreakingTable> get_lineBreakingTable() { return m_lineBreakingTable; }

    void SetFaceInfo(zembla::Ref<TextKitFaceInfo> faceInfo) { m_faceInfo = faceInfo; }
    void SetKerningTable(zembla::Ref<TextKitKerningTable> table) { m_kerningTable = table; }
    // Copies the records (the face info's padding added to each top offset)
    // into a new glyph list ordered by code, and notes their codes in the
    // character set. Without a face info it logs an error and changes nothing.
    void AddGlyphs(zembla::Ref<zembla::Array<zembla::Ref<TextKitGlyph>>> glyphs);
    // Builds the glyph and kerning look-ups, the line-breaking sets and the
    // two name hashes. Without a usable face info (none, a point size of 0 or
    // less, or a scale that is not finite) the tables stay as they were; the
    // last two are logged as errors.
    void BuildLookupTables();

    // False before the tables are built.
    bool ContainsCode(int32_t code);
    bool ContainsCode(char16_t character) { return ContainsCode(static_cast<int32_t>(character)); }
    // Null and false before the tables are built; else every unit of the text
    // the glyphs lack (in order, repeats kept), and true when there is none.
    bool ListMissingCharacters(zembla::Ref<zembla::String> text,
                               zembla::Ref<zembla::List<char16_t>>* missing);
    // Each character of the text asset once (code -> character); an empty set
    // for a null asset.
    static zembla::Ref<TextKitCharacterSet> LoadCharacterSet(zembla::Ref<OrvexEngine::TextAsset> asset);
    static uint32_t HashText(zembla::Ref<zembla::String> text);

    void OnEnable();
    void OnValidate();

    int32_t m_assetKind;
    zembla::Ref<TextKitFaceInfo> m_faceInfo;
    int32_t fontNameHash;
    zembla::Ref<OrvexEngine::Texture> m_atlas;
    zembla::Ref<OrvexEngine::Material> m_material;
    int32_t materialNameHash;
    zembla::Ref<GlyphList> m_glyphList;
    zembla::Ref<GlyphLookup> m_glyphLookup;
    zembla::Ref<KerningLookup> m_kerningLookup;
    zembla::Ref<TextKitKerningTable> m_kerningTable;
    zembla::Ref<OrvexEngine::Object> m_spareRef;
    zembla::Ref<TextKitLineBreakingTable> m_lineBreakingTable;
    TextKitFontCreationSettings m_creationSettings;
    zembla::Ref<zembla::Array<int32_t>> m_characterSet;
    float regularWeight;
    float regularAdvanceOffset;
    float boldWeight;
    float boldAdvanceOffset;
    uint8_t italicSlant;
    uint8_t tabSpaceCount;
    uint8_t m_appliedTabSize;

private:
    void BuildGlyphLookup();
    void BuildKerningLookup();
    void BuildLineBreakingTable();
};
} // namespace text_kit
