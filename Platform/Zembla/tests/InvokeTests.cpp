/*
 * Calls methods of Circle and Shape through zembla_runtime_invoke and its boxed variant, and
 * checks how arguments go in and how results and exceptions come out. Arguments travel as an array
 * of pointers: the address of a value, the object itself for a reference, the address of the slot
 * for a by-ref parameter. Value results come back boxed, and exceptions come back through the last
 * parameter or, when that is null, as a C++ ManagedThrow. The closing tests create exceptions by
 * class name and raise one into a C++ catch.
 */
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/tests/TestClasses.h"

#include <gtest/gtest.h>

using namespace zembla;
using zembla_test::Circle;
using zembla_test::Vector3;

namespace
{
// Flags of 0 leave the search unfiltered; count picks the overload by its number of parameters.
Method* CircleMethod(const char* name, int32_t count)
{
    return zembla_class_find_method(ClassOf<Circle>(), name, count, 0);
}

// The argument must be a non-null Exception, as the cast checks nothing.
std::string MessageOf(Object* exception)
{
    return static_cast<Exception*>(exception)->get_Message()->ToUtf8();
}
} // namespace

TEST(Invoke, ValueArgumentsByAddressAndBoxedResults)
{
    int32_t a = 40, b = 2;
    void* args[] = {&a, &b};
    Object* exception = nullptr;
    Object* result = zembla_runtime_invoke(CircleMethod("Add", 2), nullptr, args, &exception);
    EXPECT_EQ(exception, nullptr);
    ASSERT_NE(result, nullptr);
    // The result is an object of class Int32, so the number has to be read from inside the box: 40
    // + 2 = 42.
    EXPECT_EQ(zembla_object_get_class(result), ClassOf<int32_t>());
    EXPECT_EQ(*static_cast<int32_t*>(zembla_object_unbox(result)), 42);

    Vector3 v{1, 2, 3};
    void* vectorArgs[] = {&v};
    // Structs follow the same rule as numbers: passed by address, returned boxed. The z of 3 comes
    // back as 6.
    Object* doubled = zembla_runtime_invoke(CircleMethod("Double", 1), nullptr, vectorArgs, &exception);
    EXPECT_EQ(static_cast<Vector3*>(zembla_object_unbox(doubled))->z, 6.0f);
}

TEST(Invoke, InstanceMethodsDispatchVirtually)
{
    Ref<Circle> circle = New<Circle>();
    float factor = 2.0f;
    void* args[] = {&factor};
    Object* exception = nullptr;
    Object* scaled = zembla_runtime_invoke(CircleMethod("Scale", 1), circle.Get(), args, &exception);
    EXPECT_EQ(*static_cast<float*>(zembla_object_unbox(scaled)), 2.0f);
    // Flag 8 keeps the search inside Shape, so this is the base method and not Circle's. The
    // invocation must still run the override that belongs to the target's class.
    Method* baseArea = zembla_class_find_method(ClassOf<zembla_test::Shape>(), "Area", 0, 8);
    Object* area = zembla_runtime_invoke(baseArea, circle.Get(), nullptr, &exception);
    EXPECT_EQ(*static_cast<float*>(zembla_object_unbox(area)), 12.0f);
    // An interface method as the starting point: the runtime has to map it to Circle's
    // implementation. Dispose returns nothing, so the result is null even on success and the
    // exception tells the two apart.
    Method* dispose = zembla_class_find_method(ClassOf<IDisposable>(), "Dispose", 0, 0);
    EXPECT_EQ(zembla_runtime_invoke(dispose, circle.Get(), nullptr, &exception), nullptr);
    EXPECT_EQ(exception, nullptr);
    EXPECT_TRUE(circle->disposed);
}

TEST(Invoke, ReferencesAsObjectsAndByRefSlots)
{
    Object* exception = nullptr;
    String* name = zembla_string_new("you");
    // The string is passed directly; taking its address, as for a value, would hand over the wrong
    // pointer.
    void* greetArgs[] = {name};
    Object* greeting = zembla_runtime_invoke(CircleMethod("Greet", 1), nullptr, greetArgs, &exception);
    EXPECT_EQ(static_cast<String*>(greeting)->ToUtf8(), "hello you");

    Ref<String> first;
    int32_t length = 0;
    String* text = zembla_string_new("abc");
    // One array mixes the conventions: text is a reference, while first and length are by-ref
    // slots that the method writes to.
    void* splitArgs[] = {text, &first, &length};
    zembla_runtime_invoke(CircleMethod("Split", 3), nullptr, splitArgs, &exception);
    // Compares identity, not text: the slot must hold the very object that was passed in.
    EXPECT_EQ(first.AsObject(), text);
    EXPECT_EQ(length, 3);
}

TEST(Invoke, ThrownExceptionsComeBackThroughTheOutParameter)
{
    struct Case
    {
        Method* method;
        Object* target;
        void** args;
        // Null means that the call is expected to succeed.
        Class* exceptionClass;
    };
    String* message = zembla_string_new("broken");
    void* failArgs[] = {message};
    void* wrongArgs[] = {zembla_string_new("not a circle")};
    // In order: the method itself throws, an instance method gets no target, the target has the
    // wrong class, a valid string goes to Greet and succeeds, and a Shape is given to a method of
    // Circle. The last case passes no arguments to a method with two parameters, so the target
    // must be checked before the arguments are read.
    const Case cases[] = {
        {CircleMethod("Fail", 1), nullptr, failArgs, ClassOf<ArgumentException>()},
        {CircleMethod("Area", 0), nullptr, nullptr, ClassOf<NullReferenceException>()},
        {CircleMethod("Area", 0), zembla_string_new("x"), nullptr, ClassOf<InvalidCastException>()},
        {CircleMethod("Greet", 1), nullptr, wrongArgs, nullptr},
        {zembla_class_find_method(ClassOf<Circle>(), "Describe", 2, 0), New<zembla_test::Shape>().Get(),
         nullptr, ClassOf<InvalidCastException>()},
    };
    for (const Case& c : cases)
    {
        // A fresh null for each case, so that an exception from one case is not taken for the
        // result of the next.
        Object* exception = nullptr;
        Object* result = zembla_runtime_invoke(c.method, c.target, c.args, &exception);
        if (c.exceptionClass == nullptr)
        {
            EXPECT_EQ(exception, nullptr);
            continue;
        }
        EXPECT_EQ(result, nullptr);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(zembla_object_get_class(exception), c.exceptionClass);
    }
    Object* exception = nullptr;
    zembla_runtime_invoke(CircleMethod("Fail", 1), nullptr, failArgs, &exception);
    EXPECT_EQ(MessageOf(exception), "broken");
    // Without an out parameter there is nowhere to store the exception, so it leaves the call as a
    // C++ throw.
    EXPECT_THROW(zembla_runtime_invoke(CircleMethod("Fail", 1), nullptr, failArgs, nullptr), ManagedThrow);
}

TEST(Invoke, BoxedArgumentsAreUnboxedAndCounted)
{
    int32_t a = 5, b = 6;
    Object* args[] = {zembla_value_box(ClassOf<int32_t>(), &a), zembla_value_box(ClassOf<int32_t>(), &b)};
    Object* exception = nullptr;
    Object* sum = zembla_runtime_invoke_boxed(CircleMethod("Add", 2), nullptr, args, 2, &exception);
    EXPECT_EQ(*static_cast<int32_t*>(zembla_object_unbox(sum)), 11);
    // One argument is announced for a method with two parameters. The count is checked against the
    // signature and gives an ArgumentException.
    zembla_runtime_invoke_boxed(CircleMethod("Add", 2), nullptr, args, 1, &exception);
    EXPECT_EQ(zembla_object_get_class(exception), ClassOf<ArgumentException>());
    const float wrong = 1.0f;
    // A boxed float is not converted for an Int32 parameter: the class in the box has to fit.
    Object* mismatched[] = {args[0], zembla_value_box(ClassOf<float>(), &wrong)};
    zembla_runtime_invoke_boxed(CircleMethod("Add", 2), nullptr, mismatched, 2, &exception);
    EXPECT_EQ(zembla_object_get_class(exception), ClassOf<ArgumentException>());
}

TEST(Exceptions, CreatedByNameWithDefaultConstructorAndMessage)
{
    struct Case
    {
        const char* namespaze;
        const char* name;
        const char* message;
        int32_t hresult;
    };
    // The codes have their top bit set, so they do not fit a positive int32_t and are cast to the
    // negative value with the same bits. An empty message and a null one are separate cases: the
    // null one leaves _message unset.
    const Case cases[] = {
        {"System", "NullReferenceException", "", static_cast<int32_t>(0x80004003)},
        {"System", "ArgumentException", "bad key", static_cast<int32_t>(0x80070057)},
        {"System", "IndexOutOfRangeException", "GetKey", static_cast<int32_t>(0x80131508)},
        {"System.Security", "SecurityException", "no", static_cast<int32_t>(0x8013150A)},
        {"System", "InvalidCastException", nullptr, static_cast<int32_t>(0x80004002)},
    };
    for (const Case& c : cases)
    {
        Exception* exception =
            zembla_exception_from_name_msg(zembla_get_corlib(), c.namespaze, c.name, c.message);
        ASSERT_NE(exception, nullptr) << c.name;
        EXPECT_EQ(zembla_class_get_name(zembla_object_get_class(exception)), std::string(c.name));
        EXPECT_EQ(exception->_HResult, c.hresult) << c.name;
        if (c.message != nullptr)
        {
            EXPECT_EQ(exception->get_Message()->ToUtf8(), c.message);
        }
        else
        {
            EXPECT_TRUE(exception->_message.IsNull());
        }
    }
    // String exists but is no exception class, and Missing does not exist at all. Both give null
    // rather than some default exception.
    EXPECT_EQ(zembla_exception_from_name_msg(zembla_get_corlib(), "System", "String", "x"), nullptr);
    EXPECT_EQ(zembla_exception_from_name_msg(zembla_get_corlib(), "System", "Missing", "x"), nullptr);
}

TEST(Exceptions, RaisedExceptionReachesTheCatchAlive)
{
    Exception* exception =
        zembla_exception_from_name_msg(zembla_get_corlib(), "System", "ArgumentException", "kept");
    try
    {
        zembla_raise_exception(exception);
    }
    catch (const ManagedThrow& thrown)
    {
        // A full collection while the exception is being handled: both the object and its message
        // must outlive it.
        zembla_gc_collect();
        EXPECT_EQ(thrown.GetException(), exception);
        EXPECT_EQ(thrown.GetException()->get_Message()->ToUtf8(), "kept");
    }
}
