/*
 * Turns managed stack traces and exceptions into log text by calling static methods of the managed
 * stack-trace utility. For a log message, the callback extracts the current stack, adds the source
 * location if wanted and hands the text to PostprocessScriptingStackTrace. For an exception,
 * ExtractScriptingExceptionInfo gets message and trace in one call and sends the trace through the
 * same step. Each managed call gets an exception slot, which is tested before results are used.
 */
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

#include <atomic>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"

namespace
{
constexpr uint32_t kLogModeNoStackTrace = 0x40000;
constexpr uint32_t kLogModeNoSourceLocation = 0x4000;

// Set by the first trace that is postprocessed and never cleared. It is set even when the method
// is absent or throws, so the folder is passed at most once.
std::atomic<bool> s_ProjectFolderSet{false};

ScriptingObjectPtr InvokeWithArguments(ScriptingMethodPtr method, void** arguments,
                                       ScriptingExceptionPtr* exception)
{
    return ScriptingRuntimeInvoke(method, nullptr, arguments, exception);
}
} // namespace

void ScriptingStackTraceLogCallback(const char*, EngineString& processedStackTrace, EngineString& stackTrace,
                                    int, EngineString& file, int* line, uint32_t mode, int32_t)
{
    if (!zembla_thread_is_main())
        return;
    // Managed code can run only on a thread the runtime knows. The mode is a bit set: 0x40000
    // suppresses the whole trace, 0x4000 just the location line below, so 0x44000 acts like
    // 0x40000.
    if (ScriptingThreadCurrent() == nullptr || (mode & kLogModeNoStackTrace) != 0)
        return;
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return;
    ScriptingClassPtr utility = manager->FindClass("OrvexEngine.dll", "OrvexEngine", "StackTraceUtility");
    ScriptingMethodPtr extract = ScriptingClassFindMethod(utility, "ExtractStackTrace", 0, 0);
    if (extract == nullptr)
        return;

    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = InvokeWithArguments(extract, nullptr, &exception);
    if (exception != nullptr)
    {
        PrintConsole("Failed to extract zembla stacktrace from Log message\n");
        return;
    }
    stackTrace = ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(result));
    // Leaving here keeps an empty trace from turning into a lone location line.
    if (stackTrace.empty())
        return;
    if ((mode & kLogModeNoSourceLocation) == 0)
        stackTrace = FormatString("%s\n[%s line %d]", stackTrace.c_str(), file.c_str(), *line);
    PostprocessScriptingStackTrace(stackTrace.c_str(), processedStackTrace);
}

void PostprocessScriptingStackTrace(const char* stackTrace, EngineString& output)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // The exchange comes first and is atomic: of several threads arriving together, one sees false
    // and sets the folder.
    if (!s_ProjectFolderSet.exchange(true) && common.stackTraceUtilitySetProjectFolder != nullptr)
    {
        void* arguments[1] = {ScriptingStringNew("ZEMBLATOBEIMPLEMENTED")};
        ScriptingExceptionPtr exception = nullptr;
        InvokeWithArguments(common.stackTraceUtilitySetProjectFolder, arguments, &exception);
        if (exception != nullptr)
        {
            // Rendered and dropped: the folder stays as it was.
            ScriptingExceptionInfo ignored;
            ExtractScriptingExceptionInfo(exception, ignored);
        }
    }
    if (common.stackTraceUtilityPostprocessStacktrace == nullptr)
        return;

    bool strip = true;
    // The runtime takes a reference argument as the pointer itself and a value type by address,
    // hence the & on the bool alone.
    void* arguments[2] = {ScriptingStringNew(stackTrace), &strip};
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result =
        InvokeWithArguments(common.stackTraceUtilityPostprocessStacktrace, arguments, &exception);
    // On failure the output keeps what the caller passed in.
    if (exception != nullptr)
    {
        PrintConsole("Failed to postprocess stacktrace\n");
        return;
    }
    output = ScriptingStringToCpp(reinterpret_cast<ScriptingStringPtr>(result));
}

void ExtractScriptingExceptionInfo(ScriptingExceptionPtr exception, ScriptingExceptionInfo& info)
{
    ScriptingMethodPtr extract =
        GetCommonScriptingClasses().stackTraceUtilityExtractStringFromExceptionInternal;
    if (extract == nullptr)
    {
        // Without the engine's stack-trace utility the runtime's own text
        // keeps the report from coming out empty.
        auto* managed = reinterpret_cast<zembla::Exception*>(ToManagedObject(exception));
        EngineString text = ScriptingStringToCpp(zembla_exception_get_message(managed));
        const char* className = ScriptingClassGetName(ScriptingObjectGetClass(exception));
        // An exception of class "FooException" with text "bad" gives "FooException: bad"; without
        // text the class name stands alone.
        info.message =
            text.empty() ? EngineString(className) : FormatString("%s: %s", className, text.c_str());
        info.stackTrace = ScriptingStringToCpp(zembla_exception_get_stack_trace(managed));
        info.processedStackTrace = info.stackTrace;
        info.errorNum = 0;
        info.file = "currently not available on zembla";
        info.line = -1;
        return;
    }

    ScriptingStringPtr message = nullptr;
    ScriptingStringPtr stackTrace = nullptr;
    // The two strings are out parameters: the managed method writes its results through these
    // addresses.
    void* arguments[3] = {exception, &message, &stackTrace};
    ScriptingExceptionPtr thrown = nullptr;
    InvokeWithArguments(extract, arguments, &thrown);
    if (thrown != nullptr)
    {
        EngineString text =
            FormatString("Couldn't extract exception string from exception (another exception of "
                         "class '%s' was thrown while processing the stack trace)",
                         ScriptingClassGetName(ScriptingObjectGetClass(thrown)));
        ReportLogMessage(text.c_str(), 0, "", 430, kLogModeError, 0);
        // The caller's info stays as it was passed; the failure shows up as a log error of its
        // own.
        return;
    }
    // A null result leaves the matching fields unchanged.
    if (message != nullptr)
        info.message = ScriptingStringToCpp(message);
    if (stackTrace != nullptr)
    {
        info.stackTrace = ScriptingStringToCpp(stackTrace);
        PostprocessScriptingStackTrace(info.stackTrace.c_str(), info.processedStackTrace);
    }
    info.errorNum = 0;
    info.file = "currently not available on zembla";
    info.line = -1;
}
