/*
 * Keeps a renderer's node in the renderer scene in step with the component's state. A renderer
 * that should enter the scene is queued on a process-wide pending list, and
 * ProcessPendingSceneUpdates later walks that list so that UpdateSceneMembership can add or remove
 * the node and refill its bounds, layer, flag and LOD fields. Leaving is not delayed: disabling,
 * deactivating and destroying take the node out at once. Transform and bounds changes only set
 * dirty flags, which UpdateTransformInfo acts on. The remaining code maintains the material list
 * with its parallel subset list, the custom property sheet and the packed sorting key.
 */
#include "Runtime/Camera/Renderer.h"

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/RendererAnimationBinding.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Objects/BaseClasses/RendererBounds.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/BaseClasses/TagManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"

namespace
{
// The bit of a game object's supported messages that says one of its
// components hears "OnWillRenderObject".
constexpr int kWillRenderObjectMessageBit = 1 << 4;

// Normalises the mask to 0 or 1 for the node's byte: 0x30 contains bit 0x10 and gives 1, 0x2F does
// not and gives 0.
uint8_t WillRenderObjectFlag(int messageMask)
{
    return (messageMask & kWillRenderObjectMessageBit) != 0 ? 1 : 0;
}

// A function-local static is built on first use, so the list does not depend on the order of
// static initialisation.
List<Renderer>& PendingList()
{
    static List<Renderer> list;
    return list;
}

// Holds the renderers queued while a walk was running. They stay here until a call with
// includeDeferred set moves them back.
List<Renderer>& DeferredList()
{
    static List<Renderer> list;
    return list;
}

PPtr<GameObject> s_DefaultRenderObject;

// The cast relies on InitializeClass registering this handler under Renderer's class ID.
void HandleTransformChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<Renderer*>(receiver)->OnTransformChanged();
}

// Writes the layer straight into the node. A renderer outside the scene needs nothing here,
// because UpdateSceneNode copies the layer when it enters.
void HandleLayersChanged(Object* receiver, int32_t, MessageData&)
{
    Renderer& renderer = *static_cast<Renderer*>(receiver);
    RendererScene* scene = GetRendererScenePtr();
    if (renderer.IsInScene() && scene != nullptr)
        scene->GetNode(renderer.GetSceneHandle()).layer = renderer.GetLayer();
}

// Gives the player loop hook its parameterless signature and asks for the full update, the one
// that also retries deferred renderers.
void ProcessAllPendingSceneUpdates()
{
    ProcessPendingSceneUpdates(true);
}

// The constructor of the single static instance installs the class callbacks during static
// initialisation, so no explicit call is needed.
struct ClassInstaller
{
    ClassInstaller()
    {
        InstallPlayerClassCallbacks(Renderer::kClassID, &Renderer::RegisterClass, &Renderer::InitializeClass,
                                    nullptr, &Renderer::CleanupClass);
    }
} s_Installer;
} // namespace

// The pending link carries this pointer, which the walk in ProcessPendingSceneUpdates gets back
// through GetData.
Renderer::Renderer(MemoryLabel label, CreationMode mode, uint8_t rendererType)
    : Component(label, mode), BaseRenderer(rendererType), m_Materials(label), m_SubsetIndices(label),
      m_AnimatedProperties(label), m_PendingLink(this)
{
    m_ReflectionProbeUsage = 1;
    m_LightProbeUsage = 1;
}

Renderer::~Renderer()
{
    // The link is a member, so it has to leave whichever list holds it before its memory goes
    // away.
    m_PendingLink.RemoveFromList();
    SetCustomPropertiesSheet(nullptr);
}

void Renderer::RegisterClass()
{
    RegisterBaseClassIfNeeded(Component::kClassID);
    RegisterObjectClass(kClassID, Component::kClassID, "Renderer", sizeof(Renderer), nullptr, true);
}

void Renderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kOnLayersChanged, &HandleLayersChanged, kMessageParameterNone);
    InitializeRendererScene();
    InitializeCanvasBatchRendererPool();
    GetPlayerServiceHooks().updateRendererSceneMembership = &ProcessAllPendingSceneUpdates;
    RegisterAnimationBindings();
    SetRendererBoundsFunctions(&GameObjectBoundsOfFirstRenderer, &LocalBoundsOfFirstRenderer);
}

void Renderer::CleanupClass()
{
    SetRendererBoundsFunctions(nullptr, nullptr);
    CleanupAnimationBindings();
    // Cleared only while it still points here, so a hook installed by someone else stays in place.
    if (GetPlayerServiceHooks().updateRendererSceneMembership == &ProcessAllPendingSceneUpdates)
        GetPlayerServiceHooks().updateRendererSceneMembership = nullptr;
    if (GameObject* object = s_DefaultRenderObject)
        DestroyObjectImmediate(object, 0);
    s_DefaultRenderObject = PPtr<GameObject>();
    CleanupRendererScene();
}

void Renderer::RegisterAnimationBindings()
{
    RegisterRendererAnimationBindings();
}

void Renderer::CleanupAnimationBindings()
{
    CleanupRendererAnimationBindings();
}

// Object life

void Renderer::CleanupBeforeDestroy()
{
    // A renderer destroyed while still in the scene (never deactivated) must
    // not leave its pointer behind for culling.
    if (m_SceneHandle != -1)
    {
        // Unlike RemoveFromScene, this path sends no became-invisible message or event for the
        // dying object.
        if (RendererScene* scene = GetRendererScenePtr())
            scene->RemoveRenderer(m_SceneHandle);
        m_SceneHandle = -1;
    }
    m_PendingLink.RemoveFromList();
    // The group knows its renderers by instance ID, so this one is taken out before the base
    // clean-up runs.
    if (m_LODGroup != nullptr)
    {
        LODGroup::RemoveRenderer(*m_LODGroup, GetInstanceID());
        m_LODGroup = nullptr;
    }
    Component::CleanupBeforeDestroy();
}

void Renderer::AwakeAfterLoad(int awakeMode)
{
    Component::AwakeAfterLoad(awakeMode);
    // The two tests look at different bits. Mode 1 skips the refresh but looks up the sorting
    // layer, mode 2 does the reverse, and mode 4 does both.
    if ((awakeMode & 1) == 0)
        RefreshSceneMembership(m_CanBeInScene);
    if ((awakeMode & 0xD) != 0)
    {
        if (TagManager* tags = GetTagManagerPtr())
            m_SortingLayerValue = static_cast<int16_t>(
                tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(m_SortingLayerID)));
    }
    // Runs after the refresh and has the last word on queueing. An active renderer is queued even
    // if its membership is unchanged, so its node gets refilled; an inactive one is unlinked.
    SetPendingSceneUpdate(GetGameObjectPtr() != nullptr && GetGameObject().IsActiveInHierarchy());
    UpdateSortingKey();
}

void Renderer::CheckConsistency()
{
    Component::CheckConsistency();
    // The two lists can differ in length at this point, and the subset list is the one that gives
    // way.
    SyncSubsetIndexCount();
}

void Renderer::Reset()
{
    Component::Reset();
    SetMaterialCount(1);
}

void Renderer::Deactivate(int deactivateMode)
{
    Component::Deactivate(deactivateMode);
    RemoveFromScene();
    // Without this an update queued earlier would still reach the deactivated renderer in the next
    // walk.
    m_PendingLink.RemoveFromList();
}

void Renderer::SetSupportedMessages(int messageMask)
{
    // Nothing is lost by returning: UpdateSceneNode reads the game object's messages when the
    // renderer enters the scene.
    if (m_SceneHandle == -1)
        return;
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr)
        return;
    // While the scene holds its removals it is being walked (culling jobs
    // may still read the nodes): the node takes the flag at the next pending
    // update instead, which copies it from the game object.
    if (scene->AreRemovalsPrevented())
    {
        SetPendingSceneUpdate(true);
        return;
    }
    scene->GetNode(m_SceneHandle).gameObjectFlag = WillRenderObjectFlag(messageMask);
}

// Visibility

void Renderer::OnBecameVisible()
{
    m_IsVisible = true;
    InvokeEventCallbacks(kObjectEventBecameVisible);
    if (GetGameObjectPtr() != nullptr)
        GetGameObject().DispatchMessage(kOnBecameVisible);
}

// Mirrors OnBecameVisible in reverse: the message goes out first and the event callbacks follow.
// The flag changes before either, so listeners already see the new state.
void Renderer::OnBecameInvisible()
{
    m_IsVisible = false;
    if (GetGameObjectPtr() != nullptr)
        GetGameObject().DispatchMessage(kOnBecameInvisible);
    InvokeEventCallbacks(kObjectEventBecameInvisible);
}

uint32_t Renderer::GetLayer() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObject().GetLayer() : 0;
}

// Placement

Transform& GetDefaultRenderTransform()
{
    // The handle is resolved on each call, so the object is made again after CleanupClass has
    // reset it.
    GameObject* object = s_DefaultRenderObject;
    if (object == nullptr)
    {
        object = &CreateGameObjectWithHideFlags("RendererDefaultTransform", true, 61, "Transform", nullptr);
        s_DefaultRenderObject = PPtr<GameObject>(object);
    }
    return object->GetTransform();
}

// A non-empty subset list is what marks the renderer as statically batched. Without one, the
// renderer must have a game object; UpdateTransformInfo checks that before calling.
Transform& Renderer::GetTransformForRendering() const
{
    if (!m_SubsetIndices.empty())
    {
        Transform* root = m_StaticBatchRoot;
        return root != nullptr ? *root : GetDefaultRenderTransform();
    }
    return GetGameObject().GetTransform();
}

Transform& Renderer::GetProbeAnchorTransform() const
{
    if (Transform* anchor = m_ProbeAnchor)
        return *anchor;
    return GetGameObject().GetTransform();
}

// The world box is built from the matrix and the local box, so both are refreshed before it.
// Without a game object the previous values stay.
void Renderer::UpdateTransformInfo()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    Transform& transform = GetTransformForRendering();
    if (m_TransformDirty)
        m_TransformInfo.transformType = transform.GetLocalToWorldMatrix(m_TransformInfo.worldMatrix);
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

// A move also dirties the bounds, because the scene node holds a world-space box.
void Renderer::OnTransformChanged()
{
    m_TransformDirty = true;
    MarkBoundsDirty();
}

void Renderer::MarkBoundsDirty()
{
    m_BoundsDirty = true;
    MarkSceneNodeDirty();
}

// Passing false clears only the renderer's own flag; a scene node already marked dirty stays
// marked.
void Renderer::SetBoundsDirty(bool dirty)
{
    if (dirty)
        MarkBoundsDirty();
    else
        m_BoundsDirty = false;
}

void Renderer::MarkSceneNodeDirty()
{
    if (m_SceneHandle == -1)
        return;
    if (RendererScene* scene = GetRendererScenePtr())
        scene->MarkNodeDirty(m_SceneHandle);
}

// Scene membership

bool Renderer::ShouldBeInScene() const
{
    return m_Enabled && m_CanBeInScene && GetGameObjectPtr() != nullptr &&
           GetGameObject().IsActiveInHierarchy();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    RefreshSceneMembership(m_CanBeInScene);
}

// Entering is queued while leaving happens at once, so a disabled renderer is not kept in the
// scene until the next walk.
void Renderer::RefreshSceneMembership(bool allow)
{
    m_CanBeInScene = allow;
    const bool should = ShouldBeInScene();
    // A link may still be queued here, for instance when a renderer is enabled and disabled again
    // before the walk. UpdateSceneMembership tests the state afresh, so that entry ends in a
    // removal that does nothing.
    if ((m_SceneHandle != -1) == should)
        return;
    if (!should)
    {
        RemoveFromScene();
        m_PendingLink.RemoveFromList();
        // Raised whether or not the renderer was visible; RemoveFromScene notifies only for a
        // visible one.
        InvokeEventCallbacks(kObjectEventBecameInvisible);
    }
    else if (!m_PendingLink.IsInList())
    {
        PendingList().push_back(m_PendingLink);
    }
}

void Renderer::SetPendingSceneUpdate(bool queued)
{
    // Comparing with the link's state prevents a second push of a node that is already in a list.
    if (queued == m_PendingLink.IsInList())
        return;
    if (queued)
        PendingList().push_back(m_PendingLink);
    else
        m_PendingLink.RemoveFromList();
}

void Renderer::UpdateSceneMembership()
{
    // The decision uses the state at the time of the walk, so several changes since queueing
    // collapse into one update.
    if (ShouldBeInScene())
    {
        AddToScene();
        // Refused while a cull holds the scene: it asks again at the next
        // full update.
        if (m_SceneHandle == -1)
        {
            SetPendingSceneUpdate(true);
            return;
        }
        UpdateSceneNode();
    }
    else
    {
        RemoveFromScene();
    }
}

void Renderer::AddToScene()
{
    // A handle other than -1 means the node exists, so a repeated call cannot add the renderer
    // twice. The handle stays -1 when the scene refuses.
    if (m_SceneHandle == -1)
        m_SceneHandle = GetRendererScene().AddRenderer(this);
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == -1)
        return;
    // After the scene's clean-up there is nothing left to leave.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->RemoveRenderer(m_SceneHandle);
    // Cleared before the notification, so code reacting to it finds the renderer already out of
    // the scene.
    m_SceneHandle = -1;
    if (m_IsVisible)
        OnBecameInvisible();
}

void Renderer::UpdateSceneNode()
{
    if (m_SceneHandle == -1)
        return;
    RendererScene& scene = GetRendererScene();
    // A cull started inside another cull's callbacks runs the pending updates
    // while the outer cull's jobs may still read the nodes.
    scene.SyncNodeReaders();
    // The bounds are taken before the dirty mark is cleared, so a mark set while they are
    // recomputed is covered by this refresh.
    scene.GetBounds(m_SceneHandle) = GetWorldAABB();
    SceneNode& node = scene.GetNode(m_SceneHandle);
    node.dirty = 0;
    node.gameObjectFlag =
        GetGameObjectPtr() != nullptr ? WillRenderObjectFlag(GetGameObject().GetSupportedMessages()) : 0;
    node.layer = GetLayer();
    UpdateLODData();
}

// SetLODGroup stores only the pointer, so the node keeps its old group index and mask until this
// runs. Without a group, index and mask are both zero.
void Renderer::UpdateLODData()
{
    if (m_SceneHandle == -1)
        return;
    SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
    node.lodDataIndex = 0;
    if (m_LODGroup == nullptr)
    {
        node.lodGroupIndex = 0;
        node.lodMask = 0;
        return;
    }
    uint32_t groupIndex = 0;
    node.lodMask = LODGroup::GetRendererLODMask(*m_LODGroup, GetInstanceID(), groupIndex);
    node.lodGroupIndex = static_cast<uint16_t>(groupIndex);
}

// Say A and B are pending and the scene refuses A. A queues itself again during the walk, B is
// still handled, and A ends on the deferred list. A call with false then passes over A, while one
// with true retries it.
void ProcessPendingSceneUpdates(bool includeDeferred)
{
    List<Renderer>& pending = PendingList();
    if (includeDeferred)
        pending.splice_back(DeferredList());
    // Renderers queued by the walk itself wait for the next call.
    List<Renderer> walk;
    // Moving the entries to a local list leaves the pending list empty, so a renderer that queues
    // itself again cannot keep this loop running forever.
    walk.splice_back(pending);
    while (ListNode<Renderer>* node = walk.front())
    {
        // Unlinked before the update, since SetPendingSceneUpdate ignores a renderer whose link is
        // still in a list. Taking the front each time also copes with callbacks that unlink other
        // renderers.
        node->RemoveFromList();
        node->GetData()->UpdateSceneMembership();
    }
    DeferredList().splice_back(pending);
}

// Materials

void Renderer::SetSubsetIndex(int materialIndex, int subset)
{
    // The first use fills in the identity mapping, so the other materials keep their submesh. With
    // three materials, setting index 1 to 5 gives 0, 5, 2. From then on GetTransformForRendering
    // uses the batch root.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize_uninitialized(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = static_cast<uint32_t>(i);
    }
    if (materialIndex >= 0 && static_cast<size_t>(materialIndex) < m_SubsetIndices.size())
        m_SubsetIndices[static_cast<size_t>(materialIndex)] = static_cast<uint32_t>(subset);
    MarkBoundsDirty();
}

// A negative or unchanged count is ignored. The subset list follows the new size, but only if it
// is in use.
void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || static_cast<size_t>(count) == m_Materials.size())
        return;
    m_Materials.resize_initialized(static_cast<size_t>(count));
    SyncSubsetIndexCount();
    MarkBoundsDirty();
}

// The index is not checked here; callers must keep it within the material count.
void Renderer::SetMaterial(int32_t materialInstanceID, int index)
{
    m_Materials[static_cast<size_t>(index)] = PPtr<Material>(materialInstanceID);
}

Material* Renderer::GetInstantiatedMaterial(int index)
{
    Material* current =
        index >= 0 && index < GetMaterialCount() ? static_cast<Material*>(GetMaterial(index)) : nullptr;
    Material* instance = Material::InstantiateForRenderer(current, GetInstanceID(), true);
    // When the same material comes back, the slot already holds it and nothing has to be stored.
    if (instance == nullptr || instance == current)
        return instance;
    // Index 2 on a one-material renderer grows the list to three, leaving slot 1 with its initial
    // value.
    if (GetMaterialCount() < index + 1)
        SetMaterialCount(index + 1);
    SetMaterial(instance->GetInstanceID(), index);
    return instance;
}

// An empty list means "not in use" and must stay empty. A list that grows keeps its entries and
// gets identity values after them: 4, 7 resized to four becomes 4, 7, 2, 3.
void Renderer::SyncSubsetIndexCount()
{
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t old = m_SubsetIndices.size();
    m_SubsetIndices.resize_uninitialized(m_Materials.size());
    for (size_t i = old; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = static_cast<uint32_t>(i);
    MarkBoundsDirty();
}

void Renderer::ClearSubsetIndices()
{
    // Swapping with an empty temporary releases the storage as well as the entries, and the
    // renderer goes back to its own transform.
    dynamic_array<uint32_t>(m_SubsetIndices.label()).swap(m_SubsetIndices);
    MarkBoundsDirty();
}

// Copy on write: a sheet with more than one reference is duplicated before it is handed out, so
// other holders keep the values they have. The result is valid only until the sheet is replaced.
ShaderPropertySheet& Renderer::GetOrCreateCustomProperties()
{
    ShaderPropertySheet* sheet = GetCustomPropertiesSheet();
    if (sheet != nullptr && sheet->GetRefCount() == 1)
        return *sheet;
    ShaderPropertySheet* fresh =
        sheet != nullptr ? new ShaderPropertySheet(kMemShader, *sheet) : new ShaderPropertySheet(kMemShader);
    SetCustomPropertiesSheet(fresh);
    // SetCustomPropertiesSheet took its own reference.
    fresh->Release(kMemShader);
    return *fresh;
}

void Renderer::NoteAnimatedMaterialProperty(int32_t propertyID)
{
    // Curves write the same property repeatedly, so the list is searched to hold each ID once.
    for (int32_t noted : m_AnimatedProperties)
        if (noted == propertyID)
            return;
    m_AnimatedProperties.push_back(propertyID);
}

void Renderer::ClearAnimatedMaterialProperties()
{
    if (m_AnimatedProperties.empty())
        return;
    const ShaderPropertySheet* sheet = GetCustomPropertiesSheet();
    // The copy reads the noted IDs, so it has to be made before the list is cleared.
    ShaderPropertySheet* kept =
        sheet != nullptr ? CopyPropertiesExcept(*sheet, m_AnimatedProperties) : nullptr;
    m_AnimatedProperties.clear();
    if (sheet == nullptr)
        return;
    SetCustomPropertiesSheet(kept != nullptr && kept->GetPropertyCount() > 0 ? kept : nullptr);
    // SetCustomPropertiesSheet took its own reference.
    if (kept != nullptr)
        kept->Release(kMemShader);
}

// Sorting

uint32_t Renderer::ComputeSortingKey(int16_t layerValue, int16_t order)
{
    // Adding 0x8000 turns signed order into unsigned order. Layer 0 with order -1 gives
    // 0x80007FFF, just below 0x80008000 for order 0. The layer sits in the high half, so it
    // outranks any order.
    const uint32_t high = (static_cast<uint32_t>(static_cast<int32_t>(layerValue) + 0x8000)) & 0xFFFFu;
    const uint32_t low = (static_cast<uint32_t>(static_cast<int32_t>(order) + 0x8000)) & 0xFFFFu;
    return (high << 16) | low;
}

void Renderer::SetSortingLayerID(int32_t id)
{
    if (id == m_SortingLayerID)
        return;
    TagManager* tags = GetTagManagerPtr();
    // A refused ID leaves the previous layer, value and key untouched.
    if (tags == nullptr || !tags->IsSortingLayerUniqueIDValid(static_cast<uint32_t>(id)))
    {
        ErrorStringObject(
            "Invalid layer id. Please use the unique id of the layer (which is not the same as its "
            "index in the list).",
            GetInstanceID());
        return;
    }
    m_SortingLayerID = id;
    m_SortingLayerValue =
        static_cast<int16_t>(tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(id)));
    UpdateSortingKey();
}

void Renderer::SetSortingLayerName(const char* name)
{
    TagManager* tags = GetTagManagerPtr();
    // A null name or an absent tag manager yields ID 0, which then passes through the same checks
    // as any other.
    const uint32_t id = tags != nullptr && name != nullptr ? tags->GetSortingLayerUniqueIDFromName(name) : 0;
    SetSortingLayerID(static_cast<int32_t>(id));
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    UpdateSortingKey();
}

namespace
{
// One non-zero extent is enough, so a flat box such as 1, 0, 1 counts. A box without any extent is
// reported like a missing renderer, even if its centre was elsewhere.
bool FirstRendererBounds(const GameObject& gameObject, AABB& bounds, bool local)
{
    Renderer* renderer = static_cast<Renderer*>(gameObject.FindComponentDerivedFrom(Renderer::kClassID));
    if (renderer != nullptr)
    {
        // Refreshes the transform info, local bounds included.
        bounds = renderer->GetWorldAABB();
        if (local)
            bounds = renderer->GetTransformInfo().localAABB;
        const Vector3f& extent = bounds.GetExtent();
        if (extent.x != 0.0f || extent.y != 0.0f || extent.z != 0.0f)
            return true;
    }
    bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    return false;
}
} // namespace

bool GameObjectBoundsOfFirstRenderer(const GameObject& gameObject, AABB& bounds)
{
    return FirstRendererBounds(gameObject, bounds, false);
}

bool LocalBoundsOfFirstRenderer(const GameObject& gameObject, AABB& bounds)
{
    return FirstRendererBounds(gameObject, bounds, true);
}
