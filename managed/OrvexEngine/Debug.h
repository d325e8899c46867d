#pragma once

// Script logging: Debug.Log hands its text to the engine's log through the
// log handler's binding, as a plain log message without context object.

#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Object.h"

namespace OrvexEngine
{
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

ORVEX_NATIVE_BINDING(DebugLogHandler_Internal_Log, void (*)(int32_t, zembla::String*, Object*));

struct DebugLogHandler
{
    static void Internal_Log(LogType type, zembla::Ref<zembla::String> message, zembla::Ref<Object> context);
};

struct Debug
{
    static void Log(zembla::Ref<zembla::String> message);
};
} // namespace OrvexEngine
