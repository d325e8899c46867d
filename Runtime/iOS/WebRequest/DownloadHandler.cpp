/*
 * Manages the reference-counted lifetime of download handlers and gathers a response body in one
 * growing buffer. An announced content length reserves the space, received data is appended, and
 * progress is read from how full the buffer is.
 */
#include "Runtime/iOS/WebRequest/DownloadHandler.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"

void DownloadHandler::Release()
{
    // fetch_sub answers the count before the subtraction, so 1 marks the last reference.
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

DownloadHandlerBuffer::DownloadHandlerBuffer() : m_Received(0), m_Buffer(kMemWebRequest) {}

uint32_t DownloadHandlerBuffer::OnReceiveData(const uint8_t* bytes, uint32_t length)
{
    const size_t size = m_Buffer.size();
    // Growing to at least double keeps many small pieces from copying the buffer each time: 90
    // bytes in a capacity of 100 plus 20 more reserve 200, not 110.
    if (size + length > m_Buffer.capacity())
        m_Buffer.reserve(std::max<size_t>(size + length, m_Buffer.capacity() * 2));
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
        m_Buffer.reserve(static_cast<size_t>(length));
}

float DownloadHandlerBuffer::GetProgress()
{
    if (m_Complete)
        return 1.0f;
    // Capacity stands in for the expected size, so 25 bytes of a reserved 100 give 0.25.
    const size_t capacity = m_Buffer.capacity();
    if (capacity != 0)
        return static_cast<float>(m_Buffer.size()) / static_cast<float>(capacity);
    return 0.5f;
}
