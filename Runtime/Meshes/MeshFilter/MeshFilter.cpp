/*
 * Keeps the mesh instance ID and passes it to the mesh renderer on the same game object. The
 * setters pass it on at every call, while AssignMeshToRenderer first compares IDs and leaves a
 * matching renderer alone.
 */
#include "Runtime/Meshes/MeshFilter/MeshFilter.h"

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"

namespace
{
MeshRenderer* FindRenderer(const MeshFilter& filter)
{
    // A filter without a game object has no renderer, so the setters then only store the ID.
    GameObject* gameObject = filter.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    // Exact class: components derived from the mesh renderer keep their own mesh.
    return static_cast<MeshRenderer*>(gameObject->FindComponentByExactClassID(MeshRenderer::kClassID));
}
} // namespace

void MeshFilter::SetSharedMeshInstance(int32_t meshInstanceID)
{
    m_Mesh = meshInstanceID;
    if (MeshRenderer* renderer = FindRenderer(*this))
        renderer->SetSharedMesh(meshInstanceID);
}

void MeshFilter::SetSharedMesh(Mesh* mesh) { SetSharedMeshInstance(mesh != nullptr ? mesh->GetInstanceID() : 0); }

void MeshFilter::AssignMeshToRenderer()
{
    MeshRenderer* renderer = FindRenderer(*this);
    if (renderer != nullptr && renderer->GetSharedMesh() != m_Mesh)
        renderer->SetSharedMesh(m_Mesh);
}
