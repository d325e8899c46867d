/*
 * Runs the application's sample script on a game object and checks the lines it logs. One test
 * goes through a script asset and a component name, the other adds the class directly and moves
 * the delayed-call clocks by hand. In both, the LogCapture is created before the component is
 * added, so that lines logged while it is being added are counted too.
 */
#include <gtest/gtest.h>

#include "Runtime/Mono/Behaviours/MonoBehaviour.h"
#include "Runtime/Mono/Scripting/ScriptingManager.h"
#include "Runtime/Mono/Scripts/MonoScript.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Testing/LogCapture.h"
#include "Runtime/Objects/BaseClasses/DelayedCallManager.h"
#include "scripts/Sample/Sample.h"

using namespace mono_test;

using SampleScript = ScriptComponentTest;

// The application's sample script, as the player finds it: by the names its
// script asset stores, and added to a game object by that asset.
TEST_F(SampleScript, LogsAwakeStartAndEachUpdate)
{
    MonoScript* script = static_cast<MonoScript*>(
        ProduceObject(MonoScript::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    script->Reset();
    script->Init(EngineString(), "Sample", "", "AppScripts.dll", false);
    script->AwakeAfterLoad(0);
    ASSERT_NE(script->GetScriptClass(), nullptr);
    EXPECT_EQ(script->GetScriptType(), 0);

    LogCapture capture;
    GameObject& gameObject = NewGameObject("Sample");
    ASSERT_NE(AddComponentByName(gameObject, "Sample", nullptr), nullptr);
    EXPECT_EQ(capture.Count("Sample: Awake"), 1);
    RunUpdate();
    RunUpdate();
    EXPECT_EQ(capture.Count("Sample: Start"), 1);
    EXPECT_EQ(capture.Count("Sample: Update"), 2);
    EXPECT_EQ(capture.Count("Sample: no animator, so no slide"), 1)
        << "its second update looks for the slide";
    // The asset was produced here and is not in the fixture's list, so the test destroys it; the
    // game object is left to TearDown.
    DestroyObjectImmediate(script, 0);
}

namespace
{
// The clock reader is a plain function without a context argument, so the test passes it the time
// through this variable.
DelayedCallClocks s_SampleClocks;
void ReadSampleClocks(DelayedCallClocks& clocks)
{
    clocks = s_SampleClocks;
}
} // namespace

TEST_F(SampleScript, CountsSecondsInACoroutineAndTicksEveryTwoSeconds)
{
    s_SampleClocks = {};
    SetDelayedCallClockReader(&ReadSampleClocks);
    LogCapture capture;
    GameObject& gameObject = NewGameObject("Sample");
    ASSERT_NE(
        AddComponent(gameObject, ::MonoBehaviour::kClassID, zembla::ClassOf<app_scripts::Sample>(), nullptr),
        nullptr);
    // Runs while the clocks still have their reset values, so whatever Start schedules is timed
    // from there.
    RunDelayedCalls(kDelayedCallFrameStart); // Start
    for (int frame = 1; frame <= 50; ++frame)
    {
        s_SampleClocks.frameCount = frame;
        // Frame 50 brings the clocks to 5.0. Ticks two seconds apart then fall near 2 and 4, which
        // makes two, and the seconds are expected to end at 3 although the clock passes 4.
        s_SampleClocks.frameTime = s_SampleClocks.fixedTime = s_SampleClocks.activeTime = frame * 0.1;
        RunUpdate();
    }
    EXPECT_EQ(capture.Count("Sample: second 1"), 1);
    EXPECT_EQ(capture.Count("Sample: second 3"), 1);
    EXPECT_EQ(capture.Count("Sample: second 4"), 0);
    EXPECT_EQ(capture.Count("Sample: Tick"), 2);
    // TearDown still has this object's ID, finds that it no longer resolves and skips it.
    DestroyObjectImmediate(&gameObject, 0);
    SetDelayedCallClockReader(nullptr);
}
