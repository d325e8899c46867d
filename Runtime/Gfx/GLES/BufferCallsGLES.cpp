// Buffer-object calls of CallLayerGLES.
#include <GLES3/gl32.h>
#include <cstring>

#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

namespace
{
// Stored in the caller's variable once its buffer is deleted, so deleting through the same
// variable again does nothing.
constexpr uint32_t kNoName = 0xFFFFFFFFu;
const uint32_t kZero = 0;
} // namespace

// Applied after the updates below on drivers whose capability flag asks for it; elsewhere the
// binding is left in place, which saves a call.
void CallLayerGLES::UnbindAfterUpdate(int target)
{
    if (GetGraphicsCaps().gles.unbindBufferAfterUpdate)
        UnbindBuffer(target);
}

// Generates a name, binds it and allocates its storage; a null data pointer allocates without
// filling. The buffer is still bound on return, as this path does not go through
// UnbindAfterUpdate.
uint32_t CallLayerGLES::CreateBuffer(int target, size_t size, const void* data, uint32_t usage)
{
    GLuint name = 0;
    Call<void(GLsizei, GLuint*)>(kGL_GenBuffers, 1, &name);
    // BindBuffer takes the engine's target index and returns the GL enum that the following call
    // needs.
    const uint32_t glTarget = BindBuffer(name, target);
    Call<void(GLenum, GLsizeiptr, const void*, GLenum)>(kGL_BufferData, GLenum(glTarget), GLsizeiptr(size),
                                                        data, GLenum(usage));
    return name;
}

// Replaces the buffer's whole storage, so the size may change. BufferSubData below writes inside
// the existing storage and needs offset + size to fit in it.
void CallLayerGLES::BufferData(uint32_t name, int target, size_t size, const void* data, uint32_t usage)
{
    const uint32_t glTarget = BindBuffer(name, target);
    Call<void(GLenum, GLsizeiptr, const void*, GLenum)>(kGL_BufferData, GLenum(glTarget), GLsizeiptr(size),
                                                        data, GLenum(usage));
    UnbindAfterUpdate(target);
}

void CallLayerGLES::BufferSubData(uint32_t name, int target, size_t offset, size_t size, const void* data)
{
    const uint32_t glTarget = BindBuffer(name, target);
    Call<void(GLenum, GLintptr, GLsizeiptr, const void*)>(kGL_BufferSubData, GLenum(glTarget),
                                                          GLintptr(offset), GLsizeiptr(size), data);
    UnbindAfterUpdate(target);
}

void* CallLayerGLES::MapBufferRange(uint32_t name, int target, size_t offset, size_t length, uint32_t access)
{
    const uint32_t glTarget = BindBuffer(name, target);
    void* pointer = Call<void*(GLenum, GLintptr, GLsizeiptr, GLbitfield)>(
        kGL_MapBufferRange, GLenum(glTarget), GLintptr(offset), GLsizeiptr(length), GLbitfield(access));
    // The mapping belongs to the buffer object and not to the binding point, so the pointer
    // remains usable after unbinding.
    UnbindAfterUpdate(target);
    return pointer;
}

void CallLayerGLES::UnmapBuffer(uint32_t name, int target)
{
    const uint32_t glTarget = BindBuffer(name, target);
    Call<GLboolean(GLenum)>(kGL_UnmapBuffer, GLenum(glTarget));
    UnbindAfterUpdate(target);
}

// The offset counts from the start of the mapped range, not of the buffer, and GL requires that
// range to have been mapped with GL_MAP_FLUSH_EXPLICIT_BIT.
void CallLayerGLES::FlushMappedBufferRange(uint32_t name, int target, size_t offset, size_t length)
{
    const uint32_t glTarget = BindBuffer(name, target);
    Call<void(GLenum, GLintptr, GLsizeiptr)>(kGL_FlushMappedBufferRange, GLenum(glTarget), GLintptr(offset),
                                             GLsizeiptr(length));
    UnbindAfterUpdate(target);
}

void CallLayerGLES::CopyBufferSubData(uint32_t source, uint32_t destination, size_t sourceOffset,
                                      size_t destinationOffset, size_t size)
{
    // Index 2 is the copy-write slot and 3 the copy-read slot, matching the two targets named in
    // the copy call.
    BindBuffer(destination, 2);
    const int copyRead = 3;
    // The bind is skipped when the cached state is valid and already holds the source. The cache
    // entry must change along with the real binding, or later binds would be skipped wrongly.
    if (!m_State.valid || m_State.buffers[copyRead] != source)
    {
        m_State.buffers[copyRead] = source;
        Call<void(GLenum, GLuint)>(kGL_BindBuffer, GLenum(GL_COPY_READ_BUFFER), source);
    }
    Call<void(GLenum, GLenum, GLintptr, GLintptr, GLsizeiptr)>(
        kGL_CopyBufferSubData, GLenum(GL_COPY_READ_BUFFER), GLenum(GL_COPY_WRITE_BUFFER),
        GLintptr(sourceOffset), GLintptr(destinationOffset), GLsizeiptr(size));
}

void CallLayerGLES::ClearBuffer(uint32_t name, int target)
{
    const uint32_t glTarget = BindBuffer(name, target);
    Call<void(GLenum, GLenum, GLenum, GLenum, const void*)>(kGL_ClearBufferData, GLenum(glTarget),
                                                            GLenum(GL_R32UI), GLenum(GL_RED),
                                                            GLenum(GL_UNSIGNED_INT), &kZero);
    UnbindAfterUpdate(target);
}

// Zeroes part of a buffer, by a GL clear when available and otherwise by mapping the range and
// writing to it. With neither capability the call does nothing.
void CallLayerGLES::ClearBufferRange(uint32_t name, int target, size_t offset, size_t size)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    if (gles.hasClearBufferObject)
    {
        const uint32_t glTarget = BindBuffer(name, target);
        // The R32UI format makes GL clear in 4-byte units, so offset and size have to be multiples
        // of 4.
        Call<void(GLenum, GLenum, GLintptr, GLsizeiptr, GLenum, GLenum, const void*)>(
            kGL_ClearBufferSubData, GLenum(glTarget), GLenum(GL_R32UI), GLintptr(offset), GLsizeiptr(size),
            GLenum(GL_RED), GLenum(GL_UNSIGNED_INT), &kZero);
        UnbindAfterUpdate(target);
    }
    else if (gles.hasMapBufferRange)
    {
        void* mapped =
            MapBufferRange(name, target, offset, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
        // Rounds down to whole 4-byte words: a size of 10 clears 8 bytes.
        if (mapped != nullptr)
            std::memset(mapped, 0, size / 4 * 4);
        UnmapBuffer(name, target);
    }
}

// Removes the buffer from every cached binding before deleting it. GL can hand the same name out
// again, and a stale cache entry would then make a new buffer look bound already. The name is
// taken by reference so that it can be marked as deleted.
void CallLayerGLES::DeleteBuffer(uint32_t& name)
{
    if (name == 0 || name == kNoName)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gles = caps.gles;
    // Captures name by value, so the lambda compares against the original name.
    auto forget = [this, name](int index)
    {
        if (m_State.buffers[index] != name)
            return;
        m_State.buffers[index] = 0;
        Call<void(GLenum, GLuint)>(kGL_BindBuffer, GLenum(m_Translate->bufferTarget(index)), 0u);
    };
    forget(1); // array
    forget(0); // element array
    // Slots that depend on a feature are visited just when the device has it, since their targets
    // are not valid enums otherwise.
    if (gles.hasQueryBufferObject)
        forget(9);
    if (gles.hasIndirectParameters)
        forget(8);
    if (gles.hasCopyBuffer)
    {
        forget(3);
        forget(2);
    }
    if (caps.computeShaders)
        forget(6);
    if (gles.hasDrawIndirect)
        forget(7);
    // Does the same for indexed binding points. The scan does not stop at the first match, because
    // one buffer can be bound at several indices. Each count passed below bounds the walk over its
    // array, so change the two together.
    auto forgetBases = [this, name](GLenum target, uint32_t* bases, int count)
    {
        for (int i = 0; i < count; ++i)
            if (bases[i] == name)
            {
                bases[i] = 0;
                Call<void(GLenum, GLuint, GLuint)>(kGL_BindBufferBase, target, GLuint(i), 0u);
            }
    };
    forgetBases(GL_UNIFORM_BUFFER, m_State.uniformBases, 64);
    forgetBases(GL_TRANSFORM_FEEDBACK_BUFFER, m_State.transformFeedbackBases, 4);
    forgetBases(GL_SHADER_STORAGE_BUFFER, m_State.shaderStorageBases, 24);
    forgetBases(GL_ATOMIC_COUNTER_BUFFER, m_State.atomicCounterBases, 8);
    GLuint doomed = name;
    Call<void(GLsizei, const GLuint*)>(kGL_DeleteBuffers, 1, const_cast<const GLuint*>(&doomed));
    name = kNoName;
}
