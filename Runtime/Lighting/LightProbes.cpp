#include "Runtime/Lighting/LightProbes.h"

void LightProbes::GetInterpolatedLightProbe(const Vector3f& /*position*/, int32_t& /*tetrahedronHint*/,
                                            float weights[4], float& extra, float coefficients[kCoefficientCount],
                                            float /*scale*/) const
{
    for (int i = 0; i < kCoefficientCount; ++i)
        coefficients[i] = 0.0f;
    for (int i = 0; i < 4; ++i)
        weights[i] = 0.0f;
    extra = 0.0f;
}

bool LightProbes::GetBakedLightProbe(uint32_t /*probeIndex*/, float coefficients[kCoefficientCount],
                                     float /*scale*/) const
{
    for (int i = 0; i < kCoefficientCount; ++i)
        coefficients[i] = 0.0f;
    return true;
}
