#pragma once

// How game-services results reach managed code: calls of static methods of
// GameCenterPlatform found by name, made at once on the thread that has the
// result, or queued as (method name, int32) entries that the player loop
// drains one per frame on the main thread.
//
// A call made at once on a foreign thread runs inside a
// ScriptingThreadAttachScope. The runtime attaches at most four foreign
// threads at a time; when no slot is free the work is queued for the main
// thread instead of calling managed code unattached.
//
// Threading: the queue is guarded by one recursive mutex, held while the
// drained entry runs, so a callback on the main thread may queue entries.

#include <cstdint>
#include <functional>

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

// A value of -1000 calls the method without an argument.
constexpr int32_t kGameCenterNoArgument = -1000;

struct GameCenterCallbackEntry
{
    const char* name;
    int32_t value;
    // Work that could not run on its own thread; runs in place of a named call.
    std::function<void()> work;
};

// Attaches a foreign thread to the managed runtime for its lifetime.
class ScriptingThreadAttachScope
{
public:
    ScriptingThreadAttachScope();
    ~ScriptingThreadAttachScope();
    ScriptingThreadAttachScope(const ScriptingThreadAttachScope&) = delete;
    ScriptingThreadAttachScope& operator=(const ScriptingThreadAttachScope&) = delete;

    // True on the main thread and on a thread that is attached now.
    bool CanCallManaged() const { return m_CanCall; }

private:
    bool m_Attached = false;
    bool m_CanCall = false;
};

// Stores the managed runtime's domain for the attach step (once).
void StoreGameCenterDomain();

void InvokeGameCenterCallback(const char* name);
void InvokeGameCenterCallbackInt(const char* name, int32_t value);
void InvokeGameCenterCallbackArray(const char* name, ScriptingArrayPtr array);

// A result array of `count` records of the class (GcAchievementData,
// GcScoreData); null, with one error naming the class, when it cannot be
// made (the class is missing from the managed assemblies).
ScriptingArrayPtr NewGameCenterRecordArray(ScriptingClassPtr recordClass, const char* className,
                                           int32_t recordSize, int32_t count);
void InvokeGameCenterCallbackObject(const char* name, ScriptingObjectPtr object, int32_t index);
// A record parameter: the address of the record's data.
void InvokeGameCenterCallbackRecord(const char* name, void* record, int32_t index);

void QueueGameCenterCallback(const char* name, int32_t value);
void QueueGameCenterCallbackNoArg(const char* name);
// Runs the work at once when this thread may call managed code, else queues it for the main thread.
void RunGameCenterCallbackWork(std::function<void()> work);
// Queues work that must run on the main thread (views, focus changes).
void QueueGameCenterMainThreadWork(std::function<void()> work);

// The player loop's stage: handles at most one entry.
void ProcessGameCenterCallbackQueue();
int32_t GetGameCenterCallbackQueueLength();
