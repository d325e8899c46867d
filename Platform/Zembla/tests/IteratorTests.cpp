/*
 * Steps coroutines of Routines the way an engine does, through invoked MoveNext and get_Current
 * methods, with full collections forced between the steps. StartRoutine returns a strong GC
 * handle, a Stepper takes a handle of its own, and the first one is then freed, so the coroutine
 * is kept alive by the Stepper. The tests cover locals that survive between steps, a throw in
 * mid-run, early disposal, and the variant of the invocation that returns an unboxed bool.
 */
#include "Platform/Zembla/Zembla.h"
#include "Platform/Zembla/tests/ScriptClasses.h"
#include "Platform/Zembla/tests/TestClasses.h"

#include <gtest/gtest.h>

using namespace zembla;
using zembla_test::Routines;
using zembla_test::TestState;

namespace
{
// As the engine's coroutine code steps an enumerator: the class's overrides
// of the interface's methods, invoked through the runtime.
struct Stepper
{
    // The enumerator must not be null. Both overrides are looked up once from its class and reused
    // for each step.
    explicit Stepper(Object* enumerator)
        : handle(zembla_gchandle_new(enumerator, false)),
          moveNext(zembla_object_get_virtual_method(
              enumerator, zembla_class_find_method(ClassOf<IEnumerator>(), "MoveNext", 0, 0))),
          current(zembla_object_get_virtual_method(
              enumerator, zembla_class_find_method(ClassOf<IEnumerator>(), "get_Current", 0, 0)))
    {
    }
    ~Stepper() { zembla_gchandle_free(handle); }

    // 1 stepped, 0 finished, -1 threw (the exception in `thrown`).
    int Step(Object** thrown)
    {
        // The target is read from the handle for every step, so the Stepper keeps no raw pointer
        // to the enumerator.
        Object* result = zembla_runtime_invoke(moveNext, zembla_gchandle_get_target(handle), nullptr, thrown);
        // Success is judged by the out parameter alone, so the invocation has to clear it: a
        // caller may pass a variable that still holds the exception of the step before.
        if (*thrown != nullptr)
            return -1;
        return *static_cast<bool*>(zembla_object_unbox(result)) ? 1 : 0;
    }
    // Gives the text "null" for a null value. Any other value must be a String, since the cast is
    // unchecked.
    std::string Current()
    {
        Object* exception = nullptr;
        Object* value =
            zembla_runtime_invoke(current, zembla_gchandle_get_target(handle), nullptr, &exception);
        return value ? static_cast<String*>(value)->ToUtf8() : std::string("null");
    }

    // A strong handle, and the Stepper's one hold on the enumerator.
    uint32_t handle;
    Method* moveNext;
    Method* current;
};

// Kept out of line so that the raw enumerator pointer stays in a frame that is gone before the
// test collects. The caller owns the returned handle and must free it.
__attribute__((noinline)) uint32_t StartRoutine(const char* name, void** args)
{
    Object* exception = nullptr;
    Object* enumerator = zembla_runtime_invoke(zembla_class_find_method(ClassOf<Routines>(), name, -1, 0),
                                               nullptr, args, &exception);
    return zembla_gchandle_new(enumerator, false);
}

// Overwrites stack space that finished calls used, so stale pointers there do not keep objects
// alive; volatile stops the writes from being optimised away. The dropped Shapes put new data into
// free memory, so an object wrongly freed by an earlier round is likely to show up as damaged.
__attribute__((noinline)) void ChurnAndCollect()
{
    volatile char scratch[64 * 1024];
    for (size_t i = 0; i < sizeof(scratch); ++i)
        scratch[i] = 0;
    for (int i = 0; i < 20000; ++i)
        New<zembla_test::Shape>();
    zembla_gc_collect();
}
} // namespace

TEST(Iterators, CoroutineWithManagedLocalsSurvivesFullCollectionsBetweenSteps)
{
    int32_t start = 5;
    void* args[] = {&start};
    const uint32_t handle = StartRoutine("CountWithLocals", args);
    ASSERT_NE(zembla_gchandle_get_target(handle), nullptr);
    EXPECT_EQ(
        zembla_method_get_return_type(zembla_class_find_method(ClassOf<Routines>(), "CountWithLocals", -1, 0))
            ->klass,
        ClassOf<IEnumerator>());
    // The Stepper must take its handle before the starter's is freed, or for a moment nothing
    // would hold the coroutine.
    Stepper stepper(zembla_gchandle_get_target(handle));
    zembla_gchandle_free(handle);
    std::vector<std::string> seen;
    Object* thrown = nullptr;
    for (;;)
    {
        // One collection before the step tests the suspended locals; the one after it tests the
        // value that was yielded but not yet read.
        ChurnAndCollect();
        const int stepped = stepper.Step(&thrown);
        ASSERT_NE(stepped, -1);
        if (stepped == 0)
            break;
        ChurnAndCollect();
        seen.push_back(stepper.Current());
    }
    // Starting from 5, three steps yield 5, 6 and 7, and the fourth call reports the end.
    EXPECT_EQ(seen, (std::vector<std::string>{"step 5", "step 6", "step 7"}));
    EXPECT_EQ(stepper.Step(&thrown), 0) << "a finished coroutine stays finished";
}

TEST(Iterators, ExceptionInAStepComesBackAndFinishesTheCoroutine)
{
    const uint32_t handle = StartRoutine("FailAfterOneStep", nullptr);
    Stepper stepper(zembla_gchandle_get_target(handle));
    zembla_gchandle_free(handle);
    Object* thrown = nullptr;
    EXPECT_EQ(stepper.Step(&thrown), 1);
    // The first step yields null, which still counts as a step: Step returned 1.
    EXPECT_EQ(stepper.Current(), "null");
    EXPECT_EQ(stepper.Step(&thrown), -1);
    EXPECT_EQ(static_cast<Exception*>(thrown)->get_Message()->ToUtf8(), "coroutine failed");
    // After the throw the coroutine counts as finished, so another step neither resumes the body
    // nor throws again.
    EXPECT_EQ(stepper.Step(&thrown), 0);

    Object* exception = nullptr;
    // Reset is found on the base class Iterator and refuses with NotSupportedException, so a
    // coroutine cannot be rewound.
    Method* reset = zembla_class_find_method(ClassOf<Iterator>(), "Reset", 0, 0);
    zembla_runtime_invoke(reset, zembla_gchandle_get_target(stepper.handle), nullptr, &exception);
    EXPECT_EQ(zembla_object_get_class(exception), ClassOf<NotSupportedException>());
}

TEST(Iterators, DisposeBeforeTheEndDestroysTheLocals)
{
    TestState().guardsDestroyed = 0;
    const uint32_t handle = StartRoutine("Guarded", nullptr);
    auto* iterator = static_cast<Iterator*>(zembla_gchandle_get_target(handle));
    // Called directly in C++ here, without the runtime invocation. After one step the body is
    // suspended with its guard still alive, so the count remains 0.
    EXPECT_TRUE(iterator->MoveNext());
    EXPECT_EQ(TestState().guardsDestroyed, 0);
    // Disposal destroys the suspended body along with its locals, raising the count to 1, and a
    // later MoveNext reports the end.
    iterator->Dispose();
    EXPECT_EQ(TestState().guardsDestroyed, 1);
    EXPECT_FALSE(iterator->MoveNext());
    zembla_gchandle_free(handle);
}

TEST(Iterators, UnboxedBoolInvocationStepsAsTheBoxedOneDoes)
{
    const uint32_t handle = StartRoutine("FailAfterOneStep", nullptr);
    Stepper stepper(zembla_gchandle_get_target(handle));
    zembla_gchandle_free(handle);
    Object* target = zembla_gchandle_get_target(stepper.handle);
    bool stepped = false;
    Object* thrown = nullptr;
    // Two separate answers: the return value says whether the method could be called in this form,
    // and stepped receives what it returned.
    ASSERT_TRUE(zembla_runtime_invoke_bool(stepper.moveNext, target, nullptr, &stepped, &thrown));
    EXPECT_TRUE(stepped);
    EXPECT_EQ(thrown, nullptr);
    EXPECT_EQ(stepper.Current(), "null");
    // Set to true first, so the false seen afterwards must have been written by the failing call.
    stepped = true;
    ASSERT_TRUE(zembla_runtime_invoke_bool(stepper.moveNext, target, nullptr, &stepped, &thrown));
    EXPECT_FALSE(stepped);
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(static_cast<Exception*>(thrown)->get_Message()->ToUtf8(), "coroutine failed");
    ASSERT_TRUE(zembla_runtime_invoke_bool(stepper.moveNext, target, nullptr, &stepped, &thrown));
    EXPECT_FALSE(stepped);
    EXPECT_EQ(thrown, nullptr);

    // Methods that return anything else have no unboxed form: nothing is called.
    stepped = true;
    EXPECT_FALSE(zembla_runtime_invoke_bool(stepper.current, target, nullptr, &stepped, &thrown));
    EXPECT_TRUE(stepped);
    // A null method is refused in the same way, with false and no call.
    EXPECT_FALSE(zembla_runtime_invoke_bool(nullptr, target, nullptr, &stepped, &thrown));
}
