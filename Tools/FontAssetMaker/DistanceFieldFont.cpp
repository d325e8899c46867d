/*
 * Renders the chosen characters of a font with FreeType and packs them into one atlas.
 * RenderDistanceFieldFont opens the face, reads its metrics, has RenderGlyph fill a RenderedGlyph
 * per character, then tries growing widths with PackShelves until the fields fit. Only then are
 * the fields copied and the records given their atlas positions. The glyph list stays in code
 * order throughout, and packing works on a separate list of indices into it.
 */
#include "Tools/FontAssetMaker/DistanceFieldFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <numeric>

namespace font_asset_maker
{
namespace
{
constexpr int kLargestAtlas = 4096;
// Empty pixels between two fields, so that filtering at a field's edge never
// reads its neighbour.
constexpr int kGutter = 1;

// Closes what it was given, in reverse order of opening.
struct FreeTypeSession
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // A face belongs to its library, so it has to go first. Members still null are skipped, which
    // lets the caller return early after any step.
    ~FreeTypeSession()
    {
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

// A fieldWidth of 0 marks a glyph with nothing to draw: it takes no room in the atlas but still
// gets a record for its advance.
struct RenderedGlyph
{
    DistanceFieldGlyph record;
    // Kept for the kerning lookup, which goes by glyph index and not by character code.
    FT_UInt index = 0;
    // The field: the ink box grown by the spread on every side, rows top down.
    int fieldWidth = 0;
    int fieldHeight = 0;
    std::vector<uint8_t> field;
};

// A power of two is returned unchanged: 64 gives 64 and 65 gives 128. The result is at least 1.
int NextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value)
        result *= 2;
    return result;
}

// Shelf packing of the fields, tallest first, into rows of the given width.
// Gives the height the shelves take, or -1 when a field is wider than a row.
int PackShelves(std::vector<RenderedGlyph>& glyphs, const std::vector<size_t>& order, int width,
                std::vector<std::pair<int, int>>& positions)
{
    // Indexed like glyphs, not like order; refilled here because the caller retries with other
    // widths.
    positions.assign(glyphs.size(), {0, 0});
    int x = kGutter;
    int y = kGutter;
    int shelfHeight = 0;
    for (size_t index : order)
    {
        const RenderedGlyph& glyph = glyphs[index];
        if (glyph.fieldWidth == 0)
            continue;
        // A gutter is needed on both sides, so a row of 64 holds a field of at most 62.
        if (glyph.fieldWidth + 2 * kGutter > width)
            return -1;
        // Three fields of 30 by 20 in a row of 64: the first two go to x 1 and 32, the third would
        // end at 94 with its gutter, so it opens a shelf at y 22. The height returned is then 43.
        if (x + glyph.fieldWidth + kGutter > width)
        {
            y += shelfHeight + kGutter;
            x = kGutter;
            shelfHeight = 0;
        }
        positions[index] = {x, y};
        x += glyph.fieldWidth + kGutter;
        shelfHeight = std::max(shelfHeight, glyph.fieldHeight);
    }
    return y + shelfHeight + kGutter;
}

// False means that FreeType failed. A glyph without ink is a success that leaves fieldWidth at 0.
bool RenderGlyph(FT_Face face, uint32_t code, FT_UInt index, int spread, bool distanceField,
                 RenderedGlyph& out, std::string& error)
{
    // Unhinted outlines keep the designed shapes and advances.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
    {
        error = "cannot load the glyph of U+" + std::to_string(code);
        return false;
    }
    FT_GlyphSlot slot = face->glyph;
    out.index = index;
    out.record.code = code;
    // A 16.16 fixed-point value in pixels, not rounded to the grid: 1605632 is 24.5 pixels.
    out.record.xAdvance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_contours == 0)
        return true; // Nothing to draw (the space and its kin): an advance only.
    if (FT_Render_Glyph(slot, distanceField ? FT_RENDER_MODE_SDF : FT_RENDER_MODE_NORMAL) != 0)
    {
        error = "cannot render the glyph of U+" + std::to_string(code);
        return false;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    // The distance field already carries its spread; a coverage bitmap is
    // padded by it here.
    const int pad = distanceField ? 0 : spread;
    const int width = static_cast<int>(bitmap.width) + 2 * pad;
    const int height = static_cast<int>(bitmap.rows) + 2 * pad;
    // A box no larger than the spread on both sides holds no ink. This and any bitmap that is not
    // 8-bit grey leave an advance only.
    if (width <= 2 * spread || height <= 2 * spread || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return true;
    out.fieldWidth = width;
    out.fieldHeight = height;
    out.field.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const int rows = static_cast<int>(bitmap.rows);
    for (int row = 0; row < rows; ++row)
    {
        // With a negative pitch the buffer begins with the bottom row: of 3 rows at pitch -8, row
        // 0 is read at byte 16 and row 2 at byte 0.
        const unsigned char* source = bitmap.pitch >= 0 ? bitmap.buffer + row * bitmap.pitch
                                                        : bitmap.buffer + (row - rows + 1) * bitmap.pitch;
        std::memcpy(out.field.data() + static_cast<size_t>(row + pad) * static_cast<size_t>(width) +
                        static_cast<size_t>(pad),
                    source, static_cast<size_t>(bitmap.width));
    }
    // The field's box is the ink box grown by the spread.
    out.record.width = width - 2 * spread;
    out.record.height = height - 2 * spread;
    // Both modes give the ink box's own edge. With a spread of 8 and ink starting at 2, the
    // distance field's bitmap_left is -6 and -6 + 8 - 0 is 2; for coverage it is 2 and 2 + 8 - 8
    // is 2.
    out.record.xOffset = static_cast<float>(slot->bitmap_left + spread - pad);
    out.record.yOffset = static_cast<float>(slot->bitmap_top - spread + pad);
    return true;
}
} // namespace

std::vector<uint32_t> DefaultCharacterCodes()
{
    std::vector<uint32_t> codes;
    // The two ranges leave out 0x7F to 0x9F, which are control characters.
    for (uint32_t code = 0x20; code <= 0x7E; ++code)
        codes.push_back(code);
    for (uint32_t code = 0xA0; code <= 0xFF; ++code)
        codes.push_back(code);
    // En and em dash, bullet, ellipsis, the four arrows and the minus sign.
    for (uint32_t code : {0x2013u, 0x2014u, 0x2022u, 0x2026u, 0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x2212u})
        codes.push_back(code);
    return codes;
}

bool RenderDistanceFieldFont(const DistanceFieldSettings& settings, DistanceFieldFont& font,
                             std::string& error)
{
    // Whatever the caller's font held is dropped first. After a failure it may carry metrics, but
    // its atlas and glyphs are empty.
    font = DistanceFieldFont();
    if (settings.pixelSize <= 0 || settings.spread < 2 || settings.spread > 32)
    {
        error = "the pixel size must be positive and the spread between 2 and 32";
        return false;
    }
    FreeTypeSession session;
    if (FT_Init_FreeType(&session.library) != 0)
    {
        error = "cannot start FreeType";
        return false;
    }
    // The renderer takes its spread from the library, so it must be set before a glyph is
    // rendered. Coverage needs no such setting, as RenderGlyph pads it.
    FT_Int spread = settings.spread;
    if (settings.distanceField && FT_Property_Set(session.library, "sdf", "spread", &spread) != 0)
    {
        error = "FreeType has no distance-field renderer";
        return false;
    }
    if (FT_New_Face(session.library, settings.fontPath.c_str(), 0, &session.face) != 0)
    {
        error = "cannot open the font " + settings.fontPath;
        return false;
    }
    FT_Face face = session.face;
    // The metrics below divide by units_per_EM, which is meaningful for scalable faces only.
    if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(settings.pixelSize)) != 0)
    {
        error = "cannot size the font " + settings.fontPath + " to " + std::to_string(settings.pixelSize) +
                " pixels";
        return false;
    }

    // Face metrics in pixels, from the design units (unrounded).
    const float unitScale = static_cast<float>(settings.pixelSize) / static_cast<float>(face->units_per_EM);
    font.familyName = face->family_name != nullptr ? face->family_name : "";
    font.styleName = face->style_name != nullptr ? face->style_name : "";
    font.pixelSize = static_cast<float>(settings.pixelSize);
    // At 48 pixels and 2048 units per em, unitScale is 0.0234375 and an ascender of 1900 becomes
    // 44.53125.
    font.ascender = static_cast<float>(face->ascender) * unitScale;
    font.descender = static_cast<float>(face->descender) * unitScale;
    font.lineHeight = static_cast<float>(face->height) * unitScale;
    font.underlineOffset = static_cast<float>(face->underline_position) * unitScale;
    font.underlineThickness = static_cast<float>(face->underline_thickness) * unitScale;
    font.spread = settings.spread;
    // The two heights exist from version 2 of the table on, and 0xFFFF marks a table the face
    // lacks. Otherwise both stay 0.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 != nullptr && os2->version != 0xFFFF && os2->version >= 2)
    {
        font.capHeight = static_cast<float>(os2->sCapHeight) * unitScale;
        font.meanLine = static_cast<float>(os2->sxHeight) * unitScale;
    }

    std::vector<uint32_t> codes = settings.codes;
    std::sort(codes.begin(), codes.end());
    // unique drops only neighbouring repeats, hence the sort, whose order also carries over to the
    // glyph records and kerning pairs.
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    std::vector<RenderedGlyph> glyphs;
    glyphs.reserve(codes.size());
    for (uint32_t code : codes)
    {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (index == 0)
            continue;
        RenderedGlyph glyph;
        if (!RenderGlyph(face, code, index, settings.spread, settings.distanceField, glyph, error))
            return false;
        glyphs.push_back(std::move(glyph));
    }

    // The narrowest square-ish power-of-two atlas the shelves fit.
    std::vector<size_t> order(glyphs.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Equal heights keep their code order, so the same input gives the same layout.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return glyphs[a].fieldHeight > glyphs[b].fieldHeight; });
    std::vector<std::pair<int, int>> positions;
    int width = 64;
    int height = 0;
    for (; width <= kLargestAtlas; width *= 2)
    {
        const int used = PackShelves(glyphs, order, width, positions);
        // The atlas may be wider than high, never the reverse: at width 256, a used height of 100
        // gives 128, while 300 would need 512 and moves on to the next width. Without any drawable
        // glyph used is 2, giving 64 by 2.
        if (used > 0 && NextPowerOfTwo(used) <= width)
        {
            height = NextPowerOfTwo(used);
            break;
        }
    }
    if (height == 0)
    {
        error = "the glyphs do not fit an atlas of " + std::to_string(kLargestAtlas) + " pixels";
        return false;
    }
    font.atlasWidth = width;
    font.atlasHeight = height;
    // Zero fills the gutters and unused space, reading as far outside any outline.
    font.atlas.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        RenderedGlyph& glyph = glyphs[i];
        if (glyph.fieldWidth > 0)
        {
            const auto [left, top] = positions[i];
            for (int row = 0; row < glyph.fieldHeight; ++row)
                std::memcpy(font.atlas.data() + static_cast<size_t>(top + row) * static_cast<size_t>(width) +
                                static_cast<size_t>(left),
                            glyph.field.data() +
                                static_cast<size_t>(row) * static_cast<size_t>(glyph.fieldWidth),
                            static_cast<size_t>(glyph.fieldWidth));
            // positions holds the field's corner, while the record wants the ink box's: a field at
            // 1 with a spread of 8 gives 9.
            glyph.record.x = left + settings.spread;
            glyph.record.y = top + settings.spread;
        }
        font.glyphs.push_back(glyph.record);
    }

    if (FT_HAS_KERNING(face))
    {
        for (const RenderedGlyph& left : glyphs)
        {
            for (const RenderedGlyph& right : glyphs)
            {
                FT_Vector delta;
                // Unscaled kerning comes in design units, so unitScale applies as it does to the
                // face metrics. A pair whose lookup fails is left out like one with no adjustment.
                if (FT_Get_Kerning(face, left.index, right.index, FT_KERNING_UNSCALED, &delta) != 0 ||
                    delta.x == 0)
                    continue;
                font.kerning.push_back(
                    {left.record.code, right.record.code, static_cast<float>(delta.x) * unitScale});
            }
        }
    }
    return true;
}
} // namespace font_asset_maker
