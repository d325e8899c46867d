/*
 * Implements the script-like classes that tests call through the runtime, and describes them to
 * it. Method bodies either fail in a known way or record what happened, in their own fields or in
 * the shared TestState. Each ZemblaDescribe overload gives the class its managed name, fields and
 * methods, and ZEMBLA_REGISTER follows it. The names passed there as strings are the ones
 * reflection looks up, so renaming one breaks tests that no compiler checks.
 */
#include "Platform/Zembla/tests/ScriptClasses.h"

#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/AppDomain.h"

namespace zembla_test
{
using namespace zembla;

// One instance for the whole process, created on first use. Nothing here resets it, so counts
// carry over from one test to the next.
ScriptTestState& TestState()
{
    static ScriptTestState state;
    return state;
}

// The depth grows by one per level and ends up in the message: Outer(1) calls Middle(2), which
// calls Deep(3), and that raises "failed at depth 3".
void Thrower::Outer(int32_t depth)
{
    ZEMBLA_FRAME(Thrower, Outer);
    Middle(depth + 1);
}

void Thrower::Middle(int32_t depth)
{
    ZEMBLA_FRAME(Thrower, Middle);
    Deep(depth + 1);
}

// Deep is absent from the method list in ZemblaDescribe, unlike Outer and Middle, so it is reached
// by the direct C++ call.
void Thrower::Deep(int32_t depth)
{
    ZEMBLA_FRAME(Thrower, Deep);
    RaiseArgumentException(("failed at depth " + std::to_string(depth)).c_str());
}

int32_t Thrower::ReadThroughNull(Ref<Thrower> nobody)
{
    ZEMBLA_FRAME(Thrower, ReadThroughNull);
    return nobody->value;
}

void Thrower::CallFailingBinding(int32_t code)
{
    // The slot is static, so it persists between calls, and constinit makes the compiler reject it
    // if it would need initialization at run time.
    static constinit BindingSlot<void (*)(int32_t)> s_Binding{
        "AppScripts.Thrower::Native_Fail(System.Int32)"};
    s_Binding(code);
}

void Thrower::CallMissingBinding()
{
    static constinit BindingSlot<void (*)()> s_Binding{"AppScripts.Thrower::Native_Missing()"};
    s_Binding();
}

void Finalizable::Finalize()
{
    ++TestState().finalized;
    // Overwritten by every finalization: it tells about the latest one, while the counter covers
    // them all.
    TestState().finalizedOnMainThread = zembla_thread_is_main();
}

void Listener::Hear()
{
    ++heard;
    // Ids are joined without a separator: listeners 1 and 2 heard in that order add "12".
    TestState().order += std::to_string(id);
}

void Listener::HearStatic()
{
    ++TestState().staticHeard;
}

void Listener::HearException(Ref<Object>, Ref<UnhandledExceptionEventArgs> args)
{
    ++heard;
    log = static_cast<Exception*>(args->get_ExceptionObject().Get())->get_Message();
}

void Listener::ThrowOnException(Ref<Object>, Ref<UnhandledExceptionEventArgs>)
{
    RaiseInvalidOperationException("handler failed");
}

int32_t Listener::Secret(int32_t a, int64_t b)
{
    // b is narrowed before the sum. Its 64-bit type is there in the signature, so a caller passing
    // boxed 32-bit values depends on widening.
    return a + static_cast<int32_t>(b) + heard;
}

int32_t Listener::StaticSecret(int32_t a)
{
    return a * 2;
}

void Listener::Explode()
{
    RaiseArgumentException("exploded");
}

Ref<IEnumerator> Routines::CountWithLocals(int32_t start)
{
    // Both locals must survive each suspension, since later steps still use them. A start of 5
    // yields "step 5", "step 6" and "step 7".
    Ref<String> prefix = String::FromUtf8("step ");
    Ref<Array<Ref<String>>> kept = Array<Ref<String>>::New(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        (*kept)[i] = String::Concat(prefix, String::FromUtf8(std::to_string(start + i)));
        co_yield (*kept)[i];
    }
}

Ref<IEnumerator> Routines::FailAfterOneStep()
{
    co_yield nullptr;
    // Runs on the resumption after the first yield, so the failure surfaces in the second step.
    RaiseArgumentException("coroutine failed");
}

Ref<IEnumerator> Routines::Guarded()
{
    struct Guard
    {
        // Runs when the body finishes, and also when the coroutine frame is destroyed while
        // suspended at a yield, so an abandoned routine is counted too.
        ~Guard() { ++TestState().guardsDestroyed; }
    } guard;
    co_yield nullptr;
    co_yield nullptr;
}

void ZemblaDescribe(ClassBuilder<Thrower>& c)
{
    c.Name("AppScripts", "Thrower").Image("AppScripts").Flags(kTypeAttrPublic);
    ZEMBLA_FIELD(c, Thrower, value, kFieldAttrPublic);
    c.Method<&Thrower::Outer>("Outer", kMethodAttrPublic);
    c.Method<&Thrower::Middle>("Middle", kMethodAttrPrivate);
    c.Method<&Thrower::ReadThroughNull>("ReadThroughNull", kMethodAttrPublic);
    c.Method<&Thrower::CallFailingBinding>("CallFailingBinding", kMethodAttrPublic);
    c.Method<&Thrower::CallMissingBinding>("CallMissingBinding", kMethodAttrPublic);
}
ZEMBLA_REGISTER(Thrower);

void ZemblaDescribe(ClassBuilder<Finalizable>& c)
{
    c.Name("AppScripts", "Finalizable").Image("AppScripts").Flags(kTypeAttrPublic);
    ZEMBLA_FIELD(c, Finalizable, tag, kFieldAttrPublic);
}
ZEMBLA_REGISTER(Finalizable);

Ref<Tracked> Tracked::s_Chain;

void ZemblaDescribe(ClassBuilder<Tracked>& c)
{
    c.Name("AppScripts", "Tracked").Image("AppScripts").Flags(kTypeAttrPublic);
    ZEMBLA_FIELD(c, Tracked, next, kFieldAttrPublic);
    ZEMBLA_FIELD(c, Tracked, id, kFieldAttrPublic);
    // A static is handed over by address, having no instance to be found in.
    c.StaticField("s_Chain", &Tracked::s_Chain, kFieldAttrPublic);
}
ZEMBLA_REGISTER(Tracked);

void ZemblaDescribe(ClassBuilder<Listener>& c)
{
    c.Name("AppScripts", "Listener").Image("AppScripts").Flags(kTypeAttrPublic);
    ZEMBLA_FIELD(c, Listener, log, kFieldAttrPublic);
    ZEMBLA_FIELD(c, Listener, heard, kFieldAttrPublic);
    ZEMBLA_FIELD(c, Listener, id, kFieldAttrPublic);
    c.Method<&Listener::Hear>("Hear", kMethodAttrPublic);
    c.Method<&Listener::HearStatic>("HearStatic", kMethodAttrPublic);
    c.Method<&Listener::HearException>("HearException", kMethodAttrPublic);
    c.Method<&Listener::ThrowOnException>("ThrowOnException", kMethodAttrPublic);
    c.Method<&Listener::Secret>("Secret", kMethodAttrPrivate);
    // No flag marks this as static; only the type of the function pointer differs from that of a
    // member such as Secret.
    c.Method<&Listener::StaticSecret>("StaticSecret", kMethodAttrPrivate);
    c.Method<&Listener::Explode>("Explode", kMethodAttrPrivate);
}
ZEMBLA_REGISTER(Listener);

void ZemblaDescribe(ClassBuilder<Routines>& c)
{
    c.Name("AppScripts", "Routines").Image("AppScripts").Flags(kTypeAttrPublic);
    c.Method<&Routines::CountWithLocals>("CountWithLocals", kMethodAttrPublic);
    c.Method<&Routines::FailAfterOneStep>("FailAfterOneStep", kMethodAttrPublic);
    c.Method<&Routines::Guarded>("Guarded", kMethodAttrPublic);
}
ZEMBLA_REGISTER(Routines);
} // namespace zembla_test
