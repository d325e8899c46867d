#pragma once

#include "Runtime/Objects/Modules/ModuleInterfaces.h"

// The particle module as the rest of the engine sees it: the render loops
// complete pending particle updates through IParticleSystem::UpdateAll.
class ParticlesModule final : public IParticleSystem
{
public:
    void UpdateAll() override;
};

// Called once from the module registration list: start and stop go into the
// core's module callback lists.
void RegisterParticlesModule();
// Publishes the module as the IParticleSystem interface.
void InitializeParticlesModule();
// Withdraws the module and frees it.
void CleanupParticlesModule();

// The manager's life, tied to the ParticleSystem class: creation hooks the
// frame hooks, the camera-render callback of renderer type 8 and the update
// after a loaded scene is integrated; destruction withdraws them all.
void CreateParticleSystemManager();
void DestroyParticleSystemManager();
// Waits for the update jobs in flight without running the post-updates
// (for a system going away while it may be advanced).
void CompleteParticleUpdateJobs();
