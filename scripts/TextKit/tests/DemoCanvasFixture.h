#pragma once

// A screen-overlay canvas in a script world with the grid font and a stencil
// material, for the demos that work on canvas texts: NewText puts a canvas
// text of the grid font at size 10 on an object.

#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "scripts/TextKit/TextKitUI.h"
#include "scripts/TextKit/tests/KitMaterialFixture.h"

#include <memory>
#include <vector>

namespace text_kit_test
{
class DemoCanvasTest : public KitMaterialTest
{
protected:
    void SetUp() override
    {
        KitMaterialTest::SetUp();
        m_World = std::make_unique<script_world::ScriptWorld>();
        m_Canvas = NewRect("Canvas", nullptr);
        m_Canvas->AddComponent<OrvexEngine::Canvas>();
        std::vector<int32_t> codes = text_kit::testing::GridAlphanumerics();
        codes.push_back(' ');
        codes.push_back('!');
        m_Font = text_kit::testing::MakeGridFont(text_kit::testing::GridFontOptions(codes));
        m_Base = NewMaterial("TextKit Test/Stencil");
    }
    void TearDown() override
    {
        m_World.reset();
        text_kit::testing::DestroyGridFont(m_Font);
        m_Font = nullptr;
        KitMaterialTest::TearDown();
    }
    // An object with a 200 x 100 rect.
    OrvexEngine::GameObject* NewRect(const char* name, OrvexEngine::GameObject* parent)
    {
        OrvexEngine::GameObject* object = m_World->NewObject(name, parent);
        object->AddComponent<OrvexEngine::RectTransform>()->set_sizeDelta(
            OrvexEngine::Vector2{200.0f, 100.0f});
        return object;
    }
    // The canvas text with the grid font at size 10, the stencil material
    // as its base, and the text (not built yet).
    text_kit::TextKitUI* NewText(OrvexEngine::GameObject* object, const char* text)
    {
        text_kit::TextKitUI* label = nullptr;
        {
            LogCapture log;
            log.Expect("no font asset");
            log.Expect("left without a font");
            label = m_World->AddScript<text_kit::TextKitUI>(object);
        }
        Dress(label);
        label->set_text(Text(text));
        return label;
    }
    // The grid font at size 10 and the stencil material on a text.
    void Dress(text_kit::TextKitUI* label)
    {
        label->m_typeface = m_Font;
        label->m_textSize = 10.0f;
        label->m_unmaskedMaterial = m_Base;
        label->RefreshMasking();
    }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    OrvexEngine::GameObject* m_Canvas = nullptr;
    Ref<text_kit::TextKitFontAsset> m_Font;
    Ref<OrvexEngine::Material> m_Base;
};
} // namespace text_kit_test
