#pragma once

// What a script keeps for serializing its instances: its managed class and
// the command lists built for it (null until the first transfer asks). The
// lists belong to the serialization layer, which installs how they are freed.
//
// Threading: the command-list pointer is published once with a
// compare-and-swap and read by any thread afterwards.

#include <atomic>

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

struct ScriptCommandCache;

struct MonoScriptCache
{
    explicit MonoScriptCache(ScriptingClassPtr scriptClass) : klass(scriptClass), commandCache(nullptr) {}
    ~MonoScriptCache();
    MonoScriptCache(const MonoScriptCache&) = delete;
    MonoScriptCache& operator=(const MonoScriptCache&) = delete;

    ScriptingClassPtr klass;
    std::atomic<ScriptCommandCache*> commandCache;
};

using ScriptCommandCacheDeleter = void (*)(ScriptCommandCache* cache);
void SetScriptCommandCacheDeleter(ScriptCommandCacheDeleter deleter);
