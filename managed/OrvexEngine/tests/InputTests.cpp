/*
 * Checks the scripting API's Input class and its sensor objects against the native input state
 * beneath them. The fixture puts a fresh InputManager in the manager table and installs location
 * services that write into one file-wide record. A test then drives the native side (key states,
 * touches, gravity, headings, locations) and reads the outcome through the managed calls. Refused
 * arguments are compared as a pair of exception class and message. Teardown takes the services and
 * the manager out of their places before the manager is destroyed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/Zembla/ManagedThrow.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Settings/InputManager.h"
#include "Runtime/iOS/Input/SensorInput.h"
#include "Runtime/iOS/Input/SensorServices.h"
#include "Runtime/iOS/Input/TouchInput.h"
#include "Testing/ConsoleCapture.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/tests/ManagedTestSupport.h"

using OrvexEngine::Input;
using OrvexEngine::testing::RaisedException;
using zembla::String;

namespace
{
// Services that record what the location bindings ask for.
struct RecordedLocation
{
    // Minus one differs from every distance the tests request (10, 20 and 500), so a setter that
    // was not called shows up as a mismatch.
    float accuracy = -1.0f;
    float filter = -1.0f;
    int starts = 0;
    int status = 0;
};
// The service callbacks capture nothing and so cannot reach the fixture; they write here instead.
// SetUp resets the record for each test.
RecordedLocation s_Recorded;

class ManagedInputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The class may be registered already, for example by an earlier test, so registration is
        // guarded while InitializeClass runs for each test.
        if (!IsClassRegistered(InputManager::kClassID))
            InputManager::RegisterClass();
        InputManager::InitializeClass();
        m_Input = static_cast<InputManager*>(
            ProduceObject(InputManager::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        // The tests change state on m_Input and read it back through Input, which works because
        // this slot names the same object.
        SetGameManagerInSlot(kInputManagerSlot, m_Input);
        ResetInput();
        s_Recorded = RecordedLocation{};
        SensorServices services = {};
        services.setLocationDesiredAccuracy = [](float metres) { s_Recorded.accuracy = metres; };
        services.setLocationDistanceFilter = [](float metres) { s_Recorded.filter = metres; };
        services.startLocationService = [] { ++s_Recorded.starts; };
        services.getLocationStatus = [] { return s_Recorded.status; };
        SetSensorServices(services);
    }

    void TearDown() override
    {
        // The services go first, then the slot is emptied, so the manager table holds no pointer
        // to the manager once it is destroyed.
        SetSensorServices(SensorServices{});
        SetGameManagerInSlot(kInputManagerSlot, nullptr);
        DestroyObjectImmediate(m_Input, 0);
    }

    InputManager* m_Input = nullptr;
};

// Equals what RaisedException returns when the body finishes without raising: a pair of
// default-constructed strings.
const std::pair<std::string, std::string> kNoException;

std::pair<std::string, std::string> ArgumentError(const char* message)
{
    return {"System.ArgumentException", message};
}

// Code 0 is accepted and reads as not pressed, whereas 570 and -1 raise in both the held and the
// went-down query.
TEST_F(ManagedInputTest, KeyCodesOutsideTheTableRaiseAndCodeZeroIsNoKey)
{
    EXPECT_FALSE(Input::GetKeyInt(0));
    EXPECT_FALSE(Input::GetKeyDownInt(0));
    for (int32_t code : {570, -1})
    {
        EXPECT_EQ(RaisedException([&] { Input::GetKeyInt(code); }), ArgumentError("Invalid KeyCode enum."))
            << code;
        EXPECT_EQ(RaisedException([&] { Input::GetKeyDownInt(code); }),
                  ArgumentError("Invalid KeyCode enum."))
            << code;
    }
    // 97 is also the key named "a", so a state set by number has to be visible to the look-up by
    // name.
    m_Input->SetKeyState(97, true);
    EXPECT_TRUE(Input::GetKeyInt(97));
    EXPECT_TRUE(Input::GetKeyDownInt(97));
    EXPECT_TRUE(Input::GetKey(String::FromUtf8("a")));
    // Ending the frame drops the went-down state but keeps the key held, so the two queries, equal
    // until now, part here.
    m_Input->InputEndFrame();
    EXPECT_TRUE(Input::GetKeyInt(97)) << "held";
    EXPECT_FALSE(Input::GetKeyDownInt(97));
}

// Button n is read from key code 323 + n: pressing 323 sets button 0 and leaves button 1 (code
// 324) up. Button 6 is the highest index accepted; 7 and -1 raise.
TEST_F(ManagedInputTest, MouseButtonsZeroToSixAreKeysFrom323)
{
    for (int32_t button : {7, -1})
        EXPECT_EQ(RaisedException([&] { Input::GetMouseButton(button); }),
                  ArgumentError("Invalid mouse button index."))
            << button;
    EXPECT_EQ(RaisedException([] { Input::GetMouseButton(6); }), kNoException);
    m_Input->SetKeyState(323, true);
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    // No InputEndFrame lies between press and release, so the up state must appear even when both
    // fall in one frame.
    m_Input->SetKeyState(323, false);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

TEST_F(ManagedInputTest, UnknownKeyNamesRaiseWithTheName)
{
    EXPECT_EQ(RaisedException([] { Input::GetKeyString(String::Empty()); }),
              ArgumentError("Input Key named:  is unknown"));
    EXPECT_EQ(RaisedException([] { Input::GetKeyUpString(String::FromUtf8("nokey")); }),
              ArgumentError("Input Key named: nokey is unknown"));
}

TEST_F(ManagedInputTest, TouchesOfTheFrameAndTheIndexCheck)
{
    EXPECT_EQ(Input::get_touchCount(), 0);
    EXPECT_EQ(Input::get_touches()->Length(), 0);
    EXPECT_EQ(RaisedException([] { Input::GetTouch(0); }), ArgumentError("Index out of bounds."));

    ios::UIView view(320.0, 480.0);
    std::vector<ios::UITouchRef> all{ios::MakeTouch(&view, 160.0, 240.0, 1.0)};
    EntryTouchesBegan(all.data(), 1, ios::UIEvent{all});
    // The begun touch is published before the queries; the count, GetTouch and the touches array
    // then have to agree on one touch.
    PublishTouches();
    ASSERT_EQ(Input::get_touchCount(), 1);
    const OrvexEngine::Touch touch = Input::GetTouch(0);
    ::Touch stored;
    // The byte comparison needs the managed and the native Touch to share one layout. A field
    // added, resized or moved in just one of them breaks it.
    ASSERT_TRUE(CopyTouch(0, &stored));
    EXPECT_EQ(std::memcmp(&touch, &stored, sizeof(touch)), 0) << "the 68 bytes cross unchanged";
    EXPECT_EQ(touch.get_phase(), OrvexEngine::TouchPhase::Began);
    EXPECT_EQ(Input::get_touches()->Length(), 1);
    // With one touch the count is 1, so this asks for index 1, the first one past the end.
    EXPECT_EQ(RaisedException([] { Input::GetTouch(Input::get_touchCount()); }),
              ArgumentError("Index out of bounds."));
    EXPECT_EQ(RaisedException([] { Input::GetTouch(-1); }), ArgumentError("Index out of bounds."));
    // The view is a local of this test, so the input state is reset while the view still exists.
    ResetInput();
}

TEST_F(ManagedInputTest, MousePositionHasNoDepthAndSensorsReadTheStore)
{
    m_Input->SetMousePosition(Vector2f(12.0f, 34.0f));
    const OrvexEngine::Vector3 mouse = Input::get_mousePosition();
    EXPECT_EQ(mouse.x, 12.0f);
    EXPECT_EQ(mouse.y, 34.0f);
    EXPECT_EQ(mouse.z, 0.0f);
    EXPECT_FALSE(Input::get_mousePresent());

    ReportGravity(0.0f, -1.0f, 0.0f);
    EXPECT_EQ(Input::get_gyroscope()->get_gravity().y, -1.0f);
    // The shared gyroscope reports index 0, yet passing 1 reads the same stored gravity.
    EXPECT_EQ(OrvexEngine::Gyroscope::gravity_Internal(1).y, -1.0f) << "the index is not used";
    // The first argument comes back as the magnetic heading and the second as the true one;
    // different values make a swap fail.
    ReportHeading(42.0f, 44.0f, 0.0f, 0.0f, 0.0f, 1.0);
    EXPECT_EQ(Input::get_compass()->get_magneticHeading(), 42.0f);
    EXPECT_EQ(Input::get_compass()->get_trueHeading(), 44.0f);
}

TEST_F(ManagedInputTest, TheSensorInstancesAreCreatedOnceAndShared)
{
    OrvexEngine::Gyroscope* gyroscope = Input::get_gyroscope().Get();
    // The Ref from the line above was a temporary and is gone by now, so the shared instance must
    // survive the collection without it.
    ScriptingCollectGarbage();
    EXPECT_EQ(Input::get_gyroscope().Get(), gyroscope) << "kept across collections";
    EXPECT_EQ(Input::get_gyroscope()->GetIndex(), 0);
    EXPECT_EQ(Input::get_compass().Get(), Input::get_compass().Get());
    EXPECT_EQ(Input::get_locationService().Get(), Input::get_locationService().Get());
}

TEST_F(ManagedInputTest, StartWithoutArgumentsAsksForTenMetres)
{
    Input::get_locationService()->Start();
    EXPECT_EQ(s_Recorded.accuracy, 10.0f);
    EXPECT_EQ(s_Recorded.filter, 10.0f);
    EXPECT_EQ(s_Recorded.starts, 1);
    // Accuracy comes first and the distance filter second; 500 and 20 differ so that swapped
    // arguments would be noticed.
    Input::get_locationService()->Start(500.0f, 20.0f);
    EXPECT_EQ(s_Recorded.accuracy, 500.0f);
    EXPECT_EQ(s_Recorded.filter, 20.0f);
    s_Recorded.status = 1;
    EXPECT_EQ(Input::get_locationService()->get_status(), OrvexEngine::LocationServiceStatus::Initializing);
}

TEST_F(ManagedInputTest, LastDataBeforeAFixPrintsTheLineEachCallAndReturnsTheRecord)
{
    ConsoleCapture console;
    const OrvexEngine::LocationInfo first = Input::get_locationService()->get_lastData();
    // The second call shows that the line is not limited to the first query: the captured text
    // must hold it twice.
    Input::get_locationService()->get_lastData();
    const std::string line =
        "Location service updates are not enabled. Check LocationService.status before querying last location.\n";
    EXPECT_EQ(console.text(), line + line);
    // Compared with the native store rather than a fixed number, so the check does not depend on
    // what was reported earlier.
    EXPECT_EQ(first.get_latitude(), GetLastLocation().latitude);

    ReportLocation(1.7e9, 47.5f, 8.25f, 420.0f, 5.0f, 3.0f);
    // Status 2 counts as running: the query now prints nothing and returns the location just
    // reported.
    s_Recorded.status = 2;
    const OrvexEngine::LocationInfo fix = Input::get_locationService()->get_lastData();
    EXPECT_EQ(console.text(), line + line) << "no line while running";
    EXPECT_EQ(fix.get_latitude(), 47.5f);
    EXPECT_EQ(fix.get_altitude(), 420.0f);
    EXPECT_EQ(fix.m_Timestamp, 1.7e9);
}
} // namespace
