#include "Runtime/Player/Scene/RuntimeSceneManager.h"

#include <algorithm>
#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Objects/BaseClasses/Object.h"

namespace
{
RuntimeSceneManager* s_RuntimeSceneManager = nullptr;

RuntimeScene* ActiveSceneOfManager()
{
    return s_RuntimeSceneManager != nullptr ? s_RuntimeSceneManager->GetActiveScene() : nullptr;
}

RuntimeScene* LastSceneOfManager()
{
    if (s_RuntimeSceneManager == nullptr || s_RuntimeSceneManager->GetSceneCount() == 0)
        return nullptr;
    return s_RuntimeSceneManager->GetSceneAt(s_RuntimeSceneManager->GetSceneCount() - 1);
}
}

RuntimeSceneManager::RuntimeSceneManager() : m_Scenes(kMemSceneManager), m_ActiveScene(nullptr) {}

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
    ORVEX_DELETE(scene, kMemSceneManager);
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
