#pragma once

#include "Runtime/Foundation/Containers/FixedCallbackList.h"

class GenericSlowGarbageCollector;

// The process-wide record of engine callback lists through which modules hook
// into engine events. Lists are filled at start-up on the main thread; the log
// sink walks logMessage from whichever thread logs.
struct GlobalCallbacks
{
    // (message, first trace text, log type 0..4, called on the main thread)
    typedef void (*LogMessageCallback)(const char* message, const char* stackTrace, int logType,
                                       bool isMainThread);
    typedef void (*MarkRootsCallback)(GenericSlowGarbageCollector& collector);

    typedef FixedCallbackList<LogMessageCallback> LogMessageList;
    typedef FixedCallbackList<MarkRootsCallback> MarkRootsList;

    LogMessageList logMessage;
    MarkRootsList unusedAssetCollectionRoots;
};

inline GlobalCallbacks& GetGlobalCallbacks()
{
    // Function-local so that the record exists before any static initialiser logs.
    static GlobalCallbacks callbacks;
    return callbacks;
}
