#pragma once

// Bitmap fonts for the text tests: a table of glyphs whose quads are one font
// unit square at the pen (advance 1) and whose first UV x is the glyph's own
// code, so that a drawn quad tells which glyph it is.

#include "Testing/ScriptWorld/ScriptWorld.h"
#include "scripts/SpriteKit/FontData.h"

namespace sprite_kit_test
{
inline zembla::Ref<sprite_kit::zorpGlyph> TestGlyph(int32_t code, float advance = 1.0f)
{
    using OrvexEngine::Vector2;
    using OrvexEngine::Vector3;
    zembla::Ref<sprite_kit::zorpGlyph> glyph = zembla::New<sprite_kit::zorpGlyph>();
    glyph->corner0 = Vector3(0.0f, 0.0f, 0.0f);
    glyph->corner1 = Vector3(1.0f, 1.0f, 0.0f);
    glyph->uv0 = Vector3(static_cast<float>(code), 0.0f, 0.0f);
    glyph->uv1 = Vector3(static_cast<float>(code) + 0.5f, 1.0f, 0.0f);
    glyph->advance = advance;
    glyph->gradientUVs = zembla::Array<Vector2>::New(4);
    (*glyph->gradientUVs)[2] = Vector2(0.0f, 1.0f);
    (*glyph->gradientUVs)[3] = Vector2(0.0f, 1.0f);
    return glyph;
}

// A font with a table of `codes` glyphs, line advance 2, one unit per texel,
// data version 2.
inline sprite_kit::zorpFontData* NewTestFont(script_world::ScriptWorld& world, int32_t codes = 128,
                                             const char* name = "Font")
{
    sprite_kit::zorpFontData* font = world.AddScript<sprite_kit::zorpFontData>(world.NewObject(name));
    font->dataVersion = 2;
    font->lineAdvance = 2.0f;
    font->unitsPerTexel = OrvexEngine::Vector2(1.0f, 1.0f);
    font->glyphTable = zembla::Array<zembla::Ref<sprite_kit::zorpGlyph>>::New(codes);
    for (int32_t code = 0; code < codes; ++code)
        (*font->glyphTable)[code] = TestGlyph(code);
    return font;
}
} // namespace sprite_kit_test
