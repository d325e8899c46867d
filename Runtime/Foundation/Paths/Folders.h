#pragma once

#include <string_view>

#include "Runtime/Foundation/Strings/EngineString.h"

// Folder creation and the application folders.
//
// The foundation sits below the file-system library, so the three file
// queries it needs go through FolderFileOperations. Until the file system
// installs its own (which resolve handler prefixes and the file system's
// current folder), plain POSIX calls on the path as given serve. The
// operations are swapped on the main thread at start-up or shutdown only.
struct FolderFileOperations
{
    bool (*directoryExists)(const char* path);
    bool (*fileExists)(const char* path);
    // Creates one directory; an existing directory succeeds. Logs its failure.
    bool (*createDirectory)(const char* path);
};

// Null restores the POSIX operations.
void SetFolderFileOperations(const FolderFileOperations* operations);
const FolderFileOperations& GetFolderFileOperations();

// Creates a folder and its missing parents. True for an empty path or an
// existing directory, false when a file is in the way or a path longer than
// kMaxPathNameLength is given (refused with an error).
bool CreateDirectoryRecursive(std::string_view path);

// base followed directly by the 32 hexadecimal characters of a new GUID,
// created as a directory; up to `attempts` candidates are tried. Returns the
// created path, or an empty string when every attempt failed.
EngineString CreateTemporaryCacheDirectory(std::string_view base, int attempts);

// The bundle's "Data" folder.
EngineString GetAppDataFolder();
// The relative name of the shared folder.
const char* GetSharedFolderName();
// The platform's documents folder, created when missing; empty when the
// platform gives none or it cannot be created.
EngineString GetPersistentDataFolder();
