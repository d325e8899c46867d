/*
 * Draws a mesh through immediate calls. Create takes a pool block, stores the mesh's bounds, links
 * the renderer to the mesh and hands it to a camera's list or the scene's. After that the render
 * loop calls Render, while the mesh reports edits and deletion through the geometry callbacks. The
 * mesh pointer turns null when the mesh goes, and the list pointer lets new bounds reach the
 * owning list.
 */
#include "Runtime/Camera/MeshIntermediateRenderer.h"

#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImmediateMeshDrawing.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Foundation/Containers/MemoryPool.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/GpuPrograms/VertexChannelBindings.h"
#include "Runtime/Meshes/Mesh/Mesh.h"

namespace
{
MemoryPool* s_MeshRendererPool = nullptr;

// Meshes reach the renderers listed on them through this hook.
struct MeshGeometryUsersHook
{
    MeshGeometryUsersHook() { GetMeshIntermediateRendererHooks().notifyGeometryUsers = &NotifyGeometryUsers; }
} s_MeshGeometryUsersHook;
} // namespace

static_assert(sizeof(MeshIntermediateRenderer) <= kMeshIntermediateRendererBlockSize,
              "a mesh intermediate renderer fills one pool block");
// The bubbles are 16-byte aligned and the blocks follow each other at the
// block size, so every block is aligned to 8.
static_assert(kMeshIntermediateRendererBlockSize % alignof(MeshIntermediateRenderer) == 0,
              "every pool block is aligned for a mesh intermediate renderer");

void InitializeMeshIntermediateRendererPool()
{
    if (s_MeshRendererPool != nullptr)
        return;
    void* memory = MemoryManagerAllocate(sizeof(MemoryPool), alignof(MemoryPool), kMemPoolAlloc,
                                         kAllocateOptionNone, __FILE__, __LINE__);
    s_MeshRendererPool =
        new (memory) MemoryPool(false, "MeshIntermediateRenderer", kMeshIntermediateRendererBlockSize,
                                kMeshIntermediateRendererBlockSize * 64, kMemPoolAlloc, 16);
    // The process-wide pool list frees it at shutdown, after every list that
    // could still hold one of its renderers.
    RegisterMemoryPool(s_MeshRendererPool);
}

// Being noexcept makes the new expression test the pointer: when the pool returns null, no
// constructor runs and Create sees the null.
void* MeshIntermediateRenderer::operator new(size_t size) noexcept
{
    InitializeMeshIntermediateRendererPool();
    return s_MeshRendererPool->Allocate(size);
}

void MeshIntermediateRenderer::operator delete(void* block)
{
    if (s_MeshRendererPool != nullptr)
        s_MeshRendererPool->Deallocate(block);
}

MeshIntermediateRenderer* MeshIntermediateRenderer::Create(const Matrix4x4f& worldMatrix, Mesh* mesh,
                                                           PPtr<Material> material, int layer,
                                                           uint8_t castShadows, bool receiveShadows,
                                                           int subMeshIndex, Camera* camera)
{
    if (mesh == nullptr)
        return nullptr;
    MeshIntermediateRenderer* renderer = new MeshIntermediateRenderer();
    if (renderer == nullptr)
        return nullptr;
    renderer->m_Mesh = mesh;
    renderer->m_SubMeshIndex = subMeshIndex;
    renderer->Initialize(worldMatrix, mesh->GetBounds(), material, layer, castShadows, receiveShadows);
    // Without this link the renderer would hear neither of changed bounds nor of the mesh's
    // deletion, and m_Mesh would be left dangling.
    mesh->AddIntermediateRenderer(renderer->GetGeometryNode());
    IntermediateRendererList& list = camera != nullptr ? camera->GetIntermediateRenderers()
                                                       : GetRendererScene().GetIntermediateRenderers();
    renderer->m_List = &list;
    list.Add(renderer);
    return renderer;
}

void MeshIntermediateRenderer::Render(int subsetIndex)
{
    static const VertexChannelBindings kNoChannels{};
    Render(subsetIndex, kNoChannels);
}

// The subset argument is ignored because Create fixed the choice: with m_SubMeshIndex 2 just
// sub-mesh 2 is drawn, with -1 a mesh of three draws 0, 1 and 2.
void MeshIntermediateRenderer::Render(int /*subsetIndex*/, const VertexChannelBindings& pass)
{
    if (m_Mesh == nullptr)
        return;
    // The render loop has set the world matrix from the node.
    if (m_SubMeshIndex >= 0)
    {
        DrawMeshSubset(pass, *m_Mesh, m_SubMeshIndex, nullptr);
        return;
    }
    for (int i = 0; i < m_Mesh->GetSubMeshCount(); ++i)
        DrawMeshSubset(pass, *m_Mesh, i, nullptr);
}

void MeshIntermediateRenderer::OnGeometryChanged()
{
    if (m_Mesh != nullptr)
        UpdateBoundsFromMesh();
}

void MeshIntermediateRenderer::OnGeometryDeleted()
{
    // The renderer stays in its list, which still owns it; Render and OnGeometryChanged both test
    // for this null.
    m_Mesh = nullptr;
}

// Dereferences m_Mesh unchecked, so the caller tests it first. The local box is refreshed before
// the world box that is computed from it.
void MeshIntermediateRenderer::UpdateBoundsFromMesh()
{
    m_TransformInfo.localAABB = m_Mesh->GetBounds();
    TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
    if (m_List == nullptr)
        return;
    // Bounds change seldom while a frame's draws are listed: the entry is
    // looked up, not kept.
    for (size_t i = m_List->size(); i-- > 0;)
    {
        // Entry i of nodes and entry i of bounds belong to the same renderer. The scan runs from
        // the end: three entries are visited as 2, 1, 0, and an empty list is not entered.
        if (m_List->nodes[i].renderer == this)
        {
            m_List->bounds[i] = m_TransformInfo.worldAABB;
            return;
        }
    }
}
