// Delete, copy and move across handlers.
#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/FilePathHelpers.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/FileSystem/MemoryFileSystem.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

#include <climits>
#include <cstdlib>

namespace
{
constexpr uint64_t kCopyChunkSize = 65536;

bool SameHandlers(const FileSystemEntry& a, const FileSystemEntry& b)
{
    return a.m_FileSystem == b.m_FileSystem && a.m_Handler == b.m_Handler;
}

void ReportCleanupFailed(const FileSystemEntry& source, const FileSystemEntry& destination)
{
    EngineString message =
        FormatString("Unable to cleanup copied data after failed file move operation from '%s' to '%s'.",
                     source.Path(), destination.Path());
    ReportLogMessage(message.c_str(), 0, "", 0, kLogModeError, 0);
}

void ReportRollbackFailed(const FileSystemEntry& source, const FileSystemEntry& destination,
                          const char* backup)
{
    EngineString message = FormatString(
        "Error while rolling data back after failed file move operation from '%s' to '%s'. Backup is located at '%s'",
        source.Path(), destination.Path(), backup);
    ReportLogMessage(message.c_str(), 0, "", 0, kLogModeFoundationError, 0);
}

// An item is known by its resolved location on the local disk, so that a link
// leading back into a folder being copied is recognised; other handlers have no
// links and are known by their path text.
EngineString ItemIdentity(const FileSystemEntry& entry)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem != nullptr && entry.m_FileSystem == fileSystem->GetLocalHandler())
    {
        char resolved[PATH_MAX];
        EngineString absolute = fileSystem->ToAbsolutePath(entry.Path());
        if (realpath(absolute.c_str(), resolved) != nullptr)
            return EngineString(resolved);
    }
    EngineString identity(entry.m_FileSystem != nullptr ? entry.m_FileSystem->Name() : "");
    identity.push_back(':');
    identity.append(entry.Path(), strlen(entry.Path()));
    return identity;
}

bool Contains(const dynamic_array<EngineString>& list, const EngineString& value)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == value)
            return true;
    return false;
}

bool CopyFileContents(FileSystemEntry& source, FileSystemEntry& destination)
{
    FileAccessor reader;
    FileAccessor writer;
    if (!reader.Open(source, kFileOpenRead) || !writer.Open(destination, kFileOpenWrite))
        return false;
    uint64_t size = reader.Size();
    if (size == 0)
        return true;
    uint64_t chunk = size < kCopyChunkSize ? size : kCopyChunkSize;
    void* buffer = ORVEX_MALLOC(kMemTempAlloc, chunk);
    uint64_t total = 0;
    bool ok = true;
    while (total < size)
    {
        // Exactly size bytes are copied, so a file that grows meanwhile still ends the loop.
        uint64_t wanted = size - total < chunk ? size - total : chunk;
        uint64_t countRead = 0;
        uint64_t countWritten = 0;
        if (!reader.Read(wanted, buffer, &countRead) || !writer.Write(countRead, buffer, &countWritten) ||
            countWritten != countRead)
        {
            ok = false;
            break;
        }
        total += countWritten;
    }
    ORVEX_FREE(kMemTempAlloc, buffer);
    if (!writer.Close())
        ok = false;
    return ok;
}

// visited holds the folders being copied (ancestors of the current one) and every
// folder this copy created, so a link loop or a destination inside the source ends
// the copy with an error instead of recursing without end.
bool CopyRecursive(FileSystemEntry& source, FileSystemEntry& destination, uint32_t flags,
                   dynamic_array<EngineString>& visited)
{
    if (source.m_FileSystem == nullptr || destination.m_FileSystem == nullptr)
        return false;
    // Deleting the destination first would destroy a source that is the destination.
    EngineString identity = ItemIdentity(source);
    if (SameHandlers(source, destination) && identity == ItemIdentity(destination))
    {
        EngineString message = FormatString("Cannot copy '%s' onto itself", source.Path());
        ErrorString(message.c_str());
        return false;
    }
    if ((flags & kFileCopyReplaceDestination) != 0)
        destination.m_FileSystem->Delete(destination, true);

    if (!source.IsDirectory())
    {
        if (SameHandlers(source, destination))
            return source.m_FileSystem->Copy(source, destination);
        return CopyFileContents(source, destination);
    }

    if (Contains(visited, identity))
    {
        EngineString message = FormatString(
            "Cannot copy '%s': the folder leads back into a folder of the same copy (symbolic link loop or "
            "destination inside the source)",
            source.Path());
        ErrorString(message.c_str());
        return false;
    }

    destination.m_FileSystem->CreateAsDirectory(destination);
    visited.push_back(identity);
    visited.push_back(ItemIdentity(destination));
    size_t sourceSlot = visited.size() - 2;

    dynamic_array<FileEntryInfo> items(kMemDynamicArray);
    source.m_FileSystem->Enumerate(source, items, false, 0);
    bool ok = true;
    for (size_t i = 0; i < items.size() && ok; ++i)
    {
        FileSystemEntry itemSource(items[i].m_Path);
        EngineString target = AppendPathName(destination.Path(), itemSource.FileName());
        FileSystemEntry itemDestination(target.c_str());
        ok = CopyRecursive(itemSource, itemDestination, kFileCopyReplaceDestination, visited);
    }
    // The source leaves the chain of folders being copied; what this copy created stays.
    visited[sourceSlot] = EngineString();
    return ok;
}
} // namespace

bool DeleteEntry(FileSystemEntry& entry, bool recursive)
{
    if (entry.m_FileSystem == nullptr)
        return false;
    bool result = entry.m_FileSystem->Delete(entry, recursive);
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem != nullptr)
    {
        MemoryFileSystem* memory = fileSystem->GetMemoryFileSystem();
        if (memory != nullptr && entry.m_FileSystem == memory && memory->HoldsOnlyRoot())
            fileSystem->Unmount(memory);
    }
    return result;
}

bool DeletePath(const char* path, bool recursive)
{
    FileSystemEntry entry(path);
    return DeleteEntry(entry, recursive);
}

bool CopyFileOrDirectory(FileSystemEntry& source, FileSystemEntry& destination, uint32_t flags)
{
    dynamic_array<EngineString> visited(kMemTempAlloc);
    return CopyRecursive(source, destination, flags, visited);
}

bool MoveFileOrDirectoryByCopy(FileSystemEntry& source, FileSystemEntry& destination, uint32_t flags)
{
    if (!CopyFileOrDirectory(source, destination, flags))
    {
        if (!DeleteEntry(destination, true))
            ReportCleanupFailed(source, destination);
        return false;
    }

    if (!source.IsDirectory())
    {
        if (DeleteEntry(source, false))
            return true;
        if (!DeleteEntry(destination, false))
            ReportCleanupFailed(source, destination);
        return false;
    }

    EngineString temporaryPath = AppendPathNameExtension(source.Path(), "tmp");
    FileSystemEntry temporary(temporaryPath.c_str());
    if (SameHandlers(temporary, source) && source.m_FileSystem != nullptr)
    {
        if (!source.m_FileSystem->Move(source, temporary))
        {
            if (source.m_ErrorCode != kFileSystemErrorCrossDevice &&
                source.m_ErrorCode != kFileSystemErrorNotSupported)
            {
                if (!DeleteEntry(destination, true))
                    ReportCleanupFailed(source, destination);
                return false;
            }
            temporary = source;
        }
    }
    else
    {
        source.m_ErrorCode = kFileSystemErrorCrossDevice;
        temporary = source;
    }

    if (DeleteEntry(temporary, true))
        return true;

    source.m_ErrorCode = temporary.m_ErrorCode;
    if (!CopyFileOrDirectory(destination, source, 0))
        ReportRollbackFailed(source, destination, destination.Path());
    return false;
}

bool MoveFileOrDirectory(FileSystemEntry& source, FileSystemEntry& destination, uint32_t flags)
{
    // Without a handler on either side nothing can move, and nothing must be cleaned up.
    if (source.m_FileSystem == nullptr || destination.m_FileSystem == nullptr)
        return false;
    if (SameHandlers(source, destination) && source.m_FileSystem != nullptr)
    {
        if (source.m_FileSystem->Move(source, destination))
            return true;
        if (source.m_ErrorCode != kFileSystemErrorCrossDevice &&
            source.m_ErrorCode != kFileSystemErrorNotSupported)
            return false;
    }
    else
        source.m_ErrorCode = kFileSystemErrorCrossDevice;

    bool keepBackup = (flags & 3) == kFileMoveReplaceWithBackup && destination.m_FileSystem != nullptr &&
                      destination.m_FileSystem->Exists(destination);
    EngineString backupPath = AppendPathNameExtension(destination.Path(), "bak");
    FileSystemEntry backup;
    if (keepBackup)
    {
        backup.Set(backupPath.c_str());
        if (!SameHandlers(backup, destination))
        {
            destination.m_ErrorCode = kFileSystemErrorCrossDevice;
            return false;
        }
        if (!destination.m_FileSystem->Move(destination, backup))
            return false;
        backup.SetPlatformFlags(11, 3);
    }

    if (MoveFileOrDirectoryByCopy(source, destination, flags))
    {
        if (keepBackup && !DeleteEntry(backup, true))
        {
            EngineString message =
                FormatString("Unable to delete backup after file move operation from '%s' to '%s'.",
                             source.Path(), destination.Path());
            ReportLogMessage(message.c_str(), 0, "", 0, kLogModeError, 0);
        }
        return true;
    }

    if (keepBackup)
    {
        bool restored = false;
        if (SameHandlers(backup, destination) && backup.m_FileSystem != nullptr)
            restored = backup.m_FileSystem->Move(backup, destination);
        else
            backup.m_ErrorCode = kFileSystemErrorCrossDevice;
        if (!restored)
            ReportRollbackFailed(source, destination, backup.Path());
    }
    return false;
}
