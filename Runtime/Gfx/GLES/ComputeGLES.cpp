// The OpenGL ES device's compute work: compute buffers, compute programs and
// their values, constant buffers, random-write targets (image units and
// shader-storage buffers), dispatches and indirect draws. Below compute
// levels every operation is a no-op answering null or 0.
#include <GLES3/gl32.h>

#include <cstring>
#include <string>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GLES/DataBufferGLES.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GLES/RenderTargetStateGLES.h"
#include "Runtime/Gfx/GLES/TextureRecordGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
// Bounds the random-write slots and the atomic-counter bindings alike, so both m_RandomWrite
// arrays and m_AtomicCounterBuffers are indexed below 8.
constexpr int kMaxRandomWriteTargets = 8;
// These usage numbers pick the pool's free list as well as the GL usage hint, so a released
// constant buffer is never handed out again as a compute or counter buffer.
constexpr int kComputeBufferUsage = 9;
constexpr int kConstantBufferUsage = 8;
constexpr int kCounterBufferUsage = 10;
// Room for 256 counters of 4 bytes each; the highest byte offset BindStorageBuffer accepts is
// 1020, since 1020 + 4 = 1024.
constexpr size_t kCounterBufferSize = 1024;
// The mask a dispatch may issue: no vertex-attribute, element-array or
// framebuffer barriers.
constexpr uint32_t kDispatchMask = 0x382C;
// The draw mask plus the command barrier.
constexpr uint32_t kIndirectDrawMask = 0x3C6F;

bool HasCompute()
{
    return GetGraphicsCaps().computeShaders;
}

DataBufferGLES* AcquireBuffer(size_t size, int usage, bool clear)
{
    return DataBufferPoolGLES::GetPool().Acquire(size, usage, clear);
}

// Takes the pointer by reference and nulls it, so the owner cannot keep using a buffer that the
// pool may hand to somebody else.
void ReleaseBuffer(DataBufferGLES*& buffer)
{
    if (buffer != nullptr)
        buffer->Release();
    buffer = nullptr;
}
} // namespace

const ComputeBufferGLES* GfxDeviceGLES::FindComputeBuffer(int id) const
{
    std::map<int, ComputeBufferGLES*>::const_iterator it = m_ComputeBuffers.find(id);
    return it != m_ComputeBuffers.end() ? it->second : nullptr;
}

// Compute buffers.

void GfxDeviceGLES::CreateComputeBuffer(int id, size_t count, size_t stride, uint32_t flags)
{
    // Id 0 stands for "no buffer" in the random-write slots, so no record may be stored under it.
    if (!HasCompute() || id == 0)
        return;
    const size_t size = count * stride;
    DataBufferGLES* data = AcquireBuffer(size, kComputeBufferUsage, false);
    // Zero-filled through a write mapping.
    if (size != 0)
    {
        // The pool can return a recycled buffer that still holds its former contents, and it was
        // asked not to clear it. The old contents are of no use, so the mapping invalidates them
        // instead of preserving them.
        if (void* mapped = data->Map(0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT))
        {
            std::memset(mapped, 0, size);
            data->Unmap();
        }
    }
    ComputeBufferGLES* record = ORVEX_NEW(ComputeBufferGLES, kMemGfxDevice)();
    record->data = data;
    record->count = count;
    record->stride = stride;
    record->flags = flags;
    // An id that is already in the map keeps its existing record. The new record and its data
    // buffer are then given back here, because nothing else owns them.
    if (!m_ComputeBuffers.emplace(id, record).second)
    {
        ReleaseBuffer(record->data);
        ORVEX_DELETE(record, kMemGfxDevice);
    }
}

// The data buffer goes back to the pool rather than straight to GL, so work that still uses it can
// finish before the storage is reused. The record itself is freed at once.
void GfxDeviceGLES::DestroyComputeBuffer(int id)
{
    std::map<int, ComputeBufferGLES*>::iterator it = m_ComputeBuffers.find(id);
    if (it == m_ComputeBuffers.end())
        return;
    ReleaseBuffer(it->second->data);
    ORVEX_DELETE(it->second, kMemGfxDevice);
    m_ComputeBuffers.erase(it);
}

// Replaces the contents from the start of the buffer. A buffer that recent work may still read, or
// that is too small, is swapped for another one from the pool; otherwise it is updated in place
// after a barrier for earlier GPU writes. The id and the record stay the same, but the GL name
// behind them can change, so it must be looked up again at each bind.
void GfxDeviceGLES::SetComputeBufferData(int id, const void* data, size_t size)
{
    std::map<int, ComputeBufferGLES*>::iterator it = m_ComputeBuffers.find(id);
    if (id == 0 || it == m_ComputeBuffers.end())
        return;
    ComputeBufferGLES& record = *it->second;
    if (record.data->IsInFlight() || record.data->size() < size)
    {
        // The release must come before the assignment, which overwrites the only pointer to the
        // old buffer. The pool keeps that buffer pending until its last marked use is four frames
        // old.
        ReleaseBuffer(record.data);
        record.data = AcquireBuffer(size, kComputeBufferUsage, false);
    }
    else
    {
        m_State.barriers.IssueNow(m_GL, record.writeStamp, kBarrierBufferUpdate);
    }
    if (data != nullptr && size != 0)
        record.data->Update(0, size, data);
    record.writeStamp = m_State.barriers.counter;
    m_State.barriers.AddIfWritten(record.writeStamp, kBarrierBufferUpdate);
}

void GfxDeviceGLES::GetComputeBufferData(int id, void* destination, size_t size)
{
    std::map<int, ComputeBufferGLES*>::iterator it = m_ComputeBuffers.find(id);
    if (id == 0 || it == m_ComputeBuffers.end() || destination == nullptr || size == 0)
        return;
    ComputeBufferGLES& record = *it->second;
    // Shader writes are not visible to a mapping until a buffer-update barrier has been issued, so
    // it goes out right away instead of waiting for the next dispatch.
    m_State.barriers.IssueNow(m_GL, record.writeStamp, kBarrierBufferUpdate);
    // A request larger than the buffer is cut down to its size, and the rest of the destination is
    // left untouched. With a 64-byte buffer and a request for 100, only 64 bytes are copied.
    if (size > record.data->size())
        size = record.data->size();
    const void* mapped = record.data->Map(0, size, GL_MAP_READ_BIT);
    if (mapped == nullptr)
        return;
    std::memcpy(destination, mapped, size);
    record.data->Unmap();
}

// Copies the hidden counter of one buffer into another buffer as a 4-byte value. The counter is
// not stored in the source's own data but in the counter buffer of its atomic-counter binding, at
// the offset that BindStorageBuffer recorded.
void GfxDeviceGLES::CopyComputeBufferCount(int sourceID, int destinationID, int destinationOffset)
{
    std::map<int, ComputeBufferGLES*>::iterator source = m_ComputeBuffers.find(sourceID);
    std::map<int, ComputeBufferGLES*>::iterator destination = m_ComputeBuffers.find(destinationID);
    if (source == m_ComputeBuffers.end() || destination == m_ComputeBuffers.end())
        return;
    const ComputeBufferGLES& from = *source->second;
    // The binding is still -1 when the source was never bound with a counter, so there is no value
    // to copy.
    if (from.counterBinding < 0 || from.counterBinding >= kMaxRandomWriteTargets)
        return;
    DataBufferGLES* counters = m_AtomicCounterBuffers[from.counterBinding];
    // All 4 bytes must fit in the destination. In a 16-byte buffer offset 12 is accepted (12 + 4 =
    // 16) and offset 13 is refused.
    if (counters == nullptr || destinationOffset < 0 ||
        size_t(destinationOffset) + 4 > destination->second->data->size())
        return;
    // The counter has no stamp of its own, so the source's stamp stands in for it: the work that
    // writes the buffer is also the work that moves its counter. The destination needs its own
    // barrier, as it may have been written by the GPU too.
    m_State.barriers.IssueNow(m_GL, from.writeStamp, kBarrierBufferUpdate);
    m_State.barriers.IssueNow(m_GL, from.writeStamp, kBarrierAtomicCounter);
    m_State.barriers.IssueNow(m_GL, destination->second->writeStamp, kBarrierBufferUpdate);
    destination->second->data->CopyFrom(*counters, size_t(from.counterOffset), size_t(destinationOffset), 4);
}

// Random-write targets.

void GfxDeviceGLES::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    if (index < 0 || index >= kMaxRandomWriteTargets)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    // A slot holds either a texture or a buffer, so setting one clears the other.
    // BindRandomWriteTargets tests the texture first and would otherwise never reach a buffer set
    // later.
    m_RandomWriteTextures[index] = texture;
    m_RandomWriteBuffers[index] = 0;
    // The highest slot touched bounds the loops that bind and clear. It only grows here and goes
    // back to -1 in ClearRandomWriteTargets.
    if (index > m_RandomWriteHighest)
        m_RandomWriteHighest = index;
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int index, int bufferID)
{
    if (index < 0 || index >= kMaxRandomWriteTargets)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    m_RandomWriteBuffers[index] = bufferID;
    m_RandomWriteTextures[index] = TextureID();
    if (index > m_RandomWriteHighest)
        m_RandomWriteHighest = index;
}

// Counter information is stored apart from the target and is not reset by ClearRandomWriteTargets;
// it holds until the next call for the same slot.
void GfxDeviceGLES::SetRandomWriteCounterInfo(int index, ComputeCounterInfoGLES counter)
{
    if (index >= 0 && index < kMaxRandomWriteTargets)
        m_RandomWriteCounters[index] = counter;
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    for (int i = 0; i <= m_RandomWriteHighest; ++i)
    {
        m_RandomWriteTextures[i] = TextureID();
        m_RandomWriteBuffers[i] = 0;
    }
    m_RandomWriteHighest = -1;
}

// Binds each slot to the image unit or storage binding of the same index. Buffers are bound as
// written and with their counter reset to 0, so a counter starts from 0 each time this runs.
void GfxDeviceGLES::BindRandomWriteTargets()
{
    for (int i = 0; i <= m_RandomWriteHighest; ++i)
    {
        if (m_RandomWriteTextures[i] != TextureID())
            BindImage(m_RandomWriteTextures[i], i);
        else if (m_RandomWriteBuffers[i] != 0)
            BindStorageBuffer(m_RandomWriteBuffers[i], i, m_RandomWriteCounters[i], true, false, true);
    }
}

void GfxDeviceGLES::BindImage(TextureID texture, int unit)
{
    if (texture == TextureID() || !HasCompute())
        return;
    const int format = GetRenderTextureFormatOfTextureID(texture);
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The range test has to come first, because the format is then used as an index into the
    // capability table.
    if (format < 0 || format >= kRTFormatCount || !caps.supportsRandomWriteFormat[format])
    {
        WarningString("Bad render texture format for random writes: Not supported as GL image unit format.");
        return;
    }
    TextureRecordGLES* record = static_cast<TextureRecordGLES*>(TextureIdMap::QueryNativeTexture(texture));
    if (record == nullptr || record->name == 0)
        return;
    const int row = m_GL.translate()->GetRenderTextureFormatRow(format, false);
    if (row < 0)
        return;
    // The barrier for the earlier write must be queued before the stamp is replaced on the next
    // line, or that earlier write would be forgotten.
    m_State.barriers.AddIfWritten(record->writeStamp, kBarrierShaderImageAccess);
    // The write is still to come, in work that runs after the pending barriers are issued, so the
    // stamp is one past the present counter.
    record->writeStamp = m_State.barriers.counter + 1;
    // Binds mip level 0 with layering on, so all layers of an array, cube or 3D texture are
    // reachable and the layer argument is ignored. Access is write-only: a shader cannot read the
    // image through this unit.
    m_GL.Call<void(GLuint, GLuint, GLint, GLboolean, GLint, GLenum, GLenum)>(
        kGL_BindImageTexture, GLuint(unit), GLuint(record->name), 0, GLboolean(GL_TRUE), 0,
        GLenum(GL_WRITE_ONLY), GLenum(m_GL.translate()->formatDesc(row).internalFormat));
}

// Binds the buffer, queues the barriers its last write calls for and, when the program uses a
// counter, binds the counter buffer as well. Reads and writes share this path; the three flags
// choose whether the counter restarts, whether the pool sees a use and whether a new write is
// stamped.
void GfxDeviceGLES::BindStorageBuffer(int id, int binding, ComputeCounterInfoGLES counter, bool resetCounter,
                                      bool markUsed, bool written)
{
    std::map<int, ComputeBufferGLES*>::iterator it = m_ComputeBuffers.find(id);
    if (id == 0 || it == m_ComputeBuffers.end())
        return;
    ComputeBufferGLES& record = *it->second;
    m_GL.BindShaderStorageBase(binding, record.data->name());
    // Marking the use keeps the pool from recycling the storage for the next frames and makes
    // SetComputeBufferData switch to another buffer instead of overwriting this one.
    if (markUsed)
        record.data->MarkUsed();
    m_State.barriers.AddIfWritten(record.writeStamp, kBarrierShaderStorage);
    if ((record.flags & ComputeBufferGLES::kFlagIndirectArguments) != 0)
        m_State.barriers.AddIfWritten(record.writeStamp, kBarrierCommand);
    // Stamped only after the barriers above have been queued from the old stamp, for the same
    // reason as in BindImage.
    if (written)
    {
        record.writeStamp = m_State.barriers.counter + 1;
        record.data->MarkWritten();
    }
    // Without a usable counter the work ends here with the storage binding already made. Read-only
    // bindings from UpdateComputeResources take this exit, as they pass the default binding of -1.
    if (counter.binding < 0 || counter.offset < 0 || counter.binding >= kMaxRandomWriteTargets ||
        size_t(counter.offset) + 4 > kCounterBufferSize)
        return;
    // Remembered so that CopyComputeBufferCount can find the counter later. The next bind with a
    // counter overwrites both values.
    record.counterBinding = counter.binding;
    record.counterOffset = counter.offset;
    // One counter buffer serves a whole atomic-counter binding and is made on first use. Compute
    // buffers that share the binding are told apart by their offsets.
    DataBufferGLES*& counters = m_AtomicCounterBuffers[counter.binding];
    if (counters == nullptr)
    {
        // New counters must start at 0 although pooled storage may hold old values. Where GL can
        // clear a buffer object the pool does it; otherwise a block of zeros is uploaded.
        const bool clearOnCreation = GetGraphicsCaps().gles.hasClearBufferObject;
        counters = AcquireBuffer(kCounterBufferSize, kCounterBufferUsage, clearOnCreation);
        if (!clearOnCreation)
        {
            const uint8_t zeros[kCounterBufferSize] = {};
            counters->Update(0, kCounterBufferSize, zeros);
        }
    }
    if (resetCounter)
    {
        const uint32_t zero = 0;
        // Only the 4 bytes of this counter are rewritten; the other counters in the same buffer
        // keep their values.
        counters->Update(size_t(counter.offset), sizeof zero, &zero);
    }
    m_GL.BindAtomicCounterBase(counter.binding, counters->name());
}

// Programs.

ComputeProgramHandle GfxDeviceGLES::CreateComputeProgram(const uint8_t* code, size_t size)
{
    // The two failures answer differently: a shader that does not compile gives null, while a
    // program that does not link gives a handle whose program is 0. DispatchComputeProgram and
    // SetComputeUniform skip such a handle.
    if (!HasCompute() || code == nullptr || size == 0)
        return nullptr;
    // The source arrives with a length and need not end in a zero byte, so it is copied into a
    // string that does.
    const std::string source(reinterpret_cast<const char*>(code), size);
    uint32_t shader = m_GL.CreateShader(5, source.c_str());
    if (!m_GL.CheckShader(shader))
        return nullptr;
    uint32_t program = m_GL.CreateComputeProgram(shader);
    // The shader object is not needed once the program is linked; GL puts off the real deletion
    // for as long as it is attached to a program.
    m_GL.DeleteShader(shader);
    if (!m_GL.CheckProgram(program))
    {
        ErrorString("ERROR: Unable to link compute shader!");
        program = 0;
    }
    ComputeProgramGLES* handle = ORVEX_NEW(ComputeProgramGLES, kMemGfxDevice)();
    handle->program = program;
    return handle;
}

void GfxDeviceGLES::DestroyComputeProgram(ComputeProgramHandle& program)
{
    if (program == nullptr)
        return;
    ComputeProgramGLES* handle = static_cast<ComputeProgramGLES*>(program);
    if (handle->program != 0)
        m_GL.DeleteProgram(handle->program);
    ORVEX_DELETE(handle, kMemGfxDevice);
    program = nullptr;
}

// Compares the supplied bytes with the declared shape, then picks the GL call from base type and
// shape. The ProgramUniform calls address the program by name, so it need not be the current one.
void GfxDeviceGLES::SetComputeUniform(ComputeProgramHandle program, const ComputeValueParamGLES& param,
                                      int byteCount, const void* data)
{
    if (program == nullptr || data == nullptr)
        return;
    const GLuint name = static_cast<ComputeProgramGLES*>(program)->program;
    const int columns = param.columns, rows = param.rows, arraySize = param.arraySize;
    const int expected = columns * rows * arraySize;
    // Every element is 4 bytes wide. An array of two 4x4 matrices expects 32 elements: 128 bytes
    // match, 160 bytes give 40 and a warning with the excess ignored, and 100 bytes give 25 and an
    // error with nothing set.
    const int available = byteCount / 4;
    if (available > expected)
    {
        EngineString message =
            FormatString("ComputeShader: Trying to set uniform with %i elements whereas only %i "
                         "were expected. The excess data is being discarded.",
                         available, expected);
        WarningString(message.c_str());
    }
    else if (available < expected)
    {
        EngineString message = FormatString("ComputeShader: Trying to set uniform with %i elements whereas "
                                            "%i were expected. Could not set uniform.",
                                            available, expected);
        ErrorString(message.c_str());
        return;
    }
    // The checks on rows and columns protect the table lookups below, which subtract 1 or 2 from
    // them to form an index.
    if (name == 0 || rows < 1 || rows > 4 || columns < 1 || columns > 4)
        return;
    const GLint location = param.location;
    const GLsizei count = arraySize;
    typedef void FloatVector(GLuint, GLint, GLsizei, const GLfloat*);
    typedef void IntVector(GLuint, GLint, GLsizei, const GLint*);
    typedef void UintVector(GLuint, GLint, GLsizei, const GLuint*);
    typedef void Matrix(GLuint, GLint, GLsizei, GLboolean, const GLfloat*);
    if (param.baseType == 0)
    {
        if (columns == 1)
        {
            static constexpr int kVectors[] = {kGL_ProgramUniform1fv, kGL_ProgramUniform2fv,
                                               kGL_ProgramUniform3fv, kGL_ProgramUniform4fv};
            // A single column is a plain vector whose length is the row count: 3 rows pick index
            // 2, the 3fv call.
            m_GL.Call<FloatVector>(kVectors[rows - 1], name, location, count,
                                   static_cast<const GLfloat*>(data));
            return;
        }
        // Columns x rows; a column count of 2 to 4 with one row has no call.
        static constexpr int kMatrices[3][3] = {
            {kGL_ProgramUniformMatrix2fv, kGL_ProgramUniformMatrix2x3fv, kGL_ProgramUniformMatrix2x4fv},
            {kGL_ProgramUniformMatrix3x2fv, kGL_ProgramUniformMatrix3fv, kGL_ProgramUniformMatrix3x4fv},
            {kGL_ProgramUniformMatrix4x2fv, kGL_ProgramUniformMatrix4x3fv, kGL_ProgramUniformMatrix4fv}};
        if (rows < 2)
            return;
        // For 3 columns and 4 rows the index is [1][2], the 3x4 call. Transposition is off, so the
        // data must be laid out column by column.
        m_GL.Call<Matrix>(kMatrices[columns - 2][rows - 2], name, location, count, GLboolean(GL_FALSE),
                          static_cast<const GLfloat*>(data));
        return;
    }
    if (param.baseType == 1)
    {
        static constexpr int kVectors[] = {kGL_ProgramUniform1iv, kGL_ProgramUniform2iv,
                                           kGL_ProgramUniform3iv, kGL_ProgramUniform4iv};
        m_GL.Call<IntVector>(kVectors[rows - 1], name, location, count, static_cast<const GLint*>(data));
        return;
    }
    static constexpr int kVectors[] = {kGL_ProgramUniform1uiv, kGL_ProgramUniform2uiv, kGL_ProgramUniform3uiv,
                                       kGL_ProgramUniform4uiv};
    m_GL.Call<UintVector>(kVectors[rows - 1], name, location, count, static_cast<const GLuint*>(data));
}

// Constant buffers and resources.

void GfxDeviceGLES::CreateComputeConstantBuffers(int count, const uint32_t* sizes,
                                                 ConstantBufferHandle* outBuffers)
{
    if (outBuffers == nullptr || count <= 0)
        return;
    // Every slot is written, with null where compute or the sizes are absent, so the caller never
    // reads a stale handle. The handle is the data buffer pointer itself.
    for (int i = 0; i < count; ++i)
        outBuffers[i] =
            HasCompute() && sizes != nullptr
                ? reinterpret_cast<ConstantBufferHandle>(AcquireBuffer(sizes[i], kConstantBufferUsage, false))
                : nullptr;
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(int count, ConstantBufferHandle* buffers)
{
    if (buffers == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        DataBufferGLES* buffer = reinterpret_cast<DataBufferGLES*>(buffers[i]);
        ReleaseBuffer(buffer);
        // ReleaseBuffer nulled only the local copy, so the caller's slot is cleared separately.
        buffers[i] = nullptr;
    }
}

// Uploads the buffers whose bit is set in the dirty mask, bit i standing for buffers[i], then
// binds them. Buffers that are not dirty are bound too, since their binding point may have been
// taken over by another buffer.
void GfxDeviceGLES::UpdateComputeConstantBuffers(int count, ConstantBufferHandle* buffers, uint32_t dirtyMask,
                                                 const uint8_t* data, const uint32_t* sizes,
                                                 const uint32_t* offsets, const int* bindPoints)
{
    if (!HasCompute() || buffers == nullptr || bindPoints == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        // A negative bind point skips the upload as well as the bind.
        if (bindPoints[i] < 0 || buffers[i] == nullptr)
            continue;
        DataBufferGLES* buffer = reinterpret_cast<DataBufferGLES*>(buffers[i]);
        if ((dirtyMask & (1u << i)) != 0 && data != nullptr && sizes != nullptr && offsets != nullptr)
        {
            // Rewriting a buffer that is in flight could disturb earlier work, so another of the
            // same size takes its place. The new pointer must be stored back in the caller's
            // array, because the old one now belongs to the pool.
            if (buffer->IsInFlight())
            {
                const size_t size = buffer->size();
                buffer->Release();
                buffer = AcquireBuffer(size, kConstantBufferUsage, false);
                buffers[i] = reinterpret_cast<ConstantBufferHandle>(buffer);
            }
            buffer->Update(0, sizes[i], data + offsets[i]);
        }
        m_GL.BindUniformBufferBase(bindPoints[i], buffer->name());
    }
}

void GfxDeviceGLES::UpdateComputeResources(int textureCount, const TextureID* textures, int bufferCount,
                                           const int* buffers)
{
    if (!HasCompute())
        return;
    for (int i = 0; textures != nullptr && i < textureCount; ++i)
    {
        TextureRecordGLES* record =
            static_cast<TextureRecordGLES*>(TextureIdMap::QueryNativeTexture(textures[i]));
        if (textures[i] == TextureID() || record == nullptr)
            continue;
        // A texture that a shader wrote earlier needs a fetch barrier before it is sampled; it is
        // only queued here and goes out with the next dispatch.
        m_State.barriers.AddIfWritten(record->writeStamp, kBarrierTextureFetch);
        SetTextureOnUnit(record->name, record->dimension, i, -1);
    }
    for (int i = 0; buffers != nullptr && i < bufferCount; ++i)
        BindStorageBuffer(buffers[i], i, ComputeCounterInfoGLES{}, false, true, false);
}

void GfxDeviceGLES::UpdateComputeWriteTargets(int count, const int* ids, const uint32_t* units,
                                              const ComputeCounterInfoGLES* counters)
{
    if (!HasCompute() || ids == nullptr || units == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        // The top bit tells the two kinds apart and is removed before use: 0x80000002 is image
        // unit 2 with a texture id, while plain 2 is storage binding 2 with a buffer id.
        if ((units[i] & kComputeImageUnitBitGLES) != 0)
            BindImage(TextureID(ids[i]), int(units[i] & ~kComputeImageUnitBitGLES));
        else
            BindStorageBuffer(ids[i], int(units[i]),
                              counters != nullptr ? counters[i] : ComputeCounterInfoGLES{}, true, true, true);
    }
}

// Dispatches and indirect draws.

void GfxDeviceGLES::DispatchComputeProgram(ComputeProgramHandle program, int threadGroupsX, int threadGroupsY,
                                           int threadGroupsZ)
{
    if (program == nullptr || !HasCompute())
        return;
    const uint32_t name = static_cast<ComputeProgramGLES*>(program)->program;
    if (name == 0)
        return;
    m_GL.UseProgram(name);
    // The program was made current behind the cached draw state, so the cached entry is dropped
    // and cannot be mistaken for the one in use.
    m_State.program = nullptr;
    // Binding queues barriers for targets written earlier, so it has to come before IssuePending;
    // afterwards they would miss this dispatch.
    BindRandomWriteTargets();
    m_State.barriers.mask = kDispatchMask;
    m_State.barriers.IssuePending(m_GL);
    m_GL.Call<void(GLuint, GLuint, GLuint)>(kGL_DispatchCompute, GLuint(threadGroupsX), GLuint(threadGroupsY),
                                            GLuint(threadGroupsZ));
}

void GfxDeviceGLES::DrawNullGeometryIndirect(GfxPrimitiveType topology, int bufferID, int byteOffset)
{
    std::map<int, ComputeBufferGLES*>::iterator it = m_ComputeBuffers.find(bufferID);
    if (bufferID == 0 || it == m_ComputeBuffers.end() || !HasCompute())
        return;
    ComputeBufferGLES& record = *it->second;
    // Arguments written by a compute shader must be visible to the command reader before the draw
    // fetches them.
    m_State.barriers.AddIfWritten(record.writeStamp, kBarrierCommand);
    m_State.barriers.mask = kIndirectDrawMask;
    BeforeDrawCall();
    m_GL.BindDrawIndirectBuffer(record.data->name());
    // An indirect draw needs a vertex array object other than 0, which the
    // state reset leaves bound for every draw: the context's own (it holds
    // no attributes) for this draw only.
    const uint32_t vertexArray = m_Contexts != nullptr ? m_Contexts->GetCurrentVertexArray() : 0;
    if (vertexArray != 0)
        m_GL.BindVertexArray(vertexArray);
    // With an indirect buffer bound, the last argument is a byte offset into that buffer and not a
    // pointer.
    m_GL.DrawArraysIndirect(topology, uintptr_t(byteOffset));
    if (vertexArray != 0)
        m_GL.BindVertexArray(0);
}

// Hands all storage back to the pool and empties the map. The counter pointers become null, so the
// next bind with a counter creates them anew, and the random-write slots are cleared because their
// buffer ids no longer resolve.
void GfxDeviceGLES::ReleaseComputeResources()
{
    for (std::map<int, ComputeBufferGLES*>::value_type& entry : m_ComputeBuffers)
    {
        ReleaseBuffer(entry.second->data);
        ORVEX_DELETE(entry.second, kMemGfxDevice);
    }
    m_ComputeBuffers.clear();
    for (DataBufferGLES*& counters : m_AtomicCounterBuffers)
        ReleaseBuffer(counters);
    ClearRandomWriteTargets();
}
