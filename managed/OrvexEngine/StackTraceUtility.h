#pragma once

// OrvexEngine.StackTraceUtility: turns managed call stacks and exceptions
// into the text that log messages carry. The core calls its members by name.

#include "Platform/Zembla/corlib/Exception.h"
#include "Platform/Zembla/corlib/StackTrace.h"

namespace OrvexEngine
{
class StackTraceUtility final : public zembla::Object
{
    ZEMBLA_CLASS(StackTraceUtility, zembla::Object)
public:
    static void SetProjectFolder(zembla::Ref<zembla::String> folder);
    // The current stack without this method's own frame.
    static zembla::Ref<zembla::String> ExtractStackTrace();
    static zembla::Ref<zembla::String> FormatStackTrace(zembla::Ref<zembla::StackTrace> trace);
    // The line must be a string: another object raises InvalidCastException, null NullReferenceException.
    static bool IsSystemFrameLine(zembla::Ref<zembla::Object> line);
    static zembla::Ref<zembla::String> PostprocessStacktrace(zembla::Ref<zembla::String> text, bool strip);
    static void ExtractStringFromExceptionInternal(zembla::Ref<zembla::Object> exceptionObject,
                                                   zembla::Ref<zembla::String>& message,
                                                   zembla::Ref<zembla::String>& stackTrace);

    static zembla::Ref<zembla::String> s_ProjectFolder;
};
} // namespace OrvexEngine
