#include "Runtime/Foundation/Threads/Thread.h"

// Static initialisers run on the main thread at program load.
Thread::ThreadID Thread::mainThreadId = pthread_self();

bool Thread::IsMainThread() { return pthread_equal(pthread_self(), mainThreadId) != 0; }
