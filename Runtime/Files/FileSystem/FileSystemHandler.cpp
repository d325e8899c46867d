#include "Runtime/Files/FileSystem/FileSystemHandler.h"

bool FileSystemHandler::ParentPath(const char*, EngineString&) const
{
    return false;
}

const char* FileSystemHandler::FileName(const char*) const
{
    return nullptr;
}

bool FileSystemHandler::ReservedEntryTest(FileSystemEntry& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::IsSymlink(FileSystemEntry& entry)
{
    return NotSupported(entry);
}

DateTime FileSystemHandler::LastModified(FileSystemEntry& entry)
{
    entry.m_ErrorCode = kFileSystemErrorNotSupported;
    return DateTime();
}

bool FileSystemHandler::IsLocked(FileSystemEntry& entry)
{
    return NotSupported(entry);
}

bool FileSystemHandler::ReservedEntrySetter(FileSystemEntry&, uint32_t)
{
    return false;
}

bool FileSystemHandler::SetPlatformFlags(FileSystemEntry&, uint32_t, uint32_t)
{
    return false;
}

bool FileSystemHandler::CreateAsFile(FileSystemEntry&)
{
    return false;
}

bool FileSystemHandler::DeleteRecursive(FileSystemEntry& entry)
{
    Delete(entry, true);
    return true;
}

bool FileSystemHandler::ResolveLink(FileSystemEntry& entry, FileSystemEntry&)
{
    return NotSupported(entry);
}

bool FileSystemHandler::Lock(FileSystemEntry& entry, int32_t)
{
    return NotSupported(entry);
}

bool FileSystemHandler::Copy(FileSystemEntry& source, FileSystemEntry&)
{
    return NotSupported(source);
}

bool FileSystemHandler::Move(FileSystemEntry& source, FileSystemEntry&)
{
    return NotSupported(source);
}

ReservedEntryValue16 FileSystemHandler::ReservedEntryValue(FileSystemEntry&)
{
    return ReservedEntryValue16();
}

bool FileSystemHandler::IsAccessible(FileSystemEntry& entry, uint32_t)
{
    return NotSupported(entry);
}

bool FileSystemHandler::ReservedEntryCheck(FileSystemEntry& entry)
{
    return NotSupported(entry);
}
