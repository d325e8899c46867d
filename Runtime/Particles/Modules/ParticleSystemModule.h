#pragma once

#include <type_traits>

class PPtrRemap;

// Base of the particle system's modules. Every module node of the serialized
// form starts with "enabled" and alignment; modules copy by assignment and
// their default-constructed value is their reset value.
class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool enabled) : m_Enabled(enabled) {}
    virtual ~ParticleSystemModule() = default;
    ParticleSystemModule(const ParticleSystemModule&) = default;
    ParticleSystemModule& operator=(const ParticleSystemModule&) = default;

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
        {
            transfer.Transfer(m_Enabled, "enabled");
            transfer.Align();
        }
    }

protected:
    bool m_Enabled;
};
