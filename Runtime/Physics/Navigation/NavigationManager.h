#pragma once

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Physics/Navigation/CrowdManager.h"

class NavMeshAgent;

// The process-wide navigation state: the registered agents, the crowd they
// are placed in and the current navigation mesh (null when none is loaded;
// nothing in this engine builds or loads one). The module's initialise
// callback creates it empty and its clean-up destroys it, so that agents
// always find a manager.
//
// Main thread only.
class NavigationManager
{
public:
    NavigationManager();

    void RegisterAgent(NavMeshAgent& agent, int& managerIndex);
    void UnregisterAgent(int& managerIndex);
    int GetAgentCount() const { return static_cast<int>(m_Agents.size()); }
    NavMeshAgent* GetAgent(int index) const { return m_Agents[index]; }

    CrowdManager& GetCrowd() { return m_Crowd; }
    const dtNavMesh* GetNavMesh() const { return m_NavMesh; }
    // The mesh is the caller's and must outlive its use here.
    void SetNavMesh(const dtNavMesh* mesh);

private:
    dynamic_array<NavMeshAgent*> m_Agents;
    CrowdManager m_Crowd;
    const dtNavMesh* m_NavMesh = nullptr;
};

// Null outside the module's lifetime.
NavigationManager* GetNavigationManager();

// Puts the module's initialise, clean-up and second per-module callbacks into
// the module-callback record.
void RegisterNavigationModule();
