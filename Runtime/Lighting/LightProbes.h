#pragma once

#include <cstdint>

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"

// The least of the scene's baked light probes that the lightmap settings
// forward to: the probe and tetrahedron counts, interpolation at a position
// and the lookup of one probe. The probe data itself (positions, the
// tetrahedralisation and the coefficients) comes with the light-probe code;
// until then a set has no probes and every lookup answers zero coefficients.
class LightProbes : public NamedObject
{
public:
    static constexpr int kClassID = 258;
    static constexpr int kCoefficientCount = 27;

    LightProbes(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}
    ~LightProbes() override = default;
    int GetClassID() const override { return kClassID; }

    virtual uint32_t GetTetrahedronCount() const { return 0; }
    virtual uint32_t GetProbePositionCount() const { return 0; }
    // Clears the coefficients; with tetrahedra and probes, searches the
    // tetrahedron holding the position from the hint and writes the
    // coefficients interpolated there, scaled.
    virtual void GetInterpolatedLightProbe(const Vector3f& position, int32_t& tetrahedronHint, float weights[4],
                                           float& extra, float coefficients[kCoefficientCount], float scale) const;
    // The probe's coefficients, scaled; zero for an index out of range.
    virtual bool GetBakedLightProbe(uint32_t probeIndex, float coefficients[kCoefficientCount], float scale) const;
};
