#include "managed/OrvexEngine/Debug.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/CompositeFormat.h"

namespace OrvexEngine
{
using zembla::Ref;

Ref<Logger> Debug::s_Logger;

void DebugLogHandler::LogFormat(LogType type, Ref<OrvexEngine::Object> context, Ref<zembla::String> format,
                                Ref<zembla::Array<Ref<zembla::Object>>> args)
{
    Internal_Log(type, zembla::FormatComposite(format, args), context);
}

void DebugLogHandler::LogException(Ref<zembla::Exception> exception, Ref<OrvexEngine::Object> context)
{
    Internal_LogException(exception, context);
}

void DebugLogHandler::Internal_Log(LogType type, Ref<zembla::String> message,
                                   Ref<OrvexEngine::Object> context)
{
    static constinit zembla::BindingSlot<DebugLogHandler_Internal_Log::Function> s_Binding{
        "OrvexEngine.DebugLogHandler::Internal_Log(OrvexEngine.LogType,System.String,OrvexEngine.Object)"};
    s_Binding(static_cast<int32_t>(type), message.Get(), context.Get());
}

void DebugLogHandler::Internal_LogException(Ref<zembla::Exception> exception,
                                            Ref<OrvexEngine::Object> context)
{
    static constinit zembla::BindingSlot<DebugLogHandler_Internal_LogException::Function> s_Binding{
        "OrvexEngine.DebugLogHandler::Internal_LogException(System.Exception,OrvexEngine.Object)"};
    s_Binding(exception.Get(), context.Get());
}

Ref<Logger> Debug::get_logger()
{
    if (s_Logger.Get() == nullptr)
        s_Logger = zembla::New<Logger>(Ref<ILogOutput>(zembla::New<DebugLogHandler>()));
    return s_Logger;
}

void Debug::Log(Ref<zembla::Object> message)
{
    get_logger()->Log(LogType::Log, message);
}

void Debug::LogWarning(Ref<zembla::Object> message, Ref<OrvexEngine::Object> context)
{
    get_logger()->Log(LogType::Warning, message, context);
}

void Debug::LogError(Ref<zembla::Object> message, Ref<OrvexEngine::Object> context)
{
    get_logger()->Log(LogType::Error, message, context);
}

void Debug::LogException(Ref<zembla::Exception> exception, Ref<OrvexEngine::Object> context)
{
    get_logger()->LogException(exception, context);
}

void UnhandledExceptionHandler::RegisterUECatcher()
{
    Ref<zembla::AppDomain> domain = zembla::AppDomain::get_CurrentDomain();
    if (domain.Get() == nullptr)
        zembla::RaiseNullReferenceException();
    zembla::Method* handler = zembla_class_find_method(zembla::ClassOf<UnhandledExceptionHandler>(),
                                                       "HandleUnhandledException", 2, 0);
    domain->add_UnhandledException(
        zembla::NewDelegate<zembla::UnhandledExceptionEventHandler>(nullptr, handler));
}

void UnhandledExceptionHandler::HandleUnhandledException(Ref<zembla::Object>,
                                                         Ref<zembla::UnhandledExceptionEventArgs> args)
{
    if (args.Get() == nullptr)
        zembla::RaiseNullReferenceException();
    Ref<zembla::Object> thrown = args->get_ExceptionObject();
    if (thrown.Get() != nullptr && zembla_object_isinst(thrown.Get(), zembla::ClassOf<zembla::Exception>()))
        PrintException(zembla::String::FromUtf8(kTitle),
                       Ref<zembla::Exception>::FromObjectUnchecked(thrown.Get()));
    NativeUnhandledExceptionHandler();
}

void UnhandledExceptionHandler::PrintException(Ref<zembla::String> title, Ref<zembla::Exception> exception)
{
    for (;;)
    {
        if (exception.Get() == nullptr)
            zembla::RaiseNullReferenceException();
        Debug::LogError(zembla::String::Concat(title, exception->ToString()));
        exception = exception->get_InnerException();
        if (exception.Get() == nullptr)
            return;
        title = zembla::String::FromUtf8(kInnerTitle);
    }
}

void UnhandledExceptionHandler::NativeUnhandledExceptionHandler()
{
    static constinit zembla::BindingSlot<UnhandledExceptionHandler_NativeUnhandledExceptionHandler::Function>
        s_Binding{"OrvexEngine.UnhandledExceptionHandler::NativeUnhandledExceptionHandler()"};
    s_Binding();
}

void ZemblaDescribe(zembla::ClassBuilder<DebugLogHandler>& c)
{
    c.Name("OrvexEngine", "DebugLogHandler").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.Implements<ILogOutput>();
}
void ZemblaDescribe(zembla::ClassBuilder<Debug>& c)
{
    c.Name("OrvexEngine", "Debug")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.StaticField("s_Logger", &Debug::s_Logger, zembla::kFieldAttrPrivate);
}
void ZemblaDescribe(zembla::ClassBuilder<UnhandledExceptionHandler>& c)
{
    c.Name("OrvexEngine", "UnhandledExceptionHandler").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    c.Method<&UnhandledExceptionHandler::RegisterUECatcher>("RegisterUECatcher", zembla::kMethodAttrPublic);
    c.Method<&UnhandledExceptionHandler::HandleUnhandledException>("HandleUnhandledException",
                                                                   zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(DebugLogHandler);
ZEMBLA_REGISTER(Debug);
ZEMBLA_REGISTER(UnhandledExceptionHandler);
} // namespace OrvexEngine
