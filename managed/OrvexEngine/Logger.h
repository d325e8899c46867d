#pragma once

// The logger behind Debug: filters by an enabled flag and a log type, turns
// message objects into text and hands them to a log output.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/Exception.h"
#include "Platform/Zembla/corlib/String.h"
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
ZEMBLA_ENUM(LogType);

class ILogOutput
{
    ZEMBLA_INTERFACE(ILogOutput)
public:
    virtual void LogFormat(LogType type, zembla::Ref<OrvexEngine::Object> context,
                           zembla::Ref<zembla::String> format,
                           zembla::Ref<zembla::Array<zembla::Ref<zembla::Object>>> args) = 0;
    virtual void LogException(zembla::Ref<zembla::Exception> exception,
                              zembla::Ref<OrvexEngine::Object> context) = 0;
};

class Logger : public zembla::Object
{
    ZEMBLA_CLASS(Logger, zembla::Object)
public:
    void Ctor(zembla::Ref<ILogOutput> output)
    {
        set_logHandler(output);
        set_logEnabled(true);
        set_filterLogType(LogType::Log);
    }

    virtual zembla::Ref<ILogOutput> get_logHandler() { return m_LogHandler; }
    virtual void set_logHandler(zembla::Ref<ILogOutput> output) { m_LogHandler = output; }
    virtual bool get_logEnabled() { return m_LogEnabled; }
    virtual void set_logEnabled(bool enabled) { m_LogEnabled = enabled; }
    virtual LogType get_filterLogType() { return m_FilterLogType; }
    virtual void set_filterLogType(LogType type) { m_FilterLogType = type; }
    // Type 4 passes whatever the filter.
    virtual bool IsLogTypeAllowed(LogType type);

    // "Null" for null, else the message's text form.
    static zembla::Ref<zembla::String> GetString(zembla::Ref<zembla::Object> message);
    void Log(LogType type, zembla::Ref<zembla::Object> message);
    void Log(LogType type, zembla::Ref<zembla::Object> message, zembla::Ref<OrvexEngine::Object> context);
    void LogFormat(LogType type, zembla::Ref<OrvexEngine::Object> context, zembla::Ref<zembla::String> format,
                   zembla::Ref<zembla::Array<zembla::Ref<zembla::Object>>> args);
    // The type filter does not apply; the enabled flag does.
    void LogException(zembla::Ref<zembla::Exception> exception, zembla::Ref<OrvexEngine::Object> context);

    zembla::Ref<ILogOutput> m_LogHandler;
    bool m_LogEnabled;
    LogType m_FilterLogType;
};
} // namespace OrvexEngine
