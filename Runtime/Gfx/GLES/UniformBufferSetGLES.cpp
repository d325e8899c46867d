/*
 * Keeps one GL buffer and one zero-filled shadow per pair of name ID and size, in two parallel
 * vectors where key i belongs to entry i. FindAndBind turns a pair into an index and records a
 * binding point without a GL call, and Write touches the shadow alone. GL sees the data and
 * bindings when UploadAndBind runs, so that comes after the writes and before the draw that reads
 * them. Entries are only appended, so an index holds until Clear.
 */
#include "Runtime/Gfx/GLES/UniformBufferSetGLES.h"

#include <GLES3/gl32.h>
#include <cstdlib>
#include <cstring>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"

namespace
{
// Must hold before MakeKey: a size of 65536 would be shifted out of the key and collide with size
// 0.
bool FitsKey(int nameID, int size)
{
    return nameID >= 0 && nameID < 65536 && size >= 0 && size < 65536;
}
uint32_t MakeKey(int nameID, int size)
{
    // Name 3 with 64 bytes gives 0x00400003; shifting right by 16 gives the size back.
    return uint32_t(nameID) | (uint32_t(size) << 16);
}
} // namespace

UniformBufferSetGLES::~UniformBufferSetGLES()
{
    Clear();
}

void UniformBufferSetGLES::Create(int nameID, int size)
{
    if (!FitsKey(nameID, size))
    {
        ErrorString(
            FormatString(
                "Uniform buffer %d of %d bytes cannot be created: name IDs and sizes must be below 65536",
                nameID, size)
                .c_str());
        return;
    }
    const uint32_t key = MakeKey(nameID, size);
    for (uint32_t existing : m_Keys)
        if (existing == key)
            return;
    Entry entry;
    // Size 0 still asks for one byte, since calloc of nothing may return null.
    entry.shadow = static_cast<uint8_t*>(std::calloc(size > 0 ? size : 1, 1));
    entry.buffer = GetCallLayerGLES()->CreateBuffer(10, size_t(size), nullptr, GL_DYNAMIC_DRAW);
    entry.bindingPoint = -1;
    // The buffer was created without data, so the first upload has to send the zeros.
    entry.dirty = 1;
    m_Keys.push_back(key);
    m_Entries.push_back(entry);
}

int UniformBufferSetGLES::FindAndBind(int nameID, int bindingPoint, int size)
{
    if (!FitsKey(nameID, size))
        return -1;
    const uint32_t key = MakeKey(nameID, size);
    for (size_t i = 0; i < m_Keys.size(); ++i)
        if (m_Keys[i] == key)
        {
            if (bindingPoint >= 0 && m_Entries[i].bindingPoint != bindingPoint)
            {
                // One buffer per binding point: another program's block
                // bound there before gives it up.
                for (Entry& other : m_Entries)
                    if (other.bindingPoint == bindingPoint)
                        other.bindingPoint = -1;
                m_Entries[i].bindingPoint = static_cast<int16_t>(bindingPoint);
            }
            return static_cast<int>(i);
        }
    return -1;
}

void UniformBufferSetGLES::Write(int index, size_t offset, const void* source, size_t length)
{
    if (index < 0 || size_t(index) >= m_Entries.size())
        return;
    const size_t size = m_Keys[index] >> 16;
    // Subtracting avoids a wrapping offset + length. With size 64 and offset 60, a length of 8
    // exceeds the 4 bytes left and is refused.
    if (offset > size || length > size - offset)
        return;
    Entry& entry = m_Entries[index];
    uint8_t* destination = entry.shadow + offset;
    if (length == 4)
    {
        uint32_t word;
        std::memcpy(&word, source, 4);
        uint32_t current;
        std::memcpy(&current, destination, 4);
        if (current != word)
        {
            std::memcpy(destination, &word, 4);
            entry.dirty = 1;
        }
    }
    else if (std::memcmp(destination, source, length) != 0)
    {
        std::memcpy(destination, source, length);
        entry.dirty = 1;
    }
}

void UniformBufferSetGLES::UploadAndBind()
{
    CallLayerGLES* gl = GetCallLayerGLES();
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        Entry& entry = m_Entries[i];
        if (entry.dirty)
            gl->BufferSubData(entry.buffer, 2, 0, m_Keys[i] >> 16, entry.shadow);
        if (entry.bindingPoint >= 0)
            gl->BindUniformBufferBase(entry.bindingPoint, entry.buffer);
        entry.dirty = 0;
    }
}

void UniformBufferSetGLES::Clear()
{
    CallLayerGLES* gl = GetCallLayerGLES();
    for (Entry& entry : m_Entries)
    {
        std::free(entry.shadow);
        // Without a call layer the shadows are still freed.
        if (gl != nullptr)
            gl->DeleteBuffer(entry.buffer);
    }
    m_Keys.clear();
    m_Entries.clear();
}
