/*
 * Holds what one UI element draws and copies it into the batch source of its canvas in small
 * steps. Setters and message handlers only store values, raise change bits and enter the renderer
 * in the canvas's dirty set; Synchronize later turns the collected bits into writes on the
 * element. Attach ties the renderer to an element of a canvas, with a second one for the pop pass,
 * and ReleaseHandle undoes this. Changes of structure, such as a new parent or sibling order,
 * instead ask the batch source to gather its elements again. Unregister finds the dirty set
 * through the current canvas, so it has to run before that pointer changes.
 */
#include "Runtime/UI/Canvas/CanvasRenderer.h"

#include <algorithm>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferInstantiation.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Textures/Texture2D/Texture2D.h"
#include "Runtime/UI/Canvas/Canvas.h"
#include "Runtime/UI/Canvas/CanvasGroup.h"
#include "Runtime/UI/Canvas/CanvasManager.h"

namespace UI
{
namespace
{
// Each set pairs the element steps to copy with the rebuild bit. The bounds step is part of the
// mesh set because canvas bounds have to follow new local bounds.
constexpr uint16_t kMeshChanges = kCanvasRendererMesh | kCanvasRendererLocalBounds | kCanvasRendererBounds |
                                  kCanvasRendererRebuild;                                  // 0x825
constexpr uint16_t kMaterialChanges = kCanvasRendererMaterials | kCanvasRendererRebuild;   // 0x808
constexpr uint16_t kClipChanges = kCanvasRendererClipRect | kCanvasRendererRebuild;        // 0x810
constexpr uint16_t kColorChanges = kCanvasRendererColor | kCanvasRendererRebuild;          // 0x840
constexpr uint16_t kCullChanges = kCanvasRendererCull | kCanvasRendererRebuild;            // 0xa00
constexpr uint16_t kGroupChanges = kCanvasRendererInheritedAlpha | kCanvasRendererRebuild; // 0x880
// Covers the mesh, material and colour sets above but not the clip, cull or inherited-alpha steps,
// in line with Clear, which leaves those values alone.
constexpr uint16_t kClearChanges = 0xc6d;
// Contains every bit of the six paired sets above and of the placement set below, so a newly
// attached element receives all of the renderer's state.
constexpr uint16_t kAttachChanges = 0xbff;
constexpr uint16_t kPlacementChanges =
    kCanvasRendererBounds | kCanvasRendererTransform | kCanvasRendererClipRect; // 0x13
// Steps whose copy always makes the batches stale; the placement steps do so
// only with the rebuild bit.
constexpr uint16_t kAlwaysRebuildingSteps =
    kCanvasRendererAttached | kCanvasRendererCull | kCanvasRendererMesh | kCanvasRendererLocalBounds |
    kCanvasRendererColor | kCanvasRendererInheritedAlpha | kCanvasRendererMaterials;
constexpr int kAlphaOnlyTextureFormat = 1;

void HandleTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    // The cast relies on InitializeClass registering this handler for the CanvasRenderer class ID
    // alone.
    static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(static_cast<uint32_t>(data.value));
}

void HandleCanvasGroupChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}

void HandleCanvasHierarchyChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasHierarchyChanged();
}

// Raises the re-gather flag of each canvas from `from` upwards, stopping after
// the first that holds at least one element.
void RaiseRegatherUpwards(Canvas* from)
{
    for (Canvas* canvas = from; canvas != nullptr; canvas = canvas->GetParentCanvas())
    {
        canvas->RaiseBatchFlags(kCanvasBatchRegather);
        // Canvases without elements are passed through: with two empty canvases below one that has
        // elements, all three are flagged and anything higher is left alone.
        if (!canvas->GetBatchSource().elements.empty())
            break;
    }
}

Material* ResolveMaterial(const dynamic_array<int32_t>& materials, int index)
{
    if (index < 0 || index >= static_cast<int>(materials.size()))
        return nullptr;
    Object* object = DereferenceInstanceID(materials[static_cast<size_t>(index)]);
    return object != nullptr && IsDerivedFrom(object->GetClassID(), Material::kClassID)
               ? static_cast<Material*>(object)
               : nullptr;
}

struct CanvasRendererClassRegistration
{
    CanvasRendererClassRegistration()
    {
        InstallPlayerClassCallbacks(CanvasRenderer::kClassID, &CanvasRenderer::RegisterClass,
                                    &CanvasRenderer::InitializeClass, nullptr, nullptr);
    }
} s_CanvasRendererClassRegistration;
} // namespace

CanvasRenderer::CanvasRenderer(MemoryLabel label, CreationMode mode)
    : Component(label, mode), m_Color(1.0f, 1.0f, 1.0f, 1.0f), m_MeshData(nullptr), m_SubMeshes(kMemRenderer),
      m_Materials(kMemRenderer), m_PopMaterials(kMemRenderer), m_TextureID(0), m_AlphaOnlyTexture(0),
      m_Changes(0), m_Cull(0), m_RectClipping(0), m_ClipRect(0, 0, 0, 0), m_HasPopInstruction(0),
      m_Canvas(nullptr), m_VertexContribution(0), m_IndexContribution(0), m_CanvasMoved(0)
{
}

CanvasRenderer::~CanvasRenderer()
{
    // A renderer destroyed without its clean-up leaves no pointer to itself behind.
    ReleaseHandle(m_MainHandle);
    ReleaseHandle(m_PopHandle);
    Unregister();
    ReleaseMeshData();
}

template <class TransferFunction> void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    // Only the base component's data is transferred. Colour, mesh, materials, texture and clipping
    // are runtime state and have to be set again after loading.
    Component::Transfer(transfer);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(CanvasRenderer)

void CanvasRenderer::AwakeAfterLoad(int awakeMode)
{
    Component::AwakeAfterLoad(awakeMode);
    GameObject* gameObject = GetGameObjectPtr();
    // The search is skipped for inactive objects, for awake modes with the lowest bit set, and for
    // a renderer that already has an element. FindCanvas creates no element itself; it asks the
    // canvas to gather again, and the handle is filled by Attach.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && (awakeMode & 1) == 0 &&
        !m_MainHandle.IsAssigned())
        FindCanvas(false);
}

void CanvasRenderer::CheckConsistency()
{
    Component::CheckConsistency();
    if (m_MainHandle.IsAssigned())
        m_MainHandle.source->Raise(kCanvasBatchRegather);
}

void CanvasRenderer::CleanupBeforeDestroy()
{
    ReleaseHandle(m_MainHandle);
    ReleaseHandle(m_PopHandle);
    Clear();
    // Has to follow Clear, which ends by registering the renderer as dirty again and would
    // otherwise leave its pointer in the manager's set.
    Unregister();
    Component::CleanupBeforeDestroy();
}

// ---- Registration -------------------------------------------------------------

void CanvasRenderer::Register()
{
    CanvasManager* manager = GetCanvasManagerPtr();
    // Without a canvas or manager the raised bits simply stay in m_Changes; Attach registers the
    // renderer once it has a canvas.
    if (m_Canvas != nullptr && manager != nullptr)
        manager->AddDirtyRenderer(*m_Canvas, *this);
}

void CanvasRenderer::Unregister()
{
    CanvasManager* manager = GetCanvasManagerPtr();
    if (m_Canvas != nullptr && manager != nullptr)
        manager->RemoveDirtyRenderer(*m_Canvas, *this);
}

void CanvasRenderer::RaiseAndRegister(uint16_t bits)
{
    Raise(bits);
    Register();
}

// ---- Setters ------------------------------------------------------------------

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    if (color != m_Color)
        m_Color = color;
    RaiseAndRegister(kColorChanges);
}

void CanvasRenderer::EnableRectClipping(const Vector4f& rect)
{
    // The rectangle is compared only while clipping is on. DisableRectClipping keeps the old one,
    // so enabling again with the same rectangle still has to go through.
    if (m_RectClipping != 0 && rect == m_ClipRect)
        return;
    m_ClipRect = rect;
    m_RectClipping = 1;
    RaiseAndRegister(kClipChanges);
}

void CanvasRenderer::DisableRectClipping()
{
    if (m_RectClipping == 0)
        return;
    m_RectClipping = 0;
    RaiseAndRegister(kClipChanges);
}

void CanvasRenderer::SetHasPopInstruction(bool pop)
{
    const uint8_t value = pop ? 1 : 0;
    if (value == m_HasPopInstruction)
        return;
    m_HasPopInstruction = value;
    // Synchronize copies nothing of this flag into an element, so no change bit is raised. The pop
    // pass has its own element, which comes and goes with a gather.
    if (m_Canvas != nullptr)
        m_Canvas->RaiseBatchFlags(kCanvasBatchRegather);
}

void CanvasRenderer::ResizeMaterials(dynamic_array<int32_t>& materials, int count)
{
    // A negative count is treated as 0, so -3 on an empty list matches the current size and raises
    // nothing.
    count = std::max(count, 0);
    if (count == static_cast<int>(materials.size()))
        return;
    materials.resize_initialized(static_cast<size_t>(count));
    RaiseAndRegister(kMaterialChanges);
}

void CanvasRenderer::SetMaterialAt(dynamic_array<int32_t>& materials, Material* material, int index)
{
    if (index < 0 || index >= static_cast<int>(materials.size()))
    {
        ErrorStringObject("Failed setting material. Index is out of bounds.", GetInstanceID());
        return;
    }
    // Read before the slot is overwritten. The later test compares resolved materials rather than
    // IDs, so putting null in place of an ID that resolves to no material raises nothing.
    const Material* previous = ResolveMaterial(materials, index);
    materials[static_cast<size_t>(index)] = material != nullptr ? material->GetInstanceID() : 0;
    if (previous != material)
        RaiseAndRegister(kMaterialChanges);
}

void CanvasRenderer::SetMaterialCount(int count)
{
    ResizeMaterials(m_Materials, count);
}
void CanvasRenderer::SetMaterial(Material* material, int index)
{
    SetMaterialAt(m_Materials, material, index);
}
Material* CanvasRenderer::GetMaterial(int index) const
{
    return ResolveMaterial(m_Materials, index);
}
void CanvasRenderer::SetPopMaterialCount(int count)
{
    ResizeMaterials(m_PopMaterials, count);
}
void CanvasRenderer::SetPopMaterial(Material* material, int index)
{
    SetMaterialAt(m_PopMaterials, material, index);
}
Material* CanvasRenderer::GetPopMaterial(int index) const
{
    return ResolveMaterial(m_PopMaterials, index);
}

void CanvasRenderer::SetTexture(Texture* texture)
{
    int32_t textureID = 0;
    uint8_t alphaOnly = 0;
    if (texture != nullptr)
    {
        textureID = texture->GetTextureID();
        if (texture->GetClassID() == Texture2D::kClassID &&
            static_cast<Texture2D*>(texture)->GetTextureFormat() == kAlphaOnlyTextureFormat)
            alphaOnly = 1;
    }
    // The alpha-only flag is compared as well as the ID, so a texture that keeps its ID but
    // changes to or from that format still reaches the element.
    if (textureID == m_TextureID && alphaOnly == m_AlphaOnlyTexture)
        return;
    m_TextureID = textureID;
    m_AlphaOnlyTexture = alphaOnly;
    RaiseAndRegister(kMaterialChanges);
}

void CanvasRenderer::ReleaseMeshData()
{
    if (m_MeshData != nullptr)
        m_MeshData->Release(kMemVertexData);
    // Cleared so that a second call, such as the destructor's after Clear, does not release the
    // same reference twice.
    m_MeshData = nullptr;
}

void CanvasRenderer::SetMesh(Mesh* mesh)
{
    // Everything from the old mesh is dropped first, so a null mesh leaves no data, no submeshes
    // and reset bounds, and the raise at the end passes that empty state on.
    ReleaseMeshData();
    m_SubMeshes.clear();
    m_LocalBounds.Init();
    if (mesh != nullptr)
    {
        m_MeshData = mesh->AcquireSharedMeshData();
        m_LocalBounds = MinMaxAABB(mesh->GetBounds());
        const dynamic_array<SubMesh>& subMeshes = m_MeshData->GetSubMeshes();
        if (subMeshes.size() > static_cast<size_t>(kMaxCanvasSubMeshes))
        {
            char message[96];
            snprintf(message, sizeof(message),
                     "Mesh has more than the %d submeshes. Extra submeshes will be ignored.",
                     kMaxCanvasSubMeshes);
            WarningStringObject(message, GetInstanceID());
        }
        // The full list is kept even after the warning; UpdateContributions and SynchronizeElement
        // each apply the limit when they read it.
        m_SubMeshes.assign(subMeshes.begin(), subMeshes.end());
    }
    RaiseAndRegister(kMeshChanges);
}

void CanvasRenderer::Clear()
{
    SetMesh(nullptr);
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    SetMaterialCount(0);
    SetTexture(nullptr);
    // The colour was assigned directly, and the material and texture setters stay silent when
    // already empty, so the bits are raised here in any case. Pop materials, clipping and culling
    // keep their values.
    RaiseAndRegister(kClearChanges);
}

void CanvasRenderer::SetCull(bool cull)
{
    const uint8_t value = cull ? 1 : 0;
    if (value == m_Cull)
        return;
    m_Cull = value;
    RaiseAndRegister(kCullChanges);
}

// ---- Canvas changes -----------------------------------------------------------

bool CanvasRenderer::FindCanvas(bool unregister)
{
    // Has to happen while m_Canvas still names the old canvas, whose dirty set holds this
    // renderer.
    if (unregister)
        Unregister();
    GameObject* gameObject = GetGameObjectPtr();
    Component* found =
        gameObject != nullptr ? FindComponentInParentsByExactClassID(*gameObject, Canvas::kClassID) : nullptr;
    m_Canvas = static_cast<Canvas*>(found);
    if (m_Canvas == nullptr)
    {
        // True is returned only here, with neither a canvas nor an element. OnTransformChanged
        // takes false to mean that a gather was requested and placement bits are not needed.
        if (!m_MainHandle.IsAssigned())
            return true;
        m_MainHandle.source->Raise(kCanvasBatchRegather);
        return false;
    }
    m_Canvas->RaiseBatchFlags(kCanvasBatchRegather);
    // After a move between canvases the old source still lists this renderer's element, so both
    // sides have to gather again.
    if (m_MainHandle.IsAssigned() && m_MainHandle.source != &m_Canvas->GetBatchSource())
        m_MainHandle.source->Raise(kCanvasBatchRegather);
    RaiseRegatherUpwards(m_Canvas->GetParentCanvas());
    return false;
}

void CanvasRenderer::OnCanvasHierarchyChanged()
{
    if (m_Canvas == nullptr)
        return;
    // The walk needs the canvas pointer, so it precedes the reset below. The change bits are kept,
    // and Attach sets a new canvas later.
    RaiseRegatherUpwards(m_Canvas->GetParentCanvas());
    // The canvas may be going away: leave its dirty set with it.
    Unregister();
    m_Canvas = nullptr;
}

void CanvasRenderer::OnCanvasGroupChanged()
{
    // Only marks the alpha as stale. The walk up the groups happens in Synchronize, so several
    // group changes before it cost one walk.
    RaiseAndRegister(kGroupChanges);
}

bool CanvasRenderer::IsPixelPerfectInEffect() const
{
    return m_Canvas != nullptr && m_Canvas->GetRenderMode() != kWorldSpace && m_Canvas->GetPixelPerfect();
}

void CanvasRenderer::OnTransformChanged(uint32_t changeMask)
{
    if (m_CanvasMoved != 0)
    {
        // The mark is good for one message, whichever path follows. On the short path the
        // placement bits go out without the rebuild bit, so Synchronize refreshes matrix, bounds
        // and clip rectangle but leaves the batches as they are. Pixel-perfect canvases take the
        // full path.
        m_CanvasMoved = 0;
        if ((changeMask & kInheritedChange) != 0 && !IsPixelPerfectInEffect())
        {
            RaiseAndRegister(kPlacementChanges);
            return;
        }
    }
    bool keep = true;
    // Passing true takes the renderer out of the old canvas's dirty set before the search replaces
    // the pointer.
    if ((changeMask & kParentChanged) != 0)
        keep = FindCanvas(true);
    if ((changeMask & kSiblingOrderChanged) != 0 && m_MainHandle.IsAssigned())
    {
        // Sibling order affects the order in which elements are gathered, which no copy into an
        // existing element can correct.
        m_MainHandle.source->Raise(kCanvasBatchRegather);
        keep = false;
    }
    if ((changeMask & kTRSChanged) != 0 && IsPixelPerfectInEffect())
    {
        if (GameObject* gameObject = GetGameObjectPtr())
        {
            MessageData data;
            gameObject->DispatchMessage(kOnRectTransformDimensionsChange, data);
        }
    }
    // Reached with keep still true when no gather was requested. The mask is then 0x813, placement
    // plus rebuild, so the batches are made again with the new position.
    if (keep)
        RaiseAndRegister(kPlacementChanges | kCanvasRendererRebuild);
}

// ---- For the canvas -----------------------------------------------------------

void CanvasRenderer::Attach(Canvas& canvas, bool pop)
{
    if (m_Canvas != &canvas)
        Unregister();
    m_Canvas = &canvas;
    CanvasBatchSource& source = canvas.GetBatchSource();
    CanvasRenderElementHandle& handle = pop ? m_PopHandle : m_MainHandle;
    handle.source = &source;
    // Slot and element index are the positions the two appends below will fill: with 3 handles and
    // 3 elements listed, both become 3. The source keeps the address of the handle, a member of
    // this renderer, so ReleaseHandle has to run before the renderer is freed.
    handle.slot = static_cast<int32_t>(source.handles.size());
    handle.elementIndex = static_cast<int32_t>(source.elements.size());
    handle.absoluteDepth = -1;
    source.elements.emplace_back();
    source.handles.push_back(&handle);
    canvas.RaiseBatchFlags(kCanvasBatchRebuildAndRegather);
    // With the shares at zero, the next UpdateContributions adds the renderer's full counts, so
    // the source totals must not still include its earlier share.
    m_VertexContribution = 0;
    m_IndexContribution = 0;
    RaiseAndRegister(kAttachChanges);
}

void CanvasRenderer::ReleaseHandle(CanvasRenderElementHandle& handle)
{
    CanvasBatchSource* source = handle.source;
    if (source == nullptr)
        return;
    // Elements may be in use by readers, so the wait comes before the element is touched.
    source->WaitForReaders();
    source->ElementOf(handle).ReleaseMeshData();
    // The slot is emptied rather than erased, because erasing would shift the later handles away
    // from the slot numbers they store.
    source->handles[static_cast<size_t>(handle.slot)] = nullptr;
    handle.Unassign();
    source->Raise(kCanvasBatchRebuildAndRegather);
}

void CanvasRenderer::UpdateContributions()
{
    if (m_Canvas == nullptr)
        return;
    int32_t vertices = 0;
    int32_t indices = 0;
    if (m_Cull == 0)
    {
        const size_t count = std::min(m_SubMeshes.size(), static_cast<size_t>(kMaxCanvasSubMeshes));
        for (size_t i = 0; i < count; ++i)
        {
            vertices += static_cast<int32_t>(m_SubMeshes[i].vertexCount);
            indices += static_cast<int32_t>(m_SubMeshes[i].indexCount);
        }
        if (m_HasPopInstruction != 0)
        {
            // The pop element receives the same submeshes as the main one, so the mesh counts
            // twice.
            vertices *= 2;
            indices *= 2;
        }
    }
    CanvasBatchSource& source = m_Canvas->GetBatchSource();
    // Only the difference from the last share is added. If a quad of 4 vertices and 6 indices
    // gives way to a mesh of 8 and 12 with a pop pass, the new share is 16 and 24 and the totals
    // grow by 12 and 18. A culled renderer has a share of 0, which takes its old counts out.
    source.vertexTotal += vertices - m_VertexContribution;
    source.indexTotal += indices - m_IndexContribution;
    m_VertexContribution = vertices;
    m_IndexContribution = indices;
}

void CanvasRenderer::SynchronizeElement(CanvasRenderElement& element, const dynamic_array<int32_t>& materials,
                                        uint16_t changes, const Matrix4x4f& matrix, float inheritedAlpha)
{
    const int subMeshCount =
        static_cast<int>(std::min(m_SubMeshes.size(), static_cast<size_t>(kMaxCanvasSubMeshes)));
    // The smaller count wins: 3 submeshes with 2 materials give 2. Both the mesh and the material
    // step write it, since either side can change it.
    const int materialCount = std::min(subMeshCount, static_cast<int>(materials.size()));
    if ((changes & kCanvasRendererTransform) != 0)
        element.matrix = matrix;
    if ((changes & kCanvasRendererCull) != 0)
        element.cull = m_Cull;
    if ((changes & kCanvasRendererMesh) != 0)
    {
        element.SetMeshData(m_MeshData);
        // Slots past the mesh's own submeshes are reset, so nothing of a larger earlier mesh stays
        // in the element.
        for (int i = 0; i < kMaxCanvasSubMeshes; ++i)
            element.subMeshes[i] = i < subMeshCount ? m_SubMeshes[static_cast<size_t>(i)] : SubMesh();
        element.materialCount = materialCount;
    }
    if ((changes & kCanvasRendererLocalBounds) != 0)
        element.localBounds = m_LocalBounds;
    // Placed after the matrix, mesh and local-bounds copies, so that it works on the element's new
    // values.
    if ((changes & kCanvasRendererBounds) != 0)
        element.UpdateCanvasBounds();
    if ((changes & kCanvasRendererClipRect) != 0)
    {
        element.rectClipping = m_RectClipping;
        element.clipRect = m_ClipRect;
    }
    if ((changes & kCanvasRendererColor) != 0)
        element.color = Vector4f(m_Color.r, m_Color.g, m_Color.b, m_Color.a);
    if ((changes & kCanvasRendererInheritedAlpha) != 0)
        element.inheritedAlpha = inheritedAlpha;
    if ((changes & kCanvasRendererMaterials) != 0)
    {
        for (int i = 0; i < kMaxCanvasSubMeshes; ++i)
            element.materials[i] =
                i < static_cast<int>(materials.size()) ? materials[static_cast<size_t>(i)] : 0;
        element.materialCount = materialCount;
        element.textureID = m_TextureID;
        element.alphaOnlyTexture = m_AlphaOnlyTexture;
    }
}

void CanvasRenderer::Synchronize()
{
    if (!m_MainHandle.IsAssigned() || m_Changes == 0)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    // An inactive renderer keeps its bits for a later call, unless one of them belongs to the
    // steps that are carried out even then.
    if ((gameObject == nullptr || !gameObject->IsActiveInHierarchy()) &&
        (m_Changes & kCanvasRendererEvenInactive) == 0)
        return;
    const uint16_t changes = m_Changes;
    CanvasBatchSource& source = *m_MainHandle.source;
    source.WaitForReaders();
    if (m_PopHandle.IsAssigned())
        m_PopHandle.source->WaitForReaders();

    Matrix4x4f matrix;
    if ((changes & kCanvasRendererTransform) != 0 && gameObject != nullptr)
        MultiplyMatrices3x4(source.canvasMatrix, gameObject->GetTransform().GetLocalToWorldMatrix(), matrix);
    float inheritedAlpha = 1.0f;
    if ((changes & kCanvasRendererInheritedAlpha) != 0 && gameObject != nullptr)
    {
        // The walk stops below the canvas's own game object, so a group there is not counted. With
        // alphas of 0.5 on the renderer and 0.5 on a parent under the canvas, the element gets
        // 0.25.
        const Transform* stop = m_Canvas != nullptr && m_Canvas->GetGameObjectPtr() != nullptr
                                    ? &m_Canvas->GetGameObject().GetTransform()
                                    : nullptr;
        inheritedAlpha = GetInheritedCanvasGroupAlpha(gameObject->GetTransform(), stop, 1.0f);
    }
    // Runs once for both elements, as the share already includes the doubling for the pop pass.
    if ((changes & (kCanvasRendererCull | kCanvasRendererMesh)) != 0)
        UpdateContributions();

    SynchronizeElement(source.ElementOf(m_MainHandle), m_Materials, changes, matrix, inheritedAlpha);
    if (m_PopHandle.IsAssigned())
        SynchronizeElement(m_PopHandle.source->ElementOf(m_PopHandle), m_PopMaterials, changes, matrix,
                           inheritedAlpha);

    // A placement-only mask of 0x13 matches none of these bits and leaves the batches valid; 0x813
    // matches through the rebuild bit.
    if ((changes & (kAlwaysRebuildingSteps | kCanvasRendererRebuild)) != 0)
        source.Raise(kCanvasBatchRebuild);
    m_Changes = 0;
}

// ---- Class --------------------------------------------------------------------

void CanvasRenderer::RegisterClass()
{
    // The base class has to be known before this class names it as its parent.
    RegisterBaseClassIfNeeded(Component::kClassID);
    RegisterObjectClass(kClassID, Component::kClassID, "CanvasRenderer", sizeof(CanvasRenderer),
                        &ProduceObjectOfClass<CanvasRenderer>, false);
}

void CanvasRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kOnCanvasGroupChanged, &HandleCanvasGroupChanged, kMessageParameterNone);
    RegisterMessageHandler(kClassID, kOnCanvasHierarchyChanged, &HandleCanvasHierarchyChanged,
                           kMessageParameterNone);
}

CanvasRenderer* DynamicCastToCanvasRenderer(Object* object)
{
    // The ID has to match exactly; an object of a class derived from CanvasRenderer with its own
    // ID gives null.
    return object != nullptr && object->GetClassID() == CanvasRenderer::kClassID
               ? static_cast<CanvasRenderer*>(object)
               : nullptr;
}
} // namespace UI
