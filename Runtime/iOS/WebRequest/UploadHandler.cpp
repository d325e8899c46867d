#include "Runtime/iOS/WebRequest/UploadHandler.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Foundation/Memory/MemoryManager.h"

void UploadHandler::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) != 1)
        return;
    this->~UploadHandler();
    MemoryManagerFree(this, kMemWebRequest);
}

UploadHandler::~UploadHandler()
{
    if (m_GCHandle != 0)
        ScriptingGCHandleFree(m_GCHandle);
    m_GCHandle = 0;
}

UploadHandlerRaw::UploadHandlerRaw(const uint8_t* data, uint64_t length)
    : m_Data(nullptr), m_Length(0), m_Position(0)
{
    if (data == nullptr || length == 0)
        return;
    m_Data = static_cast<uint8_t*>(ORVEX_MALLOC(kMemWebRequest, static_cast<size_t>(length)));
    memcpy(m_Data, data, static_cast<size_t>(length));
    m_Length = length;
}

UploadHandlerRaw::~UploadHandlerRaw()
{
    if (m_Data != nullptr)
        ORVEX_FREE(kMemWebRequest, m_Data);
    m_Data = nullptr;
    m_Length = 0;
    m_Position = 0;
}

uint64_t UploadHandlerRaw::Read(void* destination, uint64_t elementSize, uint64_t count)
{
    if (m_Data == nullptr || m_Length == 0)
        return kReadFailed;
    if (m_Position >= m_Length)
        return 0;
    const uint64_t wanted = elementSize * count;
    const uint64_t amount = std::min(wanted, m_Length - m_Position);
    memcpy(destination, m_Data + m_Position, static_cast<size_t>(amount));
    m_Position += amount;
    return amount;
}

float UploadHandlerRaw::GetProgress()
{
    if (m_Length == 0)
        return 1.0f;
    return static_cast<float>(m_Position) / static_cast<float>(m_Length);
}
