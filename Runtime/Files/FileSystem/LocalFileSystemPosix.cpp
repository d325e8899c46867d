#include "Runtime/Files/FileSystem/LocalFileSystemPosix.h"

#include "Runtime/Files/FileSystem/FileAccessor.h"
#include "Runtime/Files/FileSystem/FilePathHelpers.h"
#include "Runtime/Files/FileSystem/FileSystem.h"
#include "Runtime/Files/FileSystem/FileUtilities.h"
#include "Runtime/Foundation/Paths/PathNameUtility.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr uint64_t kCopyChunkSize = 65536;
// A single pread moves at most this much (the kernel's own cap per call).
constexpr uint64_t kMaxReadChunk = 0x7ffff000;

// The application folder of a plain POSIX build; nothing fills it.
char gApplicationFolder[kFilePathBufferSize] = {};

// An open local file: its stdio stream, and where a positioned read left the
// stream. Positioned reads go to the descriptor (one system call, no buffer
// copy) and leave the stream itself alone; the next call that uses the
// stream first moves it to where the read ended, as if the read had gone
// through it.
struct LocalOpenFile
{
    FILE* stream;
    int64_t pendingPosition; // -1: the stream is where it should be
};

LocalOpenFile* RecordOf(FileSystemEntry& entry)
{
    return static_cast<LocalOpenFile*>(entry.m_File);
}

FILE* StreamOf(FileSystemEntry& entry)
{
    LocalOpenFile* record = RecordOf(entry);
    if (record == nullptr)
        return nullptr;
    if (record->pendingPosition >= 0)
    {
        fseeko(record->stream, static_cast<off_t>(record->pendingPosition), SEEK_SET);
        record->pendingPosition = -1;
    }
    return record->stream;
}

const char* StdioMode(int32_t mode)
{
    switch (mode)
    {
    case kFileOpenRead:
        return "rb";
    case kFileOpenWrite:
        return "wb";
    case kFileOpenReadWrite:
        return "r+b";
    case kFileOpenAppend:
        return "ab";
    default:
        return nullptr;
    }
}

// A stream in error with errno left at 0 still failed.
int32_t StreamError(int error)
{
    int32_t code = LocalFileSystemPosix::ErrorFromErrno(error);
    return code == kFileSystemErrorNone ? kFileSystemErrorFailure : code;
}

bool PassesFilter(const FileEntryInfo& info, const char* name, uint32_t filterFlags)
{
    if (filterFlags == 0)
        return true;
    if ((filterFlags & kFileEnumerateSkipDotNames) != 0 && name[0] == '.')
        return false;
    uint32_t kindFlag;
    if (info.m_IsDirectory)
        kindFlag = info.m_IsHidden ? kFileEnumerateSkipHiddenDirectories : kFileEnumerateSkipDirectories;
    else
        kindFlag = info.m_IsHidden ? kFileEnumerateSkipHiddenFiles : kFileEnumerateSkipFiles;
    return (filterFlags & kindFlag) == 0;
}
} // namespace

int32_t LocalFileSystemPosix::ErrorFromErrno(int error)
{
    switch (error)
    {
    case 0:
        return kFileSystemErrorNone;
    case ENOENT:
        return kFileSystemErrorNotFound;
    case EPERM:
    case EACCES:
        return kFileSystemErrorAccessDenied;
    case EXDEV:
        return kFileSystemErrorCrossDevice;
    default:
        return kFileSystemErrorFailure;
    }
}

LocalFileSystemPosix::LocalFileSystemPosix() : m_HomeFolderKnown(false) {}

LocalFileSystemPosix::~LocalFileSystemPosix() {}

bool LocalFileSystemPosix::Open(FileSystemEntry& entry, int32_t mode, uint32_t)
{
    const char* stdioMode = StdioMode(mode);
    FILE* stream = nullptr;
    errno = 0;
    if (stdioMode != nullptr)
    {
        stream = fopen(entry.Path(), stdioMode);
        if (stream == nullptr && mode == kFileOpenReadWrite)
            stream = fopen(entry.Path(), "w+b");
        if (stream != nullptr && mode == kFileOpenAppend)
            fseeko(stream, 0, SEEK_END);
    }
    else
        errno = EINVAL;
    entry.m_File = nullptr;
    if (stream != nullptr)
        entry.m_File = ORVEX_NEW(LocalOpenFile, kMemFile){stream, -1};
    entry.m_FileSystem = this;
    entry.m_Handler = this;
    entry.m_ErrorCode = stream != nullptr ? kFileSystemErrorNone : StreamError(errno);
    return entry.m_ErrorCode == kFileSystemErrorNone;
}

bool LocalFileSystemPosix::ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t count, void* buffer,
                                  uint64_t* countRead)
{
    LocalOpenFile* record = RecordOf(entry);
    if (record == nullptr)
        return false;
    FILE* stream = record->stream;
    // Bytes written through the stream and not yet out must be in the file
    // before it is read; a stream with nothing buffered makes no system call.
    fflush(stream);
    if (countRead != nullptr)
        *countRead = 0;
    if (offset > static_cast<uint64_t>(INT64_MAX))
    {
        entry.m_ErrorCode = StreamError(EINVAL);
        return false;
    }
    const int descriptor = fileno(stream);
    char* bytes = static_cast<char*>(buffer);
    uint64_t got = 0;
    int error = 0;
    while (got < count)
    {
        const uint64_t wanted = count - got < kMaxReadChunk ? count - got : kMaxReadChunk;
        const ssize_t result =
            pread(descriptor, bytes + got, static_cast<size_t>(wanted), static_cast<off_t>(offset + got));
        if (result > 0)
            got += static_cast<uint64_t>(result);
        else if (result == 0)
            break;
        else if (errno != EINTR)
        {
            error = errno;
            break;
        }
    }
    if (countRead != nullptr)
        *countRead = got;
    // The stream continues where the read ended, as a buffered read would have left it.
    record->pendingPosition = static_cast<int64_t>(offset + got);
    entry.m_ErrorCode = error != 0 ? StreamError(error) : kFileSystemErrorNone;
    return entry.m_ErrorCode == kFileSystemErrorNone;
}

bool LocalFileSystemPosix::Read(FileSystemEntry& entry, uint64_t count, void* buffer, uint64_t* countRead)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    clearerr(stream);
    errno = 0;
    size_t got = fread(buffer, 1, count, stream);
    if (countRead != nullptr)
        *countRead = got;
    if (ferror(stream))
    {
        entry.m_ErrorCode = StreamError(errno);
        return false;
    }
    entry.m_ErrorCode = kFileSystemErrorNone;
    return got > 0;
}

bool LocalFileSystemPosix::WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t count,
                                   const void* buffer, uint64_t* countWritten)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    errno = 0;
    if (fseeko(stream, static_cast<off_t>(offset), SEEK_SET) != 0)
    {
        entry.m_ErrorCode = StreamError(errno);
        if (countWritten != nullptr)
            *countWritten = 0;
        return false;
    }
    return Write(entry, count, buffer, countWritten);
}

bool LocalFileSystemPosix::Write(FileSystemEntry& entry, uint64_t count, const void* buffer,
                                 uint64_t* countWritten)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    clearerr(stream);
    errno = 0;
    size_t written = fwrite(buffer, 1, count, stream);
    if (countWritten != nullptr)
        *countWritten = written;
    if (ferror(stream))
    {
        entry.m_ErrorCode = StreamError(errno);
        return false;
    }
    entry.m_ErrorCode = kFileSystemErrorNone;
    return true;
}

bool LocalFileSystemPosix::Close(FileSystemEntry& entry)
{
    LocalOpenFile* record = RecordOf(entry);
    if (record == nullptr)
        return true;
    FILE* stream = record->stream;
    ORVEX_DELETE(record, kMemFile);
    entry.m_ErrorCode = kFileSystemErrorNone;
    entry.m_File = nullptr;
    errno = 0;
    if (fclose(stream) != 0)
    {
        entry.m_ErrorCode = StreamError(errno);
        return false;
    }
    return true;
}

bool LocalFileSystemPosix::Seek(FileSystemEntry& entry, int64_t offset, int32_t origin)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return false;
    int whence = origin == kFileSeekCurrent ? SEEK_CUR : origin == kFileSeekEnd ? SEEK_END : SEEK_SET;
    return fseeko(stream, static_cast<off_t>(offset), whence) == 0;
}

uint64_t LocalFileSystemPosix::Position(FileSystemEntry& entry)
{
    FILE* stream = StreamOf(entry);
    if (stream == nullptr)
        return 0;
    off_t position = ftello(stream);
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

bool LocalFileSystemPosix::Truncate(FileSystemEntry& entry, uint64_t length)
{
    // Buffered bytes written through the entry's own stream must land before the cut.
    if (StreamOf(entry) != nullptr)
        fflush(StreamOf(entry));
    return truncate(entry.Path(), static_cast<off_t>(length)) == 0;
}

uint64_t LocalFileSystemPosix::Size(FileSystemEntry& entry)
{
    // Bytes still buffered in the entry's stream belong to the file's size.
    if (StreamOf(entry) != nullptr)
        fflush(StreamOf(entry));
    struct stat status;
    if (stat(entry.Path(), &status) != 0)
        return 0;
    return static_cast<uint64_t>(status.st_size);
}

bool LocalFileSystemPosix::IsPathHandled(const char*) const
{
    return true;
}

const EngineString& LocalFileSystemPosix::HomeFolder() const
{
    ScopedMutexLock lock(m_HomeMutex);
    if (!m_HomeFolderKnown)
    {
        const char* home = getenv("HOME");
        if (home == nullptr)
        {
            struct passwd* user = getpwuid(getuid());
            if (user != nullptr)
                home = user->pw_dir;
        }
        if (home != nullptr)
            m_HomeFolder = EngineString(home);
        m_HomeFolderKnown = true;
    }
    return m_HomeFolder;
}

EngineString LocalFileSystemPosix::ToAbsolute(const char* path) const
{
    if (path[0] == '/')
        return EngineString(path);
    if (path[0] == '~')
        return AppendPathName(HomeFolder().c_str(), path + 1);
    EngineString current =
        GetFileSystem() != nullptr ? GetFileSystem()->GetCurrentDirectory() : EngineString();
    if (current.empty())
        return EngineString(path);
    return AppendPathName(current.c_str(), path);
}

bool LocalFileSystemPosix::IsAbsolute(const char* path) const
{
    return path != nullptr && path[0] == '/';
}

void LocalFileSystemPosix::InitEntry(FileSystemEntry& entry)
{
    entry.m_FileSystem = this;
    entry.m_Handler = this;
}

void LocalFileSystemPosix::ReleaseEntry(FileSystemEntry&) {}

const char* LocalFileSystemPosix::Name() const
{
    return "Local";
}

bool LocalFileSystemPosix::ParentPath(const char* path, EngineString& parent) const
{
    char copy[kFilePathBufferSize];
    filepath::CopyPathText(copy, sizeof(copy), path);
    size_t length = strlen(copy);
    for (size_t i = 0; i < length; ++i)
        if (copy[i] == '\\')
            copy[i] = '/';
    while (length > 0 && copy[length - 1] == '/')
        copy[--length] = 0;
    const char* slash = strrchr(copy, '/');
    if (slash == nullptr)
        return false;
    parent = EngineString(copy, static_cast<size_t>(slash - copy));
    return true;
}

const char* LocalFileSystemPosix::FileName(const char* path) const
{
    return FilePathLastComponent(path);
}

bool LocalFileSystemPosix::IsDirectory(FileSystemEntry& entry)
{
    struct stat status;
    return stat(entry.Path(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool LocalFileSystemPosix::ReservedEntryTest(FileSystemEntry&)
{
    return false;
}

bool LocalFileSystemPosix::IsSymlink(FileSystemEntry& entry)
{
    struct stat status;
    return lstat(entry.Path(), &status) == 0 && S_ISLNK(status.st_mode);
}

DateTime LocalFileSystemPosix::LastModified(FileSystemEntry& entry)
{
    struct stat status;
    if (stat(entry.Path(), &status) != 0)
        return DateTime();
    return DateTime::FromUnixSeconds(static_cast<uint64_t>(status.st_mtime));
}

bool LocalFileSystemPosix::MarkVisited(const char* path, VisitedFolders& visited)
{
    struct stat status;
    if (stat(path, &status) != 0)
        return false;
    for (size_t i = 0; i < visited.size(); ++i)
        if (visited[i].m_Device == status.st_dev && visited[i].m_Inode == status.st_ino)
            return false;
    visited.push_back(FolderIdentity{status.st_dev, status.st_ino});
    return true;
}

bool LocalFileSystemPosix::IsLockedPath(const char* path, VisitedFolders& visited)
{
    EngineString absolute = ToAbsolute(path);
    struct stat status;
    if (stat(absolute.c_str(), &status) != 0)
        return false;
    if (S_ISDIR(status.st_mode))
    {
        if (!MarkVisited(absolute.c_str(), visited))
            return false;
        dynamic_array<FileEntryInfo> items(kMemDynamicArray);
        EnumerateFolder(absolute.c_str(), items, false, 0, visited);
        for (size_t i = 0; i < items.size(); ++i)
            if (IsLockedPath(items[i].m_Path, visited))
                return true;
        return false;
    }

    FileSystemEntry probe(absolute.c_str());
    if (!Open(probe, kFileOpenRead, 0))
        return true;
    int descriptor = fileno(StreamOf(probe));
    bool locked = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    flock(descriptor, LOCK_UN);
    Close(probe);
    return locked;
}

bool LocalFileSystemPosix::IsLocked(FileSystemEntry& entry)
{
    VisitedFolders visited(kMemTempAlloc);
    return IsLockedPath(entry.Path(), visited);
}

bool LocalFileSystemPosix::SetPlatformFlags(FileSystemEntry&, uint32_t, uint32_t)
{
    return true;
}

bool LocalFileSystemPosix::CreateAsFile(FileSystemEntry& entry)
{
    FILE* stream = fopen(entry.Path(), "w");
    if (stream == nullptr)
        return false;
    return fclose(stream) == 0;
}

bool LocalFileSystemPosix::CreateAsDirectory(FileSystemEntry& entry)
{
    return mkdir(entry.Path(), 0755) == 0;
}

bool LocalFileSystemPosix::Delete(FileSystemEntry& entry, bool recursive)
{
    bool isLink = IsSymlink(entry);
    if (IsDirectory(entry) && !isLink)
    {
        if (recursive)
        {
            dynamic_array<FileEntryInfo> items(kMemDynamicArray);
            Enumerate(entry, items, false, 0);
            for (size_t i = 0; i < items.size(); ++i)
            {
                FileSystemEntry item(items[i].m_Path);
                DeleteEntry(item, true);
            }
        }
        return rmdir(entry.Path()) == 0;
    }
    return unlink(entry.Path()) == 0;
}

bool LocalFileSystemPosix::ResolveLink(FileSystemEntry& entry, FileSystemEntry& target)
{
    if (!IsSymlink(entry))
    {
        target.Set(entry.Path());
        return true;
    }
    char linkTarget[1024];
    ssize_t length = readlink(entry.Path(), linkTarget, sizeof(linkTarget));
    if (length < 0 || static_cast<size_t>(length) >= sizeof(linkTarget))
        return false;
    linkTarget[length] = 0;
    if (linkTarget[0] == '/')
    {
        target.Set(linkTarget);
        return true;
    }
    // A relative target is relative to the folder that holds the link.
    EngineString folder = DeleteLastPathNameComponent(entry.Path());
    EngineString joined = AppendPathName(folder.c_str(), linkTarget);
    target.Set(joined.c_str());
    return !target.IsPathTooLong();
}

bool LocalFileSystemPosix::Lock(FileSystemEntry& entry, int32_t lockType)
{
    if (lockType != kFileLockUnlock)
    {
        if (StreamOf(entry) == nullptr && !Open(entry, kFileOpenReadWrite, 1))
            return false;
        if (flock(fileno(StreamOf(entry)), lockType | LOCK_NB) == 0)
            return true;
        Close(entry);
        return false;
    }
    if (StreamOf(entry) != nullptr && flock(fileno(StreamOf(entry)), LOCK_UN) == 0)
        return Close(entry);
    return false;
}

bool LocalFileSystemPosix::Copy(FileSystemEntry& source, FileSystemEntry& destination)
{
    FileAccessor reader;
    FileAccessor writer;
    if (!reader.Open(source.Path(), kFileOpenRead) || !writer.Open(destination.Path(), kFileOpenWrite))
        return false;
    uint64_t size = reader.Size();
    if (size == 0)
        return true;
    uint64_t chunk = size < kCopyChunkSize ? size : kCopyChunkSize;
    void* buffer = ORVEX_MALLOC(kMemTempAlloc, chunk);
    uint64_t total = 0;
    bool ok = true;
    while (ok && total < size)
    {
        uint64_t wanted = size - total < chunk ? size - total : chunk;
        uint64_t countRead = 0;
        uint64_t countWritten = 0;
        ok = reader.Read(wanted, buffer, &countRead) && writer.Write(countRead, buffer, &countWritten) &&
             countWritten == countRead;
        total += countWritten;
    }
    ORVEX_FREE(kMemTempAlloc, buffer);
    bool closed = writer.Close();
    return ok && closed;
}

bool LocalFileSystemPosix::Move(FileSystemEntry& source, FileSystemEntry& destination)
{
    EngineString from = ToAbsolute(source.Path());
    EngineString to = ToAbsolute(destination.Path());
    errno = 0;
    int result = rename(from.c_str(), to.c_str());
    source.m_ErrorCode = result == 0 ? kFileSystemErrorNone : StreamError(errno);
    return source.m_ErrorCode == kFileSystemErrorNone;
}

ReservedEntryValue16 LocalFileSystemPosix::ReservedEntryValue(FileSystemEntry&)
{
    return ReservedEntryValue16();
}

bool LocalFileSystemPosix::IsAccessible(FileSystemEntry& entry, uint32_t flags)
{
    if ((flags & 1) != 0)
        return false;
    return Exists(entry);
}

bool LocalFileSystemPosix::EnumerateFolder(const char* folder, dynamic_array<FileEntryInfo>& list,
                                           bool recursive, uint32_t filterFlags, VisitedFolders& visited)
{
    DIR* directory = opendir(folder);
    if (directory == nullptr)
        return false;
    EngineString prefix(folder);
    if (prefix.empty() || prefix[prefix.size() - 1] != '/')
        prefix.push_back('/');

    bool ok = true;
    while (struct dirent* item = readdir(directory))
    {
        const char* name = item->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        if (prefix.size() + strlen(name) > kMaxFilePathLength)
        {
            // The item cannot be named within the path limit; a cut name would be another file.
            EngineString whole(prefix);
            whole.append(name, strlen(name));
            ReportPathTooLong(whole.c_str());
            ok = false;
            continue;
        }
        FileEntryInfo info;
        snprintf(info.m_Path, sizeof(info.m_Path), "%s%s", prefix.c_str(), name);
        struct stat status;
        bool statOk = stat(info.m_Path, &status) == 0;
        info.m_IsDirectory = statOk && S_ISDIR(status.st_mode);
        info.m_ModificationTime =
            statOk ? DateTime::FromUnixSeconds(static_cast<uint64_t>(status.st_mtime)) : DateTime();
        struct stat linkStatus;
        info.m_IsSymbolicLink = lstat(info.m_Path, &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode);
        info.m_IsHidden = name[0] == '.';
        if (!PassesFilter(info, name, filterFlags))
            continue;
        list.push_back(info);
        if (recursive && info.m_IsDirectory && MarkVisited(info.m_Path, visited))
        {
            char childFolder[kFilePathBufferSize];
            memcpy(childFolder, info.m_Path, sizeof(childFolder));
            if (!EnumerateFolder(childFolder, list, recursive, filterFlags, visited))
            {
                ok = false;
                break;
            }
        }
    }
    closedir(directory);
    return ok;
}

bool LocalFileSystemPosix::Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& list,
                                     bool recursive, uint32_t filterFlags)
{
    VisitedFolders visited(kMemTempAlloc);
    MarkVisited(entry.Path(), visited);
    return EnumerateFolder(entry.Path(), list, recursive, filterFlags, visited);
}

bool LocalFileSystemPosix::Exists(FileSystemEntry& entry)
{
    return access(entry.Path(), F_OK) == 0;
}

EngineString LocalFileSystemPosix::GetApplicationPath() const
{
    return EngineString(gApplicationFolder);
}

EngineString LocalFileSystemPosix::GetApplicationContentsPath() const
{
    EngineString application = GetApplicationPath();
    return DeleteLastPathNameComponent(application.c_str());
}

EngineString LocalFileSystemPosix::GetManagedPath() const
{
    return AppendPathName(GetDataPath().c_str(), "Managed");
}

EngineString LocalFileSystemPosix::GetDataPath() const
{
    return AppendPathName(GetApplicationContentsPath().c_str(), "Data");
}

EngineString LocalFileSystemPosix::GetCachesPath() const
{
    EngineString userData = GetUserDataPath();
    if (userData.empty())
        return userData;
    EngineString caches = AppendPathName(userData.c_str(), "Caches");
    CreateDirectory(caches.c_str());
    return caches;
}

EngineString LocalFileSystemPosix::GetUserDataPath() const
{
    return GetUserConfigPath();
}

EngineString LocalFileSystemPosix::GetUserConfigPath() const
{
    const char* home = getenv("HOME");
    if (home == nullptr || home[0] == 0)
        return EngineString();
    EngineString folder = AppendPathName(home, ".config/orvex3d");
    if (!DirectoryExists(folder.c_str()))
    {
        PrintConsole("Creating user config folder: %s\n", folder.c_str());
        // A fresh home has no ".config" yet; without it the folder could not be made.
        EngineString parent = DeleteLastPathNameComponent(folder.c_str());
        mkdir(parent.c_str(), 0700);
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

EngineString LocalFileSystemPosix::GetLastErrorText() const
{
    return EngineString();
}

bool LocalFileSystemPosix::ReservedFolderQuery() const
{
    return false;
}
