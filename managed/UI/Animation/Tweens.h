#pragma once

// The tween records of the canvas UI: a colour or a single float animated
// from a start to a target over a duration, on the scaled or the unscaled
// clock, each intermediate value sent to the record's changed event (made by
// the first AddChangedListener). A TweenRunner plays them on a host component
// (managed/OrvexEngine/UI/TweenRunner.h); the records are what its coroutine
// steps: ApplyProgress, get_ignoreTimeScale, get_duration and HasTarget.

#include "managed/OrvexEngine/Events/ScriptEvent.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/UI/TweenRunner.h"

namespace OrvexEngine
{
// The operations of a tween record, for the runtime; the coroutine reaches
// the records' members directly.
class ITweenValue
{
    ZEMBLA_INTERFACE(ITweenValue)
public:
    virtual void ApplyProgress(float progress) = 0;
    virtual bool get_ignoreTimeScale() = 0;
    virtual float get_duration() = 0;
    virtual bool HasTarget() = 0;

protected:
    virtual ~ITweenValue() = default;
};

enum class ColorTweenMode : int32_t
{
    All = 0,
    RGBOnly = 1,
    AlphaOnly = 2,
};
ZEMBLA_ENUM(ColorTweenMode);

class CanvasRenderer;

class ColorTweenCallback final : public ScriptEvent<Color>
{
    ZEMBLA_CLASS(ColorTweenCallback, ScriptEvent<Color>)
public:
    // For a receiver whose only listener, just added, calls the renderer's
    // SetColor (a graphic's own fade receiver): while that listener is the
    // event's one listener, ApplyProgress hands each value to the renderer
    // itself, skipping the delegate, its invocation and the boxed argument.
    void SendStraightTo(zembla::Ref<CanvasRenderer> renderer);
    // That renderer while its listener is the event's only one, else null.
    CanvasRenderer* GetStraightReceiver();

private:
    // Never stored: a loaded receiver starts without them.
    zembla::Ref<CanvasRenderer> m_Straight;
    zembla::Ref<ListenerBase> m_StraightListener;
};

class FloatTweenCallback final : public ScriptEvent<float>
{
    ZEMBLA_CLASS(FloatTweenCallback, ScriptEvent<float>)
};

struct ColorTween
{
    ZEMBLA_VALUE_TYPE(ColorTween)

    zembla::Ref<ColorTweenCallback> changed;
    Color startColor;
    Color targetColor;
    ColorTweenMode mode;
    float duration;
    bool ignoreTimeScale;

    Color get_startColor() { return startColor; }
    void set_startColor(Color value) { startColor = value; }
    Color get_targetColor() { return targetColor; }
    void set_targetColor(Color value) { targetColor = value; }
    ColorTweenMode get_mode() { return mode; }
    void set_mode(ColorTweenMode value) { mode = value; }
    float get_duration() { return duration; }
    void set_duration(float value) { duration = value; }
    bool get_ignoreTimeScale() { return ignoreTimeScale; }
    void set_ignoreTimeScale(bool value) { ignoreTimeScale = value; }

    void ApplyProgress(float progress);
    void AddChangedListener(zembla::Ref<ScriptAction<Color>> callback);
    bool HasTarget() { return !changed.IsNull(); }
};

struct FloatTween
{
    ZEMBLA_VALUE_TYPE(FloatTween)

    zembla::Ref<FloatTweenCallback> changed;
    float startValue;
    float targetValue;
    float duration;
    bool ignoreTimeScale;

    float get_startValue() { return startValue; }
    void set_startValue(float value) { startValue = value; }
    float get_targetValue() { return targetValue; }
    void set_targetValue(float value) { targetValue = value; }
    float get_duration() { return duration; }
    void set_duration(float value) { duration = value; }
    bool get_ignoreTimeScale() { return ignoreTimeScale; }
    void set_ignoreTimeScale(bool value) { ignoreTimeScale = value; }

    void ApplyProgress(float progress);
    void AddChangedListener(zembla::Ref<ScriptAction<float>> callback);
    bool HasTarget() { return !changed.IsNull(); }
};
} // namespace OrvexEngine
