#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Utilities/ThreadSharedObject.h"

// One collision of a particle, kept for the script message.
struct ParticleCollisionEvent
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID;
    int32_t rigidbodyInstanceID;
};

class ColorBySpeedModule;
class ColorModule;
class InitialModule;
class RotationBySpeedModule;
class RotationModule;
class SizeBySpeedModule;
class SizeModule;
class UVModule;

// The modules geometry jobs read, handed to the storage when their system
// goes away while a job may still read them.
struct ParticleRenderModuleSet
{
    InitialModule* initial = nullptr;
    ColorModule* color = nullptr;
    ColorBySpeedModule* colorBySpeed = nullptr;
    RotationModule* rotation = nullptr;
    RotationBySpeedModule* rotationBySpeed = nullptr;
    SizeModule* size = nullptr;
    SizeBySpeedModule* sizeBySpeed = nullptr;
    UVModule* uv = nullptr;
};

// The living particles of one system as a structure of arrays: all present
// arrays have the particle count as their size; optional arrays exist once
// their flag is set. Killing a particle moves the last one into its slot.
//
// Threads: only the owning system's update (one job at a time) or the main
// thread changes a storage; render jobs only read it, each holding a
// reference. The reference count is the only field changed concurrently;
// whoever releases the last reference frees the storage.
class ParticleArrays : public ThreadSharedObject
{
public:
    static constexpr int kMaxEmitAccumulators = 2;

    ParticleArrays();
    ~ParticleArrays() override;

    // A shared storage under the Particles label holding one reference.
    static ParticleArrays* Create();
    // For storages made by Create: the last release frees it.
    void Release() { ThreadSharedObject::Release(kMemParticles); }

    size_t array_size() const { return m_Position.size(); }
    size_t array_capacity() const { return m_Position.capacity(); }

    void Reserve(size_t count);
    // New elements are left for the start functions to fill; arrays that
    // must grow double their capacity (at least to the count).
    void Resize(size_t count);
    void CopyParticle(size_t to, size_t from);
    void SwapParticles(size_t a, size_t b);
    // Moves the last of `count` particles into `index` and lowers count; the
    // caller resizes once at the end of its pass.
    void KillParticle(size_t index, size_t& count)
    {
        CopyParticle(index, count - 1);
        --count;
    }
    // Copies every particle of `other` to [at, at + other's count), which
    // the caller has sized: the always-present arrays, the optional ones
    // this storage has, the axes only with withAxis and this storage's
    // accumulators only with withAccumulators.
    void AppendFrom(const ParticleArrays& other, size_t at, bool withAxis, bool withAccumulators);

    void EnableAxisOfRotation();
    void EnableRotationalSpeed();
    void Enable3DRotation();
    void EnableInitialEmitterVelocity();
    // 0 to 2; raising the count zero-fills the newly used arrays.
    void SetEmitAccumulatorCount(int count);
    void SetUsesCollisionEvents(bool uses);
    // The storage owns the modules from now on and frees them with itself
    // (after the last geometry job that holds it).
    void AdoptRenderModules(const ParticleRenderModuleSet& modules) { m_AdoptedModules = modules; }
    bool GetUsesCollisionEvents() const { return m_UsesCollisionEvents != 0; }

    dynamic_array<Vector3f> m_Position;
    dynamic_array<Vector3f> m_Velocity;
    dynamic_array<Vector3f> m_AnimatedVelocity;
    dynamic_array<Vector3f> m_InitialEmitterVelocity;
    dynamic_array<Vector3f> m_AxisOfRotation;
    dynamic_array<float> m_RotationX;
    dynamic_array<float> m_RotationY;
    dynamic_array<float> m_Rotation;
    dynamic_array<float> m_RotationalSpeedX;
    dynamic_array<float> m_RotationalSpeedY;
    dynamic_array<float> m_RotationalSpeed;
    dynamic_array<float> m_Size;
    dynamic_array<ColorRGBA32> m_Color;
    dynamic_array<uint32_t> m_RandomSeed;
    dynamic_array<float> m_LifetimePercent;
    dynamic_array<float> m_InvStartLifetime;
    dynamic_array<float> m_EmitAccumulators[kMaxEmitAccumulators];
    dynamic_array<ParticleCollisionEvent> m_CollisionEvents[2];
    int32_t m_CurrentCollisionEvents;

    bool m_UsesAxisOfRotation;
    bool m_UsesRotationalSpeed;
    bool m_Uses3DRotation;
    bool m_UsesInitialEmitterVelocity;
    int32_t m_UsesCollisionEvents;
    int32_t m_EmitAccumulatorCount;

private:
    ParticleRenderModuleSet m_AdoptedModules;

    // Runs f on every present array.
    template <class Function> void ForEachArray(Function&& f);
};

// Moves the particles that sub-emitters put into a system's side buffer to
// the end of its main storage and empties the side buffer. Both storages
// have the same optional arrays.
void MergeParticleSideBuffer(ParticleArrays& main, ParticleArrays& side);
