#include "Runtime/iOS/WebRequest/DownloadHandler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "Runtime/Foundation/Memory/MemoryManager.h"

void DownloadHandler::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    this->~DownloadHandler();
    MemoryManagerFree(this, kMemWebRequest);
}

DownloadHandler::~DownloadHandler()
{
    if (m_GCHandle != 0)
        ScriptingGCHandleFree(m_GCHandle);
    m_GCHandle = 0;
}

namespace
{
// A large body is written once from start to end into fresh memory: in
// 2 MiB pages it takes one page fault where 4 KiB pages take 512.
constexpr size_t kHugePageSize = size_t(2) << 20;
constexpr size_t kHugePageBufferMinimum = 2 * kHugePageSize;

void AdviseHugePages(void* data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + kHugePageSize - 1) & ~(kHugePageSize - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePageSize - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}
} // namespace

void DownloadHandlerBuffer::Grow(size_t capacity)
{
    if (capacity < kHugePageBufferMinimum)
    {
        m_Buffer.reserve(capacity);
        return;
    }
    // The new buffer is advised before the bytes received so far are copied
    // into it, so that the copy already lands in large pages.
    dynamic_array<uint8_t> grown(kMemWebRequest);
    grown.reserve(capacity);
    if (grown.capacity() < capacity)
    {
        m_Buffer.reserve(capacity);
        return;
    }
    AdviseHugePages(grown.data(), grown.capacity());
    const size_t size = m_Buffer.size();
    grown.resize_uninitialized(size);
    if (size != 0)
        memcpy(grown.data(), m_Buffer.data(), size);
    m_Buffer.swap(grown);
}

DownloadHandlerBuffer::DownloadHandlerBuffer() : m_Received(0), m_Buffer(kMemWebRequest) {}

uint32_t DownloadHandlerBuffer::OnReceiveData(const uint8_t* bytes, uint32_t length)
{
    const size_t size = m_Buffer.size();
    if (size + length > m_Buffer.capacity())
        Grow(std::max<size_t>(size + length, m_Buffer.capacity() * 2));
    m_Buffer.resize_uninitialized(size + length);
    if (length != 0)
        memcpy(m_Buffer.data() + size, bytes, length);
    m_Received += length;
    return length;
}

void DownloadHandlerBuffer::OnContentLength(uint64_t length)
{
    Reserve(length);
}

void DownloadHandlerBuffer::Reserve(uint64_t length)
{
    if (length > m_Buffer.capacity())
        Grow(static_cast<size_t>(length));
}

float DownloadHandlerBuffer::GetProgress()
{
    if (m_Complete)
        return 1.0f;
    const size_t capacity = m_Buffer.capacity();
    if (capacity != 0)
        return static_cast<float>(m_Buffer.size()) / static_cast<float>(capacity);
    return 0.5f;
}
