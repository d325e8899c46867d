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

    typedef void (*Callback)();
    typedef void (*PauseChangedCallback)(bool paused);
    // (device event kind)
    typedef void (*GfxDeviceEventCallback)(int eventType);

    typedef FixedCallbackList<LogMessageCallback> LogMessageList;
    typedef FixedCallbackList<MarkRootsCallback> MarkRootsList;
    typedef FixedCallbackList<Callback> CallbackList;
    typedef FixedCallbackList<PauseChangedCallback> PauseChangedList;
    typedef FixedCallbackList<GfxDeviceEventCallback> GfxDeviceEventList;

    LogMessageList logMessage;
    MarkRootsList unusedAssetCollectionRoots;
    // After the project-wide settings managers are preloaded at start-up.
    CallbackList didPreloadGlobalGameManagers;
    // At the end of the engine runtime's initialisation.
    CallbackList didInitializeEngineRuntime;
    // The player paused (true: fully, in the background) or resumed.
    PauseChangedList playerPauseChanged;
    // The player is quitting, before anything is torn down.
    CallbackList playerQuit;
    // The engine runtime's exit hooks, run when it is cleaned up.
    CallbackList exitCallbacks;
    // Run by InitializeGfxDevice before it creates the device.
    CallbackList beforeGfxDeviceCreation;
    // Graphics device events, for the native plugin interface.
    GfxDeviceEventList gfxDeviceEvent;
};

inline GlobalCallbacks& GetGlobalCallbacks()
{
    // Function-local so that the record exists before any static initialiser logs.
    static GlobalCallbacks callbacks;
    return callbacks;
}
