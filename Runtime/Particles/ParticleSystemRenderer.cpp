/*
 * Connects a particle system to the renderer scene: it registers the class, transfers its
 * settings, turns up to four meshes into checked triangle lists, and supplies bounds and render
 * nodes. The system on the same game object is looked up when needed and not held. After loading,
 * CacheMeshes fills the mesh slots, and a mesh's delete message empties them through
 * OnMeshDeleted. ComputeBounds gathers the box of a system and its children without renderers;
 * SetLocalBounds stores a box, which UpdateTransformInfo carries into world space. RenderImmediate
 * needs a current camera and has the geometry prepared before it draws.
 */
#include "Runtime/Particles/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/Geometry/TriangleStrips.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/DrawItem.h"
#include "Runtime/Foundation/Callbacks/GlobalCallbacks.h"
#include "Runtime/Particles/ParticleGeometry.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{

// The constructor of the static object below runs during static initialization, so it just hands
// over function pointers; the class itself is registered when RegisterClass is called.
struct ParticleSystemRendererClassRegistration
{
    ParticleSystemRendererClassRegistration()
    {
        InstallPlayerClassCallbacks(ParticleSystemRenderer::kClassID, &ParticleSystemRenderer::RegisterClass,
                                    &ParticleSystemRenderer::InitializeClass, nullptr, nullptr);
    }
} s_ParticleSystemRendererClassRegistration;

// Gives null both without a game object and without a system on it, so callers must test the
// result. The cast relies on the lookup by exact class ID.
ParticleSystem* SystemOf(const ParticleSystemRenderer& renderer)
{
    GameObject* gameObject = renderer.GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return static_cast<ParticleSystem*>(gameObject->FindComponentByExactClassID(ParticleSystem::kClassID));
}

// The message carries the mesh's address as an integer. OnMeshDeleted compares that pointer and
// does not read through it.
void HandleMeshDeleted(Object* receiver, int32_t, MessageData& data)
{
    static_cast<ParticleSystemRenderer*>(receiver)->OnMeshDeleted(reinterpret_cast<const Mesh*>(data.value));
}

// The box [boxMin, boxMax] carried by an affine matrix: centre moved, extent
// through the absolute 3x3 part.
void TransformBox(const Matrix4x4f& matrix, Vector3f& boxMin, Vector3f& boxMax)
{
    const Vector3f centre = matrix.MultiplyPoint3((boxMin + boxMax) * 0.5f);
    const Vector3f extent = (boxMax - boxMin) * 0.5f;
    // Centre and extent are taken before the box is overwritten, as the parameters are both input
    // and output. The absolute values keep the reach from going negative, which would swap minimum
    // and maximum: a quarter turn about z takes extent (2, 1, 0) to reach (1, 2, 0).
    Vector3f reach(0.0f, 0.0f, 0.0f);
    for (int row = 0; row < 3; ++row)
        reach[row] = std::fabs(matrix.Get(row, 0)) * extent.x + std::fabs(matrix.Get(row, 1)) * extent.y +
                     std::fabs(matrix.Get(row, 2)) * extent.z;
    boxMin = centre - reach;
    boxMax = centre + reach;
}
} // namespace

ParticleSystemRenderer::ParticleSystemRenderer(MemoryLabel label, CreationMode mode)
    : Renderer(label, mode, kRendererType)
{
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        // The slots are raw pointers with no initial value, so they are nulled before CacheMeshes
        // or OnMeshDeleted can read them. Each node carries this renderer as its data.
        m_CachedMeshes[i] = nullptr;
        m_MeshUserNodes[i].SetData(this);
    }
    SetDefaults();
    // Out of the renderer scene until its game object has a particle system.
    RefreshSceneMembership(false);
}

ParticleSystemRenderer::~ParticleSystemRenderer()
{
    ReleaseMeshBatches(m_MeshBatches);
}

// Shared by the constructor and Reset. It clears the mesh references but not the cached slots or
// their triangle lists, which CacheMeshes rebuilds.
void ParticleSystemRenderer::SetDefaults()
{
    m_RenderMode = RenderModeFacing;
    m_SortMode = 0;
    m_MinParticleSize = 0.0f;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    m_RenderAlignment = 0;
    m_Pivot = Vector3f(0.0f, 0.0f, 0.0f);
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh = PPtr<Mesh>();
    m_MaxMeshExtent = 0.0f;
    m_LocalBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

void ParticleSystemRenderer::RegisterClass()
{
    RegisterBaseClassIfNeeded(Renderer::kClassID);
    RegisterObjectClass(kClassID, Renderer::kClassID, "ParticleSystemRenderer",
                        sizeof(ParticleSystemRenderer), &ProduceObjectOfClass<ParticleSystemRenderer>, false);
}

template <class TransferFunction> void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    static const char* const kMeshNames[kMaxMeshes] = {"m_Mesh", "m_Mesh1", "m_Mesh2", "m_Mesh3"};
    Renderer::Transfer(transfer);
    // A remap pass deals with object references, so plain values are skipped for it. The mesh
    // references stay outside this condition because both kinds of pass need them.
    if constexpr (!std::is_same_v<TransferFunction, PPtrRemap>)
    {
        transfer.Transfer(m_RenderMode, "m_RenderMode");
        transfer.Transfer(m_SortMode, "m_SortMode");
        transfer.Transfer(m_MinParticleSize, "m_MinParticleSize");
        transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
        transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
        transfer.Transfer(m_VelocityScale, "m_VelocityScale");
        transfer.Transfer(m_LengthScale, "m_LengthScale");
        transfer.Transfer(m_SortingFudge, "m_SortingFudge");
        transfer.Transfer(m_NormalDirection, "m_NormalDirection");
        transfer.Transfer(m_RenderAlignment, "m_RenderAlignment");
        transfer.Transfer(m_Pivot, "m_Pivot", kVectorFieldFlag);
    }
    for (int i = 0; i < kMaxMeshes; ++i)
        transfer.Transfer(m_Meshes[i], kMeshNames[i]);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(ParticleSystemRenderer)

void ParticleSystemRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, &HandleMeshDeleted,
                           kOnDidModifyMeshDelete.parameterKind);
}

void ParticleSystemRenderer::AwakeAfterLoad(int awakeMode)
{
    // The base step comes first; the meshes are cached once the transferred references are in
    // place.
    Renderer::AwakeAfterLoad(awakeMode);
    CacheMeshes();
}

// Works in two passes: every slot is emptied, then the usable meshes are packed from slot 0. With
// references {null, A, B, C}, where B has two submeshes, A lands in slot 0 and C in slot 1. Slot
// numbers therefore need not match the indices of m_Meshes.
void ParticleSystemRenderer::CacheMeshes()
{
    m_MaxMeshExtent = 0.0f;
    for (int j = 0; j < kMaxMeshes; ++j)
    {
        // Nodes leave their old lists before any is linked again, since a slot may now get a
        // different mesh.
        m_MeshUserNodes[j].RemoveFromList();
        m_CachedMeshes[j] = nullptr;
        m_MeshTriangles[j].clear();
    }
    int k = 0;
    for (int j = 0; j < kMaxMeshes; ++j)
    {
        Mesh* mesh = m_Meshes[j];
        if (mesh == nullptr || mesh->GetSubMeshCount() != 1)
            continue;
        const SubMesh& subMesh = mesh->GetSubMesh(0);
        const uint16_t* indices = mesh->GetSubMeshIndices16(0);
        // Without 16-bit indices the count is 0 and the list stays empty, yet the mesh still takes
        // a slot. The same holds for a topology other than triangles or strips. For a plain list,
        // 8 indices keep the first 6.
        const int count = indices != nullptr ? static_cast<int>(subMesh.indexCount) : 0;
        dynamic_array<uint16_t>& triangles = m_MeshTriangles[k];
        // A list's indices past its last whole triangle are dropped.
        if (subMesh.topology == kPrimitiveTriangles)
            triangles.assign(indices, indices + (count - count % 3));
        else if (subMesh.topology == kPrimitiveTriangleStrip && count > 0)
        {
            // The list is sized first because the conversion writes through a bare pointer and is
            // given no capacity.
            triangles.resize_uninitialized(3 * static_cast<size_t>(CountStripTriangles(indices, count)));
            ConvertStripToTriangleList(indices, count, triangles.data());
        }
        // Each particle's indices are drawn relative to its own copy of the
        // vertices: an index past them would reach another particle's, or
        // past the buffer.
        const uint32_t vertexCount = mesh->GetVertexCount();
        if (!std::all_of(triangles.begin(), triangles.end(),
                         [vertexCount](uint16_t index) { return index < vertexCount; }))
        {
            // k does not advance here, so the next mesh reuses this list and must find it empty: a
            // mesh that writes no triangles would otherwise inherit these. One bad index rejects
            // the whole mesh; with 24 vertices, index 24 is already too high.
            triangles.clear();
            continue;
        }
        // A mesh used in several slots is listened to through its first slot alone. For {A, A}
        // just node 0 is linked, which is enough because OnMeshDeleted searches every slot.
        bool listening = false;
        for (int earlier = 0; earlier < k; ++earlier)
            listening |= m_CachedMeshes[earlier] == mesh;
        if (!listening)
            mesh->AddObjectUser(m_MeshUserNodes[k]);
        m_CachedMeshes[k] = mesh;
        // The length of the half-size vector, so extent (3, 4, 0) counts as 5. The largest one
        // over the accepted meshes is kept.
        m_MaxMeshExtent = std::fmax(m_MaxMeshExtent, Magnitude(mesh->GetBounds().GetExtent()));
        ++k;
    }
}

// Leaves holes instead of repacking: deleting A from {A, B, A} gives {null, B, null}. Readers of
// GetCachedMesh must therefore test for null. Triangle lists and the largest extent stay as they
// were until the next CacheMeshes.
void ParticleSystemRenderer::OnMeshDeleted(const Mesh* mesh)
{
    for (int i = 0; i < kMaxMeshes; ++i)
    {
        if (m_CachedMeshes[i] != nullptr && m_CachedMeshes[i] == mesh)
        {
            m_CachedMeshes[i] = nullptr;
            m_MeshUserNodes[i].RemoveFromList();
        }
    }
}

void ParticleSystemRenderer::ComputeBounds(const ParticleSystem& system, Vector3f& boxMin, Vector3f& boxMax,
                                           bool first) const
{
    // A child with its own renderer ends the walk on its branch, so the systems below it are not
    // merged here either.
    if (!first && system.GetRenderer() != nullptr)
        return;
    const ParticlePlaybackState& state = system.GetState();
    Vector3f lo = state.m_BoundsMin;
    Vector3f hi = state.m_BoundsMax;
    // A box outside this renderer's space (world-space particles, or a
    // child's own simulation space) is carried into it: position and
    // rotation of this renderer's reference transform, without scale.
    const bool worldSpace = !system.GetSettings().moveWithTransform;
    if (worldSpace || !first)
    {
        const Transform* reference = GetGameObjectPtr() != nullptr ? &GetProbeAnchorTransform() : nullptr;
        Matrix4x4f toReference =
            reference != nullptr ? reference->GetWorldToLocalMatrixNoScale() : Matrix4x4f();
        // A child simulating in its own space needs both steps, its local space to world and then
        // world to the reference. A world-space box needs just the second, and the first system's
        // own local box needs neither.
        if (!worldSpace)
            toReference *= system.GetLocalToWorldMatrix();
        TransformBox(toReference, lo, hi);
    }
    // The first call overwrites the outputs, so the caller need not initialise them. Recursive
    // calls merge and rely on a box already being there.
    if (first)
    {
        boxMin = lo;
        boxMax = hi;
    }
    else
    {
        boxMin = Vector3f(std::fmin(boxMin.x, lo.x), std::fmin(boxMin.y, lo.y), std::fmin(boxMin.z, lo.z));
        boxMax = Vector3f(std::fmax(boxMax.x, hi.x), std::fmax(boxMax.y, hi.y), std::fmax(boxMax.z, hi.z));
    }
    const GameObject* gameObject = system.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        const GameObject* child = transform->GetChild(i).GetGameObjectPtr();
        if (child == nullptr)
            continue;
        // The walk goes on only through children that have a system; a child without one hides any
        // systems further down.
        if (const Component* found = child->FindComponentByExactClassID(ParticleSystem::kClassID))
            ComputeBounds(*static_cast<const ParticleSystem*>(found), boxMin, boxMax, false);
    }
}

// Follows the same branch rules as ComputeBounds, so the systems given axes are those whose boxes
// are merged. Storages that already hold axes are left alone.
void ParticleSystemRenderer::EnsureRotationAxes(ParticleSystem& system, bool top)
{
    if (!top && system.GetRenderer() != nullptr)
        return;
    for (ParticleArrays* particles : {&system.GetParticles(), &system.GetSideParticles()})
        if (!particles->m_UsesAxisOfRotation)
            particles->EnableAxisOfRotation();
    const GameObject* gameObject = system.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return;
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
    {
        GameObject* child = transform->GetChild(i).GetGameObjectPtr();
        if (child == nullptr)
            continue;
        if (Component* found = child->FindComponentByExactClassID(ParticleSystem::kClassID))
            EnsureRotationAxes(*static_cast<ParticleSystem*>(found), false);
    }
}

void ParticleSystemRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    // The minimum is settled first because the maximum is then checked against it: -1 and -0.5
    // become 0 and 0, while 0.5 and 0.2 become 0.5 and 0.5. The comparisons are written so that
    // NaN fails them: a NaN minimum or normal direction becomes 0, and a NaN maximum becomes the
    // minimum.
    m_MinParticleSize = m_MinParticleSize > 0.0f ? m_MinParticleSize : 0.0f;
    if (!(m_MaxParticleSize > m_MinParticleSize))
        m_MaxParticleSize = m_MinParticleSize;
    m_NormalDirection =
        m_NormalDirection >= 0.0f ? (m_NormalDirection <= 1.0f ? m_NormalDirection : 1.0f) : 0.0f;
}

void ParticleSystemRenderer::Reset()
{
    Renderer::Reset();
    SetDefaults();
}

void ParticleSystemRenderer::OnBecameVisible()
{
    Renderer::OnBecameVisible();
    if (ParticleSystem* system = SystemOf(*this))
        system->RendererBecameVisible();
}

void ParticleSystemRenderer::OnBecameInvisible()
{
    Renderer::OnBecameInvisible();
    if (ParticleSystem* system = SystemOf(*this))
        system->RendererBecameInvisible();
}

void ParticleSystemRenderer::Render(int, const VertexChannelBindings& pass)
{
    RenderImmediate(pass);
}

// Does nothing without a current camera, because the prepare callbacks take one by reference.
void ParticleSystemRenderer::RenderImmediate(const VertexChannelBindings& pass)
{
    CameraRenderRegistry* registry = GetCameraRenderRegistryPtr();
    Camera* camera = registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    if (camera == nullptr)
        return;
    BaseRenderer* self[1] = {this};
    const GlobalCallbacks::RendererTypeList& prepare = GetGlobalCallbacks().rendererType[kRendererType];
    // These callbacks take an array of renderers, so this one is passed as an array of one. They
    // must run before DrawNodes, which draws the geometry they build.
    for (size_t i = 0; i < prepare.size(); ++i)
        prepare[i](self, 1, *camera);
    RenderNodeQueue queue(kMemTempAlloc);
    DrawItem item;
    item.nodeIndex = AddAsRenderNode(queue, 0, 0, 0);
    // The run points at a local item, which is valid because DrawNodes is called before this
    // function returns.
    DrawRun run;
    run.items = &item;
    run.count = 1;
    DrawNodes(queue, run, pass);
    queue.Clear();
}

int ParticleSystemRenderer::AddAsRenderNode(RenderNodeQueue& queue, int32_t sourceListIndex,
                                            int32_t sourceIndex, int32_t replacementTagID)
{
    const int index = Renderer::AddAsRenderNode(queue, sourceListIndex, sourceIndex, replacementTagID);
    // A negative index means the base added no node, so there is no entry to set the callback on.
    if (index >= 0)
        queue.nodes[static_cast<size_t>(index)].renderMultipleCallback = &DrawNodes;
    return index;
}

void ParticleSystemRenderer::UpdateSceneMembership()
{
    if (SystemOf(*this) != nullptr)
    {
        RefreshSceneMembership(true);
        MarkSceneNodeDirty();
    }
    else
    {
        // Without a system there is nothing to draw: the renderer leaves the
        // scene (and stays out) rather than keeping the last system's box.
        RefreshSceneMembership(false);
        SetBoundsDirty(false);
    }
    // Runs in both cases, after membership has been decided above.
    Renderer::UpdateSceneMembership();
}

void ParticleSystemRenderer::UpdateTransformInfo()
{
    Renderer::UpdateTransformInfo();
    // Written after the Renderer step so that this box is the one that remains. Without a game
    // object the base result is kept.
    if (GetGameObjectPtr() != nullptr)
        m_TransformInfo.worldAABB = GetWorldBounds();
}

AABB ParticleSystemRenderer::GetWorldBounds() const
{
    // With no game object there is no transform to apply, so the local box is returned unchanged.
    if (GetGameObjectPtr() == nullptr)
        return m_LocalBounds;
    const Transform& transform = GetProbeAnchorTransform();
    AABB world;
    // Scale is left out: a box centred at (1, 0, 0) under an unrotated transform at (10, 0, 0) is
    // centred at (11, 0, 0), whatever the transform's scale.
    TransformAABBByTR(m_LocalBounds, transform.GetPosition(), transform.GetRotation(), world);
    return world;
}

void ParticleSystemRenderer::SetLocalBounds(const AABB& bounds)
{
    // Both copies of the local box change together. The world box is not recomputed here, just
    // marked as out of date.
    m_LocalBounds = bounds;
    m_TransformInfo.localAABB = bounds;
    MarkBoundsDirty();
}
