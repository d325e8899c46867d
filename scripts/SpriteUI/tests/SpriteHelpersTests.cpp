// The generic sprite and resource helpers over the sprite kit's sprites and
// settings asset.

#include "Testing/LogCapture.h"
#include "scripts/SpriteKit/SlicedSprite.h"
#include "scripts/SpriteKit/tests/RuntimeCollectionFixture.h"
#include "scripts/SpriteKit/tests/SpriteKitSpriteFixture.h"
#include "scripts/SpriteUI/SpriteHelpers.h"

namespace
{
using sprite_kit::zorpKitSystem;
using sprite_kit::zorpSprite;
using sprite_kit_test::QuadSprite;
using zembla::Ref;
using zembla::String;

// The fixture for the helpers that add a component to an object or look up a resource. The world,
// the resource table and NewCollection used by its tests are inherited from SpriteKindTest.
class SpriteHelpersTest : public sprite_kit_test::SpriteKindTest
{
};

TEST_F(SpriteHelpersTest, AddSpriteComponentShowsTheSpriteAndAnUnknownNameAddsNothing)
{
    // Two entries, so that the index 1 expected below differs from the 0 that a lost index would
    // leave.
    sprite_kit::zorpSpriteCollectionData* atlas = NewCollection({QuadSprite("a"), QuadSprite("b", 0.5f)});
    OrvexEngine::GameObject* object = m_World->NewObject("Sprite");
    Ref<zorpSprite> sprite = sprite_ui::AddSpriteComponent<zorpSprite>(object, Ref(atlas), 1);
    ASSERT_FALSE(sprite.IsNull());
    EXPECT_EQ(sprite->get_SpriteIndex(), 1);

    OrvexEngine::GameObject* other = m_World->NewObject("Other");
    {
        LogCapture capture;
        // The message must name the sprite that was not found, and come once. The capture's scope
        // ends before the next call by name, which is expected to succeed.
        capture.Expect("Cannot add sprite \"ghost\"", 1);
        EXPECT_TRUE(
            sprite_ui::AddSpriteComponentByName<zorpSprite>(other, Ref(atlas), String::FromUtf8("ghost"))
                .IsNull());
    }
    // The null result alone would not show that the object stayed as it was. The same object then
    // takes "b", so the failed call does not hinder a later one.
    EXPECT_EQ(other->GetComponent<zorpSprite>(), nullptr);
    EXPECT_EQ(sprite_ui::AddSpriteComponentByName<zorpSprite>(other, Ref(atlas), String::FromUtf8("b"))
                  ->get_SpriteIndex(),
              1);
}

TEST_F(SpriteHelpersTest, FindResourceEntryTakesTheFirstOfTwoKeys)
{
    Ref<zorpKitSystem> first = m_Table->Made<zorpKitSystem>();
    Ref<zorpKitSystem> second = m_Table->Made<zorpKitSystem>();
    m_Table->Holder("first", first.Get());
    m_Table->Holder("second", second.Get());
    // Both entries share the key "atlas", so their order alone decides: a lookup that kept the
    // last match would give second.
    Ref<zorpKitSystem> settings = m_Table->Settings({{"atlas", "first"}, {"atlas", "second"}});
    EXPECT_EQ(sprite_ui::FindResourceEntry<zorpKitSystem>(*settings, String::FromUtf8("atlas")), first);
    EXPECT_TRUE(sprite_ui::FindResourceEntry<zorpKitSystem>(*settings, String::FromUtf8("none")).IsNull());
    // Here the settings are not passed in, so the helper has to find them itself. The next line
    // asks for the holder's name, not the key, and so reaches second, which the key does not give.
    EXPECT_EQ(sprite_ui::LoadResourceByKey<zorpKitSystem>(String::FromUtf8("atlas")), first);
    EXPECT_EQ(sprite_ui::LoadResourceByName<zorpKitSystem>(String::FromUtf8("second")), second);
    EXPECT_TRUE(
        sprite_ui::LoadResourceByName<sprite_kit::zorpResourceHolder>(String::FromUtf8("second")).IsNull())
        << "a referenced object of another type";
}

TEST_F(SpriteHelpersTest, AddComponentToAddsTheComponent)
{
    OrvexEngine::GameObject* object = m_World->NewObject("Plain");
    Ref<OrvexEngine::BoxCollider> box = sprite_ui::AddComponentTo<OrvexEngine::BoxCollider>(object);
    // The returned reference must be the very component the object holds.
    EXPECT_EQ(object->GetComponent<OrvexEngine::BoxCollider>(), box.Get());
}

class SpriteObjectHelperTest : public sprite_kit_test::RuntimeCollectionTest
{
};

// A sprite object of any kind from a texture's region: a new object with
// that kind showing the region's one sprite; null and no object when no
// collection is built (the kit's unlit shader gone).
TEST_F(SpriteObjectHelperTest, CreateSpriteObjectMakesAnObjectOfTheKindOrNothing)
{
    Ref<OrvexEngine::Texture2D> texture = NewTexture(32, 32);
    const OrvexEngine::Rect region(0, 0, 16, 16);
    const OrvexEngine::Vector2 anchor(8, 8);
    // Counts the live game objects in the whole scene, so an object left behind by a failed call
    // shows up although the caller gets no reference to it.
    const auto objects = []
    { return OrvexEngine::Object::FindObjectsOfType<OrvexEngine::GameObject>()->Length(); };
    Ref<OrvexEngine::GameObject> plain = sprite_ui::CreateSpriteObject<zorpSprite>(
        texture, sprite_kit::zorpSpriteSizing::DefaultSizing(), region, anchor);
    Ref<OrvexEngine::GameObject> sliced = sprite_ui::CreateSpriteObject<sprite_kit::zorpSlicedSprite>(
        texture, sprite_kit::zorpSpriteSizing::DefaultSizing(), region, anchor);
    ASSERT_NE(nullptr, plain);
    ASSERT_NE(nullptr, sliced);
    // Tracked before the next ASSERT lines, because a failed ASSERT leaves the test at once.
    for (OrvexEngine::GameObject* object : {plain.Get(), sliced.Get()})
        Track(static_cast<OrvexEngine::Object*>(object));
    zorpSprite* first = plain->GetComponent<zorpSprite>();
    sprite_kit::zorpSlicedSprite* second = sliced->GetComponent<sprite_kit::zorpSlicedSprite>();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // The sliced object carries its own kind and no plain sprite beside it.
    EXPECT_EQ(nullptr, sliced->GetComponent<zorpSprite>());
    for (sprite_kit::zorpBaseSprite* sprite :
         {static_cast<sprite_kit::zorpBaseSprite*>(first), static_cast<sprite_kit::zorpBaseSprite*>(second)})
    {
        // A built collection holds the one region, so 0 is its sole valid index.
        ASSERT_NE(nullptr, sprite->get_SpriteCollection());
        Track(sprite->get_SpriteCollection().Get());
        EXPECT_EQ(0, sprite->get_SpriteIndex());
        EXPECT_EQ(1, sprite->get_SpriteCollection()->entries->Length());
    }

    // The shader now answers to another name, so the lookup of the kit's unlit shader fails and no
    // collection can be built.
    m_Mapper->AddShader(*m_Shader, "Sprite Kit/Elsewhere");
    // Counted after the two successful calls, so the comparison covers the failing call alone.
    const int32_t before = objects();
    LogCapture log;
    log.Expect("Sprite Kit/Unlit Transparent Textured", 1);
    EXPECT_TRUE(sprite_ui::CreateSpriteObject<zorpSprite>(
                    texture, sprite_kit::zorpSpriteSizing::DefaultSizing(), region, anchor)
                    .IsNull());
    EXPECT_EQ(before, objects());
}
} // namespace
