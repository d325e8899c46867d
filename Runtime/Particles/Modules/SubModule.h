#pragma once

#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"
#include "Runtime/Serialize/PPtrTransfer.h"

class ParticleSystem;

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
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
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

    // Birth, birth 1, collision, collision 1, death, death 1.
    PPtr<ParticleSystem> m_SubEmitters[kSlotCount];
};
