/*
 * Owns a particle system's settings, playback state and modules, moves them through serialization,
 * and starts, stops, culls and fast-forwards the playback. A load runs Transfer, then AfterRead,
 * and later AwakeAfterLoad, which seeds the modules and may call Play. Playback calls share state
 * with the update jobs, so they wait for those first, and for render jobs too before the arrays
 * are resized. Play and Simulate call each other: Play prewarms through Simulate, and Simulate
 * restarts through Play with prewarming switched off, which ends the recursion. Culling discards
 * the particles and notes the time, from which they are simulated again when the renderer becomes
 * visible.
 */
#include "Runtime/Particles/ParticleSystem.h"

#include <type_traits>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/ForceZone.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
struct ParticleSystemClassRegistration
{
    // Runs during static initialization, so the class callbacks are installed before the player
    // starts up its classes.
    ParticleSystemClassRegistration()
    {
        InstallPlayerClassCallbacks(ParticleSystem::kClassID, &ParticleSystem::RegisterClass,
                                    &ParticleSystem::InitializeClass, nullptr, &ParticleSystem::CleanupClass);
    }
} s_ParticleSystemClassRegistration;

// Awake mode that suppresses play-on-awake.
constexpr int kAwakeWithoutPlay = 16;

// The lookup matches the exact class ID, which is what makes the static_cast valid. Null means no
// game object or no particle system on it.
ParticleSystem* SystemOn(GameObject* gameObject)
{
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<ParticleSystem*>(gameObject->FindComponentByExactClassID(ParticleSystem::kClassID));
}

// Reacts only when this object itself was given a new parent; a change inherited from further up
// is ignored. The new root's play-on-awake setting is then copied to this system and the systems
// below it, so that one hierarchy starts as a whole.
void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    const int64_t flags = data.value;
    if ((flags & kParentChanged) == 0 || (flags & kInheritedChange) != 0)
        return;
    ParticleSystem& system = *static_cast<ParticleSystem*>(receiver);
    ParticleSystem* root = system.FindRootSystem();
    system.SetPlayOnAwakeRecursive(root->GetSettings().playOnAwake);
}

// The shape's mesh changed: its triangle table is rebuilt once no update job
// reads it any more.
void HandleMeshChanged(Object* receiver, int32_t, MessageData&)
{
    CompleteParticleUpdateJobs();
    static_cast<ParticleSystem*>(receiver)->GetShapeModule().RebuildTriangles();
}

// The shape's mesh goes away: an update job may be sampling its vertex data,
// so the jobs finish first.
void HandleMeshDeleted(Object* receiver, int32_t, MessageData&)
{
    CompleteParticleUpdateJobs();
    static_cast<ParticleSystem*>(receiver)->GetShapeModule().ForgetMesh();
}

// Modules are allocated under kMemParticles and have to be freed under the same label, as
// DeleteModule does. The render-side modules leave by another way, through the particle storage.
template <class T> T* NewModule()
{
    return ORVEX_NEW(T, kMemParticles)();
}

template <class T> void DeleteModule(T*& module)
{
    ORVEX_DELETE(module, kMemParticles);
    module = nullptr;
}

bool FitsSegmented(const MinMaxCurve& curve)
{
    return curve.FitsSegmentedCurves();
}
} // namespace

// A manager index of -1 means the system is not in the manager. WaitForOwnUpdate and the
// destructor read it to tell whether an update job could be using this system at all.
ParticleSystem::ParticleSystem(MemoryLabel label, CreationMode mode)
    : Component(label, mode), m_Particles(ParticleArrays::Create()),
      m_ReadOnlyState(ORVEX_NEW(ParticlePlaybackSettings, kMemParticles)()),
      m_State(ORVEX_NEW(ParticlePlaybackState, kMemParticles)()), m_InitialModule(NewModule<InitialModule>()),
      m_SizeModule(NewModule<SizeModule>()), m_RotationModule(NewModule<RotationModule>()),
      m_ColorModule(NewModule<ColorModule>()), m_UVModule(NewModule<UVModule>()),
      m_VelocityModule(NewModule<VelocityModule>()),
      m_InheritVelocityModule(NewModule<InheritVelocityModule>()), m_ForceModule(NewModule<ForceModule>()),
      m_ExternalForcesModule(NewModule<ExternalForcesModule>()),
      m_ClampVelocityModule(NewModule<ClampVelocityModule>()),
      m_SizeBySpeedModule(NewModule<SizeBySpeedModule>()),
      m_RotationBySpeedModule(NewModule<RotationBySpeedModule>()),
      m_ColorBySpeedModule(NewModule<ColorBySpeedModule>()), m_CollisionModule(NewModule<CollisionModule>()),
      m_SubModule(NewModule<SubModule>()), m_JobDeltaTime(1.0f), m_LastCollisionQuality(0),
      m_RaycastSkipFrames(0), m_RaycastSkipCounter(0), m_RaycastBudget(0), m_ManagerIndex(-1)
{
}

// The order matters: jobs finish first, then the system leaves the manager, and only then are the
// state and modules that those jobs read deleted.
ParticleSystem::~ParticleSystem()
{
    // An update job may still be advancing this system.
    if (m_ManagerIndex >= 0)
        CompleteParticleUpdateJobs();
    RemoveFromManager(*this);
    ORVEX_DELETE(m_State, kMemParticles);
    ORVEX_DELETE(m_ReadOnlyState, kMemParticles);
    DeleteModule(m_VelocityModule);
    DeleteModule(m_InheritVelocityModule);
    DeleteModule(m_ForceModule);
    DeleteModule(m_ExternalForcesModule);
    DeleteModule(m_ClampVelocityModule);
    DeleteModule(m_CollisionModule);
    DeleteModule(m_SubModule);
    // Geometry jobs still queued read the render-side modules: the storage
    // frees them with itself, after the last job releases it.
    ParticleRenderModuleSet renderModules;
    renderModules.initial = m_InitialModule;
    renderModules.color = m_ColorModule;
    renderModules.colorBySpeed = m_ColorBySpeedModule;
    renderModules.rotation = m_RotationModule;
    renderModules.rotationBySpeed = m_RotationBySpeedModule;
    renderModules.size = m_SizeModule;
    renderModules.sizeBySpeed = m_SizeBySpeedModule;
    renderModules.uv = m_UVModule;
    // The modules must be handed over before Release, since the storage may be freed by that call
    // when no job holds it any more.
    m_Particles->AdoptRenderModules(renderModules);
    m_Particles->Release();
}

void ParticleSystem::RegisterClass()
{
    RegisterBaseClassIfNeeded(Component::kClassID);
    RegisterObjectClass(kClassID, Component::kClassID, "ParticleSystem", sizeof(ParticleSystem),
                        &ProduceObjectOfClass<ParticleSystem>, false);
    // The zones the external-forces module sums come with the particles.
    ForceZone::RegisterClass();
}

void ParticleSystem::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kOnDidModifyMesh, &HandleMeshChanged, kOnDidModifyMesh.parameterKind);
    RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, &HandleMeshDeleted,
                           kOnDidModifyMeshDelete.parameterKind);
    CreateParticleSystemManager();
}

void ParticleSystem::CleanupClass()
{
    DestroyParticleSystemManager();
}

// --- Serialized form

namespace
{
// Whether the read's bytes ran out (a stored object cut short); reads after
// that give zeros.
template <class TransferFunction> bool ReadRanOut(TransferFunction& transfer)
{
    // Only reading transfers whose reader can report a failure are asked; for every other transfer
    // this is false at compile time.
    if constexpr (TransferFunction::kIsReading && requires { transfer.GetCachedReader().HasFailed(); })
        return transfer.GetCachedReader().HasFailed();
    else
        return false;
}

// One module node. A node the bytes ran out in, and every node after it,
// keeps the module's defaults; `firstLost` names the first such node.
template <class TransferFunction, class Module>
void TransferModuleNode(TransferFunction& transfer, Module& module, const char* name, const char*& firstLost)
{
    // Checked before and after the transfer: the first check avoids reading zeros into a module,
    // the second catches a node that was cut in the middle.
    if (!ReadRanOut(transfer))
        transfer.Transfer(module, name);
    if (ReadRanOut(transfer))
    {
        module = Module();
        if (firstLost == nullptr)
            firstLost = name;
    }
}
} // namespace

template <class TransferFunction> void ParticleSystem::TransferModules(TransferFunction& transfer)
{
    // The order of the nodes is the stored order. If the bytes end inside ColorModule, that module
    // and every one from UVModule to SubModule keep their defaults, and the single message names
    // ColorModule.
    const char* lost = nullptr;
    TransferModuleNode(transfer, *m_InitialModule, "InitialModule", lost);
    TransferModuleNode(transfer, m_ShapeModule, "ShapeModule", lost);
    TransferModuleNode(transfer, m_EmissionModule, "EmissionModule", lost);
    TransferModuleNode(transfer, *m_SizeModule, "SizeModule", lost);
    TransferModuleNode(transfer, *m_RotationModule, "RotationModule", lost);
    TransferModuleNode(transfer, *m_ColorModule, "ColorModule", lost);
    TransferModuleNode(transfer, *m_UVModule, "UVModule", lost);
    TransferModuleNode(transfer, *m_VelocityModule, "VelocityModule", lost);
    TransferModuleNode(transfer, *m_InheritVelocityModule, "InheritVelocityModule", lost);
    TransferModuleNode(transfer, *m_ForceModule, "ForceModule", lost);
    TransferModuleNode(transfer, *m_ExternalForcesModule, "ExternalForcesModule", lost);
    TransferModuleNode(transfer, *m_ClampVelocityModule, "ClampVelocityModule", lost);
    TransferModuleNode(transfer, *m_SizeBySpeedModule, "SizeBySpeedModule", lost);
    TransferModuleNode(transfer, *m_RotationBySpeedModule, "RotationBySpeedModule", lost);
    TransferModuleNode(transfer, *m_ColorBySpeedModule, "ColorBySpeedModule", lost);
    TransferModuleNode(transfer, *m_CollisionModule, "CollisionModule", lost);
    TransferModuleNode(transfer, *m_SubModule, "SubModule", lost);
    if (lost != nullptr)
    {
        EngineString message =
            FormatString("The particle system '%s' is stored cut short: its %s and the modules "
                         "after it keep their defaults.",
                         GetName(), lost);
        ErrorStringObject(message.c_str(), GetInstanceID());
    }
}

template <class TransferFunction> void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.SetVersion(2);
    bool legacy = false;
    // Only the converting read can meet older data, so the version is not asked in any other
    // transfer.
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
        legacy = transfer.IsVersionSmallerOrEqual(1);
    // Taken before the read overwrites it, so that AfterRead can tell whether the scaling mode
    // changed.
    const int32_t scalingModeBefore = m_ReadOnlyState->scalingMode;
    // The warnings of the curve reads name this system.
    ParticleReadInstanceIDScope readScope(GetInstanceID());
    ParticlePlaybackSettings& settings = *m_ReadOnlyState;
    // Remapping visits object references, and the playback settings hold none. The modules below
    // are still visited.
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(settings.lengthInSec, "lengthInSec");
        if (legacy)
        {
            // Older data kept a constant start delay.
            float delay = settings.startDelay.scalar;
            transfer.Transfer(delay, "startDelay");
            settings.startDelay.minMaxState = kMinMaxCurveScalar;
            settings.startDelay.scalar = delay;
            settings.startDelay.RebuildOptimizedCurves();
        }
        else
            transfer.Transfer(settings.startDelay, "startDelay");
        transfer.Transfer(settings.speed, "speed");
        transfer.Transfer(settings.randomSeed, "randomSeed");
        transfer.Transfer(settings.looping, "looping");
        transfer.Transfer(settings.prewarm, "prewarm");
        transfer.Transfer(settings.playOnAwake, "playOnAwake");
        transfer.Transfer(settings.moveWithTransform, "moveWithTransform");
        // The run of bools above can leave the stream off a four-byte boundary, so it is aligned
        // before the scaling mode.
        transfer.Align();
        if (legacy)
            settings.scalingMode = kParticleScalingShape;
        else
            transfer.Transfer(settings.scalingMode, "scalingMode");
        // A cut inside the settings resets all of them, so that no mix of stored values and zeros
        // remains. The modules after it then find the bytes gone and take their defaults too.
        if (ReadRanOut(transfer))
            settings = ParticlePlaybackSettings();
    }
    TransferModules(transfer);
    if constexpr (TransferFunction::kIsReading)
    {
        // Older data kept the inherited velocity in the initial module.
        if (legacy && m_InitialModule->inheritVelocity > 0.0f)
        {
            // This has to follow TransferModules, which supplies the old value and would otherwise
            // overwrite the curve set here.
            m_InheritVelocityModule->SetEnabled(true);
            MinMaxCurve& curve = m_InheritVelocityModule->m_Curve;
            curve.minMaxState = kMinMaxCurveScalar;
            curve.scalar = m_InitialModule->inheritVelocity;
            curve.RebuildOptimizedCurves();
        }
    }
    settings.Validate();
    if constexpr (TransferFunction::kIsReading)
        AfterRead(scalingModeBefore);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(ParticleSystem)

void ParticleSystem::AfterRead(int32_t scalingModeBefore)
{
    // The answer is cached because CanBeCulled reads it from the state. Particles already alive
    // were made with the old values, so recomputing them from time is ruled out until playback
    // starts afresh or the system awakes.
    m_State->m_SupportsProcedural = SupportsProcedural();
    m_State->m_ProceduralInvalid = true;
    if (m_ReadOnlyState->scalingMode != scalingModeBefore)
        m_State->m_TransformChanged = true;
}

// --- Object-model operations

void ParticleSystem::AwakeAfterLoad(int awakeMode)
{
    Component::AwakeAfterLoad(awakeMode);
    // Modules are seeded from the stored seed even when the system is inactive, because this comes
    // before the early return below.
    m_InitialModule->InitRandom(m_ReadOnlyState->randomSeed);
    m_EmissionModule.InitRandom(m_ReadOnlyState->randomSeed);
    m_ShapeModule.Awake(this, *m_ReadOnlyState);
    m_CollisionModule->SetRandomSeed(m_ReadOnlyState->randomSeed);
    // The renderer on the game object may now join the renderer scene.
    if (ParticleSystemRenderer* renderer = GetRenderer())
        renderer->SetPendingSceneUpdate(true);
    if (awakeMode == 0 || !IsActive())
        return;
    // The matrices are taken before Play, so that a playback started here begins with the current
    // transform and not with a stale one.
    m_State->m_LocalToWorld = GetLocalToWorldMatrix();
    InvertMatrix4x4Affine(m_State->m_LocalToWorld, m_State->m_WorldToLocal);
    m_State->m_ProceduralInvalid = false;
    if (IsApplicationPlaying() && awakeMode != kAwakeWithoutPlay && m_ReadOnlyState->playOnAwake)
        Play(true);
    // Particles may be present without playback having started, and they need updates as well.
    if (GetParticleCount() > 0 || m_State->m_Playing)
        AddToManager(*this);
}

void ParticleSystem::WillDestroyComponent()
{
    Component::WillDestroyComponent();
    // The renderer that stays behind leaves the renderer scene.
    const GameObject* gameObject = GetGameObjectPtr();
    // When the whole game object is being destroyed, the renderer goes with it and needs no scene
    // update.
    if (gameObject == nullptr || gameObject->IsDestroying())
        return;
    if (ParticleSystemRenderer* renderer = GetRenderer())
        renderer->SetPendingSceneUpdate(true);
}

void ParticleSystem::SmartReset()
{
    Component::SmartReset();
    ResetDefaults();
}

void ParticleSystem::ResetDefaults()
{
    // The renderer that draws the particles.
    if (GameObject* gameObject = GetGameObjectPtr();
        gameObject != nullptr &&
        gameObject->FindComponentByExactClassID(ParticleSystemRenderer::kClassID) == nullptr)
    {
        // Adding the component can fail with a message. That is logged, and the reset of the
        // settings and modules goes on without a renderer.
        EngineString error;
        Component* renderer = AddComponent(*gameObject, ParticleSystemRenderer::kClassID, &error);
        if (!error.empty())
            LogString(error.c_str());
        else if (renderer != nullptr)
            static_cast<ParticleSystemRenderer*>(renderer)->SetMaterial(0, 0);
    }
    *m_ReadOnlyState = ParticlePlaybackSettings();
    // Default values are assigned into the existing modules, so pointers to them stay valid.
    ResetModules();
}

void ParticleSystem::ResetModules()
{
    *m_InitialModule = InitialModule();
    m_ShapeModule = ShapeModule();
    m_EmissionModule = EmissionModule();
    *m_SizeModule = SizeModule();
    *m_RotationModule = RotationModule();
    *m_ColorModule = ColorModule();
    *m_UVModule = UVModule();
    *m_VelocityModule = VelocityModule();
    *m_InheritVelocityModule = InheritVelocityModule();
    *m_ForceModule = ForceModule();
    *m_ExternalForcesModule = ExternalForcesModule();
    *m_ClampVelocityModule = ClampVelocityModule();
    *m_SizeBySpeedModule = SizeBySpeedModule();
    *m_RotationBySpeedModule = RotationBySpeedModule();
    *m_ColorBySpeedModule = ColorBySpeedModule();
    *m_CollisionModule = CollisionModule();
    *m_SubModule = SubModule();
}

void ParticleSystem::Deactivate(int deactivateMode)
{
    Component::Deactivate(deactivateMode);
    SyncJobs();
    // Both flags are set before Clear, because Clear ends playback and leaves the manager only
    // when emission is stopped.
    m_State->m_Stopped = true;
    m_State->m_StopEmitting = true;
    Clear(false, false);
    RemoveFromManager(*this);
}

// --- Playback

void ParticleSystem::WaitForOwnUpdate()
{
    // Playback changes what this system's update job reads.
    if (m_ManagerIndex >= 0)
        CompleteParticleUpdateJobs();
}

void ParticleSystem::TakeStartDelay()
{
    // The random value comes from the seed alone, so the same seed gives the same delay on every
    // start.
    m_State->m_StartDelayRemaining =
        m_ReadOnlyState->startDelay.Evaluate(0.0f, Random01(m_ReadOnlyState->randomSeed));
}

// Starts or resumes playback. Only a system marked as stopped has its clock and emission carry
// reset, so a paused one goes on where it was. prewarmAllowed is false when Simulate calls, which
// would otherwise be entered again.
void ParticleSystem::Play(bool prewarmAllowed)
{
    WaitForOwnUpdate();
    if (!IsActive())
        return;
    ParticlePlaybackState& state = *m_State;
    if (state.m_IsSubEmitter)
    {
        // A sub-emitter does not start emitting on its own: it is only kept updated, and
        // m_StopEmitting stays as the parent's preparation set it.
        if (!state.m_Playing)
        {
            state.m_Playing = true;
            state.m_Stopped = true;
            AddToManager(*this);
        }
        return;
    }
    state.m_StopEmitting = false;
    state.m_Playing = true;
    state.m_RestartPending = true;
    if (state.m_Stopped)
    {
        const ParticlePlaybackSettings& settings = *m_ReadOnlyState;
        // Prewarming replaces the start delay, so a system with prewarm takes none, even when it
        // does not loop and nothing is simulated.
        if (!settings.prewarm)
            TakeStartDelay();
        else if (prewarmAllowed && settings.looping)
            Simulate(true, 0.0f);
        // These resets come after Simulate on purpose: a prewarmed system keeps its particles but
        // starts its first cycle at 0. m_Playing is set again because Simulate ends with it
        // cleared.
        state.m_CycleTime = 0.0f;
        state.m_LoopCount = 0;
        state.m_AccumulatedTime = 0.0f;
        state.m_EmitSpacing = 0.0f;
        state.m_ToEmitFraction = 0.0f;
        state.m_ProceduralInvalid = false;
        state.m_Playing = true;
    }
    // A system still out of view keeps no particles. Cull notes the time again, so the elapsed
    // time is counted from this start.
    if (state.m_Culled && CanBeCulled())
        Cull();
    else
        AddToManager(*this);
}

// Emission ends, but m_Playing and the manager entry stay, so living particles can run out. The
// next Play then starts from the beginning because m_Stopped is set.
void ParticleSystem::Stop()
{
    WaitForOwnUpdate();
    m_State->m_Stopped = true;
    m_State->m_StopEmitting = true;
}

// Leaves m_Stopped alone, which is why a later Play resumes and does not reset the clock.
void ParticleSystem::Pause()
{
    WaitForOwnUpdate();
    m_State->m_Playing = false;
    RemoveFromManager(*this);
}

void ParticleSystem::Clear(bool recalculateBounds, bool keepPlaying)
{
    WaitForOwnUpdate();
    WaitForOwnRenderJobs();
    // The storage, the side buffer and the queued emit requests are emptied together; a request
    // left behind would bring particles back after the clear.
    m_Particles->Resize(0);
    m_SideParticles.Resize(0);
    m_State->m_EmitRequests.clear();
    // A system that still emits stays in the manager and refills. One that has stopped has nothing
    // left to update, and keepPlaying decides whether it still counts as playing.
    if (m_State->m_StopEmitting)
    {
        if (!keepPlaying)
            m_State->m_Playing = false;
        RemoveFromManager(*this);
    }
    if (recalculateBounds)
    {
        UpdateBounds();
        PostUpdate();
    }
}

void ParticleSystem::Cull()
{
    if (!IsApplicationPlaying())
        return;
    // The particles are dropped with m_Playing kept, since RendererBecameVisible brings back only
    // systems that are still playing. The noted time is what the hidden span is measured from.
    m_State->m_Culled = true;
    Clear(false, true);
    TimeManager* time = GetTimeManagerPtr();
    m_State->m_CullTime = time != nullptr ? time->GetCurTime() : 0.0;
    RemoveFromManager(*this);
}

// Culling throws the particles away, so it is allowed only if they can be rebuilt from time.
// Stretched rendering is excluded, as is any system whose state was marked invalid.
bool ParticleSystem::CanBeCulled() const
{
    const ParticleSystemRenderer* renderer = GetRenderer();
    if (renderer != nullptr && renderer->GetRenderMode() == ParticleSystemRenderer::RenderModeStretched)
        return false;
    return m_State->m_SupportsProcedural && !m_State->m_ProceduralInvalid;
}

// True when the particles follow from the elapsed time alone. World-space particles and emission
// by distance depend on the path the emitter took, and the modules ruled out next also need
// step-by-step updates.
bool ParticleSystem::SupportsProcedural() const
{
    if (!m_ReadOnlyState->moveWithTransform || m_EmissionModule.m_Type == EmissionModule::kEmitByDistance)
        return false;
    if (m_ExternalForcesModule->GetEnabled() || m_ClampVelocityModule->GetEnabled() ||
        m_RotationBySpeedModule->GetEnabled() || m_CollisionModule->GetEnabled() || m_SubModule->GetEnabled())
        return false;
    if (m_RotationModule->GetEnabled())
    {
        // Enabled rotation, velocity and force curves must fit the segmented form. With separate
        // rotation axes, x and y have to fit too, not just the main curve.
        if (!FitsSegmented(m_RotationModule->curve))
            return false;
        if (m_RotationModule->separateAxes &&
            (!FitsSegmented(m_RotationModule->x) || !FitsSegmented(m_RotationModule->y)))
            return false;
    }
    if (m_VelocityModule->GetEnabled() &&
        (!FitsSegmented(m_VelocityModule->x) || !FitsSegmented(m_VelocityModule->y) ||
         !FitsSegmented(m_VelocityModule->z)))
        return false;
    // A force that is randomized per frame depends on how many frames were run, so it cannot be
    // worked out from time.
    if (m_ForceModule->GetEnabled() &&
        (!FitsSegmented(m_ForceModule->x) || !FitsSegmented(m_ForceModule->y) ||
         !FitsSegmented(m_ForceModule->z) || m_ForceModule->randomizePerFrame))
        return false;
    return true;
}

// Puts the random generators back to the stored seed, so that a restarted simulation repeats the
// same particles.
void ParticleSystem::ReseedModules()
{
    const ParticlePlaybackSettings& settings = *m_ReadOnlyState;
    m_InitialModule->InitRandom(settings.randomSeed);
    m_EmissionModule.InitRandom(settings.randomSeed);
    m_ShapeModule.SetRandomSeed(settings);
    m_CollisionModule->SetRandomSeed(settings.randomSeed);
}

// Advances the system by t seconds at once, either from its present state or from a fresh start,
// and leaves it paused. A later Play continues from there, because m_Stopped is cleared at the
// end; only the early exit leaves it set.
void ParticleSystem::Simulate(bool restart, float t)
{
    WaitForOwnUpdate();
    WaitForOwnRenderJobs();
    ParticlePlaybackState& state = *m_State;
    if (!restart)
    {
        state.m_Playing = true;
        SimulateNow(true, false, 0, t);
    }
    else
    {
        // Seeds come first, then both flags and Clear. Play needs m_Stopped set to run its full
        // reset, and Clear needs m_StopEmitting set to take the system out of the manager.
        ReseedModules();
        state.m_Stopped = true;
        state.m_StopEmitting = true;
        Clear(true, true);
        Play(false);
        // The delay is waited out of t at once, and the emitter position
        // re-based now, so the update does not take the delay again.
        if (m_ReadOnlyState->prewarm)
            state.m_StartDelayRemaining = 0.0f;
        state.m_RestartPending = false;
        state.m_PreviousPosition = GetLocalToWorldMatrix().GetPosition();
        state.m_AccumulatedTime = t;
        ConsumeStartDelay();
        // With t = 5 and a delay of 2, 3 seconds remain to be simulated. The accumulator is then
        // emptied, or the next regular update would step the same time again.
        const float remaining = state.m_AccumulatedTime;
        state.m_AccumulatedTime = 0.0f;
        float span = 0.0f;
        if (!CalculateFastForwardTime(remaining, span))
        {
            // Nothing would be alive, or the times are too large to step.
            state.m_Stopped = true;
            state.m_StopEmitting = true;
            Clear(true, true);
            return;
        }
        SimulateNow(true, CanBeCulled(), 0, span);
    }
    if (m_CollisionModule->collisionMessages)
        SendCollisionMessages();
    state.m_Playing = false;
    state.m_Stopped = false;
    RemoveFromManager(*this);
}

void ParticleSystem::RendererBecameVisible()
{
    ParticlePlaybackState& state = *m_State;
    // The flag must be cleared before Simulate runs: its inner Play would otherwise find the
    // system culled and cull it again.
    if (state.m_Culled)
        state.m_Culled = false;
    if (!state.m_Playing || !IsApplicationPlaying())
        return;
    TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the hidden span counts as 0, and the system resumes from the moment
    // it was culled.
    const double now = time != nullptr ? time->GetCurTime() : state.m_CullTime;
    const float elapsed = static_cast<float>(now - state.m_CullTime);
    const ParticlePlaybackSettings& settings = *m_ReadOnlyState;
    // A system that does not loop may have ended while hidden. With length 5, lifetime 2 and a
    // cycle time of 1, it is over once more than 6 seconds have passed, and it is stopped without
    // simulating.
    if (!settings.looping &&
        settings.lengthInSec + m_InitialModule->startLifetime.scalar < elapsed + state.m_CycleTime)
    {
        state.m_Stopped = true;
        state.m_StopEmitting = true;
        Clear(true, true);
        return;
    }
    // The restart covers everything since the first start, finished loops included: 4 seconds
    // hidden, 2 loops of 5 seconds and a cycle time of 1.5 give 15.5.
    Simulate(true,
             elapsed + static_cast<float>(state.m_LoopCount) * settings.lengthInSec + state.m_CycleTime);
    // Simulate leaves the system paused. Since it also clears m_Stopped when it completes, this
    // Play resumes without resetting the rebuilt state.
    Play(true);
}

// A renderer outside the scene is ignored, as is a system already culled, whose noted time must
// not be overwritten.
void ParticleSystem::RendererBecameInvisible()
{
    const ParticleSystemRenderer* renderer = GetRenderer();
    if (renderer != nullptr && renderer->IsInScene() && !m_State->m_Culled && CanBeCulled())
        Cull();
}

// --- Hierarchy

Matrix4x4f ParticleSystem::GetLocalToWorldMatrix() const
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return Matrix4x4f();
    // With a parent scaled by 2 and this object by 3, hierarchy scaling gives 6, local scaling 3
    // and the default case 1. Older data is read as shape scaling, which takes the default.
    switch (m_ReadOnlyState->scalingMode)
    {
    case kParticleScalingHierarchy:
        return transform->GetLocalToWorldMatrix();
    case kParticleScalingLocal:
    {
        Matrix4x4f matrix = transform->GetLocalToWorldMatrixNoScale();
        matrix.Scale(transform->GetLocalScale());
        return matrix;
    }
    default:
        return transform->GetLocalToWorldMatrixNoScale();
    }
}

// Descends only through children that carry a particle system themselves; a plain object in
// between cuts off everything below it.
void ParticleSystem::SetPlayOnAwakeRecursive(bool playOnAwake)
{
    m_ReadOnlyState->playOnAwake = playOnAwake;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (ParticleSystem* child = SystemOn(transform->GetChild(i).GetGameObjectPtr()))
            child->SetPlayOnAwakeRecursive(playOnAwake);
}

// Climbs while each direct parent has a particle system and stops at the first one without, so a
// system higher up beyond a plain object is not found. A system with no such parent is its own
// root.
ParticleSystem* ParticleSystem::FindRootSystem()
{
    ParticleSystem* root = this;
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    while (transform != nullptr && transform->GetParent() != nullptr)
    {
        ParticleSystem* parent = SystemOn(transform->GetParent()->GetGameObjectPtr());
        if (parent == nullptr)
            break;
        root = parent;
        transform = transform->GetParent();
    }
    return root;
}

ParticleSystemRenderer* ParticleSystem::GetRenderer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<ParticleSystemRenderer*>(
        gameObject->FindComponentByExactClassID(ParticleSystemRenderer::kClassID));
}

// A disabled module counts as a single tile covering the whole texture, so callers need not check
// whether it is enabled.
void ParticleSystem::GetUVTiles(int32_t& tilesX, int32_t& tilesY) const
{
    tilesX = m_UVModule->GetEnabled() ? m_UVModule->tilesX : 1;
    tilesY = m_UVModule->GetEnabled() ? m_UVModule->tilesY : 1;
}
