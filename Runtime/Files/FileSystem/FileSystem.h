#pragma once

#include <cstdint>

#include "Runtime/Files/FileSystem/FileSystemHandler.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/SharedReadGate.h"

class MemoryFileSystem;

// The process-wide root: decides which handler owns a path.
//
// Threading: the mounted list and the root handler are changed on the main
// thread (bundle loads mount and unmount) and read on any thread (the download
// cache's index thread finds handlers). They sit behind a reader/writer scheme:
// readers go through m_HandlersGate without a lock (or take m_HandlersMutex
// while a change is under way), changes hold m_HandlersMutex and close the gate.
// The current folder takes no lock. Handlers reached from several threads
// guard their own tables.
class FileSystem
{
public:
    FileSystem();
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // The last mounted handler that claims the path, else the root handler.
    FileSystemHandler* FindHandler(const char* path) const;
    FileSystemHandler* GetRootHandler() const;
    LocalFileSystemHandler* GetLocalHandler() const { return m_LocalHandler; }
    MemoryFileSystem* GetMemoryFileSystem() const { return m_MemoryHandler; }

    void Mount(FileSystemHandler* handler);
    void Unmount(FileSystemHandler* handler);
    bool IsMounted(const FileSystemHandler* handler) const;
    MemoryFileSystem* MountMemoryFileSystem();
    // Overlays the local disk with the archive at archivePath, mounted under
    // mountFolder: a chain of the local handler and the archive's becomes the root
    // handler. A missing archive mounts nothing. Defined with the archive handler
    // it makes (Runtime/Files/Archive/PlayerDataArchive.cpp, the Files library).
    void MountPlayerDataArchive(const char* mountFolder, const char* archivePath);
    // The mounted player data archive (an ArchiveFileSystem), null until mounted.
    FileSystemHandler* GetDataArchive() const { return m_DataArchive; }

    EngineString ToAbsolutePath(const char* path) const;
    bool IsAbsolutePath(const char* path) const;
    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive,
                   uint32_t filterFlags);

    EngineString GetCurrentDirectory() const;
    // Stores the folder and returns the previous one. An over-long folder is refused
    // and the current one kept: every relative path would otherwise resolve elsewhere.
    EngineString SetCurrentDirectory(const char* path);
    EngineString GetApplicationContentsPath() const;
    EngineString GetLastErrorText() const;

private:
    bool IsMountedNoLock(const FileSystemHandler* handler) const;
    void MountNoLock(FileSystemHandler* handler);
    // Takes the mounted archive and makes the chain of the local handler and
    // the archive the root handler.
    void InstallDataArchive(FileSystemHandler* archive);

    class HandlersReadScope;
    class HandlersWriteScope;
    mutable SharedReadGate m_HandlersGate;
    mutable Mutex m_HandlersMutex;
    FileSystemHandler* m_RootHandler;
    LocalFileSystemHandler* m_LocalHandler;
    MemoryFileSystem* m_MemoryHandler;
    FileSystemHandler* m_DataArchive;
    dynamic_array<FileSystemHandler*> m_Mounted;
};

void CreateFileSystem();
void DestroyFileSystem();
FileSystem* GetFileSystem();

// Empties the process's current folder.
void ClearCurrentDirectory();

bool DeleteEntry(FileSystemEntry& entry, bool recursive);
bool DeletePath(const char* path, bool recursive);

enum FileCopyFlags : uint32_t
{
    kFileCopyReplaceDestination = 1,
};
enum FileMoveFlags : uint32_t
{
    kFileMoveReplaceWithBackup = 2,
};

// Flag bit 0 deletes the destination (recursively) first.
bool CopyFileOrDirectory(FileSystemEntry& source, FileSystemEntry& destination, uint32_t flags);
// With the low two bits equal to 2 an existing destination is replaced, kept as a
// backup until the move has succeeded.
bool MoveFileOrDirectory(FileSystemEntry& source, FileSystemEntry& destination, uint32_t flags);
bool MoveFileOrDirectoryByCopy(FileSystemEntry& source, FileSystemEntry& destination, uint32_t flags);

// Logs that a path is over-long and refused; shared by the units that refuse one.
void ReportPathTooLong(const char* path);
