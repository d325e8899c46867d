#include "Runtime/Files/FileSystem/CachedOpenFile.h"

#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/FileSystemHandler.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
const int kOpenAttempts = 5;
const double kRetryDelaySeconds = 0.2;
} // namespace

CachedOpenFile::CachedOpenFile() : m_Entry(nullptr), m_Accessor(nullptr), m_Position(0) {}

CachedOpenFile::~CachedOpenFile()
{
    Close();
}

const char* CachedOpenFile::GetPath() const
{
    return m_Entry != nullptr ? m_Entry->Path() : "";
}

bool CachedOpenFile::Open(const char* path, int32_t mode, uint32_t flags)
{
    Close();
    m_Position = 0;
    FileSystemEntry built(path);
    m_Entry = ORVEX_NEW(FileSystemEntry, kMemResource)(built);
    m_Accessor = ORVEX_NEW(FileAccessor, kMemResource)();
    int attempts = (flags & kRetryOpen) != 0 ? kOpenAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            Thread::Sleep(kRetryDelaySeconds);
        if (m_Accessor->Open(*m_Entry, mode, 0))
            return true;
    }
    Close();
    return false;
}

uint64_t CachedOpenFile::ReadAt(uint64_t offset, void* buffer, uint64_t count)
{
    if (!IsOpen())
        return 0;
    uint64_t countRead = 0;
    m_Accessor->ReadAt(offset, count, buffer, &countRead);
    m_Position = offset + countRead;
    return countRead;
}

uint64_t CachedOpenFile::Read(void* buffer, uint64_t count)
{
    if (!IsOpen())
        return 0;
    uint64_t countRead = 0;
    m_Accessor->Read(count, buffer, &countRead);
    m_Position += countRead;
    return countRead;
}

bool CachedOpenFile::Write(const void* buffer, uint64_t count)
{
    if (!IsOpen())
        return false;
    uint64_t countWritten = 0;
    bool ok = m_Accessor->Write(count, buffer, &countWritten);
    m_Position += countWritten;
    return ok && countWritten == count;
}

uint64_t CachedOpenFile::Size()
{
    return m_Entry != nullptr ? m_Entry->Size() : 0;
}

bool CachedOpenFile::Lock(int32_t lockType)
{
    return m_Entry != nullptr && m_Entry->Lock(lockType);
}

bool CachedOpenFile::Close()
{
    bool result = true;
    if (m_Accessor != nullptr)
    {
        if (!m_Accessor->Close())
        {
            EngineString message("Closing file ");
            message.append(GetPath());
            ReportLogMessage(message.c_str(), 0, "", 0, kLogModeError, 0);
            result = false;
        }
    }
    // A stream that Lock opened on the entry goes with it, which releases the lock.
    if (m_Entry != nullptr && m_Entry->m_File != nullptr && m_Entry->m_Handler != nullptr)
        m_Entry->m_Handler->Close(*m_Entry);
    ORVEX_DELETE(m_Entry, kMemResource);
    ORVEX_DELETE(m_Accessor, kMemResource);
    return result;
}
