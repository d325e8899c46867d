/*
 * Keeps a per-thread instance ID, set and restored by scopes, so that ValidatedMinMaxState can
 * attach its warning to the object being read.
 */
#include "Runtime/Particles/ParticleReadContext.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

namespace
{
thread_local int32_t t_ReadInstanceID = 0;
} // namespace

int32_t GetParticleReadInstanceID()
{
    return t_ReadInstanceID;
}

ParticleReadInstanceIDScope::ParticleReadInstanceIDScope(int32_t instanceID) : m_Previous(t_ReadInstanceID)
{
    t_ReadInstanceID = instanceID;
}

ParticleReadInstanceIDScope::~ParticleReadInstanceIDScope()
{
    // Restoring the saved ID instead of 0 lets scopes nest, provided they end in reverse order.
    t_ReadInstanceID = m_Previous;
}

int16_t ValidatedMinMaxState(int16_t state, const char* what)
{
    if (state >= 0 && state <= 3)
        return state;
    WarningStringObject(
        FormatString("%s has the unknown mode %d; it is read as a constant.", what, state).c_str(),
        GetParticleReadInstanceID());
    return 0;
}
