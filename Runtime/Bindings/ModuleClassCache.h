#pragma once

// A module's cache of the managed classes and methods its native code calls
// back into: one record behind a global pointer, null until first use. The
// first access looks every entry up (the module's Lookup, in table order; a
// missing required entry logs its error and stays null) and registers the
// fill and clear with the scripting manager, which runs every fill when it
// loads the managed assemblies and every clear when it unloads them. A clear
// frees the record, so the next access builds it again. The pair is
// registered once per module.
//
// Main thread only.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"

template <class Record, void (*Lookup)(Record&)> class ModuleClassCache
{
public:
    static const Record& Get()
    {
        if (s_Record != nullptr)
            return *s_Record;
        Fill();
        if (!s_Registered)
        {
            s_Registered = true;
            RegisterScriptingClassCacheCallbacks(&Fill, &Clear);
        }
        return *s_Record;
    }

    static void Fill()
    {
        Clear();
        s_Record = ORVEX_NEW(Record, kMemScriptManager)();
        Lookup(*s_Record);
    }

    static void Clear()
    {
        if (s_Record == nullptr)
            return;
        ORVEX_DELETE(s_Record, kMemScriptManager);
        s_Record = nullptr;
    }

    // Whether a record is built now.
    static bool IsBuilt() { return s_Record != nullptr; }
    // Whether the fill and clear operations are registered.
    static bool IsRegistered() { return s_Registered; }

private:
    static inline Record* s_Record = nullptr;
    static inline bool s_Registered = false;
};
