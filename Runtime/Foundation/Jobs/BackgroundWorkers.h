#pragma once

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Threads/Mutex.h"

class JobQueue;

// The background workers: a second job queue ("Background Workers", one
// "BackgroundWorker" thread per processor at low priority) and a list of
// callbacks that the player loop runs on the main thread every frame.
//
// Threading contract: Start, Stop and ExecuteMainThreadCallbacks are called on
// the main thread; AddMainThreadCallback from any thread. m_Mutex guards
// m_MainThreadCallbacks and nothing else.
class BackgroundWorkers
{
public:
    typedef void (*MainThreadCallback)(void* userData);

    BackgroundWorkers();
    ~BackgroundWorkers();
    BackgroundWorkers(const BackgroundWorkers&) = delete;
    BackgroundWorkers& operator=(const BackgroundWorkers&) = delete;

    void Start();
    void Stop();
    bool IsStarted() const { return m_Started; }
    JobQueue* GetQueue() const { return m_Queue; }

    // Runs the callbacks queued so far, in order, on the calling thread;
    // callbacks added meanwhile wait for the next call.
    void ExecuteMainThreadCallbacks();
    void AddMainThreadCallback(MainThreadCallback callback, void* userData);

private:
    struct CallbackEntry
    {
        MainThreadCallback function;
        void* userData;
    };

    JobQueue* m_Queue;
    dynamic_array<CallbackEntry> m_MainThreadCallbacks;
    Mutex m_Mutex;
    bool m_Started;
};

// The global instance, created on first use.
BackgroundWorkers& GetBackgroundWorkers();
