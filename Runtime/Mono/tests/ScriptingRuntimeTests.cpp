/*
 * Tests the native helpers around managed objects: answers for null, method search by name, count
 * and flags, objects made from class IDs, raised exceptions and native functions bound to managed
 * methods. Exceptions raised in native code are seen from the calling side, through a
 * ScriptingInvocation with its logging off. The two helpers at the top then read the class name
 * and message out of the exception that came back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "Platform/Zembla/ManagedThrow.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/MonoManager.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Mono/tests/MonoTestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/StackTraceUtility.h"

using namespace mono_test;
using zembla::ClassOf;

namespace
{
std::string ExceptionClassName(ScriptingExceptionPtr exception)
{
    return ScriptingClassGetName(ScriptingObjectGetClass(exception));
}

std::string ExceptionMessage(ScriptingExceptionPtr exception)
{
    // The cast is unchecked, so the object must really be a managed exception. The callers test it
    // for null first.
    auto* managed = reinterpret_cast<zembla::Exception*>(ToManagedObject(exception));
    return ScriptingStringToCpp(zembla_exception_get_message(managed)).c_str();
}
} // namespace

TEST(ScriptingRuntime, NullArgumentsGiveNeutralAnswers)
{
    StartMonoTestRuntime();
    EXPECT_EQ(ScriptingArrayLength(nullptr), 0);
    EXPECT_EQ(ScriptingStringToCpp(nullptr), "");
    EXPECT_EQ(ScriptingObjectGetInstanceID(nullptr), 0);
    EXPECT_EQ(ScriptingObjectGetCachedPtr(nullptr), nullptr);
    EXPECT_EQ(ScriptingClassGetSystemType(nullptr), nullptr);
}

TEST(ScriptingRuntime, MethodSearchFollowsCountFlagsAndSkipsOpenGenerics)
{
    StartMonoTestRuntime();
    ScriptingClassPtr derived = ClassOf<ScriptDerived>();
    struct Case
    {
        const char* name;
        int32_t count;
        int32_t flags;
        int32_t expectedParameters; // -1: not found
    } cases[] = {
        {"Overloaded", -1, 0, 2}, // the class's own method first, whatever its parameters
        {"Overloaded", 1, 0, 1},  // the base class's overload
        {"Inherited", -1, 8, -1}, // flag 8: not in the base class
        {"Inherited", -1, 0, 1},
        {"Own", -1, 0, 0},         // the generic instance, not the open definition listed first
        {"Instance", -1, 2, -1},   // static only
        {"Instance", -1, 1, 0},    // instance only
        {"Overloaded", -1, 4, -1}, // no parameters only
        {"Missing", -1, 0, -1},
    };
    for (const Case& c : cases)
    {
        // The search begins in the derived class and moves to the base only if nothing there fits.
        // With any count, Overloaded gives the derived method with 2 parameters. With count 1 that
        // one is passed over and the base class's overload is found.
        ScriptingMethodPtr method = ScriptingClassFindMethod(derived, c.name, c.count, c.flags);
        if (c.expectedParameters < 0)
            EXPECT_EQ(method, nullptr) << c.name << " " << c.flags;
        else
        {
            ASSERT_NE(method, nullptr) << c.name << " " << c.flags;
            EXPECT_EQ(ScriptingMethodGetParamCount(method), c.expectedParameters) << c.name;
            // An open generic definition cannot be invoked, so finding one would be of no use to a
            // caller.
            EXPECT_NE(method->generic, zembla::GenericState::kDefinition);
        }
    }
}

TEST(ScriptingRuntime, NewObjectForClassIDFallsBackToTheNearestManagedBase)
{
    StartMonoTestRuntime();
    // ParticleSystem (198) has no managed class here; its base Component (2) has.
    ScriptingObjectPtr object = NewScriptingObjectForClassID(198);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(object), ClassOf<mono_test::Component>());
    // For ID 0 there is no managed class to fall back to, and the answer is null and not some
    // default object.
    EXPECT_EQ(NewScriptingObjectForClassID(0), nullptr);
}

TEST(ScriptingRuntime, RaisersCutMessagesAndUseTheirClasses)
{
    StartMonoTestRuntime();
    ScriptingInvocation invocation(ClassOf<Calls>(), "RaiseLong");
    invocation.AddInt(6000);
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(invocation.Invoke(&exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(ExceptionClassName(exception), "IndexOutOfRangeException");
    // Of the 6000 characters asked for, 5119 arrive, as many as 5120 bytes hold with a closing
    // zero. A long message is cut and does not fail.
    EXPECT_EQ(ExceptionMessage(exception), std::string(5119, 'x'));
}

namespace
{
int32_t TestHandleGetValue(ScriptingObjectPtr handle)
{
    // Without a native object behind the handle the unwrap raises, and GetInstanceID is never
    // reached.
    return ScriptingSelfUnwrap<Object>(handle)->GetInstanceID();
}
int32_t ReplacedGetValue(ScriptingObjectPtr)
{
    // A value of its own, so a call that still went to the replaced function would show.
    return -5;
}
ORVEX_NATIVE_BINDING(TestHandle_GetValue, int32_t (*)(ScriptingObjectPtr));
} // namespace

TEST(NativeBinding, DestroyedHandleRaisesNullReferenceWithEmptyMessage)
{
    StartMonoTestRuntime();
    RegisterNativeBinding<TestHandle_GetValue>("OrvexEngine.TestHandle::GetValue", &ReplacedGetValue);
    // The second registration under the same name wins. The name is registered without parameters,
    // yet it also resolves with a parameter list attached.
    RegisterNativeBinding<TestHandle_GetValue>("OrvexEngine.TestHandle::GetValue", &TestHandleGetValue);
    EXPECT_EQ(zembla_resolve_internal_call("OrvexEngine.TestHandle::GetValue(OrvexEngine.Object)"),
              reinterpret_cast<const void*>(&TestHandleGetValue));

    // A new handle has no native object set, which is how a destroyed one looks to the binding.
    ScriptingObjectPtr handle = ScriptingObjectNew(ClassOf<OrvexEngine::Object>());
    ScriptingInvocation invocation(ClassOf<Calls>(), "CallBinding");
    invocation.AddObject(handle);
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(ExceptionClassName(exception), "NullReferenceException");
    EXPECT_EQ(ExceptionMessage(exception), "");

    // The same member on a live object works.
    Object* native = ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreationModeRegister);
    ScriptingObjectSetCachedPtr(handle, native);
    // The handle's own number, 42, is not the one expected below: the answer must come from the
    // native object through the cached pointer.
    ScriptingObjectSetInstanceID(handle, 42);
    EXPECT_EQ(invocation.InvokeInt(&exception), native->GetInstanceID());
    // The variable still held the exception of the first call, so the call that succeeds has to
    // clear it.
    EXPECT_EQ(exception, nullptr);
    // Cleared before the object is freed, so the handle is not left with a dangling pointer.
    ScriptingObjectSetCachedPtr(handle, nullptr);
    DestroyAndFreeObject(native);
}
