// Scripts' scene loads (SceneManager, Application.LoadLevel) and resource
// loads (Resources, TextAsset) over their native bindings.

#include <gtest/gtest.h>

#include "Runtime/Files/ResourceManager/ResourceManager.h"
#include "Runtime/Mono/Scripts/TextAsset.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Resources.h"
#include "managed/OrvexEngine/SceneManager.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

using OrvexEngine::Resources;
using zembla::Ref;

namespace
{
class ResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Resources = ProduceObjectOfClass<ResourceManager>(kMemBaseObject, kCreationModeRegister);
        AllocateInstanceID(m_Resources);
        m_Previous = GetGameManagerTable().managers[kResourceManagerSlot];
        SetGameManagerInSlot(kResourceManagerSlot, static_cast<ResourceManager*>(m_Resources));
        m_Text = static_cast<TextAsset*>(
            AllocateInstanceID(ProduceObjectOfClass<TextAsset>(kMemBaseObject, kCreationModeRegister)));
        m_Text->SetScriptText(EngineString("sky\0tail", 8));
        static_cast<ResourceManager*>(m_Resources)
            ->GetContainer()
            .emplace(EngineString("data/stars"), PPtr<Object>(m_Text));
    }
    void TearDown() override
    {
        SetGameManagerInSlot(kResourceManagerSlot, m_Previous);
        DestroyObjectImmediate(m_Text, 0);
        DestroyObjectImmediate(m_Resources, 0);
    }

    Object* m_Resources = nullptr;
    GameManager* m_Previous = nullptr;
    TextAsset* m_Text = nullptr;
};
} // namespace

TEST_F(ResourcesTest, LoadFindsThePathInAnyLetterCase)
{
    Ref<OrvexEngine::TextAsset> text =
        Resources::Load<OrvexEngine::TextAsset>(zembla::String::FromUtf8("Data/STARS"));
    ASSERT_FALSE(text.IsNull());
    EXPECT_EQ("sky", text->get_text()->ToUtf8()) << "the text ends at the first zero byte";
    EXPECT_EQ(8, text->get_bytes()->Length());
    EXPECT_EQ("sky", text->ToString()->ToUtf8());
    EXPECT_FALSE(Resources::Load(zembla::String::FromUtf8("data/stars")).IsNull());
    EXPECT_TRUE(Resources::Load(zembla::String::FromUtf8("data/moon")).IsNull());
}

TEST_F(ResourcesTest, LoadChecksTheTypeAndConvertObjectsCastsEachElement)
{
    auto [name, message] = OrvexEngine::testing::RaisedException(
        [] { Resources::Load(zembla::String::FromUtf8("data/stars"), Ref<zembla::Object>()); });
    EXPECT_EQ("System.NullReferenceException", name);
    EXPECT_EQ("(null)", message);
    // A listed object of another type is not an instance of the type asked for.
    EXPECT_TRUE(Resources::Load(zembla::String::FromUtf8("data/stars"),
                                Ref<zembla::Object>(reinterpret_cast<zembla::Object*>(
                                    OrvexEngine::TypeOf<OrvexEngine::SceneManagement::SceneManager>())))
                    .IsNull());

    EXPECT_EQ(nullptr, Resources::ConvertObjects<OrvexEngine::TextAsset>(nullptr));
    Ref<zembla::Array<Ref<OrvexEngine::Object>>> objects = zembla::Array<Ref<OrvexEngine::Object>>::New(2);
    (*objects)[0] = Resources::Load(zembla::String::FromUtf8("data/stars"));
    auto* converted = Resources::ConvertObjects<OrvexEngine::TextAsset>(objects.Get());
    ASSERT_NE(nullptr, converted);
    EXPECT_EQ(2, converted->Length());
    EXPECT_EQ((*objects)[0].AsObject(), (*converted)[0].AsObject());
    EXPECT_TRUE((*converted)[1].IsNull());
}

TEST_F(ResourcesTest, UnloadAssetAcceptsNullAndLeavesObjectsWithoutAFile)
{
    Resources::UnloadAsset(Ref<OrvexEngine::Object>());
    Ref<OrvexEngine::Object> text = Resources::Load(zembla::String::FromUtf8("data/stars"));
    Resources::UnloadAsset(text);
    EXPECT_NE(nullptr, GetInstanceIDMap()->Find(m_Text->GetInstanceID()));
}

namespace
{
class SceneLoadBindingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Build = static_cast<BuildSettings*>(
            AllocateInstanceID(ProduceObjectOfClass<BuildSettings>(kMemBaseObject, kCreationModeRegister)));
        dynamic_array<EngineString> scenes(kMemTempAlloc);
        scenes.push_back(EngineString("Sky"));
        scenes.push_back(EngineString("Stars"));
        m_Build->SetScenes(scenes);
        m_Previous = GetGameManagerTable().managers[kBuildSettingsSlot];
        SetGameManagerInSlot(kBuildSettingsSlot, m_Build);
    }
    void TearDown() override
    {
        SetGameManagerInSlot(kBuildSettingsSlot, m_Previous);
        DestroyObjectImmediate(m_Build, 0);
    }

    BuildSettings* m_Build = nullptr;
    GameManager* m_Previous = nullptr;
};
} // namespace

TEST_F(SceneLoadBindingTest, SceneOutsideTheBuildLoadsNothing)
{
    ASSERT_NE(nullptr, GetRuntimeSceneManager());
    const size_t before = GetRuntimeSceneManager()->GetSceneCount();
    EXPECT_TRUE(OrvexEngine::SceneManagement::SceneManager::LoadScene(5).IsNull());
    {
        LogCapture capture;
        capture.Expect("Scene 'Moon' (-1) couldn't be loaded");
        EXPECT_TRUE(OrvexEngine::SceneManagement::SceneManager::LoadScene(zembla::String::FromUtf8("Moon")).IsNull());
    }
    EXPECT_EQ(before, GetRuntimeSceneManager()->GetSceneCount());
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// The load is queued, not run: the loading thread never starts in this program.
TEST_F(SceneLoadBindingTest, LoadLevelLoadsTheBuildIndexSingly)
{
    RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
    const size_t before = scenes.GetSceneCount();
    OrvexEngine::Application::LoadLevel(1);
    ASSERT_EQ(before + 1, scenes.GetSceneCount());
    RuntimeScene* scene = scenes.GetSceneAt(before);
    EXPECT_EQ(1, scene->GetBuildIndex());
    EXPECT_EQ(1, scene->GetLoadState());

    Ref<OrvexEngine::AsyncOperation> handle =
        OrvexEngine::SceneManagement::SceneManager::LoadScene(zembla::String::FromUtf8("Stars"),
                                                              OrvexEngine::SceneManagement::LoadSceneMode::Additive);
    ASSERT_FALSE(handle.IsNull());
    auto* operation = static_cast<LoadSceneOperation*>(static_cast<::AsyncOperation*>(handle->m_Ptr));
    EXPECT_EQ(kSceneLoadAdditive, operation->m_LoadMode);
    EXPECT_TRUE(operation->m_MustComplete);
    EXPECT_STREQ("level1", operation->m_ScenePath.c_str());
    // The form LoadLevel calls, with its default mode.
    Ref<OrvexEngine::AsyncOperation> single = OrvexEngine::SceneManagement::SceneManager::LoadScene(1);
    ASSERT_FALSE(single.IsNull());
    EXPECT_EQ(kSceneLoadSingle, static_cast<LoadSceneOperation*>(static_cast<::AsyncOperation*>(single->m_Ptr))->m_LoadMode);
}
#pragma GCC diagnostic pop
