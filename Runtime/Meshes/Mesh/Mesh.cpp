/*
 * Manages a mesh's two reference-counted blocks, the vertex and index data and the device-side
 * rendering data, from construction to clean-up. A block may have other holders, so code that
 * changes it first calls the matching unshare method, which copies it if needed. SetChannelsDirty
 * records changes as state flags and tells the registered users; PrepareAfterLoad uploads when
 * those flags are set and may then free the arrays in memory. CleanupBeforeDestroy gives
 * everything back and clears the pointers and the ID, and the destructor repeats only what was not
 * done.
 */
#include "Runtime/Meshes/Mesh/Mesh.h"

#include <new>

#include "Runtime/Foundation/Containers/HandleAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"

namespace
{
// Code here tests this for null before use, since meshes can exist while the allocator does not. A
// mesh ID of 0 means that none was allocated.
HandleAllocator* s_MeshIDAllocator = nullptr;

void CreateMeshIDAllocator(void*)
{
    // A repeated call keeps the existing allocator and with it the IDs already given out.
    if (s_MeshIDAllocator == nullptr)
        s_MeshIDAllocator = ORVEX_NEW(HandleAllocator, kMemResource)(kMemDynamicArray);
}

void DestroyMeshIDAllocator(void*)
{
    ORVEX_DELETE(s_MeshIDAllocator, kMemResource);
}

InitAndCleanupRegistration s_MeshIDAllocatorRegistration(&CreateMeshIDAllocator, &DestroyMeshIDAllocator);

SharedMeshData* NewSharedMeshData()
{
    // Label and alignment match the copy made in UnshareMeshData, as both kinds of block are
    // released with the same label.
    return ORVEX_NEW_ALIGNED(SharedMeshData, kMemVertexData, 16)(kMemVertexData);
}
} // namespace

HandleAllocator* GetMeshIDAllocator()
{
    return s_MeshIDAllocator;
}

MeshIntermediateRendererHooks& GetMeshIntermediateRendererHooks()
{
    // Constructed on the first call, so hooks can be set during static initialisation whatever the
    // order of the source files.
    static MeshIntermediateRendererHooks s_Hooks;
    return s_Hooks;
}

void BlendShapeData::Clear()
{
    FreeArrayMemory(vertices);
    FreeArrayMemory(shapes);
    FreeArrayMemory(channels);
    FreeArrayMemory(fullWeights);
}

Mesh::Mesh(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode), m_SharedData(NewSharedMeshData()),
      m_RenderingData(ORVEX_NEW(SharedMeshRenderingData, kMemVertexData)()), m_MeshCompression(0),
      m_IsReadable(true), m_KeepVertices(false), m_KeepIndices(false),
      m_StateFlags(kVerticesDirty | kIndicesDirty), m_LocalAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)),
      m_Shapes(label), m_BoneNameHashes(label), m_RootBoneNameHash(0),
      m_CachedBonesAABBIndex(-1), m_BoneWeightBuffers{}, m_ConvexCollisionMesh(nullptr),
      m_TriangleCollisionMesh(nullptr), m_CollisionMeshesOutOfDate(false), m_MeshUsageFlags(0), m_MeshID(0)
{
    // A new mesh has one default sub-mesh and, with both dirty flags set, is uploaded by its first
    // PrepareAfterLoad.
    m_SharedData->GetSubMeshes().push_back(SubMesh());
}

Mesh::~Mesh()
{
    // A mesh destroyed without its clean-up still lets go of the renderers
    // that draw it, so that none keeps a pointer to it.
    NotifyIntermediateRenderers(false);
    ReleaseCollisionMeshes();
    // A mesh destroyed without its clean-up still gives back its records.
    if (m_SharedData != nullptr)
        m_SharedData->Release(kMemVertexData);
    if (m_RenderingData != nullptr)
        m_RenderingData->Release(kMemVertexData);
    // CleanupBeforeDestroy sets the ID to 0, so an ID is not freed twice.
    if (m_MeshID != 0 && s_MeshIDAllocator != nullptr)
        s_MeshIDAllocator->FreeIndex(m_MeshID);
}

void Mesh::RegisterClass()
{
    RegisterBaseClassIfNeeded(NamedObject::kClassID);
    RegisterObjectClass(kClassID, NamedObject::kClassID, "Mesh", sizeof(Mesh), &ProduceObjectOfClass<Mesh>,
                        false);
}

// To be called before changing the shared data. References and pointers into the data taken
// earlier still refer to the old block afterwards and must be fetched again.
void Mesh::UnshareMeshData()
{
    if (m_SharedData->GetRefCount() == 1)
        return;
    // The copy is made before the reference is dropped, while the source is sure to exist. With a
    // count of 2, the old block goes down to 1 and stays with its other holder.
    SharedMeshData* copy = ORVEX_NEW_ALIGNED(SharedMeshData, kMemVertexData, 16)(*m_SharedData);
    m_SharedData->Release(kMemVertexData);
    m_SharedData = copy;
}

// The caller owns one reference and has to release it. While it is held, UnshareMeshData gives the
// mesh a copy, so the holder's block is left alone.
SharedMeshData* Mesh::AcquireSharedMeshData()
{
    m_SharedData->AddRef();
    return m_SharedData;
}

SharedMeshRenderingData* Mesh::AcquireSharedMeshRenderingData()
{
    m_RenderingData->AddRef();
    return m_RenderingData;
}

// Same rule as UnshareMeshData, for the device-side block.
void Mesh::UnshareRenderingData()
{
    if (m_RenderingData->GetRefCount() == 1)
        return;
    SharedMeshRenderingData* copy = ORVEX_NEW(SharedMeshRenderingData, kMemVertexData)(*m_RenderingData);
    m_RenderingData->Release(kMemVertexData);
    m_RenderingData = copy;
}

void Mesh::MarkCollisionMeshesOutOfDate()
{
    // Without a collision mesh there is nothing to go stale; one built later starts from the
    // current data.
    if (m_ConvexCollisionMesh != nullptr || m_TriangleCollisionMesh != nullptr)
        m_CollisionMeshesOutOfDate = true;
}

void Mesh::SetChannelsDirty(uint32_t channels, bool indicesChanged)
{
    if (channels != 0)
        m_StateFlags |= kVerticesDirty;
    if (indicesChanged)
        m_StateFlags |= kIndicesDirty;
    // Only positions and indices shape a collision mesh: a change of normals alone marks the
    // vertices dirty but leaves the collision meshes as they are.
    if ((channels & kShaderChannelMaskVertex) != 0 || indicesChanged)
        MarkCollisionMeshesOutOfDate();
    NotifyObjectUsers(kOnDidModifyMesh);
}

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    // Receivers get the mesh as an integer-sized pointer, with the class ID telling them what it
    // points to.
    MessageData data;
    data.kind = kClassID;
    data.value = reinterpret_cast<intptr_t>(this);
    for (ListNode<Object>* node = m_ObjectUsers.begin(); node != m_ObjectUsers.end();)
    {
        // A user may leave the list while it handles the message.
        ListNode<Object>* next = node->GetNext();
        if (node->GetData() != nullptr)
            DispatchMessageToObject(*node->GetData(), message, data);
        node = next;
    }
}

void Mesh::NotifyBoundsChanged()
{
    NotifyObjectUsers(kOnDidModifyMeshBounds);
    NotifyIntermediateRenderers(true);
}

// With `changed` false the mesh is letting go of its renderers. The hook still needs the full
// list, so it is emptied afterwards, and also when no hook is set.
void Mesh::NotifyIntermediateRenderers(bool changed)
{
    if (m_IntermediateRenderers.empty())
        return;
    if (auto notify = GetMeshIntermediateRendererHooks().notifyGeometryUsers)
        notify(m_IntermediateRenderers, changed);
    if (!changed)
        m_IntermediateRenderers.clear();
}

const uint16_t* Mesh::GetSubMeshIndices16(int subMesh) const
{
    const dynamic_array<uint8_t>& buffer = m_SharedData->GetIndexBuffer();
    const SubMesh& record = GetSubMesh(subMesh);
    // Covers an index buffer that was freed or never filled. Only the start is checked; how many
    // indices may be read is up to the caller.
    if (buffer.empty() || record.firstByte >= buffer.size())
        return nullptr;
    // firstByte counts bytes, so it is added before the cast: 12 means the seventh 16-bit index.
    return reinterpret_cast<const uint16_t*>(buffer.data() + record.firstByte);
}

// Channels and streams are copied, but view.data points into the mesh's own storage, so the view
// is good only until that storage is resized, freed or released.
void Mesh::GetVertexDataView(VertexDataView& view) const
{
    const VertexData& vertices = m_SharedData->GetVertexData();
    std::memcpy(view.channels, vertices.GetChannels(), sizeof(view.channels));
    std::copy(vertices.GetStreams(), vertices.GetStreams() + kMaxVertexStreams, view.streams);
    view.data = vertices.GetDataPtr();
    view.dataSize = vertices.GetDataSize();
    view.vertexCount = vertices.GetVertexCount();
}

uint32_t Mesh::GetPrimitiveCount() const
{
    uint32_t count = 0;
    // The leading :: selects the free function, which this method's name would otherwise hide.
    for (const SubMesh& subMesh : m_SharedData->GetSubMeshes())
        count += ::GetPrimitiveCount(subMesh.topology, subMesh.indexCount);
    return count;
}

StrideIterator Mesh::GetStrideIterator(int channel, ChannelFormat format, int minimumDimension) const
{
    const VertexData& vertices = m_SharedData->GetVertexData();
    if (channel < 0 || channel >= kShaderChannelCount || !vertices.HasChannel(channel))
        return {nullptr, 0};
    const ChannelInfo& info = vertices.GetChannel(channel);
    // The format must match exactly, while the dimension may be larger: a request for 3 components
    // accepts a channel of 4 but not one of 2. Callers test the iterator for null, which also
    // covers freed vertex data.
    if (info.GetFormat() != format || info.dimension < minimumDimension || vertices.GetDataPtr() == nullptr)
        return {nullptr, 0};
    return vertices.MakeStrideIterator(channel);
}

StreamChannelMasks Mesh::GetStreamLayout() const
{
    // Bone weights or blend shape channels force the fixed skinned layout, whatever the streams
    // look like now.
    if (!m_SharedData->GetBoneWeights().empty() || !m_Shapes.channels.empty())
        return kSkinnedStreamLayout;
    StreamChannelMasks masks = m_SharedData->GetVertexData().GetStreamChannelMasks();
    // Stream 0 takes each channel the others do not claim, including ones the mesh lacks, so a
    // channel added later has a stream. If only colour sits in stream 1, mask 0 is everything
    // except colour.
    masks.masks[0] = kShaderChannelsAll & ~(masks.masks[1] | masks.masks[2] | masks.masks[3]);
    return masks;
}

// The device byte order of colours equals the stored one on this platform:
// only the flag follows the capability.
void Mesh::ApplyDeviceColorOrder()
{
    const VertexData& vertices = m_SharedData->GetVertexData();
    if (!vertices.HasChannel(kShaderChannelColor))
        return;
    // Only UNorm8 colours can carry the flag, so it is taken off once they have another format.
    if (vertices.GetChannel(kShaderChannelColor).GetFormat() != ChannelFormat::UNorm8)
    {
        m_StateFlags &= ~kColorsInDeviceOrder;
        return;
    }
    const bool deviceOrder = GetGraphicsCaps().deviceColorByteOrder;
    if (((m_StateFlags & kColorsInDeviceOrder) != 0) != deviceOrder)
        m_StateFlags =
            deviceOrder ? (m_StateFlags | kColorsInDeviceOrder) : (m_StateFlags & ~kColorsInDeviceOrder);
}

void Mesh::RestoreColorOrder()
{
    m_StateFlags &= ~kColorsInDeviceOrder;
}

void* Mesh::GetConvexCollisionMesh()
{
    // Built on first request and then kept. A null result is not remembered, so the next call
    // tries again.
    if (m_ConvexCollisionMesh == nullptr && GetIPhysics() != nullptr)
        m_ConvexCollisionMesh = GetIPhysics()->CookMesh(this, true, Matrix4x4f::identity, 0);
    return m_ConvexCollisionMesh;
}

void* Mesh::GetTriangleCollisionMesh()
{
    if (m_TriangleCollisionMesh == nullptr && GetIPhysics() != nullptr)
        m_TriangleCollisionMesh = GetIPhysics()->CookMesh(this, false, Matrix4x4f::identity, 0);
    return m_TriangleCollisionMesh;
}

void Mesh::CreateCollisionMeshesAfterLoad()
{
    // Bit 4 asks for the triangle mesh and bit 2 for the convex one; a value of 6 builds both in
    // advance.
    if ((m_MeshUsageFlags & 4) != 0 && m_TriangleCollisionMesh == nullptr)
        GetTriangleCollisionMesh();
    if ((m_MeshUsageFlags & 2) != 0 && m_ConvexCollisionMesh == nullptr)
        GetConvexCollisionMesh();
}

void Mesh::ReleaseCollisionMeshes()
{
    IPhysics* physics = GetIPhysics();
    if (physics != nullptr && m_TriangleCollisionMesh != nullptr)
        physics->ReleaseTriangleMesh(m_TriangleCollisionMesh);
    if (physics != nullptr && m_ConvexCollisionMesh != nullptr)
        physics->ReleaseConvexMesh(m_ConvexCollisionMesh);
    // Cleared so that a second call, as from the destructor after the clean-up, does not release
    // them again.
    m_TriangleCollisionMesh = nullptr;
    m_ConvexCollisionMesh = nullptr;
}

// The order matters: convert channels the device cannot read, settle the colour flag from the
// resulting format, upload, and only then free the memory copy.
void Mesh::PrepareAfterLoad(bool notReadable)
{
    ClearSkinCaches();

    const GraphicsCaps& caps = GetGraphicsCaps();
    const VertexData& vertices = m_SharedData->GetVertexData();
    uint32_t converted = 0;
    ChannelFormatList formats = vertices.GetChannelFormats();
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (!vertices.HasChannel(i))
            continue;
        const ChannelFormat format = vertices.GetChannel(i).GetFormat();
        // Formats without device support become 32-bit floats; `formats` is a local copy, so the
        // vertex data is untouched until Resize.
        if ((format == ChannelFormat::Float16 && !caps.halfFloatVertexInput) ||
            (format == ChannelFormat::SNorm8 && !caps.signedByteVertexInput))
        {
            converted |= 1u << i;
            formats.entries[i].format = uint8_t(ChannelFormat::Float32);
            // A converted normal keeps three components, 12 bytes as floats instead of 16 with
            // four.
            if (i == kShaderChannelNormal)
                formats.entries[i].dimension = 3;
        }
    }
    if (converted != 0)
    {
        // Other holders keep the old layout. After this call `vertices` may refer to a block this
        // mesh no longer owns, so it is not used below.
        UnshareMeshData();
        m_SharedData->GetVertexData().Resize(GetVertexCount(), converted, 0, GetStreamLayout(), formats);
    }
    ApplyDeviceColorOrder();

    if ((m_StateFlags & (kVerticesDirty | kIndicesDirty)) != 0)
        UploadToGfxDevice();

    // Meshes with bone weights keep their data even when not readable.
    if (notReadable && m_SharedData->GetBoneWeights().empty())
    {
        // Freeing in a shared block would take the arrays away from its other holders.
        UnshareMeshData();
        if (!m_KeepVertices)
            m_SharedData->GetVertexData().FreeData();
        if (!m_KeepIndices)
            FreeArrayMemory(m_SharedData->GetIndexBuffer());
    }
}

void Mesh::AwakeAfterLoad(int awakeMode)
{
    NamedObject::AwakeAfterLoad(awakeMode);
    PrepareAfterLoad(!m_IsReadable);
    // Waking the mesh again keeps the ID it has.
    if (m_MeshID == 0 && s_MeshIDAllocator != nullptr)
        m_MeshID = s_MeshIDAllocator->AllocateIndex();
}

void Mesh::CleanupBeforeDestroy()
{
    // Users hear of the deletion first, while the mesh still has its data, and are dropped from
    // the list after that.
    NotifyObjectUsers(kOnDidModifyMeshDelete);
    m_ObjectUsers.clear();
    NotifyIntermediateRenderers(false);
    ReleaseCollisionMeshes();

    // Device resources can only be released while a device exists, and before this mesh gives up
    // its reference.
    if (m_RenderingData != nullptr && IsGfxDevice())
        m_RenderingData->ReleaseAll(GetGfxDevice());
    DeleteBoneWeightBuffers();
    m_StateFlags |= kVerticesDirty | kIndicesDirty;

    if (m_SharedData != nullptr)
        m_SharedData->Release(kMemVertexData);
    if (m_RenderingData != nullptr)
        m_RenderingData->Release(kMemVertexData);
    // The destructor tests both for null and so releases nothing twice. Methods such as
    // UnshareMeshData do not test, and must not be called from here on.
    m_SharedData = nullptr;
    m_RenderingData = nullptr;

    if (m_MeshID != 0 && s_MeshIDAllocator != nullptr)
        s_MeshIDAllocator->FreeIndex(m_MeshID);
    m_MeshID = 0;
    NamedObject::CleanupBeforeDestroy();
}
