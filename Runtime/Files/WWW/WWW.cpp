#include "Runtime/Files/WWW/WWW.h"

#include <cstring>

#include "Runtime/Files/Archive/ArchiveStorageFormat.h"
#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/IFileAdapter.h"
#include "Runtime/Files/WWW/WWWBundleStream.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

const char* const kWWWVersionHeaderName = "X-Orvex-Version";
const char* const kWWWVersionHeaderValue = "5.3.0p0";

WWWHeaders WWW::MakeRequestHeaders(const char* url, const WWWHeaders& headers)
{
    WWWHeaders copy(headers);
    if (url != nullptr && strncmp(url, "http", 4) == 0)
        copy[kWWWVersionHeaderName] = kWWWVersionHeaderValue;
    return copy;
}

WWW::WWW(bool cached, uint64_t versionHashLow, uint64_t versionHashHigh, uint32_t crc)
    : m_BundleStream(nullptr), m_StreamTested(false), m_BytesFed(0), m_AudioClip(nullptr), m_Cached(cached),
      m_VersionHashLow(versionHashLow), m_VersionHashHigh(versionHashHigh), m_CRC(crc), m_Priority(2),
      m_RefCount(1)
{
}

WWW::~WWW()
{
    if (m_BundleStream != nullptr)
        m_BundleStream->Release();
    m_BundleStream = nullptr;
}

void WWW::Retain()
{
    m_RefCount.fetch_add(1, std::memory_order_seq_cst);
}

void WWW::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
        delete this;
}

bool WWW::IsDone()
{
    if (m_BundleStream != nullptr)
        return m_BundleStream->IsDone();
    return IsDownloadingDone();
}

const char* WWW::GetError()
{
    if (!m_Error.empty())
        return m_Error.c_str();
    if (m_BundleStream != nullptr && m_BundleStream->IsFailed())
    {
        m_Error = m_BundleStream->GetError();
        m_Error += " URL: ";
        m_Error += GetUrl();
        return m_Error.c_str();
    }
    return nullptr;
}

void WWW::SetError(const char* error)
{
    m_Error = error != nullptr ? error : "";
}

std::string WWW::GetResponseHeaders()
{
    return m_ResponseHeaders;
}

bool WWW::IsCached()
{
    if (m_BundleStream != nullptr)
        return m_BundleStream->IsCached();
    return m_Cached;
}

void WWW::SetPriority(int32_t priority)
{
    m_Priority = priority;
    if (m_BundleStream != nullptr)
        m_BundleStream->SetPriority(priority);
}

namespace
{
// Reads only the signature, in place: the bytes are wrapped, not copied.
bool StartsWithArchiveSignature(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size == 0)
        return false;
    FileSystemEntry entry =
        CreateMemoryFileEntry(kMemTempAlloc, kFileOpenRead, const_cast<uint8_t*>(bytes), size, false);
    FileAccessor accessor;
    bool matched = false;
    if (accessor.Open(entry, kFileOpenRead))
    {
        accessor.Seek(0, kFileSeekBegin);
        matched = IsArchiveSignature(accessor);
        accessor.Close();
    }
    return matched;
}
} // namespace

void WWW::FeedAssetBundleStream(bool complete)
{
    if (!m_StreamTested)
    {
        LockPartialData();
        const bool isArchive = StartsWithArchiveSignature(GetPartialData(), GetPartialSize());
        UnlockPartialData();
        if (isArchive)
        {
            m_BundleStream = ORVEX_NEW(WWWBundleStream, kMemFile)(GetUrl(), m_VersionHashLow,
                                                                  m_VersionHashHigh, m_CRC, m_Cached);
            m_BundleStream->SetPriority(m_Priority);
            m_BundleStream->Retain();
        }
        m_StreamTested = true;
    }
    if (m_BundleStream != nullptr)
    {
        LockPartialData();
        const uint8_t* data = GetPartialData();
        const size_t size = GetPartialSize();
        const size_t fed = static_cast<size_t>(m_BytesFed);
        m_BundleStream->Feed(data != nullptr ? data + fed : nullptr, size > fed ? size - fed : 0, complete);
        m_BytesFed = static_cast<int32_t>(size);
        UnlockPartialData();
    }
}

uint64_t GetStreamedBundleProcessedBytes(WWW* request)
{
    if (request == nullptr || request->GetAssetBundleStream() == nullptr)
        return 0;
    return request->GetAssetBundleStream()->GetProcessedBytes();
}
