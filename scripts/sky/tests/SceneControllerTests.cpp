/*
 * Drives the scene controller in a stepped test world and checks its fields, the global shader
 * colours and the captured log. The controller builds its tables only after a short delay, so the
 * tests that use them first step past it; the others call its methods directly. Time moves only
 * when a test steps the world, which lets the delays be checked from both sides.
 */
#include "scripts/sky/tests/SkyTestScene.h"

#include "Runtime/Shaders/PropertyLookup/ShaderPropertyLookup.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Testing/LogCapture.h"
#include "managed/OrvexEngine/Material.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SkyConstants.h"

#include <string>

using namespace sky_test;
using app_scripts::SceneController;
using OrvexEngine::Color;
using OrvexEngine::Vector3;

namespace
{
using SceneControllerTest = SkyWorldTest;

constexpr std::u16string_view kTints[] = {app_scripts::kGlobalColourA, app_scripts::kShowTintProperty,
                                          app_scripts::kFadeTintProperty};

// Reads the property back from the global pass, by the same id that the name has in
// SetGlobalColor. A colour is stored there as a vector, so index 3 is its alpha. The test gives
// each tint a value before it reads one.
float GlobalAlpha(std::u16string_view name)
{
    const int32_t id = OrvexEngine::Shader::PropertyToID(zembla::String::FromUtf16(name));
    return FindVectorValue(&GlobalPassContext().properties, nullptr, id, nullptr)[3];
}

SceneController* NewController(script_world::ScriptWorld& world)
{
    return sky_test::AddController(world, world.NewObject("SceneController"));
}

std::string Utf8(std::u16string_view text)
{
    return zembla::String::FromUtf16(text)->ToUtf8();
}
} // namespace

TEST_F(SceneControllerTest, StartAfterATenthOfASecondBuildsTheTablesAndClearsTheGlobalTints)
{
    // Alpha starts at 1, so a later 0 can come only from the controller.
    for (std::u16string_view tint : kTints)
        OrvexEngine::Shader::SetGlobalColor(zembla::String::FromUtf16(tint), Color(1, 1, 1, 1));
    SceneController* controller = NewController(World());
    // One step is shorter than the delay: the tables are still null and the tint is untouched. The
    // further 0.1 seconds completes it.
    World().Step();
    EXPECT_TRUE(controller->pendingIds.IsNull() && controller->fingerTargets.IsNull());
    EXPECT_EQ(GlobalAlpha(kTints[0]), 1.0f);
    World().StepSeconds(0.1);
    ASSERT_FALSE(controller->pendingIds.IsNull());
    EXPECT_EQ(controller->pendingIds->Length(), 10);
    EXPECT_EQ(controller->fingerTargets->Length(), 10);
    EXPECT_EQ(controller->touchPositions->Length(), 10);
    for (std::u16string_view tint : kTints)
        EXPECT_EQ(GlobalAlpha(tint), 0.0f);
}

TEST_F(SceneControllerTest, PendingIdsFillOnlyFreedSlotsInOrderAndDropTheEleventh)
{
    SceneController* controller = NewController(World());
    World().StepSeconds(0.2);
    // A fresh table holds zeros: no slot is free.
    controller->AddPendingId(7);
    for (int32_t slot : *controller->pendingIds)
        EXPECT_EQ(slot, 0);
    // From here the slots count as free, which the zeros of a fresh table did not.
    controller->ClearPendingIds();
    {
        LogCapture log;
        // The logged line is the slot number followed by a fixed text, so these two expectations
        // cover the first and the last slot filled. The loop offers eleven ids, 100 to 110: 100
        // goes to slot 0, 109 to slot 9, and 110 finds no slot.
        log.Expect(("0" + Utf8(app_scripts::kLogPendingSlot)).c_str(), 1);
        log.Expect(("9" + Utf8(app_scripts::kLogPendingSlot)).c_str(), 1);
        for (int32_t id = 100; id < 111; ++id)
            controller->AddPendingId(id);
    }
    for (int32_t slot = 0; slot < 10; ++slot)
        EXPECT_EQ((*controller->pendingIds)[slot], 100 + slot);
}

TEST_F(SceneControllerTest, TheSmallOperationsResetFlipAndLog)
{
    SceneController* controller = NewController(World());
    OrvexEngine::GameObject* slider = World().NewObject("Slider");
    OrvexEngine::GameObject* marker = World().NewObject("Marker");
    slider->get_transform()->set_localPosition(Vector3(4, 5, 6));
    marker->get_transform()->set_localScale(Vector3(2, 2, 2));
    controller->resetSlider = slider->get_transform();
    controller->resetMarker = marker->get_transform();
    controller->ResetSliders();
    const Vector3 position = slider->get_transform()->get_localPosition();
    // Only x is reset: (4, 5, 6) becomes (0, 5, 6).
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 5.0f);
    EXPECT_EQ(position.z, 6.0f);
    EXPECT_EQ(marker->get_transform()->get_localScale().y, 0.0f);

    controller->ToggleAltFlag();
    EXPECT_EQ(controller->altToggle, 1);
    controller->ToggleAltFlag();
    EXPECT_EQ(controller->altToggle, 0);

    LogCapture log;
    // The expected text uses the engine's own ToString, so the test does not fix how a vector's
    // numbers are formatted.
    log.Expect((Utf8(app_scripts::kLogVector2Prefix) + OrvexEngine::Vector2(1.5f, -2.0f).ToString()->ToUtf8())
                   .c_str(),
               1);
    controller->LogVector2(1.5f, -2.0f);
}

TEST_F(SceneControllerTest, LockInputHoldsTheLockForTheGivenSeconds)
{
    SceneController* controller = NewController(World());
    World().Step();
    controller->StartCoroutine(controller->LockInput(0.5f));
    // The coroutine runs up to its first wait inside StartCoroutine, so the lock holds before any
    // step. It is still held after 0.45 seconds and gone after 0.55, on either side of the 0.5
    // asked for.
    EXPECT_TRUE(controller->inputLocked);
    World().StepSeconds(0.45);
    EXPECT_TRUE(controller->inputLocked);
    World().StepSeconds(0.1);
    EXPECT_FALSE(controller->inputLocked);
}
