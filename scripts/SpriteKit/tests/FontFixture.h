#pragma once

// Bitmap fonts for the text tests: a table of glyphs whose quads are one font
// unit square at the pen (advance 1) and whose first UV x is the glyph's own
// code, so that a drawn quad tells which glyph it is.

#include "scripts/SpriteKit/FontData.h"
#include "scripts/SpriteKit/tests/SpriteKitSpriteFixture.h"

namespace sprite_kit_test
{
inline zembla::Ref<sprite_kit::zorpGlyph> TestGlyph(int32_t code, float advance = 1.0f)
{
    zembla::Ref<sprite_kit::zorpGlyph> glyph = zembla::New<sprite_kit::zorpGlyph>();
    glyph->corner0 = Vector3(0.0f, 0.0f, 0.0f);
    glyph->corner1 = Vector3(1.0f, 1.0f, 0.0f);
    glyph->uv0 = Vector3(static_cast<float>(code), 0.0f, 0.0f);
    glyph->uv1 = Vector3(static_cast<float>(code) + 0.5f, 1.0f, 0.0f);
    glyph->advance = advance;
    glyph->gradientUVs = ArrayOf<Vector2>({Vector2(0, 0), Vector2(0, 0), Vector2(0, 1), Vector2(0, 1)});
    return glyph;
}

inline const char* const kFontTestShader = R"(Shader "Kit Font Test" {
    Properties { _MainTex ("Glyphs", 2D) = "white" {} }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

class FontTest : public SpriteKindTest
{
protected:
    void TearDown() override
    {
        m_World.reset();
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (OrvexEngine::Object::op_Implicit(it->Get()))
                OrvexEngine::Object::DestroyImmediate(it->Get());
        m_Made.clear();
        SpriteKindTest::TearDown();
    }
    zembla::Ref<OrvexEngine::Material> NewMaterial(const char* name)
    {
        zembla::Ref<OrvexEngine::Material> material =
            zembla::New<OrvexEngine::Material>(zembla::String::FromUtf8(kFontTestShader).Get());
        material->set_name(zembla::String::FromUtf8(name).Get());
        m_Made.push_back(zembla::Ref<OrvexEngine::Object>(material->get_shader().Get()));
        m_Made.push_back(zembla::Ref<OrvexEngine::Object>(material.Get()));
        return material;
    }
    // A font with a table of `codes` glyphs, line advance 2, one unit per texel.
    sprite_kit::zorpFontData* NewFont(int32_t codes = 128, const char* name = "Font")
    {
        sprite_kit::zorpFontData* font = m_World->AddScript<sprite_kit::zorpFontData>(m_World->NewObject(name));
        font->dataVersion = 2;
        font->lineAdvance = 2.0f;
        font->unitsPerTexel = Vector2(1.0f, 1.0f);
        font->glyphTable = zembla::Array<zembla::Ref<sprite_kit::zorpGlyph>>::New(codes);
        for (int32_t code = 0; code < codes; ++code)
            (*font->glyphTable)[code] = TestGlyph(code);
        return font;
    }
    // The glyph code whose quad sits in the slot.
    static int32_t SlotGlyph(const sprite_kit::ArrayRef<Vector2>& uvs, int32_t slot)
    {
        return static_cast<int32_t>((*uvs)[4 * slot].x);
    }

    std::vector<zembla::Ref<OrvexEngine::Object>> m_Made;
};
} // namespace sprite_kit_test
