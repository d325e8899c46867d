#include "Runtime/Files/FileSystem/FileAccessor.h"

#include "Runtime/Files/FileSystem/FileSystemHandler.h"

FileAccessor::FileAccessor() : m_Open(false) {}

FileAccessor::~FileAccessor()
{
    if (m_Open && m_Entry.m_Handler != nullptr)
        m_Entry.m_Handler->Close(m_Entry);
}

bool FileAccessor::Open(const FileSystemEntry& entry, int32_t mode, uint32_t flags)
{
    // Reopening an accessor must not leak the file it still holds.
    if (m_Open && m_Entry.m_File != nullptr && m_Entry.m_Handler != nullptr)
        m_Entry.m_Handler->Close(m_Entry);
    m_Entry = entry;
    m_Open = true;
    if (m_Entry.m_Handler == nullptr)
        return false;
    return m_Entry.m_Handler->Open(m_Entry, mode, flags);
}

bool FileAccessor::Open(const char* path, int32_t mode, uint32_t flags)
{
    FileSystemEntry entry(path);
    return Open(entry, mode, flags);
}

bool FileAccessor::Close()
{
    if (!m_Open)
        return true;
    if (m_Entry.m_Handler == nullptr)
        return false;
    return m_Entry.m_Handler->Close(m_Entry);
}

bool FileAccessor::Read(uint64_t count, void* buffer, uint64_t* countRead)
{
    return m_Entry.m_Handler != nullptr && m_Entry.m_Handler->Read(m_Entry, count, buffer, countRead);
}

bool FileAccessor::Write(uint64_t count, const void* buffer, uint64_t* countWritten)
{
    return m_Entry.m_Handler != nullptr && m_Entry.m_Handler->Write(m_Entry, count, buffer, countWritten);
}

bool FileAccessor::ReadAt(uint64_t offset, uint64_t count, void* buffer, uint64_t* countRead)
{
    return m_Entry.m_Handler != nullptr &&
           m_Entry.m_Handler->ReadAt(m_Entry, offset, count, buffer, countRead);
}

bool FileAccessor::WriteAt(uint64_t offset, uint64_t count, const void* buffer, uint64_t* countWritten)
{
    return m_Entry.m_Handler != nullptr &&
           m_Entry.m_Handler->WriteAt(m_Entry, offset, count, buffer, countWritten);
}

bool FileAccessor::Seek(int64_t offset, int32_t origin)
{
    return m_Entry.m_Handler != nullptr && m_Entry.m_Handler->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::Position()
{
    return m_Entry.m_Handler != nullptr ? m_Entry.m_Handler->Position(m_Entry) : 0;
}

bool FileAccessor::Truncate(uint64_t length)
{
    return m_Entry.m_Handler != nullptr && m_Entry.m_Handler->Truncate(m_Entry, length);
}

uint64_t FileAccessor::Size()
{
    return m_Entry.m_Handler != nullptr ? m_Entry.m_Handler->Size(m_Entry) : 0;
}
