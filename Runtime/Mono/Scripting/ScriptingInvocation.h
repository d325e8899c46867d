#pragma once

// Prepared calls from native code into managed methods.
//
// An invocation is a plain value built on the caller's stack: set the method
// (or look it up by name), the target object for an instance method, the
// context instance ID named in exception reports and whether the invocation
// logs a caught exception itself; then invoke it once or several times. It
// owns nothing and allocates nothing on the native heap; the managed
// references it holds stay alive because the collector scans native stacks.
//
// A managed exception thrown by the method is stored in lastException and,
// when logException is set, logged. With the process-wide fatal setting on
// (the player's setting) an exception on the main thread then ends the
// process; with it off the exception comes back to the caller with a null
// result.
//
// Threading: the thread that builds an invocation runs it, and must be
// attached to the managed runtime.

#include <cstdint>
#include <cstring>

#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

class Object;

// Type codes of the arguments of a ScriptingArgumentList.
enum ScriptingArgumentType : int32_t
{
    kScriptingArgumentBool = 0,
    kScriptingArgumentInt = 1,
    kScriptingArgumentFloat = 2,
    kScriptingArgumentString = 3,
    kScriptingArgumentObject = 4,
    kScriptingArgumentStruct = 5,
    kScriptingArgumentArray = 6,
    kScriptingArgumentEnum = 7,
    kScriptingArgumentInt64 = 8,
    kScriptingArgumentIntPtr = 9,
};

// Up to ten arguments in place. A scalar lives in its value slot and its
// argument points at the slot; a string, object or array is the managed
// reference itself; a struct is the address of its data, which must stay
// valid until the call ends. The adders do not check the count: a caller
// never adds an eleventh argument.
class alignas(16) ScriptingArgumentList
{
public:
    static constexpr int kMaxArguments = 10;

    // The whole block cleared: every slot, pointer and type code zero, count 0.
    ScriptingArgumentList() : values{}, arguments{}, types{}, count(0) {}
    ScriptingArgumentList(const ScriptingArgumentList&) = delete;
    ScriptingArgumentList& operator=(const ScriptingArgumentList&) = delete;

    // The scalar adders are defined here so that a call site building its
    // arguments in one place stores each slot once: the cleared slots it
    // overwrites before the call are not written twice.
    void AddBool(bool value) { AddScalar(value ? 1u : 0u, kScriptingArgumentBool); }
    void AddInt(int32_t value) { AddScalar(ScalarBits(value), kScriptingArgumentInt); }
    void AddFloat(float value) { AddScalar(ScalarBits(value), kScriptingArgumentFloat); }
    void AddInt64(int64_t value) { AddScalar(ScalarBits(value), kScriptingArgumentInt64); }
    void AddIntPtr(void* value) { AddScalar(ScalarBits(value), kScriptingArgumentIntPtr); }
    void AddEnum(int32_t value) { AddScalar(ScalarBits(value), kScriptingArgumentEnum); }
    // Makes a managed string of the UTF-8 text, adds it and returns it.
    ScriptingStringPtr AddString(const char* utf8);
    void AddObject(ScriptingObjectPtr object) { AddReference(object, kScriptingArgumentObject); }
    void AddStruct(void* data) { AddReference(data, kScriptingArgumentStruct); }
    void AddArray(ScriptingArrayPtr array) { AddReference(array, kScriptingArgumentArray); }

    int32_t GetCount() const { return count; }
    // Lowers the count to the method's parameter count when more were added; returns the parameter count.
    int32_t ClampToParameterCount(ScriptingMethodPtr method);
    bool MatchesParameterCount(ScriptingMethodPtr method) const;

    uint64_t values[kMaxArguments];
    void* arguments[kMaxArguments];
    int32_t types[kMaxArguments];
    int32_t count;

private:
    template <class T> static uint64_t ScalarBits(T value)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(value));
        return bits;
    }
    void AddScalar(uint64_t bits, int32_t type)
    {
        values[count] = bits;
        arguments[count] = &values[count];
        types[count] = type;
        ++count;
    }
    void AddReference(void* reference, int32_t type)
    {
        arguments[count] = reference;
        types[count] = type;
        ++count;
    }
};

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() = default;
    explicit ScriptingInvocationNoArgs(ScriptingMethodHandle methodHandle) : method(methodHandle) {}
    virtual ~ScriptingInvocationNoArgs() = default;

    // Calls the method without arguments. An empty method does nothing and gives null.
    virtual ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception);
    // True when the call can be made as built.
    virtual bool Check();

    // Invoke, dropping the exception afterwards.
    ScriptingObjectPtr InvokeIgnoringException();
    // Check, then Invoke when it passed; null otherwise.
    ScriptingObjectPtr InvokeIfArgumentsMatch();

    ScriptingMethodHandle method = nullptr;
    ScriptingObjectPtr object = nullptr;
    int32_t contextInstanceID = 0;
    bool logException = true;
    ScriptingExceptionPtr lastException = nullptr;

protected:
    // What follows a call: stores and reports a thrown exception.
    ScriptingObjectPtr FinishInvoke(ScriptingObjectPtr result, ScriptingExceptionPtr* exception);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(ScriptingMethodHandle methodHandle) : ScriptingInvocationNoArgs(methodHandle)
    {
    }
    // The class's method of that name with any parameter count, base classes included.
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);
    // Looked up silently (LookupScriptingMethod): empty when absent.
    ScriptingInvocation(const char* assemblyName, const char* namespaze, const char* className,
                        const char* methodName);

    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception) override;
    // With convertArguments the runtime converts each argument to its parameter type.
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception, bool convertArguments);
    // The boxed result as a bool (false after an exception).
    bool InvokeBool(ScriptingExceptionPtr* exception, bool convertArguments = false);
    // The boxed result as a 32-bit integer (0 after an exception).
    int32_t InvokeInt(ScriptingExceptionPtr* exception, bool convertArguments = false);
    ScriptingObjectPtr InvokeObject(ScriptingExceptionPtr* exception, bool convertArguments = false);
    // False when the argument count differs from the method's parameter count.
    bool Check() override;
    // Drops the arguments the method does not take.
    void AdjustArgumentsToMatchMethod();

    ScriptingArgumentList& Arguments() { return m_Arguments; }
    const ScriptingArgumentList& Arguments() const { return m_Arguments; }

    // Short forms of the argument list's adders.
    void AddBool(bool value) { m_Arguments.AddBool(value); }
    void AddInt(int32_t value) { m_Arguments.AddInt(value); }
    void AddFloat(float value) { m_Arguments.AddFloat(value); }
    void AddInt64(int64_t value) { m_Arguments.AddInt64(value); }
    void AddIntPtr(void* value) { m_Arguments.AddIntPtr(value); }
    void AddEnum(int32_t value) { m_Arguments.AddEnum(value); }
    ScriptingStringPtr AddString(const char* utf8) { return m_Arguments.AddString(utf8); }
    void AddObject(ScriptingObjectPtr object) { m_Arguments.AddObject(object); }
    void AddStruct(void* data) { m_Arguments.AddStruct(data); }
    void AddArray(ScriptingArrayPtr array) { m_Arguments.AddArray(array); }

private:
    // The call with each argument converted to its parameter type.
    ScriptingObjectPtr InvokeConvertingArguments(ScriptingExceptionPtr* exception);

    ScriptingArgumentList m_Arguments;
};

// The runtime's call (Platform/Zembla/Zembla.h), named here so that the plain
// call is made in place: the invocation adds no call of its own.
zembla::Object* zembla_runtime_invoke(zembla::Method* method, zembla::Object* target, void** args,
                                      zembla::Object** exception);

inline ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exception)
{
    return Invoke(exception, false);
}

inline ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exception, bool convertArguments)
{
    *exception = nullptr;
    if (method == nullptr)
        return nullptr;
    if (convertArguments)
        return InvokeConvertingArguments(exception);
    zembla::Object* thrown = nullptr;
    zembla::Object* result =
        zembla_runtime_invoke(method, ToManagedObject(object), m_Arguments.arguments, &thrown);
    if (thrown == nullptr) [[likely]]
        return FromManagedObject(result);
    *exception = FromManagedObject(thrown);
    return FinishInvoke(nullptr, exception);
}

// Calls a static method with the managed wrapper of a native object (null
// for none) as its only argument; a thrown exception is logged.
void CallScriptingMethodWithObject(ScriptingMethodHandle method, ::Object* native);

// Logs a managed exception as one message: the prefix directly followed by
// the exception's message, with its stack traces, mode 0x20104 and the
// context instance ID.
void LogScriptingException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* prefix);

// Whether a script exception caught by an invocation ends the process (on
// the main thread). Off in the player: the exception is logged and handed
// back to the caller, which ends the script's step; a test switches it on
// for the fatal path.
void SetScriptExceptionsFatal(bool fatal);
bool GetScriptExceptionsFatal();
