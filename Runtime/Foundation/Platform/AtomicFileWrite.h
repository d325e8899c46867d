#pragma once

#include <cstddef>
#include <string>

// Saves that survive a crash or a kill at any moment: the file is replaced as
// a whole, so that it reads back as the old content or the new one, never a
// torn, empty or mixed one.
//
// The bytes go to a temporary file beside the file ("<file>.saving-<pid>",
// made afresh with the given mode, less the umask), which is flushed to disk
// (fsync), renamed over the file, and the folder is flushed so that the
// rename lasts too. A save that was killed leaves its temporary behind: the
// next save of the same file removes the temporaries of processes that no
// longer run. The folder must exist.
//
// Safe from any thread for different files; saves of one file from several
// threads of a process are the caller's to order.

// A failed save: the file is as it was and no temporary is left.
constexpr int kAtomicWriteCancelled = -1;

// Runs after the temporary file is whole on disk and before the rename; false
// stops the save there (tests stand in for a crash with it).
typedef bool (*AtomicWriteBeforeRename)(const char* temporaryPath);

// 0 when the file holds the bytes; else the errno of the step that failed, or
// kAtomicWriteCancelled when the hook stopped the save.
int WriteFileAtomically(const char* path, const void* data, size_t size, unsigned mode = 0666,
                        AtomicWriteBeforeRename beforeRename = nullptr);

// The temporary a save of the file by the process `pid` writes.
std::string AtomicWriteTemporaryPath(const char* path, long pid);
