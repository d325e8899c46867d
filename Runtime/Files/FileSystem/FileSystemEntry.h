#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Files/FileSystem/DateTime.h"

class FileSystemHandler;
class FileAccessorHandler;
class FileAccessor;

// Why the last handler operation on an entry failed.
enum FileSystemError : int32_t
{
    kFileSystemErrorNone = 0,
    kFileSystemErrorNotFound = 1,
    kFileSystemErrorAccessDenied = 9,
    kFileSystemErrorCrossDevice = 10,
    kFileSystemErrorFailure = 14,
    kFileSystemErrorNotSupported = 15,
};

enum FileOpenMode : int32_t
{
    kFileOpenRead = 0,
    kFileOpenWrite = 1,
    kFileOpenReadWrite = 2,
    kFileOpenAppend = 3,
};

enum FileSeekOrigin : int32_t
{
    kFileSeekBegin = 1,
    kFileSeekCurrent = 2,
    kFileSeekEnd = 3,
};

// Lock types follow the flock values.
enum FileLockType : int32_t
{
    kFileLockShared = 1,
    kFileLockExclusive = 2,
    kFileLockUnlock = 8,
};

// Enumeration filter flags; applied only when the flags word is not zero.
enum FileEnumerateFilter : uint32_t
{
    kFileEnumerateSkipHiddenFiles = 0x02,
    kFileEnumerateSkipHiddenDirectories = 0x04,
    kFileEnumerateSkipFiles = 0x08,
    kFileEnumerateSkipDirectories = 0x10,
    kFileEnumerateSkipDotNames = 0x20,
};

// Path buffers hold at most this many bytes of text plus the terminating NUL.
constexpr size_t kMaxFilePathLength = 1039;
constexpr size_t kFilePathBufferSize = kMaxFilePathLength + 1;

// One element of a directory listing.
struct FileEntryInfo
{
    char m_Path[kFilePathBufferSize];
    DateTime m_ModificationTime;
    bool m_IsDirectory;
    bool m_IsSymbolicLink;
    bool m_IsHidden;
};

// The handle of one path. Entries are plain values owned by one thread at a time;
// building one allocates nothing, the path lives in the fixed buffer.
//
// A path longer than kMaxFilePathLength bytes is refused: its entry keeps the cut
// text for messages but has no owning file system and no handler, so every
// operation on it fails instead of acting on the different path the cut text names.
class FileSystemEntry
{
public:
    FileSystemEntry();
    explicit FileSystemEntry(const char* path);
    FileSystemEntry(const FileSystemEntry& other);
    FileSystemEntry& operator=(const FileSystemEntry& other);
    ~FileSystemEntry();

    // Rebinds the entry to a new path; does not close a file the entry still holds.
    void Set(const char* path);

    const char* Path() const { return m_Path; }
    const char* FileName() const;
    bool IsPathTooLong() const { return m_PathTooLong; }

    bool Exists() const;
    bool IsDirectory() const;
    bool IsExistingDirectory() const;
    bool IsLocked() const;
    bool CreateAsDirectory();
    bool SetPlatformFlags(uint32_t mask, uint32_t values);
    uint64_t Size();
    // On success with an accessor, the accessor's entry becomes a copy of this
    // entry sharing its open file; the accessor does not own (close) that file.
    bool Lock(int32_t lockType, FileAccessor* accessor = nullptr);

    // Cleared state: empty path, no handlers, no file, error code 0.
    void Reset();

    char m_Path[kFilePathBufferSize];
    FileSystemHandler* m_FileSystem;
    FileAccessorHandler* m_Handler;
    void* m_File;
    int32_t m_ErrorCode;
    bool m_PathTooLong;

private:
    void CopyFrom(const FileSystemEntry& other);
};

// The text after the last "/", else after the last backslash, else the whole path.
const char* FilePathLastComponent(const char* path);
