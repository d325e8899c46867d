/*
 * Plays float and colour tweens through a runner in a small script world and compares the exact
 * sequence of values a host component receives. Run sends the first value itself, using the
 * current frame's delta time, and the host's coroutine sends one or more in later frames until the
 * target is reached. The host records values in static lists and can call back into the test,
 * which is how a tween is replaced from an update or from its own receiver. Every expected number
 * rests on frames of 0.1 s, which the fixture establishes before a test body starts.
 */
#include "managed/UI/Animation/Tweens.h"

#include "Runtime/Player/Settings/TimeManager.h"
#include "managed/OrvexEngine/CanvasRenderer.h"
#include "Testing/LogCapture.h"
#include "managed/UI/tests/ManagedUITestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace OrvexEngine;
using GameObject = OrvexEngine::GameObject;
using MonoBehaviour = OrvexEngine::MonoBehaviour;
using zembla::Ref;

// Hosts the runners and receives what they send.
class TweenHost : public UIBehaviour
{
    ZEMBLA_CLASS(TweenHost, UIBehaviour)
public:
    void ReceiveColor(Color value) { colors().push_back(value); }
    void ReceiveFloat(float value)
    {
        // The value is recorded before the callback runs. A callback that starts another tween
        // gets that tween's first value at once, nested in this call, and the list must show it
        // after the value that triggered it.
        floats().push_back(value);
        // Calling an empty std::function would throw, so an unset callback is skipped.
        if (onFloat())
            onFloat()(value);
    }
    void Update()
    {
        if (onUpdate())
            onUpdate()();
    }
    // What the next received value and the next update do as well.
    static std::function<void(float)>& onFloat()
    {
        // Function-local statics let a test reach the hooks and lists without the instance. They
        // outlive each test, so the fixture has to clear them.
        static std::function<void(float)> s_OnFloat;
        return s_OnFloat;
    }
    static std::function<void()>& onUpdate()
    {
        static std::function<void()> s_OnUpdate;
        return s_OnUpdate;
    }
    static std::vector<Color>& colors()
    {
        static std::vector<Color> s_Colors;
        return s_Colors;
    }
    static std::vector<float>& floats()
    {
        static std::vector<float> s_Floats;
        return s_Floats;
    }
};

// Describes the class to the scripting runtime. The receivers are looked up by these method names
// when the delegates are built, so a renamed string here must be changed in those lookups too.
void ZemblaDescribe(zembla::ClassBuilder<TweenHost>& c)
{
    c.Name("", "UITestTweenHost").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&TweenHost::ReceiveColor>("ReceiveColor", zembla::kMethodAttrPublic);
    c.Method<&TweenHost::ReceiveFloat>("ReceiveFloat", zembla::kMethodAttrPublic);
    c.Method<&TweenHost::Update>("Update", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TweenHost);

// Frames of 0.1 s, so that the steps' delta times are known.
class TweenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_World = std::make_unique<script_world::ScriptWorld>(0.1);
        m_Host = m_World->AddScript<TweenHost>(m_World->NewObject("Host"));
        // The first frames of a world start the clock; from here on every
        // frame is 0.1 s.
        m_World->Step(3);
        // The expected values are computed from this delta time, so a test must not go on with a
        // different one.
        ASSERT_NEAR(0.1f, Time::get_deltaTime(), 1e-6f);
        TweenHost::colors().clear();
        TweenHost::floats().clear();
        // The time manager is reached globally, so the scale is kept here and put back by
        // TearDown; otherwise a test that sets it to 0 would freeze the scaled tweens of the next
        // one.
        m_TimeScale = GetTimeManager().GetTimeScale();
    }
    void TearDown() override
    {
        // The callbacks may capture locals of the test body by reference, and those are gone by
        // now. They are dropped first, before anything else is torn down.
        TweenHost::onFloat() = nullptr;
        TweenHost::onUpdate() = nullptr;
        GetTimeManager().SetTimeScale(m_TimeScale);
        m_World.reset();
        TweenHost::colors().clear();
        TweenHost::floats().clear();
    }
    // Builds a tween from 0 to 1 that reports to the host, so each value received equals the
    // progress, elapsed time divided by duration.
    FloatTween Floats(float duration, bool ignoreTimeScale = false)
    {
        FloatTween tween{};
        tween.set_startValue(0.0f);
        tween.set_targetValue(1.0f);
        tween.set_duration(duration);
        tween.set_ignoreTimeScale(ignoreTimeScale);
        tween.AddChangedListener(zembla::NewDelegate<ScriptAction<float>>(
            m_Host, zembla::FindMethod(zembla::ClassOf<TweenHost>(), "ReceiveFloat", 1, 1)));
        return tween;
    }
    // Callers often drop the returned reference right after Run. The tween plays on regardless,
    // since the host carries its coroutine.
    Ref<TweenRunner<FloatTween>> FloatRunner(MonoBehaviour* host)
    {
        Ref<TweenRunner<FloatTween>> runner = zembla::New<TweenRunner<FloatTween>>();
        runner->Init(host);
        return runner;
    }
    static void ExpectFloats(const std::vector<float>& expected)
    {
        std::string got;
        for (float f : TweenHost::floats())
            got += std::to_string(f) + " ";
        // The size is checked before the list is indexed, and a mismatch prints what was received.
        // The assertion leaves only this helper, so the calling test continues.
        ASSERT_EQ(expected.size(), TweenHost::floats().size()) << got;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(expected[i], TweenHost::floats()[i], 1e-5f) << i;
    }

    std::unique_ptr<script_world::ScriptWorld> m_World;
    TweenHost* m_Host = nullptr;
    float m_TimeScale = 1.0f;
};

TEST_F(TweenTest, AQuarterSecondAtTenthSecondFramesEndsExactlyOnTheTarget)
{
    struct Case
    {
        float duration;
        std::vector<float> sent;
    };
    // With 0.25 s the progress is 0.1/0.25 = 0.4, then 0.8, then 1.2 clamped to 1.0, and the exact
    // target follows once more. With 0.05 s the first value is already clamped, giving 1.0 twice.
    // A zero duration sends the target a single time.
    for (const Case& c :
         {Case{0.25f, {0.4f, 0.8f, 1.0f, 1.0f}}, Case{0.05f, {1.0f, 1.0f}}, Case{0.0f, {1.0f}}})
    {
        TweenHost::floats().clear();
        FloatRunner(m_Host)->Run(Floats(c.duration));
        // Six frames are more than the longest case needs, so its tween has ended before the next
        // case clears the list, and surplus values would show up.
        m_World->Step(6);
        ExpectFloats(c.sent);
    }
}

TEST_F(TweenTest, AlphaOnlyKeepsTheStartColourChannelsAndRGBOnlyTheStartAlpha)
{
    struct Case
    {
        ColorTweenMode mode;
        Color expected;
    };
    for (const Case& c : {Case{ColorTweenMode::AlphaOnly, Color{1, 0, 0, 0.5f}},
                          Case{ColorTweenMode::RGBOnly, Color{0.5f, 0.5f, 0, 0}},
                          Case{ColorTweenMode::All, Color{0.5f, 0.5f, 0, 0.5f}}})
    {
        TweenHost::colors().clear();
        ColorTween tween{};
        tween.set_startColor(Color{1, 0, 0, 0});
        tween.set_targetColor(Color{0, 1, 0, 1});
        tween.set_mode(c.mode);
        // Without a listener, applying progress is allowed and delivers nothing.
        tween.ApplyProgress(0.5f);
        EXPECT_TRUE(TweenHost::colors().empty()) << "no receiver yet";
        tween.AddChangedListener(zembla::NewDelegate<ScriptAction<Color>>(
            m_Host, zembla::FindMethod(zembla::ClassOf<TweenHost>(), "ReceiveColor", 1, 1)));
        tween.ApplyProgress(0.5f);
        // Progress beyond 1 is clamped. Unclamped, red would run to 1 + 7 * (0 - 1) = -6 in the
        // modes that blend colour; AlphaOnly keeps the start's red of 1.
        tween.ApplyProgress(7.0f);
        ASSERT_EQ(2u, TweenHost::colors().size());
        EXPECT_TRUE(c.expected == TweenHost::colors()[0]) << static_cast<int>(c.mode);
        EXPECT_EQ(c.mode == ColorTweenMode::AlphaOnly ? 1.0f : 0.0f, TweenHost::colors()[1].r)
            << "clamped to 1";
    }
}

TEST_F(TweenTest, AStraightReceiverSetsItsRendererAndStepsAsideWhileOtherListenersAreThere)
{
    OrvexEngine::GameObject* object = m_Host->get_gameObject();
    CanvasRenderer* renderer = object->AddComponent<CanvasRenderer>();
    ASSERT_NE(nullptr, renderer);
    auto setColor = [&](CanvasRenderer* target)
    {
        return zembla::NewDelegate<ScriptAction<Color>>(
            Ref<zembla::Object>(target),
            zembla::FindMethod(zembla::ClassOf<CanvasRenderer>(), "SetColor", 1, 1));
    };
    // The same delegate is kept for adding and removing, so that the removal finds the listener
    // that was added.
    const auto hostAction = zembla::NewDelegate<ScriptAction<Color>>(
        m_Host, zembla::FindMethod(zembla::ClassOf<TweenHost>(), "ReceiveColor", 1, 1));
    ColorTween tween{};
    tween.set_startColor(Color::get_black());
    tween.set_mode(ColorTweenMode::All);
    tween.AddChangedListener(setColor(renderer));
    // The renderer is registered both as a listener and as the straight receiver. The steps below
    // check that it ends up with the right colour whether or not other listeners are present.
    tween.changed->SendStraightTo(renderer);

    struct Step
    {
        const char* what;
        Color target;
        int listenerChange; // +1 adds the host's listener, -1 removes it
        // A running total, not a count per step: it stays at 1 after the removal because the lists
        // are not cleared in between.
        size_t heardByHost;
    };
    const Step steps[] = {
        {"the renderer alone", Color::get_red(), 0, 0},
        {"a listener added later hears the value too", Color::get_blue(), +1, 1},
        {"and no longer once it is removed", Color::get_green(), -1, 1},
    };
    for (const Step& step : steps)
    {
        if (step.listenerChange > 0)
            tween.changed->AddListener(hostAction);
        else if (step.listenerChange < 0)
            tween.changed->RemoveListener(hostAction);
        tween.set_targetColor(step.target);
        tween.ApplyProgress(1.0f);
        EXPECT_TRUE(renderer->GetColor() == step.target) << step.what;
        EXPECT_EQ(step.heardByHost, TweenHost::colors().size()) << step.what;
    }

    // A destroyed renderer is skipped, as its listener would skip it.
    OrvexEngine::Object::DestroyImmediate(renderer);
    ColorTween late{};
    late.AddChangedListener(setColor(renderer));
    late.changed->SendStraightTo(renderer);
    late.set_targetColor(Color::get_red());
    late.ApplyProgress(1.0f);
    // The second tween has no listener on the host, so the total is still 1. What matters is that
    // applying progress returns normally with the renderer destroyed.
    EXPECT_EQ(1u, TweenHost::colors().size());
}

TEST_F(TweenTest, RunTwiceInAFrameLetsOnlyTheSecondFinish)
{
    Ref<TweenRunner<FloatTween>> runner = FloatRunner(m_Host);
    FloatTween first = Floats(0.25f);
    first.set_targetValue(10.0f);
    // No frame passes between the two runs, yet the first tween already delivers 0.4 * 10 = 4.0,
    // since Run sends a value itself. The second run then stops it, so neither 8.0 nor 10.0 ever
    // arrives.
    runner->Run(first);
    runner->Run(Floats(0.25f));
    m_World->Step(6);
    ExpectFloats({4.0f, 0.4f, 0.8f, 1.0f, 1.0f});
}

// A tween from 10 to 11, told apart from the 0-to-1 ones.
FloatTween Shifted(FloatTween tween)
{
    tween.set_startValue(10.0f);
    tween.set_targetValue(11.0f);
    return tween;
}

TEST_F(TweenTest, RunInAnUpdateReplacesTheRunningTweenFromThatFrameOn)
{
    Ref<TweenRunner<FloatTween>> runner = FloatRunner(m_Host);
    runner->Run(Floats(0.25f));
    m_World->Step(1);
    // Run before the frame's coroutine pass, whose step of the old tween was
    // due: the new tween sends its first value only in that frame.
    const FloatTween next = Shifted(Floats(0.25f));
    // Once; the receiver stays set (clearing it from inside would destroy the
    // function while it runs).
    bool ran = false;
    TweenHost::onUpdate() = [&]
    {
        if (ran)
            return;
        ran = true;
        runner->Run(next);
    };
    m_World->Step(1);
    // The old tween's third value, 1.0, is missing because it was replaced before its step came.
    // The new one sends 10.4 just once in this frame; 10.8 has to wait for the next.
    ExpectFloats({0.4f, 0.8f, 10.4f});
    m_World->Step(5);
    ExpectFloats({0.4f, 0.8f, 10.4f, 10.8f, 11.0f, 11.0f});
}

TEST_F(TweenTest, RunFromTheTweensOwnReceiverPlaysTheNewTweenToItsEnd)
{
    // The second value is sent by the last step (0.05 s ends in the first
    // frame), the first by a middle one: both hand over.
    for (int trigger : {1, 2})
    {
        TweenHost::floats().clear();
        Ref<TweenRunner<FloatTween>> runner = FloatRunner(m_Host);
        const FloatTween next = Shifted(Floats(0.25f));
        int received = 0;
        // The counter also goes up for the new tween's values, but it equals the trigger just
        // once, so the tween is handed over a single time.
        TweenHost::onFloat() = [&](float)
        {
            if (++received != trigger)
                return;
            runner->Run(next);
        };
        runner->Run(Floats(0.05f));
        m_World->Step(6);
        TweenHost::onFloat() = nullptr;
        // Handing over at the first value cancels the old tween's closing 1.0. Handing over at the
        // second comes after that value, so both appear.
        if (trigger == 1)
            ExpectFloats({1.0f, 10.4f, 10.8f, 11.0f, 11.0f});
        else
            ExpectFloats({1.0f, 1.0f, 10.4f, 10.8f, 11.0f, 11.0f});
    }
}

TEST_F(TweenTest, RunAfterTheHostStoppedItsCoroutinesStartsTheTweenAgain)
{
    Ref<TweenRunner<FloatTween>> runner = FloatRunner(m_Host);
    runner->Run(Floats(0.25f));
    m_World->Step(1);
    // The host ends the coroutine without the runner being told. The idle frame that follows adds
    // no value, and the next Run must still start afresh instead of relying on the stopped one.
    m_Host->StopAllCoroutines();
    m_World->Step(1);
    runner->Run(Shifted(Floats(0.25f)));
    m_World->Step(6);
    ExpectFloats({0.4f, 0.8f, 10.4f, 10.8f, 11.0f, 11.0f});
}

TEST_F(TweenTest, AnInactiveHostGetsExactlyTheTargetAndNoHostWarnsAndDrops)
{
    m_Host->get_gameObject()->SetActive(false);
    // An inactive host cannot run a coroutine, so the tween jumps to its end: one value, the
    // target, with no steps in between.
    FloatRunner(m_Host)->Run(Floats(0.25f));
    m_World->Step(3);
    ExpectFloats({1.0f});

    TweenHost::floats().clear();
    LogCapture log;
    FloatRunner(nullptr)->Run(Floats(0.25f));
    m_World->Step(3);
    EXPECT_TRUE(TweenHost::floats().empty());
    log.Expect("no host component");
}

TEST_F(TweenTest, TimeScaleZeroStopsOnlyTheScaledTweens)
{
    GetTimeManager().SetTimeScale(0.0f);
    // The step makes the zero scale take effect in the delta time before Run reads it for its
    // first value.
    m_World->Step(1);
    FloatRunner(m_Host)->Run(Floats(0.25f));
    m_World->Step(3);
    // One value comes from Run and one from each of the three frames. All are 0.0 because no
    // scaled time passes, so this tween never ends and is still running below.
    ExpectFloats({0.0f, 0.0f, 0.0f, 0.0f});

    TweenHost::floats().clear();
    FloatTween unscaled = Floats(0.25f, true);
    // Starting at 10 keeps the two running tweens apart in the shared list: values below 10 belong
    // to the scaled one, the rest to the unscaled one.
    unscaled.set_startValue(10.0f);
    unscaled.set_targetValue(11.0f);
    FloatRunner(m_Host)->Run(unscaled);
    m_World->Step(6);
    std::vector<float> scaled, moving;
    for (float value : TweenHost::floats())
        (value < 10.0f ? scaled : moving).push_back(value);
    // The stopped tween goes on sending its start value in each of the six frames, while the
    // unscaled one moves at 0.1 s per frame and finishes.
    EXPECT_EQ(std::vector<float>(6, 0.0f), scaled);
    ASSERT_EQ(4u, moving.size());
    EXPECT_NEAR(10.4f, moving[0], 1e-5f);
    EXPECT_NEAR(10.8f, moving[1], 1e-5f);
    EXPECT_EQ(11.0f, moving[2]);
    EXPECT_EQ(11.0f, moving[3]);
}
} // namespace
