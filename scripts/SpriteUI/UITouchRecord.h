#pragma once

// zorpUITouchRecord: the sprite UI's own touch sample, made by the UI manager
// from an engine touch or from the mouse and kept by every UI item as its
// current touch; copied by value. zorpUIClock: the UI's frame step, which
// divides the engine's time scale out (and caps a stall at 1/15 s while the
// game is paused), so that UI motion runs at real speed. Main thread only.

#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/Math/Vector.h"

namespace sprite_ui
{
// Touch phases in the engine's numbering.
enum zorpUIPhase : int32_t
{
    kUIPhaseBegan = 0,
    kUIPhaseMoved = 1,
    kUIPhaseStationary = 2,
    kUIPhaseEnded = 3,
    kUIPhaseCanceled = 4,
};

struct zorpUITouchRecord
{
    ZEMBLA_VALUE_TYPE(zorpUITouchRecord)

    using Vector2 = OrvexEngine::Vector2;

    // The finger id of records made from the mouse.
    static constexpr int32_t kMouseFingerId = 9999;

    int32_t phase;
    int32_t fingerId;
    Vector2 position;
    Vector2 deltaPosition;
    float deltaTime;

    static zorpUITouchRecord Make(int32_t phase, int32_t fingerId, Vector2 position, Vector2 deltaPosition,
                                  float deltaTime);
    // Phase, finger id and position of the touch; no delta, no delta time.
    static zorpUITouchRecord FromTouch(const OrvexEngine::Touch& touch);
    // A mouse sample of the held or released button: phase 3 on the release
    // frame, else 2 for no delta and 1 for any; delta time the UI step.
    static zorpUITouchRecord FromHeldMouse(Vector2 mousePosition, Vector2 delta, bool released);

    int32_t get_phase() const { return phase; }
    void set_phase(int32_t value) { phase = value; }
    int32_t get_fingerId() const { return fingerId; }
    void set_fingerId(int32_t value) { fingerId = value; }
    Vector2 get_position() const { return position; }
    void set_position(Vector2 value) { position = value; }
    Vector2 get_deltaPosition() const { return deltaPosition; }
    void set_deltaPosition(Vector2 value) { deltaPosition = value; }
    float get_deltaTime() const { return deltaTime; }
    void set_deltaTime(float value) { deltaTime = value; }

    zembla::Ref<zembla::String> ToString() const;
};

class zorpUIClock final : public zembla::Object
{
    ZEMBLA_CLASS(zorpUIClock, zembla::Object)
public:
    // The step before the first Init or Advance.
    static constexpr float kInitialDeltaTime = 1.0f / 60.0f;
    // The longest step while the game is paused.
    static constexpr float kPausedStepCap = 0.06666667f;
    // Time scales below this count as paused.
    static constexpr float kPausedTimeScale = 0.001f;

    static float get_deltaTime() { return deltaTime; }
    static void Init();
    static void Advance();

    static double lastRealtime;
    static float deltaTime;
};
} // namespace sprite_ui
