/*
 * Starts a test from a text that is already built: SetUp makes a world with one text component,
 * gives it a font and an area, and flushes the rebuild queue once. TearDown flushes again, then
 * destroys the font and lastly the world.
 */
#pragma once

// A 3D text on the grid font (letters, digits, space, tab, line feed and
// carriage return; size 10 at scale 1, a 1000 x 1000 area) with an identity
// transform, built once from setUpText.

#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/ScriptWorld/TextKitFixtures.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/TextKit/TextKitRebuildQueue.h"

#include <gtest/gtest.h>

#include <memory>

class GridText3DTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_World = std::make_unique<script_world::ScriptWorld>();
        OrvexEngine::GameObject* object = m_World->NewObject("Label");
        {
            // The component is added before it has a font, so adding it logs these two messages;
            // the font follows below.
            LogCapture log;
            log.Expect("no font asset");
            log.Expect("left without a font");
            m_Text = m_World->AddScript<text_kit::TextKit3D>(object);
        }
        std::vector<int32_t> codes = text_kit::testing::GridAlphanumerics();
        for (const char c : {' ', '\t', '\n', '\r'})
            codes.push_back(static_cast<unsigned char>(c));
        m_Font = text_kit::testing::MakeGridFont(text_kit::testing::GridFontOptions(codes));
        m_Text->m_typeface = m_Font;
        m_Text->m_orthographicScale = true;
        m_Text->m_textSize = 10.0f;
        m_Text->m_areaWidth = 1000.0f;
        m_Text->m_areaHeight = 1000.0f;
        m_Text->set_text(zembla::String::FromUtf8(m_SetUpText));
        text_kit::TextKitRebuildQueue::FlushBeforeRender(nullptr);
    }
    void TearDown() override
    {
        // Runs whatever the test left queued while the text and its font still exist.
        text_kit::TextKitRebuildQueue::FlushBeforeRender(nullptr);
        text_kit::testing::DestroyGridFont(m_Font);
        m_Font = nullptr;
        m_Text = nullptr;
        m_World.reset();
    }

    // SetUp reads this, so a derived fixture that wants another text must set it in its
    // constructor.
    const char* m_SetUpText = "ab cd";
    std::unique_ptr<script_world::ScriptWorld> m_World;
    text_kit::TextKit3D* m_Text = nullptr;
    zembla::Ref<text_kit::TextKitFontAsset> m_Font;
};
