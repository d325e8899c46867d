#pragma once

// A grid font for the text kit's tests, made in code: point size 10, scale 1,
// ascender 8, descender -2, and every glyph the same box (6 wide, 10 high,
// advance 6, its top at the ascender) in a 16-column atlas of 10-pixel cells,
// so that expected layouts can be worked out by hand. Kerning pairs and the
// no-break sets are the test's choice.

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "managed/OrvexEngine/Component.h"
#include "scripts/TextKit/TextKitFontAsset.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace text_kit::testing
{
struct GridKerning
{
    int32_t left;
    int32_t right;
    float xOffset;
};

struct GridFontOptions
{
    // The codes that get a glyph (all the same box), in this order.
    std::vector<int32_t> codes;
    std::vector<GridKerning> kerning;
    // When set, the tables are built and the two no-break sets replaced by these.
    bool build = true;
    std::vector<char16_t> noBreakAfter;
    std::vector<char16_t> noBreakBefore;
    uint8_t tabSpaceCount = 10;

    GridFontOptions() = default;
    explicit GridFontOptions(std::vector<int32_t> glyphCodes) : codes(std::move(glyphCodes)) {}
    GridFontOptions& Kerning(std::vector<GridKerning> pairs)
    {
        kerning = std::move(pairs);
        return *this;
    }
    GridFontOptions& Unbuilt()
    {
        build = false;
        return *this;
    }
    GridFontOptions& NoBreak(std::vector<char16_t> after, std::vector<char16_t> before)
    {
        noBreakAfter = std::move(after);
        noBreakBefore = std::move(before);
        return *this;
    }
    GridFontOptions& TabSpaces(uint8_t count)
    {
        tabSpaceCount = count;
        return *this;
    }
};

constexpr float kGridPointSize = 10.0f;
constexpr float kGridAscender = 8.0f;
constexpr float kGridDescender = -2.0f;
constexpr float kGridGlyphWidth = 6.0f;
constexpr float kGridGlyphHeight = 10.0f;
constexpr float kGridAdvance = 6.0f;
constexpr int32_t kGridColumns = 16;
constexpr float kGridCell = 10.0f;

// The printable ASCII letters and digits, without the space.
inline std::vector<int32_t> GridAlphanumerics()
{
    std::vector<int32_t> codes;
    for (int32_t c = '0'; c <= '9'; ++c)
        codes.push_back(c);
    for (int32_t c = 'A'; c <= 'Z'; ++c)
        codes.push_back(c);
    for (int32_t c = 'a'; c <= 'z'; ++c)
        codes.push_back(c);
    return codes;
}

inline zembla::Ref<TextKitFaceInfo> GridFaceInfo()
{
    zembla::Ref<TextKitFaceInfo> face = zembla::New<TextKitFaceInfo>();
    face->name = zembla::String::FromUtf8("Grid");
    face->pointSize = kGridPointSize;
    face->scale = 1.0f;
    face->lineHeight = kGridAscender - kGridDescender;
    face->baseline = 0.0f;
    face->ascender = kGridAscender;
    face->descender = kGridDescender;
    face->meanLine = 5.0f;
    face->superscriptOffset = kGridAscender;
    face->subscriptOffset = kGridDescender;
    face->subscriptScale = 0.5f;
    face->underlineOffset = -1.0f;
    face->underlineThickness = 1.0f;
    face->padding = 0.0f;
    face->atlasWidth = kGridColumns * kGridCell;
    face->atlasHeight = kGridColumns * kGridCell;
    return face;
}

inline zembla::Ref<TextKitGlyph> GridGlyph(int32_t code, int32_t cell)
{
    zembla::Ref<TextKitGlyph> glyph = zembla::New<TextKitGlyph>();
    glyph->id = code;
    const int32_t column = cell % kGridColumns;
    const int32_t row = cell / kGridColumns;
    glyph->x = static_cast<float>(column) * kGridCell;
    glyph->y = static_cast<float>(row) * kGridCell;
    glyph->width = kGridGlyphWidth;
    glyph->height = kGridGlyphHeight;
    glyph->xOffset = 0.0f;
    glyph->yOffset = kGridAscender;
    glyph->xAdvance = kGridAdvance;
    return glyph;
}

// A new font asset (with its native object); destroy it with DestroyGridFont.
inline zembla::Ref<TextKitFontAsset> MakeGridFont(const GridFontOptions& options)
{
    zembla::Ref<OrvexEngine::ScriptableObject> created =
        OrvexEngine::ScriptableObject::CreateInstanceFromType(zembla::Ref<zembla::Object>(
            reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<TextKitFontAsset>())));
    zembla::Ref<TextKitFontAsset> font = zembla::Ref<TextKitFontAsset>::FromObject(created.AsObject());
    if (font == nullptr)
        return nullptr;
    font->tabSpaceCount = options.tabSpaceCount;
    font->SetFaceInfo(GridFaceInfo());
    const int32_t count = static_cast<int32_t>(options.codes.size());
    zembla::Ref<zembla::Array<zembla::Ref<TextKitGlyph>>> glyphs =
        zembla::Array<zembla::Ref<TextKitGlyph>>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*glyphs)[i] = GridGlyph(options.codes[static_cast<size_t>(i)], i);
    font->AddGlyphs(glyphs);
    zembla::Ref<TextKitKerningTable> table = zembla::New<TextKitKerningTable>();
    for (const GridKerning& pair : options.kerning)
        table->pairs->Add(zembla::New<TextKitKerningPair>(pair.left, pair.right, pair.xOffset));
    font->SetKerningTable(table);
    if (!options.build)
        return font;
    font->BuildLookupTables();
    for (char16_t c : options.noBreakAfter)
        font->get_lineBreakingTable()->noBreakAfterCharacters->set_Item(static_cast<int32_t>(c), c);
    for (char16_t c : options.noBreakBefore)
        font->get_lineBreakingTable()->noBreakBeforeCharacters->set_Item(static_cast<int32_t>(c), c);
    return font;
}

inline void DestroyGridFont(zembla::Ref<TextKitFontAsset> font)
{
    if (font == nullptr)
        return;
    if (::Object* native = ScriptingObjectGetCachedPtr(FromManagedObject(font.Get())))
        DestroyObjectImmediate(native, 0);
}
} // namespace text_kit::testing
