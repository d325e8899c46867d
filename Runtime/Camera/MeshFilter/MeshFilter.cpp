/*
 * Keeps a game object's mesh renderer on the mesh that the filter names. SetSharedMeshInstance
 * stores an ID and pushes it at once, while loading and the component-added message go through
 * AssignMeshToRenderer, which pushes only a differing ID. The renderer is looked up for each push
 * and never stored, so it may come and go freely.
 */
#include "Runtime/Camera/MeshFilter/MeshFilter.h"

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
struct MeshFilterClassRegistration
{
    MeshFilterClassRegistration()
    {
        InstallPlayerClassCallbacks(MeshFilter::kClassID, &MeshFilter::RegisterClass,
                                    &MeshFilter::InitializeClass, nullptr, nullptr);
    }
} s_MeshFilterClassRegistration;

// Null when the filter has no game object or no such renderer is on it; callers have to test for
// both.
MeshRenderer* FindRenderer(const MeshFilter& filter)
{
    GameObject* gameObject = filter.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    // Exact class: components derived from the mesh renderer keep their own mesh.
    return static_cast<MeshRenderer*>(gameObject->FindComponentByExactClassID(MeshRenderer::kClassID));
}

// Does not look at which component was added: AssignMeshToRenderer does nothing without a renderer
// or when the IDs already agree.
void HandleDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}
} // namespace

void MeshFilter::RegisterClass()
{
    // The base comes first because the registration below refers to it by class ID.
    RegisterBaseClassIfNeeded(Component::kClassID);
    RegisterObjectClass(kClassID, Component::kClassID, "MeshFilter", sizeof(MeshFilter),
                        &ProduceObjectOfClass<MeshFilter>, false);
}

void MeshFilter::InitializeClass()
{
    // The stored name "m_LodMesh" is read into "m_Mesh" by the converting
    // reader's rename table.
    RegisterMessageHandler(kClassID, kOnDidAddComponent, &HandleDidAddComponent,
                           kOnDidAddComponent.parameterKind);
}

template <class TransferFunction> void MeshFilter::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", kShowInInspectorFlag);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(MeshFilter)

void MeshFilter::AwakeAfterLoad(int awakeMode)
{
    Component::AwakeAfterLoad(awakeMode);
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMeshInstance(int32_t meshInstanceID)
{
    // Stored before the lookup, so the mesh is kept even without a renderer; one added later
    // receives it through AssignMeshToRenderer.
    m_Mesh = PPtr<Mesh>(meshInstanceID);
    if (MeshRenderer* renderer = FindRenderer(*this))
        renderer->SetSharedMesh(meshInstanceID);
}

void MeshFilter::SetSharedMesh(Mesh* mesh)
{
    SetSharedMeshInstance(mesh != nullptr ? mesh->GetInstanceID() : 0);
}

Mesh* MeshFilter::GetMesh() const
{
    return m_Mesh.GetInstanceID() != 0 ? static_cast<Mesh*>(m_Mesh) : nullptr;
}

void MeshFilter::AssignMeshToRenderer()
{
    MeshRenderer* renderer = FindRenderer(*this);
    // Compares instance IDs, so the filter's mesh need not be resolved. A filter with ID 0 also
    // counts as a difference and clears the mesh of a renderer that holds one.
    if (renderer != nullptr && renderer->GetSharedMesh() != m_Mesh.GetInstanceID())
        renderer->SetSharedMesh(m_Mesh.GetInstanceID());
}
