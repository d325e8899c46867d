// Inline sprites: the manager's vertex buffer, its child graphic and its
// texture, sprite look-up by id and name through the sprite tag, and a
// manager on an object without a text.

#include "Testing/LogCapture.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/TextKit/TextKitInlineGraphics.h"
#include "scripts/TextKit/TextKitStyles.h"
#include "scripts/TextKit/TextKitUtilities.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::UIVertex;
using text_kit::TextKitBase;
using text_kit::TextKitInlineGraphicManager;
using text_kit::TextKitSprite;
using text_kit::TextKitSpriteAsset;
using zembla::Array;
using zembla::Ref;

// The dirty marks do nothing here, so a test drives the tag parser directly, with no rebuild in
// between.
class SpriteText final : public TextKitBase
{
    ZEMBLA_CLASS(SpriteText, TextKitBase)
public:
    void Ctor() { TextKitBase::Ctor(); }
    void MarkGeometryDirty() override {}
    void MarkLayoutDirty() override {}

    // Copies the tag into a code array and hands it to the tag parser, returning whether the tag
    // was accepted. The tag must begin with its '<', because parsing starts at index 1, the code
    // after it.
    bool Parse(const std::u16string& tag)
    {
        // One entry more than the tag, for the terminating 0: "<sprite=3>" has 10 characters and
        // gets 11 entries.
        Ref<Array<int32_t>> codes = Array<int32_t>::New(static_cast<int32_t>(tag.size()) + 1);
        for (size_t i = 0; i < tag.size(); ++i)
            (*codes)[static_cast<int32_t>(i)] = tag[i];
        int32_t end = 0;
        return ParseRichTextTag(codes, 1, &end);
    }
};

// The scripting name differs from the C++ one, and the constructor is the one method described.
void ZemblaDescribe(zembla::ClassBuilder<SpriteText>& c)
{
    c.Name("", "TextKitTestSpriteText").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&SpriteText::Ctor>(".ctor", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(SpriteText);

// Each test gets its own world with a canvas as the parent of its objects, and runs without a
// settings instance.
class InlineGraphicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings instance is a static shared by the whole process, so the one in place is
        // held here for TearDown to put back.
        m_SavedSettings = text_kit::TextKitSettings::s_instance;
        text_kit::TextKitSettings::s_instance = nullptr;
        m_World = std::make_unique<script_world::ScriptWorld>();
        m_Canvas = m_World->NewObject("Canvas");
        m_Canvas->AddComponent<OrvexEngine::RectTransform>();
        m_Canvas->AddComponent<OrvexEngine::Canvas>();
    }
    void TearDown() override
    {
        // The sprite assets were created by Asset and not through the world, so they are destroyed
        // by hand.
        for (Ref<TextKitSpriteAsset>& asset : m_Assets)
            OrvexEngine::Object::DestroyImmediate(asset.Get(), true);
        m_Assets.clear();
        m_World.reset();
        // Put back last, so the world is torn down under the same null settings it was built with.
        text_kit::TextKitSettings::s_instance = m_SavedSettings;
    }

    // Tests that need a text add it before the manager, since a manager added to an object without
    // one warns.
    OrvexEngine::GameObject* NewObject(const char* name)
    {
        OrvexEngine::GameObject* object = m_World->NewObject(name, m_Canvas);
        object->AddComponent<OrvexEngine::RectTransform>();
        return object;
    }

    // Sprites of the given ids, named "s<id>", on an asset without a sheet.
    Ref<TextKitSpriteAsset> Asset(const std::vector<int32_t>& ids)
    {
        // The creation call takes the type as a plain object, hence the cast; FromObject then
        // gives back a typed reference.
        Ref<OrvexEngine::ScriptableObject> created =
            OrvexEngine::ScriptableObject::CreateInstanceFromType(Ref<zembla::Object>(
                reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<TextKitSpriteAsset>())));
        Ref<TextKitSpriteAsset> asset = Ref<TextKitSpriteAsset>::FromObject(created.AsObject());
        for (int32_t id : ids)
        {
            Ref<TextKitSprite> sprite = zembla::New<TextKitSprite>();
            sprite->id = id;
            const std::string name = "s" + std::to_string(id);
            sprite->name = zembla::String::FromUtf8(name);
            // Taken from the same text as the name, so the two agree whichever of them a look-up
            // compares.
            sprite->hashCode =
                static_cast<int32_t>(text_kit::TextKitUtilities::HashText(zembla::String::FromUtf8(name)));
            asset->spriteRecords->Add(sprite);
        }
        m_Assets.push_back(asset);
        return asset;
    }

    Ref<text_kit::TextKitSettings> m_SavedSettings;
    std::unique_ptr<script_world::ScriptWorld> m_World;
    OrvexEngine::GameObject* m_Canvas = nullptr;
    std::vector<Ref<TextKitSpriteAsset>> m_Assets;
};

// A quad has 4 vertices. Three quads need 12, and the buffer gets 16, the next power of two. The 4
// quads asked for next need exactly 16, so the same array must come back.
TEST_F(InlineGraphicsTest, ReserveQuadsGrowsToAPowerOfTwoAndKeepsALargeEnoughBuffer)
{
    OrvexEngine::GameObject* object = NewObject("Text");
    m_World->AddScript<SpriteText>(object);
    TextKitInlineGraphicManager* manager = m_World->AddScript<TextKitInlineGraphicManager>(object);
    Ref<Array<UIVertex>> first = manager->ReserveQuads(1);
    ASSERT_EQ(4, first->Length());
    Ref<Array<UIVertex>> three = manager->ReserveQuads(3);
    EXPECT_NE(first.Get(), three.Get());
    EXPECT_EQ(16, three->Length());
    EXPECT_EQ(three.Get(), manager->ReserveQuads(4).Get());
    EXPECT_EQ(three.Get(), manager->get_quadVertices().Get());

    // Quads placed and cleared: the buffer is zeroed.
    (*three)[0].position = OrvexEngine::Vector3(1.0f, 2.0f, 3.0f);
    manager->PlaceSprite(three, 1);
    manager->ClearQuads();
    EXPECT_EQ(0.0f, (*three)[0].position.x);
}

TEST_F(InlineGraphicsTest, ASpriteAssetWithoutASheetDrawsWithTheWhiteTexture)
{
    OrvexEngine::GameObject* object = NewObject("Text");
    m_World->AddScript<SpriteText>(object);
    TextKitInlineGraphicManager* manager = m_World->AddScript<TextKitInlineGraphicManager>(object);
    manager->LoadSpriteSet(Asset({1}));
    ASSERT_NE(nullptr, manager->get_childGraphic());
    // The field is still null before the draw texture is asked for, so the white texture comes
    // from the getter and not from a stored value.
    EXPECT_EQ(nullptr, manager->get_childGraphic()->texture);
    // The built-in textures are not made in this test process, so the white
    // texture's handle may be null here: the graphic draws with whatever it is.
    Ref<OrvexEngine::Texture> drawn = manager->get_childGraphic()->get_drawTexture();
    // Both sides are cast to the common base so that pointers of two texture types can be
    // compared.
    EXPECT_EQ(static_cast<OrvexEngine::Object*>(OrvexEngine::Texture2D::get_whiteTexture().Get()),
              static_cast<OrvexEngine::Object*>(drawn.Get()));
}

TEST_F(InlineGraphicsTest, TheSpriteTagFindsSpritesByIdAndByName)
{
    OrvexEngine::GameObject* object = NewObject("Text");
    SpriteText* text = m_World->AddScript<SpriteText>(object);
    TextKitInlineGraphicManager* manager = m_World->AddScript<TextKitInlineGraphicManager>(object);
    // The ids are out of order so that id and position differ: id 3 sits at position 1 and id 7 at
    // position 2.
    manager->LoadSpriteSet(Asset({5, 3, 7}));

    EXPECT_TRUE(text->Parse(u"<sprite=3>"));
    EXPECT_EQ(1, text->m_inlineSpriteIndex) << "by id, not by position";
    EXPECT_EQ(1, text->m_elementKind);
    EXPECT_EQ(manager, text->m_inlineSprites.Get());
    EXPECT_FALSE(text->m_tintThisSprite);

    // The quoted form looks the sprite up by name. The same tag switches tinting on and sets a
    // colour, so FF gives red 255 and 00 gives green 0.
    EXPECT_TRUE(text->Parse(u"<sprite=\"s7\" tint=1 color=#FF0000>"));
    EXPECT_EQ(2, text->m_inlineSpriteIndex);
    EXPECT_TRUE(text->m_tintThisSprite);
    EXPECT_EQ(255, text->m_inlineSpriteColor.r);
    EXPECT_EQ(0, text->m_inlineSpriteColor.g);

    // No sprite has id 9, so the tag is refused.
    EXPECT_FALSE(text->Parse(u"<sprite=9>"));
    {
        LogCapture capture;
        // GetSprite takes a position, unlike the tag. Three sprites have positions 0 to 2, so 3
        // logs and gives null although a sprite with id 3 exists; position 1 gives that sprite.
        EXPECT_EQ(nullptr, manager->GetSprite(3));
        capture.Expect("no sprite of that index");
    }
    EXPECT_EQ(3, manager->GetSprite(1)->id);
}

// No manager is added by the test, so the one found afterwards was added by the parser. The tag
// itself is refused, yet the manager stays on the text's own object.
TEST_F(InlineGraphicsTest, ASpriteTagAddsAManagerThatWarnsWithoutAnAsset)
{
    SpriteText* text = m_World->AddScript<SpriteText>(NewObject("Text"));
    LogCapture capture;
    EXPECT_FALSE(text->Parse(u"<sprite=1>"));
    ASSERT_NE(nullptr, text->m_inlineSprites);
    EXPECT_EQ(text->m_inlineSprites.Get(), text->GetComponent<TextKitInlineGraphicManager>());
    capture.Expect("No sprite asset");
}

TEST_F(InlineGraphicsTest, AManagerWithoutATextWarnsAndStillMakesItsChild)
{
    // Opened before the manager is added, because the warning comes while it is being added.
    LogCapture capture;
    TextKitInlineGraphicManager* manager =
        m_World->AddScript<TextKitInlineGraphicManager>(NewObject("Plain"));
    capture.Expect("needs a text");
    ASSERT_NE(nullptr, manager->get_childGraphic());
    OrvexEngine::Transform* child = manager->get_childGraphic()->get_transform();
    // The child graphic hangs directly under the manager's own transform, text or no text.
    EXPECT_EQ(manager->get_transform(), child->get_parent());
}
} // namespace
