// The kit's settings asset over a resource table of the test's own: the
// current platform, platform look-up and keyed loads through holders.

#include "scripts/SpriteKit/KitSystem.h"
#include "scripts/SpriteKit/tests/KitTestResources.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using sprite_kit::zorpAssetPlatform;
using sprite_kit::zorpKitSystem;
using sprite_kit::zorpResourceEntry;
using sprite_kit::zorpResourceHolder;
using zembla::Array;
using zembla::Ref;
using zembla::String;

// Runs the kit's static look-ups against a resource table that each test fills for itself. A test
// makes its assets through the fixture, lists the settings under the kit's resource path and then
// calls zorpKitSystem. A keyed load goes from the key to an entry, from the entry's resource name
// to a holder, and from the holder to the wrapped asset. Settings have to be listed before the
// first KitInstance call, which otherwise makes its own and returns those again later.
Ref<zorpResourceEntry> Entry(const char* key, const char* resourceName)
{
    Ref<zorpResourceEntry> entry = zembla::New<zorpResourceEntry>();
    entry->assetKey = String::FromUtf8(key);
    entry->resourceName = String::FromUtf8(resourceName);
    return entry;
}

// An empty resource table in the resource manager's slot; the kit's statics
// and every asset made here are put back or destroyed afterwards.
class KitSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Table = std::make_unique<sprite_kit_test::KitResources>(); }
    void TearDown() override { m_Table.reset(); }

    void List(const std::string& path, OrvexEngine::Object* asset) { m_Table->List(path, asset); }
    template <class T> Ref<T> Made() { return m_Table->Made<T>(); }
    Ref<zorpResourceHolder> Holder(const char* resourceName, OrvexEngine::Object* wrapped)
    {
        return m_Table->Holder(resourceName, wrapped);
    }

    std::unique_ptr<sprite_kit_test::KitResources> m_Table;
};

TEST_F(KitSystemTest, CurrentPlatformReportsOnlyAChange)
{
    EXPECT_EQ(zorpKitSystem::get_CurrentPlatform()->ToUtf8(), "");
    // The platform starts out empty, so setting an empty string is no change.
    EXPECT_FALSE(zorpKitSystem::set_CurrentPlatform(String::Empty()));
    EXPECT_TRUE(zorpKitSystem::set_CurrentPlatform(String::FromUtf8("2x")));
    // This string comes from a separate call, so the comparison is by content.
    EXPECT_FALSE(zorpKitSystem::set_CurrentPlatform(String::FromUtf8("2x")));
    EXPECT_EQ(zorpKitSystem::get_CurrentPlatform()->ToUtf8(), "2x");
}

TEST_F(KitSystemTest, FindPlatformWithoutSettingsReturnsNoneAndCreatesNothing)
{
    EXPECT_TRUE(zorpKitSystem::FindPlatform(String::FromUtf8("1x")).IsNull());
    // Reads the static directly, because KitInstance would itself create the settings whose
    // absence is checked.
    EXPECT_TRUE(zorpKitSystem::instance.IsNull());
    EXPECT_TRUE(zorpKitSystem::KitInstanceIfLoaded().IsNull());
}

TEST_F(KitSystemTest, KitInstanceLoadsTheListedSettingsAndFindsItsPlatforms)
{
    Ref<zorpKitSystem> settings = Made<zorpKitSystem>();
    ASSERT_EQ(settings->platforms->Length(), 3);
    EXPECT_FLOAT_EQ((*settings->platforms)[2]->scale, 4.0f);
    EXPECT_EQ(settings->resources->Length(), 0);
    (*settings->platforms)[1]->name = String::FromUtf8("retina");
    // The new name is given to the asset alone, so finding it shows that the look-up reads the
    // listed settings.
    List(sprite_kit::kKitSystemResourcePath, settings.Get());

    EXPECT_EQ(zorpKitSystem::KitInstance(), settings);
    EXPECT_EQ(zorpKitSystem::FindPlatform(String::FromUtf8("retina")), (*settings->platforms)[1]);
    EXPECT_TRUE(zorpKitSystem::FindPlatform(String::FromUtf8("RETINA")).IsNull()) << "ordinal names";
}

TEST_F(KitSystemTest, KitInstanceMakesSettingsWhenNoneIsListed)
{
    Ref<zorpKitSystem> made = zorpKitSystem::KitInstance();
    ASSERT_FALSE(made.IsNull());
    // The kit made this object, not the fixture, so the table has to be told about it to destroy
    // it afterwards.
    m_Table->Track(made.Get());
    EXPECT_EQ(zorpKitSystem::KitInstance(), made) << "made once";
    EXPECT_EQ(made->platforms->Length(), 3);
    EXPECT_EQ(static_cast<int32_t>(made->get_hideFlags()), 52);
}

TEST_F(KitSystemTest, LoadByKeyTakesTheFirstEntryOfAKeyAndChecksTheHeldType)
{
    Ref<zorpKitSystem> settings = Made<zorpKitSystem>();
    Ref<zorpKitSystem> first = Made<zorpKitSystem>();
    // This asset is itself a holder, wrapped in another one. A load of the holder type must return
    // the inner object, not the holder that carries it.
    Ref<zorpResourceHolder> second = Made<zorpResourceHolder>();
    Holder("first", first.Get());
    Holder("second", second.Get());
    // Slot 0 is left null, so the search by key also has to step over an empty entry.
    settings->resources = Array<Ref<zorpResourceEntry>>::New(4);
    (*settings->resources)[1] = Entry("atlas", "first");
    (*settings->resources)[2] = Entry("atlas", "second");
    (*settings->resources)[3] = Entry("other", "second");
    List(sprite_kit::kKitSystemResourcePath, settings.Get());

    EXPECT_EQ(zorpKitSystem::LoadByKey<zorpKitSystem>(String::FromUtf8("atlas")), first);
    // The key leads to "first", a zorpKitSystem, so the type check gives null; the search does not
    // go on to "second", which would fit.
    EXPECT_TRUE(zorpKitSystem::LoadByKey<zorpResourceHolder>(String::FromUtf8("atlas")).IsNull())
        << "the first entry wins even when its asset is of another type";
    EXPECT_EQ(zorpKitSystem::LoadByKey<zorpResourceHolder>(String::FromUtf8("other")), second);
    EXPECT_TRUE(zorpKitSystem::LoadByKey<zorpKitSystem>(String::FromUtf8("none")).IsNull());
    // Goes by resource name without any key; an unlisted name gives null, just as an unknown key
    // does.
    EXPECT_TRUE(zorpKitSystem::LoadResource<zorpKitSystem>(String::FromUtf8("missing")).IsNull());
}
} // namespace
