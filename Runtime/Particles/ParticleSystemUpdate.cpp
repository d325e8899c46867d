// The simulation step of one system: preparation, the fixed-size steps of
// the cycle clock, emission with its pre-simulation, the per-particle
// module chain, ageing, the closed-form fast-forward and the bounds.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Player/Settings/TimeManager.h"

namespace
{
// Largest step GetStepSize returns when the step is not fixed; a longer stretch of time is split
// into equal parts no longer than this.
constexpr float kMaxStep = 0.03f;
// Each salt is added to a particle's seed before Random01, so start speed and inherited velocity
// draw separate numbers from one seed, and the same seed gives the same numbers again.
constexpr uint32_t kStartSpeedSalt = static_cast<uint32_t>(-1767223837);
constexpr uint32_t kInheritVelocitySalt = 3401255u;
constexpr float kDefaultFixedDeltaTime = 0.02f;
constexpr size_t kMaxSubEmitterEvents = 1024;

// Adds 63 and clears the low six bits: 65 gives 128, 64 stays 64 and 0 stays 0. Capacities rounded
// this way keep small emissions from reserving again each time.
size_t RoundUpTo64(size_t count)
{
    return (count + 63u) & ~static_cast<size_t>(63u);
}

// Both tests are false for NaN, so a NaN comes out as 0 instead of spreading into positions and
// ages.
float Clamp01(float x)
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

// fmin and fmax return the other operand when one is NaN, so a particle with a NaN coordinate
// leaves the box as it was on that axis.
void Widen(Vector3f& boxMin, Vector3f& boxMax, const Vector3f& p)
{
    boxMin = Vector3f(std::fmin(boxMin.x, p.x), std::fmin(boxMin.y, p.y), std::fmin(boxMin.z, p.z));
    boxMax = Vector3f(std::fmax(boxMax.x, p.x), std::fmax(boxMax.y, p.y), std::fmax(boxMax.z, p.z));
}
} // namespace

// Falls back to the default step when there is no time manager, so callers get a usable step
// without a check of their own.
float ParticleSystem::FixedDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFixedDeltaTime() : kDefaultFixedDeltaTime;
}

void ParticleSystem::MergeSideBuffer()
{
    if (m_SideParticles.array_size() > 0)
        MergeParticleSideBuffer(*m_Particles, m_SideParticles);
}

// Gathers what Update needs from the transform, the renderer and the scene into m_State. It has to
// run before Update, and PostUpdate later releases what is built here.
void ParticleSystem::PrepareForUpdate(float deltaTime, bool fixedTimeStep)
{
    ParticlePlaybackState& state = *m_State;
    // The old position must be read before the matrix is replaced on the next line; Update divides
    // the difference of the two by the time step to get the emitter's velocity.
    state.m_PreviousPosition = state.m_LocalToWorld.GetPosition();
    state.m_LocalToWorld = GetLocalToWorldMatrix();
    GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    const Vector3f one(1.0f, 1.0f, 1.0f);
    // The lossy scale walks the hierarchy: taken only in the modes that use it.
    switch (m_ReadOnlyState->scalingMode)
    {
    case kParticleScalingHierarchy:
        state.m_EmitterScale = transform != nullptr ? transform->GetLossyScale() : one;
        state.m_ShapeScale = one;
        break;
    case kParticleScalingLocal:
        state.m_EmitterScale = transform != nullptr ? transform->GetLocalScale() : one;
        state.m_ShapeScale = one;
        break;
    // In the remaining mode the transform's scale goes to the shape alone: the emission shape
    // grows with the hierarchy while the emitter scale stays at one. Without a game object the
    // scale is one in every mode.
    default:
        state.m_EmitterScale = one;
        state.m_ShapeScale = transform != nullptr ? transform->GetLossyScale() : one;
        break;
    }
    CaptureRenderMode();
    MergeSideBuffer();
    state.m_UpdatePending = true;
    int childCount = 0;
    if (m_SubModule->GetEnabled())
    {
        const int births = m_SubModule->CountSubEmitters(SubModule::kBirth);
        // Both buffers get room for one accumulator per birth sub-emitter. The count is raised and
        // never lowered here, so a buffer that already has more keeps them.
        if (births > 0)
            for (ParticleArrays* particles : {m_Particles, &m_SideParticles})
                if (particles->m_EmitAccumulatorCount < births)
                    particles->SetEmitAccumulatorCount(births);
        childCount = PrepareSubEmitterInfos();
    }
    // Events of the last update are dropped first. The capacity stays 0 unless buffering is on and
    // there are children; childCount is still 0 when the sub module is disabled.
    state.m_Events.clear();
    state.m_EventCapacity = 0;
    if (state.m_BufferEvents && childCount > 0)
    {
        const size_t estimate = EstimateSubEmitterEventsPerParticle(fixedTimeStep, deltaTime);
        const size_t children = static_cast<size_t>(childCount);
        // The estimate is compared with the limit before it is multiplied, so a huge estimate
        // cannot overflow the product. An estimate of 100 with 3 children reserves 300 events; 500
        // with 3 would be 1500 and is held at 1024.
        state.m_EventCapacity = estimate >= kMaxSubEmitterEvents
                                    ? kMaxSubEmitterEvents
                                    : std::min(estimate * children, kMaxSubEmitterEvents);
        state.m_Events.reserve(state.m_EventCapacity);
    }
    // The zones are read here, on the main thread; the update job only
    // reads the records.
    if (m_ExternalForcesModule->GetEnabled())
    {
        ExternalForcesModule::PrepareZones(*m_ReadOnlyState, state);
        ExternalForcesModule::FillZones(*m_ReadOnlyState, state);
    }
    if (m_CollisionModule->GetEnabled())
        m_CollisionModule->BuildPlanes(state);
    if (m_ShapeModule.GetEnabled() && m_ShapeModule.IsMeshShape())
        m_ShapeModule.BeginUpdate();
}

// Copies the renderer's settings into the state, so the update and the bounds read the copy and
// not the renderer. The copy is reset first: once the renderer is gone, no value of it lingers.
void ParticleSystem::CaptureRenderMode()
{
    const ParticleSystemRenderer* renderer = GetRenderer();
    ParticleRendererSnapshot& snapshot = m_State->m_Renderer;
    snapshot = ParticleRendererSnapshot();
    if (renderer == nullptr)
        return;
    snapshot.mode = renderer->GetRenderMode();
    snapshot.velocityScale = renderer->m_VelocityScale;
    snapshot.lengthScale = renderer->m_LengthScale;
    snapshot.maxMeshExtent = renderer->GetMaxMeshExtent();
    snapshot.pivot = renderer->GetPivot();
}

// True when the box can be worked out from module settings without visiting the particles.
// Stretched particles are excluded because their tails depend on each one's current velocity.
bool ParticleSystem::CanBeCulledInUpdate() const
{
    if (m_State->m_Renderer.mode == ParticleSystemRenderer::RenderModeStretched)
        return false;
    return m_State->m_SupportsProcedural && !m_State->m_ProceduralInvalid;
}

// Turns on the per-particle arrays that the enabled modules and the render mode call for. Arrays
// are switched on here and never off, and both buffers are treated alike, since side particles end
// up in the main buffer.
void ParticleSystem::PrepareOptionalArrays()
{
    bool rotation3D = m_InitialModule->GetEnabled() && m_InitialModule->rotation3D;
    rotation3D |= m_RotationModule->GetEnabled() && m_RotationModule->separateAxes;
    rotation3D |= m_RotationBySpeedModule->GetEnabled() && m_RotationBySpeedModule->separateAxes;
    const bool rotationalSpeed = m_RotationModule->GetEnabled() || m_RotationBySpeedModule->GetEnabled();
    // A curve multiplier changes during a particle's life, so the emitter velocity at birth has to
    // be stored with the particle. Scalar multipliers need no array: ApplyStartSpeed applies them
    // once, at the start.
    const int16_t inheritState = m_InheritVelocityModule->m_Curve.minMaxState;
    const bool initialEmitterVelocity =
        m_InheritVelocityModule->GetEnabled() && m_InheritVelocityModule->m_Mode == 0 &&
        (inheritState == kMinMaxCurveCurve || inheritState == kMinMaxCurveTwoCurves);
    const bool axes = m_State->m_Renderer.mode == ParticleSystemRenderer::RenderModeMesh;
    for (ParticleArrays* particles : {m_Particles, &m_SideParticles})
    {
        if (axes && !particles->m_UsesAxisOfRotation)
            particles->EnableAxisOfRotation();
        if (rotation3D && !particles->m_Uses3DRotation)
            particles->Enable3DRotation();
        if (rotationalSpeed && !particles->m_UsesRotationalSpeed)
            particles->EnableRotationalSpeed();
        if (initialEmitterVelocity && !particles->m_UsesInitialEmitterVelocity)
            particles->EnableInitialEmitterVelocity();
    }
}

// Advances the system by deltaTime: the emitter's velocity and the optional arrays first, then the
// emission and steps of the clock, and the bounds last. It relies on the state that
// PrepareForUpdate filled.
void ParticleSystem::Update(bool fixedTimeStep, bool fastForward, int64_t raycastBudget, float deltaTime)
{
    ParticlePlaybackState& state = *m_State;
    const ParticlePlaybackSettings& settings = *m_ReadOnlyState;
    state.m_RaycastBudget = raycastBudget;
    // The inverse is refreshed before the planes are converted to local space, and the bounds use
    // it later as well.
    InvertMatrix4x4Affine(state.m_LocalToWorld, state.m_WorldToLocal);
    if (settings.moveWithTransform && m_CollisionModule->GetEnabled())
        CollisionModule::PlanesToLocal(state);
    const Vector3f position = state.m_LocalToWorld.GetPosition();
    if (state.m_RestartPending)
    {
        // After a restart the previous position is set to the current one, so the jump from
        // wherever the emitter was before does not count as velocity.
        state.m_PreviousPosition = position;
        TakeStartDelay();
        state.m_RestartPending = false;
    }
    // A tiny or zero deltaTime would blow up the division, so the last velocity is kept then, and
    // also while the system is not playing. Particles that move with the transform get a zero
    // velocity, as they already follow the emitter.
    if (deltaTime > 0.0001f && state.m_Playing)
        state.m_EmitterVelocity = settings.moveWithTransform
                                      ? Vector3f(0.0f, 0.0f, 0.0f)
                                      : (position - state.m_PreviousPosition) / deltaTime;
    PrepareOptionalArrays();

    // A negative or NaN speed counts as 0, so the clock never runs backwards.
    const float scaled = (settings.speed > 0.0f ? settings.speed : 0.0f) * deltaTime;
    const float step = GetStepSize(fixedTimeStep, scaled);
    // Written as a negated comparison so that a NaN step leaves here too. The bounds keep their
    // previous values in that case.
    if (!(step >= 0.00001f))
        return;
    if (state.m_Playing)
    {
        const float accumulatedBefore = state.m_AccumulatedTime;
        state.m_AccumulatedTime += scaled;
        // Emission by distance is done once for the whole update, ahead of the steps, and StepTime
        // skips it. The end time is wrapped for a looping system: 4.9 s plus 0.2 s in a 5 s cycle
        // gives about 0.1 s. Otherwise it stops at the cycle's length.
        if (m_EmissionModule.m_Type == EmissionModule::kEmitByDistance && !state.m_StopEmitting)
        {
            const float t0 = state.m_CycleTime;
            float t1 = t0 + accumulatedBefore + scaled;
            t1 = settings.looping ? std::fmod(t1, settings.lengthInSec) : std::fmin(t1, settings.lengthInSec);
            int32_t count = 0;
            int32_t rateCount = 0;
            EmissionCount(t0, t1, scaled, count, rateCount);
            Emit(rateCount, count, t1, scaled, 0.0f);
        }
        StepTime(step, 0, fastForward);
        // The queued batches become particles only after the last step, because each step adds to
        // the age of those already waiting.
        if (fastForward)
            EmitQueuedRequests();
    }
    ComputeBounds();
}

// Without a fixed step, the time is divided into equal parts of at most kMaxStep. For t = 0.1 the
// quotient is about 3.33, rounded up to 4, which gives steps of 0.025. A t within the limit is
// used whole.
float ParticleSystem::GetStepSize(bool fixedTimeStep, float t)
{
    if (fixedTimeStep)
        return FixedDeltaTime();
    if (t <= kMaxStep)
        return t;
    return t / std::ceil(t / kMaxStep);
}

// The delay eats accumulated time before any step is taken. With 0.5 s of delay and 0.02 s
// accumulated, 0.48 s of delay and no time are left. With 0.01 s of delay and 0.03 s accumulated,
// the delay ends and 0.02 s goes to the steps.
void ParticleSystem::ConsumeStartDelay()
{
    ParticlePlaybackState& state = *m_State;
    if (!(state.m_StartDelayRemaining > 0.0f))
        return;
    const float remaining = state.m_StartDelayRemaining - state.m_AccumulatedTime;
    state.m_AccumulatedTime = remaining < 0.0f ? -remaining : 0.0f;
    state.m_StartDelayRemaining = remaining > 0.0f ? remaining : 0.0f;
}

// Spends m_AccumulatedTime in whole steps and leaves the remainder there for the next update. In
// fast-forward the particles are not touched: emissions are queued and aged instead.
void ParticleSystem::StepTime(float step, size_t from, bool fastForward)
{
    ParticlePlaybackState& state = *m_State;
    const ParticlePlaybackSettings& settings = *m_ReadOnlyState;
    ConsumeStartDelay();
    float s = step;
    while (state.m_AccumulatedTime >= s)
    {
        // A long backlog is walked in coarse steps, 10 s above 1000 s and 1 s above 100 s, and
        // returns to the normal step near the end. A coarse step is capped at the cycle length, so
        // the single subtraction in AdvanceTime is enough to wrap the clock.
        if (state.m_AccumulatedTime > 1000.0f)
            s = std::fmin(settings.lengthInSec, 10.0f);
        else if (state.m_AccumulatedTime > 100.0f)
            s = std::fmin(settings.lengthInSec, 1.0f);
        else
            s = step;
        const float t0 = state.m_CycleTime;
        AdvanceTime(s);
        const float t1 = state.m_CycleTime;
        // The number of steps' worth of time still to come after this one: 0.06 s accumulated with
        // steps of 0.02 s gives 2. Emit uses it to put new particles where the emitter was at that
        // earlier moment.
        const float frameOffset = std::fmax(0.0f, state.m_AccumulatedTime / s - 1.0f);
        // AdvanceTime holds a non-looping clock at the length, so this test stays true from the
        // step that reaches the end. Emission stops, while living particles go on being updated.
        if (!settings.looping && t1 >= settings.lengthInSec)
        {
            state.m_Stopped = true;
            state.m_StopEmitting = true;
        }
        // Existing particles move before new ones are emitted. A new particle is advanced by its
        // own part of the step in StartParticles, so this order keeps it from being given the
        // whole step too. Queued requests are aged before the new one for the same reason.
        if (!fastForward)
            UpdateParticles(from, s);
        else
            for (ParticleSystemEmitRequest& request : state.m_EmitRequests)
                request.age += s;
        if (m_EmissionModule.m_Type != EmissionModule::kEmitByDistance && !state.m_StopEmitting)
        {
            int32_t count = 0;
            int32_t rateCount = 0;
            EmissionCount(t0, t1, s, count, rateCount);
            if (!fastForward)
                Emit(rateCount, count, t1, s, frameOffset);
            else
                QueueEmitRequest(rateCount, count, t1, s);
        }
        // Taken off after the emission, because frameOffset above counts the current step as still
        // included.
        state.m_AccumulatedTime -= s;
        MergeSideBuffer();
        // Refreshes the box between steps while external forces are enabled and another step
        // follows. The last refresh is left to Update.
        if (!fastForward && state.m_AccumulatedTime >= s && m_ExternalForcesModule->GetEnabled())
            ComputeBounds();
    }
}

void ParticleSystem::AdvanceTime(float step)
{
    ParticlePlaybackState& state = *m_State;
    const float length = m_ReadOnlyState->lengthInSec;
    state.m_CycleTime += step;
    // Events recorded in earlier steps grow older with the clock, so each one's age tells how long
    // before the end of the update it took place.
    for (SubEmitterEvent& event : state.m_Events)
        event.age += step;
    if (!m_ReadOnlyState->looping)
        state.m_CycleTime = std::fmin(state.m_CycleTime, length);
    else if (state.m_CycleTime > length)
    {
        // Just one length is taken off and one loop counted per step. A clock exactly at the
        // length is left there and wraps on the next step, so the time after a step can be smaller
        // than the time before it.
        state.m_CycleTime -= length;
        state.m_LoopCount += 1;
    }
}

void ParticleSystem::EmissionCount(float fromTime, float toTime, float step, int32_t& count,
                                   int32_t& rateCount)
{
    // Both counts are cleared first, so a disabled emission module yields zero and leaves the
    // carried values untouched.
    count = 0;
    rateCount = 0;
    if (!m_EmissionModule.GetEnabled())
        return;
    ParticlePlaybackState& state = *m_State;
    ParticleEmissionState emission;
    // Spacing and fraction are copied in and back out around the call. The fraction of a particle
    // not yet emitted thus carries over to the next step, and low rates still emit over time.
    emission.m_EmitSpacing = state.m_EmitSpacing;
    emission.m_ToEmitFraction = state.m_ToEmitFraction;
    m_EmissionModule.Emit(emission, count, rateCount, m_EmissionModule.GetRandom(), state.m_EmitterVelocity,
                          fromTime, toTime, step, m_ReadOnlyState->lengthInSec);
    state.m_EmitSpacing = emission.m_EmitSpacing;
    state.m_ToEmitFraction = emission.m_ToEmitFraction;
}

void ParticleSystem::Emit(int32_t rateCount, int32_t count, float time, float step, float frameOffset)
{
    if (count <= 0)
        return;
    // MakeRoom may grant fewer particles than asked, or none; StartParticles reads the real end
    // from the array's size.
    const size_t first = MakeRoom(*m_Particles, static_cast<size_t>(count));
    const ParticlePlaybackState& state = *m_State;
    ParticleEmissionState emission;
    emission.m_EmitSpacing = state.m_EmitSpacing;
    emission.m_ToEmitFraction = state.m_ToEmitFraction;
    Matrix4x4f identity;
    // Particles that move with the transform start in the emitter's own space, others are placed
    // by the emitter's matrix.
    const Matrix4x4f& matrix = m_ReadOnlyState->moveWithTransform ? identity : state.m_LocalToWorld;
    StartParticles(*m_Particles, first, emission, state.m_EmitterVelocity, matrix, time, step, frameOffset,
                   rateCount);
}

// Grows the arrays within the particle limit and returns the index of the first new one. With 990
// alive, a limit of 1000 and 20 asked for, the size becomes 1000 and 990 is returned.
size_t ParticleSystem::MakeRoom(ParticleArrays& particles, size_t count)
{
    const size_t oldCount = particles.array_size();
    const size_t limit = static_cast<size_t>(m_InitialModule->maxNumParticles);
    const size_t newSize = oldCount + count < limit ? oldCount + count : limit;
    if (newSize > particles.array_capacity())
        particles.Reserve(RoundUpTo64(newSize));
    particles.Resize(newSize);
    // If the limit was lowered below the living count, the resize has cut the tail off. Returning
    // the new size makes the range of new particles empty.
    return newSize < oldCount ? newSize : oldCount;
}

// Starts the particles from first to the end of the arrays and simulates each for the part of the
// step it has already lived. The first rateCount of them come from the rate and the rest from
// bursts.
void ParticleSystem::StartParticles(ParticleArrays& particles, size_t first,
                                    const ParticleEmissionState& emission, const Vector3f& emitterVelocity,
                                    const Matrix4x4f& matrix, float time, float step, float frameOffset,
                                    int32_t rateCount)
{
    ParticlePlaybackState& state = *m_State;
    const ParticlePlaybackSettings& settings = *m_ReadOnlyState;
    size_t end = particles.array_size();
    if (first >= end)
        return;
    m_InitialModule->Start(settings, state, particles, matrix, first, time);
    if (particles.m_UsesInitialEmitterVelocity)
        for (size_t i = first; i < end; ++i)
            particles.m_InitialEmitterVelocity[i] = emitterVelocity;
    if (m_ShapeModule.GetEnabled())
        m_ShapeModule.Emit(matrix, state.m_ShapeScale, particles, first, end, particles.m_UsesAxisOfRotation);
    // Multiplies the velocity that the start and the shape have left, so it has to follow both.
    ApplyStartSpeed(particles, first, end, time, emitterVelocity);

    // Rate particles are spread over the step they were born in; bursts are not.
    const float carry = emission.m_ToEmitFraction;
    const float spacing = emission.m_EmitSpacing;
    const bool births = m_SubModule->GetEnabled() && !state.m_BirthSubEmitters.empty();
    const bool deaths = !state.m_DeathSubEmitters.empty();
    size_t i = first;
    // The end is not fixed: a kill lowers it, and index i is then examined again without moving
    // on, because another particle may now sit in that slot.
    while (i < end)
    {
        const size_t k = i - first;
        // u is the share of the step already lived. With a carry of 0.25 and a spacing of 0.5, the
        // first two rate particles get 0.125 and 0.625. Bursts get 0 and start at the step's end.
        const float u =
            static_cast<int64_t>(k) < rateCount ? Clamp01((static_cast<float>(k) + carry) * spacing) : 0.0f;
        const float d = u * step;
        // Called for one particle at a time because each has its own d.
        UpdateModulesPerParticle(particles, i, i + 1, d);
        // Moves the particle back to where the emitter was at its birth. For an emitter at 10
        // units per second, a step of 0.02, u = 0.5 and a frameOffset of 1, that is 1.5 * 0.02 *
        // 10 = 0.3 units.
        particles.m_Position[i] = particles.m_Position[i] - emitterVelocity * ((u + frameOffset) * step);
        // Age is held as a percentage of the lifetime: 0.01 s of a 2 s life adds 0.5. A particle
        // whose life is shorter than its share of the step dies right here, before it is moved.
        particles.m_LifetimePercent[i] += d * 100.0f * particles.m_InvStartLifetime[i];
        if (particles.m_LifetimePercent[i] > 100.0f)
        {
            if (deaths)
                KillParticleAndTriggerDeath(settings, state, particles, i, end);
            else
                particles.KillParticle(i, end);
            continue;
        }
        particles.m_Position[i] =
            particles.m_Position[i] + (particles.m_Velocity[i] + particles.m_AnimatedVelocity[i]) * d;
        if (particles.m_UsesRotationalSpeed)
        {
            particles.m_Rotation[i] += d * particles.m_RotationalSpeed[i];
            if (particles.m_Uses3DRotation)
            {
                particles.m_RotationX[i] += d * particles.m_RotationalSpeedX[i];
                particles.m_RotationY[i] += d * particles.m_RotationalSpeedY[i];
            }
        }
        if (births)
            SubModule::UpdateBirth(settings, state, particles, i, i + 1, d);
        ++i;
    }
    // Drops the slots freed by kills; until now the arrays still had their old size.
    particles.Resize(end);
}

void ParticleSystem::ApplyStartSpeed(ParticleArrays& particles, size_t first, size_t end, float time,
                                     const Vector3f& emitterVelocity)
{
    // Curves are evaluated at the position in the cycle, as a fraction of its length, and not at
    // the particle's age.
    const float v = time / m_ReadOnlyState->lengthInSec;
    MinMaxCurve& speed = m_InitialModule->startSpeed;
    for (size_t i = first; i < end; ++i)
        particles.m_Velocity[i] = particles.m_Velocity[i] *
                                  speed.Evaluate(v, Random01(particles.m_RandomSeed[i] + kStartSpeedSalt));
    const int16_t inheritState = m_InheritVelocityModule->m_Curve.minMaxState;
    // Only scalar multipliers in mode 0 are applied here, once per particle, and only in world
    // space. The curve forms rely on the stored emitter velocity that PrepareOptionalArrays
    // provides for.
    if (m_ReadOnlyState->moveWithTransform || !m_InheritVelocityModule->GetEnabled() ||
        m_InheritVelocityModule->m_Mode != 0 ||
        (inheritState != kMinMaxCurveScalar && inheritState != kMinMaxCurveTwoScalars))
        return;
    MinMaxCurve& multiplier = m_InheritVelocityModule->m_Curve;
    for (size_t i = first; i < end; ++i)
        particles.m_Velocity[i] =
            particles.m_Velocity[i] +
            emitterVelocity *
                multiplier.Evaluate(v, Random01(particles.m_RandomSeed[i] + kInheritVelocitySalt));
}

void ParticleSystem::UpdateModulesPerParticle(ParticleArrays& particles, size_t from, size_t to, float step)
{
    // The initial module runs whatever its flag says; the others in this
    // fixed order while enabled.
    const ParticlePlaybackSettings& settings = *m_ReadOnlyState;
    ParticlePlaybackState& state = *m_State;
    // Tells the initial module whether one of the rotation modules will run after it.
    const bool rotationModules = m_RotationModule->GetEnabled() || m_RotationBySpeedModule->GetEnabled();
    m_InitialModule->Update(settings, state, particles, from, to, rotationModules, step);
    const float rotationDirection = m_InitialModule->randomizeRotationDirection;
    if (m_RotationModule->GetEnabled())
        m_RotationModule->Update(settings, state, particles, from, to, rotationDirection);
    if (m_VelocityModule->GetEnabled())
        m_VelocityModule->Update(settings, state, particles, from, to);
    if (m_InheritVelocityModule->GetEnabled())
        m_InheritVelocityModule->Update(settings, state, particles, from, to);
    if (m_ForceModule->GetEnabled())
        m_ForceModule->Update(settings, state, particles, from, to, step);
    if (m_ExternalForcesModule->GetEnabled())
        m_ExternalForcesModule->Update(settings, state, particles, from, to, step);
    // Comes after the velocity and force modules, so it works on what they have produced; rotation
    // by speed then sees the clamped result.
    if (m_ClampVelocityModule->GetEnabled())
        m_ClampVelocityModule->Update(settings, state, particles, from, to, step);
    if (m_RotationBySpeedModule->GetEnabled())
        m_RotationBySpeedModule->Update(settings, state, particles, from, to, rotationDirection);
}

// One step for the particles from index from onward. The modules run before the move, so their
// velocities count in the same step, and collision comes last, on the moved positions. The size is
// read again after ageing because particles may have died.
void ParticleSystem::UpdateParticles(size_t from, float step)
{
    UpdateModulesPerParticle(*m_Particles, from, m_Particles->array_size(), step);
    AgeAndIntegrate(from, step);
    if (m_SubModule->GetEnabled() && !m_State->m_BirthSubEmitters.empty())
        SubModule::UpdateBirth(*m_ReadOnlyState, *m_State, *m_Particles, from, m_Particles->array_size(),
                               step);
    if (m_CollisionModule->GetEnabled())
        m_CollisionModule->Update(*m_ReadOnlyState, *m_State, *m_Particles, from, step);
}

void ParticleSystem::AgeAndIntegrate(size_t from, float step)
{
    ParticleArrays& particles = *m_Particles;
    size_t count = particles.array_size();
    const float ageScale = step * 100.0f;
    {
        float* __restrict percent = particles.m_LifetimePercent.data();
        const float* __restrict inverseLifetime = particles.m_InvStartLifetime.data();
        for (size_t i = from; i < count; ++i)
            percent[i] += ageScale * inverseLifetime[i];
    }
    // The dead are few per step: whole blocks without one are passed over,
    // and a particle moved into a dead one's slot is examined in its turn.
    const size_t kBlock = 32;
    const bool deaths = !m_State->m_DeathSubEmitters.empty();
    // Non-negative floats sort in the same order as their bit patterns read as integers, so a
    // block can be tested with plain integer compares and no early exit.
    const int32_t kHundredBits = std::bit_cast<int32_t>(100.0f);
    for (size_t i = from; i < count;)
    {
        const float* percent = particles.m_LifetimePercent.data();
        // With 70 living particles and none dead, two blocks of 32 are skipped and the last 6 are
        // tested singly. If a block holds a dead one, only particle i is tested, and the next
        // window starts at the following index.
        if (i + kBlock <= count)
        {
            // Ordered as integers for the non-negative ages; a negative or
            // NaN age only sends its block to the exact test below.
            int32_t anyDead = 0;
            for (size_t k = 0; k < kBlock; ++k)
                anyDead |= std::bit_cast<int32_t>(percent[i + k]) > kHundredBits ? 1 : 0;
            if (anyDead == 0)
            {
                i += kBlock;
                continue;
            }
        }
        // The negated test keeps a particle at exactly 100 percent, and one with a NaN age, alive.
        // After a kill i stays put and count is what shrinks, so the loop still ends.
        if (!(percent[i] > 100.0f))
            ++i;
        else if (deaths)
            KillParticleAndTriggerDeath(*m_ReadOnlyState, *m_State, particles, i, count);
        else
            particles.KillParticle(i, count);
    }
    // The dead are cut off before the move below, so no work is spent on them.
    particles.Resize(count);
    Vector3f* __restrict position = particles.m_Position.data();
    const Vector3f* __restrict velocity = particles.m_Velocity.data();
    const Vector3f* __restrict animated = particles.m_AnimatedVelocity.data();
    for (size_t i = from; i < count; ++i)
        position[i] = position[i] + (velocity[i] + animated[i]) * step;
    // The rotational speed arrays are filled in only when enabled, so they must not be indexed
    // without this check; the X and Y arrays likewise need the 3D flag.
    if (!particles.m_UsesRotationalSpeed)
        return;
    if (particles.m_Uses3DRotation)
        for (size_t i = from; i < count; ++i)
        {
            particles.m_RotationX[i] += step * particles.m_RotationalSpeedX[i];
            particles.m_RotationY[i] += step * particles.m_RotationalSpeedY[i];
            particles.m_Rotation[i] += step * particles.m_RotationalSpeed[i];
        }
    else
        for (size_t i = from; i < count; ++i)
            particles.m_Rotation[i] += step * particles.m_RotationalSpeed[i];
}

// --- Fast-forward

void ParticleSystem::QueueEmitRequest(int32_t rateCount, int32_t count, float time, float step)
{
    ParticlePlaybackState& state = *m_State;
    int64_t queued = 0;
    // The limit applies to all waiting requests together. With a limit of 100, 95 queued and 10
    // asked for, the request stores 5. A count of zero or less, or a full queue, stores nothing.
    for (const ParticleSystemEmitRequest& request : state.m_EmitRequests)
        queued += request.count;
    const int64_t limit = m_InitialModule->maxNumParticles;
    const int64_t target = count + queued < limit ? count + queued : limit;
    if (target <= queued)
        return;
    ParticleSystemEmitRequest request;
    request.time = time;
    request.age = 0.0f;
    request.carry = state.m_ToEmitFraction;
    // The spacing is stored in seconds rather than as a share of the step, because steps can
    // differ in length during a fast-forward.
    request.spacing = state.m_EmitSpacing * step;
    request.count = static_cast<int32_t>(target - queued);
    request.rateCount = rateCount;
    state.m_EmitRequests.push_back(request);
}

void ParticleSystem::EmitQueuedRequests()
{
    ParticleArrays& particles = *m_Particles;
    ParticlePlaybackState& state = *m_State;
    const ParticlePlaybackSettings& settings = *m_ReadOnlyState;
    int64_t total = 0;
    for (const ParticleSystemEmitRequest& request : state.m_EmitRequests)
        total += request.count;
    // The living particles are discarded: a fast-forward rebuilds the whole set from the queue.
    // The reserve covers the total of all requests at once.
    particles.Resize(0);
    particles.Reserve(RoundUpTo64(static_cast<size_t>(total)));
    const Vector3f gravity = m_InitialModule->GetGravity(settings, state);
    Matrix4x4f identity;
    const Matrix4x4f& matrix = settings.moveWithTransform ? identity : state.m_LocalToWorld;
    for (const ParticleSystemEmitRequest& request : state.m_EmitRequests)
    {
        const size_t first = particles.array_size();
        m_InitialModule->StartAged(settings, state, particles, request);
        const size_t end = particles.array_size();
        if (m_ShapeModule.GetEnabled())
            m_ShapeModule.Emit(matrix, state.m_ShapeScale, particles, first, end,
                               particles.m_UsesAxisOfRotation);
        ApplyStartSpeed(particles, first, end, request.time, state.m_EmitterVelocity);
        for (size_t i = first; i < end; ++i)
        {
            // The start left each survivor aged by its own share of the batch.
            const float a = particles.m_LifetimePercent[i] * 0.01f / particles.m_InvStartLifetime[i];
            const Vector3f velocity = particles.m_Velocity[i];
            // Constant acceleration solved directly instead of by steps. The position uses the
            // starting velocity, so that is copied before gravity is added to it.
            particles.m_Position[i] = particles.m_Position[i] + velocity * a + gravity * (0.5f * a * a);
            particles.m_Velocity[i] = velocity + gravity * a;
        }
    }
    state.m_EmitRequests.clear();
    // The modules' effect over each particle's age, in closed form.
    if (m_RotationModule->GetEnabled())
        m_RotationModule->IntegrateRotation(state, particles, m_InitialModule->randomizeRotationDirection);
    if (m_VelocityModule->GetEnabled())
        m_VelocityModule->Integrate(settings, state, particles);
    if (m_ForceModule->GetEnabled())
        m_ForceModule->ApplyIntegrated(settings, state, particles);
}

// Finds the last stretch of time that can still matter at time t, returns its length in span, and
// sets the cycle time and emission fraction at its start. Looping with a 10 s cycle, a 5 s
// lifetime and t = 100 on a step boundary, it starts at 95, so span is 5 and the cycle time 5.
bool ParticleSystem::CalculateFastForwardTime(float t, float& span)
{
    ParticlePlaybackState& state = *m_State;
    const ParticlePlaybackSettings& settings = *m_ReadOnlyState;
    const float lifetime = m_InitialModule->startLifetime.FindMinMax().y;
    const float duration = settings.lengthInSec;
    const float h = FixedDeltaTime();
    span = 0.0f;
    // A system that does not loop has no particles left once its duration and the longest lifetime
    // have passed, so there is nothing to simulate.
    if (!settings.looping && lifetime + duration < t)
        return false;
    // The children's particles outlive their parents' by their own lifetimes.
    const float window =
        m_SubModule->GetEnabled() ? std::fmax(lifetime, GetSubEmitterLifetimeChain(lifetime)) : lifetime;
    const float r = std::fmod(t, h);
    float start = t - window - r;
    span = r + window;
    // Without prewarm nothing happened before time 0, so the window may not begin earlier or be
    // longer than t.
    if (!settings.prewarm)
    {
        start = std::fmax(start, 0.0f);
        span = std::fmin(span, t);
    }
    const bool negative = start < 0.0f;
    const float distance = std::fabs(start);
    // Moves a negative start forward by whole cycles, which keeps its place in the cycle. With a
    // 10 s duration, -15 becomes 5. The loop after it catches a value that rounding has left just
    // below 0.
    if (start < 0.0f)
        start += std::ceil(-start / duration) * duration;
    while (start < 0.0f)
        start += duration;
    const float end = distance + start;
    state.m_CycleTime = std::fmod(start, duration);
    // At large magnitudes adding h no longer changes a float: near 1048576 neighbouring values are
    // 0.125 apart, so 0.02 is lost. The loop below would then never advance, so the call gives up
    // with an error.
    if (end + h == end || start + h <= start)
    {
        ErrorStringObject(
            "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a "
            "too large value.",
            GetInstanceID());
        return false;
    }
    // The carried fraction of the emission up to the window.
    float carry = 0.0f;
    if (start + 0.0001f < end && m_EmissionModule.GetEnabled())
    {
        ParticleEmissionState emission;
        const Vector3f still(0.0f, 0.0f, 0.0f);
        for (float x = start;; x += h)
        {
            int32_t count = 0;
            int32_t rateCount = 0;
            // The counts are thrown away; the walk is made for the fraction that the module
            // carries from step to step. The emitter is treated as standing still.
            m_EmissionModule.Emit(emission, count, rateCount, m_EmissionModule.GetRandom(), still,
                                  std::fmod(x, duration), std::fmod(x + h, duration), h, duration);
            // The tolerance keeps rounding in x from adding one more step at the end.
            if (end <= x + h + 0.0001f)
                break;
        }
        carry = emission.m_ToEmitFraction;
    }
    if (negative)
        carry = 1.0f - carry;
    state.m_ToEmitFraction = carry + 0.0001f;
    return true;
}

// --- Bounds and the post-update

void ParticleSystem::UpdateBounds()
{
    // ComputeBounds reads the snapshot, not the renderer, so a call outside the update has to
    // refresh it first.
    CaptureRenderMode();
    ComputeBounds();
}

// Builds the box either from the particles themselves or, when CanBeCulledInUpdate allows it, from
// the extremes of the module settings, then widens it by a margin for particle size. Without
// particles the box is empty at the origin.
void ParticleSystem::ComputeBounds()
{
    ParticlePlaybackState& state = *m_State;
    const ParticleArrays& particles = *m_Particles;
    const size_t count = particles.array_size();
    const Vector3f zero(0.0f, 0.0f, 0.0f);
    if (count == 0)
    {
        state.m_BoundsMin = zero;
        state.m_BoundsMax = zero;
        return;
    }
    Vector3f boxMin = particles.m_Position[0];
    Vector3f boxMax = boxMin;
    if (!CanBeCulledInUpdate())
    {
        for (size_t i = 0; i < count; ++i)
            Widen(boxMin, boxMax, particles.m_Position[i]);
        if (state.m_Renderer.mode == ParticleSystemRenderer::RenderModeStretched)
            for (size_t i = 0; i < count; ++i)
            {
                const Vector3f v = particles.m_Velocity[i] + particles.m_AnimatedVelocity[i];
                const float squared = SqrMagnitude(v);
                // Particles that hardly move are skipped: they have no direction to stretch along,
                // and the division below would run towards infinity.
                if (!(squared > 0.00001f))
                    continue;
                const float inverseLength = 1.0019569f / std::sqrt(squared);
                // Multiplied by v, the first term gives a tail that grows with speed, and the
                // second one whose length depends on size and not on speed. The tail extends
                // behind the particle, hence the subtraction.
                const float tail = state.m_Renderer.velocityScale +
                                   state.m_Renderer.lengthScale * particles.m_Size[i] * inverseLength;
                Widen(boxMin, boxMax, particles.m_Position[i] - v * tail);
            }
    }
    else
    {
        const ParticlePlaybackSettings& settings = *m_ReadOnlyState;
        const float lifetime = m_InitialModule->startLifetime.FindMinMax().y;
        const Vector2f speed = m_InitialModule->startSpeed.FindMinMax();
        boxMin = zero;
        boxMax = zero;
        // The start moves along z. With a lifetime of 5 and speeds from 2 to 4, the box runs from
        // 0 to 20; a negative minimum speed extends it behind the origin.
        Widen(boxMin, boxMax, Vector3f(0.0f, 0.0f, lifetime * speed.x));
        Widen(boxMin, boxMax, Vector3f(0.0f, 0.0f, lifetime * speed.y));
        if (m_ShapeModule.GetEnabled())
        {
            float travel[2] = {lifetime * speed.x, lifetime * speed.y};
            m_ShapeModule.ComputeEmissionBounds(boxMin, boxMax, state.m_EmitterScale, travel);
        }
        const Vector3f fall = m_InitialModule->GetGravity(settings, state) * (0.5f * lifetime * lifetime);
        const float* g = fall.GetPtr();
        float* lo = boxMin.GetPtr();
        float* hi = boxMax.GetPtr();
        for (int axis = 0; axis < 3; ++axis)
        {
            // Only the side gravity pulls towards is extended, since young particles still fill
            // the rest. With -10 on an axis and a 2 s lifetime, the low side moves by -20 and the
            // high side stays.
            if (g[axis] > 0.0f)
                hi[axis] += g[axis];
            else
                lo[axis] += g[axis];
        }
        Vector3f reachMin;
        Vector3f reachMax;
        if (m_VelocityModule->GetEnabled())
        {
            m_VelocityModule->ComputeBounds(reachMin, reachMax, state.m_WorldToLocal, lifetime);
            // Displacements add up, so the module's lowest reach is added to the minimum and its
            // highest to the maximum.
            boxMin = boxMin + reachMin;
            boxMax = boxMax + reachMax;
        }
        if (m_ForceModule->GetEnabled())
        {
            m_ForceModule->GetPositionBounds(reachMin, reachMax, state.m_WorldToLocal, lifetime);
            boxMin = boxMin + reachMin;
            boxMax = boxMax + reachMax;
        }
    }
    float margin = m_InitialModule->startSize.FindMinMax().y * 0.71f;
    if (m_SizeModule->GetEnabled())
        margin *= m_SizeModule->curve.FindMinMax().y;
    if (m_SizeBySpeedModule->GetEnabled())
        margin *= m_SizeBySpeedModule->curve.FindMinMax().y;
    // A negative size or curve maximum must not shrink the box, so the margin stops at 0.
    margin = std::fmax(margin, 0.0f);
    const ParticleRendererSnapshot& renderer = state.m_Renderer;
    if (renderer.mode >= 0)
    {
        if (renderer.mode == ParticleSystemRenderer::RenderModeMesh && renderer.maxMeshExtent != 0.0f)
            margin *= renderer.maxMeshExtent;
        const Vector3f& pivot = renderer.pivot;
        // The largest pivot component is added on every side whatever its sign: a pivot of (0,
        // -0.5, 0.2) adds 0.5.
        margin += std::fmax(std::fabs(pivot.x), std::fmax(std::fabs(pivot.y), std::fabs(pivot.z)));
    }
    const Vector3f grow(margin, margin, margin);
    state.m_BoundsMin = boxMin - grow;
    state.m_BoundsMax = boxMax + grow;
}

// Ends an update on the main object: delivers the events, releases what PrepareForUpdate set up
// and hands the new bounds to the renderer.
void ParticleSystem::PostUpdate()
{
    ParticlePlaybackState& state = *m_State;
    // The events are processed before the sub-emitter infos are freed, as they were recorded
    // against them.
    if (!state.m_Events.empty())
        ProcessSubEmitterEvents();
    FreeSubEmitterInfos();
    state.m_UpdatePending = false;
    MergeSideBuffer();
    // The releases do not look at the modules' enabled flags, so a module switched off since the
    // preparation is still tidied up.
    ExternalForcesModule::ReleaseZones(state);
    m_ShapeModule.EndUpdate();
    CollisionModule::FreePlanes(state);
    if (ParticleSystemRenderer* renderer = GetRenderer())
    {
        Vector3f boxMin;
        Vector3f boxMax;
        renderer->ComputeBounds(*this, boxMin, boxMax, true);
        // The box is passed as centre and half size: from -1 to 3 on an axis gives centre 1 and
        // half size 2.
        renderer->SetLocalBounds(AABB((boxMin + boxMax) * 0.5f, (boxMax - boxMin) * 0.5f));
    }
    if (state.m_TransformChanged)
    {
        // Cleared before the message goes out, so that a change made in response to it is not
        // wiped out.
        state.m_TransformChanged = false;
        if (GameObject* gameObject = GetGameObjectPtr())
            if (Transform* transform = gameObject->GetTransformPtr())
                transform->SendTransformChanged(kScaleChanged);
    }
}

void ParticleSystem::SimulateNow(bool fixedTimeStep, bool fastForward, int64_t raycastBudget, float deltaTime)
{
    // Must be set before the preparation, which then reserves no event capacity. The three phases
    // follow directly, in the order they depend on.
    m_State->m_BufferEvents = false;
    PrepareForUpdate(deltaTime, fixedTimeStep);
    Update(fixedTimeStep, fastForward, raycastBudget, deltaTime);
    PostUpdate();
}
