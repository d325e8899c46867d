#pragma once

// The command lists of one script class, built together on first use and
// kept by the script's MonoScriptCache: the lists of codes 1, 3, 6, 263 and 5
// in that order. Byte-swapped reads (code 2) are never cached.
//
// Threading: building is lock-free; a finished cache is published with a
// compare-and-swap and read by any number of transfers afterwards.

#include <cstdint>

#include "Runtime/Mono/ScriptFields/ScriptFieldRuns.h"
#include "Runtime/Mono/ScriptFields/SerializationCommand.h"

struct MonoScriptCache;

struct ScriptCommandCache
{
    static constexpr int kSlotCount = 9;
    struct Slot
    {
        uint16_t kind;
        SerializationCommandList list;
        // The native-order read's runs of plain fields; empty for other kinds.
        dynamic_array<ScriptFieldRun> runs;
    };
    int32_t count = 0;
    Slot slots[kSlotCount];
};

// Callbacks told of every cache built, in the order they were added, with the
// class, the finished cache and the depth-limit flag of its build. The engine
// itself adds none. Adding and removing are safe on any thread.
using CommandListBuiltHook = void (*)(ScriptingClassPtr klass, const ScriptCommandCache& cache,
                                      bool depthLimitReported);
namespace CommandListBuiltHooks
{
void Add(CommandListBuiltHook hook);
void Remove(CommandListBuiltHook hook);
void Invoke(ScriptingClassPtr klass, const ScriptCommandCache& cache, bool depthLimitReported);
} // namespace CommandListBuiltHooks

// Copies the commands of a built list into a cache slot's list, at exactly
// their count, with its depth-limit flag.
void AssignScriptCommandList(SerializationCommandList& target, const SerializationCommandList& built);

// Builds every cached list of the class, then tells CommandListBuiltHooks;
// depthLimitReported carries the depth-limit flag from one kind's build to
// the next.
ScriptCommandCache* BuildScriptCommandCache(ScriptingClassPtr klass, bool& depthLimitReported);
void DestroyScriptCommandCache(ScriptCommandCache* cache);
// The cached list of that kind code (both bytes), null when none.
const SerializationCommandList* FindScriptCommandList(const ScriptCommandCache& cache, uint16_t kind);
// The cached slot of that kind code, null when none.
const ScriptCommandCache::Slot* FindScriptCommandSlot(const ScriptCommandCache& cache, uint16_t kind);
// Null for a null record; builds and publishes the record's cache on first use.
const SerializationCommandList* GetScriptCommandList(MonoScriptCache* cache, uint16_t kind);
const ScriptCommandCache::Slot* GetScriptCommandSlot(MonoScriptCache* cache, uint16_t kind);
