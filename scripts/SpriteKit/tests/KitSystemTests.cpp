// The kit's settings asset over a resource table of the test's own: the
// current platform, platform look-up and keyed loads through holders.

#include "Runtime/Files/ResourceManager/ResourceManager.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"
#include "scripts/SpriteKit/KitSystem.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace
{
using sprite_kit::zorpAssetPlatform;
using sprite_kit::zorpKitSystem;
using sprite_kit::zorpResourceEntry;
using sprite_kit::zorpResourceHolder;
using zembla::Array;
using zembla::Ref;
using zembla::String;

template <class T> Ref<T> CreateAsset()
{
    Ref<OrvexEngine::ScriptableObject> created = OrvexEngine::ScriptableObject::CreateInstanceFromType(
        Ref<zembla::Object>(reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<T>())));
    return Ref<T>::FromObject(created.AsObject());
}

::Object* NativeOf(OrvexEngine::Object* object)
{
    return ScriptingObjectGetCachedPtr(FromManagedObject(object));
}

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
    void SetUp() override
    {
        m_Resources = ProduceObjectOfClass<ResourceManager>(kMemBaseObject, kCreationModeRegister);
        AllocateInstanceID(m_Resources);
        m_Previous = GetGameManagerTable().managers[kResourceManagerSlot];
        SetGameManagerInSlot(kResourceManagerSlot, static_cast<ResourceManager*>(m_Resources));
        zorpKitSystem::instance = nullptr;
        zorpKitSystem::currentPlatform = nullptr;
    }
    void TearDown() override
    {
        zorpKitSystem::instance = nullptr;
        zorpKitSystem::currentPlatform = nullptr;
        SetGameManagerInSlot(kResourceManagerSlot, m_Previous);
        for (::Object* object : m_Assets)
            DestroyObjectImmediate(object, 0);
        DestroyObjectImmediate(m_Resources, 0);
    }

    // Lists the asset in the resource table under the path.
    void List(const std::string& path, OrvexEngine::Object* asset)
    {
        // The table's paths are kept in lower case.
        std::string key = path;
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ::Object* native = NativeOf(asset);
        static_cast<ResourceManager*>(m_Resources)->GetContainer().emplace(EngineString(key.c_str()), PPtr<::Object>(native));
    }
    template <class T> Ref<T> Made()
    {
        Ref<T> asset = CreateAsset<T>();
        m_Assets.push_back(NativeOf(asset.Get()));
        return asset;
    }
    Ref<zorpResourceHolder> Holder(const char* resourceName, OrvexEngine::Object* wrapped)
    {
        Ref<zorpResourceHolder> holder = Made<zorpResourceHolder>();
        holder->asset = wrapped;
        List(std::string(sprite_kit::kResourceHolderFolder) + resourceName, holder.Get());
        return holder;
    }

    ::Object* m_Resources = nullptr;
    GameManager* m_Previous = nullptr;
    std::vector<::Object*> m_Assets;
};

TEST_F(KitSystemTest, CurrentPlatformReportsOnlyAChange)
{
    EXPECT_EQ(zorpKitSystem::get_CurrentPlatform()->ToUtf8(), "");
    EXPECT_FALSE(zorpKitSystem::set_CurrentPlatform(String::Empty()));
    EXPECT_TRUE(zorpKitSystem::set_CurrentPlatform(String::FromUtf8("2x")));
    EXPECT_FALSE(zorpKitSystem::set_CurrentPlatform(String::FromUtf8("2x")));
    EXPECT_EQ(zorpKitSystem::get_CurrentPlatform()->ToUtf8(), "2x");
}

TEST_F(KitSystemTest, FindPlatformWithoutSettingsReturnsNoneAndCreatesNothing)
{
    EXPECT_TRUE(zorpKitSystem::FindPlatform(String::FromUtf8("1x")).IsNull());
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
    List(sprite_kit::kKitSystemResourcePath, settings.Get());

    EXPECT_EQ(zorpKitSystem::KitInstance(), settings);
    EXPECT_EQ(zorpKitSystem::FindPlatform(String::FromUtf8("retina")), (*settings->platforms)[1]);
    EXPECT_TRUE(zorpKitSystem::FindPlatform(String::FromUtf8("RETINA")).IsNull()) << "ordinal names";
}

TEST_F(KitSystemTest, KitInstanceMakesSettingsWhenNoneIsListed)
{
    Ref<zorpKitSystem> made = zorpKitSystem::KitInstance();
    ASSERT_FALSE(made.IsNull());
    m_Assets.push_back(NativeOf(made.Get()));
    EXPECT_EQ(zorpKitSystem::KitInstance(), made) << "made once";
    EXPECT_EQ(made->platforms->Length(), 3);
    EXPECT_EQ(static_cast<int32_t>(made->get_hideFlags()), 52);
}

TEST_F(KitSystemTest, LoadByKeyTakesTheFirstEntryOfAKeyAndChecksTheHeldType)
{
    Ref<zorpKitSystem> settings = Made<zorpKitSystem>();
    Ref<zorpKitSystem> first = Made<zorpKitSystem>();
    Ref<zorpResourceHolder> second = Made<zorpResourceHolder>();
    Holder("first", first.Get());
    Holder("second", second.Get());
    settings->resources = Array<Ref<zorpResourceEntry>>::New(4);
    (*settings->resources)[1] = Entry("atlas", "first");
    (*settings->resources)[2] = Entry("atlas", "second");
    (*settings->resources)[3] = Entry("other", "second");
    List(sprite_kit::kKitSystemResourcePath, settings.Get());

    EXPECT_EQ(zorpKitSystem::LoadByKey<zorpKitSystem>(String::FromUtf8("atlas")), first);
    EXPECT_TRUE(zorpKitSystem::LoadByKey<zorpResourceHolder>(String::FromUtf8("atlas")).IsNull())
        << "the first entry wins even when its asset is of another type";
    EXPECT_EQ(zorpKitSystem::LoadByKey<zorpResourceHolder>(String::FromUtf8("other")), second);
    EXPECT_TRUE(zorpKitSystem::LoadByKey<zorpKitSystem>(String::FromUtf8("none")).IsNull());
    EXPECT_TRUE(zorpKitSystem::LoadResource<zorpKitSystem>(String::FromUtf8("missing")).IsNull());
}
} // namespace
