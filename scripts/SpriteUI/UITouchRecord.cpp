/*
 * Builds touch samples from engine touches or the mouse, formats them as text, and keeps the UI's
 * frame step. The two halves meet in FromHeldMouse, which stamps its record with the step the
 * clock last stored. Advance therefore has to run before a frame's mouse samples are made, or they
 * carry the previous step.
 */
#include "scripts/SpriteUI/UITouchRecord.h"

#include "Platform/Zembla/corlib/NumberText.h"
#include "managed/OrvexEngine/Time.h"

#include <algorithm>
#include <string>

namespace sprite_ui
{
using OrvexEngine::Vector2;
using zembla::Ref;
using zembla::String;

namespace
{
// Indexed directly by phase, so the order must follow the zorpUIPhase values 0 to 4.
constexpr const char* kPhaseNames[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
constexpr const char* kRecordSeparator = " | ";

std::string Utf8(const Ref<String>& text)
{
    return text.IsNull() ? std::string() : text->ToUtf8();
}
} // namespace

zorpUITouchRecord zorpUITouchRecord::Make(int32_t phase, int32_t fingerId, Vector2 position,
                                          Vector2 deltaPosition, float deltaTime)
{
    zorpUITouchRecord record{};
    record.phase = phase;
    record.fingerId = fingerId;
    record.position = position;
    record.deltaPosition = deltaPosition;
    record.deltaTime = deltaTime;
    return record;
}

zorpUITouchRecord zorpUITouchRecord::FromTouch(const OrvexEngine::Touch& touch)
{
    // The braces zero deltaTime, which is not assigned below.
    zorpUITouchRecord record{};
    record.phase = static_cast<int32_t>(touch.get_phase());
    record.fingerId = touch.get_fingerId();
    record.position = touch.get_position();
    return record;
}

zorpUITouchRecord zorpUITouchRecord::FromHeldMouse(Vector2 mousePosition, Vector2 delta, bool released)
{
    // Release wins over movement: a release with delta (3, 0) is Ended, and the delta is still
    // stored.
    int32_t phase = kUIPhaseEnded;
    if (!released)
        phase = Vector2::op_Equality(delta, Vector2(0.0f, 0.0f)) ? kUIPhaseStationary : kUIPhaseMoved;
    return Make(phase, kMouseFingerId, mousePosition, delta, zorpUIClock::deltaTime);
}

Ref<String> zorpUITouchRecord::ToString() const
{
    std::string text;
    // phase is a plain integer that callers can set freely, so the range check guards the array
    // index; 7 prints as "7".
    if (phase >= kUIPhaseBegan && phase <= kUIPhaseCanceled)
        text = kPhaseNames[phase];
    else
        text = std::to_string(phase);
    text += kRecordSeparator;
    text += std::to_string(fingerId);
    text += kRecordSeparator;
    text += Utf8(position.ToString());
    text += kRecordSeparator;
    text += Utf8(deltaPosition.ToString());
    text += kRecordSeparator;
    text += Utf8(zembla::SingleToString(deltaTime));
    return String::FromUtf8(text);
}

double zorpUIClock::lastRealtime = 0.0;
float zorpUIClock::deltaTime = zorpUIClock::kInitialDeltaTime;

void zorpUIClock::Init()
{
    lastRealtime = OrvexEngine::Time::get_realtimeSinceStartup();
    // With no earlier reading to subtract, the engine's maximum step stands in until Advance runs.
    deltaTime = OrvexEngine::Time::get_maximumDeltaTime();
}

void zorpUIClock::Advance()
{
    const double now = OrvexEngine::Time::get_realtimeSinceStartup();
    const float timeScale = OrvexEngine::Time::get_timeScale();
    // Dividing by a scale near zero would blow up, so a paused step comes from the real-time
    // clock: a 0.5 s gap gives 0.0667. Otherwise a delta of 0.01 at scale 0.5 gives 0.02.
    if (timeScale < kPausedTimeScale)
        deltaTime = std::min(kPausedStepCap, static_cast<float>(now - lastRealtime));
    else
        deltaTime = OrvexEngine::Time::get_deltaTime() / timeScale;
    // Stored in both branches, so the first paused step spans one call, not the whole time since
    // the last pause.
    lastRealtime = now;
}

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<zorpUITouchRecord>& c)
{
    using R = zorpUITouchRecord;
    c.Name("", "zorpUITouchRecord")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, R, phase, kPublic);
    ZEMBLA_FIELD(c, R, fingerId, kPublic);
    ZEMBLA_FIELD(c, R, position, kPublic);
    ZEMBLA_FIELD(c, R, deltaPosition, kPublic);
    ZEMBLA_FIELD(c, R, deltaTime, kPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUIClock>& c)
{
    c.Name("", "zorpUIClock").Image("AppScripts").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.StaticField("lastRealtime", &zorpUIClock::lastRealtime, kPublic);
    c.StaticField("deltaTime", &zorpUIClock::deltaTime, kPublic);
}

ZEMBLA_REGISTER(zorpUITouchRecord);
ZEMBLA_REGISTER(zorpUIClock);
} // namespace sprite_ui
