/*
 * Runs the info panel against a loopback HTTP server with the date frozen, covering the download,
 * the filling of its texts and the reveal and hiding of its parts. A test first sets the reply to
 * serve, then Download steps frames and the main loop until the panel has data or a given line is
 * logged. The service root and the clock are shared beyond the fixture, so SetUp redirects them
 * and TearDown puts them back.
 */
#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/Zembla/corlib/DateTime.h"
#include "Testing/LogCapture.h"
#include "Testing/Sky/LoopbackHttpServer.h"
#include "Testing/Sky/SkyServiceReplies.h"
#include "scripts/sky/InfoPanel.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/tests/SkyTestScene.h"
#include "scripts/sky/tests/SoundRecorder.h"

#include <chrono>
#include <string>

namespace
{
using app_scripts::InfoPanel;
using zembla::DateTime;
using zembla::Ref;
using zembla::String;

std::string Utf8(std::u16string_view text)
{
    return String::FromUtf16(text)->ToUtf8();
}
std::string Utf8(const Ref<String>& text)
{
    // Null gets a text of its own, so a comparison with an empty string fails for a null one.
    return text.IsNull() ? std::string("(null)") : text->ToUtf8();
}

std::string Path()
{
    return Utf8(app_scripts::kInfoPanelUrl);
}

// The panel and its seven texts (each on a canvas of its own) against the
// loopback server, on 2016-11-02 00:00 UTC.
class InfoPanelTest : public sky_test::SkyWorldTest
{
protected:
    void SetUp() override
    {
        SkyWorldTest::SetUp();
        // A failed start ends SetUp here and the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(m_Server.Start());
        const std::string root = m_Server.Url("");
        // Widens the address byte by byte, which is correct as long as it is plain ASCII.
        app_scripts::SetSkyServiceRoot(std::u16string(root.begin(), root.end()));
        DateTime::SetClock(DateTime::kUnixEpochTicks + 1478044800LL * DateTime::kTicksPerSecond);
        m_Panel = World().AddScript<InfoPanel>(World().NewObject("Info"));
        // Pointers to the panel's own fields, so the loop below assigns the fields and not copies
        // of them.
        Ref<text_kit::TextKitBase>* texts[] = {&m_Panel->titleText, &m_Panel->lineText1, &m_Panel->lineText2,
                                               &m_Panel->lineText3, &m_Panel->lineText4, &m_Panel->lineText5,
                                               &m_Panel->yearsText};
        // Every text starts as "before", which lets a test tell an untouched text from one that
        // was written.
        for (Ref<text_kit::TextKitBase>* text : texts)
        {
            *text = sky_test::NewKitText(World(), "InfoText");
            (*text)->set_text(String::FromUtf8("before"));
        }
    }

    void TearDown() override
    {
        m_Server.Stop();
        app_scripts::SetSkyServiceRoot(app_scripts::kDefaultSkyServiceRoot);
        DateTime::UseRealClock();
        SkyWorldTest::TearDown();
    }

    // Frames until the download has ended (a reply read or the error line);
    // false after 20 s of real time.
    bool Download(const LogCapture& log, const char* endLine)
    {
        // The steady clock keeps running while DateTime is frozen, so the limit still works.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The loop waits only if dataReady is false after this frame; for a repeated download the
        // flag from the earlier one must be cleared by then.
        World().Step();
        while (!m_Panel->dataReady && log.Count(endLine) == 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            World().Step();
            // The main loop gets a turn between frames, as stepping the world alone does not run
            // it.
            ios::RunMainLoopOnce(0.001);
        }
        // One more frame for work that follows the moment dataReady is set or the line is logged.
        World().Step();
        return true;
    }

    std::string Shown(const Ref<text_kit::TextKitBase>& text) { return Utf8(text->get_text()); }

    LoopbackHttpServer m_Server;
    InfoPanel* m_Panel = nullptr;
};
} // namespace

TEST_F(InfoPanelTest, SixLinesFillTheTextsAndTheYearsCountWholeDaysSinceTheReferenceDate)
{
    // Splitting at the bars gives six lines: index 0 is the title and 1 to 5 are the line texts.
    m_Server.Serve(Path(), sky_replies::Ok("t|a\r|b|c|d|e"));
    LogCapture log;
    const std::string error = Utf8(app_scripts::kInfoErrorLog);
    ASSERT_TRUE(Download(log, error.c_str()));
    // Shows that the wait ended through dataReady and not through the error line.
    EXPECT_EQ(0, log.Count(error.c_str()));
    EXPECT_TRUE(m_Panel->dataReady);
    EXPECT_EQ(Shown(m_Panel->titleText), "t");
    EXPECT_EQ(Shown(m_Panel->lineText1), "a") << "the stripped text is taken out";
    EXPECT_EQ(Shown(m_Panel->lineText2), "b");
    EXPECT_EQ(Shown(m_Panel->lineText5), "e");
    ASSERT_EQ(6, m_Panel->lines->Length());
    // The gap to the frozen clock is 1478044800 - 973123200 = 504921600 seconds, or 5844 days of
    // 86400 seconds.
    EXPECT_EQ(m_Panel->referenceDate.get_Ticks(),
              DateTime::kUnixEpochTicks + 973123200LL * DateTime::kTicksPerSecond);
    // 5844 days / 365.2425 in single precision is 16.00033.
    EXPECT_EQ(Shown(m_Panel->yearsText), "16.0003" + Utf8(app_scripts::kYearsSuffix));
}

TEST_F(InfoPanelTest, FiveLinesStopAtTheMissingLineAfterDataReadyAndAFailedDownloadKeepsTheTexts)
{
    // Five lines have indices 0 to 4, so reading index 5 for lineText5 throws.
    m_Server.Serve(Path(), sky_replies::Ok("t|a|b|c|d"));
    LogCapture log;
    log.Expect("IndexOutOfRangeException", 1);
    ASSERT_TRUE(Download(log, "IndexOutOfRangeException"));
    // The flag is set before the texts are filled, so it is true even though the filling stopped
    // midway.
    EXPECT_TRUE(m_Panel->dataReady);
    EXPECT_EQ(Shown(m_Panel->lineText4), "d");
    EXPECT_EQ(Shown(m_Panel->lineText5), "before");
    // The title is still untouched although lineText4 was written: it is filled after the line
    // texts, so the exception keeps it from being reached.
    EXPECT_EQ(Shown(m_Panel->titleText), "before");

    // A failed download logs its line and leaves the lines and texts alone.
    m_Server.Serve(Path(), sky_replies::Failing());
    const std::string error = Utf8(app_scripts::kInfoErrorLog);
    log.Expect(error.c_str(), 1);
    // The panel's first download began without a call from the test; a further one has to be
    // started by hand.
    m_Panel->StartCoroutine(m_Panel->DownloadLines());
    ASSERT_TRUE(Download(log, error.c_str()));
    EXPECT_FALSE(m_Panel->dataReady);
    // The array still holds the five lines of the earlier reply.
    EXPECT_EQ(5, m_Panel->lines->Length());
    EXPECT_EQ(Shown(m_Panel->lineText4), "d");
}

TEST_F(InfoPanelTest, TheRevealShowsThePartsOneAfterAnotherWithTheirPopAndHidePartsFadesThemAllOut)
{
    // Stepping the world also runs the panel's own download, so it is given a complete reply.
    m_Server.Serve(Path(), sky_replies::Ok("t|a|b|c|d|e"));
    auto* controller = World().AddScript<app_scripts::SceneController>(World().NewObject("Controller"));
    controller->set_enabled(false);
    controller->curves = zembla::Array<Ref<OrvexEngine::AnimationCurve>>::New(24);
    for (Ref<OrvexEngine::AnimationCurve>& curve : *controller->curves)
        curve = sky_test::NewLinearCurve();
    app_scripts::SceneController::instance = controller;
    InfoPanel::Part* parts[] = {&m_Panel->partA, &m_Panel->partB, &m_Panel->partC, &m_Panel->partD,
                                &m_Panel->partE, &m_Panel->partF, &m_Panel->partG, &m_Panel->partH};
    for (InfoPanel::Part* part : parts)
        *part = World().AddScript<app_scripts::FadeTweenEffect>(
            World().NewObject("Part", m_Panel->get_gameObject()));
    // Without the audio player a part's reveal stops at its click.
    {
        LogCapture log;
        log.Expect("NullReferenceException", 1);
        // The coroutine runs up to its first yield inside StartCoroutine, so the exception is
        // logged before this block closes, with no frame stepped.
        m_Panel->StartCoroutine(m_Panel->RevealPart(m_Panel->partA, 0.1f));
    }
    // isShown is set only after the click, so the failed attempt leaves part A ready to be
    // revealed again.
    EXPECT_FALSE(m_Panel->partA->isShown);
    sky_test::SoundRecorder sounds;
    // Created only now, because the case above depends on there being no player.
    app_scripts::AudioPlayer* player = sky_test::NewAudioPlayer(World());
    World().Step();
    const auto clicks = [&]
    {
        int count = 0;
        // Counts play calls on source 0 only; other calls and other sources add nothing.
        for (const sky_test::SoundCall& call : sky_test::SoundRecorder::Calls())
            count += call.call == "play" && call.source == (*player->sources)[0].Get() ? 1 : 0;
        return count;
    };

    m_Panel->StartCoroutine(m_Panel->RevealRoutine());
    // No frame has been stepped yet: the first click and the first part come within StartCoroutine
    // itself.
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(m_Panel->partA->isShown);
    EXPECT_FALSE(m_Panel->partB->isShown);
    // The pop starts from the curve's start.
    EXPECT_FLOAT_EQ(m_Panel->partA->get_transform()->get_localScale().x, 0.0f);
    World().StepSeconds(0.2);
    EXPECT_FALSE(m_Panel->partB->isShown) << "the first part is followed by a 0.2 s pause";
    EXPECT_EQ(clicks(), 1);
    // At 0.4 s in total the pause is over and part B is out, while the last part still waits.
    World().StepSeconds(0.2);
    EXPECT_TRUE(m_Panel->partB->isShown);
    EXPECT_FALSE(m_Panel->partH->isShown);
    // By 1.4 s in total all eight parts have had their click and finished their pop.
    World().StepSeconds(1.0);
    EXPECT_EQ(clicks(), 8) << "one click on source 0 for each part";
    for (InfoPanel::Part* part : parts)
    {
        EXPECT_TRUE((*part)->isShown);
        // The settle pop ends at curve(1) x 1 + 0.
        EXPECT_FLOAT_EQ((*part)->get_transform()->get_localScale().x, 1.0f);
    }
    // isShown drops within the call, so it is read without stepping a frame for the fade.
    m_Panel->HideParts();
    for (InfoPanel::Part* part : parts)
        EXPECT_FALSE((*part)->isShown);
}
