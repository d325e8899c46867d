/*
 * Implements managed file streams, whole-file writes and folder operations on top of POSIX
 * descriptors and std::filesystem. A FileStream constructor checks its arguments, opens the
 * descriptor and only then marks the stream open; reads, writes and seeks check that mark first.
 * Close reports a failure to the caller, while Finalize releases the descriptor silently. System
 * errors are turned into managed exceptions, except in the existence tests, which answer false.
 * File::WriteAllBytes shows the full cycle: construct, write, then close, or finalize if the write
 * raised.
 */
#include "Platform/Zembla/corlib/FileStream.h"

#include "Platform/Zembla/ManagedThrow.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace zembla
{
namespace
{
constexpr uint32_t kConstructor = kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRTSpecialName;

// Joins one access flag with the flags of the mode: CreateNew with Write gives O_CLOEXEC |
// O_WRONLY | O_CREAT | O_EXCL. Any access other than Read or Write opens for both.
int OpenFlags(FileMode mode, FileAccess access)
{
    // Keeps the descriptor from leaking into a program started with exec.
    int flags = O_CLOEXEC;
    switch (access)
    {
    case FileAccess::Read:
        flags |= O_RDONLY;
        break;
    case FileAccess::Write:
        flags |= O_WRONLY;
        break;
    default:
        flags |= O_RDWR;
        break;
    }
    switch (mode)
    {
    case FileMode::CreateNew:
        // With O_EXCL the existence check and the creation are one step, so open fails if the file
        // is already there.
        flags |= O_CREAT | O_EXCL;
        break;
    case FileMode::Create:
        flags |= O_CREAT | O_TRUNC;
        break;
    case FileMode::OpenOrCreate:
        flags |= O_CREAT;
        break;
    case FileMode::Truncate:
        // Without O_CREAT a missing file is an error rather than a new empty file.
        flags |= O_TRUNC;
        break;
    case FileMode::Append:
        // O_APPEND moves to the end of the file before each write, whatever position was set.
        flags |= O_CREAT | O_APPEND;
        break;
    case FileMode::Open:
        break;
    }
    return flags;
}
} // namespace

void FileStream::Ctor(Ref<String> path, FileMode mode)
{
    // Only Open defaults to reading; the other modes, OpenOrCreate included, default to writing.
    Ctor(path, mode, mode == FileMode::Open ? FileAccess::Read : FileAccess::Write);
}

void FileStream::Ctor(Ref<String> path, FileMode mode, FileAccess access)
{
    if (path.IsNull())
        RaiseArgumentNullException("path");
    if (path->Length() == 0)
        RaiseArgumentException("Empty path name is not legal.");
    // An enum can carry any integer, so the ranges are checked before OpenFlags interprets them.
    if (static_cast<int32_t>(mode) < 1 || static_cast<int32_t>(mode) > 6 ||
        static_cast<int32_t>(access) < 1 || static_cast<int32_t>(access) > 3)
        RaiseArgumentException("The file mode or access is not valid.");
    // These modes create, empty or extend a file, which makes no sense read-only. OpenOrCreate
    // with Read is let through and leaves an empty file if none existed.
    if ((mode == FileMode::Append || mode == FileMode::Truncate || mode == FileMode::Create ||
         mode == FileMode::CreateNew) &&
        access == FileAccess::Read)
        RaiseArgumentException("The file mode needs write access.");
    const std::string name = path->ToUtf8();
    int handle;
    // A signal can interrupt open before it finishes, in which case it is tried again. The mode
    // 0666 is narrowed by the process umask: 022 gives 0644.
    do
        handle = ::open(name.c_str(), OpenFlags(mode, access), 0666);
    while (handle < 0 && errno == EINTR);
    if (handle < 0)
    {
        // Saved at once, because later library calls may change errno.
        const int error = errno;
        // A mode that may create the file gets ENOENT when a folder in the path is missing, not
        // when the file is.
        if (error == ENOENT && mode != FileMode::Open && mode != FileMode::Truncate)
            RaiseIOException("Could not find a part of the path \"" + name + "\".");
        if (error == ENOENT)
            Raise(New<FileNotFoundException>(String::FromUtf8("Could not find file \"" + name + "\".")));
        RaiseIOException("Could not open \"" + name + "\": " + std::strerror(error));
    }
    // Set only once open has succeeded, so a constructor that raises has not marked the stream
    // open.
    _name = path;
    _handle = handle;
    _access = access;
    _open = true;
}

// Guards each use of _handle: after a close the system may give the same number to another file.
void FileStream::CheckOpen()
{
    if (!_open)
        RaiseInvalidOperationException("Cannot access a closed file.");
}

int64_t FileStream::get_Length()
{
    CheckOpen();
    struct stat status;
    // Asks the system each time, so the length includes what has been written so far, and the
    // position does not move.
    if (::fstat(_handle, &status) != 0)
        RaiseIOException(std::string("Could not read the file's length: ") + std::strerror(errno));
    return status.st_size;
}

int64_t FileStream::get_Position()
{
    CheckOpen();
    // Seeking by zero from the current place returns the position without changing it.
    const off_t position = ::lseek(_handle, 0, SEEK_CUR);
    if (position < 0)
        RaiseIOException(std::string("Could not read the file's position: ") + std::strerror(errno));
    return position;
}

void FileStream::set_Position(int64_t position)
{
    CheckOpen();
    if (position < 0)
        RaiseArgumentException("Non-negative number required.");
    // A position past the end is accepted; the file grows only when something is written there.
    if (::lseek(_handle, static_cast<off_t>(position), SEEK_SET) < 0)
        RaiseIOException(std::string("Could not seek in the file: ") + std::strerror(errno));
}

// Makes one successful read at most, so it may return fewer bytes than asked for; a caller that
// needs them all must loop. Zero means the end of the file, or that count was not positive.
int32_t FileStream::ReadBytes(uint8_t* destination, int32_t count)
{
    CheckOpen();
    if (!get_CanRead())
        RaiseNotSupportedException("Stream does not support reading.");
    if (count <= 0)
        return 0;
    ssize_t got;
    do
        got = ::read(_handle, destination, static_cast<size_t>(count));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        RaiseIOException(std::string("Could not read the file: ") + std::strerror(errno));
    // got is at most count, so it fits an int32_t.
    return static_cast<int32_t>(got);
}

void FileStream::WriteBytes(const uint8_t* source, int32_t count)
{
    CheckOpen();
    if (!get_CanWrite())
        RaiseNotSupportedException("Stream does not support writing.");
    size_t done = 0;
    // write may take only part of the data. If 6 of 10 bytes are accepted, done becomes 6 and the
    // next call sends the 4 bytes from source + 6. If a later call fails, the bytes already
    // written stay in the file.
    while (count > 0 && done < static_cast<size_t>(count))
    {
        const ssize_t put = ::write(_handle, source + done, static_cast<size_t>(count) - done);
        if (put < 0)
        {
            if (errno == EINTR)
                continue;
            RaiseIOException(std::string("Could not write the file: ") + std::strerror(errno));
        }
        done += static_cast<size_t>(put);
    }
}

void FileStream::Close()
{
    if (!_open)
        return;
    // Cleared before close, so that a failure raised below does not lead a later Close or Finalize
    // to close the same number again.
    _open = false;
    const int handle = _handle;
    // EINTR is neither reported nor retried: on Linux the descriptor is already released by then,
    // and a second close could hit one opened since.
    if (::close(handle) != 0 && errno != EINTR)
        RaiseIOException(std::string("Could not close the file: ") + std::strerror(errno));
}

// Ignores an error from close and raises nothing. Clearing _open makes a second call harmless,
// which matters because File::WriteAllBytes also calls this directly.
void FileStream::Finalize()
{
    if (_open)
        ::close(_handle);
    _open = false;
}

void Directory::CreateDirectory(Ref<String> path)
{
    if (path.IsNull())
        RaiseArgumentNullException("path");
    if (path->Length() == 0)
        RaiseArgumentException("Path is empty");
    const std::string name = path->ToUtf8();
    std::error_code error;
    // Creates missing parent folders too; a folder that already exists is not an error.
    std::filesystem::create_directories(name, error);
    if (error || !std::filesystem::is_directory(name))
        RaiseIOException("Could not create the folder \"" + name +
                         "\": " + (error ? error.message() : std::string("a file is in the way")));
}

bool Directory::Exists(Ref<String> path)
{
    if (path.IsNull() || path->Length() == 0)
        return false;
    // The error_code overload reports failure without throwing, so a path that cannot be examined
    // counts as absent.
    std::error_code error;
    return std::filesystem::is_directory(path->ToUtf8(), error);
}

void File::WriteAllBytes(Ref<String> path, Ref<Array<uint8_t>> bytes)
{
    // Checked before the stream is made, because FileMode::Create empties an existing file as soon
    // as it is opened. The path is checked by the FileStream constructor.
    if (bytes.IsNull())
        RaiseArgumentNullException("bytes");
    Ref<FileStream> stream = New<FileStream>(path, FileMode::Create, FileAccess::Write);
    try
    {
        stream->WriteBytes(bytes->Data(), bytes->Length());
    }
    catch (const ManagedThrow&)
    {
        // The write's error stands; the descriptor does not wait for the
        // finalizer.
        stream->Finalize();
        throw;
    }
    // Close rather than Finalize, so that an error reported only on closing still reaches the
    // caller.
    stream->Close();
}

bool File::Exists(Ref<String> path)
{
    if (path.IsNull() || path->Length() == 0)
        return false;
    std::error_code error;
    // True only for a regular file, after following symbolic links; a folder gives false.
    return std::filesystem::is_regular_file(path->ToUtf8(), error);
}

ZEMBLA_ENUM(FileMode)
{
    c.Name("System.IO", "FileMode").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic | kTypeAttrSerializable);
}
ZEMBLA_REGISTER(FileMode);

ZEMBLA_ENUM(FileAccess)
{
    c.Name("System.IO", "FileAccess")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSerializable);
}
ZEMBLA_REGISTER(FileAccess);

void ZemblaDescribe(ClassBuilder<FileStream>& c)
{
    c.Name("System.IO", "FileStream").Image(kCorlibAssemblyName).Flags(kTypeAttrPublic);
    ZEMBLA_FIELD(c, FileStream, _name, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, FileStream, _handle, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, FileStream, _access, kFieldAttrPrivate);
    ZEMBLA_FIELD(c, FileStream, _open, kFieldAttrPrivate);
    // The casts choose between the two Ctor overloads, which share the managed name ".ctor".
    c.Method<static_cast<void (FileStream::*)(Ref<String>, FileMode, FileAccess)>(&FileStream::Ctor)>(
        ".ctor", kConstructor);
    c.Method<static_cast<void (FileStream::*)(Ref<String>, FileMode)>(&FileStream::Ctor)>(".ctor",
                                                                                          kConstructor);
    c.Method<&FileStream::get_Name>("get_Name", kMethodAttrPublic | kMethodAttrSpecialName);
}
ZEMBLA_REGISTER(FileStream);

void ZemblaDescribe(ClassBuilder<Directory>& c)
{
    // Sealed and abstract together are how a static class is marked in metadata: it can be neither
    // derived from nor instantiated.
    c.Name("System.IO", "Directory")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSealed | kTypeAttrAbstract);
    c.Method<&Directory::CreateDirectory>("CreateDirectory", kMethodAttrPublic | kMethodAttrStatic);
    c.Method<&Directory::Exists>("Exists", kMethodAttrPublic | kMethodAttrStatic);
}
ZEMBLA_REGISTER(Directory);

void ZemblaDescribe(ClassBuilder<File>& c)
{
    c.Name("System.IO", "File")
        .Image(kCorlibAssemblyName)
        .Flags(kTypeAttrPublic | kTypeAttrSealed | kTypeAttrAbstract);
    c.Method<&File::WriteAllBytes>("WriteAllBytes", kMethodAttrPublic | kMethodAttrStatic);
    c.Method<&File::Exists>("Exists", kMethodAttrPublic | kMethodAttrStatic);
}
ZEMBLA_REGISTER(File);
} // namespace zembla
