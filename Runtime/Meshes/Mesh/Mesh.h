#pragma once

#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Gfx/VertexData/SharedMeshData.h"
#include "Runtime/Gfx/VertexData/SharedMeshRenderingData.h"
#include "Runtime/Objects/BaseClasses/NamedObject.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"

class HandleAllocator;
struct MessageIdentifier;
struct MeshBuffers;

// Blend shapes of a mesh: the shape vertices, the shapes (ranges of shape
// vertices) and the channels (named runs of shape frames) with the full
// weight of every frame.
struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    uint32_t index;

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(BlendShapeVertex) == 40);

struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct MeshBlendShapeChannel
{
    SharedNameString name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct BlendShapeData
{
    explicit BlendShapeData(MemoryLabel label)
        : vertices(label), shapes(label), channels(label), fullWeights(label)
    {
    }

    dynamic_array<BlendShapeVertex> vertices;
    dynamic_array<MeshBlendShape> shapes;
    dynamic_array<MeshBlendShapeChannel> channels;
    dynamic_array<float> fullWeights;

    void Clear();

    static const char* GetTypeString() { return "BlendShapeData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Renderers that draw a mesh directly (one frame's immediate draws) link
// into its list of intermediate renderers; the mesh tells them of its bounds
// changes (changed true) and of its going away (false). They stand above this
// library: the library that makes them fills the hook in at static start-up.
// Without the hook the mesh only empties its list when it goes away.
class IntermediateRenderer;
struct MeshIntermediateRendererHooks
{
    void (*notifyGeometryUsers)(List<IntermediateRenderer>& users, bool changed) = nullptr;
};
MeshIntermediateRendererHooks& GetMeshIntermediateRendererHooks();

// The engine's geometry asset. Its geometry lives in a SharedMeshData that
// others read by reference (copy on write: every edit first makes it
// private); its GPU copies live in a SharedMeshRenderingData filled lazily by
// UploadToGfxDevice. Users linked into its user list hear of its changes.
//
// Threading: every operation runs on the main thread. The render thread and
// jobs only read shared records they hold a reference on.
class Mesh : public NamedObject
{
public:
    static constexpr int kClassID = 43;

    enum StateFlags : uint8_t
    {
        kVerticesDirty = 1 << 0,
        kIndicesDirty = 1 << 1,
        kDynamic = 1 << 2,
        kSecondUsageHint = 1 << 3,
        kColorsInDeviceOrder = 1 << 4,
    };
    enum SetIndicesFlags
    {
        kIndices16Bit = 1,
        kMarkCollisionMeshesDirty = 4,
    };
    // GetMeshBuffers flags.
    enum
    {
        kNoDefaultStreams = 1,
    };
    static constexpr uint32_t kMaxVertexCount = 65535;

    Mesh(MemoryLabel label, CreationMode mode);
    ~Mesh() override;

    int GetClassID() const override { return kClassID; }
    static const char* GetTypeString() { return "Mesh"; }
    bool HasSpecialClassProperty() const override { return true; }
    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    void AfterReadFromFile() override { CreateCollisionMeshesAfterLoad(); }

    static void RegisterClass();
    // The serialized form (version 8): full geometry, or the compressed
    // record when m_MeshCompression is not 0 (see MeshTransfer.cpp).
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    template <class TransferFunction> void TransferBakedCollisionMeshes(TransferFunction& transfer);
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    dynamic_array<uint32_t>& GetBoneNameHashes() { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    bool GetKeepVertices() const { return m_KeepVertices; }
    bool GetKeepIndices() const { return m_KeepIndices; }

    // Shared data and copy on write.
    void UnshareMeshData();
    SharedMeshData* AcquireSharedMeshData();
    SharedMeshData& GetSharedMeshData() { return *m_SharedData; }
    const SharedMeshData* GetSharedMeshDataPointer() const { return m_SharedData; }
    SharedMeshRenderingData* AcquireSharedMeshRenderingData();
    const SharedMeshRenderingData* GetSharedMeshRenderingDataPointer() const { return m_RenderingData; }
    void UnshareRenderingData();

    // Dirty tracking and users.
    void SetChannelsDirty(uint32_t channels, bool indicesChanged);
    void NotifyObjectUsers(const MessageIdentifier& message);
    void AddObjectUser(ListNode<Object>& node) { m_ObjectUsers.push_back(node); }
    void AddIntermediateRenderer(ListNode<IntermediateRenderer>& node)
    {
        m_IntermediateRenderers.push_back(node);
    }
    const List<IntermediateRenderer>& GetIntermediateRenderers() const { return m_IntermediateRenderers; }
    uint8_t GetStateFlags() const { return m_StateFlags; }
    void MarkDynamic() { m_StateFlags |= kDynamic; }
    void MarkSecondUsageHint() { m_StateFlags |= kSecondUsageHint; }

    // Accessors.
    uint32_t GetVertexCount() const { return m_SharedData->GetVertexCount(); }
    uint32_t GetAvailableChannels() const { return m_SharedData->GetVertexData().GetChannelMask(); }
    int GetSubMeshCount() const { return static_cast<int>(m_SharedData->GetSubMeshes().size()); }
    const SubMesh& GetSubMesh(int index) const { return m_SharedData->GetSubMeshes()[index]; }
    const uint16_t* GetSubMeshIndices16(int subMesh) const;
    uint32_t GetIndexCount() const { return m_SharedData->GetIndexCount(); }
    // The vertex layout, block, size and count of the current vertex data.
    struct VertexDataView
    {
        ChannelInfo channels[kShaderChannelCount];
        VertexStream streams[kMaxVertexStreams];
        const uint8_t* data;
        uint32_t dataSize;
        uint32_t vertexCount;
    };
    void GetVertexDataView(VertexDataView& view) const;
    uint32_t GetPrimitiveCount() const;
    bool CanAccessFromScript() const { return m_IsReadable; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    uint32_t GetMeshID() const { return m_MeshID; }
    const AABB& GetBounds() const { return m_LocalAABB; }
    BlendShapeData& GetBlendShapeData() { return m_Shapes; }
    StrideIterator GetStrideIterator(int channel, ChannelFormat format, int minimumDimension) const;
    StreamChannelMasks GetStreamLayout() const;
    void ApplyDeviceColorOrder();
    void RestoreColorOrder();

    // Collision meshes (built by the physics module, when one is registered).
    void* GetConvexCollisionMesh();
    void* GetTriangleCollisionMesh();
    bool AreCollisionMeshesOutOfDate() const { return m_CollisionMeshesOutOfDate; }
    void CreateCollisionMeshesAfterLoad();

    // Load-time preparation for the device (see AwakeAfterLoad).
    void PrepareAfterLoad(bool notReadable);

    // Vertex channels (editing; see MeshEditing.cpp).
    void ResizeVertices(uint32_t count, uint32_t channels, uint32_t reformat,
                        const ChannelFormatList& formats, const StreamChannelMasks& layout);
    void ResizeVertices(uint32_t count, uint32_t channels);
    void ResizeVertices(uint32_t count, uint32_t channels, uint32_t reformat,
                        const ChannelFormatList& formats);
    void SetChannelFormat(int channel, ChannelFormat format, int dimension);
    void RemoveChannel(int channel);
    void SetVertices(const Vector3f* positions, uint32_t count);
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    void SetUv(int uvSet, const float* uvs, int dimension, uint32_t count);
    void SetUv(int uvSet, const Vector2f* uvs, uint32_t count)
    {
        SetUv(uvSet, reinterpret_cast<const float*>(uvs), 2, count);
    }
    void SetColors32(const ColorRGBA32* colors, uint32_t count);
    void SetColors(const ColorRGBA* colors, uint32_t count);
    void GetVertices(Vector3f* out) const;
    void GetColors32(ColorRGBA32* out) const;
    void GetColors(ColorRGBA* out) const;
    void GetUv(int uvSet, float* out, int dimension) const;

    // Indices and submeshes.
    void GetTriangles(dynamic_array<uint32_t>& out) const;
    bool AppendSubMeshTriangles(dynamic_array<uint32_t>& out, int subMesh) const;
    bool GetTriangle(uint32_t triangle, uint32_t out[3]) const;
    void GetIndices(int subMesh, dynamic_array<uint32_t>& out) const;
    bool SetIndices(const void* indices, uint32_t count, int subMesh, MeshTopology topology, int flags);
    void SetSubMeshCount(uint32_t count, bool recalculate);

    // Bounds and derived data.
    void RecalculateBounds();
    void RecalculateBoundsAndNotify();
    void RecalculateSubMeshBounds(int subMesh);
    void UpdateSubMeshVertexRange(int subMesh);
    void SetBounds(const AABB& bounds);
    void RecalculateNormals();
    void Clear(bool keepVertexLayout);
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    void SwapIndexBytes();

    // Skinning (see MeshSkinning.cpp): the bone weights in a form of 1, 2 or
    // 4 bones per vertex, the device buffer of that form (filled once), and
    // whether every bone index is in [0, boneCount). ClearSkinCaches drops the
    // derived forms, the highest-index cache and the device buffers.
    const void* GetBoneWeights(int bonesPerVertex) { return m_SharedData->GetBoneWeights(bonesPerVertex); }
    VertexBuffer* GetBoneWeightsBuffer(int bonesPerVertex);
    bool BoneIndicesBelow(int boneCount);
    // -1 not yet known, -2 some index is negative, else the highest index.
    int32_t GetCachedHighestBoneIndex() const { return m_CachedBonesAABBIndex; }
    void ClearSkinCaches();
    void DeleteBoneWeightBuffers();
    const dynamic_array<Matrix4x4f>& GetBindPoses() const { return m_SharedData->GetBindPoses(); }
    int GetBindPoseCount() const { return static_cast<int>(m_SharedData->GetBindPoses().size()); }

    // Upload to the graphics device (see MeshUpload.cpp).
    bool GetMeshBuffers(MeshBuffers& buffers, uint32_t requestedChannels, const Mesh* additionalStreams,
                        int flags);
    void UploadToGfxDevice();
    SubMeshDrawRange GetSubMeshDrawRange(int subMesh, bool stripsAsTriangles) const;

private:
    void ReadSeparateVertexArrays(ConvertingRead& transfer);
    void NotifyBoundsChanged();
    void NotifyIntermediateRenderers(bool changed);
    void ReleaseCollisionMeshes();
    void MarkCollisionMeshesOutOfDate();
    bool SetChannelChecked(int channel, const char* name, const void* data, uint32_t count,
                           ChannelFormat format, int dimension, uint32_t elementSize);
    void RemoveChannelAndNotify(int channel);

    SharedMeshData* m_SharedData;
    SharedMeshRenderingData* m_RenderingData;
    uint8_t m_MeshCompression;
    bool m_IsReadable;
    bool m_KeepVertices;
    bool m_KeepIndices;
    uint8_t m_StateFlags;
    AABB m_LocalAABB;
    BlendShapeData m_Shapes;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash;
    int32_t m_CachedBonesAABBIndex;
    VertexBuffer* m_BoneWeightBuffers[3];
    void* m_ConvexCollisionMesh;
    void* m_TriangleCollisionMesh;
    bool m_CollisionMeshesOutOfDate;
    int32_t m_MeshUsageFlags;
    uint32_t m_MeshID;
    List<Object> m_ObjectUsers;
    List<IntermediateRenderer> m_IntermediateRenderers;
};

// The process-wide allocator of mesh IDs; made by the engine's start-up pass
// of init callbacks and destroyed by its clean-up. Null outside that window.
HandleAllocator* GetMeshIDAllocator();
