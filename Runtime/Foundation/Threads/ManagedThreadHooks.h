#pragma once

// Engine threads that may touch managed objects (the job workers, the loading
// thread) attach themselves to the managed runtime while they run: an
// attached thread is registered with the collector, which stops it during a
// collection and scans its stack. An attached thread that goes to sleep for
// a while (an idle job worker) sleeps in a blocking call, so that
// collections meanwhile neither stop nor wait for it. The scripting runtime
// installs the hooks when it starts, on the main thread; without them
// attaching does nothing.
//
// Threading: hooks are installed before the threads that use them start and
// removed after they ended; the pointer itself is read atomically.
struct ManagedThreadHooks
{
    // Attaches the calling thread; returns its record, or null when it cannot.
    void* (*attach)();
    // Detaches the calling thread given the record attach returned.
    void (*detach)(void* thread);
    // Runs function(userData) on the calling thread, whose record attach
    // returned, out of the collector's way; the thread takes part in
    // collections again before the call returns, after waiting for one in
    // progress to end. The function must not touch managed objects. May be
    // null: the function then simply runs.
    void (*runBlocking)(void* thread, void (*function)(void*), void* userData);
};

// Null removes the hooks.
void SetManagedThreadHooks(const ManagedThreadHooks* hooks);

// Attaches the calling thread through the installed hooks for the scope's life.
class ManagedThreadAttachScope
{
public:
    ManagedThreadAttachScope();
    ~ManagedThreadAttachScope();
    ManagedThreadAttachScope(const ManagedThreadAttachScope&) = delete;
    ManagedThreadAttachScope& operator=(const ManagedThreadAttachScope&) = delete;

    bool IsAttached() const { return m_Thread != nullptr; }
    // Runs function(userData) through the hooks' blocking call when the scope
    // attached the thread, else directly. Called by the thread that made the
    // scope.
    void RunBlocking(void (*function)(void*), void* userData) const;

private:
    const ManagedThreadHooks* m_Hooks;
    void* m_Thread;
};
