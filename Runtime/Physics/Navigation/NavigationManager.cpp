/*
 * Builds the one manager when the module starts, destroys it at clean-up, and keeps registered
 * agents in a dense array of unowned pointers. Callers hold each agent's slot number, so removal
 * needs no search, but an agent that changes slot must be told.
 */
#include "Runtime/Physics/Navigation/NavigationManager.h"

#include <new>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseClasses/ModuleCallbacks.h"
#include "Runtime/Physics/Navigation/NavMeshAgent.h"

namespace
{
NavigationManager* s_NavigationManager = nullptr;

void CreateNavigationManager()
{
    // A repeated initialise keeps the existing manager and its agents.
    if (s_NavigationManager != nullptr)
        return;
    void* memory =
        MemoryManagerAllocate(sizeof(NavigationManager), 16, kMemAI, kAllocateOptionNone, __FILE__, __LINE__);
    s_NavigationManager = new (memory) NavigationManager();
}

void DestroyNavigationManager()
{
    if (s_NavigationManager == nullptr)
        return;
    // Placement new built the object in allocator memory, so destruction and release are separate
    // steps.
    s_NavigationManager->~NavigationManager();
    MemoryManagerFree(s_NavigationManager, kMemAI);
    s_NavigationManager = nullptr;
}

void UnusedNavigationCallback() {}
} // namespace

NavigationManager::NavigationManager() : m_Agents(kMemAI) {}

void NavigationManager::RegisterAgent(NavMeshAgent& agent, int& managerIndex)
{
    managerIndex = static_cast<int>(m_Agents.size());
    m_Agents.push_back(&agent);
}

void NavigationManager::UnregisterAgent(int& managerIndex)
{
    if (managerIndex < 0 || managerIndex >= static_cast<int>(m_Agents.size()))
        return;
    // Fills the gap with the last agent, so order isn't kept: removing slot 1 of 4 moves the agent
    // from slot 3 into 1.
    NavMeshAgent* last = m_Agents.back();
    m_Agents[static_cast<size_t>(managerIndex)] = last;
    last->SetManagerIndex(managerIndex);
    m_Agents.pop_back();
    // Must come last: when the removed agent is itself the last, SetManagerIndex has just given it
    // the old slot again.
    managerIndex = -1;
}

void NavigationManager::SetNavMesh(const dtNavMesh* mesh)
{
    m_NavMesh = mesh;
    m_Crowd.SetNavMesh(mesh);
}

NavigationManager* GetNavigationManager()
{
    return s_NavigationManager;
}

void RegisterNavigationModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Register(&CreateNavigationManager);
    callbacks.unused.Register(&UnusedNavigationCallback);
    callbacks.cleanup.Register(&DestroyNavigationManager);
}
