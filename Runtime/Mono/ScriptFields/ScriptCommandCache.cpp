/*
 * Builds, publishes and looks up the command lists of a script class. GetScriptCommandSlot loads
 * the cache pointer from the class's record; when it is null, BuildScriptCommandCache compiles one
 * list per cached kind and calls the hooks, and a compare-and-swap then decides which thread's
 * cache is kept. Later lookups take no lock and just search the slots.
 */
#include "Runtime/Mono/ScriptFields/ScriptCommandCache.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFields/ScriptCommandBuilder.h"

namespace
{
// The order here is the slot order. BuildScriptCommandCache fills one slot per entry without a
// bounds check, so the table must not outgrow kSlotCount.
constexpr uint16_t kCachedKinds[] = {kScriptTransferStreamRead, kScriptTransferStreamWrite,
                                     kScriptTransferTypeTreeBuild, kScriptTransferPPtrRemap,
                                     kScriptTransferConvertingRead};

// The static object below registers the deleter during static initialisation.
struct InstallCacheDeleter
{
    InstallCacheDeleter() { SetScriptCommandCacheDeleter(&DestroyScriptCommandCache); }
};
const InstallCacheDeleter s_InstallCacheDeleter;
} // namespace

ScriptCommandCache* BuildScriptCommandCache(ScriptingClassPtr klass, bool& depthLimitReported)
{
    ScriptCommandCache* cache = ORVEX_NEW_ALIGNED(ScriptCommandCache, kMemMono, 16)();
    for (uint16_t kind : kCachedKinds)
    {
        SerializationCommandList built;
        // Once one kind has logged the depth-limit message, the kinds after it start with the flag
        // set and stay silent, so a class reports it once and not five times.
        built.depthLimitReported = depthLimitReported;
        BuildScriptCommandList(ScriptCommandBuildContext{klass, &GetCommonScriptingClasses(), 0, kind}, built,
                               true);
        ScriptCommandCache::Slot& slot = cache->slots[cache->count++];
        slot.kind = kind;
        AssignScriptCommandList(slot.list, built);
        if (kind == kScriptTransferStreamRead)
            FindScriptFieldRuns(slot.list, slot.runs);
        depthLimitReported = depthLimitReported || built.depthLimitReported;
    }
    CommandListBuiltHooks::Invoke(klass, *cache, depthLimitReported);
    return cache;
}

void AssignScriptCommandList(SerializationCommandList& target, const SerializationCommandList& built)
{
    target.commands.clear();
    target.commands.reserve(built.commands.size());
    target.commands.assign(built.commands.begin(), built.commands.end());
    target.depthLimitReported = built.depthLimitReported;
}

namespace
{
// Created on first use, so hooks can be added from other static initialisers.
std::mutex& HooksMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<CommandListBuiltHook>& Hooks()
{
    static std::vector<CommandListBuiltHook> hooks;
    return hooks;
}
} // namespace

void CommandListBuiltHooks::Add(CommandListBuiltHook hook)
{
    std::lock_guard<std::mutex> lock(HooksMutex());
    Hooks().push_back(hook);
}

void CommandListBuiltHooks::Remove(CommandListBuiltHook hook)
{
    std::lock_guard<std::mutex> lock(HooksMutex());
    std::vector<CommandListBuiltHook>& hooks = Hooks();
    // Erases every copy, so a hook added twice is gone after one call.
    hooks.erase(std::remove(hooks.begin(), hooks.end(), hook), hooks.end());
}

void CommandListBuiltHooks::Invoke(ScriptingClassPtr klass, const ScriptCommandCache& cache,
                                   bool depthLimitReported)
{
    std::vector<CommandListBuiltHook> hooks;
    {
        // The lock covers only the copy. A hook may then call Add or Remove without deadlocking on
        // this non-recursive mutex; such changes count from the next Invoke.
        std::lock_guard<std::mutex> lock(HooksMutex());
        hooks = Hooks();
    }
    for (CommandListBuiltHook hook : hooks)
        hook(klass, cache, depthLimitReported);
}

void DestroyScriptCommandCache(ScriptCommandCache* cache)
{
    if (cache != nullptr)
        ORVEX_DELETE(cache, kMemMono);
}

const ScriptCommandCache::Slot* FindScriptCommandSlot(const ScriptCommandCache& cache, uint16_t kind)
{
    // The whole code must match, flag bits included.
    for (int32_t i = 0; i < cache.count; ++i)
        if (cache.slots[i].kind == kind)
            return &cache.slots[i];
    return nullptr;
}

const SerializationCommandList* FindScriptCommandList(const ScriptCommandCache& cache, uint16_t kind)
{
    const ScriptCommandCache::Slot* slot = FindScriptCommandSlot(cache, kind);
    return slot != nullptr ? &slot->list : nullptr;
}

const ScriptCommandCache::Slot* GetScriptCommandSlot(MonoScriptCache* cache, uint16_t kind)
{
    if (cache == nullptr)
        return nullptr;
    ScriptCommandCache* commands = cache->commandCache.load(std::memory_order_acquire);
    if (commands == nullptr)
    {
        bool depthLimitReported = false;
        ScriptCommandCache* built = BuildScriptCommandCache(cache->klass, depthLimitReported);
        ScriptCommandCache* expected = nullptr;
        // Several threads may build at the same time, and the hooks run for each build. The loser
        // finds the published cache in expected, deletes its own and uses the winner's, so the
        // record's pointer is set once here.
        if (cache->commandCache.compare_exchange_strong(expected, built, std::memory_order_acq_rel))
            commands = built;
        else
        {
            DestroyScriptCommandCache(built);
            commands = expected;
        }
    }
    return FindScriptCommandSlot(*commands, kind);
}

const SerializationCommandList* GetScriptCommandList(MonoScriptCache* cache, uint16_t kind)
{
    const ScriptCommandCache::Slot* slot = GetScriptCommandSlot(cache, kind);
    return slot != nullptr ? &slot->list : nullptr;
}
