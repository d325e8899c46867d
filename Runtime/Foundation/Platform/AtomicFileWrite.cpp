#include "Runtime/Foundation/Platform/AtomicFileWrite.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr char kTemporaryMark[] = ".saving-";

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t wrote = ::write(fd, data, size);
        if (wrote < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}

// The folder part of the path ("." for a bare name) and the name in it.
void SplitPath(const std::string& path, std::string& folder, std::string& name)
{
    const size_t slash = path.find_last_of('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process number a temporary of the file carries, or -1 when the entry
// is not one.
long TemporaryOwner(const char* entry, const std::string& name)
{
    const size_t markLength = sizeof(kTemporaryMark) - 1;
    if (std::strncmp(entry, name.c_str(), name.size()) != 0 ||
        std::strncmp(entry + name.size(), kTemporaryMark, markLength) != 0)
        return -1;
    const char* digits = entry + name.size() + markLength;
    if (*digits == '\0')
        return -1;
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(digits, &end, 10);
    return *end == '\0' && errno == 0 && pid > 0 ? pid : -1;
}

// Removes the temporaries earlier saves of the file left when their process
// was killed. A process that still runs may be saving: its temporary stays.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name)
{
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr)
        return;
    const long self = static_cast<long>(::getpid());
    while (const dirent* entry = ::readdir(directory))
    {
        const long owner = TemporaryOwner(entry->d_name, name);
        if (owner < 0 || owner == self)
            continue;
        if (::kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH)
            continue;
        ::unlinkat(::dirfd(directory), entry->d_name, 0);
    }
    ::closedir(directory);
}
} // namespace

std::string AtomicWriteTemporaryPath(const char* path, long pid)
{
    return std::string(path) + kTemporaryMark + std::to_string(pid);
}

int WriteFileAtomically(const char* path, const void* data, size_t size, unsigned mode,
                        AtomicWriteBeforeRename beforeRename)
{
    std::string folder;
    std::string name;
    SplitPath(path, folder, name);
    RemoveStaleTemporaries(folder, name);

    const std::string temporary = AtomicWriteTemporaryPath(path, static_cast<long>(::getpid()));
    // Made afresh, so that it takes the mode asked for rather than a leftover's.
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return errno;
    bool written = WriteAll(fd, static_cast<const char*>(data), size);
    written = written && ::fsync(fd) == 0;
    int error = written ? 0 : errno;
    if (::close(fd) != 0 && written)
    {
        written = false;
        error = errno;
    }
    if (!written)
    {
        ::unlink(temporary.c_str());
        return error != 0 ? error : EIO;
    }
    if (beforeRename != nullptr && !beforeRename(temporary.c_str()))
    {
        ::unlink(temporary.c_str());
        return kAtomicWriteCancelled;
    }
    if (std::rename(temporary.c_str(), path) != 0)
    {
        error = errno;
        ::unlink(temporary.c_str());
        return error;
    }
    // The rename itself lasts once the folder's entry is on disk.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0)
    {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return 0;
}
