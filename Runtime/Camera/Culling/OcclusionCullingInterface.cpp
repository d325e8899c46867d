/*
 * Keeps one unowned pointer to the occlusion service, null until SetOcclusionCullingInterface
 * stores one.
 */
#include "Runtime/Camera/Culling/OcclusionCullingInterface.h"

namespace
{
IOcclusionCulling* s_OcclusionCulling = nullptr;
}

IOcclusionCulling* GetOcclusionCullingInterface()
{
    return s_OcclusionCulling;
}

void SetOcclusionCullingInterface(IOcclusionCulling* culling)
{
    s_OcclusionCulling = culling;
}
