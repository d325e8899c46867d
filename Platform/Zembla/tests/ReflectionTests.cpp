/*
 * Drives the runtime's by-name invocation against the script class Listener and checks results,
 * raised classes and inner exceptions. Instance calls go the long way: InvokeMember looks up the
 * managed Type.InvokeMember and runs it on the target's type object, so arguments travel as an
 * array of boxed values. Static calls go straight through zembla_runtime_invoke_static with raw
 * pointers. Failures come back in the exception out-parameter and are not thrown through the test.
 */
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/Reflection.h"
#include "Platform/Zembla/tests/ScriptClasses.h"
#include "Platform/Zembla/tests/TestClasses.h"

#include <gtest/gtest.h>

using namespace zembla;
using zembla_test::Listener;

namespace
{
// Reaches instance methods of either visibility: the private Secret and the public Hear are both
// found with it, the static StaticSecret is not.
constexpr int32_t kInvokeNonPublicInstance = 308;

// Type.InvokeMember(name, flags, null, target, args, null, null, null) through the runtime.
Object* InvokeMember(Object* target, const char* name, Ref<Array<Ref<Object>>> arguments, Object** exception)
{
    Method* invokeMember = zembla_class_find_method(ClassOf<SystemType>(), "InvokeMember", 8, 0);
    Object* type = zembla_class_get_system_type(zembla_object_get_class(target));
    int32_t flags = kInvokeNonPublicInstance;
    // The order must match the eight parameters. A value type goes in as a pointer to its storage,
    // a reference as the object pointer itself.
    void* args[] = {zembla_string_new(name), &flags,  nullptr, target,
                    arguments.AsObject(),    nullptr, nullptr, nullptr};
    return zembla_runtime_invoke(invokeMember, type, args, exception);
}

// Elements are boxed as int32_t, so a parameter of another width, such as the int64_t b of Secret,
// makes the callee convert.
Ref<Array<Ref<Object>>> BoxedInts(std::initializer_list<int32_t> values)
{
    Ref<Array<Ref<Object>>> array = Array<Ref<Object>>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (int32_t value : values)
        (*array)[i++] = zembla_value_box(ClassOf<int32_t>(), &value);
    return array;
}
} // namespace

TEST(Reflection, InvokeMemberCallsNonPublicInstanceMethodsWithWidenedArguments)
{
    Ref<Listener> listener = New<Listener>();
    // Secret adds this field to its arguments: 2 + 3 + 100 = 105, which also proves that the call
    // reached this very object.
    listener->heard = 100;
    Object* exception = nullptr;
    Object* result = InvokeMember(listener.Get(), "Secret", BoxedInts({2, 3}), &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(zembla_object_unbox(result)), 105);

    listener->heard = 0;
    EXPECT_EQ(InvokeMember(listener.Get(), "Hear", nullptr, &exception), nullptr);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(listener->heard, 1) << "no arguments: the parameterless method";
}

TEST(Reflection, InvokeMemberFailuresRaiseReflectionExceptions)
{
    struct Case
    {
        const char* name;
        // The lists stay valid because cases is an aggregate; with a constructor on Case their
        // backing arrays would die after the initialization.
        std::initializer_list<int32_t> arguments;
        Class* exceptionClass;
    };
    const Case cases[] = {
        {"StaticSecret", {1}, ClassOf<MissingMethodException>()}, // static: not found with instance flags
        {"Secret", {1}, ClassOf<MissingMethodException>()},       // wrong argument count
        {"Nothing", {}, ClassOf<MissingMethodException>()},
        {"Explode", {}, ClassOf<TargetInvocationException>()},
    };
    Ref<Listener> listener = New<Listener>();
    for (const Case& c : cases)
    {
        Object* exception = nullptr;
        InvokeMember(listener.Get(), c.name, c.arguments.size() ? BoxedInts(c.arguments) : nullptr,
                     &exception);
        ASSERT_NE(exception, nullptr) << c.name;
        EXPECT_EQ(zembla_object_get_class(exception), c.exceptionClass) << c.name;
    }
    Object* exception = nullptr;
    InvokeMember(listener.Get(), "Explode", nullptr, &exception);
    // The cast relies on the loop above having shown that Explode yields a
    // TargetInvocationException; the method's own exception sits inside it.
    Exception* inner = static_cast<Exception*>(exception)->_innerException.Get();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->get_Message()->ToUtf8(), "exploded");
}

TEST(Reflection, StaticInvocationByClassAndName)
{
    int32_t value = 21;
    void* args[] = {&value};
    Object* exception = nullptr;
    Object* result = zembla_runtime_invoke_static(ClassOf<Listener>(), "StaticSecret", args, 1, &exception);
    EXPECT_EQ(*static_cast<int32_t*>(zembla_object_unbox(result)), 42);
    zembla_runtime_invoke_static(ClassOf<Listener>(), "Hear", nullptr, 0, &exception);
    EXPECT_EQ(zembla_object_get_class(exception), ClassOf<MissingMethodException>())
        << "instance methods are not static";
}
