#include "Runtime/Files/FileSystem/FileSystemEntry.h"

#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/FilePathHelpers.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/FileSystem/FileSystemHandler.h"

#include <cstring>

const char* FilePathLastComponent(const char* path)
{
    const char* slash = strrchr(path, '/');
    if (slash != nullptr)
        return slash + 1;
    const char* backslash = strrchr(path, '\\');
    if (backslash != nullptr)
        return backslash + 1;
    return path;
}

FileSystemEntry::FileSystemEntry()
{
    Reset();
}

FileSystemEntry::FileSystemEntry(const char* path)
{
    Reset();
    Set(path);
}

FileSystemEntry::FileSystemEntry(const FileSystemEntry& other)
{
    Reset();
    CopyFrom(other);
}

FileSystemEntry& FileSystemEntry::operator=(const FileSystemEntry& other)
{
    if (this != &other)
    {
        if (m_FileSystem != nullptr)
            m_FileSystem->ReleaseEntry(*this);
        Reset();
        CopyFrom(other);
    }
    return *this;
}

FileSystemEntry::~FileSystemEntry()
{
    if (m_FileSystem != nullptr)
        m_FileSystem->ReleaseEntry(*this);
}

void FileSystemEntry::Reset()
{
    m_Path[0] = 0;
    m_FileSystem = nullptr;
    m_Handler = nullptr;
    m_File = nullptr;
    m_ErrorCode = kFileSystemErrorNone;
    m_PathTooLong = false;
}

void FileSystemEntry::CopyFrom(const FileSystemEntry& other)
{
    filepath::CopyPathText(m_Path, sizeof(m_Path), other.m_Path);
    m_FileSystem = other.m_FileSystem;
    m_Handler = other.m_Handler;
    m_PathTooLong = other.m_PathTooLong;
    if (m_FileSystem != nullptr)
        m_FileSystem->InitEntry(*this);
}

void FileSystemEntry::Set(const char* path)
{
    Reset();
    if (path == nullptr)
        path = "";
    bool fits = filepath::CopyPathText(m_Path, sizeof(m_Path), path);
    for (char* c = m_Path; *c; ++c)
        if (*c == '\\')
            *c = '/';
    if (!fits)
    {
        m_PathTooLong = true;
        m_ErrorCode = kFileSystemErrorFailure;
        ReportPathTooLong(m_Path);
        return;
    }

    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return;
    // Handlers are asked with the path as the caller gave it.
    FileSystemHandler* handler = fileSystem->FindHandler(path);
    if (handler != nullptr)
        handler->InitEntry(*this);
}

const char* FileSystemEntry::FileName() const
{
    return FilePathLastComponent(m_Path);
}

bool FileSystemEntry::Exists() const
{
    FileSystemEntry& self = const_cast<FileSystemEntry&>(*this);
    return m_FileSystem != nullptr && m_FileSystem->Exists(self);
}

bool FileSystemEntry::IsDirectory() const
{
    FileSystemEntry& self = const_cast<FileSystemEntry&>(*this);
    return m_FileSystem != nullptr && m_FileSystem->IsDirectory(self);
}

bool FileSystemEntry::IsExistingDirectory() const
{
    return IsDirectory() && Exists();
}

bool FileSystemEntry::IsLocked() const
{
    FileSystemEntry& self = const_cast<FileSystemEntry&>(*this);
    return m_FileSystem != nullptr && m_FileSystem->IsLocked(self);
}

bool FileSystemEntry::CreateAsDirectory()
{
    return m_FileSystem != nullptr && m_FileSystem->CreateAsDirectory(*this);
}

bool FileSystemEntry::SetPlatformFlags(uint32_t mask, uint32_t values)
{
    return m_FileSystem != nullptr && m_FileSystem->SetPlatformFlags(*this, mask, values);
}

uint64_t FileSystemEntry::Size()
{
    return m_Handler != nullptr ? m_Handler->Size(*this) : 0;
}

bool FileSystemEntry::Lock(int32_t lockType, FileAccessor* accessor)
{
    if (m_FileSystem == nullptr)
        return false;
    bool locked = m_FileSystem->Lock(*this, lockType);
    if (locked && accessor != nullptr && lockType != kFileLockUnlock)
    {
        accessor->m_Entry = *this;
        accessor->m_Entry.m_File = m_File;
    }
    return locked;
}
