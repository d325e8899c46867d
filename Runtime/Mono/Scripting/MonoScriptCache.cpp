#include "Runtime/Mono/Scripting/MonoScriptCache.h"

namespace
{
std::atomic<ScriptCommandCacheDeleter> s_Deleter{nullptr};
}

MonoScriptCache::~MonoScriptCache()
{
    ScriptCommandCache* cache = commandCache.exchange(nullptr);
    ScriptCommandCacheDeleter deleter = s_Deleter.load();
    if (cache != nullptr && deleter != nullptr)
        deleter(cache);
}

void SetScriptCommandCacheDeleter(ScriptCommandCacheDeleter deleter)
{
    s_Deleter.store(deleter);
}
