// Sub-emitters: the per-update snapshots of a system's children, the birth,
// collision and death triggers, the event buffer of a batched update and a
// child's emission at an event.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace
{
// Collision and death emissions ask for this interval with no carry.
constexpr float kInstantInterval = 1e-4f;
constexpr float kInstantDuration = 1.0f;

// Callers dereference the result unchecked, so a kind outside the three cases must not reach them.
// TriggerInstant passes fixed kinds, and the loops elsewhere run from kBirth to kDeath, which
// relies on the three values being consecutive.
dynamic_array<SubEmitterInfo>* InfosOfKind(ParticlePlaybackState& state, int kind)
{
    switch (kind)
    {
    case SubModule::kBirth:
        return &state.m_BirthSubEmitters;
    case SubModule::kCollision:
        return &state.m_CollisionSubEmitters;
    case SubModule::kDeath:
        return &state.m_DeathSubEmitters;
    default:
        return nullptr;
    }
}

// Chains deeper than this are not followed further.
constexpr int kMaxLifetimeChainDepth = 32;

// Returns the latest end time over all chains below `sub`, where x is the time already spent on
// the way down. With x = 1, a child whose longest lifetime is 2 and a grandchild of 3, the child
// gives 3 and the grandchild 6, so the result is 6. Without children it is 0, not x.
float FollowLifetimeChain(const SubModule& sub, float x, const ParticleSystem** chain, int depth,
                          float (*lifetimeOf)(const ParticleSystem&),
                          const SubModule& (*subOf)(const ParticleSystem&))
{
    ParticleSystem* children[SubModule::kSlotCount];
    const int count = sub.GetAllSubEmitters(children);
    float result = 0.0f;
    for (int k = 0; k < count; ++k)
    {
        const ParticleSystem* child = children[k];
        // The first `depth` entries of chain are the systems on the current path, not every system
        // seen. A cycle ends here, while a system reachable through two separate branches is still
        // counted in both.
        if (std::find(chain, chain + depth, child) != chain + depth)
            continue;
        const float a = lifetimeOf(*child) + x;
        result = std::fmax(result, a);
        if (depth >= kMaxLifetimeChainDepth)
            continue;
        chain[depth] = child;
        result =
            std::fmax(result, FollowLifetimeChain(subOf(*child), a, chain, depth + 1, lifetimeOf, subOf));
    }
    return result;
}

// Fires every child of one kind once for the particle at index. Each child gets a fresh emission
// state, so no fraction or spacing passes from one child to the next or survives to the next
// trigger.
void TriggerInstant(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                    const ParticleArrays& particles, size_t index, int kind)
{
    dynamic_array<SubEmitterInfo>& infos = *InfosOfKind(state, kind);
    for (size_t slot = 0; slot < infos.size(); ++slot)
    {
        ParticleEmissionState pair;
        TriggerSubEmitter(pair, infos[slot], settings, state, particles, kind, static_cast<int>(slot), index,
                          kInstantInterval, kInstantInterval, kInstantDuration);
    }
}
} // namespace

// --- Triggers (the parent's update, on any thread)

void SubModule::UpdateBirth(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                            ParticleArrays& particles, size_t first, size_t end, float step)
{
    // A birth slot needs its own accumulator array in the particle storage. Slots beyond
    // m_EmitAccumulatorCount have none and are passed over, which keeps the indexing below in
    // range.
    dynamic_array<SubEmitterInfo>& infos = state.m_BirthSubEmitters;
    const size_t slots = std::min(infos.size(), static_cast<size_t>(particles.m_EmitAccumulatorCount));
    for (size_t slot = 0; slot < slots; ++slot)
    {
        SubEmitterInfo& info = infos[slot];
        float* accumulator = particles.m_EmitAccumulators[slot].data();
        for (size_t j = first; j < end; ++j)
        {
            // Age in seconds from the percentage lived: at 50 percent with an inverse lifetime of
            // 0.5 (2 seconds), 50 * 0.01 / 0.5 gives 1 second.
            const float age = particles.m_LifetimePercent[j] * 0.01f / particles.m_InvStartLifetime[j];
            const float t = age - info.startDelay;
            // The test is negated so that a NaN age is skipped as well. The start is inclusive and
            // the end exclusive; a looping child has FLT_MAX as its duration, so only its delay
            // limits it.
            if (!(t >= 0.0f && t < info.duration))
                continue;
            ParticleEmissionState pair;
            // The fraction belongs to this particle and slot. It is loaded before the trigger and
            // stored back even when nothing was emitted; otherwise a rate worth 0.2 particles per
            // step would never add up to a whole one.
            pair.m_ToEmitFraction = accumulator[j];
            TriggerSubEmitter(pair, info, settings, state, particles, kBirth, static_cast<int>(slot), j, t,
                              step, info.duration);
            accumulator[j] = pair.m_ToEmitFraction;
        }
    }
}

// Asks the child's emission copy how many particles are due at one parent particle, then either
// records an event or emits at once. The pair is updated even when the count is 0, which is what
// lets UpdateBirth carry fractions on. The generator advanced here is the copy in info, not the
// child's own.
void TriggerSubEmitter(ParticleEmissionState& pair, SubEmitterInfo& info,
                       const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                       const ParticleArrays& particles, int kind, int slot, size_t index, float time,
                       float step, float duration)
{
    if (!info.emission.GetEnabled() || info.system == nullptr)
        return;
    Vector3f position = particles.m_Position[index];
    Vector3f velocity = particles.m_Velocity[index] + particles.m_AnimatedVelocity[index];
    // Particles that move with the transform are stored in the parent's local space. Events are
    // kept in world space, so that EmitFromSubEmitter can convert them for any child without
    // knowing the parent.
    if (settings.moveWithTransform)
    {
        position = state.m_LocalToWorld.MultiplyPoint3(position);
        velocity = state.m_LocalToWorld.MultiplyVector3(velocity);
    }
    int32_t count = 0;
    int32_t rateCount = 0;
    // The span starts no earlier than 0: at time 0.01 with a step of 0.02 it runs from 0 to 0.01,
    // not from -0.01.
    info.emission.Emit(pair, count, rateCount, info.emission.GetRandom(), velocity,
                       std::fmax(time - step, 0.0f), time, step, duration);
    if (count == 0)
        return;
    SubEmitterEvent event;
    event.spacing = pair.m_EmitSpacing;
    event.carry = pair.m_ToEmitFraction;
    event.position = position;
    event.velocity = velocity;
    event.kind = kind;
    event.slot = slot;
    event.count = count;
    event.rateCount = rateCount;
    event.step = step;
    event.time = time;
    event.age = 0.0f;
    // In a batched update the event waits for ProcessSubEmitterEvents on the main thread. Once the
    // capacity is reached, further events are dropped, because growing the buffer would allocate
    // inside the job.
    if (state.m_BufferEvents)
    {
        // The buffer was sized on the main thread; it never grows in the job.
        if (state.m_Events.size() < state.m_EventCapacity)
            state.m_Events.push_back(event);
        return;
    }
    // Without buffering, the new particles go to the child's side buffer, so the arrays in its
    // main storage are not resized from here.
    ParticleSystem::EmitFromSubEmitter(*info.system, event, true);
}

void TriggerCollisionSubEmitters(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                                 const ParticleArrays& particles, size_t index)
{
    TriggerInstant(settings, state, particles, index, SubModule::kCollision);
}

// The death triggers read the particle's position and velocity by index, so they must run before
// KillParticle gives that index up and changes count.
void KillParticleAndTriggerDeath(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                                 ParticleArrays& particles, size_t index, size_t& count)
{
    TriggerInstant(settings, state, particles, index, SubModule::kDeath);
    particles.KillParticle(index, count);
}

// --- The system's side (main thread)

namespace
{
// The children of one kind that take events: a system listed as its own
// child is left out (it would stop its own emission), so that the slots the
// events carry and the list they are looked up in agree.
int ChildrenOfKind(const SubModule& module, const ParticleSystem& parent, int kind, ParticleSystem* out[2])
{
    ParticleSystem* listed[2];
    const int count = module.GetSubEmitters(kind, listed);
    int kept = 0;
    for (int k = 0; k < count; ++k)
        if (listed[k] != &parent)
            out[kept++] = listed[k];
    return kept;
}
} // namespace

// Takes a snapshot of each child for the coming update, in the slot order that events refer to,
// and returns the number of children. FreeSubEmitterInfos is the counterpart: it returns the
// advanced generators and releases the lists.
int ParticleSystem::PrepareSubEmitterInfos()
{
    ParticlePlaybackState& state = *m_State;
    int total = 0;
    for (int kind = SubModule::kBirth; kind <= SubModule::kDeath; ++kind)
    {
        dynamic_array<SubEmitterInfo>& infos = *InfosOfKind(state, kind);
        infos.clear();
        ParticleSystem* children[2];
        const int count = ChildrenOfKind(*m_SubModule, *this, kind, children);
        for (int k = 0; k < count; ++k)
        {
            ParticleSystem& child = *children[k];
            // The child's settings, emission module and state are read and written below, so its
            // own update has to be finished first.
            child.WaitForOwnUpdate();
            ParticlePlaybackSettings& childSettings = *child.m_ReadOnlyState;
            SubEmitterInfo& info = infos.emplace_back();
            info.emission = child.m_EmissionModule;
            // Evaluated with the same seed-derived random value as TakeStartDelay, so the child
            // starts after the same delay as it would when played by itself.
            info.startDelay = childSettings.startDelay.Evaluate(0.0f, Random01(childSettings.randomSeed));
            info.duration = childSettings.looping ? FLT_MAX : childSettings.lengthInSec;
            info.system = &child;
            ParticlePlaybackState& childState = *child.m_State;
            // From here on the child emits only for its parent's events. Its particles then depend
            // on the parent's history, so they can no longer be recomputed from the child's own
            // time, and Play treats it as a sub-emitter.
            childState.m_StopEmitting = true;
            childState.m_ProceduralInvalid = true;
            childState.m_IsSubEmitter = true;
            ++total;
        }
    }
    return total;
}

// Estimates how many event entries the coming update may need by playing the emission ahead on
// copies. Every particle may trigger in every step, so the per-step particle counts are summed.
// With 10 particles, two steps and 3 emitted in each, particles goes to 13 and 16, sum to 29, and
// the result is 16 + 29 + 5 = 50.
size_t ParticleSystem::EstimateSubEmitterEventsPerParticle(bool fixedTimeStep, float deltaTime) const
{
    const ParticlePlaybackSettings& settings = *m_ReadOnlyState;
    const float c = GetStepSize(fixedTimeStep, deltaTime) * settings.speed;
    // Also true for NaN. A paused or nearly zero speed leaves here, before the division by c
    // below.
    if (!(c >= 0.0001f))
        return 0;
    size_t particles = GetParticleCount();
    size_t sum = 0;
    if (deltaTime >= c)
    {
        // A copy of the module: the real emission state and generator stay as they are.
        EmissionModule emission = m_EmissionModule;
        ParticleEmissionState local;
        const float length = settings.lengthInSec;
        float t = m_State->m_CycleTime;
        const int steps = static_cast<int>(deltaTime / c);
        for (int k = 0; k < steps; ++k)
        {
            float step = c;
            float end = t + c;
            if (settings.looping)
                end = std::fmod(end, length);
            else if (end > length)
            {
                // The last step of a system that does not loop is cut at its end: with length 5, t
                // = 4.99 and c = 0.02, the step is 0.01. In later steps it is 0, and nothing more
                // is emitted.
                end = length;
                step = length - t;
            }
            int32_t count = 0;
            int32_t rateCount = 0;
            if (step > 0.0f && emission.GetEnabled())
                emission.Emit(local, count, rateCount, emission.GetRandom(), m_State->m_EmitterVelocity, t,
                              end, step, length);
            // Particles that die on the way are not subtracted, which keeps the estimate on the
            // high side.
            particles += static_cast<size_t>(count > 0 ? count : 0);
            sum += particles;
            t = end;
        }
    }
    return particles + sum + 5;
}

void ParticleSystem::ProcessSubEmitterEvents()
{
    // The lists as they are now: a child removed since the preparation
    // leaves its events without a system.
    ParticleSystem* children[3][2];
    int counts[3];
    for (int kind = SubModule::kBirth; kind <= SubModule::kDeath; ++kind)
        counts[kind] = ChildrenOfKind(*m_SubModule, *this, kind, children[kind]);
    dynamic_array<SubEmitterEvent>& events = m_State->m_Events;
    for (SubEmitterEvent& event : events)
    {
        // The kind indexes counts and children, so it is checked before either is touched.
        if (event.kind < SubModule::kBirth || event.kind > SubModule::kDeath)
            continue;
        if (event.slot < 0 || event.slot >= counts[event.kind])
            continue;
        EmitFromSubEmitter(*children[event.kind][event.slot], event, false);
    }
    events.clear();
}

void ParticleSystem::FreeSubEmitterInfos()
{
    ParticlePlaybackState& state = *m_State;
    // An update that prepared no sub-emitters holds nothing to hand back or
    // free (the lists are as the state made them).
    const auto holdsNothing = [](const auto& list) { return list.empty() && list.capacity() == 0; };
    if (holdsNothing(state.m_BirthSubEmitters) && holdsNothing(state.m_CollisionSubEmitters) &&
        holdsNothing(state.m_DeathSubEmitters) && holdsNothing(state.m_Events))
    {
        state.m_EventCapacity = 0;
        return;
    }
    // Only systems still configured are handed their generators back.
    ParticleSystem* current[SubModule::kSlotCount];
    const int currentCount = m_SubModule->GetAllSubEmitters(current);
    for (int kind = SubModule::kBirth; kind <= SubModule::kDeath; ++kind)
    {
        dynamic_array<SubEmitterInfo>& infos = *InfosOfKind(state, kind);
        // info.system is only compared until it matches a configured child. A system removed since
        // the preparation may no longer exist, so its pointer must not be followed. Without the
        // hand-back, a child would draw the same random numbers in every update.
        for (SubEmitterInfo& info : infos)
            for (int k = 0; k < currentCount; ++k)
                if (current[k] == info.system)
                    info.system->m_EmissionModule.GetRandom() = info.emission.GetRandom();
        // Assigning a new list also drops the capacity, which clear() would keep. The early exit
        // above depends on a capacity of 0, and temporary memory is not held between updates.
        infos = dynamic_array<SubEmitterInfo>(kMemTempAlloc);
    }
    state.m_Events = dynamic_array<SubEmitterEvent>(kMemTempAlloc);
    state.m_EventCapacity = 0;
}

// Starts the particles of one event in the child, either in its side buffer or in its main
// storage. The event is in world space, and its age is used up by the catch-up at the end, hence
// the non-const reference.
void ParticleSystem::EmitFromSubEmitter(ParticleSystem& child, SubEmitterEvent& event, bool intoSideBuffer)
{
    if (event.count <= 0)
        return;
    // Direct emission may meet the child's job in flight, and emission into
    // its storage the child's render jobs.
    child.WaitForOwnUpdate();
    if (!intoSideBuffer)
        child.WaitForOwnRenderJobs();
    const ParticlePlaybackSettings& settings = *child.m_ReadOnlyState;
    ParticlePlaybackState& state = *child.m_State;

    // Turned to look along the velocity, at the event's position.
    const float speed = Magnitude(event.velocity);
    const Vector3f direction = speed > 1e-5f ? event.velocity / speed : Vector3f(0.0f, 0.0f, 0.0f);
    // The up hint moves with the direction: (0, 1, 0) for a velocity along z and (0, 0, 1) for one
    // straight up, where a fixed y axis would be parallel to it. When no rotation results, the
    // matrix only translates.
    const float w = std::fabs(direction.z);
    Quaternionf rotation;
    Matrix4x4f matrix;
    if (LookRotationToQuaternion(direction, Vector3f(0.0f, w, 1.0f - w), &rotation))
        matrix.SetTR(event.position, rotation);
    else
        matrix.SetTranslate(event.position);
    Vector3f inherited = event.velocity;
    if (settings.moveWithTransform)
    {
        // A child that moves with its transform stores local positions, so both the emission
        // matrix and the inherited velocity are taken from world space into its local space.
        Matrix4x4f worldToLocal;
        InvertMatrix4x4Affine(child.GetLocalToWorldMatrix(), worldToLocal);
        Matrix4x4f local;
        MultiplyMatrices3x4(worldToLocal, matrix, local);
        matrix = local;
        inherited = worldToLocal.MultiplyVector3(event.velocity);
    }
    // A looping child is triggered past its own length, so the time is wrapped into the cycle: 12
    // seconds with a length of 5 gives 2.
    const float time = settings.looping ? std::fmod(event.time, settings.lengthInSec) : event.time;

    // The child may not have been updated yet: its arrays and mesh shape
    // are made ready the way its own update would.
    child.CaptureRenderMode();
    child.PrepareOptionalArrays();
    // A pending update of the child is left in charge of the mesh. Otherwise the mesh is held just
    // for this emission, and the EndUpdate below must match this BeginUpdate.
    const bool holdMesh =
        child.m_ShapeModule.GetEnabled() && child.m_ShapeModule.IsMeshShape() && !state.m_UpdatePending;
    if (holdMesh)
        child.m_ShapeModule.BeginUpdate();
    ParticleArrays& target = intoSideBuffer ? child.m_SideParticles : *child.m_Particles;
    const size_t first = child.MakeRoom(target, static_cast<size_t>(event.count));
    ParticleEmissionState emission;
    emission.m_EmitSpacing = event.spacing;
    emission.m_ToEmitFraction = event.carry;
    child.StartParticles(target, first, emission, inherited, matrix, time, event.step, 0.0f, event.rateCount);
    // The target array was empty, so the child may not be running yet. It is marked as playing and
    // joins the manager to have its particles updated, with its own emission kept off.
    if (first == 0)
    {
        if (child.GetGameObjectPtr() != nullptr && child.IsActive())
        {
            state.m_Playing = true;
            state.m_StopEmitting = true;
            AddToManager(child);
        }
    }
    // The new particles catch up with the time since the event was recorded.
    const float h = FixedDeltaTime();
    // Runs whole fixed steps only: an age of 0.05 with steps of 0.02 gives two updates and leaves
    // 0.01. The lower bound on h keeps the loop from running endlessly on a zero step. Side-buffer
    // particles are not advanced here.
    if (!intoSideBuffer && h > 0.0001f)
        while (h <= event.age)
        {
            child.UpdateParticles(first, h);
            event.age -= h;
        }
    if (holdMesh)
        child.m_ShapeModule.EndUpdate();
}

// The path starts with this system at depth 1, so a chain leading back to it ends there. The
// largest value each start lifetime can take is used, which makes the result an upper bound for
// the chain.
float ParticleSystem::GetSubEmitterLifetimeChain(float x) const
{
    const ParticleSystem* chain[kMaxLifetimeChainDepth + 1] = {this};
    return FollowLifetimeChain(
        *m_SubModule, x, chain, 1,
        [](const ParticleSystem& system) { return system.m_InitialModule->startLifetime.FindMinMax().y; },
        [](const ParticleSystem& system) -> const SubModule& { return *system.m_SubModule; });
}
