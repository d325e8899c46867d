#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/LifetimeModules.h"
#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/Modules/SubModule.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticlePlayback.h"

class BaseRenderer;
class Camera;
class ParticleSystemRenderer;

// One particle effect (class 198): its playback settings, its seventeen
// modules, its particle storage and its playback state. It has no enabled
// flag of its own: the particle manager advances the systems it lists.
// Playback runs on the main thread; an update touches only its own system.
class ParticleSystem : public Component
{
public:
    static constexpr int kClassID = 198;

    ParticleSystem(MemoryLabel label, CreationMode mode);
    ~ParticleSystem() override;

    int GetClassID() const override { return kClassID; }
    static const char* GetTypeString() { return "ParticleSystem"; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    static void RegisterClass();
    // The message handlers and the manager.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeAfterLoad(int awakeMode) override;
    // Adds the renderer when the game object has none, then restores every
    // setting and module to its default.
    void SmartReset() override;
    void ResetDefaults();
    // Completes pending updates, stops and empties the system and leaves the manager.
    void Deactivate(int deactivateMode) override;
    // Going on its own: the renderer left on the game object leaves the scene.
    void WillDestroyComponent() override;

    // --- Playback (main thread)
    // Starts playing; from the stopped state a new cycle begins (prewarmed
    // when the settings ask for it and prewarmAllowed).
    void Play(bool prewarmAllowed = true);
    // Stops emitting; the living particles finish their lives and the next
    // Play starts a new cycle.
    void Stop();
    // Stops advancing, keeping the particles and the cycle time.
    void Pause();
    // Empties both storages and the queued emission; with stop-emitting set
    // the system stops playing (unless keepPlaying) and leaves the manager.
    void Clear(bool recalculateBounds = true, bool keepPlaying = false);
    // Advances by t seconds now; with restart from a new cycle (fast-forwarded
    // in closed form when the system can be culled). The system ends paused.
    void Simulate(bool restart, float t);
    void Cull();
    bool CanBeCulled() const;
    bool SupportsProcedural() const;
    void RendererBecameVisible();
    void RendererBecameInvisible();

    Matrix4x4f GetLocalToWorldMatrix() const;
    void SetPlayOnAwakeRecursive(bool playOnAwake);
    ParticleSystem* FindRootSystem();
    // The renderer on the game object, found by exact class.
    ParticleSystemRenderer* GetRenderer() const;

    // --- The manager (ParticleSystemManager.cpp)
    // Lists the system and reserves storage for its estimated particles.
    static void AddToManager(ParticleSystem& system);
    static void RemoveFromManager(ParticleSystem& system);
    // The particles the system can hold at once at most: the rate's maximum
    // times the longest lifetime, plus the largest run of bursts within one
    // lifetime.
    size_t EstimateMaxParticles() const;
    // The particle update hook: prepares every listed system on the main
    // thread and starts the update jobs, one a thread, each taking its own
    // share of the systems and then what is left of the others'; the
    // collision systems run first and to completion.
    static void BeginUpdateAll();
    // The end-of-simulation hook: completes the jobs, sends the collision
    // messages and drops the finished systems.
    static void EndUpdateAll();
    // Waits for the render jobs, then completes the update jobs in flight and
    // runs the post-updates.
    static void SyncJobs();
    static void UpdateJob(void* system);
    // Render jobs that read particle storages; no system changes its
    // particles while one is pending.
    static void BeginRenderJob();
    static void EndRenderJob();
    static void WaitForRenderJobs();
    static int32_t GetPendingRenderJobs();
    // Shares the current quality level's raycast budget among the listed
    // world-collision systems.
    static void DistributeRaycastBudget();
    bool UsesRaycastBudget() const;
    int32_t GetRaycastBudget() const { return m_RaycastBudget; }
    // The camera-render callback of renderer type 8.
    static void OnCameraRender(BaseRenderer* const* renderers, size_t count, Camera& camera);
    // The listed systems in list order (empty before the class initialises).
    static const dynamic_array<ParticleSystem*>& GetManagedSystems();
    bool IsInManager() const { return m_ManagerIndex >= 0; }
    // Swaps in the storage's collision events and sends "OnParticleCollision"
    // for every distinct collider of the previous list.
    void SendCollisionMessages();

    // --- Simulation step
    void PrepareForUpdate(float deltaTime, bool fixedTimeStep);
    void Update(bool fixedTimeStep, bool fastForward, int64_t raycastBudget, float deltaTime);
    void PostUpdate();
    void SimulateNow(bool fixedTimeStep, bool fastForward, int64_t raycastBudget, float deltaTime);
    static float GetStepSize(bool fixedTimeStep, float t);
    // The time manager's fixed delta time (0.02 without one).
    static float FixedDeltaTime();
    // The span a restart simulate of t seconds needs; false when nothing
    // would be alive or the step would vanish against the times (logged).
    bool CalculateFastForwardTime(float t, float& span);
    void ConsumeStartDelay();
    // Recomputes the box of the particles in simulation space (main thread).
    void UpdateBounds();

    // --- Sub-emitters (ParticleSubEmitters.cpp, main thread)
    // Snapshots the SubModule's children by kind for this update and marks
    // each as a sub-emitter that never emits by itself; their number.
    int PrepareSubEmitterInfos();
    // The events this update may record per child: the particles now and
    // those the steps of dt would emit, plus their running sum, plus 5.
    size_t EstimateSubEmitterEventsPerParticle(bool fixedTimeStep, float deltaTime) const;
    // Carries out the recorded events in order into the children's main
    // storages; events of a kind or slot no longer configured are skipped.
    void ProcessSubEmitterEvents();
    // Emits the event's particles into the child at the event's position,
    // turned along its velocity; into the side buffer or the main storage,
    // where the new particles catch up with the event's age in fixed steps.
    static void EmitFromSubEmitter(ParticleSystem& child, SubEmitterEvent& event, bool intoSideBuffer);
    // How long the sub-emitter chains below this system keep particles
    // alive after x: each configured child's longest start lifetime plus x,
    // and the same from there down its own children; a system already on
    // the chain being followed is not entered again. 0 without children.
    float GetSubEmitterLifetimeChain(float x) const;

    // --- Accessors
    ParticleArrays& GetParticles() { return *m_Particles; }
    const ParticleArrays& GetParticles() const { return *m_Particles; }
    ParticleArrays& GetSideParticles() { return m_SideParticles; }
    size_t GetParticleCount() const { return m_Particles->array_size(); }
    void GetUVTiles(int32_t& tilesX, int32_t& tilesY) const;
    ParticlePlaybackSettings& GetSettings() { return *m_ReadOnlyState; }
    const ParticlePlaybackSettings& GetSettings() const { return *m_ReadOnlyState; }
    ParticlePlaybackState& GetState() { return *m_State; }
    const ParticlePlaybackState& GetState() const { return *m_State; }
    bool IsPlaying() const { return m_State->m_Playing; }
    bool IsStopped() const { return m_State->m_Stopped; }

    InitialModule& GetInitialModule() { return *m_InitialModule; }
    ShapeModule& GetShapeModule() { return m_ShapeModule; }
    EmissionModule& GetEmissionModule() { return m_EmissionModule; }
    SizeModule& GetSizeModule() { return *m_SizeModule; }
    RotationModule& GetRotationModule() { return *m_RotationModule; }
    ColorModule& GetColorModule() { return *m_ColorModule; }
    UVModule& GetUVModule() { return *m_UVModule; }
    VelocityModule& GetVelocityModule() { return *m_VelocityModule; }
    InheritVelocityModule& GetInheritVelocityModule() { return *m_InheritVelocityModule; }
    ForceModule& GetForceModule() { return *m_ForceModule; }
    ExternalForcesModule& GetExternalForcesModule() { return *m_ExternalForcesModule; }
    ClampVelocityModule& GetClampVelocityModule() { return *m_ClampVelocityModule; }
    SizeBySpeedModule& GetSizeBySpeedModule() { return *m_SizeBySpeedModule; }
    RotationBySpeedModule& GetRotationBySpeedModule() { return *m_RotationBySpeedModule; }
    ColorBySpeedModule& GetColorBySpeedModule() { return *m_ColorBySpeedModule; }
    CollisionModule& GetCollisionModule() { return *m_CollisionModule; }
    SubModule& GetSubModule() { return *m_SubModule; }

private:
    friend void DestroyParticleSystemManager();

    // Completes the update jobs in flight when this system is listed.
    void WaitForOwnUpdate();
    // Waits until no render job reads this system's storage (each pending
    // one holds a reference to it; a threaded device runs them later, and
    // their sort reorders the storage): before the particles change outside
    // the frame's update.
    void WaitForOwnRenderJobs() const;

    template <class TransferFunction> void TransferModules(TransferFunction& transfer);
    void AfterRead(int32_t scalingModeBefore);
    void ResetModules();
    void TakeStartDelay();
    void ReseedModules();

    // Step internals (ParticleSystemUpdate.cpp).
    void StepTime(float step, size_t from, bool fastForward);
    void AdvanceTime(float step);
    void EmissionCount(float fromTime, float toTime, float step, int32_t& count, int32_t& rateCount);
    void Emit(int32_t rateCount, int32_t count, float time, float step, float frameOffset);
    size_t MakeRoom(ParticleArrays& particles, size_t count);
    // Starts [first, end) of `particles` (the main storage or the side
    // buffer) with the emission state, emitter velocity and emission matrix.
    void StartParticles(ParticleArrays& particles, size_t first, const ParticleEmissionState& emission,
                        const Vector3f& emitterVelocity, const Matrix4x4f& matrix, float time, float step,
                        float frameOffset, int32_t rateCount);
    void ApplyStartSpeed(ParticleArrays& particles, size_t first, size_t end, float time,
                         const Vector3f& emitterVelocity);
    void UpdateModulesPerParticle(ParticleArrays& particles, size_t from, size_t to, float step);
    // The snapshots and the event buffer of the update released; the
    // children's emission generators take back what the snapshots drew.
    void FreeSubEmitterInfos();
    void UpdateParticles(size_t from, float step);
    void AgeAndIntegrate(size_t from, float step);
    void QueueEmitRequest(int32_t rateCount, int32_t count, float time, float step);
    void EmitQueuedRequests();
    void PrepareOptionalArrays();
    // The renderer's mode for the update, read on the main thread.
    void CaptureRenderMode();
    bool CanBeCulledInUpdate() const;
    // The box from the renderer settings the preparation took.
    void ComputeBounds();
    void MergeSideBuffer();

    ParticleArrays* m_Particles;
    ParticleArrays m_SideParticles;
    ParticlePlaybackSettings* m_ReadOnlyState;
    ParticlePlaybackState* m_State;
    InitialModule* m_InitialModule;
    ShapeModule m_ShapeModule;
    EmissionModule m_EmissionModule;
    SizeModule* m_SizeModule;
    RotationModule* m_RotationModule;
    ColorModule* m_ColorModule;
    UVModule* m_UVModule;
    VelocityModule* m_VelocityModule;
    InheritVelocityModule* m_InheritVelocityModule;
    ForceModule* m_ForceModule;
    ExternalForcesModule* m_ExternalForcesModule;
    ClampVelocityModule* m_ClampVelocityModule;
    SizeBySpeedModule* m_SizeBySpeedModule;
    RotationBySpeedModule* m_RotationBySpeedModule;
    ColorBySpeedModule* m_ColorBySpeedModule;
    CollisionModule* m_CollisionModule;
    SubModule* m_SubModule;
    float m_JobDeltaTime;
    int32_t m_LastCollisionQuality;
    int32_t m_RaycastSkipFrames;
    int32_t m_RaycastSkipCounter;
    int32_t m_RaycastBudget;
    int32_t m_ManagerIndex;
};
