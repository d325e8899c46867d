// Skinned renderers driven by cloth: their CPU-skinned vertices go to the
// physics module's cloth, and after the cloth step the CPU output goes into
// the renderer's vertex buffer. Main thread.
#include "Runtime/Camera/SkinnedMeshRenderer.h"

#include <cmath>
#include <cstring>

#include "Runtime/Camera/SkinningJobData.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshClothHooks.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
// The downcast is unchecked, so a hook must be called with a component that really is a skinned
// mesh renderer.
SkinnedMeshRenderer& AsRenderer(Component& renderer)
{
    return static_cast<SkinnedMeshRenderer&>(renderer);
}

// Runs the whole cloth phase before it returns: the renderers are skinned on the CPU and handed to
// their cloth. The list comes back with the renderers that could be prepared; those whose
// preparation gave no record are missing from it.
void PrepareClothSkinning(dynamic_array<Component*>& out)
{
    dynamic_array<SkinnedMeshRenderer*> renderers(kMemTempAlloc);
    UpdateAllSkinnedMeshes(true, &renderers);
    out.resize_uninitialized(renderers.size());
    for (size_t i = 0; i < renderers.size(); ++i)
        out[i] = renderers[i];
}

// Expects the list PrepareClothSkinning filled, since the elements are cast back to skinned mesh
// renderers without a check.
void ReleaseClothSkinning(const dynamic_array<Component*>& list)
{
    dynamic_array<SkinnedMeshRenderer*> renderers(kMemTempAlloc);
    renderers.resize_uninitialized(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        renderers[i] = static_cast<SkinnedMeshRenderer*>(list[i]);
    UploadClothSkinnedVertices(renderers);
}

// The physics cloth support reaches the renderer through these.
struct ClothHookInstaller
{
    ClothHookInstaller()
    {
        SkinnedMeshClothHooks& hooks = GetSkinnedMeshClothHooks();
        hooks.getMesh = [](Component& renderer) { return AsRenderer(renderer).GetMesh(); };
        hooks.getRoot = [](Component& renderer) { return AsRenderer(renderer).GetRootBoneTransform(); };
        hooks.setCloth = [](Component& renderer, void* cloth) { AsRenderer(renderer).SetCloth(cloth); };
        hooks.prepareClothSkinning = &PrepareClothSkinning;
        hooks.releaseClothSkinning = &ReleaseClothSkinning;
    }
} s_ClothHookInstaller;
} // namespace

// Must run after the job that writes outputVertices has finished and before the record is
// destroyed; UpdateAllSkinnedMeshes waits on the job's fence first. The vertices are interleaved,
// so with a normal offset of 12 and a stride of 40 the normal of vertex 2 lies at byte 92.
void SkinnedMeshRenderer::HandToCloth(SkinningJobData* job)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || m_Cloth == nullptr || job->outputVertices == nullptr)
        return;
    // The cloth takes the skinned vertices and writes its simulated ones back.
    uint8_t* vertices = static_cast<uint8_t*>(job->outputVertices);
    physics->UpdateClothFromSkin(m_Cloth, vertices, job->hasNormals ? vertices + job->normalOffset : nullptr,
                                 job->hasTangents ? vertices + job->tangentOffset : nullptr,
                                 job->outputStride, true);
}

void UploadClothSkinnedVertices(const dynamic_array<SkinnedMeshRenderer*>& renderers)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const ClothBoundsFunction clothBounds = GetClothBoundsFunction();
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        dynamic_array<uint8_t>& output = renderer->GetCpuOutput();
        VertexBuffer* buffer = renderer->GetOutputVertexBuffer();
        if (output.empty() || buffer == nullptr)
            continue;
        void* target = device.BeginBufferWrite(buffer, 0, output.size());
        if (target != nullptr)
            std::memcpy(target, output.data(), output.size());
        // The write is closed even when no memory was obtained, then with a size of 0 because
        // nothing was copied.
        device.EndBufferWrite(buffer, target != nullptr ? output.size() : 0);

        Vector3f center;
        Vector3f extents;
        // The vertices are uploaded by now; without cloth bounds just the box update is skipped
        // and the renderer keeps its previous one.
        if (clothBounds == nullptr || renderer->GetCloth() == nullptr ||
            !clothBounds(renderer->GetCloth(), center, extents))
            continue;
        // The cloth's world box in the root bone's space.
        Transform* root = renderer->GetRootBoneTransform();
        const Matrix4x4f toLocal = root != nullptr ? root->GetWorldToLocalMatrix() : Matrix4x4f::identity;
        const Vector3f localCenter = toLocal.MultiplyPoint3(center);
        float localExtents[3] = {0, 0, 0};
        // Absolute values give the axis-aligned box around the rotated one. For a quarter turn
        // about z, extents (1, 2, 3) become (2, 1, 3); with signed entries one of them would come
        // out negative.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                localExtents[row] += std::fabs(toLocal.Get(row, column)) * extents[column];
        renderer->SetWorldBounds(localCenter, Vector3f(localExtents[0], localExtents[1], localExtents[2]));
        // Comes after the new centre and extents are stored, so that the update can work from
        // them.
        renderer->UpdateLocalAABB();
    }
}
