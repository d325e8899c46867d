/*
 * Passes messages and exceptions on to the current ILogOutput after filtering them. Messages and
 * formats must pass both the enabled flag and the type filter, exceptions only the flag. The
 * settings and the output are read through virtual getters, so a subclass that overrides them
 * changes what these paths do. A missing output raises NullReferenceException, but only once the
 * filter has let the entry through.
 */
#include "managed/OrvexEngine/Logger.h"

namespace OrvexEngine
{
using zembla::Ref;

// With the filter at Warning (2), the types Error (0), Assert (1) and Warning pass and Log (3) is
// dropped. Exception (4) is the highest value and would fail the comparison under each lower
// filter, hence its own clause.
bool Logger::IsLogTypeAllowed(LogType type)
{
    return get_logEnabled() && (static_cast<int32_t>(get_filterLogType()) >= static_cast<int32_t>(type) ||
                                type == LogType::Exception);
}

Ref<zembla::String> Logger::GetString(Ref<zembla::Object> message)
{
    if (message.Get() == nullptr)
        return zembla::String::FromUtf8("Null");
    return message->ToString();
}

void Logger::Log(LogType type, Ref<zembla::Object> message)
{
    Log(type, message, nullptr);
}

void Logger::Log(LogType type, Ref<zembla::Object> message, Ref<OrvexEngine::Object> context)
{
    // Filtering first spares a dropped message its ToString call and the array allocation.
    if (!IsLogTypeAllowed(type))
        return;
    // One placeholder: the message text itself is never read as a format.
    auto args = zembla::Array<Ref<zembla::Object>>::New(1);
    (*args.Get())[0] = GetString(message);
    Ref<ILogOutput> output = get_logHandler();
    if (output.Get() == nullptr)
        zembla::RaiseNullReferenceException();
    output->LogFormat(type, context, zembla::String::FromUtf8("{0}"), args);
}

void Logger::LogFormat(LogType type, Ref<OrvexEngine::Object> context, Ref<zembla::String> format,
                       Ref<zembla::Array<Ref<zembla::Object>>> args)
{
    if (!IsLogTypeAllowed(type))
        return;
    Ref<ILogOutput> output = get_logHandler();
    if (output.Get() == nullptr)
        zembla::RaiseNullReferenceException();
    // The format and its arguments go on untouched, so braces in the format do count as
    // placeholders here, unlike in the text given to Log.
    output->LogFormat(type, context, format, args);
}

void Logger::LogException(Ref<zembla::Exception> exception, Ref<OrvexEngine::Object> context)
{
    if (!get_logEnabled())
        return;
    Ref<ILogOutput> output = get_logHandler();
    if (output.Get() == nullptr)
        zembla::RaiseNullReferenceException();
    output->LogException(exception, context);
}

void ZemblaDescribe(zembla::ClassBuilder<ILogOutput>& c)
{
    c.Name("OrvexEngine", "ILogOutput").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
void ZemblaDescribe(zembla::ClassBuilder<Logger>& c)
{
    c.Name("OrvexEngine", "Logger").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    // Declared so that the collector traces the handler the logger holds.
    ZEMBLA_FIELD(c, Logger, m_LogHandler, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, Logger, m_LogEnabled, zembla::kFieldAttrPrivate);
}
void ZemblaDescribe(zembla::ClassBuilder<LogType>& c)
{
    c.Name("OrvexEngine", "LogType").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(LogType);
ZEMBLA_REGISTER(ILogOutput);
ZEMBLA_REGISTER(Logger);
} // namespace OrvexEngine
