#include "Testing/LogCapture.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/TipRotator.h"
#include "scripts/sky/tests/ClockTestScene.h"

#include <string>
#include <vector>

using namespace sky_test;
using app_scripts::MessageBanner;
using app_scripts::TipRotator;
using zembla::Ref;
using zembla::String;

namespace
{
using Texts = zembla::Array<Ref<String>>;

Ref<Texts> NewTexts(std::initializer_list<const char*> texts)
{
    Ref<Texts> array = Texts::New(static_cast<int32_t>(texts.size()));
    int32_t i = 0;
    for (const char* text : texts)
        (*array)[i++] = String::FromUtf8(text);
    return array;
}

std::vector<std::string> Utf8(const Ref<Texts>& texts)
{
    std::vector<std::string> out;
    for (const Ref<String>& text : *texts)
        out.push_back(text.IsNull() ? "" : text->ToUtf8());
    return out;
}

class TipsAndBannerTest : public SkyWorldTest
{
protected:
    void SetUp() override
    {
        SkyWorldTest::SetUp();
        colours = World().AddScript<app_scripts::ColourHelper>(World().NewObject("Colours"));
        colours->palette = zembla::Array<OrvexEngine::Color>::New(8);
        controller = sky_test::AddController(World(), World().NewObject("Controller"));
        controller->curves = zembla::Array<Ref<OrvexEngine::AnimationCurve>>::New(5);
        for (int32_t i = 0; i < 5; ++i)
            (*controller->curves)[i] = NewLinearCurve();
    }

    TipRotator* NewRotator(std::initializer_list<const char*> tips)
    {
        TipRotator* rotator = World().AddScript<TipRotator>(World().NewObject("Tips"));
        rotator->tipTexts = NewTexts(tips);
        rotator->tipEffects = zembla::Array<Ref<app_scripts::FadeTweenEffect>>::New(3);
        rotator->tipViews = zembla::Array<Ref<text_kit::TextKitBase>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            (*rotator->tipEffects)[i] = World().AddScript<RecordingEffect>(World().NewObject("TipEffect"));
            (*rotator->tipViews)[i] = NewKitText(World(), "TipText");
        }
        return rotator;
    }

    static std::string Shown(TipRotator* rotator, int32_t slot)
    {
        const Ref<String> text = (*rotator->tipViews)[slot]->get_text();
        return text.IsNull() ? "" : text->ToUtf8();
    }

    MessageBanner* NewBanner()
    {
        MessageBanner* banner = World().AddScript<MessageBanner>(World().NewObject("Banner"));
        banner->textMeshes = zembla::Array<Ref<sprite_kit::zorpTextMesh>>::New(1);
        (*banner->textMeshes)[0] = World().NewObject("BannerText")->AddComponent<sprite_kit::zorpTextMesh>();
        banner->effects = zembla::Array<Ref<app_scripts::FadeTweenEffect>>::New(1);
        (*banner->effects)[0] =
            World().AddScript<app_scripts::FadeTweenEffect>(World().NewObject("BannerFade"));
        return banner;
    }

    static std::string BannerText(MessageBanner* banner)
    {
        const Ref<String> text = (*banner->textMeshes)[0]->get_Text();
        return text.IsNull() ? "" : text->ToUtf8();
    }

    app_scripts::ColourHelper* colours = nullptr;
    app_scripts::SceneController* controller = nullptr;
};
} // namespace

TEST_F(TipsAndBannerTest, AShuffleMovesEveryTipAsOneCycle)
{
    TipRotator* rotator = NewRotator({});
    for (int run = 0; run < 20; ++run)
    {
        const Ref<Texts> two = NewTexts({"a", "b"});
        rotator->Shuffle(two);
        EXPECT_EQ(Utf8(two), std::vector<std::string>({"b", "a"}));
        EXPECT_EQ(rotator->tipTexts.Get(), two.Get());
        const Ref<Texts> three = NewTexts({"a", "b", "c"});
        rotator->Shuffle(three);
        const std::vector<std::string> shuffled = Utf8(three);
        EXPECT_TRUE(shuffled == std::vector<std::string>({"b", "c", "a"}) ||
                    shuffled == std::vector<std::string>({"c", "a", "b"}))
            << shuffled[0] << shuffled[1] << shuffled[2];
    }
    const Ref<Texts> one = NewTexts({"a"});
    rotator->Shuffle(one);
    EXPECT_EQ(Utf8(one), std::vector<std::string>({"a"}));
}

TEST_F(TipsAndBannerTest, ThreeTipsFillSlotsOneTwoZeroAndTheNextComesEveryOneAndAHalfSeconds)
{
    TipRotator* rotator = NewRotator({"A", "B", "C"});
    World().Step();
    rotator->StartTips();
    const std::vector<std::string> order = Utf8(rotator->tipTexts);
    EXPECT_EQ(Shown(rotator, 1), order[1]);
    EXPECT_EQ(Shown(rotator, 2), order[2]);
    EXPECT_EQ(Shown(rotator, 0), order[0]);
    EXPECT_EQ(rotator->slotIndex, 0);
    EXPECT_EQ(rotator->tipIndex, 0);

    // A new tip replaces slot 1 with the tip at index 1 again, with a pulse.
    auto* pulse = static_cast<RecordingEffect*>((*rotator->tipEffects)[1].Get());
    (*rotator->tipViews)[1]->set_text(String::Empty());
    World().StepSeconds(1.45);
    EXPECT_EQ(Shown(rotator, 1), "");
    World().StepSeconds(0.1);
    EXPECT_EQ(Shown(rotator, 1), order[1]);
    EXPECT_EQ(pulse->tweens, 1);
    EXPECT_EQ(pulse->lastDuration, 0.75f);
    EXPECT_EQ(rotator->slotIndex, 1);
    rotator->StopTips();
    World().StepSeconds(2.0);
    EXPECT_EQ(rotator->slotIndex, 1);
}

TEST_F(TipsAndBannerTest, EmptyTipsAreSkippedAFrameLaterWithTheSlotMovingOn)
{
    TipRotator* rotator = NewRotator({"A", "", "C"});
    World().Step();
    rotator->StartCoroutine(rotator->ShowTip(true));
    // Index 1 is empty: slot 1 is skipped and slot 2 gets index 2 next frame.
    EXPECT_EQ(Shown(rotator, 1), "");
    World().Step();
    EXPECT_EQ(rotator->tipIndex, 2);
    EXPECT_EQ(rotator->slotIndex, 2);
    EXPECT_EQ(Shown(rotator, 2), "C");
}

TEST_F(TipsAndBannerTest, TheSameMessageTwiceIsLoggedAndLeavesTheBannerIdle)
{
    MessageBanner* banner = NewBanner();
    World().Step();
    banner->StartCoroutine(banner->Show(String::FromUtf8("A")));
    EXPECT_EQ(BannerText(banner), "A");
    EXPECT_FALSE(banner->idle);
    {
        // A gives way to the second request over two seconds; that one finds
        // A shown and leaves the banner idle.
        LogCapture log;
        log.Expect(String::FromUtf16(app_scripts::kBannerSameTextLog)->ToUtf8().c_str(), 1);
        banner->StartCoroutine(banner->Show(String::FromUtf8("A")));
        World().StepSeconds(2.2);
    }
    EXPECT_TRUE(banner->idle);
    EXPECT_EQ(BannerText(banner), "A");
    banner->StartCoroutine(banner->Show(String::FromUtf8("B")));
    EXPECT_EQ(BannerText(banner), "B");
}

TEST_F(TipsAndBannerTest, QuickMessagesShowTheFirstThenTheSecondUntilAFourthArrives)
{
    MessageBanner* banner = NewBanner();
    World().Step();
    banner->StartCoroutine(banner->Show(String::FromUtf8("A")));
    banner->StartCoroutine(banner->Show(String::FromUtf8("B")));
    banner->StartCoroutine(banner->Show(String::FromUtf8("C")));
    World().Step();
    // A gives way over two seconds.
    EXPECT_EQ(BannerText(banner), "A");
    World().StepSeconds(1.9);
    EXPECT_EQ(BannerText(banner), "A");
    World().StepSeconds(0.2);
    EXPECT_EQ(BannerText(banner), "B");
    EXPECT_FALSE(banner->requestPending);
    // C waits: nothing asks B to give way.
    World().StepSeconds(5.0);
    EXPECT_EQ(BannerText(banner), "B");
    banner->StartCoroutine(banner->Show(String::FromUtf8("D")));
    World().StepSeconds(2.2);
    EXPECT_EQ(BannerText(banner), "C");
}
