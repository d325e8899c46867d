/*
 * Creates directories and works out folder paths through a replaceable table of three file
 * operations. Code that needs the disk asks GetFolderFileOperations for the table at the time of
 * the call, so an installed replacement takes effect from the next call. CreateDirectoryRecursive
 * climbs to an ancestor that exists and creates the missing levels on the way back, and
 * GetPersistentDataFolder relies on it. The table pointer is a plain global without a lock.
 */
#include "Runtime/Foundation/Paths/Folders.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Runtime/GUID.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

namespace
{
bool PosixDirectoryExists(const char* path)
{
    struct stat status;
    return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// Anything that is not a directory counts, devices and sockets included. stat follows symbolic
// links, so a dangling link counts as missing.
bool PosixFileExists(const char* path)
{
    struct stat status;
    return stat(path, &status) == 0 && !S_ISDIR(status.st_mode);
}

bool PosixCreateDirectory(const char* path)
{
    if (mkdir(path, 0755) == 0)
        return true;
    // Saved at once, because the stat in PosixDirectoryExists can overwrite errno before the
    // message is built.
    int error = errno;
    // mkdir gives EEXIST for a plain file of that name too, so only a real directory passes. This
    // also accepts a directory another process made in the meantime.
    if (error == EEXIST && PosixDirectoryExists(path))
        return true;
    ErrorString(FormatString("CreateDirectory '%s' failed: %s\n", path, std::strerror(error)).c_str());
    return false;
}

const FolderFileOperations kPosixOperations = {PosixDirectoryExists, PosixFileExists, PosixCreateDirectory};
// Holds the pointer, not a copy, so an installed table must stay alive until it is replaced.
const FolderFileOperations* s_Operations = &kPosixOperations;

bool RefuseOverlongPath(size_t length)
{
    if (length <= kMaxPathNameLength)
        return false;
    ErrorString(FormatString("Cannot create directory: path of %zu bytes is longer than %zu bytes", length,
                             kMaxPathNameLength)
                    .c_str());
    return true;
}

bool CreateOneDirectory(const EngineString& path)
{
    const FolderFileOperations& operations = GetFolderFileOperations();
    return !operations.fileExists(path.c_str()) && operations.createDirectory(path.c_str());
}
} // namespace

void SetFolderFileOperations(const FolderFileOperations* operations)
{
    s_Operations = operations != nullptr ? operations : &kPosixOperations;
}

const FolderFileOperations& GetFolderFileOperations()
{
    return *s_Operations;
}

bool CreateDirectoryRecursive(std::string_view pathText)
{
    if (pathText.empty())
        return true;
    if (RefuseOverlongPath(pathText.size()))
        return false;

    const FolderFileOperations& operations = GetFolderFileOperations();
    EngineString path(pathText.data(), pathText.size());
    if (operations.directoryExists(path.c_str()))
        return true;

    // A path without a parent (a single relative component) is created where
    // it is; answering true without creating it would report a folder that
    // does not exist.
    EngineString parent = DeleteLastPathNameComponent(path);
    // The recursion ends here. With only "a" present, "a/b/c" recurses for "a/b", whose parent
    // exists; "a/b" is created first, then "a/b/c".
    if (parent.empty() || operations.directoryExists(parent.c_str()))
        return CreateOneDirectory(path);
    if (!CreateDirectoryRecursive(parent))
        return false;
    return CreateOneDirectory(path);
}

EngineString CreateTemporaryCacheDirectory(std::string_view base, int attempts)
{
    const size_t kGUIDTextLength = 32;
    // Checked once, since each candidate has the same length: a base of 1007 bytes is the longest
    // that fits, 1007 + 32 = 1039.
    if (RefuseOverlongPath(base.size() + kGUIDTextLength))
        return EngineString();

    const FolderFileOperations& operations = GetFolderFileOperations();
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        EngineString candidate(base.data(), base.size());
        candidate.append(GUIDToString(CreateGUID()));
        // createDirectory succeeds on an existing directory, so without this test a folder already
        // in use would be returned as a new one.
        if (operations.directoryExists(candidate.c_str()) || operations.fileExists(candidate.c_str()))
        {
            WarningString(FormatString("Temporary cache directory '%s' exists", candidate.c_str()).c_str());
            continue;
        }
        if (!operations.createDirectory(candidate.c_str()))
        {
            WarningString(
                FormatString("Failed to create temporary cache directory '%s'", candidate.c_str()).c_str());
            continue;
        }
        return candidate;
    }
    return EngineString();
}

EngineString GetAppDataFolder()
{
    return AppendPathName(GetBundlePath(), "Data");
}

const char* GetSharedFolderName()
{
    return "Shared";
}

EngineString GetPersistentDataFolder()
{
    EngineString documents = GetDocumentsFolderPath();
    if (documents.empty())
        return documents;
    if (!GetFolderFileOperations().directoryExists(documents.c_str()) && !CreateDirectoryRecursive(documents))
        return EngineString();
    return documents;
}
