// The player data archive mount of the file system root: it makes an archive
// handler, so it lives with the archives rather than in the file-system library
// below them.
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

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
    InstallDataArchive(archive);
}
