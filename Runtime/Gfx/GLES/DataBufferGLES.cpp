/*
 * Wraps a GL buffer object in a record that creates its storage on demand, and recycles these
 * records through a pool. Acquire takes a fitting record from the free list of its usage or makes
 * a new one. Release returns it to that list, or to a pending list while its last marked use is
 * under four frames old. NextFrame advances the clock that all frame stamps are measured against,
 * moves pending buffers to the free lists and destroys those that stay idle too long.
 */
#include "Runtime/Gfx/GLES/DataBufferGLES.h"

#include <GLES3/gl32.h>
#include <algorithm>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

namespace
{
DataBufferPoolGLES* s_Pool = nullptr;

// Indexed by usage number, one entry for each usage.
const uint32_t kGLUsages[kDataBufferUsageCountGLES] = {
    GL_STATIC_DRAW, GL_DYNAMIC_DRAW, GL_STREAM_DRAW,  GL_STATIC_COPY,  GL_STATIC_DRAW, GL_DYNAMIC_DRAW,
    GL_STREAM_DRAW, GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW};

bool IsValidUsage(int usage)
{
    return usage >= 0 && usage < kDataBufferUsageCountGLES;
}
} // namespace

// Chooses the target a buffer is bound to while it is created or changed. Usage 9 with copy
// buffers gives 2 even when isMaliCopy is set, whereas usage 5 gives 0 in that case.
int BufferTargetForUsageGLES(int usage)
{
    if (!IsValidUsage(usage))
        return kInvalidBufferTargetGLES;
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    const bool copy = !gles.isMaliCopy && gles.hasCopyBuffer;
    if (usage <= 3)
        return copy ? 2 : 1;
    if (usage <= 6)
        return copy ? 2 : 0;
    return gles.hasCopyBuffer ? 2 : 1;
}

// Without a clear no GL object is made yet: the name stays 0 until the first update, map or copy
// allocates storage. A clear needs storage to work on and so allocates at once.
DataBufferGLES::DataBufferGLES(DataBufferPoolGLES* pool, size_t size, int usage, bool clear)
    : m_Pool(pool), m_Name(0), m_Size(size), m_Usage(usage), m_GLUsage(GL_DYNAMIC_DRAW),
      m_StorageAllocated(0), m_MappedForReading(0), m_StorageFrame(0), m_WriteFrame(0), m_UseFrame(0)
{
    if (IsValidUsage(usage))
        m_GLUsage = kGLUsages[usage];
    else
        PrintConsole("ERROR: Invalid DataBufferGLES usage: %d", usage);
    if (clear)
    {
        AllocateStorage(size, nullptr);
        GetCallLayerGLES()->ClearBuffer(m_Name, Target());
    }
}

DataBufferGLES::~DataBufferGLES()
{
    if (m_Name != 0)
        if (CallLayerGLES* gl = GetCallLayerGLES())
            gl->DeleteBuffer(m_Name);
}

uint32_t DataBufferGLES::Frame() const
{
    return m_Pool != nullptr ? m_Pool->frame() : 0;
}
int DataBufferGLES::Target() const
{
    return BufferTargetForUsageGLES(m_Usage);
}

// Gives an existing object a new store under the same name, or creates the object. Either way the
// former contents are gone, so callers must refill what they need.
void DataBufferGLES::AllocateStorage(size_t size, const void* data)
{
    CallLayerGLES* gl = GetCallLayerGLES();
    if (m_Name != 0)
        gl->BufferData(m_Name, Target(), size, data, m_GLUsage);
    else
        m_Name = gl->CreateBuffer(Target(), size, data, m_GLUsage);
    m_Size = size;
    m_StorageFrame = Frame();
    m_StorageAllocated = 1;
}

void DataBufferGLES::EnsureStorage(size_t size)
{
    if (!m_StorageAllocated || size > m_Size)
        AllocateStorage(size, nullptr);
}

// A first update that covers the whole buffer passes its data along with the allocation, saving a
// second upload. A partial first update allocates the full size and then writes its range.
void DataBufferGLES::Update(size_t offset, size_t size, const void* data)
{
    if (!m_StorageAllocated)
    {
        if (offset == 0 && size == m_Size)
        {
            AllocateStorage(size, data);
            return;
        }
        AllocateStorage(m_Size, nullptr);
    }
    if (data != nullptr)
        GetCallLayerGLES()->BufferSubData(m_Name, Target(), offset, size, data);
    m_WriteFrame = Frame();
}

void DataBufferGLES::MarkWritten()
{
    m_WriteFrame = Frame();
}

void* DataBufferGLES::Map(size_t offset, size_t size, uint32_t access)
{
    if (!m_StorageAllocated)
        AllocateStorage(m_Size, nullptr);
    void* pointer = GetCallLayerGLES()->MapBufferRange(m_Name, Target(), offset, size, access);
    // Remembered for Unmap, which stamps a write unless the mapping was purely for reading.
    m_MappedForReading = (access & GL_MAP_READ_BIT) != 0 && (access & GL_MAP_WRITE_BIT) == 0;
    return pointer;
}

void DataBufferGLES::FlushMapped(size_t offset, size_t size)
{
    if (GetGraphicsCaps().gles.hasMapBufferRange)
        GetCallLayerGLES()->FlushMappedBufferRange(m_Name, Target(), offset, size);
}

void DataBufferGLES::Unmap()
{
    GetCallLayerGLES()->UnmapBuffer(m_Name, Target());
    if (!m_MappedForReading)
        m_WriteFrame = Frame();
}

void DataBufferGLES::CopyFrom(const DataBufferGLES& source, size_t sourceOffset, size_t destinationOffset,
                              size_t size)
{
    if (!m_StorageAllocated)
        AllocateStorage(size, nullptr);
    GetCallLayerGLES()->CopyBufferSubData(source.m_Name, m_Name, sourceOffset, destinationOffset, size);
    m_WriteFrame = Frame();
}

void DataBufferGLES::MarkUsed()
{
    m_UseFrame = Frame();
}
// A buffer used in frame 10 counts as in flight in frames 10 to 13 and is free from frame 14. The
// pool's test for more than 3 frames draws the same line.
bool DataBufferGLES::IsInFlight() const
{
    return Frame() - m_UseFrame < 4;
}

void DataBufferGLES::Release()
{
    if (m_Pool != nullptr)
        m_Pool->ReleaseBuffer(this);
}

DataBufferPoolGLES::DataBufferPoolGLES()
{
    m_Pending.reserve(64);
}
DataBufferPoolGLES::~DataBufferPoolGLES() = default;

DataBufferPoolGLES& DataBufferPoolGLES::GetPool()
{
    if (s_Pool == nullptr)
        s_Pool = ORVEX_NEW(DataBufferPoolGLES, kMemGfxDevice)();
    return *s_Pool;
}

DataBufferPoolGLES* DataBufferPoolGLES::GetPoolIfExists()
{
    return s_Pool;
}

void DataBufferPoolGLES::DestroyPool()
{
    if (s_Pool == nullptr)
        return;
    for (DataBufferGLES* buffer : s_Pool->m_Pending)
        s_Pool->DestroyBuffer(buffer);
    s_Pool->m_Pending.clear();
    for (auto& list : s_Pool->m_Free)
    {
        for (auto& entry : list)
            s_Pool->DestroyBuffer(entry.second);
        list.clear();
    }
    ORVEX_DELETE(s_Pool, kMemGfxDevice);
}

void DataBufferPoolGLES::DestroyBuffer(DataBufferGLES* buffer)
{
    ORVEX_DELETE(buffer, kMemGfxDevice);
}

size_t DataBufferPoolGLES::freeCount(int usage) const
{
    return IsValidUsage(usage) ? m_Free[usage].size() : 0;
}

DataBufferGLES* DataBufferPoolGLES::Acquire(size_t size, int usage, bool clear)
{
    if (IsValidUsage(usage))
    {
        auto& list = m_Free[usage];
        auto found = list.lower_bound(size);
        // The smallest free buffer that fits is taken only if it is less than twice the request:
        // for 100 bytes, sizes 100 to 199 qualify and 200 does not. The buffer keeps its larger
        // size and, without a clear, its old contents.
        if (found != list.end() && found->first < size * 2)
        {
            DataBufferGLES* buffer = found->second;
            // The map node travels with the buffer, so AddFree can put it back without a new
            // allocation.
            buffer->m_FreeNode = list.extract(found);
            if (clear)
                GetCallLayerGLES()->ClearBufferRange(buffer->m_Name, buffer->Target(), 0, buffer->m_Size);
            return buffer;
        }
    }
    return ORVEX_NEW_ALIGNED(DataBufferGLES, kMemGfxDevice, 16)(this, size, usage, clear);
}

void DataBufferPoolGLES::AddFree(DataBufferGLES* buffer)
{
    auto& list = m_Free[buffer->m_Usage];
    if (buffer->m_FreeNode)
    {
        // The buffer's size may have changed while it was out, so the key is set again before the
        // node is inserted.
        buffer->m_FreeNode.key() = buffer->m_Size;
        buffer->m_FreeNode.mapped() = buffer;
        list.insert(std::move(buffer->m_FreeNode));
    }
    else
        list.emplace(buffer->m_Size, buffer);
}

void DataBufferPoolGLES::ReleaseBuffer(DataBufferGLES* buffer)
{
    if (buffer == nullptr)
        return;
    // A buffer of an invalid usage belongs to no free list.
    if (!IsValidUsage(buffer->m_Usage))
    {
        DestroyBuffer(buffer);
        return;
    }
    if (m_Frame - buffer->m_UseFrame > 3)
        AddFree(buffer);
    else
        m_Pending.push_back(buffer);
}

void DataBufferPoolGLES::NextFrame()
{
    ++m_Frame;
    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES* buffer = m_Pending[i];
        if (m_Frame - buffer->m_UseFrame > 3)
        {
            // The last entry fills the gap and the index stays put, because the entry just moved
            // in has not been checked yet.
            m_Pending[i] = m_Pending.back();
            m_Pending.pop_back();
            AddFree(buffer);
        }
        else
            ++i;
    }
    if (m_Frame % 10 != 0)
        return;
    for (auto& list : m_Free)
        for (auto it = list.begin(); it != list.end();)
        {
            DataBufferGLES* buffer = it->second;
            const double idle = double(m_Frame - buffer->m_UseFrame);
            // Large buffers are dropped sooner. One of 1 MB reaches the cap of 50 and goes after 9
            // idle frames, while one of 1024 bytes adds about 0.17 and needs 59. As the sweep runs
            // on every tenth frame, the actual moment can be later.
            if (idle + std::min(double(buffer->m_Size) * 0.00016666666, 50.0) >= 59.0)
            {
                // The entry leaves the list before its buffer is destroyed, and erase supplies the
                // next valid iterator.
                it = list.erase(it);
                DestroyBuffer(buffer);
            }
            else
                ++it;
        }
}

// Frees the pooled records without deleting their GL objects: with the name set to 0 the
// destructor makes no GL call. The pool stays usable, and buffers still held by callers are not
// touched.
void DataBufferPoolGLES::ReleaseAll()
{
    for (DataBufferGLES* buffer : m_Pending)
    {
        buffer->m_Name = 0;
        DestroyBuffer(buffer);
    }
    m_Pending.clear();
    for (auto& list : m_Free)
    {
        for (auto& entry : list)
        {
            entry.second->m_Name = 0;
            DestroyBuffer(entry.second);
        }
        list.clear();
    }
}
