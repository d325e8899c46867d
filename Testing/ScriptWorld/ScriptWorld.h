#pragma once

// A headless world for script tests: a scene built in code from the object
// model, script components on the scripting bridge, the player loop without
// graphics stepped at a fixed frame time, and the platform stand-ins' feeds
// for the compass, the gyroscope, touches and the device model. A script's
// exception is logged and ends what met it, without ending the process (as
// the sky scripts rely on). Preferences
// go to a throw-away store, and a switch makes the scripts run as in the
// editor.
//
// The managed runtime must be up (the engine scripting runtime of the test
// program). One world at a time; it puts back on destruction every engine
// manager, platform feed and setting it changed, and destroys the objects it
// made. Main thread only.

#include "Testing/TemporaryUserDefaults.h"
#include "managed/OrvexEngine/Component.h"

#include <memory>
#include <vector>

#include "Platform/Zembla/Class.h"

class GameManager;
class DelayedCallManager;
class TimeManager;
class InputManager;
class PlayerSettings;
class QualitySettings;
class BuildSettings;
class ScreenManager;

namespace script_world
{
class TouchView;

// One finger of a touch feed, in screen pixels with the origin at the bottom
// left (the way scripts read touch positions).
struct Finger
{
    int id = 0;
    float x = 0.0f;
    float y = 0.0f;
};

class ScriptWorld
{
public:
    static constexpr double kDefaultFrameSeconds = 1.0 / 60.0;
    static constexpr int kScreenWidth = 320;
    static constexpr int kScreenHeight = 480;

    explicit ScriptWorld(double frameSeconds = kDefaultFrameSeconds);
    ~ScriptWorld();
    ScriptWorld(const ScriptWorld&) = delete;
    ScriptWorld& operator=(const ScriptWorld&) = delete;

    // ---- the scene ----
    // A new active game object with its transform, under the parent when given
    // (local placement zero).
    OrvexEngine::GameObject* NewObject(const char* name, OrvexEngine::GameObject* parent = nullptr);
    // Adds the script the way a loaded scene does: it awakes at once and
    // starts before its first frame.
    template <class T> T* AddScript(OrvexEngine::GameObject* gameObject)
    {
        return static_cast<T*>(AddScript(gameObject, zembla::ClassOf<T>()));
    }
    zembla::Object* AddScript(OrvexEngine::GameObject* gameObject, zembla::Class* scriptClass);

    // ---- frames ----
    // Runs frames of the player loop, each after the frame time has passed and
    // after the input of the frame (sensors and touches) is published.
    void Step(int frames = 1);
    // Frames until the game time has moved on by at least the seconds.
    void StepSeconds(double seconds);
    int Frames() const { return m_Frames; }
    double FrameSeconds() const { return m_FrameSeconds; }

    // ---- platform feeds ----
    // Delivered to the heading service at once; scripts read it after the
    // compass was enabled.
    void DeliverHeading(double trueHeading, double magneticHeading);
    // The device's rotation rate (radians per second, device axes), sampled
    // at the start of each frame.
    void SetRotationRate(double x, double y, double z);
    // Touch events of the platform's view; scripts see them from the next
    // frame.
    void TouchesBegan(const std::vector<Finger>& fingers);
    void TouchesMoved(const std::vector<Finger>& fingers);
    void TouchesEnded(const std::vector<int>& fingerIds);
    // The hardware model, whose generation scripts read through the
    // platform's table; a generation fed directly (codes no model maps to)
    // takes its place.
    void SetDeviceModel(const char* model);
    void SetDeviceGeneration(int generation);
    void SetEditor(bool editor);
    // Play mode (on at first): off, an editor world is in edit mode.
    void SetPlaying(bool playing);

    // ---- what the engine did ----
    bool IsGyroRunning() const;
    bool AreHeadingUpdatesOn() const;
    int TargetFrameRate() const;
    int SleepTimeout() const;
    int QualityLevel() const;
    int QualityLevelCount() const;
    // The build index of the latest scene load asked for, -1 for none. Loads
    // are queued only: no scene is read in this world.
    int LatestSceneLoadBuildIndex() const;

private:
    void Restore();

    TemporaryUserDefaults m_UserDefaults;
    double m_FrameSeconds;
    int m_Frames = 0;
    std::vector<int32_t> m_Created;

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    InputManager* m_Input = nullptr;
    PlayerSettings* m_PlayerSettings = nullptr;
    QualitySettings* m_Quality = nullptr;
    BuildSettings* m_Build = nullptr;
    ScreenManager* m_Screen = nullptr;
    bool m_OwnsScreen = false;
    std::unique_ptr<TouchView> m_View;

    size_t m_ScenesBefore = 0;
    std::vector<std::pair<int, GameManager*>> m_PreviousManagers;
    bool m_PreviousExceptionsFatal = false;
    int m_PreviousFrameRate = -1;
    int m_PreviousSleepTimeout = -1;
};
} // namespace script_world
