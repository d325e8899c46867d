// The generic sprite and resource helpers over the sprite kit's sprites and
// settings asset.

#include "Testing/LogCapture.h"
#include "scripts/SpriteKit/tests/SpriteKitSpriteFixture.h"
#include "scripts/SpriteUI/SpriteHelpers.h"

namespace
{
using sprite_kit::zorpKitSystem;
using sprite_kit::zorpSprite;
using sprite_kit_test::QuadSprite;
using zembla::Ref;
using zembla::String;

class SpriteHelpersTest : public sprite_kit_test::SpriteKindTest
{
};

TEST_F(SpriteHelpersTest, AddSpriteComponentShowsTheSpriteAndAnUnknownNameAddsNothing)
{
    sprite_kit::zorpSpriteCollectionData* atlas = NewCollection({QuadSprite("a"), QuadSprite("b", 0.5f)});
    OrvexEngine::GameObject* object = m_World->NewObject("Sprite");
    Ref<zorpSprite> sprite = sprite_ui::AddSpriteComponent<zorpSprite>(object, Ref(atlas), 1);
    ASSERT_FALSE(sprite.IsNull());
    EXPECT_EQ(sprite->get_SpriteIndex(), 1);

    OrvexEngine::GameObject* other = m_World->NewObject("Other");
    {
        LogCapture capture;
        capture.Expect("Cannot add sprite \"ghost\"", 1);
        EXPECT_TRUE(sprite_ui::AddSpriteComponentByName<zorpSprite>(other, Ref(atlas), String::FromUtf8("ghost")).IsNull());
    }
    EXPECT_EQ(other->GetComponent<zorpSprite>(), nullptr);
    EXPECT_EQ(sprite_ui::AddSpriteComponentByName<zorpSprite>(other, Ref(atlas), String::FromUtf8("b"))->get_SpriteIndex(),
              1);
}

TEST_F(SpriteHelpersTest, FindResourceEntryTakesTheFirstOfTwoKeys)
{
    Ref<zorpKitSystem> first = m_Table->Made<zorpKitSystem>();
    Ref<zorpKitSystem> second = m_Table->Made<zorpKitSystem>();
    m_Table->Holder("first", first.Get());
    m_Table->Holder("second", second.Get());
    Ref<zorpKitSystem> settings = m_Table->Settings({{"atlas", "first"}, {"atlas", "second"}});
    EXPECT_EQ(sprite_ui::FindResourceEntry<zorpKitSystem>(*settings, String::FromUtf8("atlas")), first);
    EXPECT_TRUE(sprite_ui::FindResourceEntry<zorpKitSystem>(*settings, String::FromUtf8("none")).IsNull());
    EXPECT_EQ(sprite_ui::LoadResourceByKey<zorpKitSystem>(String::FromUtf8("atlas")), first);
    EXPECT_EQ(sprite_ui::LoadResourceByName<zorpKitSystem>(String::FromUtf8("second")), second);
    EXPECT_TRUE(sprite_ui::LoadResourceByName<sprite_kit::zorpResourceHolder>(String::FromUtf8("second")).IsNull())
        << "a referenced object of another type";
}

TEST_F(SpriteHelpersTest, AddComponentToAddsTheComponent)
{
    OrvexEngine::GameObject* object = m_World->NewObject("Plain");
    Ref<OrvexEngine::BoxCollider> box = sprite_ui::AddComponentTo<OrvexEngine::BoxCollider>(object);
    EXPECT_EQ(object->GetComponent<OrvexEngine::BoxCollider>(), box.Get());
}
} // namespace
