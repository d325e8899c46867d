/*
 * Keeps a scene's record: its name, the IDs of its level game managers and an intrusive list of
 * its root transforms. Managers are first taken from a load queue, then any gaps are filled with
 * newly produced defaults, so a scene created without a load takes the same path with an empty
 * queue. Roots link themselves through a node obtained from the transform, and the list does not
 * own them. The active and last scenes are found through installed callbacks.
 */
#include "Runtime/Objects/Scene/RuntimeScene.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/AwakeAfterLoadQueue.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// Null until SetRuntimeSceneLookups installs them; the getters then return null instead of
// calling.
RuntimeSceneLookup s_ActiveSceneLookup = nullptr;
RuntimeSceneLookup s_LastSceneLookup = nullptr;

// A non-zero ID whose object is gone counts as not live, so its slot can be filled again.
bool IsLive(int32_t instanceID)
{
    return instanceID != 0 && DereferenceInstanceID(instanceID) != nullptr;
}
} // namespace

void SetRuntimeSceneLookups(RuntimeSceneLookup activeScene, RuntimeSceneLookup lastScene)
{
    s_ActiveSceneLookup = activeScene;
    s_LastSceneLookup = lastScene;
}

RuntimeScene* GetActiveRuntimeScene()
{
    return s_ActiveSceneLookup != nullptr ? s_ActiveSceneLookup() : nullptr;
}

RuntimeScene* GetLastRuntimeScene()
{
    return s_LastSceneLookup != nullptr ? s_LastSceneLookup() : nullptr;
}

RuntimeScene::RuntimeScene(int32_t handle, const char* path, const char* assetPath,
                           const Identifier& identifier, int32_t buildIndex)
    : m_Handle(handle), m_Path(path != nullptr ? path : ""),
      m_AssetPath(assetPath != nullptr ? assetPath : ""), m_Identifier(identifier), m_BuildIndex(buildIndex),
      m_LoadState(0), m_LevelGameManagers{0, 0, 0, 0}
{
    const char* name = m_Path.c_str();
    // The name is the last path component without its final extension: "Levels/Intro.v2.unity"
    // becomes "Intro.v2". An empty path gives an empty name.
    if (const char* slash = std::strrchr(name, '/'))
        name = slash + 1;
    const char* dot = std::strrchr(name, '.');
    m_Name.assign(name, dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name));
}

RuntimeScene::~RuntimeScene()
{
    // Roots that outlive their record forget it rather than point at freed memory.
    for (RootList::Node* node = m_Roots.begin(); node != m_Roots.end(); node = node->GetNext())
    {
        // A root whose scene pointer already names another scene keeps it.
        if (node->GetData()->GetScene() == this)
            node->GetData()->SetScene(nullptr);
    }
}

void RuntimeScene::ExtractLevelGameManagers(AwakeAfterLoadQueue& queue)
{
    // Forgets the old IDs without destroying their objects, so the duplicate test below sees only
    // managers from this queue. Managers still held should go through DestroyLevelGameManagers
    // first.
    for (int32_t& id : m_LevelGameManagers)
        id = 0;
    const GameManagerTable& table = GetGameManagerTable();
    const AwakeAfterLoadQueue::ItemArray& managers = queue.GetBucket(AwakeAfterLoadQueue::kManagersBucket);
    for (int slot = 0; slot < kLevelGameManagerCount; ++slot)
    {
        const int classID = table.expectedClassIDs[kFirstLevelGameManagerSlot + slot];
        for (const AwakeAfterLoadQueue::Item& item : managers)
        {
            if (item.classID != classID)
                continue;
            // The first live manager of a class keeps the slot; later ones are reported and
            // skipped, not destroyed.
            if (IsLive(m_LevelGameManagers[slot]))
            {
                char message[256];
                std::snprintf(message, sizeof(message), "Multiple managers are loaded of type: %s",
                              ClassIDToName(classID));
                ErrorString(message);
                continue;
            }
            // An item of the expected class that is not a level manager stores 0, which leaves the
            // slot for the second pass to fill.
            m_LevelGameManagers[slot] =
                IsDerivedFrom(item.classID, LevelGameManager::kClassID) ? item.instanceID : 0;
        }
    }
    for (int slot = 0; slot < kLevelGameManagerCount; ++slot)
    {
        const int classID = table.expectedClassIDs[kFirstLevelGameManagerSlot + slot];
        // An expected class of -1 marks a slot with no class to produce, and it stays 0.
        if (classID == -1 || IsLive(m_LevelGameManagers[slot]))
            continue;
        Object* manager = ProduceObject(classID, 0, kMemBaseObject, kCreationModeRegister);
        if (manager == nullptr)
            continue;
        manager->Reset();
        manager->AwakeAfterLoad(0);
        manager->SetName(ClassIDToName(classID));
        m_LevelGameManagers[slot] = manager->GetInstanceID();
    }
}

void RuntimeScene::CreateLevelGameManagers()
{
    AwakeAfterLoadQueue empty(kMemTempAlloc);
    ExtractLevelGameManagers(empty);
}

void RuntimeScene::DestroyLevelGameManagers()
{
    for (int32_t& id : m_LevelGameManagers)
    {
        if (id != 0)
            DestroyObjectImmediate(DereferenceInstanceID(id), 0);
        id = 0;
    }
}

void RuntimeScene::DestroyRoots()
{
    // Takes the head afresh each pass, because destroying a game object can take the node, and
    // other roots, with it. Afterwards the node is used only if it is still the head, and
    // unlinking it then guarantees progress.
    while (RootList::Node* node = m_Roots.front())
    {
        Transform* root = node->GetData();
        GameObject* gameObject = root->GetGameObjectPtr();
        if (gameObject != nullptr)
            DestroyObjectImmediate(gameObject, 0);
        // A root that could not be destroyed (or has no game object) must not
        // stop the loop.
        if (m_Roots.front() == node)
            node->RemoveFromList();
    }
}

void RuntimeScene::AddRootTransform(Transform& transform)
{
    ListNode<Transform>& node = transform.GetSceneRootLink();
    // A link already in a list is left there, even if that list is another scene's: to move a
    // root, remove it first, or neither its list nor its scene changes.
    if (node.IsInList())
        return;
    m_Roots.push_back(node);
    transform.SetScene(this);
}

void RuntimeScene::RemoveRootTransform(Transform& transform, bool /*ignored*/)
{
    // Unlinks from whichever list holds the node; the transform's scene pointer is not changed
    // here.
    transform.GetSceneRootLink().RemoveFromList();
}
