#include "Runtime/Player/Scene/RuntimeSceneManager.h"

#include <algorithm>
#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Serialize/Transfer/IDCollectorFunctor.h"

namespace
{
RuntimeSceneManager* s_RuntimeSceneManager = nullptr;

RuntimeScene* ActiveSceneOfManager()
{
    if (s_RuntimeSceneManager == nullptr)
        return nullptr;
    // Roots made while a loaded scene is integrated belong to that scene.
    if (RuntimeScene* integrating = s_RuntimeSceneManager->GetIntegratingScene())
        return integrating;
    return s_RuntimeSceneManager->GetActiveScene();
}

RuntimeScene* LastSceneOfManager()
{
    if (s_RuntimeSceneManager == nullptr || s_RuntimeSceneManager->GetSceneCount() == 0)
        return nullptr;
    return s_RuntimeSceneManager->GetSceneAt(s_RuntimeSceneManager->GetSceneCount() - 1);
}
}

RuntimeSceneManager::RuntimeSceneManager()
    : m_Scenes(kMemSceneManager), m_ActiveScene(nullptr), m_IntegratingScene(nullptr),
      m_UnloadedCallbacks(kMemSceneManager)
{
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    for (RuntimeScene* scene : m_Scenes)
        ORVEX_DELETE(scene, kMemSceneManager);
}

RuntimeScene* RuntimeSceneManager::CreateScene(const char* path, const char* assetPath,
                                               const RuntimeScene::Identifier& identifier, int32_t buildIndex)
{
    RuntimeScene* scene =
        ORVEX_NEW(RuntimeScene, kMemSceneManager)(NextInstanceIDNoLock(), path, assetPath, identifier, buildIndex);
    m_Scenes.push_back(scene);
    return scene;
}

RuntimeScene* RuntimeSceneManager::CreateEmptyScene(const char* path)
{
    RuntimeScene* scene = CreateScene(path, path, RuntimeScene::Identifier{}, -1);
    scene->CreateLevelGameManagers();
    return scene;
}

void RuntimeSceneManager::UnloadScene(RuntimeScene* scene)
{
    RuntimeScene** at = std::find(m_Scenes.begin(), m_Scenes.end(), scene);
    if (at == m_Scenes.end())
        return;
    scene->DestroyLevelGameManagers();
    scene->DestroyRoots();
    m_Scenes.erase(at);
    if (m_ActiveScene == scene)
        m_ActiveScene = nullptr;
    if (m_IntegratingScene == scene)
        m_IntegratingScene = nullptr;
    ORVEX_DELETE(scene, kMemSceneManager);
}

void RuntimeSceneManager::PushIntegratingScene(RuntimeScene* scene)
{
    m_IntegratingScene = scene;
}

void RuntimeSceneManager::PopIntegratingScene()
{
    RuntimeScene* scene = m_IntegratingScene;
    m_IntegratingScene = nullptr;
    if (scene == nullptr)
        return;
    scene->SetLoadState(2);
    if (m_ActiveScene == nullptr)
        m_ActiveScene = scene;
}

void RuntimeSceneManager::AddSceneUnloadedCallback(SceneUnloadedCallback callback)
{
    m_UnloadedCallbacks.push_back(callback);
}

void RuntimeSceneManager::UnloadLoadedScenes()
{
    for (size_t i = 0; i < m_Scenes.size();)
    {
        RuntimeScene* scene = m_Scenes[i];
        if (scene->GetLoadState() == 1)
        {
            ++i;
            continue;
        }
        for (SceneUnloadedCallback callback : m_UnloadedCallbacks)
            callback(scene->GetHandle());
        m_Scenes.erase(m_Scenes.begin() + i);
        if (m_IntegratingScene == scene)
            m_IntegratingScene = nullptr;
        ORVEX_DELETE(scene, kMemSceneManager);
    }
    m_ActiveScene = nullptr;
}

void RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    m_DontDestroyOnLoad.insert(object.GetInstanceID());
}

void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(std::set<int32_t>& instanceIDs)
{
    InstanceIDMap* map = GetInstanceIDMap();
    for (auto it = m_DontDestroyOnLoad.begin(); it != m_DontDestroyOnLoad.end();)
    {
        Object* object = map != nullptr ? map->Find(*it) : nullptr;
        if (object == nullptr)
        {
            it = m_DontDestroyOnLoad.erase(it);
            continue;
        }
        CollectReferencedObjects(*object, instanceIDs);
        ++it;
    }
    for (auto it = instanceIDs.begin(); it != instanceIDs.end();)
    {
        if (map == nullptr || map->Find(*it) == nullptr)
            it = instanceIDs.erase(it);
        else
            ++it;
    }
}

RuntimeScene* RuntimeSceneManager::GetActiveScene() const
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return m_Scenes.empty() ? nullptr : m_Scenes.back();
}

bool RuntimeSceneManager::SetActiveScene(RuntimeScene* scene)
{
    if (std::find(m_Scenes.begin(), m_Scenes.end(), scene) == m_Scenes.end())
        return false;
    m_ActiveScene = scene;
    return true;
}

RuntimeScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle) const
{
    for (RuntimeScene* scene : m_Scenes)
    {
        if (scene->GetHandle() == handle)
            return scene;
    }
    return nullptr;
}

RuntimeSceneManager* GetRuntimeSceneManager() { return s_RuntimeSceneManager; }

void CreateRuntimeSceneManager()
{
    if (s_RuntimeSceneManager != nullptr)
        return;
    void* memory = MemoryManagerAllocate(sizeof(RuntimeSceneManager), 16, kMemSceneManager, kAllocateOptionNone,
                                         __FILE__, __LINE__);
    s_RuntimeSceneManager = new (memory) RuntimeSceneManager();
    SetRuntimeSceneLookups(&ActiveSceneOfManager, &LastSceneOfManager);
}

void DestroyRuntimeSceneManager()
{
    if (s_RuntimeSceneManager == nullptr)
        return;
    SetRuntimeSceneLookups(nullptr, nullptr);
    RuntimeSceneManager* manager = s_RuntimeSceneManager;
    s_RuntimeSceneManager = nullptr;
    manager->~RuntimeSceneManager();
    MemoryManagerFree(manager, kMemSceneManager);
}

static InitAndCleanupRegistration s_RuntimeSceneManagerRegistration([](void*) { CreateRuntimeSceneManager(); },
                                                                    [](void*) { DestroyRuntimeSceneManager(); }, 0);
