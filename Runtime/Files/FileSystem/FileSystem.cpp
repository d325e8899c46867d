#include "Runtime/Files/FileSystem/FileSystem.h"

#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/FileSystem/FilePathHelpers.h"
#include "Runtime/Files/FileSystem/HandlerChain.h"
#include "Runtime/Files/FileSystem/LocalFileSystemiPhone.h"
#include "Runtime/Files/FileSystem/MemoryFileSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

#include <cstring>
#include <mutex>

namespace
{
FileSystem* gFileSystem = nullptr;
char gCurrentDirectory[kFilePathBufferSize] = {};
} // namespace

void ReportPathTooLong(const char* path)
{
    EngineString message = FormatString("File path is longer than %u bytes and is refused: '%.64s...'",
                                         static_cast<unsigned>(kMaxFilePathLength), path);
    ErrorString(message.c_str());
}

FileSystem::FileSystem()
    : m_RootHandler(nullptr), m_LocalHandler(nullptr), m_MemoryHandler(nullptr), m_DataArchive(nullptr),
      m_Mounted(kMemFile)
{
    m_LocalHandler = ORVEX_NEW(LocalFileSystemiPhone, kMemFile)();
    m_RootHandler = m_LocalHandler;
    m_MemoryHandler = ORVEX_NEW(MemoryFileSystem, kMemFile)("mem:/");
}

FileSystem::~FileSystem()
{
    m_Mounted.clear();
    if (m_RootHandler != m_LocalHandler)
        ORVEX_DELETE(m_RootHandler, kMemFile);
    ORVEX_DELETE(m_DataArchive, kMemFile);
    ORVEX_DELETE(m_MemoryHandler, kMemFile);
    ORVEX_DELETE(m_LocalHandler, kMemFile);
    m_RootHandler = nullptr;
}

FileSystemHandler* FileSystem::GetRootHandler() const
{
    std::shared_lock<std::shared_mutex> lock(m_HandlersLock);
    return m_RootHandler;
}

FileSystemHandler* FileSystem::FindHandler(const char* path) const
{
    std::shared_lock<std::shared_mutex> lock(m_HandlersLock);
    for (size_t i = m_Mounted.size(); i > 0; --i)
    {
        FileSystemHandler* handler = m_Mounted[i - 1];
        if (handler->IsPathHandled(path))
            return handler;
    }
    return m_RootHandler;
}

void FileSystem::Mount(FileSystemHandler* handler)
{
    std::unique_lock<std::shared_mutex> lock(m_HandlersLock);
    MountNoLock(handler);
}

void FileSystem::MountNoLock(FileSystemHandler* handler)
{
    if (handler != nullptr)
        m_Mounted.push_back(handler);
}

void FileSystem::Unmount(FileSystemHandler* handler)
{
    std::unique_lock<std::shared_mutex> lock(m_HandlersLock);
    size_t kept = 0;
    for (size_t i = 0; i < m_Mounted.size(); ++i)
        if (m_Mounted[i] != handler)
            m_Mounted[kept++] = m_Mounted[i];
    m_Mounted.resize_uninitialized(kept);
}

bool FileSystem::IsMounted(const FileSystemHandler* handler) const
{
    std::shared_lock<std::shared_mutex> lock(m_HandlersLock);
    return IsMountedNoLock(handler);
}

bool FileSystem::IsMountedNoLock(const FileSystemHandler* handler) const
{
    for (size_t i = 0; i < m_Mounted.size(); ++i)
        if (m_Mounted[i] == handler)
            return true;
    return false;
}

MemoryFileSystem* FileSystem::MountMemoryFileSystem()
{
    std::unique_lock<std::shared_mutex> lock(m_HandlersLock);
    if (!IsMountedNoLock(m_MemoryHandler))
        MountNoLock(m_MemoryHandler);
    return m_MemoryHandler;
}

void FileSystem::MountPlayerDataArchive(const char* mountFolder, const char* archivePath)
{
    FileSystemEntry entry(archivePath);
    if (entry.m_FileSystem == nullptr || !entry.Exists())
        return;
    if (m_DataArchive != nullptr)
    {
        PrintConsole("Player data archive is already mounted!\n");
        return;
    }
    ArchiveFileSystem* archive = ORVEX_NEW(ArchiveFileSystem, kMemFile)(mountFolder);
    if (!archive->MountArchive(archivePath, nullptr))
    {
        PrintConsole("Failed to install Player data archive: %s!\n", archivePath);
        ORVEX_DELETE(archive, kMemFile);
        return;
    }
    HandlerChain* chain = ORVEX_NEW(HandlerChain, kMemFile)();
    chain->AddHandler(m_LocalHandler);
    chain->AddHandler(archive);
    std::unique_lock<std::shared_mutex> lock(m_HandlersLock);
    m_DataArchive = archive;
    m_RootHandler = chain;
}

EngineString FileSystem::ToAbsolutePath(const char* path) const
{
    std::shared_lock<std::shared_mutex> lock(m_HandlersLock);
    for (size_t i = m_Mounted.size(); i > 0; --i)
        if (m_Mounted[i - 1]->IsAbsolute(path))
            return EngineString(path);
    return m_LocalHandler->ToAbsolute(path);
}

bool FileSystem::IsAbsolutePath(const char* path) const
{
    std::shared_lock<std::shared_mutex> lock(m_HandlersLock);
    for (size_t i = m_Mounted.size(); i > 0; --i)
        if (m_Mounted[i - 1]->IsAbsolute(path))
            return true;
    return m_LocalHandler->IsAbsolute(path);
}

bool FileSystem::Enumerate(const char* path, dynamic_array<FileEntryInfo>& list, bool recursive,
                           uint32_t filterFlags)
{
    FileSystemEntry entry(path);
    if (entry.m_FileSystem == nullptr)
        return false;
    return entry.m_FileSystem->Enumerate(entry, list, recursive, filterFlags);
}

EngineString FileSystem::GetCurrentDirectory() const
{
    return EngineString(gCurrentDirectory);
}

EngineString FileSystem::SetCurrentDirectory(const char* path)
{
    EngineString previous(gCurrentDirectory);
    if (path == nullptr)
        path = "";
    if (strnlen(path, kFilePathBufferSize) > kMaxFilePathLength)
    {
        ReportPathTooLong(path);
        return previous;
    }
    filepath::CopyPathText(gCurrentDirectory, sizeof(gCurrentDirectory), path);
    return previous;
}

EngineString FileSystem::GetApplicationContentsPath() const
{
    return m_LocalHandler->GetApplicationContentsPath();
}

EngineString FileSystem::GetLastErrorText() const
{
    return m_LocalHandler->GetLastErrorText();
}

void CreateFileSystem()
{
    if (gFileSystem != nullptr)
        return;
    gFileSystem = ORVEX_NEW(FileSystem, kMemFile)();
}

void DestroyFileSystem()
{
    ORVEX_DELETE(gFileSystem, kMemFile);
}

FileSystem* GetFileSystem()
{
    return gFileSystem;
}

void ClearCurrentDirectory()
{
    gCurrentDirectory[0] = 0;
}
