/*
 * Drives the path view step by step and checks the state each step leaves: records downloaded and
 * parsed, positions looked up by time, the line window built, the marker and its labels shown.
 * Replies come from a loopback server in real time while the script world advances frame by frame,
 * so the fixture alternates between the two until a condition holds. Lookups need the ready flag,
 * the record arrays and a segment width, and a download does not supply the width; many tests
 * therefore write these fields directly. The second fixture adds a camera rig, effects and
 * hand-made windows to the first.
 */
#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/Zembla/tests/ScopedClock.h"
#include "Platform/Zembla/tests/ZemblaTestSupport.h"
#include "Runtime/Shaders/PropertyLookup/ShaderPropertyLookup.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Testing/LogCapture.h"
#include "Testing/Sky/LoopbackHttpServer.h"
#include "Testing/Sky/SkyServiceReplies.h"
#include "scripts/Lines/tests/LineTestSupport.h"
#include "managed/OrvexEngine/Time.h"
#include "scripts/sky/CameraRig.h"
#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/TimeKeeper.h"
#include "scripts/sky/tests/AnimatorTestSupport.h"
#include "scripts/sky/tests/PathSceneSupport.h"
#include "scripts/sky/tests/SkyTestScene.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <limits>
#include <string>

#include <unistd.h>

namespace
{
using app_scripts::PathLineView;
using OrvexEngine::Color;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using zembla::Ref;
using zembla::String;
namespace replies = sky_replies;
using sky_test::Ints;
using sky_test::Vectors;

constexpr const char* kPathPath = "/sky/path.txt";
constexpr const char* kLabelPath = "/sky/labels.txt";

// 2016-11-02 00:00:00 UTC.
constexpr int32_t kNow = 1478044800;

// Compares each component separately within 1e-5, which leaves room for single-precision rounding
// at the small coordinates used here.
void ExpectNear(Vector3 a, Vector3 b, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// One path record: elevation and azimuth in radians, the flag and the time.
std::string Record(const char* elevation, const char* azimuth, const char* flag, const char* time)
{
    return std::string(elevation) + ";" + azimuth + ";" + flag + ";" + time;
}

// The path view with the clock, the angle maths and the palette, against the
// loopback server, on the line kit's cameras.
class PathLineViewTest : public sky_test::PathSceneTest
{
protected:
    // The server has to run before its address can be asked for, and the service root has to point
    // at it before a download starts. The past, near and palette choices all differ between plain
    // and flagged, so a wrong pick shows up in a colour comparison.
    void SetUp() override
    {
        PathSceneTest::SetUp();
        ASSERT_TRUE(m_Server.Start());
        // The address is widened character by character below, which is correct only because it is
        // plain ASCII.
        const std::string root = m_Server.Url("");
        app_scripts::SetSkyServiceRoot(std::u16string(root.begin(), root.end()));
        m_View = World().AddScript<PathLineView>(World().NewObject("PathView"));
        m_View->markerSettings = zembla::New<app_scripts::PathMarkerSettings>();
        m_View->widthCurve = sky_test::NewLinearCurve();
        m_View->futurePaletteIndexPlain = 0;
        m_View->futurePaletteIndexFlagged = 1;
        m_View->pastColourPlain = Color(0.5f, 0.5f, 0.5f, 1.0f);
        m_View->pastColourFlagged = Color(0.25f, 0.25f, 0.25f, 1.0f);
        m_View->nearColourPlain = Color(0.0f, 0.0f, 0.5f, 1.0f);
        m_View->nearColourFlagged = Color(0.0f, 0.5f, 0.0f, 1.0f);
    }

    // The service root is a global setting, so it goes back to its default here; otherwise later
    // tests would ask a server that has stopped. The view belongs to the world, so its lines must
    // be destroyed before the base class takes the world down.
    void TearDown() override
    {
        m_Server.Stop();
        app_scripts::SetSkyServiceRoot(app_scripts::kDefaultSkyServiceRoot);
        // The lines' meshes are not the world's: they go with the lines.
        m_View->DestroyLines();
        PathSceneTest::TearDown();
    }

    // Steps the world until the condition holds; false after 20 s.
    bool RunUntil(const std::function<bool()>& done)
    {
        // The limit is measured on the steady clock, not on the world's time, because replies
        // arrive over a real connection however fast the frames are stepped.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // Both halves are needed: the step advances the coroutines, and the main loop turn
            // runs what was queued for the main thread. A condition that already holds returns
            // without a single step.
            World().Step();
            ios::RunMainLoopOnce(0.001);
        }
        return true;
    }

    // One path download to its end (the parse replaces pathTimes; a failure
    // logs its line).
    bool DownloadPath(const LogCapture& log)
    {
        // The end is recognised by change, not by value: either a new array object stands in
        // pathTimes or the error count has grown. Counting from the present number keeps an
        // earlier failure in the same log from ending the wait. The result is true for success and
        // failure alike, so callers must check pathDataReady to tell them apart.
        const zembla::Array<int32_t>* before = m_View->pathTimes.Get();
        const int errors = log.Count(Utf8(app_scripts::kDownloadErrorLogPrefix).c_str());
        m_View->StartCoroutine(m_View->DownloadPathData());
        const bool done = RunUntil(
            [&]
            {
                return m_View->pathTimes.Get() != before ||
                       log.Count(Utf8(app_scripts::kDownloadErrorLogPrefix).c_str()) > errors;
            });
        // The parse's last frame and the download waiting for it.
        World().Step(3);
        return done;
    }

    static std::string Utf8(std::u16string_view text) { return String::FromUtf16(text)->ToUtf8(); }

    // Three records at times 0, 100 and 200 with the segment width of three
    // records, as the marker leaves it.
    void SetThreeRecords()
    {
        // The near and horizon points are two and three times the path points, so one expected
        // point serves all three lookups. Only record 1 is flagged, which makes times from 100 up
        // to 200 the flagged stretch. The width 0.5 is 1 / (3 - 1), one step between records as a
        // share of the whole span.
        m_View->pathTimes = Ints({0, 100, 200});
        m_View->pathPoints = Vectors({{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}});
        m_View->nearPoints = Vectors({{2, 0, 0}, {0, 0, 2}, {-2, 0, 0}});
        m_View->horizonPoints = Vectors({{3, 0, 0}, {0, 0, 3}, {-3, 0, 0}});
        m_View->pathAngles = zembla::Array<Vector2>::New(3);
        (*m_View->pathAngles)[0] = Vector2(10, 20);
        (*m_View->pathAngles)[1] = Vector2(30, 40);
        (*m_View->pathAngles)[2] = Vector2(50, 60);
        m_View->pathFlags = zembla::Array<bool>::New(3);
        (*m_View->pathFlags)[1] = true;
        m_View->pathDataReady = true;
        m_View->segmentWidth = 0.5f;
    }

    LoopbackHttpServer m_Server;
    // Owned by the world; valid from SetUp until the base class's TearDown.
    PathLineView* m_View = nullptr;
};
} // namespace

TEST_F(PathLineViewTest, TheLastPieceAfterTheFinalSeparatorIsNoRecord)
{
    const std::string a = Record("0.5", "1.0", " TRUE ", "2016-11-02 10:00:00");
    const std::string b = Record("0.25", "-0.5", "false", "2016-11-02 10:01:00");
    const std::string c = Record("0", "3.0", "False", "2016-11-02 10:02:00");
    struct Case
    {
        std::string body;
        int32_t records;
    };
    // A separator ends a record, so the piece after the last one is dropped whatever it holds. The
    // first body splits into four pieces, the last empty, and gives three records. The second
    // splits into three pieces and gives two records, although its last piece is a complete
    // record.
    for (const Case& k : {Case{a + "|" + b + "|" + c + "|", 3}, Case{a + "|" + b + "|\r" + c, 2}})
    {
        m_Server.ServePrefix(kPathPath, replies::Ok(k.body));
        LogCapture log;
        ASSERT_TRUE(DownloadPath(log));
        EXPECT_TRUE(m_View->pathDataReady);
        // The raw pieces are kept including the dropped one, hence one more than the records.
        EXPECT_EQ(m_View->pathLines->Length(), k.records + 1);
        ASSERT_EQ(m_View->pathTimes->Length(), k.records) << k.body;
        EXPECT_EQ(m_View->pathPoints->Length(), k.records);
        // The flag text was " TRUE ": surrounding blanks and letter case do not matter.
        EXPECT_TRUE((*m_View->pathFlags)[0]);
        EXPECT_FALSE((*m_View->pathFlags)[1]);
        // The expected time goes through the same clock conversion as the parsed one, so the check
        // does not depend on the machine's time zone.
        const int32_t first =
            m_Clock->UnixSecondsOf(zembla::DateTime::Parse(String::FromUtf8("2016-11-02 10:00:00")));
        EXPECT_EQ((*m_View->pathTimes)[0], first);
        EXPECT_EQ((*m_View->pathTimes)[1], first + 60);
        const Vector2 angles = (*m_View->pathAngles)[0];
        // The reply holds radians and the view stores degrees: 0.5 becomes 28.6478897 and 1.0
        // becomes 57.2957795.
        EXPECT_NEAR(angles.x, 28.6478897f, 1e-4f);
        EXPECT_NEAR(angles.y, 57.2957795f, 1e-4f);
        ExpectNear((*m_View->pathPoints)[0], app_scripts::SkyAnglesToDirection(angles.x, angles.y, 4.2f),
                   "path");
        ExpectNear((*m_View->nearPoints)[0], app_scripts::SkyAnglesToDirection(angles.x, angles.y, 4.01f),
                   "near");
        // The horizon point keeps the record's azimuth but takes elevation 0, so it lies straight
        // below or above the near point's direction.
        ExpectNear((*m_View->horizonPoints)[0], app_scripts::SkyAnglesToDirection(0.0f, angles.y, 4.01f),
                   "horizon");
    }
}

TEST_F(PathLineViewTest, ARecordThatDoesNotParseEndsTheParseThereWithTheDataStillReady)
{
    const std::string good = Record("0.5", "1.0", "true", "2016-11-02 10:00:00");
    const std::string badAngle = Record("0.5x", "1.0", "true", "2016-11-02 10:01:00");
    // The broken record stands between two good ones, so the test shows both that the first
    // survives and that the third is not reached.
    m_Server.ServePrefix(kPathPath, replies::Ok(good + "|" + badAngle + "|" + good + "|"));
    LogCapture log;
    log.Expect("FormatException", 1);
    ASSERT_TRUE(DownloadPath(log));
    EXPECT_TRUE(m_View->pathDataReady);
    // The arrays are sized from the number of pieces before any record is read, so the length is 3
    // although only one record is complete. Unread slots hold 0 and false.
    ASSERT_EQ(m_View->pathTimes->Length(), 3);
    EXPECT_NE((*m_View->pathTimes)[0], 0);
    // The bad record's flag was read before its angle; nothing after it.
    EXPECT_TRUE((*m_View->pathFlags)[1]);
    EXPECT_EQ((*m_View->pathTimes)[1], 0);
    EXPECT_FALSE((*m_View->pathFlags)[2]);
    EXPECT_EQ((*m_View->pathTimes)[2], 0);
}

TEST_F(PathLineViewTest, AFailedDownloadLogsAndKeepsTheOldDataNotReadyUntilALaterSuccess)
{
    const std::string body = Record("0.5", "1.0", "true", "2016-11-02 10:00:00") + "|";
    m_Server.ServePrefix(kPathPath, replies::Ok(body));
    LogCapture log;
    ASSERT_TRUE(DownloadPath(log));
    // Holding references keeps the first download's arrays alive, so the identity checks below
    // cannot be fooled by a new array placed at the same address.
    const Ref<zembla::Array<Ref<String>>> lines = m_View->pathLines;
    const Ref<zembla::Array<int32_t>> times = m_View->pathTimes;

    m_Server.ServePrefix(kPathPath, replies::Failing());
    log.Expect(Utf8(app_scripts::kDownloadErrorLogPrefix).c_str(), 1);
    ASSERT_TRUE(DownloadPath(log));
    // A failed download takes the ready flag away but leaves the arrays in place, so code that
    // reads them must look at the flag first.
    EXPECT_FALSE(m_View->pathDataReady);
    EXPECT_EQ(m_View->pathLines.Get(), lines.Get());
    EXPECT_EQ(m_View->pathTimes.Get(), times.Get());
    // Every lookup gives its empty result meanwhile.
    m_View->segmentWidth = 1.0f;
    // The segment width is set to 1 beforehand, so the zero vector here comes from the missing
    // ready flag and not from a missing width, which would give (0, 1, 0).
    ExpectNear(m_View->PathPointAt((*times)[0]), Vector3::get_zero(), "not ready");
    EXPECT_EQ(m_View->ClampTime((*times)[0]), 0);

    // Two records instead of one, so the new length proves that the arrays were replaced and not
    // merely declared ready again.
    m_Server.ServePrefix(kPathPath, replies::Ok(body + body));
    ASSERT_TRUE(DownloadPath(log));
    EXPECT_TRUE(m_View->pathDataReady);
    EXPECT_EQ(m_View->pathTimes->Length(), 2);
}

TEST_F(PathLineViewTest, LabelRecordsKeepTheirTextAndTime)
{
    m_Server.ServePrefix(kLabelPath,
                         replies::Ok("2016-11-02 10:00:00=Rising;low\r\n|2016-11-02 10:05:00=High;south|"));
    m_View->StartCoroutine(m_View->DownloadLabelData());
    ASSERT_TRUE(RunUntil([&] { return !m_View->labelTimes.IsNull(); }));
    World().Step(3);
    EXPECT_TRUE(m_View->labelDataReady);
    ASSERT_EQ(m_View->labelTexts->Length(), 2);
    // Only the part after "=" is the text. The semicolon stays in it, because the split into two
    // lines comes later, when the label is shown; the line end before the separator is gone.
    EXPECT_EQ((*m_View->labelTexts)[0]->ToUtf8(), "Rising;low");
    EXPECT_EQ((*m_View->labelTimes)[1] - (*m_View->labelTimes)[0], 300);
}

TEST_F(PathLineViewTest, TheDataRefreshesFirstAndThenOnlyWhenMoreThan30MinutesOld)
{
    // Empty replies are enough, since this test looks only at when a refresh starts. An empty body
    // still counts as a successful download and sets the ready flag.
    m_Server.ServePrefix(kPathPath, replies::Ok(""));
    m_Server.ServePrefix(kLabelPath, replies::Ok(""));
    const zembla::DateTime start = m_Clock->UtcFromUnix(kNow);
    m_Clock->zoneNow = start;
    m_View->CheckRefresh();
    EXPECT_TRUE(m_View->refreshedOnce);
    EXPECT_EQ(m_View->lastRefresh, start);
    struct Case
    {
        int64_t ticksLater;
        bool refreshes;
    };
    // Ticks are 100 ns long, 10,000,000 to the second, so 30 minutes are 18,000,000,000 ticks.
    constexpr int64_t kThirtyMinutes = 30LL * 60 * 10000000;
    // The limit is exclusive: exactly 30 minutes does not refresh and a single tick more does. One
    // of these two cases starts downloads, so with the first refresh there are two rounds of two
    // requests, the four awaited below.
    for (const Case& c : {Case{kThirtyMinutes, false}, Case{kThirtyMinutes + 1, true}})
    {
        m_View->lastRefresh = start;
        m_Clock->zoneNow = zembla::DateTime::FromTicks(start.get_Ticks() + c.ticksLater, start.get_Kind());
        m_View->CheckRefresh();
        EXPECT_EQ(m_View->lastRefresh == m_Clock->zoneNow, c.refreshes) << c.ticksLater;
    }
    // Both refreshes' downloads to their ends.
    ASSERT_TRUE(RunUntil(
        [&] { return m_Server.Requests().size() == 4u && m_View->pathDataReady && m_View->labelDataReady; }));
    World().Step(3);
}

TEST_F(PathLineViewTest, LookupsInterpolateBetweenTheBracketingRecords)
{
    SetThreeRecords();
    struct Case
    {
        int32_t time;
        Vector3 point;
    };
    const Vector3 none(0.0f, 1.0f, 0.0f);
    // A time becomes a share of the span of 200, and segment g covers [g * 0.5, g * 0.5 + 0.5).
    // Time 50 is 0.25, halfway along segment 0; 150 is 0.75, halfway along segment 1. The last
    // record has a segment too, from 1.0 to 1.5, but nothing to blend towards, so 200 and 250 give
    // its own point. Time 300 is 1.5, outside that half-open range, and gives the up vector, as
    // does -1.
    for (const Case& c : {Case{0, {1, 0, 0}}, Case{50, {0.5f, 0, 0.5f}}, Case{150, {-0.5f, 0, 0.5f}},
                          Case{200, {-1, 0, 0}}, Case{250, {-1, 0, 0}}, Case{300, none}, Case{-1, none}})
    {
        ExpectNear(m_View->PathPointAt(c.time), c.point, "path " + std::to_string(c.time));
        ExpectNear(m_View->NearPointAt(c.time), c.point == none ? none : c.point * 2.0f,
                   "near " + std::to_string(c.time));
        ExpectNear(m_View->HorizonPointAt(c.time), c.point == none ? none : c.point * 3.0f,
                   "horizon " + std::to_string(c.time));
    }
    // A lookup also leaves its segment behind in the view's fields. Time 150 lies in segment 1, so
    // the start is record 1's point and the end angles are record 2's.
    m_View->PathPointAt(150);
    ExpectNear(m_View->segmentStart, Vector3(0, 0, 1), "segment start");
    ExpectNear(m_View->segmentEndAngles, Vector3(50, 60, 0), "segment end angles");
    // Clamping uses the last record's time as its limit, so 250 becomes 200 even though a point
    // lookup still accepts 250.
    EXPECT_EQ(m_View->ClampTime(250), 200);
    EXPECT_EQ(m_View->ClampTime(-50), 0);
    EXPECT_EQ(m_View->ClampTime(120), 120);
    const Vector2 last = m_View->AnglesAt(200);
    EXPECT_FLOAT_EQ(last.x, 50.0f);
    EXPECT_FLOAT_EQ(last.y, 60.0f);
    // Halfway between the elevations 10 and 30.
    EXPECT_FLOAT_EQ(m_View->AnglesAt(50).x, 20.0f);
    // A flag is not blended: it is that of the record where the segment begins, record 0 for time
    // 50 and record 1 for time 150.
    EXPECT_FALSE(m_View->FlagAt(50));
    EXPECT_TRUE(m_View->FlagAt(150));

    // Before the marker has set the segment width no segment holds any time.
    m_View->segmentWidth = 0.0f;
    for (int32_t t : {0, 50, 200})
        ExpectNear(m_View->PathPointAt(t), none, "no width " + std::to_string(t));
    EXPECT_FALSE(m_View->FlagAt(150));
    // Not ready and not found are different results: the zero vector here, the up vector when no
    // segment matches.
    m_View->pathDataReady = false;
    ExpectNear(m_View->PathPointAt(50), Vector3::get_zero(), "not ready");
    EXPECT_EQ(m_View->ClampTime(50), 0);
}

TEST_F(PathLineViewTest, ClampTimeKeepsTheWholeSecondsOfClockTimes)
{
    SetThreeRecords();
    m_View->pathTimes = Ints({kNow, kNow + 1800, kNow + 3600});
    // Unix times of this size are 128 apart in single precision, so a detour through float would
    // turn kNow + 77 into kNow + 128 and kNow + 1 into kNow. The odd offsets make such a loss
    // visible.
    for (int32_t offset : {1, 77, 1799, 3599})
        EXPECT_EQ(m_View->ClampTime(kNow + offset), kNow + offset) << offset;
    EXPECT_EQ(m_View->ClampTime(kNow - 5), kNow);
    EXPECT_EQ(m_View->ClampTime(kNow + 4000), kNow + 3600);
}

TEST_F(PathLineViewTest, TheWindowSpansTwoNSamplesAroundNowAndColoursTheFutureFromThePalette)
{
    SetThreeRecords();
    m_View->pathTimes = Ints({kNow - 100, kNow, kNow + 100});
    // Three records plus the piece after the last separator, as a download leaves them. The end of
    // the drawn range is taken from this length: 4 - 3 = 1.
    m_View->pathLines = zembla::Array<Ref<String>>::New(4);
    m_View->halfWindowCount = 2;
    m_Clock->textUnixSeconds = kNow;
    m_View->BuildLines();
    ASSERT_TRUE(m_View->linesBuilt);
    ASSERT_EQ(m_View->windowTimes->Length(), 4);
    // With a half count of 2 there are four samples 15 s apart, at -30, -15, 0 and +15 s from now.
    // Four samples bound three segments, hence three colours.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ((*m_View->windowTimes)[i], kNow - 30 + 15 * i) << i;
    EXPECT_EQ((*m_View->windowDates)[3], m_Clock->UtcFromUnix(kNow + 15));
    ASSERT_EQ(m_View->lineAColours->Length(), 3);
    auto& palette = *app_scripts::ColourHelper::instance->palette;
    // Segments 0 and 1 lie before now, segment 2 at now: all past colours;
    // the flag of the second record's segment picks the flagged ones.
    EXPECT_EQ((*m_View->lineAColours)[0], m_View->pastColourPlain);
    EXPECT_EQ((*m_View->lineAColours)[2], m_View->pastColourFlagged);
    EXPECT_EQ((*m_View->lineBColours)[2], m_View->nearColourFlagged);
    EXPECT_EQ((*m_View->lineBColours)[0], m_View->nearColourPlain);
    // Before the path begins the samples clamp to its first time, after now:
    // the palette colours (no segment holds them, so not flagged).
    m_Clock->textUnixSeconds = kNow - 200;
    // The samples would run from kNow - 230 to kNow - 185, all before the first record at kNow -
    // 100, so all four become that time. It is later than the clock's now, which makes every
    // segment a future one.
    m_View->BuildLines();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ((*m_View->lineAColours)[i], palette[0]) << i;
    EXPECT_EQ((*m_View->windowTimes)[2], kNow - 100);
    m_Clock->textUnixSeconds = kNow;
    m_View->BuildLines();
    // Widths follow the curve along the window at 0.003 of the screen width.
    EXPECT_FLOAT_EQ((*m_View->baseWidths)[0], 0.0f);
    // Index 2 is read at 2/3 of the way along the curve, and the straight curve returns that same
    // value.
    EXPECT_FLOAT_EQ((*m_View->baseWidths)[2], 2.0f / 3.0f * line_test::kScreenWidth * 0.003f);

    // Both lines through the window, drawn from index 1 to the reply's
    // length - 3 (the kit clamps it).
    ASSERT_FALSE(m_View->lineA.IsNull());
    ASSERT_FALSE(m_View->lineB.IsNull());
    // The lines hold the view's own window arrays, not copies, so whoever changes the points in
    // place changes what the lines refer to.
    EXPECT_EQ(m_View->lineA->points3D.Get(), m_View->windowPoints.Get());
    EXPECT_EQ(m_View->lineB->points3D.Get(), m_View->windowNearPoints.Get());
    EXPECT_EQ(m_View->lineA->visibleFrom, 1);
    EXPECT_EQ(m_View->lineA->visibleTo, 1);
    EXPECT_FALSE(line_kit::LineObject::errorRaised);

    // A rebuild replaces both lines; DestroyLines clears them.
    const Ref<OrvexEngine::GameObject> first = m_View->lineA->lineGameObject;
    m_View->RebuildLines();
    // Destroyed objects go at the end of a frame, so the step has to come before the check. The
    // reference itself stays non-null; only the conversion to bool tells that the object is gone.
    World().Step();
    EXPECT_FALSE(OrvexEngine::Object::op_Implicit(first.Get()));
    EXPECT_TRUE(OrvexEngine::Object::op_Implicit(m_View->lineA->lineGameObject.Get()));
    m_View->DestroyLines();
    EXPECT_TRUE(m_View->lineA.IsNull());
    EXPECT_TRUE(m_View->lineB.IsNull());
    // A second call with no lines left must be harmless, because TearDown makes the same call
    // after every test.
    m_View->DestroyLines();
}

TEST(PathSegmentSearch, TheFirstSegmentHoldingThePositionAsAFullScanFindsIt)
{
    // States the rule in its plainest form: the lowest g whose half-open range [g * width, g *
    // width + width) holds the position, or -1. Rounding can make neighbouring ranges overlap or
    // leave a gap, so the bounds must be computed in floats exactly like this for the comparison
    // to mean anything.
    const auto scan = [](float position, float width, int32_t count)
    {
        for (int32_t g = 0; g <= count - 1; ++g)
        {
            const float start = static_cast<float>(g) * width;
            if (start <= position && position < width + start && g < count)
                return g;
        }
        return -1;
    };
    for (int32_t count : {1, 2, 3, 7, 2000})
    {
        const float width = count > 1 ? 1.0f / static_cast<float>(count - 1) : 1.0f;
        // Besides the fitting width, three odd ones are tried. A width of 0 gives empty ranges, so
        // nothing is found. 0.5 does not fit most of the counts. With infinity the first start is
        // 0 * infinity, not a number, and the later starts are infinite, so again nothing is
        // found.
        for (float width2 : {width, 0.0f, 0.5f, std::numeric_limits<float>::infinity()})
            for (int32_t step = -20; step <= 1200; ++step)
            {
                // Positions from -0.02 to 1.2 cover both sides of the valid range. Each is
                // computed from the integer step, so no rounding error builds up.
                const float position = static_cast<float>(step) / 1000.0f;
                ASSERT_EQ(app_scripts::FindPathSegment(position, width2, count),
                          scan(position, width2, count))
                    << position << " " << width2 << " " << count;
            }
        // Comparisons with a value that is not a number are false, so no segment may claim it.
        EXPECT_EQ(app_scripts::FindPathSegment(std::numeric_limits<float>::quiet_NaN(), width, count), -1);
    }
}

TEST_F(PathLineViewTest, TheMarkerStandsWhereAnEphemerisPutsTheBodyInAZoneTwoHoursAhead)
{
    const sky_test::EphemerisReplies replies = sky_test::WriteEphemerisReplies();
    if (!replies.written)
        GTEST_SKIP() << "no python3 with ephem";
    const std::string& path = replies.path;
    std::istringstream expected(replies.expected);

    // The replies' times are UTC wall clock without a zone; the clock reads
    // its own UTC text the same way, so both agree whatever the zone.
    zembla::testing::ScopedTimeZone zone("XYZ-2");
    // In the zone string the sign counts westward, so "-2" means two hours ahead of UTC.
    Disabled<app_scripts::SceneController>("Controller")->clockText =
        sky_test::NewKitText(World(), "ClockText");
    Disabled<app_scripts::SettingsScreen>("Settings");
    m_View->markerTransform = World().NewObject("Marker")->get_transform();
    m_Server.ServePrefix(kPathPath, sky_replies::Ok(path));
    LogCapture log;
    ASSERT_TRUE(DownloadPath(log));
    ASSERT_EQ(m_View->pathTimes->Length(), 121);
    m_Server.ServePrefix(kLabelPath, sky_replies::Ok(replies.labels));
    m_View->StartCoroutine(m_View->DownloadLabelData());
    ASSERT_TRUE(RunUntil([&] { return !m_View->labelTimes.IsNull(); }));
    World().Step(3);
    ASSERT_EQ(m_View->labelTimes->Length(), 13);
    int checks = 0;
    int64_t seconds = 0;
    double altitude = 0.0, azimuth = 0.0;
    while (expected >> seconds >> altitude >> azimuth)
    {
        // The fake clock must be in force before Refresh reads it, and it lasts for one turn of
        // the loop. The marker's position is read without a world step, so the coroutine has to
        // place it in its first run.
        zembla::testing::ScopedClock clock(seconds);
        m_Clock->Refresh();
        m_View->StartCoroutine(m_View->MoveMarker());
        const Vector2 angles =
            app_scripts::SkyAngleMath::instance->DirectionToAngles(m_View->markerTransform->get_position());
        const double degrees = 180.0 / 3.14159265358979;
        EXPECT_NEAR(angles.x * degrees, altitude, 0.01) << seconds;
        // DirectionToAngles counts the azimuth the other way round.
        const double turn = std::remainder(-angles.y * degrees - azimuth, 360.0);
        EXPECT_NEAR(turn, 0.0, 0.01) << seconds;
        // The label lookup answers once the labels are in (with the path's
        // segment width it finds a label only in the first records).
        ASSERT_FALSE(m_View->LabelAt(m_Clock->textUnixSeconds).IsNull());
        ++checks;
    }
    // Guards the loop itself: if the expected text were empty or unreadable, no check would run
    // and the test would pass without testing anything.
    EXPECT_EQ(checks, 6);
}

TEST_F(PathLineViewTest, TheTimerRefreshesAtOnceAndDebugMarkersStandAtThePathPoints)
{
    const std::string body = Record("0.5", "1.0", "true", "2016-11-02 10:00:00") + "|" +
                             Record("0.1", "2.0", "false", "2016-11-02 10:01:00") + "|";
    m_Server.ServePrefix(kPathPath, replies::Ok(body));
    m_Server.ServePrefix(kLabelPath, replies::Ok(""));
    m_View->markerSettings->showDebugMarkers = true;
    m_Clock->zoneNow = m_Clock->UtcFromUnix(kNow);
    // The spheres come with their colliders, as in the player: nothing is
    // refused or logged.
    LogCapture log;
    m_View->StartAutoRefresh();
    // Exactly two requests, one for the path and one for the labels, show that the timer's first
    // call comes at once and is not doubled.
    ASSERT_TRUE(RunUntil(
        [&]
        {
            return m_Server.Requests().size() == 2u && m_View->pathDataReady && m_View->labelDataReady &&
                   !m_View->pathTimes.IsNull() && !m_View->labelTimes.IsNull();
        }));
    World().Step(3);
    EXPECT_TRUE(m_View->refreshedOnce);
    ASSERT_TRUE(OrvexEngine::Object::op_Implicit(m_View->debugMarkerRoot.Get()));
    const Ref<OrvexEngine::Transform> root = m_View->debugMarkerRoot->get_transform();
    ASSERT_EQ(root->get_childCount(), 2);
    for (int32_t i = 0; i < 2; ++i)
        ExpectNear(root->GetChild(i)->get_position(), (*m_View->pathPoints)[i],
                   "marker " + std::to_string(i));
    // The refresh repeats, so it is cancelled by its method name before the test takes the markers
    // away.
    m_View->CancelInvoke(String::FromUtf16(app_scripts::kMethodCheckRefresh));
    // Destroyed at once, since no further frame follows in this test to carry out a delayed
    // destruction.
    OrvexEngine::Object::DestroyImmediate(m_View->debugMarkerRoot.Get());
}

namespace
{
// Reads the fourth component of a global shader colour straight from the device's property sheet,
// so the tests see what a shader would get and not a copy kept by the view.
float GlobalAlpha(std::u16string_view name)
{
    const int32_t id = OrvexEngine::Shader::PropertyToID(String::FromUtf16(name));
    return FindVectorValue(&GlobalPassContext().properties, nullptr, id, nullptr)[3];
}

// The path view's presentation, with the camera rig's camera at (0, 0, 5).
class PathPresentationTest : public PathLineViewTest
{
protected:
    void SetUp() override
    {
        PathLineViewTest::SetUp();
        m_Rig = Disabled<app_scripts::CameraRig>("Rig");
        m_Rig->viewCamera = m_Camera;
        m_Camera->get_transform()->set_position(Vector3(0, 0, 5));
        m_View->nearestMarker = World().NewObject("NearestMarker")->get_transform();
        m_View->showEffect = Disabled<app_scripts::FadeTweenEffect>("Show");
        m_View->labelEffect = Disabled<app_scripts::FadeTweenEffect>("Label");
    }

    // Two labels 300 s apart from kLabelStart, and the three records.
    void DownloadLabels(const std::string& reply)
    {
        // Usable once per test: the wait ends as soon as labelTimes is non-null, which would
        // already hold at a second call. The three records are set last because label lookups also
        // depend on the path's segment width.
        m_Server.ServePrefix(kLabelPath, replies::Ok(reply));
        m_View->StartCoroutine(m_View->DownloadLabelData());
        ASSERT_TRUE(RunUntil([&] { return !m_View->labelTimes.IsNull(); }));
        World().Step(3);
        SetThreeRecords();
    }

    // A window of horizon points, each time that of the first label.
    void SetWindow(std::initializer_list<Vector3> horizon)
    {
        // Needs the labels to be downloaded first, since each window time is copied from the first
        // label. The angles stay at zero.
        m_View->windowHorizonPoints = Vectors(horizon);
        m_View->windowPoints = Vectors(horizon);
        const int32_t count = m_View->windowHorizonPoints->Length();
        m_View->windowAngles = zembla::Array<Vector2>::New(count);
        m_View->windowTimes = zembla::Array<int32_t>::New(count);
        for (int32_t i = 0; i < count; ++i)
            (*m_View->windowTimes)[i] = (*m_View->labelTimes)[0];
    }

    app_scripts::CameraRig* m_Rig = nullptr;
};
} // namespace

TEST_F(PathPresentationTest, CleanLabelEmptiesTheNoLabelTextAndCutsAtTheFirstCutCharacters)
{
    const struct
    {
        std::u16string text;
        std::string clean;
    } cases[] = {
        {std::u16string(app_scripts::kNoLabelText), ""},
        {u"Sun high", "Sun high"},
        {u"Sun (high) [x]", "Sun "},
        {u"Sun [x] (high)", "Sun "},
        {u"(all cut", ""},
        {u"", ""},
    };
    // The text ends before whichever of "(" and "[" comes first, and the blank in front of it
    // stays: "Sun (high) [x]" and "Sun [x] (high)" both give "Sun ".
    for (const auto& c : cases)
        EXPECT_EQ(m_View->CleanLabel(String::FromUtf16(c.text))->ToUtf8(), c.clean) << c.clean;
}

TEST_F(PathPresentationTest, TheNearestWindowPointTakesTheLowerIndexOfEqualDistancesAndItsLabel)
{
    DownloadLabels("2016-11-02 10:00:00=Rising (x);low [y]\r\n|2016-11-02 10:05:00=Alone|");
    // Points 1 and 2 lie at the same distance from the camera.
    SetWindow({{0, 0, -5}, {1, 0, 5}, {-1, 0, 5}, {0, 3, 5}});
    m_View->TrackNearestPoint();
    // From the camera at (0, 0, 5) the four distances are 10, 1, 1 and 3. Index 2 only equals the
    // best so far and does not replace it, so the scan must compare with a strict less-than.
    EXPECT_EQ(m_View->nearestIndex, 1);
    EXPECT_FLOAT_EQ(m_View->nearestDistance, 1.0f);
    // The distance of the point scanned last, index 3, not the second best.
    EXPECT_FLOAT_EQ(m_View->lastDistance, 3.0f);
    ExpectNear(m_View->nearestMarker->get_position(), Vector3(1, 0, 5), "marker");
    // The label is split at the semicolon first and each half is cleaned on its own, so "Rising
    // (x)" and "low [y]" both lose their bracketed part.
    EXPECT_EQ(m_View->nearestLabelTop->ToUtf8(), "Rising ");
    EXPECT_EQ(m_View->nearestLabelBottom->ToUtf8(), "low ");
    EXPECT_FALSE(m_View->nearestTimeText.IsNull());
    EXPECT_FALSE(m_View->trackingBusy);
}

TEST_F(PathPresentationTest, ANearestLabelOfOnePartGivesAnEmptyLineAndAFailedStepClearsTheBusyFlag)
{
    DownloadLabels("2016-11-02 10:00:00=Rising;low\r\n|2016-11-02 10:05:00=Alone|");
    SetWindow({{0, 0, 5}});
    // The window's time falls on the second label, a single part.
    (*m_View->windowTimes)[0] = (*m_View->labelTimes)[0] + 200;
    // 200 of the 300 s between the labels is position 0.67. The path's segment width of 0.5
    // applies here as well, and [0.5, 1) is the second segment.
    m_View->TrackNearestPoint();
    EXPECT_EQ(m_View->nearestLabelTop->ToUtf8(), "Alone");
    EXPECT_EQ(m_View->nearestLabelBottom->ToUtf8(), "");

    // A step that fails (no nearest marker) still clears trackingBusy, so
    // the next invocation runs.
    m_View->nearestMarker = nullptr;
    EXPECT_EQ(zembla::testing::RaisedClassName([&] { m_View->TrackNearestPoint(); }),
              "System.NullReferenceException");
    EXPECT_FALSE(m_View->trackingBusy);

    // With the flag set the call must return before it does anything. The index -5 cannot come
    // from a scan, so finding it unchanged proves that; the marker is still null too, and going on
    // would raise.
    m_View->trackingBusy = true;
    m_View->nearestIndex = -5;
    m_View->TrackNearestPoint();
    EXPECT_EQ(m_View->nearestIndex, -5);
}

TEST_F(PathPresentationTest, ANearestTimeNoLabelCoversShowsNoTimeAndRaisesNothing)
{
    DownloadLabels("2016-11-02 10:00:00=Rising;low\r\n|2016-11-02 10:05:00=Alone|");
    SetWindow({{0, 0, 5}});
    // Far past the last label: no label record, no time text to read (the
    // tracking runs every hundredth of a second while the user aims).
    (*m_View->windowTimes)[0] = (*m_View->labelTimes)[1] + 100000;
    // An old text is put in first, so the empty result shows that it was overwritten and not just
    // never set.
    m_View->nearestTimeText = zembla::String::FromUtf8("in 5 minutes");
    EXPECT_EQ(zembla::testing::RaisedClassName([&] { m_View->TrackNearestPoint(); }), "nothing raised");
    EXPECT_EQ(m_View->nearestTimeText->ToUtf8(), "");
    EXPECT_EQ(m_View->nearestLabelTop->ToUtf8(), "");
    EXPECT_EQ(m_View->nearestLabelBottom->ToUtf8(), "");
    EXPECT_FALSE(m_View->trackingBusy);
}

TEST_F(PathPresentationTest, ARestartedTintFadeStopsTheFirstAndStartsAgainAtFullAlpha)
{
    m_View->StartCoroutine(m_View->FadeOutTint());
    // Starting the coroutine runs it up to its first wait, so full alpha is already there before
    // any frame.
    EXPECT_EQ(GlobalAlpha(app_scripts::kFadeTintProperty), 1.0f);
    World().Step(10);
    // Ten frames of 0.02 s are 0.2 s into the fade, far enough for a restart at 1 to be told apart
    // from a fade that simply carried on.
    const float faded = GlobalAlpha(app_scripts::kFadeTintProperty);
    EXPECT_LT(faded, 0.8f);
    m_View->StartCoroutine(m_View->FadeOutTint());
    // The first sees the request at its next frame and goes idle; the
    // second then starts at 1 (in that frame or the next, as the two
    // coroutines take their turns).
    EXPECT_FALSE(m_View->tintIdle);
    int frames = 0;
    do
    {
        World().Step();
        ++frames;
    } while (frames < 2 && GlobalAlpha(app_scripts::kFadeTintProperty) != 1.0f);
    EXPECT_EQ(GlobalAlpha(app_scripts::kFadeTintProperty), 1.0f);
    EXPECT_FALSE(m_View->tintIdle);
    // Measured from the restart, 0.6 s is enough for the whole fade. The last alpha written need
    // not be exactly 0, hence the small allowance below.
    World().StepSeconds(0.6);
    EXPECT_TRUE(m_View->tintIdle);
    EXPECT_LE(GlobalAlpha(app_scripts::kFadeTintProperty), 0.05f);
}

TEST_F(PathPresentationTest, EveryShowAddsARepeatingLabelUpdateAndOneHideCancelsThemAll)
{
    const Ref<String> update = String::FromUtf16(app_scripts::kMethodUpdateLabel);
    // Gives the tint a known alpha of 0, so the check after the first call can show that nothing
    // touched it while the data was not ready.
    OrvexEngine::Shader::SetGlobalColor(String::FromUtf16(app_scripts::kShowTintProperty), Color(0, 0, 0, 0));
    // Before the data is ready only the update is scheduled.
    m_View->ShowPathMarker(false, true);
    EXPECT_TRUE(m_View->IsInvoking(update));
    EXPECT_EQ(GlobalAlpha(app_scripts::kShowTintProperty), 0.0f);
    EXPECT_FALSE(m_Rig->tracking);
    // A second call on top of the first, so two repeating updates are pending when the single hide
    // comes.
    m_View->ShowPathMarker(true, false);
    m_View->HidePathMarker();
    EXPECT_FALSE(m_View->IsInvoking(update));

    // Once it is ready the marker's show state plays too.
    sky_test::PlayRecorder recorder;
    m_View->showAnimator = sky_test::NewAnimator(World(), "MarkerShow");
    SetThreeRecords();
    m_View->ShowPathMarker(true, false);
    EXPECT_EQ(GlobalAlpha(app_scripts::kShowTintProperty), 1.0f);
    ASSERT_EQ(recorder.Played().size(), 1u);
    EXPECT_EQ(recorder.Played()[0].animator, "MarkerShow");
    EXPECT_EQ(recorder.Played()[0].hash, sky_test::PlayRecorder::Hash(app_scripts::kShowAnimatorState));
    EXPECT_EQ(recorder.Played()[0].layer, -1);
    m_View->HidePathMarker();
    EXPECT_FALSE(m_View->IsInvoking(update));
}

TEST_F(PathPresentationTest, TheSweepRunsOneSecondAndLeavesTwiceTheBaseWidths)
{
    constexpr int32_t kSegments = 60;
    m_View->lineA = Keep(Line3D("A", line_test::Row3(kSegments + 1)));
    m_View->lineB = Keep(Line3D("B", line_test::Row3(kSegments + 1)));
    m_View->sweepWidths = zembla::Array<float>::New(kSegments);
    m_View->baseWidths = zembla::Array<float>::New(kSegments);
    m_View->sweepColours = zembla::Array<Color>::New(kSegments);
    m_View->lineAColours = line_test::Colors(kSegments);
    for (float& width : *m_View->baseWidths)
        width = 3.0f;
    m_View->sweepWidthCurve = sky_test::NewLinearCurve();
    m_View->sweepColourCurve = sky_test::NewLinearCurve();
    app_scripts::ColourHelper::instance->lineColourIndex = 4;
    // The sweep is advanced by hand below and the world is not stepped again, so this one frame
    // fixes the delta time that every step of the sweep adds.
    World().Step();
    const Ref<zembla::IEnumerator> sweep = m_View->SweepLines();
    // The first step gives the zero widths and the first wave.
    ASSERT_TRUE(sweep->MoveNext());
    int32_t frames = 1;
    while (sweep->MoveNext())
        ++frames;
    // Frames of 0.02 s: 50 of them add up to just under 1 in single
    // precision, so the wave reaches shift 1 (clamped) in the 51st frame and
    // ends at the next step.
    ASSERT_FLOAT_EQ(OrvexEngine::Time::get_deltaTime(), 0.02f);
    EXPECT_EQ(frames, 51);
    // The straight curve ends at 1 and the result is twice the base width of 3. All 60 are checked
    // because the wave reaches the segments at different times.
    for (int32_t c = 0; c < kSegments; ++c)
        EXPECT_FLOAT_EQ((*m_View->sweepWidths)[c], 6.0f) << c;
    EXPECT_EQ((*m_View->sweepColours)[0], sky_test::PaletteEntry(4));
}

TEST_F(PathPresentationTest, ClosingAClosedViewDoesNothing)
{
    // An idle tint marks the view as closed. labelShown is set although nothing is shown, so a
    // close that went ahead would be noticed when it cleared the flag.
    m_View->tintIdle = true;
    m_View->labelShown = true;
    m_View->ClosePathView();
    EXPECT_TRUE(m_View->labelShown);
    EXPECT_TRUE(m_View->tintIdle);
}

TEST_F(PathPresentationTest, ResettingTheLabelsEmptiesBothLabelTexts)
{
    m_View->labelTextA = sky_test::NewKitText(World(), "LabelA");
    m_View->labelTextB = sky_test::NewKitText(World(), "LabelB");
    m_View->labelTextA->set_text(String::FromUtf8("Sun high"));
    m_View->labelTextB->set_text(String::FromUtf8("in 5 min"));
    m_View->ResetLabels();
    EXPECT_EQ(m_View->labelTextA->get_text()->ToUtf8(), "");
    EXPECT_EQ(m_View->labelTextB->get_text()->ToUtf8(), "");

    // Without the second label the first is still cleared, then the step ends.
    m_View->labelTextA->set_text(String::FromUtf8("Sun high"));
    m_View->labelTextB = nullptr;
    // The order matters: the first label is emptied before the missing second one raises, so a
    // failure here still leaves no stale text in the first.
    EXPECT_EQ(zembla::testing::RaisedClassName([&] { m_View->ClearLabelTexts(); }),
              "System.NullReferenceException");
    EXPECT_EQ(m_View->labelTextA->get_text()->ToUtf8(), "");
}
