// Scripts' scene loads (SceneManager, Application.LoadLevel) and resource
// loads (Resources, TextAsset) over their native bindings.

#include <gtest/gtest.h>

#include "Platform/Zembla/Zembla.h"

#include "Runtime/Files/ResourceManager/ResourceManager.h"
#include "Runtime/Mono/Scripts/TextAsset.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Application.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/LoadRequests.h"
#include "managed/OrvexEngine/Resources.h"
#include "managed/OrvexEngine/SceneManager.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

using OrvexEngine::Resources;
using zembla::Ref;

namespace
{
// A game object listed under "data/stars" in the resource table, and a text
// asset reached through a handle of its own (this program's class list leaves
// text assets out, so the table cannot hand out their handles here).
class ResourcesTest : public ::testing::Test
{
protected:
    // Installs a resource manager of the test's own, so lookups see only what is listed here, and
    // keeps the one it displaces for TearDown.
    void SetUp() override
    {
        m_Resources = ProduceObjectOfClass<ResourceManager>(kMemBaseObject, kCreationModeRegister);
        AllocateInstanceID(m_Resources);
        // Has to be read before the next line overwrites the slot, or TearDown would have nothing
        // to put back.
        m_Previous = GetGameManagerTable().managers[kResourceManagerSlot];
        SetGameManagerInSlot(kResourceManagerSlot, static_cast<ResourceManager*>(m_Resources));
        m_Stars = OrvexEngine::GameObject::New(zembla::String::FromUtf8("Stars").Get());
        m_StarsNative = ScriptingObjectGetCachedPtr(FromManagedObject(m_Stars));
        // The key is stored in lower case with forward slashes. The tests ask for it as
        // "Data/STARS" or "Data\STARS" and still reach this one entry.
        static_cast<ResourceManager*>(m_Resources)
            ->GetContainer()
            .emplace(EngineString("data/stars"), PPtr<Object>(m_StarsNative));
        m_Text = static_cast<TextAsset*>(
            AllocateInstanceID(ProduceObjectOfClass<TextAsset>(kMemBaseObject, kCreationModeRegister)));
        // The explicit length of 8 keeps the zero and what follows it: "sky" (3), the zero (1) and
        // "tail" (4). Without it the C string would end after "sky".
        m_Text->SetScriptText(EngineString("sky\0tail", 8));
    }
    void TearDown() override
    {
        // The slot is given back first, so the manager table does not point at the manager
        // destroyed below.
        SetGameManagerInSlot(kResourceManagerSlot, m_Previous);
        DestroyObjectImmediate(m_Text, 0);
        DestroyObjectImmediate(m_StarsNative, 0);
        DestroyObjectImmediate(m_Resources, 0);
    }

    Object* m_Resources = nullptr;
    GameManager* m_Previous = nullptr;
    OrvexEngine::GameObject* m_Stars = nullptr;
    Object* m_StarsNative = nullptr;
    TextAsset* m_Text = nullptr;
};
} // namespace

TEST_F(ResourcesTest, LoadFindsThePathInAnyLetterCase)
{
    Ref<OrvexEngine::GameObject> found =
        Resources::Load<OrvexEngine::GameObject>(zembla::String::FromUtf8("Data/STARS"));
    EXPECT_EQ(m_Stars, found.Get());
    EXPECT_EQ(m_Stars, Resources::Load(zembla::String::FromUtf8("data/stars")).Get());
    // A path that is not in the table gives null and raises nothing.
    EXPECT_TRUE(Resources::Load(zembla::String::FromUtf8("data/moon")).IsNull());
}

// Procedural textures of what a load brought in are generated before the
// script gets the object: the load waits for a busy system (here one whose
// first command, enabling rendering, is still queued).
TEST_F(ResourcesTest, LoadWaitsForTheSubstanceSystemWhenThereIsOne)
{
    // The test relies on starting with no system installed, because it ends by setting the global
    // back to null.
    EXPECT_EQ(nullptr, GetSubstanceSystem());
    SubstanceSystem* system = new SubstanceSystem(1);
    SetSubstanceSystem(system);
    system->EnableRendering();
    EXPECT_TRUE(system->IsProcessing());
    EXPECT_EQ(m_Stars, Resources::Load(zembla::String::FromUtf8("data/stars")).Get());
    // Nothing in the test itself waits, so the queued command can only have been worked off during
    // the load.
    EXPECT_FALSE(system->IsProcessing());
    // Cleared before the delete, so that the global never refers to a freed system.
    SetSubstanceSystem(nullptr);
    delete system;
}

// Separators are converted and the rest of the path is kept: "Data\STARS" becomes "data/stars" and
// matches, while "Data\STARS\" keeps a trailing slash and matches no entry.
TEST_F(ResourcesTest, LoadTurnsBackslashesIntoSlashes)
{
    EXPECT_EQ(m_Stars, Resources::Load(zembla::String::FromUtf8("Data\\STARS")).Get());
    EXPECT_TRUE(Resources::Load(zembla::String::FromUtf8("Data\\STARS\\")).IsNull());
}

TEST_F(ResourcesTest, GameObjectEntryAnswersForItsComponents)
{
    // The table lists only the game object, so asking for Transform makes the load look among that
    // object's components.
    Ref<OrvexEngine::Transform> transform =
        Resources::Load<OrvexEngine::Transform>(zembla::String::FromUtf8("data/stars"));
    ASSERT_FALSE(transform.IsNull());
    EXPECT_EQ(m_Stars->get_transform(), transform.Get());
    // Stars has no camera. The answer is then null, not the game object that the path names.
    EXPECT_TRUE(Resources::Load(zembla::String::FromUtf8("data/stars"),
                                Ref<zembla::Object>(reinterpret_cast<zembla::Object*>(
                                    OrvexEngine::TypeOf<OrvexEngine::Camera>())))
                    .IsNull());
}

TEST_F(ResourcesTest, LoadChecksTheTypeAndConvertObjectsCastsEachElement)
{
    // RaisedException hands back the name and message of what the call threw. A null type is an
    // error, unlike an unknown path, which gives null.
    auto [name, message] = OrvexEngine::testing::RaisedException(
        [] { Resources::Load(zembla::String::FromUtf8("data/stars"), Ref<zembla::Object>()); });
    EXPECT_EQ("System.NullReferenceException", name);
    EXPECT_EQ("(null)", message);
    // A listed object of another type is not an instance of the type asked for.
    EXPECT_TRUE(Resources::Load(zembla::String::FromUtf8("data/stars"),
                                Ref<zembla::Object>(reinterpret_cast<zembla::Object*>(
                                    OrvexEngine::TypeOf<OrvexEngine::TextAsset>())))
                    .IsNull());
    // The generic form casts what the binding returns. Here that is null, which passes the cast,
    // so the name of the raised exception stays empty.
    auto [castName, castMessage] = OrvexEngine::testing::RaisedException(
        [] { Resources::Load<OrvexEngine::TextAsset>(zembla::String::FromUtf8("data/stars")); });
    EXPECT_EQ("", castName) << "the binding found nothing of that type: null, no cast";

    // A null array comes back as null, not as an empty array.
    EXPECT_EQ(nullptr, Resources::ConvertObjects<OrvexEngine::GameObject>(nullptr));
    // Only the first of the two slots is filled, so the conversion below covers both a real object
    // and a null element.
    Ref<zembla::Array<Ref<OrvexEngine::Object>>> objects = zembla::Array<Ref<OrvexEngine::Object>>::New(2);
    (*objects)[0] = Resources::Load(zembla::String::FromUtf8("data/stars"));
    auto* converted = Resources::ConvertObjects<OrvexEngine::GameObject>(objects.Get());
    ASSERT_NE(nullptr, converted);
    EXPECT_EQ(2, converted->Length());
    EXPECT_EQ(m_Stars, (*converted)[0].Get());
    // A null element stays null in the result and keeps its place, so the lengths agree.
    EXPECT_TRUE((*converted)[1].IsNull());
    // The first element is a game object, so casting it to TextAsset throws. The conversion does
    // not skip elements that fail or turn them into null.
    auto [wrongName, wrongMessage] = OrvexEngine::testing::RaisedException(
        [&] { Resources::ConvertObjects<OrvexEngine::TextAsset>(objects.Get()); });
    EXPECT_EQ("System.InvalidCastException", wrongName);
}

TEST_F(ResourcesTest, ResourceRequestLoadsItsPathAndTypeThroughTheTable)
{
    // Path and type are set by hand, with no asynchronous load behind the request, so get_asset
    // has only these two fields to go by.
    Ref<OrvexEngine::ResourceRequest> request = zembla::New<OrvexEngine::ResourceRequest>();
    request->resourcePath = zembla::String::FromUtf8("DATA/Stars");
    request->resourceType = Ref<zembla::Object>(
        reinterpret_cast<zembla::Object*>(OrvexEngine::TypeOf<OrvexEngine::GameObject>()));
    EXPECT_EQ(m_Stars, request->get_asset().Get());
    // The same request gives a different answer once its path changes, which shows that get_asset
    // looks the path up on each call and keeps no earlier result.
    request->resourcePath = zembla::String::FromUtf8("data/moon");
    EXPECT_TRUE(request->get_asset().IsNull());
}

TEST_F(ResourcesTest, TextAssetGivesItsTextUpToTheFirstZeroAndAllItsBytes)
{
    Ref<OrvexEngine::TextAsset> text = zembla::New<OrvexEngine::TextAsset>();
    // Ties a fresh managed object to the native asset by hand, standing in for the handle that the
    // table cannot give out here.
    ScriptingObjectSetCachedPtr(FromManagedObject(text.Get()), m_Text);
    EXPECT_EQ("sky", text->get_text()->ToUtf8());
    EXPECT_EQ("sky", text->ToString()->ToUtf8());
    // The bytes ignore the zero that ends the text: all 8 come back, and index 4 is the 't' just
    // after the zero at index 3.
    Ref<zembla::Array<uint8_t>> bytes = text->get_bytes();
    ASSERT_EQ(8, bytes->Length());
    EXPECT_EQ('t', (*bytes)[4]);
    // Untied before TearDown destroys the native asset, so the managed object is not left holding
    // a dangling pointer.
    ScriptingObjectSetCachedPtr(FromManagedObject(text.Get()), nullptr);
}

TEST_F(ResourcesTest, UnloadAssetAcceptsNullAndLeavesSceneObjects)
{
    Resources::UnloadAsset(Ref<OrvexEngine::Object>());
    // Stars was created in memory by SetUp. Unloading it must leave it alive, which the lookup by
    // instance ID below confirms.
    Resources::UnloadAsset(Resources::Load(zembla::String::FromUtf8("data/stars")));
    EXPECT_NE(nullptr, GetInstanceIDMap()->Find(m_StarsNative->GetInstanceID()));
}

namespace
{
// Gives the scene tests a build list of two scenes, where position is build index: Sky is 0 and
// Stars is 1.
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
        // The displaced settings are saved before the slot is overwritten, and TearDown restores
        // them.
        m_Previous = GetGameManagerTable().managers[kBuildSettingsSlot];
        SetGameManagerInSlot(kBuildSettingsSlot, m_Build);
    }
    void TearDown() override
    {
        // Restored before the destroy, so the table does not keep a pointer to the settings being
        // destroyed.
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
    // Scenes from earlier tests may still be in the manager, so the tests compare with a count
    // taken at the start and not with a fixed number.
    const size_t before = GetRuntimeSceneManager()->GetSceneCount();
    // Valid indexes are 0 and 1, so 5 names no scene and the handle is null.
    EXPECT_TRUE(OrvexEngine::SceneManagement::SceneManager::LoadScene(5).IsNull());
    {
        LogCapture capture;
        // A load by name passes -1 as its index, which is the number that shows up in the message.
        capture.Expect("Scene 'Moon' (-1) couldn't be loaded");
        EXPECT_TRUE(
            OrvexEngine::SceneManagement::SceneManager::LoadScene(zembla::String::FromUtf8("Moon")).IsNull());
    }
    // A refused load must not leave a half-made scene in the list.
    EXPECT_EQ(before, GetRuntimeSceneManager()->GetSceneCount());
}

TEST_F(SceneLoadBindingTest, ASceneLoadedByNameCarriesTheNameAsGiven)
{
    RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
    const size_t before = scenes.GetSceneCount();
    // Calls the binding directly, since the index and name can then be given together. The cast is
    // unchecked: its parameter list has to match the signature in the string.
    auto load = reinterpret_cast<OrvexEngine::AsyncOperation* (*)(zembla::String*, int32_t, bool, bool)>(
        const_cast<void*>(zembla_resolve_internal_call(
            "OrvexEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal("
            "System.String,System.Int32,System.Boolean,System.Boolean)")));
    ASSERT_NE(nullptr, load);
    {
        LogCapture capture;
        capture.Expect("couldn't be loaded");
        // With index -1 the name decides, and Moon is not in the build list.
        EXPECT_EQ(nullptr, load(zembla::String::FromUtf8("Moon").Get(), -1, true, false));
    }
    Ref<OrvexEngine::AsyncOperation> handle(load(zembla::String::FromUtf8("Stars").Get(), -1, true, false));
    ASSERT_FALSE(handle.IsNull());
    ASSERT_EQ(before + 1, scenes.GetSceneCount());
    // New scenes are added at the end, so the first one loaded here sits at the old count.
    EXPECT_STREQ("Stars", scenes.GetSceneAt(before)->GetName().c_str());
    // With an index of 0 or more the name is not used to find the scene: "Ignored" is not in the
    // build list, yet the load succeeds as scene 0.
    Ref<OrvexEngine::AsyncOperation> byIndex(load(zembla::String::FromUtf8("Ignored").Get(), 0, true, false));
    ASSERT_FALSE(byIndex.IsNull());
    EXPECT_STRNE("Ignored", scenes.GetSceneAt(before + 1)->GetName().c_str())
        << "a load by index keeps its own name";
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
    // The scene is in the list as soon as the load is queued, so it can be inspected before
    // anything is read.
    RuntimeScene* scene = scenes.GetSceneAt(before);
    EXPECT_EQ(1, scene->GetBuildIndex());
    EXPECT_EQ(1, scene->GetLoadState());

    Ref<OrvexEngine::AsyncOperation> handle = OrvexEngine::SceneManagement::SceneManager::LoadScene(
        zembla::String::FromUtf8("Stars"), OrvexEngine::SceneManagement::LoadSceneMode::Additive);
    ASSERT_FALSE(handle.IsNull());
    // The handle keeps an untyped native pointer, so it goes back to the native base class first
    // and then down to the scene load. Neither cast is checked; they hold because LoadScene made
    // the operation.
    auto* operation = static_cast<LoadSceneOperation*>(static_cast<::AsyncOperation*>(handle->m_Ptr));
    EXPECT_EQ(kSceneLoadAdditive, operation->m_LoadMode);
    EXPECT_TRUE(operation->m_MustComplete);
    // The path is built from the build index and not from the name: Stars is at index 1, which
    // gives "level1".
    EXPECT_STREQ("level1", operation->m_ScenePath.c_str());
    // The form LoadLevel calls, with its default mode.
    Ref<OrvexEngine::AsyncOperation> single = OrvexEngine::SceneManagement::SceneManager::LoadScene(1);
    ASSERT_FALSE(single.IsNull());
    EXPECT_EQ(kSceneLoadSingle,
              static_cast<LoadSceneOperation*>(static_cast<::AsyncOperation*>(single->m_Ptr))->m_LoadMode);
}
#pragma GCC diagnostic pop
