// The director between scenes, through the scene load's integration: a
// single load resets the director once the previous scene's objects are
// gone (its script playables destroyed, their twins reaching no node, the
// script method cache empty); an additive load leaves its script playables
// playing.
#include <gtest/gtest.h>

#include "Runtime/Animation/Director/DirectorGraph.h"
#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Animation/tests/DirectorTestSupport.h"
#include "Runtime/Animation/tests/ScriptTestSupport.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "managed/OrvexEngine/Director/Playable.h"

namespace director_scene_scripts
{
using OrvexEngine::Experimental::Director::FrameData;
using ManagedPlayable = OrvexEngine::Experimental::Director::Playable;

int s_Processed = 0;

class SceneCountingPlayable : public ManagedPlayable
{
    ZEMBLA_CLASS(SceneCountingPlayable, ManagedPlayable)
public:
    void ProcessFrame(FrameData, zembla::Ref<zembla::Object>) override { ++s_Processed; }
};

void ZemblaDescribe(zembla::ClassBuilder<SceneCountingPlayable>& c)
{
    c.Name("AppScripts", "SceneCountingPlayable").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&SceneCountingPlayable::ProcessFrame>("ProcessFrame",
                                                   zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(SceneCountingPlayable);
} // namespace director_scene_scripts

namespace
{
using namespace director_scene_scripts;

class DirectorSceneLoadTest : public DirectorTest
{
protected:
    void SetUp() override
    {
        StartScriptingOnce();
        DirectorTest::SetUp();
        s_Processed = 0;
        ASSERT_NE(nullptr, GetRuntimeSceneManager());
        // A single load puts its scene's level managers in their slots.
        for (int i = 0; i < RuntimeScene::kLevelGameManagerCount; ++i)
            m_LevelManagers[i] = GetGameManagerTable().managers[RuntimeScene::kFirstLevelGameManagerSlot + i];
    }
    void TearDown() override
    {
        for (int32_t handle : m_Scenes)
            if (RuntimeScene* scene = GetRuntimeSceneManager()->GetSceneByHandle(handle))
                GetRuntimeSceneManager()->DestroyScene(scene);
        for (int i = 0; i < RuntimeScene::kLevelGameManagerCount; ++i)
            GetGameManagerTable().managers[RuntimeScene::kFirstLevelGameManagerSlot + i] = m_LevelManagers[i];
        DirectorTest::TearDown();
    }
    static bool Holds(int32_t handle)
    {
        return GetRuntimeSceneManager()->GetSceneByHandle(handle) != nullptr;
    }
    // The scene record made and integrated as its load's last step does.
    // The scenes here load no file, so each got level managers made at run
    // time; a single load drops the loaded scenes' records, and their
    // managers go first, as those of a file go with its unload.
    void Load(const char* path, int32_t mode)
    {
        RuntimeSceneManager& scenes = *GetRuntimeSceneManager();
        if (mode == kSceneLoadSingle)
            for (size_t i = 0; i < scenes.GetSceneCount(); ++i)
                if (scenes.GetSceneAt(i)->GetLoadState() == 2)
                    scenes.GetSceneAt(i)->DestroyLevelGameManagers();
        RuntimeScene* scene =
            scenes.CreateScene(path, path, RuntimeScene::Identifier{}, static_cast<int32_t>(m_Scenes.size()));
        m_Scenes.push_back(scene->GetHandle());
        scene->SetLoadState(1);
        LoadSceneOperation* operation = new LoadSceneOperation();
        operation->m_Scene = scene;
        operation->m_LoadMode = mode;
        operation->IntegrateMainThread();
        operation->Release();
        EXPECT_EQ(2, scene->GetLoadState());
    }
    // A script playable played by a player of the scene being played.
    zembla::Ref<SceneCountingPlayable> PlayInTheScene(const char* name)
    {
        GameObject& object = CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr);
        auto& player = *static_cast<RecordingDirectorPlayer*>(
            AddComponentByName(object, "RecordingDirectorPlayer", nullptr));
        zembla::Ref<SceneCountingPlayable> script = zembla::New<SceneCountingPlayable>();
        player.Play(static_cast<::Playable*>(script->m_Ptr), nullptr);
        return script;
    }
    // One stage of frames: the calls the script playables got.
    static int Processed()
    {
        s_Processed = 0;
        GetDirectorManager().ExecuteStage(2);
        return s_Processed;
    }

    std::vector<int32_t> m_Scenes;
    GameManager* m_LevelManagers[RuntimeScene::kLevelGameManagerCount] = {};
};
} // namespace

TEST_F(DirectorSceneLoadTest, ASingleLoadOfTheSecondSceneDropsTheFirstScenesScriptPlayables)
{
    Load("first", kSceneLoadSingle);
    zembla::Ref<SceneCountingPlayable> first = PlayInTheScene("FirstPlayer");
    zembla::Ref<SceneCountingPlayable> unplayed = zembla::New<SceneCountingPlayable>();
    EXPECT_EQ(1, Processed());
    ASSERT_EQ(2u, GetDirectorManager().GetScriptPlayables().size());
    ASSERT_EQ(1u, GetDirectorManager().GetScriptMethodCacheSize());

    Load("second", kSceneLoadSingle);
    EXPECT_EQ(nullptr, first->m_Ptr) << "the twin reaches no node";
    EXPECT_EQ(nullptr, unplayed->m_Ptr) << "every script playable goes, played or not";
    EXPECT_TRUE(GetDirectorManager().GetScriptPlayables().empty());
    EXPECT_EQ(0u, GetDirectorManager().GetScriptMethodCacheSize());
    EXPECT_EQ(0, Processed());
    EXPECT_FALSE(Holds(m_Scenes[0])) << "the first scene was unloaded";
    EXPECT_TRUE(Holds(m_Scenes[1]));

    // The second scene's own playables play; the class is looked up again.
    zembla::Ref<SceneCountingPlayable> second = PlayInTheScene("SecondPlayer");
    EXPECT_EQ(1, static_cast<::Playable*>(second->m_Ptr)->GetScriptMethodIndex());
    EXPECT_EQ(1, Processed());
}

TEST_F(DirectorSceneLoadTest, AnAdditiveLoadKeepsTheScriptPlayablesPlaying)
{
    Load("first", kSceneLoadSingle);
    zembla::Ref<SceneCountingPlayable> first = PlayInTheScene("FirstPlayer");
    EXPECT_EQ(1, Processed());
    ::Playable* node = static_cast<::Playable*>(first->m_Ptr);

    Load("added", kSceneLoadAdditive);
    EXPECT_EQ(node, first->m_Ptr);
    ASSERT_EQ(1u, GetDirectorManager().GetScriptPlayables().size());
    EXPECT_EQ(node, GetDirectorManager().GetScriptPlayables()[0]);
    EXPECT_EQ(1u, GetDirectorManager().GetScriptMethodCacheSize());
    EXPECT_EQ(1, Processed()) << "still played";
    EXPECT_TRUE(Holds(m_Scenes[0]));
    EXPECT_TRUE(Holds(m_Scenes[1]));

    Load("replacing", kSceneLoadSingle);
    EXPECT_EQ(nullptr, first->m_Ptr);
    EXPECT_EQ(0, Processed());
}
