// Scene files with lightmap settings and lightmapped renderers, loaded
// additively through the scene load operation and unloaded through the scene
// manager: the current settings take each scene's lightmaps and GI systems,
// the loaded renderers point into the merged tables, and unloading a scene
// cuts its share out and moves the later renderers back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Files/Loading/PreloadManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Lighting/Light/LightmapSettings.h"
#include "Runtime/Objects/BaseClasses/AwakeAfterLoadQueue.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Player/Scene/RuntimeSceneManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Player/tests/SceneLoadFolder.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
Hash128 SystemHash(uint64_t value)
{
    Hash128 hash;
    hash.u64[0] = value;
    hash.u64[1] = ~value;
    return hash;
}

LightmapSettings* NewSettings()
{
    auto* settings = static_cast<LightmapSettings*>(
        ProduceObject(LightmapSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    settings->Reset();
    return settings;
}

// A scene's GI: one system per renderer, each in an atlas of its own.
void AddSystem(EnlightenSceneMapping& mapping, Object& renderer, uint64_t hash)
{
    const uint32_t index = static_cast<uint32_t>(mapping.m_Systems.size());
    EnlightenRendererInformation entry;
    entry.renderer = PPtr<Object>(&renderer);
    entry.systemId = static_cast<int32_t>(index);
    mapping.m_Renderers.push_back(entry);
    EnlightenSystemInformation system;
    system.rendererIndex = index;
    system.rendererSize = 1;
    system.atlasIndex = static_cast<int32_t>(index);
    system.inputSystemHash = SystemHash(hash);
    mapping.m_Systems.push_back(system);
    EnlightenSystemAtlasInformation atlas;
    atlas.atlasSize = 32;
    atlas.firstSystemId = static_cast<int32_t>(index);
    mapping.m_SystemAtlases.push_back(atlas);
}

class LightmapSceneLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.Open("orvex-lightmapscene"));
        m_PreviousSettings = GetGameManagerPtrFromSlot(kLightmapSettingsSlot);
        m_Registered = !GetGlobalCallbacks().sceneUnloading.Contains(&LightmapSettingsOnSceneUnloaded);
        if (m_Registered)
            InitializeLightmapSettingsHooks(nullptr);
        // The first scene, loaded alone: its settings are the current ones
        // and own lightmaps 0 and 1 and one GI system.
        m_Current = NewSettings();
        SetGameManagerInSlot(kLightmapSettingsSlot, m_Current);
        m_Current->m_Lightmaps.resize_initialized(2);
        EnlightenSystemInformation system;
        system.rendererSize = 0;
        system.inputSystemHash = SystemHash(1);
        m_Current->m_EnlightenSceneMapping.m_Systems.push_back(system);
        m_Current->m_EnlightenSceneMapping.m_SystemAtlases.push_back(EnlightenSystemAtlasInformation{});
        m_First = GetRuntimeSceneManager()->CreateScene("first", "first", RuntimeScene::Identifier{}, 0);
        m_First->SetLoadState(2);
        // The active scene: additive loads leave its managers installed.
        ASSERT_TRUE(GetRuntimeSceneManager()->SetActiveScene(m_First));
        AwakeAfterLoadQueue nothing(kMemTempAlloc);
        LightmapSettingsOnSceneLoaded(m_First->GetHandle(), &nothing, 0);
    }
    void TearDown() override
    {
        // The scenes go first: their unloading still reads the current settings.
        m_Folder.Close();
        SetGameManagerInSlot(kLightmapSettingsSlot, m_PreviousSettings);
        DestroyObjectImmediate(m_Current, 0);
        if (m_Registered)
            CleanupLightmapSettingsHooks(nullptr);
    }

    // A scene file named `name`: its own settings with `lightmaps` lightmaps
    // and one GI system per renderer, and one renderer "/<name>/r<k>" per
    // entry of `indices` (lightmap index, realtime lightmap index).
    void WriteScene(const char* name, int lightmaps,
                    const std::vector<std::pair<uint16_t, uint16_t>>& indices, uint64_t firstHash)
    {
        LightmapSettings* settings = NewSettings();
        settings->m_Lightmaps.resize_initialized(static_cast<size_t>(lightmaps));
        GameObject& root = CreateGameObject(name, "Transform", nullptr);
        LiveObjectFileWriter writer;
        for (size_t k = 0; k < indices.size(); ++k)
        {
            GameObject& child =
                CreateGameObject(("r" + std::to_string(k)).c_str(), "Transform", "MeshRenderer", nullptr);
            child.GetTransform().SetParent(&root.GetTransform());
            auto* renderer =
                static_cast<MeshRenderer*>(child.FindComponentByExactClassID(MeshRenderer::kClassID));
            ASSERT_NE(renderer, nullptr);
            renderer->m_LightmapIndex = indices[k].first;
            renderer->m_DynamicLightmapIndex = indices[k].second;
            if (indices[k].second < 0xFFFE)
                AddSystem(settings->m_EnlightenSceneMapping, *renderer, firstHash + k);
        }
        writer.Add(*settings);
        writer.AddHierarchy(root);
        ASSERT_TRUE(WriteBytesToPath(m_Folder.Path() + "/" + name, writer.Write()));
        DestroyObjectImmediate(&root, 0);
        DestroyObjectImmediate(settings, 0);
    }

    RuntimeScene* LoadAdditive(const char* name)
    {
        RuntimeScene* scene =
            GetRuntimeSceneManager()->CreateScene(name, name, RuntimeScene::Identifier{}, 1);
        EXPECT_TRUE(SceneLoadFolder::LoadAdditive(scene, name)) << name;
        // The loaded renderers join the renderer scene at the player loop's
        // next update, before any unload can walk it.
        ProcessPendingSceneUpdates(true);
        return scene;
    }

    static MeshRenderer* Renderer(const std::string& path)
    {
        Transform* transform = FindGameObjectByPath(path.c_str());
        if (transform == nullptr)
            return nullptr;
        return static_cast<MeshRenderer*>(
            transform->GetGameObject().FindComponentByExactClassID(MeshRenderer::kClassID));
    }

    SceneLoadFolder m_Folder;
    GameManager* m_PreviousSettings = nullptr;
    LightmapSettings* m_Current = nullptr;
    RuntimeScene* m_First = nullptr;
    bool m_Registered = false;
};
} // namespace

TEST_F(LightmapSceneLoadTest, AdditiveLoadsMergeAndAnUnloadCutsTheMiddleSceneOut)
{
    // B: 3 lightmaps, two lightmapped renderers with a GI system each, and one
    // renderer without lightmap; C: 1 lightmap and one renderer.
    WriteScene("sceneB", 3, {{2, 0}, {0, 1}, {0xFFFF, 0xFFFF}}, 100);
    WriteScene("sceneC", 1, {{0, 0}}, 200);

    RuntimeScene* b = LoadAdditive("sceneB");
    MeshRenderer* b0 = Renderer("/sceneB/r0");
    MeshRenderer* b1 = Renderer("/sceneB/r1");
    MeshRenderer* bNone = Renderer("/sceneB/r2");
    ASSERT_TRUE(b0 != nullptr && b1 != nullptr && bNone != nullptr);
    // Shifted past the first scene's 2 lightmaps and 1 atlas.
    EXPECT_EQ(4, b0->m_LightmapIndex);
    EXPECT_EQ(1, b0->m_DynamicLightmapIndex);
    EXPECT_EQ(2, b1->m_LightmapIndex);
    EXPECT_EQ(2, b1->m_DynamicLightmapIndex);
    EXPECT_EQ(0xFFFF, bNone->m_LightmapIndex);
    EXPECT_EQ(0xFFFF, bNone->m_DynamicLightmapIndex);

    LoadAdditive("sceneC");
    MeshRenderer* c0 = Renderer("/sceneC/r0");
    ASSERT_NE(c0, nullptr);
    EXPECT_EQ(5, c0->m_LightmapIndex);
    EXPECT_EQ(3, c0->m_DynamicLightmapIndex);

    ASSERT_EQ(6u, m_Current->m_Lightmaps.size());
    const EnlightenSceneMapping& mapping = m_Current->GetEnlightenSceneMapping();
    ASSERT_EQ(4u, mapping.GetSystemCount());
    // The loaded renderers' entries name the objects the loads made.
    const EnlightenRendererInformation* entry = mapping.GetRendererInformation(c0->GetInstanceID());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(3, entry->systemId);
    EXPECT_EQ(3, mapping.GetSystemIndex(SystemHash(200)));
    ASSERT_EQ(3u, m_Current->m_LightmapSceneRanges.size());

    ASSERT_TRUE(GetRuntimeSceneManager()->UnloadScene(b));

    EXPECT_EQ(nullptr, Renderer("/sceneB/r0"));
    ASSERT_EQ(3u, m_Current->m_Lightmaps.size());
    ASSERT_EQ(2u, m_Current->m_LightmapSceneRanges.size());
    EXPECT_EQ(2, m_Current->m_LightmapSceneRanges[1].first);
    EXPECT_EQ(1, m_Current->m_LightmapSceneRanges[1].count);
    EXPECT_EQ(2, c0->m_LightmapIndex);
    EXPECT_EQ(1, c0->m_DynamicLightmapIndex);
    ASSERT_EQ(2u, mapping.GetSystemCount());
    EXPECT_EQ(-1, mapping.GetSystemIndex(SystemHash(100)));
    EXPECT_EQ(1, mapping.GetSystemIndex(SystemHash(200)));
    entry = mapping.GetRendererInformation(c0->GetInstanceID());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(1, entry->systemId);
    EXPECT_EQ(1, mapping.GetSystemInformation(SystemHash(200))->atlasIndex);
}
