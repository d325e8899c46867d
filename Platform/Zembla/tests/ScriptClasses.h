#pragma once

// Script-like managed classes for the invocation, exception, thread,
// finalizer, delegate and coroutine tests ("AppScripts").

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/Iterator.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "Platform/Zembla/corlib/AppDomain.h"
#include "Platform/Zembla/corlib/Delegate.h"

#include <string>

namespace zembla_test
{
using zembla::Ref;
using zembla::String;

// Methods that call each other and fail at the bottom.
class Thrower final : public zembla::Object
{
    ZEMBLA_CLASS(Thrower, zembla::Object)
public:
    static void Outer(int32_t depth);
    static void Middle(int32_t depth);
    static void Deep(int32_t depth);
    // Reads a field through a null reference.
    static int32_t ReadThroughNull(Ref<Thrower> nobody);
    // Calls the binding "AppScripts.Thrower::Native_Fail(System.Int32)".
    static void CallFailingBinding(int32_t code);
    // Calls a binding nobody registered.
    static void CallMissingBinding();

    int32_t value;
};

// Counts its finalizations and the thread they ran on.
class Finalizable final : public zembla::Object
{
    ZEMBLA_CLASS(Finalizable, zembla::Object)
public:
    void Finalize();
    int32_t tag;
};

// The filter class of the liveness walk tests, and a node that holds others.
class Tracked final : public zembla::Object
{
    ZEMBLA_CLASS(Tracked, zembla::Object)
public:
    Ref<zembla::Object> next;
    int32_t id;
    static Ref<Tracked> s_Chain; // a managed static
};

// Delegate targets.
class Listener final : public zembla::Object
{
    ZEMBLA_CLASS(Listener, zembla::Object)
public:
    void Hear();
    static void HearStatic();
    void HearException(Ref<zembla::Object> sender, Ref<zembla::UnhandledExceptionEventArgs> args);
    void ThrowOnException(Ref<zembla::Object> sender, Ref<zembla::UnhandledExceptionEventArgs> args);
    // Reached only through reflection.
    int32_t Secret(int32_t a, int64_t b);
    static int32_t StaticSecret(int32_t a);
    void Explode();

    Ref<String> log;
    int32_t heard;
    int32_t id;
};

// Coroutines.
class Routines final : public zembla::Object
{
    ZEMBLA_CLASS(Routines, zembla::Object)
public:
    // Yields three times, each time a string built from locals that are kept
    // in the coroutine frame only.
    static Ref<zembla::IEnumerator> CountWithLocals(int32_t start);
    // Yields once, then throws.
    static Ref<zembla::IEnumerator> FailAfterOneStep();
    // Holds a native guard across its two yields.
    static Ref<zembla::IEnumerator> Guarded();
};

// Filled by the tests' binding and finalizer callbacks.
struct ScriptTestState
{
    int32_t finalized = 0;
    bool finalizedOnMainThread = false;
    int32_t guardsDestroyed = 0;
    int32_t staticHeard = 0;
    std::string order; // ids of the listeners in the order they heard
};
ScriptTestState& TestState();
} // namespace zembla_test
