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
class ScriptingArgumentList
{
public:
    static constexpr int kMaxArguments = 10;

    ScriptingArgumentList();
    ScriptingArgumentList(const ScriptingArgumentList&) = delete;
    ScriptingArgumentList& operator=(const ScriptingArgumentList&) = delete;

    void AddBool(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    void AddInt64(int64_t value);
    void AddIntPtr(void* value);
    void AddEnum(int32_t value);
    // Makes a managed string of the UTF-8 text, adds it and returns it.
    ScriptingStringPtr AddString(const char* utf8);
    void AddObject(ScriptingObjectPtr object);
    void AddStruct(void* data);
    void AddArray(ScriptingArrayPtr array);

    int32_t GetCount() const { return count; }
    // Lowers the count to the method's parameter count when more were added; returns the parameter count.
    int32_t ClampToParameterCount(ScriptingMethodPtr method);
    bool MatchesParameterCount(ScriptingMethodPtr method) const;

    uint64_t values[kMaxArguments];
    void* arguments[kMaxArguments];
    int32_t types[kMaxArguments];
    int32_t count;

private:
    void AddScalar(uint64_t bits, int32_t type);
    void AddReference(void* reference, int32_t type);
};

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs();
    explicit ScriptingInvocationNoArgs(ScriptingMethodHandle method);
    virtual ~ScriptingInvocationNoArgs() = default;

    // Calls the method without arguments. An empty method does nothing and gives null.
    virtual ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception);
    // True when the call can be made as built.
    virtual bool Check();

    // Invoke, dropping the exception afterwards.
    ScriptingObjectPtr InvokeIgnoringException();
    // Check, then Invoke when it passed; null otherwise.
    ScriptingObjectPtr InvokeIfArgumentsMatch();

    ScriptingMethodHandle method;
    ScriptingObjectPtr object;
    int32_t contextInstanceID;
    bool logException;
    ScriptingExceptionPtr lastException;

protected:
    // What follows a call: stores and reports a thrown exception.
    ScriptingObjectPtr FinishInvoke(ScriptingObjectPtr result, ScriptingExceptionPtr* exception);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation();
    explicit ScriptingInvocation(ScriptingMethodHandle method);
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
    ScriptingArgumentList m_Arguments;
};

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
