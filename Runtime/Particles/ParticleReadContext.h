#pragma once

#include <cstdint>

// The object whose particle data the current thread is reading, so that the
// warnings of curve and gradient reads can name it. The reading object sets
// it for the span of its transfer; 0 when no object is named.
int32_t GetParticleReadInstanceID();

class ParticleReadInstanceIDScope
{
public:
    explicit ParticleReadInstanceIDScope(int32_t instanceID);
    ~ParticleReadInstanceIDScope();
    ParticleReadInstanceIDScope(const ParticleReadInstanceIDScope&) = delete;
    ParticleReadInstanceIDScope& operator=(const ParticleReadInstanceIDScope&) = delete;

private:
    int32_t m_Previous;
};

// Curve and gradient modes are 0 to 3; anything else reads as 0 with a
// warning naming `what` and the object being read.
int16_t ValidatedMinMaxState(int16_t state, const char* what);
