/*
 * Hands tests fonts and materials to draw with, and destroys the materials before the base fixture
 * closes. Each new material and its shader join one shared list, which teardown walks backwards
 * once the world has been let go.
 */
#pragma once

// The fixture of the text tests: the sprite kinds' script world with test
// fonts and materials of its own.

#include "scripts/SpriteKit/tests/SpriteKitSpriteFixture.h"
#include "scripts/SpriteKit/tests/TestFonts.h"

namespace sprite_kit_test
{
inline const char* const kFontTestShader = R"(Shader "Kit Font Test" {
    Properties { _MainTex ("Glyphs", 2D) = "white" {} }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

class FontTest : public SpriteKindTest
{
protected:
    void TearDown() override
    {
        m_World.reset();
        // Going backwards destroys a material before the shader that was pushed ahead of it. An
        // object that a test already destroyed converts to false and is skipped.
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
    sprite_kit::zorpFontData* NewFont(int32_t codes = 128, const char* name = "Font")
    {
        return NewTestFont(*m_World, codes, name);
    }
    // The glyph code whose quad sits in the slot.
    static int32_t SlotGlyph(const sprite_kit::ArrayRef<Vector2>& uvs, int32_t slot)
    {
        // A slot takes four UVs, so slot 3 reads element 12, and the cast keeps the whole part of
        // its x.
        return static_cast<int32_t>((*uvs)[4 * slot].x);
    }

    std::vector<zembla::Ref<OrvexEngine::Object>> m_Made;
};
} // namespace sprite_kit_test
