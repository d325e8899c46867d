#include "Runtime/Mono/Scripting/ScriptingInvocation.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "Platform/Zembla/Zembla.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"

namespace
{
// Off: a script error is logged and the operation or coroutine step that met
// it ends, the application running on. The scripts read outside input (web
// replies, preferences) without catching what a malformed value raises, so a
// fatal setting would let any reply end the player.
std::atomic<bool> s_ScriptExceptionsFatal{false};

// The argument as an object for a converting call: scalars boxed as their
// primitive class, structs boxed as the parameter's class, references as they are.
zembla::Object* BoxedArgument(const ScriptingArgumentList& list, int32_t index, ScriptingMethodPtr method)
{
    void* argument = list.arguments[index];
    switch (list.types[index])
    {
    case kScriptingArgumentBool:
        return zembla_value_box(zembla::ClassOf<bool>(), argument);
    case kScriptingArgumentInt:
    case kScriptingArgumentEnum:
        return zembla_value_box(zembla::ClassOf<int32_t>(), argument);
    case kScriptingArgumentFloat:
        return zembla_value_box(zembla::ClassOf<float>(), argument);
    case kScriptingArgumentInt64:
        return zembla_value_box(zembla::ClassOf<int64_t>(), argument);
    case kScriptingArgumentIntPtr:
        return zembla_value_box(zembla::ClassOf<void*>(), argument);
    case kScriptingArgumentStruct:
        return zembla_value_box(ScriptingTypeGetClass(ScriptingMethodGetParamType(method, index)), argument);
    default:
        return static_cast<zembla::Object*>(argument);
    }
}
} // namespace

// ---- ScriptingArgumentList ---------------------------------------------------

ScriptingStringPtr ScriptingArgumentList::AddString(const char* utf8)
{
    ScriptingStringPtr string = ScriptingStringNew(utf8);
    AddReference(string, kScriptingArgumentString);
    return string;
}

int32_t ScriptingArgumentList::ClampToParameterCount(ScriptingMethodPtr method)
{
    const int32_t parameterCount = ScriptingMethodGetParamCount(method);
    if (parameterCount < count)
        count = parameterCount;
    return parameterCount;
}

bool ScriptingArgumentList::MatchesParameterCount(ScriptingMethodPtr method) const
{
    return count == ScriptingMethodGetParamCount(method);
}

// ---- invocation --------------------------------------------------------------

ScriptingObjectPtr ScriptingInvokeMethod(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                         ScriptingArgumentList& arguments, ScriptingExceptionPtr* exception,
                                         int32_t flags)
{
    zembla::Object* thrown = nullptr;
    zembla::Object* result;
    if ((flags & kScriptingInvokeConvertArguments) == 0)
        result = zembla_runtime_invoke(method, ToManagedObject(target), arguments.arguments, &thrown);
    else
    {
        zembla::Object* boxed[ScriptingArgumentList::kMaxArguments];
        for (int32_t i = 0; i < arguments.count; ++i)
            boxed[i] = BoxedArgument(arguments, i, method);
        result =
            zembla_runtime_invoke_boxed(method, ToManagedObject(target), boxed, arguments.count, &thrown);
    }
    *exception = FromManagedObject(thrown);
    return FromManagedObject(result);
}

ScriptingObjectPtr ScriptingRuntimeInvoke(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                          void** arguments, ScriptingExceptionPtr* exception)
{
    zembla::Object* thrown = nullptr;
    zembla::Object* result = zembla_runtime_invoke(method, ToManagedObject(target), arguments, &thrown);
    *exception = FromManagedObject(thrown);
    return FromManagedObject(result);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::FinishInvoke(ScriptingObjectPtr result,
                                                           ScriptingExceptionPtr* exception)
{
    if (*exception == nullptr)
        return result;
    lastException = *exception;
    if (logException)
        LogScriptingException(*exception, contextInstanceID, "");
    if (GetScriptExceptionsFatal() && zembla_thread_is_main())
    {
        // The domain's handler reports the exception; the engine's handler
        // ends the process. Without a handler that does, end it here: the
        // invocation never returns to its caller.
        zembla_unhandled_exception(ToManagedObject(*exception));
        std::fflush(nullptr);
        std::_Exit(1);
    }
    return nullptr;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::Invoke(ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    if (method == nullptr)
        return nullptr;
    void* noArguments[1] = {nullptr};
    ScriptingObjectPtr result = ScriptingRuntimeInvoke(method, object, noArguments, exception);
    return FinishInvoke(result, exception);
}

bool ScriptingInvocationNoArgs::Check()
{
    return true;
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeIgnoringException()
{
    ScriptingExceptionPtr exception = nullptr;
    return Invoke(&exception);
}

ScriptingObjectPtr ScriptingInvocationNoArgs::InvokeIfArgumentsMatch()
{
    if (!Check())
        return nullptr;
    ScriptingExceptionPtr exception = nullptr;
    return Invoke(&exception);
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
    : ScriptingInvocationNoArgs(ScriptingClassGetMethod(klass, methodName, -1))
{
}

ScriptingInvocation::ScriptingInvocation(const char* assemblyName, const char* namespaze,
                                         const char* className, const char* methodName)
    : ScriptingInvocationNoArgs(LookupScriptingMethod(assemblyName, namespaze, className, methodName))
{
}

ScriptingObjectPtr ScriptingInvocation::InvokeConvertingArguments(ScriptingExceptionPtr* exception)
{
    ScriptingObjectPtr result =
        ScriptingInvokeMethod(method, object, m_Arguments, exception, kScriptingInvokeConvertArguments);
    return FinishInvoke(result, exception);
}

bool ScriptingInvocation::InvokeBool(ScriptingExceptionPtr* exception, bool convertArguments)
{
    if (!convertArguments && method != nullptr)
    {
        // Methods returning bool have an unboxed form: no box per call.
        zembla::Object* thrown = nullptr;
        bool value = false;
        if (zembla_runtime_invoke_bool(method, ToManagedObject(object), m_Arguments.arguments, &value,
                                       &thrown))
        {
            *exception = nullptr;
            if (thrown == nullptr) [[likely]]
                return value;
            *exception = FromManagedObject(thrown);
            FinishInvoke(nullptr, exception);
            return false;
        }
    }
    ScriptingObjectPtr result = Invoke(exception, convertArguments);
    if (*exception != nullptr || result == nullptr)
        return false;
    return *static_cast<const bool*>(ScriptingUnbox(result));
}

int32_t ScriptingInvocation::InvokeInt(ScriptingExceptionPtr* exception, bool convertArguments)
{
    ScriptingObjectPtr result = Invoke(exception, convertArguments);
    if (*exception != nullptr || result == nullptr)
        return 0;
    int32_t value;
    std::memcpy(&value, ScriptingUnbox(result), sizeof(value));
    return value;
}

ScriptingObjectPtr ScriptingInvocation::InvokeObject(ScriptingExceptionPtr* exception, bool convertArguments)
{
    return Invoke(exception, convertArguments);
}

bool ScriptingInvocation::Check()
{
    return ScriptingInvocationNoArgs::Check() && m_Arguments.MatchesParameterCount(method);
}

void ScriptingInvocation::AdjustArgumentsToMatchMethod()
{
    m_Arguments.ClampToParameterCount(method);
}

void CallScriptingMethodWithObject(ScriptingMethodHandle method, ::Object* native)
{
    ScriptingInvocation invocation(method);
    invocation.AddObject(ScriptingWrapperFor(native));
    invocation.InvokeIgnoringException();
}

void LogScriptingException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix)
{
    if (exception == nullptr)
        return;
    ScriptingExceptionInfo info;
    ExtractScriptingExceptionInfo(exception, info);
    if (prefix != nullptr && prefix[0] != '\0')
        info.message = EngineString(prefix) + info.message;
    DispatchLogMessage(info.message.c_str(), info.processedStackTrace.c_str(), info.stackTrace.c_str(),
                       info.errorNum, info.file.c_str(), info.line, kLogModeScriptException,
                       contextInstanceID);
}

void SetScriptExceptionsFatal(bool fatal)
{
    s_ScriptExceptionsFatal.store(fatal, std::memory_order_relaxed);
}

bool GetScriptExceptionsFatal()
{
    return s_ScriptExceptionsFatal.load(std::memory_order_relaxed);
}
