// The editing operations of Mesh: vertex channels, indices and submeshes,
// bounds and derived data. Every change makes the shared data private first,
// then edits it, marks the mesh dirty and notifies its users. Main thread.
#include "Runtime/Meshes/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Meshes/Mesh/CalculateNormals.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/Geometry/TriangleStrips.h"

namespace
{
// Indexed by the uv set number in SetUv, which checks the range 0 to 3 before it reads a name for
// the error message.
const char* const kUvNames[4] = {"uv", "uv2", "uv3", "uv4"};

// Copies through memcpy because the vertex block is raw bytes, so a vertex is read without
// assuming that its address is aligned for a float.
Vector3f LoadVector3(const uint8_t* data)
{
    float v[3];
    std::memcpy(v, data, sizeof(v));
    return Vector3f(v[0], v[1], v[2]);
}

void StoreFloats(uint8_t* data, const float* values, int count)
{
    std::memcpy(data, values, sizeof(float) * count);
}

// False for an absent channel too, so callers can use one test for both "must be added" and "must
// be converted".
bool HasFormat(const VertexData& vertices, int channel, ChannelFormat format, int dimension)
{
    return vertices.HasChannel(channel) && vertices.GetChannel(channel).GetFormat() == format &&
           vertices.GetChannel(channel).dimension == dimension;
}

// Copies raw bytes from a packed source array into an interleaved channel and converts nothing.
// The channel must already have the source's format, and the vertex data must hold at least count
// vertices. With elements of 12 bytes and a stride of 32, vertex 2 goes from source byte 24 to
// byte 64 after the channel's start.
void CopyElementsIn(VertexData& vertices, int channel, const void* source, uint32_t count,
                    uint32_t elementSize)
{
    const StrideIterator it = vertices.MakeStrideIterator(channel);
    if (it.data == nullptr)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    for (uint32_t v = 0; v < count; ++v)
        std::memcpy(it.data + size_t(v) * it.stride, in + size_t(v) * elementSize, elementSize);
}

// Appends after what out already holds, which lets AppendSubMeshTriangles gather several submeshes
// into one list. The new slots can start uninitialized because the loop writes each of them.
void AppendWidened(dynamic_array<uint32_t>& out, const uint16_t* indices, uint32_t count)
{
    const size_t first = out.size();
    out.resize_uninitialized(first + count);
    for (uint32_t i = 0; i < count; ++i)
        out[first + i] = indices[i];
}

// Grows a box around points. The any flag tells "no point yet" from a real box, so the zero start
// values don't pull the origin into the result.
struct Bounds
{
    Vector3f minimum{0, 0, 0};
    Vector3f maximum{0, 0, 0};
    bool any = false;

    void Add(const Vector3f& p)
    {
        if (!any)
        {
            minimum = maximum = p;
            any = true;
            return;
        }
        minimum = Vector3f(std::min(minimum.x, p.x), std::min(minimum.y, p.y), std::min(minimum.z, p.z));
        maximum = Vector3f(std::max(maximum.x, p.x), std::max(maximum.y, p.y), std::max(maximum.z, p.z));
    }
    AABB ToAABB() const
    {
        if (!any)
            return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        // The box is kept as centre and half size: a minimum of -1 and a maximum of 3 on one axis
        // give centre 1 and extent 2.
        return AABB((maximum + minimum) * 0.5f, (maximum - minimum) * 0.5f);
    }
};
} // namespace

// The other overloads, SetChannelFormat and RemoveChannel all end here. The channels argument is
// the full set wanted afterwards, not a change: with 0b0011 present and 0b0101 wanted, 0b0100 is
// added and 0b0010 is dropped. Channels in reformat are rebuilt even if present.
void Mesh::ResizeVertices(uint32_t count, uint32_t channels, uint32_t reformat,
                          const ChannelFormatList& formats, const StreamChannelMasks& layout)
{
    // Tested before unsharing, so a call that changes nothing costs no copy of shared geometry.
    // Formats and layout are not compared: a caller that wants a new format for a present channel
    // must name it in reformat.
    const uint32_t present = GetAvailableChannels();
    if (count == GetVertexCount() && reformat == 0 && channels == present)
        return;
    UnshareMeshData();
    // Has to come before the resize, while the colour channel still has its old format.
    if ((present & reformat & kShaderChannelMaskColor) != 0 &&
        formats.entries[kShaderChannelColor].format != uint8_t(ChannelFormat::UNorm8))
        RestoreColorOrder();
    m_SharedData->GetVertexData().Resize(count, reformat | (channels & ~present), present & ~channels, layout,
                                         formats);
    // A skinned mesh keeps one influence per vertex, so the array follows the vertex count and new
    // vertices get a default influence. An empty array means no skin and stays empty.
    dynamic_array<BoneInfluence>& skin = m_SharedData->GetBoneWeights();
    if (!skin.empty())
        skin.resize_fill(count, BoneInfluence{});
    // The derived weight forms and the highest index follow the new length.
    ClearSkinCaches();
    // Users are not told here. Callers that finish an edit do that themselves, through
    // SetChannelsDirty or NotifyObjectUsers.
    m_StateFlags |= kVerticesDirty;
}

// Keeps the current stream layout and passes 0 for reformat, so channels that stay are not asked
// to change their format.
void Mesh::ResizeVertices(uint32_t count, uint32_t channels)
{
    ResizeVertices(count, channels, 0, kDefaultChannelFormats, GetStreamLayout());
}

void Mesh::ResizeVertices(uint32_t count, uint32_t channels, uint32_t reformat,
                          const ChannelFormatList& formats)
{
    ResizeVertices(count, channels, reformat, formats, GetStreamLayout());
}

void Mesh::SetChannelFormat(int channel, ChannelFormat format, int dimension)
{
    if (HasFormat(m_SharedData->GetVertexData(), channel, format, dimension))
        return;
    // Starts from the current formats so that just this channel's entry differs. Its bit goes into
    // both masks below, which covers adding a missing channel as well as converting a present one.
    ChannelFormatList formats = m_SharedData->GetVertexData().GetChannelFormats();
    formats.entries[channel] = {uint8_t(format), uint8_t(dimension)};
    ResizeVertices(GetVertexCount(), GetAvailableChannels() | (1u << channel), 1u << channel, formats);
}

// For a channel that isn't there the wanted mask equals the present one, and ResizeVertices
// returns without touching the data.
void Mesh::RemoveChannel(int channel)
{
    ResizeVertices(GetVertexCount(), GetAvailableChannels() & ~(1u << channel), 0,
                   m_SharedData->GetVertexData().GetChannelFormats());
}

void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    // Indices are stored in 16 bits. At the limit of 65535 vertices the highest index is 65534,
    // which still fits.
    if (count > kMaxVertexCount)
    {
        ErrorStringObject("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.",
                          GetInstanceID());
        return;
    }
    const uint32_t oldCount = GetVertexCount();
    // A smaller count must not leave an index pointing past the end: shrinking to 4 vertices is
    // refused if an index 4 or higher is in use. Growing can't cause this, so the scan is skipped.
    // It runs before the first change, so a refused call leaves the mesh as it was.
    if (count < oldCount)
    {
        const dynamic_array<uint8_t>& buffer = m_SharedData->GetIndexBuffer();
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(buffer.data());
        for (size_t i = 0; i < buffer.size() / 2; ++i)
        {
            if (indices[i] >= count)
            {
                ErrorStringObject(
                    "Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                    "referenced by the triangles array.",
                    GetInstanceID());
                return;
            }
        }
    }
    UnshareMeshData();
    if (count != oldCount)
    {
        // Going from 100 to 150 vertices leaves 50 new ones whose other channels have no source
        // data, so InitNewVertices fills those from vertex 100 on. Positions are left out of that
        // mask because they are copied in below.
        ResizeVertices(count, GetAvailableChannels() | kShaderChannelMaskVertex);
        const uint32_t others = GetAvailableChannels() & ~kShaderChannelMaskVertex;
        if (oldCount != 0 && count > oldCount && others != 0)
            m_SharedData->GetVertexData().InitNewVertices(oldCount, count - oldCount, others);
    }
    // CopyElementsIn copies 12 raw bytes per vertex, so positions held in another format have to
    // become three floats first.
    if (!HasFormat(m_SharedData->GetVertexData(), kShaderChannelVertex, ChannelFormat::Float32, 3))
        ResizeVertices(count, GetAvailableChannels() | kShaderChannelMaskVertex, kShaderChannelMaskVertex,
                       kDefaultChannelFormats);
    if (positions != nullptr)
        CopyElementsIn(m_SharedData->GetVertexData(), kShaderChannelVertex, positions, count,
                       sizeof(Vector3f));
    SetChannelsDirty(kShaderChannelMaskVertex, false);
    // With an unchanged count the bounds are not recomputed here. A caller that moves vertices in
    // place calls RecalculateBounds or RecalculateBoundsAndNotify when it needs a new box.
    if (count != oldCount)
    {
        RecalculateBounds();
        NotifyBoundsChanged();
    }
}

void Mesh::RemoveChannelAndNotify(int channel)
{
    RemoveChannel(channel);
    // The flag describes the byte order of stored colours, so it goes when they go.
    if (channel == kShaderChannelColor)
        m_StateFlags &= ~kColorsInDeviceOrder;
    // Set here as well, because ResizeVertices returns early, without marking anything, when the
    // channel was already absent.
    m_StateFlags |= kVerticesDirty;
    NotifyObjectUsers(kOnDidModifyMesh);
}

// Shared path of the setters for normals, tangents, uvs and colours. Returns true only when new
// data was written, which the colour setters need to know before they touch the byte order flag.
// The elementSize must match format and dimension, such as 12 for three floats.
bool Mesh::SetChannelChecked(int channel, const char* name, const void* data, uint32_t count,
                             ChannelFormat format, int dimension, uint32_t elementSize)
{
    UnshareMeshData();
    // Comes before the count check, so an empty array removes the channel instead of being
    // reported as a size mismatch.
    if (data == nullptr || count == 0)
    {
        RemoveChannelAndNotify(channel);
        return false;
    }
    if (count != GetVertexCount())
    {
        ErrorString(
            FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as the "
                         "Mesh.vertices array.",
                         name)
                .c_str());
        return false;
    }
    // The format must be settled before the copy, since the bytes go in unconverted. This call may
    // also replace the vertex block, so the iterator is made afterwards, inside CopyElementsIn.
    SetChannelFormat(channel, format, dimension);
    CopyElementsIn(m_SharedData->GetVertexData(), channel, data, count, elementSize);
    SetChannelsDirty(1u << channel, false);
    return true;
}

void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    SetChannelChecked(kShaderChannelNormal, "normals", normals, count, ChannelFormat::Float32, 3,
                      sizeof(Vector3f));
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    SetChannelChecked(kShaderChannelTangent, "tangents", tangents, count, ChannelFormat::Float32, 4,
                      sizeof(Vector4f));
}

void Mesh::SetUv(int uvSet, const float* uvs, int dimension, uint32_t count)
{
    // Bad arguments are ignored without a message. The test also guards the index into kUvNames.
    if (uvSet < 0 || uvSet > 3 || dimension < 1 || dimension > 4)
        return;
    // The element size follows the dimension: uv set 2 with two components copies 8 bytes per
    // vertex and is called "uv3" in an error.
    SetChannelChecked(kShaderChannelTexCoord0 + uvSet, kUvNames[uvSet], uvs, count, ChannelFormat::Float32,
                      dimension, sizeof(float) * dimension);
}

void Mesh::SetColors32(const ColorRGBA32* colors, uint32_t count)
{
    if (SetChannelChecked(kShaderChannelColor, "colors", colors, count, ChannelFormat::UNorm8, 4,
                          sizeof(ColorRGBA32)))
    {
        // Reached only after a successful write. If the colours were removed,
        // RemoveChannelAndNotify has already cleared the flag; if the count was wrong, the old
        // colours stay and so does the flag that describes them.
        if (GetGraphicsCaps().deviceColorByteOrder)
            m_StateFlags |= kColorsInDeviceOrder;
        else
            m_StateFlags &= ~kColorsInDeviceOrder;
    }
}

void Mesh::SetColors(const ColorRGBA* colors, uint32_t count)
{
    // Float colours have no packed byte order, so the flag is dropped once they are written.
    if (SetChannelChecked(kShaderChannelColor, "colors", colors, count, ChannelFormat::Float32, 4,
                          sizeof(ColorRGBA)))
        m_StateFlags &= ~kColorsInDeviceOrder;
}

// The out array must have room for GetVertexCount() elements; the count is not passed in or
// returned.
void Mesh::GetVertices(Vector3f* out) const
{
    const uint32_t count = GetVertexCount();
    // Positions already stored as floats are copied as they are.
    const StrideIterator it = GetStrideIterator(kShaderChannelVertex, ChannelFormat::Float32, 3);
    if (it.data != nullptr)
    {
        // When nothing lies between the positions, one block copy does the work. Otherwise each
        // vertex is picked out by its stride.
        if (it.stride == sizeof(Vector3f))
            std::memcpy(static_cast<void*>(out), it.data, sizeof(Vector3f) * count);
        else
        {
            for (uint32_t v = 0; v < count; ++v)
                std::memcpy(static_cast<void*>(&out[v]), it.data + size_t(v) * it.stride, sizeof(Vector3f));
        }
        return;
    }
    // Zeroed first, so a vertex for which CopyChannels writes nothing reads as zero and not as
    // leftover memory.
    std::memset(static_cast<void*>(out), 0, sizeof(Vector3f) * count);
    VertexData wrapped;
    // Presents the caller's array as vertex data with a single float channel, so CopyChannels can
    // convert from the stored format straight into it.
    wrapped.WrapExternalArray(out, count, kShaderChannelVertex, ChannelFormat::Float32, 3);
    CopyChannels(count, kShaderChannelMaskVertex, m_SharedData->GetVertexData(), wrapped);
}

void Mesh::GetColors32(ColorRGBA32* out) const
{
    const uint32_t count = GetVertexCount();
    std::memset(static_cast<void*>(out), 0, sizeof(ColorRGBA32) * count);
    const VertexData& vertices = m_SharedData->GetVertexData();
    // The device byte order equals the stored one here: nothing to undo.
    const StrideIterator it = GetStrideIterator(kShaderChannelColor, ChannelFormat::UNorm8, 4);
    if (it.data != nullptr)
    {
        for (uint32_t v = 0; v < count; ++v)
            std::memcpy(&out[v], it.data + size_t(v) * it.stride, 4);
        return;
    }
    // Colours in another format, such as the floats written by SetColors, take this route and are
    // converted to bytes.
    VertexData wrapped;
    wrapped.WrapExternalArray(out, count, kShaderChannelColor, ChannelFormat::UNorm8, 4);
    CopyChannels(count, kShaderChannelMaskColor, vertices, wrapped);
}

void Mesh::GetColors(ColorRGBA* out) const
{
    const uint32_t count = GetVertexCount();
    std::memset(static_cast<void*>(out), 0, sizeof(ColorRGBA) * count);
    const StrideIterator it = GetStrideIterator(kShaderChannelColor, ChannelFormat::UNorm8, 4);
    if (it.data != nullptr)
    {
        for (uint32_t v = 0; v < count; ++v)
        {
            const uint8_t* c = it.data + size_t(v) * it.stride;
            // Maps bytes 0 to 255 onto 0 to 1: 255 becomes 1.0 and 51 becomes 0.2.
            out[v] = ColorRGBA(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
        }
        return;
    }
    VertexData wrapped;
    wrapped.WrapExternalArray(out, count, kShaderChannelColor, ChannelFormat::Float32, 4);
    CopyChannels(count, kShaderChannelMaskColor, m_SharedData->GetVertexData(), wrapped);
}

// The out array must hold dimension * GetVertexCount() floats. The dimension asked for may differ
// from the stored one, since the copy goes through CopyChannels. With arguments out of range out
// is left untouched.
void Mesh::GetUv(int uvSet, float* out, int dimension) const
{
    if (uvSet < 0 || uvSet > 3 || dimension < 1 || dimension > 4)
        return;
    const uint32_t count = GetVertexCount();
    std::memset(out, 0, sizeof(float) * dimension * count);
    VertexData wrapped;
    wrapped.WrapExternalArray(out, count, kShaderChannelTexCoord0 + uvSet, ChannelFormat::Float32, dimension);
    CopyChannels(count, 1u << (kShaderChannelTexCoord0 + uvSet), m_SharedData->GetVertexData(), wrapped);
}

// Appends to out without clearing it. False means a bad submesh index or a line or point topology;
// an empty submesh is a success that adds nothing.
bool Mesh::AppendSubMeshTriangles(dynamic_array<uint32_t>& out, int subMesh) const
{
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    const SubMesh& record = GetSubMesh(subMesh);
    if (record.topology == kPrimitiveLines || record.topology == kPrimitiveLineStrip ||
        record.topology == kPrimitivePoints)
    {
        ErrorStringObject("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID());
        return false;
    }
    uint32_t count = 0;
    const uint16_t* indices = m_SharedData->GetSubMeshIndices(record, count);
    if (indices == nullptr || count == 0)
        return true;
    switch (record.topology)
    {
    case kPrimitiveTriangles:
        AppendWidened(out, indices, count);
        break;
    case kPrimitiveTriangleStrip:
        ConvertStripToTriangleList(indices, static_cast<int>(count), out);
        break;
    case kPrimitiveQuads:
        // Each quad is split along its a-c diagonal, keeping the winding: 0 1 2 3 becomes 0 1 2
        // and 0 2 3. Leftover indices that don't fill a quad are dropped, so 6 indices give one
        // quad.
        for (uint32_t q = 0; q + 4 <= count; q += 4)
        {
            const uint32_t a = indices[q], b = indices[q + 1], c = indices[q + 2], d = indices[q + 3];
            for (uint32_t index : {a, b, c, a, c, d})
                out.push_back(index);
        }
        break;
    default:
        break;
    }
    return true;
}

// The result of each append is ignored on purpose of the loop: a submesh of lines or points logs
// its error and is skipped, and the others are still gathered.
void Mesh::GetTriangles(dynamic_array<uint32_t>& out) const
{
    out.clear();
    for (int s = 0; s < GetSubMeshCount(); ++s)
        AppendSubMeshTriangles(out, s);
}

// The triangle number runs across the submeshes in order, after strips and quads have become
// lists. The whole list is rebuilt on each call, so code that visits many triangles does better
// with one GetTriangles.
bool Mesh::GetTriangle(uint32_t triangle, uint32_t out[3]) const
{
    dynamic_array<uint32_t> all(kMemTempAlloc);
    GetTriangles(all);
    // Computed in 64 bits because 32 would wrap: for triangle 1431655765 the sum would come out as
    // 2 and pass the test.
    if (uint64_t(triangle) * 3 + 3 > all.size())
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = all[size_t(triangle) * 3 + i];
    return true;
}

// Gives the indices as stored, in the submesh's own topology: a strip stays a strip here, while
// AppendSubMeshTriangles would turn it into a list.
void Mesh::GetIndices(int subMesh, dynamic_array<uint32_t>& out) const
{
    out.clear();
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    uint32_t count = 0;
    const uint16_t* indices = m_SharedData->GetSubMeshIndices(GetSubMesh(subMesh), count);
    if (indices != nullptr)
        AppendWidened(out, indices, count);
}

// Replaces one submesh's indices inside the index buffer shared by the submeshes, moving the
// ranges behind it. The checks run before buffer or submesh record changes, so a refused call
// keeps the old indices.
bool Mesh::SetIndices(const void* indices, uint32_t count, int subMesh, MeshTopology topology, int flags)
{
    UnshareMeshData();
    if (indices == nullptr && count != 0)
    {
        ErrorStringObject("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        ErrorStringObject(
            "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
            GetInstanceID());
        return false;
    }
    // Describes the caller's array only. The mesh's own buffer holds 16-bit indices either way.
    const bool sixteenBit = (flags & kIndices16Bit) != 0;
    const uint32_t vertexCount = GetVertexCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        // Compared at full width, before narrowing. Otherwise an index of 65536 would turn into 0
        // and be accepted.
        const uint32_t index =
            sixteenBit ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
        if (index >= vertexCount)
        {
            ErrorStringObject(
                FormatString("Failed setting triangles. Some indices are referencing out of bounds "
                             "vertices. IndexCount: %d, VertexCount: %d",
                             static_cast<int>(count), static_cast<int>(vertexCount))
                    .c_str(),
                GetInstanceID());
            return false;
        }
    }

    dynamic_array<uint8_t>& buffer = m_SharedData->GetIndexBuffer();
    dynamic_array<SubMesh>& subMeshes = m_SharedData->GetSubMeshes();
    SubMesh& record = subMeshes[subMesh];
    // A range outside the buffer (inconsistent loaded data) is taken as empty
    // at the buffer's end.
    const size_t first = std::min<size_t>(record.firstByte & ~1u, buffer.size() & ~size_t(1));
    // The old length is clipped to what the buffer really holds. Both first and oldBytes are even,
    // so the splice below can't cut an index in half.
    const size_t oldBytes =
        std::min<size_t>(size_t(record.indexCount) * 2, (buffer.size() & ~size_t(1)) - first);
    const size_t newBytes = size_t(count) * 2;
    // Grows or shrinks the gap at the end of the old range, which carries the later submeshes'
    // indices along. Going from 6 indices to 3 at the buffer's start erases bytes 6 to 12, and a
    // following submesh then starts at byte 6 instead of 12.
    if (newBytes > oldBytes)
        buffer.insert(buffer.data() + first + oldBytes, newBytes - oldBytes, uint8_t(0));
    else if (newBytes < oldBytes)
        buffer.erase(buffer.data() + first + newBytes, buffer.data() + first + oldBytes);
    record.firstByte = static_cast<uint32_t>(first);
    record.indexCount = count;
    record.topology = topology;
    // Each later start is rebuilt from its predecessor. This relies on the ranges lying in submesh
    // order with no gaps between them.
    for (size_t s = size_t(subMesh) + 1; s < subMeshes.size(); ++s)
        subMeshes[s].firstByte = subMeshes[s - 1].firstByte + subMeshes[s - 1].indexCount * 2;
    // Taken only now, because the insert or erase above may have moved the buffer's memory.
    uint16_t* out = reinterpret_cast<uint16_t*>(buffer.data() + first);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = sixteenBit ? static_cast<const uint16_t*>(indices)[i]
                            : static_cast<uint16_t>(static_cast<const uint32_t*>(indices)[i]);

    // Both calls read the record and the new indices, so they must follow the copy. Just this
    // submesh's box is recomputed, not the box of the whole mesh.
    UpdateSubMeshVertexRange(subMesh);
    RecalculateSubMeshBounds(subMesh);
    NotifyBoundsChanged();
    if ((flags & kMarkCollisionMeshesDirty) != 0)
        MarkCollisionMeshesOutOfDate();
    SetChannelsDirty(0, true);
    return true;
}

void Mesh::SetSubMeshCount(uint32_t count, bool recalculate)
{
    UnshareMeshData();
    dynamic_array<uint8_t>& buffer = m_SharedData->GetIndexBuffer();
    dynamic_array<SubMesh>& subMeshes = m_SharedData->GetSubMeshes();
    if (count == 0)
    {
        buffer.clear();
        subMeshes.clear();
        return;
    }
    if (count < subMeshes.size())
    {
        // The buffer is cut where the first dropped submesh begins: with starts 0, 12 and 18,
        // keeping two submeshes leaves 18 bytes. The minimum stops a start beyond the buffer from
        // enlarging it with uninitialized bytes.
        buffer.resize_uninitialized(std::min<size_t>(subMeshes[count].firstByte, buffer.size()));
        subMeshes.resize_uninitialized(count);
        return;
    }
    if (count > subMeshes.size())
    {
        SubMesh appended;
        // New submeshes start at the buffer's end, which keeps the ranges in order for SetIndices.
        // Filling one of them later pushes the starts of those behind it.
        appended.firstByte = static_cast<uint32_t>(buffer.size());
        subMeshes.resize_fill(count, appended);
        if (recalculate)
        {
            RecalculateBounds();
            NotifyBoundsChanged();
        }
    }
}

void Mesh::UpdateSubMeshVertexRange(int subMesh)
{
    SubMesh& record = m_SharedData->GetSubMeshes()[subMesh];
    uint32_t count = 0;
    const uint16_t* indices = m_SharedData->GetSubMeshIndices(record, count);
    if (indices == nullptr || count == 0)
    {
        record.firstVertex = 0;
        record.vertexCount = 0;
        return;
    }
    const auto range = std::minmax_element(indices, indices + count);
    record.firstVertex = *range.first;
    // The range spans from the lowest to the highest index, including unused vertices in between:
    // indices 4, 7 and 5 give firstVertex 4 and vertexCount 4.
    record.vertexCount = uint32_t(*range.second) - *range.first + 1;
}

// Covers just the vertices that the submesh's indices name, at their base positions. Blend shapes
// count only in the whole mesh's box. Without float positions or indices the box is zero-sized at
// the origin.
void Mesh::RecalculateSubMeshBounds(int subMesh)
{
    SubMesh& record = m_SharedData->GetSubMeshes()[subMesh];
    const StrideIterator positions = GetStrideIterator(kShaderChannelVertex, ChannelFormat::Float32, 3);
    uint32_t count = 0;
    const uint16_t* indices = m_SharedData->GetSubMeshIndices(record, count);
    Bounds bounds;
    const uint32_t vertexCount = GetVertexCount();
    for (uint32_t i = 0; positions.data != nullptr && indices != nullptr && i < count; ++i)
        if (indices[i] < vertexCount)
            bounds.Add(LoadVector3(positions.data + size_t(indices[i]) * positions.stride));
    record.localAABB = bounds.ToAABB();
}

// Sets the mesh's box and each submesh's box but tells nobody; RecalculateBoundsAndNotify does
// both. The mesh's box takes in vertices that no index uses.
void Mesh::RecalculateBounds()
{
    UnshareMeshData();
    const StrideIterator positions = GetStrideIterator(kShaderChannelVertex, ChannelFormat::Float32, 3);
    const uint32_t vertexCount = GetVertexCount();
    Bounds bounds;
    if (positions.data != nullptr)
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
            bounds.Add(LoadVector3(positions.data + size_t(v) * positions.stride));
        // A shape vertex holds an offset from its base vertex: base x 1 with offset 2 adds a point
        // at x 3. Each offset is added on its own, so sums of several shapes are not covered.
        for (const BlendShapeVertex& shapeVertex : m_Shapes.vertices)
            if (shapeVertex.index < vertexCount)
                bounds.Add(LoadVector3(positions.data + size_t(shapeVertex.index) * positions.stride) +
                           shapeVertex.vertex);
    }
    m_LocalAABB = bounds.ToAABB();
    for (int s = 0; s < GetSubMeshCount(); ++s)
        RecalculateSubMeshBounds(s);
}

void Mesh::RecalculateBoundsAndNotify()
{
    RecalculateBounds();
    NotifyBoundsChanged();
}

void Mesh::SetBounds(const AABB& bounds)
{
    // The box belongs to the mesh and not to the shared record, so nothing needs unsharing. The
    // submesh boxes stay as they are.
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

void Mesh::RecalculateNormals()
{
    UnshareMeshData();
    const uint32_t vertexCount = GetVertexCount();
    if (vertexCount != 0)
    {
        const VertexData& vertices = m_SharedData->GetVertexData();
        // The normal calculation works on raw floats, so both channels must exist as three floats.
        // If they already do, the mask stays 0 and the resize returns at once.
        uint32_t reformat = 0;
        if (!HasFormat(vertices, kShaderChannelVertex, ChannelFormat::Float32, 3))
            reformat |= kShaderChannelMaskVertex;
        if (!HasFormat(vertices, kShaderChannelNormal, ChannelFormat::Float32, 3))
            reformat |= kShaderChannelMaskNormal;
        ResizeVertices(vertexCount,
                       GetAvailableChannels() | kShaderChannelMaskVertex | kShaderChannelMaskNormal, reformat,
                       kDefaultChannelFormats);
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        GetTriangles(triangles);
        // Both iterators must be made after ResizeVertices, which may have replaced the vertex
        // block.
        const StrideIterator positions = GetStrideIterator(kShaderChannelVertex, ChannelFormat::Float32, 3);
        const StrideIterator normals = GetStrideIterator(kShaderChannelNormal, ChannelFormat::Float32, 3);
        if (positions.data != nullptr && normals.data != nullptr)
            ::RecalculateNormals(positions.data, positions.stride, triangles.data(), vertexCount,
                                 static_cast<uint32_t>(triangles.size() / 3), normals.data, normals.stride);
    }
    m_StateFlags |= kVerticesDirty;
    NotifyObjectUsers(kOnDidModifyMesh);
}

void Mesh::Clear(bool keepVertexLayout)
{
    // While others hold the geometry (a canvas renderer keeps the last one it
    // was given), start a record of our own instead of copying what is about
    // to go: only the bind poses and, if asked, the vertex layout stay.
    if (m_SharedData->GetRefCount() != 1)
    {
        SharedMeshData* fresh = ORVEX_NEW_ALIGNED(SharedMeshData, kMemVertexData, 16)(kMemVertexData);
        fresh->GetBindPoses() = m_SharedData->GetBindPoses();
        if (keepVertexLayout)
        {
            const VertexData& vertices = m_SharedData->GetVertexData();
            fresh->GetVertexData().BuildLayout(0, vertices.GetChannelMask(), 0,
                                               vertices.GetStreamChannelMasks(),
                                               vertices.GetChannelFormats());
        }
        // Released only after the bind poses and the layout have been copied out, since the last
        // use of the old record lies just above.
        m_SharedData->Release(kMemVertexData);
        m_SharedData = fresh;
    }
    dynamic_array<SubMesh>& subMeshes = m_SharedData->GetSubMeshes();
    subMeshes.clear();
    // One empty submesh remains, so SetIndices on submesh 0 works right after a clear.
    subMeshes.push_back(SubMesh());
    m_Shapes.Clear();
    m_SharedData->GetIndexBuffer().clear();

    // Read before the vertex data is emptied, because SetChannelsDirty at the end needs the
    // channels that were there.
    const uint32_t previousChannels = GetAvailableChannels();
    if (keepVertexLayout)
    {
        if (GetVertexCount() != 0)
            ResizeVertices(0, previousChannels, 0, m_SharedData->GetVertexData().GetChannelFormats());
    }
    else
    {
        // The old vertex data moves into the local object and goes away with it at the end of this
        // block.
        VertexData empty;
        m_SharedData->GetVertexData().Swap(empty);
    }
    m_StateFlags |= kVerticesDirty;

    FreeArrayMemory(m_SharedData->GetBoneWeights());
    m_StateFlags &= ~kColorsInDeviceOrder;
    ClearSkinCaches();
    SetChannelsDirty(previousChannels, true);
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    UnshareMeshData();
    // Taken after unsharing, because source may be this very mesh and its record may just have
    // been replaced. In that case both sides are one record and the vertices are transformed in
    // place.
    const SharedMeshData& sourceData = *source.m_SharedData;
    const VertexData& sourceVertices = sourceData.GetVertexData();
    const uint32_t channels = sourceVertices.GetChannelMask();
    const uint32_t count = sourceVertices.GetVertexCount();
    if (&sourceData != m_SharedData)
    {
        // Asks for all of the source's channels anew and drops the others, so layout and formats
        // match the source. Bind poses and blend shapes are not copied by this method.
        m_SharedData->GetVertexData().Resize(count, channels, ~channels,
                                             sourceVertices.GetStreamChannelMasks(),
                                             sourceVertices.GetChannelFormats());
        m_SharedData->GetIndexBuffer() = sourceData.GetIndexBuffer();
        m_SharedData->GetSubMeshes() = sourceData.GetSubMeshes();
        m_SharedData->GetBoneWeights() = sourceData.GetBoneWeights();
    }
    VertexData& vertices = m_SharedData->GetVertexData();

    Matrix4x4f inverse;
    InvertMatrix4x4General(matrix, inverse);
    // Runs function over one channel's vertices, provided that it is stored as floats with at
    // least dimension components, since the functions read raw floats. In and out may be the same
    // address, so each function reads its whole input before it writes.
    const auto transform = [&](int channel, int dimension, auto&& function)
    {
        const StrideIterator in = sourceVertices.MakeStrideIterator(channel);
        const StrideIterator out = vertices.MakeStrideIterator(channel);
        if (in.data == nullptr || out.data == nullptr ||
            sourceVertices.GetChannel(channel).GetFormat() != ChannelFormat::Float32 ||
            sourceVertices.GetChannel(channel).dimension < dimension)
            return;
        for (uint32_t v = 0; v < count; ++v)
            function(in.data + size_t(v) * in.stride, out.data + size_t(v) * out.stride);
    };
    transform(kShaderChannelVertex, 3,
              [&](const uint8_t* in, uint8_t* out)
              {
                  const Vector3f p = matrix.MultiplyPoint3(LoadVector3(in));
                  const float values[3] = {p.x, p.y, p.z};
                  StoreFloats(out, values, 3);
              });
    transform(kShaderChannelNormal, 3,
              [&](const uint8_t* in, uint8_t* out)
              {
                  // Scaling x by 2 shows why the matrix itself won't do: normal (1, 1, 0) becomes
                  // (0.5, 1, 0) before normalizing, which stays perpendicular to the stretched
                  // surface, where the plain matrix would give (2, 1, 0).
                  const Vector3f n = LoadVector3(in);
                  // The inverse transpose of the 3 x 3 part.
                  Vector3f t(inverse.Get(0, 0) * n.x + inverse.Get(1, 0) * n.y + inverse.Get(2, 0) * n.z,
                             inverse.Get(0, 1) * n.x + inverse.Get(1, 1) * n.y + inverse.Get(2, 1) * n.z,
                             inverse.Get(0, 2) * n.x + inverse.Get(1, 2) * n.y + inverse.Get(2, 2) * n.z);
                  t = NormalizeSafe(t);
                  const float values[3] = {t.x, t.y, t.z};
                  StoreFloats(out, values, 3);
              });
    transform(kShaderChannelTangent, 4,
              [&](const uint8_t* in, uint8_t* out)
              {
                  // The fourth component passes through unchanged. The direction is transformed as
                  // a vector, not a point, and normalized again.
                  float w;
                  std::memcpy(&w, in + 12, 4);
                  const Vector3f t = NormalizeSafe(matrix.MultiplyVector3(LoadVector3(in)));
                  const float values[4] = {t.x, t.y, t.z, w};
                  StoreFloats(out, values, 4);
              });
    if (&sourceData != m_SharedData)
    {
        // Colours and the four uv sets don't depend on the matrix and are copied as they are. In
        // the in-place case they are already there.
        const uint32_t unchanged = kShaderChannelMaskColor | (0xFu << kShaderChannelTexCoord0);
        CopyChannels(count, channels & unchanged, sourceVertices, vertices);
    }
    // The colours came over in the source's byte order, so the flag that describes it has to come
    // from the source too.
    m_StateFlags = (m_StateFlags & ~kColorsInDeviceOrder) | (source.m_StateFlags & kColorsInDeviceOrder);
    m_LocalAABB = source.m_LocalAABB;
    MarkCollisionMeshesOutOfDate();
    SetChannelsDirty(channels, true);
    ClearSkinCaches();
}

void Mesh::SwapIndexBytes()
{
    dynamic_array<uint8_t>& buffer = m_SharedData->GetIndexBuffer();
    // Turns the bytes 12 34 of an index into 34 12; a second call restores them. The bound i + 1
    // leaves an odd last byte alone and copes with an empty buffer.
    for (size_t i = 0; i + 1 < buffer.size(); i += 2)
        std::swap(buffer[i], buffer[i + 1]);
}
