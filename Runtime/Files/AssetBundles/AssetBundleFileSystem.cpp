/*
 * Serves paths that begin with "archive:/" by passing work to an inner ArchiveFileSystem, which
 * holds the archive readers. A single instance is created on first request and destroyed by a
 * clean-up callback. It mounts itself in the root file system when a reader is added and unmounts
 * once the last is removed, keeping the inner system for later readers.
 */
#include "Runtime/Files/AssetBundles/AssetBundleFileSystem.h"

#include <cstring>

#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Utilities/InitCleanup.h"

namespace
{
const char kArchivePrefix[] = "archive:/";
// sizeof counts the terminating zero; without it the length is 9, so strncmp compares just the
// prefix.
const size_t kArchivePrefixLength = sizeof(kArchivePrefix) - 1;

AssetBundleFileSystem* s_AssetBundleFileSystem = nullptr;

bool BeginsWithPrefix(const char* path)
{
    return path != nullptr && std::strncmp(path, kArchivePrefix, kArchivePrefixLength) == 0;
}

void DestroyAssetBundleFileSystem(void*)
{
    if (s_AssetBundleFileSystem == nullptr)
        return;
    // Unmounting comes before deletion, or the root file system would keep a pointer to freed
    // memory.
    if (s_AssetBundleFileSystem->IsMountedInRoot() && GetFileSystem() != nullptr)
        GetFileSystem()->Unmount(s_AssetBundleFileSystem);
    ORVEX_DELETE(s_AssetBundleFileSystem, kMemFile);
    s_AssetBundleFileSystem = nullptr;
}

InitAndCleanupRegistration s_AssetBundleFileSystemRegistration(nullptr, DestroyAssetBundleFileSystem, 0);
} // namespace

AssetBundleFileSystem* GetAssetBundleFileSystem()
{
    if (s_AssetBundleFileSystem == nullptr)
        s_AssetBundleFileSystem = ORVEX_NEW(AssetBundleFileSystem, kMemFile)();
    return s_AssetBundleFileSystem;
}

AssetBundleFileSystem::AssetBundleFileSystem() : m_Inner(nullptr), m_Prefix(kArchivePrefix), m_Mounted(false)
{
}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    ORVEX_DELETE(m_Inner, kMemFile);
}

bool AssetBundleFileSystem::AddReader(ArchiveStorageReader* reader)
{
    // Without a root file system the reader is still added, and mounting is tried again on the
    // next call.
    if (!m_Mounted && GetFileSystem() != nullptr)
    {
        GetFileSystem()->Mount(this);
        m_Mounted = true;
    }
    if (m_Inner == nullptr)
        m_Inner = ORVEX_NEW(ArchiveFileSystem, kMemFile)(m_Prefix);
    return m_Inner->AddReader(reader);
}

void AssetBundleFileSystem::RemoveReader(ArchiveStorageReader* reader)
{
    if (m_Inner == nullptr)
        return;
    // The reader must leave before UnmountCheck asks whether any remain.
    m_Inner->RemoveReader(reader);
    UnmountCheck();
}

void AssetBundleFileSystem::UnmountCheck()
{
    if (!m_Mounted || m_Inner == nullptr || m_Inner->HasReaders())
        return;
    if (GetFileSystem() != nullptr)
        GetFileSystem()->Unmount(this);
    m_Mounted = false;
}

bool AssetBundleFileSystem::IsPathHandled(const char* path) const
{
    return BeginsWithPrefix(path);
}

EngineString AssetBundleFileSystem::ToAbsolute(const char* path) const
{
    if (BeginsWithPrefix(path))
        return EngineString(path);
    return AppendPathName(m_Prefix, path != nullptr ? path : "");
}

bool AssetBundleFileSystem::IsAbsolute(const char* path) const
{
    return BeginsWithPrefix(path);
}

void AssetBundleFileSystem::InitEntry(FileSystemEntry& entry)
{
    // Until the first reader creates the inner system, the local handler sets up the entry; with
    // neither present it stays unchanged.
    if (m_Inner != nullptr)
        m_Inner->InitEntry(entry);
    else if (GetFileSystem() != nullptr && GetFileSystem()->GetLocalHandler() != nullptr)
        GetFileSystem()->GetLocalHandler()->InitEntry(entry);
}
