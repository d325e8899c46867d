/*
 * Stores the particles of one system as parallel arrays and keeps them the same length through
 * growing, copying, swapping and merging. ForEachArray decides from the feature flags which
 * optional arrays take part, and the size and copy operations go through it, while AppendFrom
 * repeats the same choice by hand. The Enable functions set a flag and bring the new arrays to the
 * current particle count, which is the size of m_Position. Particles gathered in a side buffer
 * enter the main storage through MergeParticleSideBuffer, which resizes first and then appends.
 */
#include "Runtime/Particles/ParticleArrays.h"

#include <utility>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/LifetimeModules.h"

namespace
{
// Doesn't grow the target: it must already hold at + from.size() elements. An empty source copies
// nothing.
template <class T> void CopyRange(dynamic_array<T>& to, size_t at, const dynamic_array<T>& from)
{
    for (size_t i = 0; i < from.size(); ++i)
        to[at + i] = from[i];
}

// The resize leaves the elements unset, so all of them are written here, including those that held
// values before.
template <class T> void ResizeAndFill(dynamic_array<T>& array, size_t count, const T& value)
{
    array.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        array[i] = value;
}
} // namespace

ParticleArrays::ParticleArrays()
    : m_CurrentCollisionEvents(0), m_UsesAxisOfRotation(false), m_UsesRotationalSpeed(false),
      m_Uses3DRotation(false), m_UsesInitialEmitterVelocity(false), m_UsesCollisionEvents(0),
      m_EmitAccumulatorCount(0)
{
}

// Frees the modules handed over by AdoptRenderModules. That function only stores the pointers, so
// after the handover nobody else may delete them.
ParticleArrays::~ParticleArrays()
{
    ParticleRenderModuleSet& m = m_AdoptedModules;
    ORVEX_DELETE(m.initial, kMemParticles);
    ORVEX_DELETE(m.color, kMemParticles);
    ORVEX_DELETE(m.colorBySpeed, kMemParticles);
    ORVEX_DELETE(m.rotation, kMemParticles);
    ORVEX_DELETE(m.rotationBySpeed, kMemParticles);
    ORVEX_DELETE(m.size, kMemParticles);
    ORVEX_DELETE(m.sizeBySpeed, kMemParticles);
    ORVEX_DELETE(m.uv, kMemParticles);
}

ParticleArrays* ParticleArrays::Create()
{
    return ORVEX_NEW(ParticleArrays, kMemParticles)();
}

// The single list of arrays that must stay at the particle count. A new per-particle array belongs
// both here and in AppendFrom, or it would keep its old length when the others change. The
// collision events are left out because their number isn't the particle count.
template <class Function> void ParticleArrays::ForEachArray(Function&& f)
{
    f(m_Position);
    f(m_Velocity);
    f(m_AnimatedVelocity);
    if (m_UsesInitialEmitterVelocity)
        f(m_InitialEmitterVelocity);
    if (m_UsesAxisOfRotation)
        f(m_AxisOfRotation);
    if (m_Uses3DRotation)
    {
        f(m_RotationX);
        f(m_RotationY);
    }
    f(m_Rotation);
    if (m_UsesRotationalSpeed)
    {
        // The X and Y speeds need both flags, matching what EnableRotationalSpeed and
        // Enable3DRotation create.
        if (m_Uses3DRotation)
        {
            f(m_RotationalSpeedX);
            f(m_RotationalSpeedY);
        }
        f(m_RotationalSpeed);
    }
    f(m_Size);
    f(m_Color);
    f(m_RandomSeed);
    f(m_LifetimePercent);
    f(m_InvStartLifetime);
    for (int i = 0; i < m_EmitAccumulatorCount; ++i)
        f(m_EmitAccumulators[i]);
}

void ParticleArrays::Reserve(size_t count)
{
    ForEachArray([count](auto& array) { array.reserve(count); });
}

void ParticleArrays::Resize(size_t count)
{
    ForEachArray([count](auto& array) { array.resize_uninitialized(count, true); });
}

void ParticleArrays::CopyParticle(size_t to, size_t from)
{
    ForEachArray([to, from](auto& array) { array[to] = array[from]; });
}

void ParticleArrays::SwapParticles(size_t a, size_t b)
{
    ForEachArray([a, b](auto& array) { std::swap(array[a], array[b]); });
}

// This storage's flags choose the arrays, but the lengths come from the other storage. An optional
// array that is empty there copies nothing, and the elements Resize added here stay unset.
void ParticleArrays::AppendFrom(const ParticleArrays& other, size_t at, bool withAxis, bool withAccumulators)
{
    CopyRange(m_Position, at, other.m_Position);
    CopyRange(m_Velocity, at, other.m_Velocity);
    CopyRange(m_AnimatedVelocity, at, other.m_AnimatedVelocity);
    if (m_UsesInitialEmitterVelocity)
        CopyRange(m_InitialEmitterVelocity, at, other.m_InitialEmitterVelocity);
    if (withAxis)
        CopyRange(m_AxisOfRotation, at, other.m_AxisOfRotation);
    if (m_Uses3DRotation)
    {
        CopyRange(m_RotationX, at, other.m_RotationX);
        CopyRange(m_RotationY, at, other.m_RotationY);
    }
    CopyRange(m_Rotation, at, other.m_Rotation);
    if (m_UsesRotationalSpeed)
    {
        if (m_Uses3DRotation)
        {
            CopyRange(m_RotationalSpeedX, at, other.m_RotationalSpeedX);
            CopyRange(m_RotationalSpeedY, at, other.m_RotationalSpeedY);
        }
        CopyRange(m_RotationalSpeed, at, other.m_RotationalSpeed);
    }
    CopyRange(m_Size, at, other.m_Size);
    CopyRange(m_Color, at, other.m_Color);
    CopyRange(m_RandomSeed, at, other.m_RandomSeed);
    CopyRange(m_LifetimePercent, at, other.m_LifetimePercent);
    CopyRange(m_InvStartLifetime, at, other.m_InvStartLifetime);
    if (withAccumulators)
        for (int i = 0; i < m_EmitAccumulatorCount; ++i)
            CopyRange(m_EmitAccumulators[i], at, other.m_EmitAccumulators[i]);
}

// Particles that already exist get the y axis. Calling it again resets the axes of all of them.
void ParticleArrays::EnableAxisOfRotation()
{
    m_UsesAxisOfRotation = true;
    ResizeAndFill(m_AxisOfRotation, array_size(), Vector3f(0.0f, 1.0f, 0.0f));
}

void ParticleArrays::EnableRotationalSpeed()
{
    m_UsesRotationalSpeed = true;
    ResizeAndFill(m_RotationalSpeed, array_size(), 0.0f);
    if (m_Uses3DRotation)
    {
        ResizeAndFill(m_RotationalSpeedX, array_size(), 0.0f);
        ResizeAndFill(m_RotationalSpeedY, array_size(), 0.0f);
    }
}

void ParticleArrays::Enable3DRotation()
{
    m_Uses3DRotation = true;
    ResizeAndFill(m_RotationX, array_size(), 0.0f);
    ResizeAndFill(m_RotationY, array_size(), 0.0f);
    // Makes the order of the two calls irrelevant: with speeds enabled first, their X and Y arrays
    // are created now. This also sets the existing speeds back to 0.
    if (m_UsesRotationalSpeed)
        EnableRotationalSpeed();
}

void ParticleArrays::EnableInitialEmitterVelocity()
{
    m_UsesInitialEmitterVelocity = true;
    ResizeAndFill(m_InitialEmitterVelocity, array_size(), Vector3f(0.0f, 0.0f, 0.0f));
}

void ParticleArrays::SetEmitAccumulatorCount(int count)
{
    if (count < 0)
        count = 0;
    if (count > kMaxEmitAccumulators)
        count = kMaxEmitAccumulators;
    // Only newly used arrays are filled; going from 1 to 2 touches index 1 and keeps the fractions
    // in index 0. After lowering, the unused arrays keep stale contents, which this fill
    // overwrites when the count rises again.
    for (int i = m_EmitAccumulatorCount; i < count; ++i)
        ResizeAndFill(m_EmitAccumulators[i], array_size(), 0.0f);
    m_EmitAccumulatorCount = count;
}

void ParticleArrays::SetUsesCollisionEvents(bool uses)
{
    if (GetUsesCollisionEvents() && !uses)
        for (dynamic_array<ParticleCollisionEvent>& events : m_CollisionEvents)
        {
            // Swapping with an empty array of the same label hands the memory to the local, whose
            // destructor frees it at the end of the pass.
            dynamic_array<ParticleCollisionEvent> freed(events.label());
            events.swap(freed);
        }
    m_UsesCollisionEvents = uses ? 1 : 0;
}

void MergeParticleSideBuffer(ParticleArrays& main, ParticleArrays& side)
{
    size_t added = side.array_size();
    if (added == 0)
        return;
    // The old count must be taken before the resize, as it is where the new particles start. With
    // 10 in main and 3 in side, main grows to 13 and slots 10 to 12 are filled.
    size_t at = main.array_size();
    main.Resize(at + added);
    main.AppendFrom(side, at, main.m_UsesAxisOfRotation, main.m_EmitAccumulatorCount > 0);
    side.Resize(0);
}
