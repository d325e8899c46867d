#pragma once

// Calls that other threads hand to the main thread. Any thread may queue a
// call (lock-free); only the main thread runs them, once per frame from the
// player loop.

// A pending call. It is allocated under the MessageLoop label
// (ORVEX_NEW(MyCall, kMemMessageLoop)(...)); once queued, the queue owns it:
// it is executed, destroyed and freed under MessageLoop on the main thread.
class MainThreadCall
{
public:
    virtual ~MainThreadCall() {}
    virtual void Execute() = 0;
};

// Queues the call. Outside the queue's lifetime (before start-up or after
// shutdown) the call cannot run: it is logged, destroyed and freed.
void QueueMainThreadCall(MainThreadCall* call);

// Executes, destroys and frees every queued call, in queue order. Calls queued
// by a running call are run in the same pass.
void RunMainThreadCalls();
