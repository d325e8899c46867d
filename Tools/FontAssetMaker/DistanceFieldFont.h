#pragma once

// A face rendered into a distance-field atlas: every glyph's signed distance
// field (FreeType's distance-field renderer; or its plain coverage), packed into one Alpha8 atlas in
// shelves, with the glyph records, the face metrics and the kerning pairs of
// the chosen characters, all in pixels at the rendering size.

#include <cstdint>
#include <string>
#include <vector>

namespace font_asset_maker
{
struct DistanceFieldSettings
{
    std::string fontPath;
    // Pixels per em.
    int pixelSize = 48;
    // The distance range of the field on each side of the outline, in atlas
    // pixels; also the padding around every glyph's ink box.
    int spread = 8;
    // Character codes to render; codes the face lacks are skipped.
    std::vector<uint32_t> codes;
    // False renders each glyph's coverage instead (an anti-aliased bitmap,
    // 255 inside), padded by the spread's empty pixels, for bitmap fonts.
    bool distanceField = true;
};

// One glyph: its ink box in the atlas (top-left corner, y down) and its
// placement against the pen and the baseline. The field of the glyph covers
// the ink box grown by the spread on every side.
struct DistanceFieldGlyph
{
    uint32_t code = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    float xOffset = 0.0f;
    // Baseline to the ink box's top, up positive.
    float yOffset = 0.0f;
    float xAdvance = 0.0f;
};

struct DistanceFieldKerning
{
    uint32_t left = 0;
    uint32_t right = 0;
    float xOffset = 0.0f;
};

struct DistanceFieldFont
{
    std::string familyName;
    std::string styleName;
    float pixelSize = 0.0f;
    float lineHeight = 0.0f;
    float ascender = 0.0f;
    float descender = 0.0f;
    float capHeight = 0.0f;
    float meanLine = 0.0f;
    float underlineOffset = 0.0f;
    float underlineThickness = 0.0f;
    int spread = 0;
    int atlasWidth = 0;
    int atlasHeight = 0;
    // Row 0 is the atlas's top; 128 is the outline, more is inside.
    std::vector<uint8_t> atlas;
    // Ascending by code.
    std::vector<DistanceFieldGlyph> glyphs;
    // Every non-zero pair of the rendered glyphs, ascending by (left, right).
    std::vector<DistanceFieldKerning> kerning;
};

// Printable ASCII, Latin-1 (U+00A0 to U+00FF), the ellipsis and the symbols
// the application's labels use (dashes, minus, bullet, arrows), ascending.
std::vector<uint32_t> DefaultCharacterCodes();

// False, with a message, when the face cannot be opened or sized, a glyph
// cannot be rendered, or the glyphs do not fit a 4096-pixel atlas.
bool RenderDistanceFieldFont(const DistanceFieldSettings& settings, DistanceFieldFont& font,
                             std::string& error);
} // namespace font_asset_maker
