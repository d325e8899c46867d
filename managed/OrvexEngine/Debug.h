#pragma once

// Script logging: Debug is a static facade over one Logger, which filters and
// hands the text to DebugLogHandler, whose bindings put it into the engine's
// log sink with the context object's instance ID. UnhandledExceptionHandler
// logs the exceptions nobody caught and hands over to the native handler,
// which ends the process when the exception was on the main thread.

#include "Platform/Zembla/corlib/AppDomain.h"
#include "Platform/Zembla/corlib/String.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "managed/OrvexEngine/Logger.h"
#include "managed/OrvexEngine/Object.h"

namespace OrvexEngine
{
ORVEX_NATIVE_BINDING(DebugLogHandler_Internal_Log, void (*)(int32_t, zembla::String*, Object*));
ORVEX_NATIVE_BINDING(DebugLogHandler_Internal_LogException, void (*)(zembla::Exception*, Object*));
ORVEX_NATIVE_BINDING(UnhandledExceptionHandler_NativeUnhandledExceptionHandler, void (*)());

class DebugLogHandler : public zembla::Object, public ILogOutput
{
    ZEMBLA_CLASS(DebugLogHandler, zembla::Object)
public:
    void LogFormat(LogType type, zembla::Ref<OrvexEngine::Object> context, zembla::Ref<zembla::String> format,
                   zembla::Ref<zembla::Array<zembla::Ref<zembla::Object>>> args) override;
    void LogException(zembla::Ref<zembla::Exception> exception,
                      zembla::Ref<OrvexEngine::Object> context) override;

    static void Internal_Log(LogType type, zembla::Ref<zembla::String> message,
                             zembla::Ref<OrvexEngine::Object> context);
    static void Internal_LogException(zembla::Ref<zembla::Exception> exception,
                                      zembla::Ref<OrvexEngine::Object> context);
};

class Debug : public zembla::Object
{
    ZEMBLA_CLASS(Debug, zembla::Object)
public:
    // Made at the first use of Debug: a Logger over a new DebugLogHandler.
    static zembla::Ref<Logger> get_logger();
    static void Log(zembla::Ref<zembla::Object> message);
    static void LogWarning(zembla::Ref<zembla::Object> message,
                           zembla::Ref<OrvexEngine::Object> context = nullptr);
    static void LogError(zembla::Ref<zembla::Object> message,
                         zembla::Ref<OrvexEngine::Object> context = nullptr);
    static void LogException(zembla::Ref<zembla::Exception> exception,
                             zembla::Ref<OrvexEngine::Object> context = nullptr);

    static zembla::Ref<Logger> s_Logger;
};

class UnhandledExceptionHandler : public zembla::Object
{
    ZEMBLA_CLASS(UnhandledExceptionHandler, zembla::Object)
public:
    static constexpr const char* kTitle = "Unhandled Exception: ";
    static constexpr const char* kInnerTitle = "Inner Exception: ";

    // Subscribes HandleUnhandledException to the domain's unhandled-exception event.
    static void RegisterUECatcher();
    static void HandleUnhandledException(zembla::Ref<zembla::Object> sender,
                                         zembla::Ref<zembla::UnhandledExceptionEventArgs> args);
    static void PrintException(zembla::Ref<zembla::String> title, zembla::Ref<zembla::Exception> exception);
    static void NativeUnhandledExceptionHandler();
};
} // namespace OrvexEngine
