// The serialized form of a mesh (version 8) and of its nested records. The
// geometry is carried either in full (index buffer, skin, vertex data) or as
// a CompressedMesh record, by the mesh's compression level.
#include <cstring>
#include <type_traits>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Meshes/Compression/CompressedMesh.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr int kMeshVersion = 8;
constexpr int kSubMeshVersion = 2;
// Meshes up to this version store separate vertex arrays.
constexpr int kLastSeparateArraysVersion = 5;

template <class TransferFunction>
constexpr bool kIsConverting = std::is_same_v<TransferFunction, ConvertingRead>;
template <class TransferFunction>
constexpr bool kIsSwapped = std::is_same_v<TransferFunction, SwappedStreamRead>;

// Fixed at compile time for all but ConvertingRead, which is asked at run time. Mesh::Transfer
// uses the answer for data moved as raw bytes, which the transfer cannot swap element by element.
template <class TransferFunction> bool IsOtherByteOrder(TransferFunction& transfer)
{
    if constexpr (kIsSwapped<TransferFunction>)
        return true;
    else if constexpr (kIsConverting<TransferFunction>)
        return transfer.ConvertEndianess();
    else
        return false;
}

// Copies at most `count` elements of `source` into a channel.
template <class T>
void CopyIntoChannel(const VertexData& vertices, int channel, const dynamic_array<T>& source, uint32_t count)
{
    const StrideIterator it = vertices.MakeStrideIterator(channel);
    // An absent channel has no data pointer. The size test keeps the copy from running over the
    // neighbouring attribute when the channel's element is narrower than T.
    if (it.data == nullptr || vertices.GetChannel(channel).GetElementSize() < sizeof(T))
        return;
    // A short array leaves the remaining vertices untouched, and surplus elements are dropped: 10
    // entries with a count of 8 copy 8.
    const size_t n = std::min<size_t>(source.size(), count);
    // Elements may be interleaved with other channels, so with a stride of 32 the third vertex is
    // written 64 bytes in.
    for (size_t v = 0; v < n; ++v)
        std::memcpy(it.data + v * it.stride, &source[v], sizeof(T));
}
} // namespace

template <class TransferFunction> void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kSubMeshVersion);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    // The enum goes through an int32_t so that its stored width is fixed.
    int32_t storedTopology = static_cast<int32_t>(topology);
    transfer.Transfer(storedTopology, "topology");
    if constexpr (kIsConverting<TransferFunction>)
    {
        // Version 1 records know only strips and triangle lists: a non-zero isTriStrip gives a
        // strip, zero a list. This overrides whatever the topology field left.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            uint32_t isTriStrip = 0;
            transfer.Transfer(isTriStrip, "isTriStrip");
            storedTopology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
        }
    }
    if constexpr (TransferFunction::kIsReading)
        topology = static_cast<MeshTopology>(storedTopology);
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(localAABB, "localAABB");
}

// Each array element is stored as a field of its own, with the bracketed text as its name;
// renaming or reordering one changes the format.
template <class TransferFunction> void BoneInfluence::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(weight[0], "weight[0]");
    transfer.Transfer(weight[1], "weight[1]");
    transfer.Transfer(weight[2], "weight[2]");
    transfer.Transfer(weight[3], "weight[3]");
    transfer.Transfer(boneIndex[0], "boneIndex[0]");
    transfer.Transfer(boneIndex[1], "boneIndex[1]");
    transfer.Transfer(boneIndex[2], "boneIndex[2]");
    transfer.Transfer(boneIndex[3], "boneIndex[3]");
}

template <class TransferFunction> void BlendShapeVertex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertex, "vertex", kVectorFieldFlag);
    transfer.Transfer(normal, "normal", kVectorFieldFlag);
    transfer.Transfer(tangent, "tangent", kVectorFieldFlag);
    transfer.Transfer(index, "index");
}

template <class TransferFunction> void MeshBlendShape::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(hasNormals, "hasNormals");
    transfer.Transfer(hasTangents, "hasTangents");
    // The two bools can end the record off an aligned position; the padding lets the next array
    // element start on one.
    transfer.Align();
}

template <class TransferFunction> void MeshBlendShapeChannel::Transfer(TransferFunction& transfer)
{
    // The name member is not transferred itself: it passes through this temporary, filled from it
    // on the way out and copied back on the way in.
    EngineString text;
    if constexpr (!TransferFunction::kIsReading)
        text = name.c_str();
    transfer.Transfer(text, "name");
    if constexpr (TransferFunction::kIsReading)
    {
        // A converting read may meet a record without the field; the existing name is then kept
        // instead of being replaced by the empty temporary.
        bool found = true;
        if constexpr (kIsConverting<TransferFunction>)
            found = transfer.DidReadLastField();
        if (found)
            name.assign_text(text.c_str(), kMemString);
    }
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(frameIndex, "frameIndex");
    transfer.Transfer(frameCount, "frameCount");
}

template <class TransferFunction> void BlendShapeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertices, "vertices");
    transfer.Transfer(shapes, "shapes");
    transfer.Transfer(channels, "channels");
    transfer.Transfer(fullWeights, "fullWeights");
}

// The template bodies live in this file, so each type is instantiated here for other files to link
// against.
ORVEX_INSTANTIATE_TRANSFER(SubMesh);
ORVEX_INSTANTIATE_TRANSFER(BoneInfluence);
ORVEX_INSTANTIATE_TRANSFER(BlendShapeVertex);
ORVEX_INSTANTIATE_TRANSFER(MeshBlendShape);
ORVEX_INSTANTIATE_TRANSFER(MeshBlendShapeChannel);
ORVEX_INSTANTIATE_TRANSFER(BlendShapeData);

// Both arrays start empty and only a read fills them, so writing stores empty fields. A read
// consumes the bytes even when there is no physics module to use them; the mesh then keeps the
// collision meshes it had.
template <class TransferFunction> void Mesh::TransferBakedCollisionMeshes(TransferFunction& transfer)
{
    dynamic_array<uint8_t> convex(kMemTempAlloc);
    dynamic_array<uint8_t> triangles(kMemTempAlloc);
    transfer.Transfer(convex, "m_BakedConvexCollisionMesh");
    transfer.Align();
    transfer.Transfer(triangles, "m_BakedTriangleCollisionMesh");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        IPhysics* physics = GetIPhysics();
        if (physics == nullptr)
            return;
        // An empty array leaves the held mesh alone. Otherwise the new one is created first and
        // the old one released afterwards, unless both pointers are the same, since that would
        // release the mesh being stored.
        if (!convex.empty())
        {
            void* mesh = physics->CreateMeshFromBakedData(true, convex.data(), convex.size());
            if (m_ConvexCollisionMesh != nullptr && m_ConvexCollisionMesh != mesh)
                physics->ReleaseConvexMesh(m_ConvexCollisionMesh);
            m_ConvexCollisionMesh = mesh;
        }
        if (!triangles.empty())
        {
            void* mesh = physics->CreateMeshFromBakedData(false, triangles.data(), triangles.size());
            if (m_TriangleCollisionMesh != nullptr && m_TriangleCollisionMesh != mesh)
                physics->ReleaseTriangleMesh(m_TriangleCollisionMesh);
            m_TriangleCollisionMesh = mesh;
        }
    }
}

template <class TransferFunction> void Mesh::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(kMeshVersion);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemap>)
        return; // a mesh holds no object references
    else
    {
        // Reading overwrites the data and RestoreColorOrder changes it in place, so the mesh needs
        // its own copy before either, when writing as well. The reference to the shared data is
        // bound further down because this call can replace m_SharedData.
        UnshareMeshData();
        const bool deviceOrder = (m_StateFlags & kColorsInDeviceOrder) != 0;
        if (deviceOrder)
            RestoreColorOrder();

        SharedMeshData& shared = *m_SharedData;
        transfer.Transfer(shared.GetSubMeshes(), "m_SubMeshes");
        transfer.Transfer(m_Shapes, "m_Shapes");
        transfer.Transfer(shared.GetBindPoses(), "m_BindPose");
        transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes");
        transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash");
        transfer.Transfer(m_MeshCompression, "m_MeshCompression");
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_KeepVertices, "m_KeepVertices");
        transfer.Transfer(m_KeepIndices, "m_KeepIndices");
        transfer.Align();

        // Levels without bit sizes (above 3) are stored in full, both ways.
        const MeshCompressionBitSizes* bitSizes = GetMeshCompressionBitSizes(m_MeshCompression);
        // On a read the level used here is the one just loaded, so m_MeshCompression has to be
        // transferred before this point. When full is false, bitSizes is known to be non-null.
        const bool full = bitSizes == nullptr || (transfer.GetFlags() & kTransferLeaveOutHierarchyLinks) != 0;
        const bool swapped = IsOtherByteOrder(transfer);
        if (full)
        {
            transfer.Transfer(shared.GetIndexBuffer(), "m_IndexBuffer");
            transfer.Align();
            // The index buffer is an array of bytes, so the read itself swaps nothing. Index 258,
            // stored as bytes 01 02, would be 513 on a little-endian machine until SwapIndexBytes
            // corrects it.
            if constexpr (TransferFunction::kIsReading)
                if (swapped)
                    SwapIndexBytes();
            transfer.Transfer(shared.GetBoneWeights(), "m_Skin");
            // The version is known only at run time, but ReadSeparateVertexArrays accepts only a
            // ConvertingRead, so the call also needs the compile-time test to build for the other
            // transfers.
            bool separateArrays = false;
            if constexpr (kIsConverting<TransferFunction>)
                separateArrays = transfer.IsVersionSmallerOrEqual(kLastSeparateArraysVersion);
            if (separateArrays)
            {
                if constexpr (kIsConverting<TransferFunction>)
                    ReadSeparateVertexArrays(transfer);
            }
            else
            {
                transfer.Transfer(shared.GetVertexData(), "m_VertexData");
                if constexpr (TransferFunction::kIsReading)
                    if (swapped)
                        shared.GetVertexData().SwapByteOrder();
            }
            transfer.Align();
            // An empty record holds the place of m_CompressedMesh, so both branches transfer the
            // same top-level fields in the same order and a plain stream can be read back in
            // sequence.
            CompressedMesh empty;
            transfer.Transfer(empty, "m_CompressedMesh");
        }
        else
        {
            // The full fields are stored empty; what a file holds in them is dropped.
            dynamic_array<uint8_t> indexBuffer(kMemTempAlloc);
            dynamic_array<BoneInfluence> skin(kMemTempAlloc);
            VertexData vertexData;
            transfer.Transfer(indexBuffer, "m_IndexBuffer");
            transfer.Align();
            transfer.Transfer(skin, "m_Skin");
            transfer.Transfer(vertexData, "m_VertexData");
            transfer.Align();
            CompressedMesh compressed;
            // TypeTreeBuild also counts as not reading, but it needs only the field layout, so
            // nothing is encoded for it.
            if constexpr (!TransferFunction::kIsReading)
                if constexpr (!std::is_same_v<TransferFunction, TypeTreeBuild>)
                    compressed.Encode(*this, *bitSizes);
            transfer.Transfer(compressed, "m_CompressedMesh");
            if constexpr (TransferFunction::kIsReading)
            {
                // Decoding happens only when the record was in the file; otherwise an empty one
                // would be decoded over the mesh.
                bool present = true;
                if constexpr (kIsConverting<TransferFunction>)
                    present = transfer.DidReadLastField();
                if (present)
                    compressed.Decode(*this);
            }
        }

        if (deviceOrder)
        {
            const VertexData& vertices = shared.GetVertexData();
            if (vertices.HasChannel(kShaderChannelColor) &&
                vertices.GetChannel(kShaderChannelColor).GetFormat() == ChannelFormat::UNorm8)
                m_StateFlags |= kColorsInDeviceOrder;
        }

        transfer.Transfer(m_LocalAABB, "m_LocalAABB");
        transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags");
        TransferBakedCollisionMeshes(transfer);
        // GetMeshBuffers uploads the loaded data when it sees these flags on a mesh that is
        // readable or keeps its vertices.
        if constexpr (TransferFunction::kIsReading)
            m_StateFlags |= kVerticesDirty | kIndicesDirty;
    }
}

// Versions up to 5 hold one array per attribute. The arrays are read first, then the vertex block
// is sized for what arrived, then each array is copied into its channel. A field missing from the
// file leaves its array empty, and an empty array requests no channel.
void Mesh::ReadSeparateVertexArrays(ConvertingRead& transfer)
{
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<Vector2f> uv0(kMemTempAlloc);
    dynamic_array<Vector2f> uv1(kMemTempAlloc);
    dynamic_array<Vector4f> tangents(kMemTempAlloc);
    dynamic_array<Vector3f> normals(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    transfer.Transfer(positions, "m_Vertices");
    transfer.Transfer(uv0, "m_UV");
    transfer.Transfer(uv1, "m_UV1");
    transfer.Transfer(tangents, "m_Tangents");
    transfer.Transfer(normals, "m_Normals");
    transfer.Transfer(colors, "m_Colors");

    // The positions set the vertex count; CopyIntoChannel cuts the other arrays to it.
    const uint32_t count = static_cast<uint32_t>(positions.size());
    uint32_t channels = 0;
    if (!positions.empty())
        channels |= kShaderChannelMaskVertex;
    if (!normals.empty())
        channels |= kShaderChannelMaskNormal;
    if (!tangents.empty())
        channels |= kShaderChannelMaskTangent;
    if (!colors.empty())
        channels |= kShaderChannelMaskColor;
    if (!uv0.empty())
        channels |= kShaderChannelMaskTexCoord0;
    if (!uv1.empty())
        channels |= 1u << kShaderChannelTexCoord1;

    // Channels stored in other formats are rebuilt in the default ones.
    const VertexData& current = m_SharedData->GetVertexData();
    // CopyIntoChannel writes the bytes of each source type unconverted, so a channel already
    // present must have the default format and dimension. Either difference sets its bit: a
    // mismatch in channel 3 adds 8 to reformat.
    uint32_t reformat = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((channels & (1u << c)) != 0 && current.HasChannel(c) &&
            (current.GetChannel(c).format != kDefaultChannelFormats.entries[c].format ||
             current.GetChannel(c).dimension != kDefaultChannelFormats.entries[c].dimension))
            reformat |= 1u << c;
    ResizeVertices(count, channels, reformat, kDefaultChannelFormats, GetStreamLayout());

    // Fetched after the resize, since the copies need the pointers and strides of the resized
    // block.
    const VertexData& vertices = m_SharedData->GetVertexData();
    CopyIntoChannel(vertices, kShaderChannelVertex, positions, count);
    CopyIntoChannel(vertices, kShaderChannelNormal, normals, count);
    CopyIntoChannel(vertices, kShaderChannelTangent, tangents, count);
    CopyIntoChannel(vertices, kShaderChannelColor, colors, count);
    CopyIntoChannel(vertices, kShaderChannelTexCoord0, uv0, count);
    CopyIntoChannel(vertices, kShaderChannelTexCoord1, uv1, count);
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(Mesh)
