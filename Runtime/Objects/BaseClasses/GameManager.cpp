/*
 * Takes managers out of the manager table when they are destroyed and registers the three abstract
 * manager bases. Global and level managers both derive from GameManager, so they share its
 * clean-up and are named after their class.
 */
#include "Runtime/Objects/BaseClasses/GameManager.h"

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"

void GameManager::CleanupBeforeDestroy()
{
    GameManagerTable& table = GetGameManagerTable();
    // The loop does not stop at the first match, since nothing keeps one manager from being set in
    // several slots.
    for (int slot = 0; slot < kGameManagerSlotCount; ++slot)
    {
        if (table.managers[slot] == this)
            table.managers[slot] = nullptr;
    }
    // Runs last, so the table no longer leads to this manager while the object itself is being
    // cleaned up.
    Object::CleanupBeforeDestroy();
}

// The manager bases are abstract: their factories produce nothing.
static Object* ProduceAbstractManager(MemoryLabel, CreationMode)
{
    return nullptr;
}

void GameManager::RegisterClass()
{
    RegisterBaseClassIfNeeded(Object::kClassID);
    RegisterObjectClass(kClassID, Object::kClassID, "GameManager", sizeof(GameManager),
                        &ProduceAbstractManager, true);
}

const char* GlobalGameManager::GetName() const
{
    return GetObjectClassName(this);
}

void GlobalGameManager::RegisterClass()
{
    RegisterBaseClassIfNeeded(GameManager::kClassID);
    RegisterObjectClass(kClassID, GameManager::kClassID, "GlobalGameManager", sizeof(GlobalGameManager),
                        &ProduceAbstractManager, true);
}

const char* LevelGameManager::GetName() const
{
    return GetObjectClassName(this);
}

void LevelGameManager::RegisterClass()
{
    RegisterBaseClassIfNeeded(GameManager::kClassID);
    RegisterObjectClass(kClassID, GameManager::kClassID, "LevelGameManager", sizeof(LevelGameManager),
                        &ProduceAbstractManager, true);
}
