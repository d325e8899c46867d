#pragma once

// A module's cache of managed classes and methods: one record behind a global
// pointer, null until first use. The first access looks every entry up (the
// module's Lookup) and registers the fill and clear with the scripting
// manager, which runs every fill when it loads the managed assemblies and
// every clear when it unloads them; a clear frees the record, so the next
// access builds it again. The pair is registered once per module.
//
// Main thread only.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"

template<class Record, void (*Lookup)(Record&)>
class ModuleClassCache
{
public:
    static const Record& Get()
    {
        if (s_Record == nullptr)
        {
            static bool s_Registered = false;
            if (!s_Registered)
                RegisterScriptingClassCacheCallbacks(&Fill, &Clear);
            s_Registered = true;
            Fill();
        }
        return *s_Record;
    }

private:
    static void Clear()
    {
        ORVEX_DELETE(s_Record, kMemDefault);
        s_Record = nullptr;
    }
    static void Fill()
    {
        Clear();
        s_Record = ORVEX_NEW(Record, kMemDefault)();
        Lookup(*s_Record);
    }

    static inline Record* s_Record = nullptr;
};
