#pragma once

#include <cstdint>

#include "Runtime/Files/FileSystem/CachedOpenFile.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"

enum AsyncReadStatus : int32_t
{
    kAsyncReadDone = 0,
    kAsyncReadPending = 1,
    kAsyncReadFailed = 2,
    kAsyncReadIdle = 3,
};

enum AsyncReadKind : int32_t
{
    kAsyncReadKindRead = 0,
    kAsyncReadKindCloseFile = 1,
    kAsyncReadKindCloseAllFiles = 2,
};

// One queued file-range read; owned by the caller and kept alive while pending.
struct AsyncReadCommand
{
    AsyncReadCommand();
    AsyncReadCommand(const AsyncReadCommand&) = delete;
    AsyncReadCommand& operator=(const AsyncReadCommand&) = delete;

    EngineString path;
    void* buffer;
    uint64_t size;
    uint64_t offset;
    int32_t status;
    int32_t kind;
    void* userData;
    bool waiting;
    Semaphore completion;
};

// Reads byte ranges of files on its own thread "AsyncReadManager", keeping the
// five most recently used files open between commands.
//
// Threading: any thread queues and waits; m_Mutex guards the pending list and
// every command's status and waiting flag. Only the reader thread touches the
// open-file cache and the files, so the cache takes no lock. The reader thread
// must never wait on a command.
class AsyncReadManager
{
public:
    static const int kCachedFileCount = 5;

    AsyncReadManager();
    ~AsyncReadManager();
    AsyncReadManager(const AsyncReadManager&) = delete;
    AsyncReadManager& operator=(const AsyncReadManager&) = delete;

    void Request(AsyncReadCommand& command);
    // Queues several commands under one lock and wakes the reader thread at
    // most once, so that it finds them all in one batch.
    void RequestGroup(AsyncReadCommand* const* commands, int count);
    void WaitDone(AsyncReadCommand& command);
    void CloseCachedFile(const char* path);

    // The path cached in a slot (empty when the slot holds no file); reader
    // thread state, to be looked at only while no command is pending.
    const char* GetCachedPath(int slot) const { return m_CachedPaths[slot].c_str(); }

private:
    static void* ThreadEntry(void* userData);
    void Run();
    void Execute(AsyncReadCommand& command);
    void Complete(AsyncReadCommand& command, int32_t status);
    CachedOpenFile* OpenCached(const EngineString& path);
    void CloseSlot(int slot);
    void CloseAllSlots();

    dynamic_array<AsyncReadCommand*> m_Pending;
    // Set under m_Mutex by the reader thread before it sleeps; the next
    // request clears it and signals m_WakeSemaphore.
    bool m_ReaderSleeping;
    // A waiter polls a pending command only when the process may run on more
    // than one processor: on a single one the reader thread cannot complete
    // the command while the waiter holds the processor.
    bool m_SpinBeforeSleep;
    Mutex m_Mutex;
    Thread m_Thread;
    Semaphore m_WakeSemaphore;
    CachedOpenFile m_CachedFiles[kCachedFileCount];
    EngineString m_CachedPaths[kCachedFileCount];
    uint32_t m_CachedStamps[kCachedFileCount];
    uint32_t m_UseCounter;
};

void CreateAsyncReadManager();
void DestroyAsyncReadManager();
AsyncReadManager* GetAsyncReadManager();

void AsyncReadRequest(AsyncReadCommand& command);
void AsyncReadRequestGroup(AsyncReadCommand* const* commands, int count);
void AsyncReadWaitDone(AsyncReadCommand& command);
void AsyncReadCloseCachedFile(const char* path);
