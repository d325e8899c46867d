#include "Runtime/Files/FileSystem/FileSystem.h"

#include "Runtime/Files/FileSystem/FilePathHelpers.h"
#include "Runtime/Files/FileSystem/HandlerChain.h"
#include "Runtime/Files/FileSystem/LocalFileSystemiPhone.h"
#include "Runtime/Files/FileSystem/MemoryFileSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

#include <cstring>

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

// Reading the mounted list and the root handler: through the gate, or under
// the writers' mutex while a change is under way.
class FileSystem::HandlersReadScope
{
public:
    explicit HandlersReadScope(const FileSystem& fileSystem)
        : m_FileSystem(fileSystem), m_Read(fileSystem.m_HandlersGate), m_Locked(!m_Read.Entered())
    {
        if (m_Locked)
            m_FileSystem.m_HandlersMutex.Lock();
    }
    ~HandlersReadScope()
    {
        if (m_Locked)
            m_FileSystem.m_HandlersMutex.Unlock();
    }

private:
    const FileSystem& m_FileSystem;
    SharedReadScope m_Read;
    bool m_Locked;
};

// Changing them: one writer at a time, once no reader of another thread is inside.
class FileSystem::HandlersWriteScope
{
public:
    explicit HandlersWriteScope(FileSystem& fileSystem) : m_FileSystem(fileSystem)
    {
        m_FileSystem.m_HandlersMutex.Lock();
        m_FileSystem.m_HandlersGate.BeginWrite();
    }
    ~HandlersWriteScope()
    {
        m_FileSystem.m_HandlersGate.EndWrite();
        m_FileSystem.m_HandlersMutex.Unlock();
    }

private:
    FileSystem& m_FileSystem;
};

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
    HandlersReadScope read(*this);
    return m_RootHandler;
}

FileSystemHandler* FileSystem::FindHandler(const char* path) const
{
    HandlersReadScope read(*this);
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
    HandlersWriteScope write(*this);
    MountNoLock(handler);
}

void FileSystem::MountNoLock(FileSystemHandler* handler)
{
    if (handler != nullptr)
        m_Mounted.push_back(handler);
}

void FileSystem::Unmount(FileSystemHandler* handler)
{
    HandlersWriteScope write(*this);
    size_t kept = 0;
    for (size_t i = 0; i < m_Mounted.size(); ++i)
        if (m_Mounted[i] != handler)
            m_Mounted[kept++] = m_Mounted[i];
    m_Mounted.resize_uninitialized(kept);
}

bool FileSystem::IsMounted(const FileSystemHandler* handler) const
{
    HandlersReadScope read(*this);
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
    HandlersWriteScope write(*this);
    if (!IsMountedNoLock(m_MemoryHandler))
        MountNoLock(m_MemoryHandler);
    return m_MemoryHandler;
}

void FileSystem::InstallDataArchive(FileSystemHandler* archive)
{
    HandlerChain* chain = ORVEX_NEW(HandlerChain, kMemFile)();
    chain->AddHandler(m_LocalHandler);
    chain->AddHandler(archive);
    HandlersWriteScope write(*this);
    m_DataArchive = archive;
    m_RootHandler = chain;
}

EngineString FileSystem::ToAbsolutePath(const char* path) const
{
    HandlersReadScope read(*this);
    for (size_t i = m_Mounted.size(); i > 0; --i)
        if (m_Mounted[i - 1]->IsAbsolute(path))
            return EngineString(path);
    return m_LocalHandler->ToAbsolute(path);
}

bool FileSystem::IsAbsolutePath(const char* path) const
{
    HandlersReadScope read(*this);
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
