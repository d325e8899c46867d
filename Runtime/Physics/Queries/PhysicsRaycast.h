#pragma once

#include "Runtime/Objects/Modules/ModuleInterfaces.h"

// The 3D ray queries as the module interface other subsystems reach through
// GetIRaycast; published while the physics world runs.
class PhysicsRaycast : public IRaycast
{
public:
    int RaycastSegments(const RaycastSegment* segments, size_t segmentCount, RaycastSegmentHit* hits,
                        int layerMask, bool includeDynamic, int maxCandidates, int triggerMode,
                        bool acceptAny) override;
    bool Raycast(const Ray& ray, int layerMask, int triggerMode, RaycastHit& hit, float maxDistance) override;
    void RaycastAll(const Ray& ray, int layerMask, int triggerMode, dynamic_array<RaycastHit>& hits,
                    float maxDistance) override;
    Object* GetHitGameObject(const RaycastHit& hit) override;
};
