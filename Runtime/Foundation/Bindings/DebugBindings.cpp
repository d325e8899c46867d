// Native side of script logging: every managed log call reaches the engine's
// log sink here.

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/iOS/Shell/CoreEntries.h"
#include "managed/OrvexEngine/Debug.h"

namespace OrvexEngine
{
namespace
{
// Turns the managed log type into the sink's mode bits. All results share 0x4000, and the
// remaining bit tells the types apart: type 0 gives 0x4000 | 0x100 = 0x4100. Type 1 has no case of
// its own and shares the default with unknown values.
uint32_t LogTypeToMode(int32_t type)
{
    switch (type)
    {
    case 0:
        return 0x4100;
    case 2:
        return 0x4200;
    case 3:
        return 0x4400;
    case 4:
        return 0x24000;
    default:
        return 0x204000;
    }
}

void DebugLogHandler_CUSTOM_Internal_Log(int32_t type, zembla::String* message, Object* context)
{
    // Held in a local so that the pointer from c_str stays valid during the whole call.
    const EngineString text = ScriptingStringToCpp(message);
    // File and line are constants, so every script message carries the same source position. The
    // context object is optional; without one the instance ID is 0.
    ReportLogMessage(text.c_str(), 0, "artifacts/generated/common/runtime/OrvexEngineDebugBindings.gen", 37,
                     LogTypeToMode(type), context != nullptr ? context->m_InstanceID : 0);
}
// Takes its own route into the log and uses no log type; a missing context again becomes instance
// ID 0.
void DebugLogHandler_CUSTOM_Internal_LogException(zembla::Exception* exception, Object* context)
{
    LogScriptingException(FromManagedObject(exception), context != nullptr ? context->m_InstanceID : 0, "");
}

// Ends the process when the exception was on the main thread, after the log
// has been written out; other threads go on.
void UnhandledExceptionHandler_CUSTOM_NativeUnhandledExceptionHandler()
{
    if (zembla_thread_is_main())
        TerminateImmediately();
}
} // namespace

void RegisterDebugBindings()
{
    RegisterNativeBinding<DebugLogHandler_Internal_LogException>(
        "OrvexEngine.DebugLogHandler::Internal_LogException", &DebugLogHandler_CUSTOM_Internal_LogException);
    RegisterNativeBinding<UnhandledExceptionHandler_NativeUnhandledExceptionHandler>(
        "OrvexEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler",
        &UnhandledExceptionHandler_CUSTOM_NativeUnhandledExceptionHandler);
    RegisterNativeBinding<DebugLogHandler_Internal_Log>("OrvexEngine.DebugLogHandler::Internal_Log",
                                                        &DebugLogHandler_CUSTOM_Internal_Log);
}

ORVEX_NATIVE_BINDING_UNIT(DebugBindings);
} // namespace OrvexEngine
