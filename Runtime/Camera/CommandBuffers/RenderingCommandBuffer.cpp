/*
 * Records rendering commands in one byte stream and replays them on the graphics device. Execute
 * walks the stream: FrameCommand checks that a command lies wholly inside it, a PayloadReader
 * takes out the fields in their recorded order, and the draw, target and global helpers carry them
 * out. Textures fetched by one command are kept by name in m_TemporaryTextures, where
 * ResolveRenderTarget finds them for later ones. They outlast Execute until a release command or
 * ReleaseTemporaryTextures removes them. Changed targets and the stencil flag are put back at the
 * end, while global shader properties stay set.
 */
#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraRenderRegistry.h"
#include "Runtime/Camera/ImmediateMeshDrawing.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GfxDevice/GfxDevice.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/Object.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

RenderingCommandBuffer::RenderingCommandBuffer(const char* name) : m_Name(name != nullptr ? name : "") {}

// The base is default-constructed, so the copy starts with sharing state of its own instead of the
// source's. Its stream block is exactly as large as the bytes in use.
RenderingCommandBuffer::RenderingCommandBuffer(const RenderingCommandBuffer& other)
    : ThreadSharedObject(), m_TemporaryTextures(other.m_TemporaryTextures), m_Name(other.m_Name)
{
    AppendStreamBytes(other.m_Stream, other.m_StreamSize);
}

RenderingCommandBuffer::~RenderingCommandBuffer()
{
    if (m_Stream != nullptr)
        ORVEX_FREE(kLabel, m_Stream);
}

RenderingCommandBuffer* RenderingCommandBuffer::Create(const char* name)
{
    return ORVEX_NEW(RenderingCommandBuffer, kLabel)(name);
}

RenderingCommandBuffer* RenderingCommandBuffer::CreateCopy(const RenderingCommandBuffer& other)
{
    return ORVEX_NEW(RenderingCommandBuffer, kLabel)(other);
}

// Makes room for `capacity` bytes in total, not on top of the present size. With 100 bytes
// allocated, a request for 120 gives 200 and a request for 500 gives 500. Growing moves the
// contents to a new block, so earlier pointers into the stream become invalid.
void RenderingCommandBuffer::Reserve(size_t capacity)
{
    if (capacity <= m_StreamCapacity)
        return;
    // The first block is exactly the size asked for; later ones double.
    size_t grown = m_StreamCapacity * 2;
    if (grown < capacity)
        grown = capacity;
    uint8_t* stream = static_cast<uint8_t*>(ORVEX_MALLOC_ALIGNED(kLabel, grown, 64));
    if (m_StreamSize != 0)
        std::memcpy(stream, m_Stream, m_StreamSize);
    if (m_Stream != nullptr)
        ORVEX_FREE(kLabel, m_Stream);
    m_Stream = stream;
    m_StreamCapacity = grown;
}

// Adds the bytes without padding, so whoever records a command has to lay it out with the
// alignment that FrameCommand expects. `bytes` must not point into this buffer's own stream,
// because Reserve may free that block before the copy.
void RenderingCommandBuffer::AppendStreamBytes(const void* bytes, size_t size)
{
    // Copying an empty buffer can arrive here with a null source, which must not reach memcpy even
    // for zero bytes.
    if (size == 0)
        return;
    Reserve(m_StreamSize + size);
    std::memcpy(m_Stream + m_StreamSize, bytes, size);
    m_StreamSize += size;
}

// A linear search in which the first entry with the name wins. Null means that the name is not
// held at present.
RenderTexture* RenderingCommandBuffer::FindTemporaryTexture(int32_t nameID) const
{
    for (const auto& pair : m_TemporaryTextures)
    {
        if (pair.first == nameID)
            return pair.second;
    }
    return nullptr;
}

namespace
{
// Mode of the per-command messages (logged every time) and of the
// target-resolution messages (logged once).
constexpr uint32_t kCommandErrorMode = 256;
constexpr uint32_t kResolveWarningMode = 512;
// The kind reported as the previous command before the first one.
constexpr int32_t kNoPreviousCommand = 16;
// The render-texture colour format of shadow maps.
constexpr int kShadowMapColorFormat = 3;

// Fixed payload bytes of each kind, before any property block.
constexpr size_t kPayloadSize[kRenderCommandKindCount] = {12, 80, 88, 88, 20, 120, 32, 28,
                                                          32, 4,  8,  20, 68, 16,  16, 16};

// The mask works only for an alignment that is a power of two. An offset of 13 with alignment 4
// gives (13 + 3) & ~3 = 16, and 16 stays 16.
size_t Align(size_t offset, size_t alignment)
{
    return (offset + alignment - 1) & ~(alignment - 1);
}

void ReportCommandError(const EngineString& message)
{
    ReportLogMessage(message.c_str(), 0, __FILE__, __LINE__, kCommandErrorMode, 0);
}

// Commands hold instance IDs instead of pointers, so objects are looked up when the command runs.
// ID 0 and an object of another type both give null.
template <class T> T* FindObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return dynamic_cast<T*>(InstanceIDToObject(instanceID, 0));
}

// Reads the payload fields in order; the caller has checked that the whole
// payload lies inside the stream.
class PayloadReader
{
public:
    explicit PayloadReader(const uint8_t* data) : m_Data(data) {}
    // The copy through memcpy works at any address and keeps to the aliasing rules. Like the other
    // readers, it moves on by exactly the bytes it took, so calls must follow the payload's field
    // order.
    int32_t Int()
    {
        int32_t value;
        std::memcpy(&value, m_Data, 4);
        m_Data += 4;
        return value;
    }
    // Advances by two bytes only. DrawMesh stores two shorts in a row, which together fill one
    // four-byte slot before the next Int.
    int16_t Short()
    {
        int16_t value;
        std::memcpy(&value, m_Data, 2);
        m_Data += 2;
        return value;
    }
    float Float()
    {
        float value;
        std::memcpy(&value, m_Data, 4);
        m_Data += 4;
        return value;
    }
    void Floats(float* out, int count)
    {
        std::memcpy(out, m_Data, 4 * static_cast<size_t>(count));
        m_Data += 4 * static_cast<size_t>(count);
    }
    // Takes twelve bytes. The separate statements fix the order in which the three fields are
    // read.
    RenderTargetSpec Spec()
    {
        RenderTargetSpec spec;
        spec.instanceID = Int();
        spec.builtinKind = Int();
        spec.nameID = Int();
        return spec;
    }
    void Skip(size_t bytes) { m_Data += bytes; }
    const uint8_t* Position() const { return m_Data; }

private:
    const uint8_t* m_Data;
};

// A flat property sheet from the stream is used only when every range, count
// and value offset lies inside its block.
bool IsFlatSheetUsable(const uint8_t* block, size_t size)
{
    // The block consists of the range table, two arrays with four bytes per property (the second
    // holds the value offsets), one byte per property padded to a multiple of four, the values,
    // and four closing bytes.
    constexpr size_t kRangesBytes = sizeof(int32_t) * (kShaderPropKindCount + 1);
    if (size < kRangesBytes + 4)
        return false;
    int32_t ranges[kShaderPropKindCount + 1];
    std::memcpy(ranges, block, sizeof(ranges));
    if (ranges[0] != 0)
        return false;
    // Ranges that start at zero and never fall cannot be negative, so the last one can be cast to
    // an unsigned count and each index in the loop further down stays below it.
    for (int k = 0; k < kShaderPropKindCount; ++k)
    {
        if (ranges[k] > ranges[k + 1])
            return false;
    }
    const size_t count = static_cast<size_t>(ranges[kShaderPropKindCount]);
    // Rejects an absurd count before it enters the size sums.
    if (count > size)
        return false;
    // With three properties this is 24 + 8 * 3 + 4 = 52, since the three single bytes round up to
    // four. Such a block needs at least 56 bytes with the closing four.
    const size_t header = kRangesBytes + 8 * count + (count + 3) / 4 * 4;
    if (header + 4 > size)
        return false;
    const size_t valueBytes = size - 4 - header;
    static constexpr size_t kValueSize[kShaderPropKindCount] = {4, 16, 64, sizeof(TexEnv), 4};
    const uint8_t* offsets = block + kRangesBytes + 4 * count;
    for (int k = 0; k < kShaderPropKindCount; ++k)
    {
        for (int32_t i = ranges[k]; i < ranges[k + 1]; ++i)
        {
            int32_t offset;
            std::memcpy(&offset, offsets + 4 * static_cast<size_t>(i), 4);
            // The offset is compared with the value area before it is subtracted, so the
            // subtraction cannot wrap. In an area of 64 bytes, a 64-byte value fits at offset 0
            // but not at 4.
            if (offset < 0 || (offset & 3) != 0 || static_cast<size_t>(offset) > valueBytes ||
                kValueSize[k] > valueBytes - static_cast<size_t>(offset))
                return false;
        }
    }
    return true;
}

RenderTexture* RenderTextureOfID(int32_t instanceID)
{
    return FindObject<RenderTexture>(instanceID);
}

// Depth-buffer bits as the render buffer manager's depth format.
int DepthFormatOfBits(int bits)
{
    if (bits <= 0)
        return 0;
    // So 16 bits give format 1, while 24 and 32 bits give format 2.
    return bits <= 16 ? 1 : 2;
}

// Runs `draw` for the pass, or for every pass with -1; false for a pass
// outside the material's passes.
template <class Draw> bool ForEachPass(Material& material, int pass, ShaderPassContext& context, Draw&& draw)
{
    Shader* shader = material.GetShader();
    const int passCount = material.GetPassCount();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    // With two passes, -1 runs both, 0 or 1 runs that one, and 2 or -2 returns false. A pass for
    // which SetPass gives no bindings is not drawn but does not count as a failure, so the result
    // speaks only about the index.
    if (pass == -1)
    {
        for (int p = 0; p < passCount; ++p)
        {
            if (const VertexChannelBindings* bindings = material.SetPass(p, context, subShader))
                draw(*bindings);
        }
        return true;
    }
    if (pass < 0 || pass >= passCount)
        return false;
    if (const VertexChannelBindings* bindings = material.SetPass(pass, context, subShader))
        draw(*bindings);
    return true;
}

// The command at `cursor`: its kind, where its payload starts and where the
// next command starts; false for an unknown kind or a command cut short by
// the end of the stream.
bool FrameCommand(const uint8_t* stream, size_t size, size_t cursor, int32_t& kind, size_t& payload,
                  size_t& next)
{
    // Stays -1 when fewer than four bytes are left, which fails the range test below and is the
    // number the error message then shows. `cursor` must lie below `size`, or the subtraction
    // would wrap.
    kind = -1;
    if (size - cursor >= 4)
        std::memcpy(&kind, stream + cursor, 4);
    payload = 0;
    next = 0;
    bool fits = kind >= 0 && kind < kRenderCommandKindCount;
    if (fits)
    {
        // A plugin event begins with a function pointer, so its payload starts at a multiple of
        // eight. For such a command at offset 8 the payload is at 16, where other kinds would have
        // it at 12.
        payload = Align(cursor + 4, kind == kRenderCommandPluginEvent ? 8 : 4);
        // The table has to agree with what the helpers read. DrawMesh takes a 64-byte matrix, two
        // IDs, two shorts and a block size, which is 64 + 8 + 4 + 4 = 80. Blit reads 30 bytes of
        // its 32, the rest being padding.
        const size_t fixed = kPayloadSize[kind];
        // The first comparison guards the subtraction in the second, which could otherwise wrap to
        // a huge number.
        fits = payload <= size && fixed <= size - payload;
        next = payload + fixed;
        // The kinds in this range must stay next to each other in the enumeration. Their fixed
        // part ends with the size of a property block, hence the read at next - 4. A DrawMesh at
        // offset 0 has its payload at 4 and `next` at 84. With 60 read at offset 80, `next`
        // becomes 144.
        if (fits && kind >= kRenderCommandDrawMesh && kind <= kRenderCommandDrawProceduralIndirect)
        {
            int32_t blockSize;
            std::memcpy(&blockSize, stream + next - 4, 4);
            // Zero or less means that no block follows. ExecuteDrawCommand uses the same test
            // before it reads one.
            if (blockSize > 0)
            {
                fits = static_cast<size_t>(blockSize) <= size - next;
                next += static_cast<size_t>(blockSize);
            }
        }
        // The rounding can put `next` up to three bytes past the end of the stream, so the loop in
        // Execute has to test for less than the size, not for equality.
        next = Align(next, 4);
    }
    return fits;
}

// A command whose objects are gone is dropped silently, while a bad pass index is reported. In
// both cases Execute carries on with the next command, because its position comes from
// FrameCommand and not from how far the reader got.
void ExecuteDrawCommand(int32_t kind, PayloadReader& in, GfxDevice& device, ShaderPassContext& context)
{
    switch (kind)
    {
    case kRenderCommandDrawRenderer:
    {
        const int32_t rendererID = in.Int();
        const int32_t materialID = in.Int();
        const int16_t subMesh = in.Short();
        const int16_t pass = in.Short();
        Renderer* renderer = FindObject<Renderer>(rendererID);
        Material* material = FindObject<Material>(materialID);
        if (renderer == nullptr || material == nullptr || material->GetShader() == nullptr)
            break;
        if (renderer->m_TransformDirty || renderer->m_BoundsDirty)
        {
            renderer->UpdateTransformInfo();
            renderer->m_TransformDirty = false;
        }
        // Fetched after the refresh above, so that the matrix sent to the device is the updated
        // one.
        const TransformInfo& transform = renderer->GetTransformInfo();
        device.SetWorldMatrixAndType(transform.worldMatrix, transform.transformType);
        const int subset = renderer->GetSubsetIndex(subMesh);
        if (!ForEachPass(*material, pass, context,
                         [&](const VertexChannelBindings& bindings)
                         { static_cast<BaseRenderer*>(renderer)->Render(subset, bindings); }))
            ReportCommandError(FormatString("RenderingCommandBuffer: invalid pass index %i in DrawRenderer",
                                            static_cast<int>(pass)));
        break;
    }
    case kRenderCommandDrawMesh:
    {
        Matrix4x4f matrix;
        in.Floats(matrix.GetPtr(), 16);
        const int32_t meshID = in.Int();
        const int32_t materialID = in.Int();
        const int16_t subMesh = in.Short();
        const int16_t pass = in.Short();
        const int32_t blockSize = in.Int();
        ShaderPropertySheet properties(kMemTempAlloc);
        // The sheet is given an address inside the stream, so nothing may be appended to this
        // buffer while the command runs. An unusable block leaves the sheet empty, and the mesh is
        // drawn without extra properties.
        if (blockSize > 0 && IsFlatSheetUsable(in.Position(), static_cast<size_t>(blockSize)))
            properties.ReadFlatBorrowed(in.Position(), static_cast<size_t>(blockSize));
        Material* material = FindObject<Material>(materialID);
        Mesh* mesh = FindObject<Mesh>(meshID);
        if (material == nullptr || mesh == nullptr)
            break;
        device.SetWorldMatrix(matrix);
        if (!ForEachPass(*material, pass, context,
                         [&](const VertexChannelBindings& bindings)
                         {
                             // Runs once for each pass drawn, after SetPass and just before the
                             // draw call.
                             if (properties.GetPropertyCount() > 0)
                                 device.SetShaderPropertiesCopied(properties);
                             DrawMeshNow(bindings, *mesh, matrix, subMesh);
                         }))
            ReportCommandError(FormatString("RenderingCommandBuffer: invalid pass index %i in DrawMesh",
                                            static_cast<int>(pass)));
        break;
    }
    case kRenderCommandDrawProcedural:
    case kRenderCommandDrawProceduralIndirect:
    {
        Matrix4x4f matrix;
        in.Floats(matrix.GetPtr(), 16);
        const int32_t materialID = in.Int();
        const int32_t pass = in.Int();
        const int32_t topology = in.Int();
        const int32_t first = in.Int();
        const int32_t second = in.Int();
        const int32_t blockSize = in.Int();
        ShaderPropertySheet properties(kMemTempAlloc);
        if (blockSize > 0 && IsFlatSheetUsable(in.Position(), static_cast<size_t>(blockSize)))
            properties.ReadFlatBorrowed(in.Position(), static_cast<size_t>(blockSize));
        Material* material = FindObject<Material>(materialID);
        // The topology is a plain number from the stream, so its range is checked before the casts
        // to GfxPrimitiveType below.
        if (material == nullptr || topology < kPrimitiveTriangles || topology > kPrimitivePoints)
            break;
        const bool indirect = kind == kRenderCommandDrawProceduralIndirect;
        device.SetWorldMatrix(matrix);
        if (!ForEachPass(*material, pass, context,
                         [&](const VertexChannelBindings&)
                         {
                             if (properties.GetPropertyCount() > 0)
                                 device.SetShaderPropertiesCopied(properties);
                             // Both kinds share one payload layout; only the meaning of the last
                             // two numbers depends on the call that receives them.
                             if (indirect)
                                 DrawProceduralIndirect(static_cast<GfxPrimitiveType>(topology), first,
                                                        second);
                             else
                                 DrawProcedural(static_cast<GfxPrimitiveType>(topology), first, second);
                         }))
            ReportCommandError(FormatString("RenderingCommandBuffer: invalid pass index %i in %s", pass,
                                            indirect ? "DrawProceduralIndirect" : "DrawProcedural"));
        break;
    }
    default:
        break;
    }
}

// True when the command changed the render targets.
bool ExecuteTargetCommand(RenderingCommandBuffer& buffer, int32_t kind, PayloadReader& in, GfxDevice& device)
{
    bool targetsChanged = false;
    switch (kind)
    {
    case kRenderCommandSetRenderTarget:
    {
        const RenderTargetSpec spec = in.Spec();
        const int32_t mip = in.Int();
        const int32_t face = in.Int();
        RenderTexture* texture = RenderTextureOfID(spec.instanceID);
        // `texture` goes in as whatever the instance ID gave and is replaced when the spec has a
        // built-in kind or a temporary name. On failure the active target stays as it is.
        if (buffer.ResolveRenderTarget(spec.builtinKind, spec.nameID, "SetRenderTarget", texture))
        {
            RenderTexture::SetActive(texture, mip, face);
            targetsChanged = true;
        }
        break;
    }
    case kRenderCommandSetRenderTargetMulti:
    {
        const int32_t count = in.Int();
        int32_t ids[kMaxColorRenderTargets];
        int32_t kinds[kMaxColorRenderTargets];
        int32_t names[kMaxColorRenderTargets];
        // All slots are stored whatever the count is, which keeps the payload at one size: 4 for
        // the count, 3 * 8 * 4 = 96 for the arrays, 12 for the depth spec and 8 for mip and face,
        // 120 in all.
        for (int32_t& id : ids)
            id = in.Int();
        for (int32_t& k : kinds)
            k = in.Int();
        for (int32_t& n : names)
            n = in.Int();
        const RenderTargetSpec depthSpec = in.Spec();
        const int32_t mip = in.Int();
        const int32_t face = in.Int();
        // The count indexes the fixed arrays in the loops below, so it has to be checked before
        // them.
        if (count < 1 || count > kMaxColorRenderTargets)
        {
            ReportCommandError(FormatString(
                "RenderingCommandBuffer: invalid color buffer count %d in SetRenderTarget", count));
            break;
        }
        RenderTexture* textures[kMaxColorRenderTargets] = {};
        bool ok = true;
        // Stops at the first colour target that cannot be resolved. The depth target is then not
        // looked up either, and no target is changed.
        for (int i = 0; i < count && ok; ++i)
        {
            textures[i] = RenderTextureOfID(ids[i]);
            ok = buffer.ResolveRenderTarget(kinds[i], names[i], "SetRenderTarget color buffer", textures[i]);
        }
        RenderTexture* depthTexture = RenderTextureOfID(depthSpec.instanceID);
        if (!ok || !buffer.ResolveRenderTarget(depthSpec.builtinKind, depthSpec.nameID,
                                               "SetRenderTarget depth buffer", depthTexture))
            break;
        RenderSurfaceBase* colors[kMaxColorRenderTargets] = {};
        for (int i = 0; i < count; ++i)
        {
            // The texture is created before its surface is asked for. A null texture stands for
            // the back buffer, and the depth target below follows the same rule.
            if (textures[i] != nullptr && !textures[i]->IsCreated())
                textures[i]->Create();
            colors[i] =
                textures[i] != nullptr ? textures[i]->GetColorSurface() : device.GetBackBufferColorSurface();
        }
        if (depthTexture != nullptr && !depthTexture->IsCreated())
            depthTexture->Create();
        RenderSurfaceBase* depth =
            depthTexture != nullptr ? depthTexture->GetDepthSurface() : device.GetBackBufferDepthSurface();
        RenderTargetSetup setup;
        SetRenderTargetSurfaces(setup, count, colors, depth, mip, face, 0);
        ApplyRenderTargetSetup(setup, textures);
        targetsChanged = true;
        break;
    }
    case kRenderCommandBlit:
    {
        const RenderTargetSpec sourceSpec = in.Spec();
        const RenderTargetSpec destinationSpec = in.Spec();
        const int32_t materialID = in.Int();
        const int16_t pass = in.Short();
        Texture* source = FindObject<Texture>(sourceSpec.instanceID);
        // The source may be any kind of texture. For one that is not a render texture the cast
        // gives null, and without a built-in kind or a name it stays null, so `source` keeps the
        // texture found by its ID.
        RenderTexture* resolvedSource = dynamic_cast<RenderTexture*>(source);
        const bool sourceOK = buffer.ResolveRenderTarget(sourceSpec.builtinKind, sourceSpec.nameID,
                                                         "Blit source", resolvedSource);
        if (resolvedSource != nullptr)
            source = resolvedSource;
        RenderTexture* destination = RenderTextureOfID(destinationSpec.instanceID);
        // Resolved even when the source has failed, so that a problem with either one is logged.
        const bool destinationOK = buffer.ResolveRenderTarget(
            destinationSpec.builtinKind, destinationSpec.nameID, "Blit destination", destination);
        if (!sourceOK || !destinationOK)
            break;
        // A material ID of 0, or one that finds no material, leads to the plain blit.
        if (Material* material = FindObject<Material>(materialID))
            BlitMaterial(source, destination, material, pass, true, -1, Vector2f(1.0f, 1.0f),
                         Vector2f(0.0f, 0.0f));
        else
            Blit(source, destination);
        // Counts as a target change, so Execute sets the earlier targets again after the buffer.
        targetsChanged = true;
        break;
    }
    default:
        break;
    }
    return targetsChanged;
}

// The clear, the global shader properties, shadow-map sampling (the first
// texture changed and its filter are kept to restore after the buffer) and
// plugin events.
void ExecuteGlobalCommand(RenderingCommandBuffer& buffer, int32_t kind, PayloadReader& in, GfxDevice& device,
                          ShaderPassContext& context, RenderTexture*& shadowSamplingTexture,
                          int& shadowSamplingFilter)
{
    switch (kind)
    {
    case kRenderCommandClear:
    {
        ColorRGBA color;
        color.r = in.Float();
        color.g = in.Float();
        color.b = in.Float();
        color.a = in.Float();
        const int32_t flags = in.Int();
        const float depth = in.Float();
        const int32_t stencil = in.Int();
        device.Clear(static_cast<uint32_t>(flags), color, depth, stencil);
        break;
    }
    case kRenderCommandSetGlobalFloat:
    {
        // Read in a statement of its own: C++ does not fix the order in which arguments are
        // evaluated, and the reader must take the name before the value.
        const int32_t nameID = in.Int();
        context.properties.SetFloat(nameID, false, in.Float());
        break;
    }
    case kRenderCommandSetGlobalVector:
    {
        const int32_t nameID = in.Int();
        float v[4];
        in.Floats(v, 4);
        context.properties.SetVector(nameID, v[0], v[1], v[2], v[3]);
        break;
    }
    case kRenderCommandSetGlobalMatrix:
    {
        const int32_t nameID = in.Int();
        float m[16];
        in.Floats(m, 16);
        context.properties.SetMatrix(nameID, m);
        break;
    }
    case kRenderCommandSetGlobalTexture:
    {
        const int32_t nameID = in.Int();
        const RenderTargetSpec spec = in.Spec();
        RenderTexture* texture = RenderTextureOfID(spec.instanceID);
        // When the texture cannot be resolved, the property keeps the value it had.
        if (buffer.ResolveRenderTarget(spec.builtinKind, spec.nameID, "SetGlobalTexture", texture))
            context.properties.SetTextureNoScaleOffset(nameID, texture);
        break;
    }
    case kRenderCommandSetShadowmapSampling:
    {
        const RenderTargetSpec spec = in.Spec();
        const int32_t mode = in.Int();
        RenderTexture* texture = RenderTextureOfID(spec.instanceID);
        // A target that resolves to null or to a texture of another colour format is passed over
        // without a message; a failed lookup has already logged one.
        if (!buffer.ResolveRenderTarget(spec.builtinKind, spec.nameID, "Shadowmap", texture) ||
            texture == nullptr || texture->GetColorFormat() != kShadowMapColorFormat)
            break;
        // Has to run before the calls below, or the filter kept for later would be the changed
        // one.
        if (shadowSamplingTexture == nullptr)
        {
            shadowSamplingTexture = texture;
            shadowSamplingFilter = texture->GetFilterMode();
        }
        texture->SetCompareMode(mode);
        if (mode == 1)
            texture->SetFilterMode(0);
        break;
    }
    case kRenderCommandPluginEvent:
    {
        // The stream holds the bytes of the function pointer itself, so the command has a meaning
        // only in the process that recorded it. With 8-byte pointers, 12 of the 16 payload bytes
        // are read and the rest is padding.
        PluginEventCallback callback;
        std::memcpy(&callback, in.Position(), sizeof(callback));
        in.Skip(sizeof(callback));
        const int32_t eventID = in.Int();
        device.IssuePluginEventAndData(callback, eventID);
        break;
    }
    default:
        break;
    }
}
} // namespace

// Tries the built-in kind first and the temporary name second. `texture` is input and output: with
// neither given it keeps what the caller found by instance ID. True with a null texture is a valid
// result, which SetRenderTarget's multi-target form takes as the back buffer. False means that the
// command has to be skipped, and `texture` is then unchanged.
bool RenderingCommandBuffer::ResolveRenderTarget(int builtinKind, int32_t nameID, const char* commandName,
                                                 RenderTexture*& texture)
{
    if (builtinKind >= kBuiltinRenderTextureCurrentActive && builtinKind <= kBuiltinRenderTextureLastSlot)
    {
        Camera* camera = GetCameraRenderRegistry().GetCurrentCamera();
        if (builtinKind == kBuiltinRenderTextureCurrentActive)
        {
            texture = RenderTexture::GetActive();
            return true;
        }
        if (builtinKind == kBuiltinRenderTextureCameraTarget)
        {
            // Without a current camera this gives null and still succeeds, unlike the render
            // loop's slots below, where null is a failure.
            texture = camera != nullptr ? camera->GetCurrentRenderTarget() : nullptr;
            return true;
        }
        RenderLoop* loop = camera != nullptr ? camera->GetRenderLoop() : nullptr;
        const CameraRenderHooks& hooks = GetCameraRenderHooks();
        // A render loop without the hook produces this report and the not-found message below; a
        // missing camera or loop produces only the latter.
        if (loop != nullptr && hooks.renderLoopTextureSlot == nullptr)
            ReportMissingCameraRenderHook("find a render loop's built-in texture");
        RenderTexture* slot = loop != nullptr && hooks.renderLoopTextureSlot != nullptr
                                  ? hooks.renderLoopTextureSlot(*loop, builtinKind)
                                  : nullptr;
        if (slot == nullptr)
        {
            const EngineString message = FormatString(
                "CommandBuffer: built-in render texture type %i not found while executing %s (%s)",
                builtinKind, m_Name.c_str(), commandName);
            ReportLogMessageOnce(message.c_str(), kResolveWarningMode, 0);
            return false;
        }
        texture = slot;
        return true;
    }
    // Reached only for specs without a built-in kind, so a name stored beside a built-in kind is
    // ignored. -1 marks the absence of a name.
    if (nameID == -1)
        return true;
    RenderTexture* temporary = FindTemporaryTexture(nameID);
    if (temporary == nullptr)
    {
        FastPropertyName name;
        name.index = nameID;
        const EngineString message =
            FormatString("CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                         name.GetName(), m_Name.c_str(), commandName);
        ReportLogMessageOnce(message.c_str(), kResolveWarningMode, 0);
        return false;
    }
    texture = temporary;
    return true;
}

// The list is emptied even when there is no manager to take the textures, so later lookups cannot
// find them and a second call does nothing.
void RenderingCommandBuffer::ReleaseTemporaryTextures()
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    for (const auto& pair : m_TemporaryTextures)
    {
        if (manager != nullptr && pair.second != nullptr)
            manager->ReleaseTempBuffer(pair.second);
    }
    m_TemporaryTextures.clear();
}

void RenderingCommandBuffer::Execute(ShaderPassContext& context)
{
    if (m_StreamSize == 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();

    // The targets to return to when a command changes them.
    const int savedCount =
        std::clamp(device.GetActiveRenderTargetCount(), 1, static_cast<int>(kMaxColorRenderTargets));
    // The clamp above saves at least one slot when the device reports no colour target, and no
    // more than these arrays hold.
    RenderSurfaceBase* savedColors[kMaxColorRenderTargets] = {};
    RenderTexture* savedTextures[kMaxColorRenderTargets] = {};
    for (int i = 0; i < savedCount; ++i)
    {
        savedColors[i] = device.GetActiveRenderColorSurface(i);
        savedTextures[i] = RenderTexture::GetActive(i);
    }
    RenderSurfaceBase* savedDepth = device.GetActiveRenderDepthSurface();
    const int savedCubeFace = device.GetActiveCubeFace();
    // No return lies between this line and the end of the function, so the caller's value is put
    // back even after a faulty stream.
    const bool savedStencil = context.stencil;
    context.stencil = true;

    bool targetsChanged = false;
    RenderTexture* shadowSamplingTexture = nullptr;
    int shadowSamplingFilter = 0;
    int32_t previousKind = kNoPreviousCommand;
    const uint8_t* const stream = m_Stream;
    const size_t size = m_StreamSize;
    size_t cursor = 0;
    while (cursor < size)
    {
        int32_t kind;
        size_t payload;
        size_t next;
        if (!FrameCommand(stream, size, cursor, kind, payload, next))
        {
            // An unknown kind, or a command cut short by the end of the stream.
            ReportCommandError(
                FormatString("Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s", kind,
                             previousKind, m_Name.c_str()));
            // Without a valid frame the start of the next command is unknown, so the rest of the
            // stream is dropped. Leaving the loop instead of the function lets the state below be
            // restored.
            break;
        }
        PayloadReader in(stream + payload);
        switch (kind)
        {
        case kRenderCommandDrawRenderer:
        case kRenderCommandDrawMesh:
        case kRenderCommandDrawProcedural:
        case kRenderCommandDrawProceduralIndirect:
            ExecuteDrawCommand(kind, in, device, context);
            break;
        case kRenderCommandSetRenderTarget:
        case kRenderCommandSetRenderTargetMulti:
        case kRenderCommandBlit:
            // The flag is only ever raised: one successful change requires the restore, and a
            // later command that fails must not cancel it.
            if (ExecuteTargetCommand(*this, kind, in, device))
                targetsChanged = true;
            break;
        case kRenderCommandGetTemporaryTexture:
        {
            const int32_t nameID = in.Int();
            const int32_t width = in.Int();
            const int32_t height = in.Int();
            const int32_t format = in.Int();
            const int32_t depthBits = in.Int();
            const int32_t filter = in.Int();
            const int32_t readWrite = in.Int();
            const int32_t antiAliasing = in.Int();
            RenderTexture* texture = GetRenderBufferManager().GetTempBuffer(
                width, height, DepthFormatOfBits(depthBits), format, 0, readWrite, antiAliasing);
            // Leaves the switch, not the loop. The name is not recorded, so unless an earlier
            // entry has it, later commands that use it as a target fail in ResolveRenderTarget and
            // are skipped.
            if (texture == nullptr)
                break;
            texture->SetFilterMode(filter);
            // Also set as a global property, so shaders can read the texture by this name without
            // a SetGlobalTexture command.
            context.properties.SetTextureNoScaleOffset(nameID, texture);
            m_TemporaryTextures.emplace_back(nameID, texture);
            break;
        }
        case kRenderCommandReleaseTemporaryTexture:
        {
            const int32_t nameID = in.Int();
            for (size_t i = 0; i < m_TemporaryTextures.size(); ++i)
            {
                if (m_TemporaryTextures[i].first != nameID)
                    continue;
                if (m_TemporaryTextures[i].second != nullptr)
                    GetRenderBufferManager().ReleaseTempBuffer(m_TemporaryTextures[i].second);
                // The last entry fills the gap, so nothing is shifted but the order changes:
                // releasing A from A, B, C leaves C, B. The search then ends, so one command
                // releases one entry.
                m_TemporaryTextures[i] = m_TemporaryTextures.back();
                m_TemporaryTextures.pop_back();
                break;
            }
            break;
        }
        // FrameCommand has already refused unknown kinds, so what arrives here are the clear,
        // global property, shadow sampling and plugin commands.
        default:
            ExecuteGlobalCommand(*this, kind, in, device, context, shadowSamplingTexture,
                                 shadowSamplingFilter);
            break;
        }
        previousKind = kind;
        cursor = next;
    }

    if (shadowSamplingTexture != nullptr)
    {
        shadowSamplingTexture->SetCompareMode(0);
        shadowSamplingTexture->SetFilterMode(shadowSamplingFilter);
    }
    // A buffer that changed no target skips this and causes no extra target switch. Surfaces and
    // textures were saved slot by slot, so both arrays describe the same `savedCount` targets.
    if (targetsChanged)
    {
        RenderTargetSetup setup;
        SetRenderTargetSurfaces(setup, savedCount, savedColors, savedDepth, 0, savedCubeFace, 0);
        ApplyRenderTargetSetup(setup, savedTextures);
    }
    context.stencil = savedStencil;
}
