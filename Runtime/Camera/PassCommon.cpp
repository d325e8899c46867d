/*
 * Helpers shared by render passes: view-space depth, comparing LOD fades, adding renderers to a
 * node queue once, and handing a finished pass to the device. The node map belongs to one queue,
 * since it stores that queue's indices.
 */
#include "Runtime/Camera/PassCommon.h"

#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DrawItem.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"

Matrix4x4f GetPassWorldToCamera()
{
    if (Camera* camera = GetCameraRenderRegistry().GetCurrentCamera())
        return camera->GetWorldToCameraMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    return identity;
}

// Computes just the z row of the transform: an identity matrix returns the centre's own z.
float GetPassViewZ(const Matrix4x4f& m, const AABB& bounds)
{
    const Vector3f& c = bounds.GetCenter();
    return m.Get(2, 0) * c.x + m.Get(2, 1) * c.y + m.Get(2, 2) * c.z + m.Get(2, 3);
}

bool LODFadesDrawAlike(float a, float b)
{
    if (a == 0.0f || b == 0.0f)
        return a == b;
    if ((a < 0.0f) != (b < 0.0f))
        return false;
    if (a < 0.0f)
        return std::fabs(a - b) <= 1e-6f;
    // Positive fades match within sixteenths: 0.50 and 0.55 both give 8, while 0.57 gives 9.
    return std::floor(a * 16.0f) == std::floor(b * 16.0f);
}

int32_t AddPassRenderNode(RenderNodeQueue& queue, const VisibleNode& node, int32_t tagID,
                          std::map<BaseRenderer*, int32_t>& nodeMap)
{
    auto found = nodeMap.find(node.renderer);
    if (found != nodeMap.end())
        return found->second;
    const int32_t index = node.renderer->AddAsRenderNode(queue, -1, -1, tagID);
    if (index >= 0)
    {
        RenderNode& added = queue.nodes[static_cast<size_t>(index)];
        added.worldMatrix = node.transformInfo.worldMatrix;
        added.transformType = node.transformInfo.transformType;
    }
    // A negative index is remembered too, so a renderer that adds no node is not asked again.
    nodeMap.emplace(node.renderer, index);
    return index;
}

void SubmitPassToDevice(GfxDeviceAsyncCommand::Arg& pass, void (*execute)(void*), JobWaitHandle& sortFence)
{
    if (!IsGfxDevice())
    {
        // Without a device nothing will execute the pass, so it is released here.
        pass.Release(kMemTempJobAlloc);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.ExecuteAsync(execute, &pass, &sortFence);
    device.ReleaseAsyncCommandArg(&pass);
}
