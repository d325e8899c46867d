/*
 * Checks how the runtime resolves types, generic instances, methods and constructors, how it ties
 * a method to a delegate, and how pattern replacement treats its matches. Classes and methods are
 * compared by pointer, so a match means the very same runtime object, not an equal name. Lookups
 * that miss are expected to give nullptr, while calls that raise go through one local helper that
 * turns the managed exception into its class name. The table-driven tests print the name or
 * pattern of a row, which tells a failing row from the others.
 */
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/corlib/Delegate.h"
#include "Platform/Zembla/corlib/List.h"
#include "Platform/Zembla/corlib/Reflection.h"
#include "Platform/Zembla/corlib/Regex.h"
#include "Platform/Zembla/tests/ScriptClasses.h"
#include "Platform/Zembla/tests/TestClasses.h"

#include <gtest/gtest.h>

using namespace zembla;
using zembla_test::Circle;
using zembla_test::Listener;
using zembla_test::Shape;

namespace
{
// Gives an empty string when the body returns normally, so a comparison with a class name fails
// both for a missing exception and for one of another class. Other C++ exceptions pass through to
// the test framework.
std::string Raised(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const ManagedThrow& thrown)
    {
        return ClassFullName(thrown.GetException()->GetManagedClass());
    }
    return std::string();
}
} // namespace

TEST(TypeLookup, FindsTypesByAssemblyQualifiedNameAndTheCoreLibraryWithoutOne)
{
    struct Case
    {
        const char* name;
        Class* expected;
    };
    // Spaces around the type name and the fields after the assembly name do not hinder a match. A
    // script class named without its assembly is a miss, whereas System.String needs none.
    const Case cases[] = {
        {"AppScripts.Circle, AppScripts", ClassOf<Circle>()},
        {" AppScripts.Circle , AppScripts, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null",
         ClassOf<Circle>()},
        {"System.String", ClassOf<String>()},
        {"AppScripts.Circle", nullptr},
        {"AppScripts.Square, AppScripts", nullptr},
        {"AppScripts.Circle, NoSuchAssembly", nullptr},
        {"System.Collections.Generic.List`1[[System.Int32]]", nullptr},
        {"", nullptr},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(FindTypeByName(testCase.name), testCase.expected) << testCase.name;
    // Only a comma outside the brackets separates an assembly: in the second name the comma
    // belongs to the generic argument.
    EXPECT_TRUE(TypeNameNamesAssembly("A.B, C"));
    EXPECT_FALSE(TypeNameNamesAssembly("A.B`1[[C, D]]"));
    EXPECT_EQ(AssemblyQualifiedName(ClassOf<Circle>()),
              "AppScripts.Circle, AppScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    Ref<SystemType> type = SystemType::GetType(String::FromUtf8("AppScripts.Shape, AppScripts"), false);
    // An assertion, not an expectation, because the next check dereferences the result.
    ASSERT_TRUE(type);
    EXPECT_EQ(type->m_Class, ClassOf<Shape>());
    // With true as the second argument a miss raises instead of giving null.
    EXPECT_EQ(Raised([] { SystemType::GetType(String::FromUtf8("Nothing"), true); }),
              "System.ArgumentException");
}

TEST(TypeLookup, GenericInstancesOfReferenceTypesShareTheCodeOfTheObjectInstance)
{
    Class* definition = GenericListDefinition();
    // The native instance is registered before it is looked up: the order in
    // which the two sides of a comparison are evaluated is the compiler's.
    Class* ints = ClassOf<List<int32_t>>();
    EXPECT_EQ(MakeGenericType(definition, {ClassOf<int32_t>()}), ints);
    // Unlike the reference type below, this value type gets no class made for it on request.
    EXPECT_EQ(MakeGenericType(definition, {ClassOf<double>()}), nullptr);
    Class* shared = ClassOf<List<Ref<Object>>>();
    Class* circles = MakeGenericType(definition, {ClassOf<Circle>()});
    ASSERT_NE(circles, nullptr);
    // Sharing code does not merge the types: the Circle list is a class of its own, and asking
    // again must give the same pointer, or class identity could not stand for type identity.
    EXPECT_NE(circles, shared);
    EXPECT_EQ(MakeGenericType(definition, {ClassOf<Circle>()}), circles);
    EXPECT_EQ(circles->genericArguments, std::vector<Class*>{ClassOf<Circle>()});
    EXPECT_EQ(circles->instanceSize, shared->instanceSize);
    // Parameter types follow the generic argument even though the code is shared, so Add takes a
    // Circle here and the Object form is not found.
    EXPECT_NE(
        FindMethodByParameterTypes(circles, "Add", kBindingInstance | kBindingPublic, {ClassOf<Circle>()}),
        nullptr);
    EXPECT_EQ(
        FindMethodByParameterTypes(circles, "Add", kBindingInstance | kBindingPublic, {ClassOf<Object>()}),
        nullptr);
    EXPECT_NE(FindConstructor(circles, {}), nullptr);
}

TEST(TypeLookup, MethodsAreFoundByExactParameterTypesAndFlags)
{
    // Leaves out the static flag, which is why Add is missed with these flags and found with the
    // static ones below.
    constexpr int32_t kInstance = kBindingInstance | kBindingPublic | kBindingNonPublic;
    EXPECT_NE(FindMethodByParameterTypes(ClassOf<Circle>(), "Scale", kInstance, {ClassOf<float>()}), nullptr);
    // No numeric conversion is tried: a double does not select the method that takes a float.
    EXPECT_EQ(FindMethodByParameterTypes(ClassOf<Circle>(), "Scale", kInstance, {ClassOf<double>()}),
              nullptr);
    EXPECT_EQ(FindMethodByParameterTypes(ClassOf<Circle>(), "Add", kInstance,
                                         {ClassOf<int32_t>(), ClassOf<int32_t>()}),
              nullptr);
    EXPECT_NE(FindMethodByParameterTypes(ClassOf<Circle>(), "Add", kBindingStatic | kBindingPublic,
                                         {ClassOf<int32_t>(), ClassOf<int32_t>()}),
              nullptr);
    // The class's own methods only: the base's are asked of the base.
    EXPECT_EQ(FindMethodByParameterTypes(ClassOf<Circle>(), "Describe", kInstance, {ClassOf<int32_t>()}),
              nullptr);
    EXPECT_NE(FindMethodByParameterTypes(ClassOf<Shape>(), "Describe", kInstance, {ClassOf<int32_t>()}),
              nullptr);
}

TEST(TypeLookup, DelegateCreationChecksTheMethodAgainstTheDelegateType)
{
    Ref<Listener> listener = New<Listener>();
    Method* hear = FindMethod(ClassOf<Listener>(), "Hear", 0, 1);
    Ref<Delegate> action = CreateDelegate(ClassOf<Action>(), listener, hear);
    EXPECT_EQ(action->get_Target().AsObject(), listener.AsObject());
    EXPECT_EQ(action->get_Method()->m_Method, hear);
    Ref<Circle> circle = New<Circle>();
    Method* scale = FindMethod(ClassOf<Circle>(), "Scale", 1, 1);
    // Three mismatches raise the same class: a method whose parameters differ from the delegate's,
    // an instance method without a target, and a class that is no delegate. A null method alone is
    // reported as a null argument.
    EXPECT_EQ(Raised([&] { CreateDelegate(ClassOf<Action>(), circle, scale); }), "System.ArgumentException");
    EXPECT_EQ(Raised([&] { CreateDelegate(ClassOf<Action>(), nullptr, hear); }), "System.ArgumentException");
    EXPECT_EQ(Raised([&] { CreateDelegate(ClassOf<Action>(), listener, nullptr); }),
              "System.ArgumentNullException");
    EXPECT_EQ(Raised([&] { CreateDelegate(ClassOf<Circle>(), listener, hear); }), "System.ArgumentException");
}

TEST(TypeLookup, RegexReplaceReplacesEveryMatch)
{
    struct Case
    {
        const char* input;
        const char* pattern;
        const char* replacement;
        const char* expected;
    };
    // In the first row the class [^],] stops at a comma or a closing bracket, so each field goes
    // separately and ", C" stays. In the third, x* matches the empty text at positions 0, 1 and 2
    // of "ab", which puts a dash before, between and after the letters.
    const Case cases[] = {
        {"A.B, C, Version=1.0.0.0, Culture=neutral", ", (Version|Culture)=[^],]*", "", "A.B, C"},
        {"aaa", "a", "bb", "bbbbbb"},
        {"ab", "x*", "-", "-a-b-"},
        {"", "a", "b", ""},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(Regex::Replace(String::FromUtf8(testCase.input), String::FromUtf8(testCase.pattern),
                                 String::FromUtf8(testCase.replacement))
                      ->ToUtf8(),
                  testCase.expected)
            << testCase.pattern;
    // The unclosed group makes the pattern itself invalid, which is reported as a bad argument
    // rather than as no match.
    EXPECT_EQ(
        Raised([] { Regex::Replace(String::FromUtf8("a"), String::FromUtf8("("), String::FromUtf8("")); }),
        "System.ArgumentException");
    EXPECT_EQ(Raised([] { Regex::Replace(nullptr, String::FromUtf8("a"), String::FromUtf8("")); }),
              "System.ArgumentNullException");
}
