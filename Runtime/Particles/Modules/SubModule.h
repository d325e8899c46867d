#pragma once

#include <cstddef>

#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Serialize/PPtrTransfer.h"

class ParticleArrays;
class ParticleSystem;
struct ParticleEmissionState;
struct ParticlePlaybackSettings;
struct ParticlePlaybackState;
struct SubEmitterInfo;

// The systems that emit when a particle of this one is born, collides or
// dies (two of each). The module answers which systems are configured; a
// sub-emitter's slot is its place among the configured systems of its kind.
class SubModule : public ParticleSystemModule
{
public:
    static constexpr int kSlotCount = 6;

    SubModule() : ParticleSystemModule(false) {}
    static const char* GetTypeString() { return "SubModule"; }
    // Instantiated where ParticleSystem is complete.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[kSlotCount] = {"subEmitterBirth",     "subEmitterBirth1",
                                                       "subEmitterCollision", "subEmitterCollision1",
                                                       "subEmitterDeath",     "subEmitterDeath1"};
        ParticleSystemModule::Transfer(transfer);
        for (int i = 0; i < kSlotCount; ++i)
            transfer.Transfer(m_SubEmitters[i], kNames[i]);
    }

    enum Kind
    {
        kBirth = 0,
        kCollision = 1,
        kDeath = 2,
    };

    // The configured systems of a kind, slot 0 first (unset or missing
    // references skipped); their number. 0 for any other kind.
    int GetSubEmitters(int kind, ParticleSystem* out[2]) const;
    int CountSubEmitters(int kind) const;
    // Every configured system in field order; their number.
    int GetAllSubEmitters(ParticleSystem* out[kSlotCount]) const;

    // The birth rule for particles [first, end) after a step (or a new
    // particle's share of it): each birth child whose time since its delay,
    // at the particle's age, lies within its duration emits over the step,
    // carrying its fraction in the particle's accumulator of the slot.
    static void UpdateBirth(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                            ParticleArrays& particles, size_t first, size_t end, float step);

    // Birth, birth 1, collision, collision 1, death, death 1.
    PPtr<ParticleSystem> m_SubEmitters[kSlotCount];
};

// One sub-emission of a child for particle `index`: its count over
// [max(time - step, 0), time] from the info's emission snapshot; recorded as
// an event when the parent buffers them (dropped when the buffer is full),
// else emitted at once into the child's side buffer (main thread only).
void TriggerSubEmitter(ParticleEmissionState& pair, SubEmitterInfo& info,
                       const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                       const ParticleArrays& particles, int kind, int slot, size_t index, float time,
                       float step, float duration);
// The collision children for a particle that hit something.
void TriggerCollisionSubEmitters(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                                 const ParticleArrays& particles, size_t index);
// Kills particle `index` of `count`: its death children fire first.
void KillParticleAndTriggerDeath(const ParticlePlaybackSettings& settings, ParticlePlaybackState& state,
                                 ParticleArrays& particles, size_t index, size_t& count);
