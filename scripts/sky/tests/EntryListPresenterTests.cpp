/*
 * Takes the entry list from a served text reply to parsed records, filled rows, reminders, opened
 * details and drawn paths. The fixture runs a loopback server and builds the scene by hand, with
 * faders that record their colours and a player whose sounds are recorded. A typical test calls
 * Download, which waits until the presenter has replaced its entries, then sets selectedIndex
 * where the step depends on it and starts one of the presenter's or a row's coroutines. Time
 * passes only through World().Step and its relatives, while the clock is set separately. The
 * service root, the scheduled notifications and the stored preferences outlive a test, so TearDown
 * resets them.
 */
#include "Platform/iOS/Foundation/MainQueue.h"
#include "Platform/iOS/UIKit/LocalNotification.h"
#include "Platform/Zembla/tests/ScopedClock.h"
#include "Testing/LogCapture.h"
#include "Testing/Sky/LoopbackHttpServer.h"
#include "Testing/Sky/SkyServiceReplies.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/CanvasRenderer.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "managed/OrvexEngine/RectTransform.h"
#include "managed/OrvexEngine/PlayerPrefs.h"
#include "managed/OrvexEngine/Renderer.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/EntryRow.h"
#include "scripts/sky/NotificationScheduler.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/SkyConstants.h"
#include "scripts/sky/SkyServices.h"
#include "scripts/sky/tests/PathSceneSupport.h"
#include "scripts/sky/tests/SkyTestScene.h"
#include "scripts/sky/tests/SoundRecorder.h"

#include <chrono>
#include <cmath>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

namespace sky_test
{
// A fader that remembers the last colour it was given.
class ColourRecordingEffect : public app_scripts::FadeTweenEffect
{
    ZEMBLA_CLASS(ColourRecordingEffect, app_scripts::FadeTweenEffect)
public:
    void SetColour(float red, float green, float blue, float alpha) override
    {
        lastColour = OrvexEngine::Color(red, green, blue, alpha);
        // Counts the calls so that a test can tell a fader that was never coloured from one that
        // was given a particular colour.
        colourSets += 1;
        // Hands the colour on, so the fader still behaves as the one it replaces.
        FadeTweenEffect::SetColour(red, green, blue, alpha);
    }

    OrvexEngine::Color lastColour;
    int32_t colourSets;
};

void ZemblaDescribe(zembla::ClassBuilder<ColourRecordingEffect>& c)
{
    // The fields and the override are described to the runtime by hand, so this list has to follow
    // changes to the class above.
    c.Name("", "ColourRecordingEffect").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, ColourRecordingEffect, lastColour, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, ColourRecordingEffect, colourSets, zembla::kFieldAttrPublic);
    c.Method<&ColourRecordingEffect::SetColour>("SetColour",
                                                zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(ColourRecordingEffect);
} // namespace sky_test

namespace
{
using app_scripts::EntryListPresenter;
using app_scripts::EntryRecord;
using app_scripts::EntryRow;
using OrvexEngine::Color;
using OrvexEngine::GameObject;
using OrvexEngine::PlayerPrefs;
using OrvexEngine::Vector3;
using sky_test::ColourRecordingEffect;
using sky_test::PaletteEntry;
using zembla::Ref;
using zembla::String;
namespace replies = sky_replies;

// A prefix of both request targets, /sky/events?lat=... and /sky/events/fixed?id=..., so one
// served reply answers either source.
constexpr const char* kEntriesPath = "/sky/events";
// Small enough that a reply of five entries runs out of rows, which two of the tests rely on.
constexpr int32_t kRows = 4;

// A minimal shader: one pass with placeholder programs and the _Color property that a tint needs.
const char* const kTintedShader = R"(Shader "Tinted" {
    Properties { _Color ("Main Color", Color) = (1, 1, 1, 1) }
    SubShader { Pass { Program "vp" { SubProgram { "v" } } Program "fp" { SubProgram { "f" } } } } })";

std::string Utf8(std::u16string_view text)
{
    return String::FromUtf16(text)->ToUtf8();
}
std::string Utf8(const Ref<String>& text)
{
    // A null text becomes a printable word, so a comparison with it fails with a message instead
    // of reading through null.
    return text.IsNull() ? std::string("(null)") : text->ToUtf8();
}

// One reply line: key time, flag, an unused field, value, second value, the
// two directions, the path, start and end.
std::string Line(const std::string& value, const std::string& flag = "1",
                 const std::string& path = "0.1>0.2~", const std::string& start = "2016-11-02 10:00:00",
                 const std::string& end = "2016-11-02 10:05:00")
{
    // Ten fields without the closing record separator, which the caller adds; one test leaves it
    // out deliberately. The third field comes back as the record's bodyName. The directions 22.5
    // and 337.5 are the lower bounds of their compass sectors.
    return "2016-11-02 09:58:00;" + flag + ";Jupiter;" + value + ";2.5;22.5;337.5;" + path + ";" + start +
           ";" + end;
}

// Holds one presenter with the scene parts it works on. Rows, groups and faders are made by the
// helpers below, so the tests can read colours, texts and positions straight from them.
class EntryListTest : public sky_test::PathSceneTest
{
protected:
    void SetUp() override
    {
        PathSceneTest::SetUp();
        // Tests compare exact numbers of scheduled notifications, so leftovers must go before the
        // first one is made.
        ios::CancelAllLocalNotifications();
        ASSERT_TRUE(m_Server.Start());
        // The root is plain ASCII, so widening it byte by byte gives valid UTF-16. It has to be
        // set before the first download builds its address.
        const std::string root = m_Server.Url("");
        app_scripts::SetSkyServiceRoot(std::u16string(root.begin(), root.end()));
        m_Material = zembla::New<OrvexEngine::Material>(String::FromUtf8(kTintedShader).Get());
        // Midnight UTC at the start of 2016-11-02, ten hours before the default start time in
        // Line.
        m_Clock->utcNow = m_Clock->UtcFromUnix(1478044800);

        m_Settings = Disabled<app_scripts::SettingsScreen>("Settings");
        m_Settings->reminderKeys =
            zembla::Array<Ref<String>>::New(app_scripts::SettingsScreen::kReminderKeyCount);
        // An empty key marks a free place. Matching and switching on a reminder fill the first of
        // these, which is how the tests come to look at place 0.
        for (Ref<String>& key : *m_Settings->reminderKeys)
            key = String::Empty();
        World().AddScript<app_scripts::NotificationScheduler>(World().NewObject("Scheduler"));
        auto* place = Disabled<app_scripts::OnlineLocationService>("Location");
        // Both coordinates are exact in binary, so they appear in the request as 47.5 and -8.25
        // without stray digits.
        place->latitude = 47.5f;
        place->longitude = -8.25f;
        place->placePanelFade = Fader("PlacePanel");

        m_Scene = Disabled<app_scripts::SceneController>("Controller");
        m_Scene->curves = zembla::Array<Ref<OrvexEngine::AnimationCurve>>::New(29);
        for (auto& curve : *m_Scene->curves)
            curve = sky_test::NewLinearCurve();
        m_Scene->detailPanel = Fader("Detail");
        m_Scene->topPanels = Group("Top");
        m_Scene->bottomPanels = Group("Bottom");
        // View mode 1 is the list view, the one in which revealed rows are counted; the reveal
        // test moves to 2 and back.
        m_Scene->viewMode = 1;

        m_Paths = Disabled<app_scripts::PathLineView>("PathView");
        m_Presenter = World().AddScript<EntryListPresenter>(World().NewObject("Presenter"));
        m_Presenter->listParent = World().NewObject("ListParent")->get_transform();
        m_Presenter->listFrameFade = Fader("Frame");
        m_Presenter->emptyListFade = Fader("Empty");
        // Three different palette entries, so a colour read from a row says which state the row
        // was drawn in.
        m_Presenter->paletteIndexOn = 3;
        m_Presenter->paletteIndexOff = 4;
        m_Presenter->paletteIndexDim = 5;
        // An entry whose value lies below this is not listed: 0.5 gets no row in the test that
        // serves it.
        m_Presenter->minimumValue = 1.0f;
        m_Presenter->rowObjects = zembla::Array<Ref<GameObject>>::New(kRows);
        m_Presenter->rowViews = zembla::Array<Ref<EntryRow>>::New(kRows);
        m_Presenter->rowSlots = zembla::Array<Ref<OrvexEngine::Component>>::New(kRows);
        for (int32_t i = 0; i < kRows; ++i)
        {
            // The object and the view at one index belong together, and an entry is given the row
            // of its own index, so the two arrays must stay parallel.
            GameObject* object = World().NewObject("Row");
            (*m_Presenter->rowObjects)[i] = object;
            (*m_Presenter->rowViews)[i] = Row(object);
        }
        m_Presenter->pathLineMaterial = m_Material;
        m_Presenter->glowLineMaterial = m_Material;
        m_Presenter->pathEnvelopeCurve = sky_test::NewLinearCurve();
        m_Presenter->lineSweepWidthCurve = sky_test::NewLinearCurve();
        m_Presenter->lineSweepColourCurve = sky_test::NewLinearCurve();
        GameObject* prefab = World().NewObject("MarkerPrefab");
        World().AddScript<app_scripts::FadeTweenEffect>(prefab);
        m_Presenter->markerPrefab = prefab;
        // The world's copies of an object leave its scripts behind, so the
        // marker is in place already.
        GameObject* marker = World().NewObject("Marker");
        m_Presenter->markerFade = World().AddScript<app_scripts::FadeTweenEffect>(marker);
        m_Presenter->pathMarker = marker;
        // Its sources are built in the first frame, before any download ends.
        m_Player = sky_test::NewAudioPlayer(World());
    }

    // The order matters here: the server stops first, then the lines and preferences go, then the
    // world, and last the materials that the world's renderers were using.
    void TearDown() override
    {
        m_Server.Stop();
        app_scripts::SetSkyServiceRoot(app_scripts::kDefaultSkyServiceRoot);
        ios::CancelAllLocalNotifications();
        PlayerPrefs::DeleteAll();
        // The lines' meshes are not the world's: they go with the lines.
        line_kit::LineObject::DestroyLine(m_Presenter->entryPathLine);
        line_kit::LineObject::DestroyLine(m_Presenter->entryGlowLine);
        // The renderers' own material copies are collected while their objects still exist and
        // destroyed only after the base TearDown. The references in this list keep them reachable
        // in between.
        std::vector<Ref<OrvexEngine::Material>> copies;
        for (GameObject* tinted : m_Tinted)
            copies.push_back(tinted->GetComponent<OrvexEngine::Renderer>()->get_material());
        m_Tinted.clear();
        PathSceneTest::TearDown();
        for (Ref<OrvexEngine::Material>& copy : copies)
            OrvexEngine::Object::DestroyImmediate(copy.Get());
        // The shader is reached through the material, so it is fetched before the material is
        // destroyed.
        Ref<OrvexEngine::Shader> shader = m_Material->get_shader();
        OrvexEngine::Object::DestroyImmediate(m_Material.Get());
        OrvexEngine::Object::DestroyImmediate(shader.Get());
        m_Material = nullptr;
    }

    // The object made here is a ColourRecordingEffect behind a base reference; Recorded depends on
    // that for its cast.
    Ref<app_scripts::FadeTweenEffect> Fader(const char* name, GameObject* parent = nullptr)
    {
        return World().AddScript<ColourRecordingEffect>(World().NewObject(name, parent));
    }

    // The panels and the pivot are children of the group's object. Tests read the sideways slide
    // from the pivot's local x and the reminder colour from panelC.
    Ref<app_scripts::FadeGroup> Group(const char* name)
    {
        GameObject* object = World().NewObject(name);
        auto* group = World().AddScript<app_scripts::FadeGroup>(object);
        group->panelA = Fader("A", object);
        group->panelB = Fader("B", object);
        group->panelC = Fader("C", object);
        group->accentPanel = Fader("Accent", object);
        group->panelD = Fader("D", object);
        group->slidePivot = World().NewObject("Slide", object)->get_transform();
        return group;
    }

    // Fills a row's references by walking lists of member pointers, so a new fader, text, star or
    // mark in EntryRow has to be added to the matching list, or it stays unset when a row is
    // opened.
    Ref<EntryRow> Row(GameObject* object)
    {
        auto* row = World().AddScript<EntryRow>(object);
        row->rowCollider = World().NewObject("Collider", object)->AddComponent<OrvexEngine::BoxCollider>();
        for (Ref<app_scripts::FadeTweenEffect> EntryRow::*fader :
             {&EntryRow::bodyFade, &EntryRow::detailFade, &EntryRow::tintFade, &EntryRow::flashFade,
              &EntryRow::activeFade, &EntryRow::dayTimeFade, &EntryRow::alertFade, &EntryRow::statusFade,
              &EntryRow::startClockFade, &EntryRow::keyClockFade, &EntryRow::valueFade,
              &EntryRow::directionFade, &EntryRow::reminderIconFade, &EntryRow::reminderFade,
              &EntryRow::pathFade})
            row->*fader = Fader("Part", object);
        GameObject* tinted = World().NewObject("Tint", object);
        // The renderer starts on the shared material and may get a copy of its own when tinted.
        // The object is noted in m_Tinted so that TearDown can find that copy.
        tinted->AddComponent<OrvexEngine::MeshRenderer>()->set_sharedMaterial(m_Material);
        m_Tinted.push_back(tinted);
        row->tintRenderer = World().AddScript<ColourRecordingEffect>(tinted);
        GameObject* canvas = World().NewObject("Canvas", object);
        // The texts are placed under a canvas of the row's own, each with a rectangle and a canvas
        // renderer before its script is added.
        canvas->AddComponent<OrvexEngine::RectTransform>();
        canvas->AddComponent<OrvexEngine::Canvas>();
        for (Ref<text_kit::TextKitBase> EntryRow::*text :
             {&EntryRow::mainText, &EntryRow::dayTimeText, &EntryRow::countdownText,
              &EntryRow::startClockText, &EntryRow::keyClockText, &EntryRow::valueText,
              &EntryRow::directionText, &EntryRow::nameText})
        {
            GameObject* textObject = World().NewObject("Text", canvas);
            textObject->AddComponent<OrvexEngine::RectTransform>();
            textObject->AddComponent<OrvexEngine::CanvasRenderer>();
            row->*text = World().AddScript<sky_test::RowText>(textObject);
        }
        for (Ref<sprite_kit::zorpBaseSprite> EntryRow::*star :
             {&EntryRow::star1, &EntryRow::star2, &EntryRow::star3, &EntryRow::star4, &EntryRow::star5})
        {
            GameObject* starObject = World().NewObject("Star", object);
            starObject->AddComponent<OrvexEngine::MeshRenderer>();
            row->*star = World().AddScript<sprite_kit::zorpSprite>(starObject);
        }
        // The marks are bare transforms: the tests see them shown or hidden by their scale, or
        // moved by their position.
        for (Ref<OrvexEngine::Component> EntryRow::*mark :
             {&EntryRow::dimMark, &EntryRow::mark1, &EntryRow::mark2, &EntryRow::mark3, &EntryRow::mark4,
              &EntryRow::mark5, &EntryRow::snapshotHidden})
            row->*mark = World().NewObject("Mark", object)->get_transform();
        row->closeFades = zembla::Array<Ref<app_scripts::FadeTweenEffect>>::New(1);
        (*row->closeFades)[0] = Fader("Close", object);
        return row;
    }

    // Steps the world and the main loop in turn until the condition holds. The limit is in real
    // time, since the reply comes through a real socket whatever the simulated clock says. The
    // condition is tested before the deadline, and a timeout returns false, so callers have to
    // assert the result.
    bool RunUntil(const std::function<bool()>& done, double seconds = 20.0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            World().Step();
            // Gives work queued for the main loop a millisecond to run; stepping frames alone
            // would not drain it.
            ios::RunMainLoopOnce(0.001);
        }
        return true;
    }

    // One download of the served reply: done when it was parsed (entries
    // replaced) and the coroutine had its chance to end.
    void Download(const std::string& body)
    {
        m_Server.ServePrefix(kEntriesPath, replies::Ok(body));
        // A parse installs a new array even when it finds no records, so a changed pointer is the
        // sign that the reply was handled. A failed download keeps the old array and could not be
        // awaited this way.
        const auto* before = m_Presenter->entries.Get();
        m_Presenter->StartCoroutine(m_Presenter->DownloadEntries());
        ASSERT_TRUE(RunUntil([&] { return m_Presenter->entries.Get() != before; }));
        // The array is replaced before the list is built, so two more frames let the coroutine go
        // on from there.
        World().Step(2);
    }

    Ref<EntryRecord> Entry(int32_t i) { return (*m_Presenter->entries)[i]; }
    Ref<EntryRow> View(int32_t i) { return (*m_Presenter->rowViews)[i]; }
    // Only for faders made by Fader: the cast is unchecked, and the marker's fader, for one, is a
    // plain FadeTweenEffect.
    static Color Recorded(const Ref<app_scripts::FadeTweenEffect>& fader)
    {
        return static_cast<ColourRecordingEffect*>(fader.Get())->lastColour;
    }

    // What the audio player's sources played since the last look.
    std::vector<std::string> TakePlayed()
    {
        std::vector<std::string> played = sky_test::SoundRecorder::Played(*m_Player);
        sky_test::SoundRecorder::Clear();
        return played;
    }

    // Kept for the length of the test; the recording itself is read through the class's static
    // functions.
    sky_test::SoundRecorder m_Sounds;
    app_scripts::AudioPlayer* m_Player = nullptr;
    LoopbackHttpServer m_Server;
    Ref<OrvexEngine::Material> m_Material;
    // Plain pointers to objects of the world, so the list is emptied before the world is taken
    // down.
    std::vector<GameObject*> m_Tinted;
    app_scripts::SettingsScreen* m_Settings = nullptr;
    app_scripts::SceneController* m_Scene = nullptr;
    app_scripts::PathLineView* m_Paths = nullptr;
    EntryListPresenter* m_Presenter = nullptr;
};
} // namespace

TEST_F(EntryListTest, ALineFollowedByTheSeparatorIsOneRecordWithItsFieldsAndTheTimeMargin)
{
    // The separator ends a record rather than standing between two, so even a single line needs
    // it.
    Download(Line("30.5") + "|");
    ASSERT_EQ(m_Presenter->entries->Length(), 1);
    const Ref<EntryRecord> e = Entry(0);
    EXPECT_FALSE(m_Presenter->isLoading);
    EXPECT_TRUE(m_Presenter->listBuilt);
    EXPECT_EQ(Utf8(e->keyText), "2016-11-02 09:58:00");
    EXPECT_EQ(e->visibleFlag, 1);
    EXPECT_FLOAT_EQ(e->value, 30.5f);
    EXPECT_FLOAT_EQ(e->secondValue, 2.5f);
    EXPECT_EQ(e->rating, 2);
    // 22.5 already belongs to the second sector and 337.5 to the first one again, so both labels
    // are taken exactly at a lower bound.
    EXPECT_EQ(Utf8(e->directionALabel), Utf8(app_scripts::kDirectionLabel1));
    EXPECT_EQ(Utf8(e->directionBLabel), Utf8(app_scripts::kDirectionLabel0));
    EXPECT_EQ(Utf8(e->pathText), "0.1>0.2~");
    EXPECT_EQ(Utf8(e->bodyName), "Jupiter");
    const zembla::DateTime start = zembla::DateTime::Parse(String::FromUtf8("2016-11-02 10:00:00"));
    const zembla::DateTime end = zembla::DateTime::Parse(String::FromUtf8("2016-11-02 10:05:00"));
    // Three minutes later and earlier: 10:03 and 10:02.
    EXPECT_EQ(e->startTime, start.AddSeconds(180));
    EXPECT_EQ(e->endTime, end.AddSeconds(-180));
    // The request carries the coordinates that SetUp gave the location service.
    EXPECT_EQ(m_Server.Requests().back().target, "/sky/events?lat=47.5&lon=-8.25&days=0");

    // The fixed source asks for an id instead of a place and leaves the times as they were sent,
    // without the three-minute margin.
    m_Presenter->useFixedSource = true;
    m_Presenter->fixedSourceValue = 7.0f;
    Download(Line("30.5") + "|");
    EXPECT_EQ(Entry(0)->startTime, start);
    EXPECT_EQ(Entry(0)->endTime, end);
    EXPECT_EQ(m_Server.Requests().back().target, "/sky/events/fixed?id=7");
}

TEST_F(EntryListTest, TheRatingCountsTheThresholdsTheValueExceeds)
{
    Download(Line("5") + "|" + Line("5.5") + "|" + Line("30.5") + "|" + Line("75") + "|" + Line("75.1") +
             "|");
    ASSERT_EQ(m_Presenter->entries->Length(), 5);
    // A threshold has to be exceeded, not just reached: 5 earns nothing where 5.5 earns one, and
    // 75 stays at four where 75.1 gets five.
    const int32_t ratings[] = {0, 1, 2, 4, 5};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Entry(i)->rating, ratings[i]) << i;
    // Four rows for five entries: the fifth gets none, and the filled rows
    // are those of the entries' own indices.
    EXPECT_EQ(m_Presenter->shownCount, 4);
    EXPECT_EQ(Entry(4)->shown, 0);
    EXPECT_TRUE(Entry(4)->rowObject.IsNull());
    EXPECT_EQ(Entry(3)->rowObject.Get(), (*m_Presenter->rowObjects)[3].Get());
    EXPECT_EQ(View(3)->displayPosition, 3);
}

TEST_F(EntryListTest, AReplyWithoutSeparatorHasNoRecordsAndAShortLineEndsTheParse)
{
    LogCapture log;
    log.Expect(Utf8(app_scripts::kNoEntriesMessage).c_str(), 1);
    // Without a closing separator the line is no record. The list still counts as built, only with
    // nothing in it.
    Download(Line("30.5"));
    EXPECT_EQ(m_Presenter->entries->Length(), 0);
    EXPECT_TRUE(m_Presenter->listBuilt);
    EXPECT_EQ(m_Presenter->shownCount, 0);

    // The previous download left this true; cleared by hand, it shows whether the next list gets
    // built.
    m_Presenter->listBuilt = false;
    // Cutting at the last semicolon drops the end time and leaves nine of the ten fields.
    const std::string nineFields = Line("30.5").substr(0, Line("30.5").rfind(';'));
    log.Expect("IndexOutOfRangeException", 1);
    Download(Line("40") + "|" + nineFields + "|");
    // The array has its full length of two although the second line failed, and the first record
    // was already filled in. The error ends the coroutine there, so the loading flag stays set and
    // no list is built.
    ASSERT_EQ(m_Presenter->entries->Length(), 2);
    EXPECT_FLOAT_EQ(Entry(0)->value, 40.0f);
    EXPECT_TRUE(m_Presenter->isLoading);
    EXPECT_FALSE(m_Presenter->listBuilt);

    m_Server.ServePrefix(kEntriesPath, replies::Failing());
    log.Expect(Utf8(app_scripts::kDownloadErrorLogPrefix).c_str(), 1);
    // A failed download leaves the entries as they are, so this test waits for the log line
    // instead of using Download.
    const auto* entries = m_Presenter->entries.Get();
    m_Presenter->StartCoroutine(m_Presenter->DownloadEntries());
    ASSERT_TRUE(RunUntil([&] { return log.Count(Utf8(app_scripts::kDownloadErrorLogPrefix).c_str()) == 1; }));
    EXPECT_TRUE(m_Presenter->isLoading);
    EXPECT_EQ(m_Presenter->entries.Get(), entries);
}

TEST_F(EntryListTest, CompassLabelsCoverEightSectorsWithTheirLowerBounds)
{
    struct Case
    {
        float degrees;
        std::u16string_view label;
    };
    using namespace app_scripts;
    // Each sector spans 45 degrees around a multiple of 45 and includes its lower bound but not
    // its upper one. Label 0 wraps around north, covering 337.5 up to 360 and 0 up to 22.5.
    for (const Case& c :
         {Case{0.0f, kDirectionLabel0}, Case{22.4f, kDirectionLabel0}, Case{22.5f, kDirectionLabel1},
          Case{67.5f, kDirectionLabel2}, Case{112.5f, kDirectionLabel3}, Case{157.5f, kDirectionLabel4},
          Case{202.5f, kDirectionLabel5}, Case{247.5f, kDirectionLabel6}, Case{292.5f, kDirectionLabel7},
          Case{337.4f, kDirectionLabel7}, Case{337.5f, kDirectionLabel0}, Case{359.9f, kDirectionLabel0}})
        EXPECT_EQ(Utf8(m_Presenter->CompassLabel(c.degrees)), Utf8(c.label)) << c.degrees;
    // 360 is not folded back to 0: the valid range ends just below it, and outside it there is no
    // label.
    for (float outside : {360.0f, -0.1f})
        EXPECT_TRUE(m_Presenter->CompassLabel(outside).IsNull()) << outside;
}

TEST_F(EntryListTest, TheListReloadsFirstAndThenOnlyWhenMoreThan30MinutesOld)
{
    m_Server.ServePrefix(kEntriesPath, replies::Ok(""));
    const zembla::DateTime start = m_Clock->UtcFromUnix(1478044800);
    m_Clock->zoneNow = start;
    // The timer's first check runs at once and loads.
    m_Presenter->StartRefreshTimer();
    World().Step();
    // Stops the repeating check, so that the loads below come only from the direct calls.
    m_Presenter->CancelInvoke(String::FromUtf16(app_scripts::kCheckRefreshMethod));
    EXPECT_TRUE(m_Presenter->loadedOnce);
    EXPECT_EQ(m_Presenter->lastLoadTime, start);
    // In ticks of 100 nanoseconds, 10,000,000 to the second. The pair of ages differs by a single
    // tick, which shows that exactly 30 minutes is still fresh enough.
    constexpr int64_t kThirtyMinutes = 30LL * 60 * 10000000;
    for (int64_t later : {kThirtyMinutes, kThirtyMinutes + 1})
    {
        m_Presenter->lastLoadTime = start;
        m_Clock->zoneNow = zembla::DateTime::FromTicks(start.get_Ticks() + later, start.get_Kind());
        m_Presenter->CheckRefresh();
        // A load stamps the current time, so equality with the clock tells that this check started
        // one.
        EXPECT_EQ(m_Presenter->lastLoadTime == m_Clock->zoneNow, later > kThirtyMinutes) << later;
    }
    // Both loads to their ends.
    ASSERT_TRUE(RunUntil([&] { return m_Server.Requests().size() == 2u && !m_Presenter->isLoading; }));
    World().Step(2);
}

TEST_F(EntryListTest, AStoredReminderMatchesWithinNineWholeMinutes)
{
    const zembla::DateTime time = zembla::DateTime::Parse(String::FromUtf8("2016-11-02 10:00:00"));
    struct Case
    {
        const char* stored;
        bool matches;
    };
    // Whole minutes are counted, so 9 min 59 s is still nine on either side, while 10 min 0 s is
    // ten and no longer matches. An empty place matches nothing.
    for (const Case& c : {Case{"2016-11-02 10:09:59", true}, Case{"2016-11-02 09:50:01", true},
                          Case{"2016-11-02 10:10:00", false}, Case{"", false}})
    {
        // A match in the previous round left its key in place 0, so the places are emptied again
        // before the stored time goes into place 3.
        for (Ref<String>& key : *m_Settings->reminderKeys)
            key = String::Empty();
        (*m_Settings->reminderKeys)[3] = String::FromUtf8(c.stored);
        EXPECT_EQ(m_Presenter->MatchStoredReminder(time, String::FromUtf8("key")), c.matches) << c.stored;
        // A match files the key in the first free place.
        EXPECT_EQ(Utf8((*m_Settings->reminderKeys)[0]), c.matches ? "key" : "") << c.stored;
    }
}

TEST_F(EntryListTest, TogglingSwitchesTheReminderAndAStartedEntryOnlyOff)
{
    Download(Line("30.5") + "|");
    m_Presenter->selectedIndex = 0;
    const Ref<EntryRecord> e = Entry(0);
    // Discards what the download and the list building may have played.
    TakePlayed();
    // The result is the new state. The second argument is false for a toggle the user hears and
    // true for a silent one.
    EXPECT_TRUE(m_Presenter->ToggleReminder(0, false));
    EXPECT_EQ(e->reminderOn, 1);
    // Switching on plays the reminder sound; the pop that follows clicks.
    EXPECT_EQ(TakePlayed(), std::vector<std::string>({"clip6 on 2", "clip4 on 0"}));
    EXPECT_EQ(Utf8((*m_Settings->reminderKeys)[0]), Utf8(e->keyText));
    EXPECT_EQ(ios::GetScheduledLocalNotifications().size(), 1u);
    // Switching on is read from the top group in colour 6, switching off below from the bottom
    // group in colour 7.
    EXPECT_EQ(Recorded(m_Scene->topPanels->panelC), PaletteEntry(6));

    EXPECT_FALSE(m_Presenter->ToggleReminder(0, false));
    EXPECT_EQ(e->reminderOn, 0);
    EXPECT_TRUE(TakePlayed().empty()) << "switching off is silent";
    EXPECT_TRUE(ios::GetScheduledLocalNotifications().empty());
    EXPECT_EQ(Recorded(m_Scene->bottomPanels->panelC), PaletteEntry(7));

    // Marks the entry as started. An ordinary toggle now leaves its reminder off, while the silent
    // one still returns true.
    e->startAlerted = 1;
    EXPECT_FALSE(m_Presenter->ToggleReminder(0, false));
    EXPECT_EQ(e->reminderOn, 0);
    EXPECT_TRUE(m_Presenter->ToggleReminder(0, true));
    EXPECT_TRUE(TakePlayed().empty()) << "nor is a started entry's or a silent toggle";
}

TEST_F(EntryListTest, AutomaticRemindersFollowTheModeAndAreClearedFirst)
{
    Download(Line("30.5") + "|" + Line("40", "0") + "|" + Line("50") + "|");
    ASSERT_TRUE(m_Presenter->listBuilt);
    m_Settings->autoReminderMode = 2;
    m_Presenter->ApplyAutoReminders();
    // Mode 2 takes the entries flagged visible: the middle one carries flag 0 and gets no
    // reminder, so two notifications are scheduled for three entries.
    EXPECT_EQ(Entry(0)->autoReminder, 1);
    EXPECT_EQ(Entry(1)->autoReminder, 0);
    EXPECT_EQ(Entry(2)->autoReminder, 1);
    EXPECT_EQ(ios::GetScheduledLocalNotifications().size(), 2u);

    m_Settings->autoReminderMode = 3;
    m_Presenter->ApplyAutoReminders();
    // No entry here qualifies under mode 3, so the zeros show that the reminders of the previous
    // mode were cleared first.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Entry(i)->autoReminder, 0) << i;

    // SaveReminders cancels everything and schedules one per reminder left.
    Entry(1)->reminderOn = 1;
    m_Presenter->SaveReminders();
    EXPECT_EQ(ios::GetScheduledLocalNotifications().size(), 1u);

    // Before the list is built the call does nothing, even under the mode that chose entry 0 a
    // moment ago.
    m_Presenter->listBuilt = false;
    m_Settings->autoReminderMode = 2;
    m_Presenter->ApplyAutoReminders();
    EXPECT_EQ(Entry(0)->autoReminder, 0);
}

TEST_F(EntryListTest, ARowShowsItsRatingInStarsAndItsHighlight)
{
    Download(Line("60") + "|" + Line("60", "0") + "|");
    const Ref<EntryRow> row = View(0);
    const Ref<sprite_kit::zorpBaseSprite> stars[] = {row->star1, row->star2, row->star3, row->star4,
                                                     row->star5};
    ASSERT_EQ(Entry(0)->rating, 3);
    // A rating of 3 puts the first three stars in the on colour and the last two in the off
    // colour.
    for (int32_t s = 0; s < 5; ++s)
        EXPECT_EQ(stars[s]->get_TintColor(), PaletteEntry(s < 3 ? 3 : 4)) << s;
    EXPECT_EQ(Utf8(row->valueText->get_text()), "60.0");
    EXPECT_EQ(Utf8(row->directionText->get_text()), Utf8(app_scripts::kDirectionLabel1));
    EXPECT_EQ(row->mainText->get_color(), PaletteEntry(3));
    // The body's name beside the day and time, in the same colour.
    EXPECT_EQ(Utf8(row->nameText->get_text()), "Jupiter");
    EXPECT_EQ(row->nameText->get_color(), PaletteEntry(3));
    EXPECT_EQ(Recorded(row->tintFade), PaletteEntry(3));
    // The dim mark stays in the scene and is hidden by a scale of zero; a dimmed row shows it at
    // full scale.
    EXPECT_EQ(row->dimMark->get_transform()->get_localScale(), Vector3::get_zero());
    EXPECT_EQ(row->recordIndex, 0);
    // An entry that is not flagged visible is dimmed.
    EXPECT_EQ(View(1)->mainText->get_color(), PaletteEntry(5));
    EXPECT_EQ(View(1)->nameText->get_color(), PaletteEntry(5));
    EXPECT_EQ(View(1)->dimMark->get_transform()->get_localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(m_Scene->listRoot.Get(), m_Presenter->listRootObject->get_transform());
}

TEST_F(EntryListTest, OpeningARowTintsItsElementsByTheEntryAndSlidesTheGroups)
{
    Download(Line("30.5") + "|" + Line("30.5", "0") + "|");
    struct Case
    {
        int32_t index;
        int32_t base;
        float slide;
    };
    // The flagged entry is tinted from palette index 6 and leaves the groups in place. The one
    // with flag 0 starts at index 12 and slides both groups to 0.6.
    for (const Case& c : {Case{0, 6, 0.0f}, Case{1, 12, 0.6f}})
    {
        m_Presenter->selectedIndex = c.index;
        const Ref<EntryRow> row = View(c.index);
        TakePlayed();
        m_Presenter->StartCoroutine(row->Open(c.index, 6, true));
        World().Step();
        // The path part is parked far below the view while the row is open, and closing the detail
        // brings it back to 0.
        EXPECT_FLOAT_EQ(row->pathFade->get_transform()->get_localPosition().y, -1000.0f);
        World().StepSeconds(3.0);
        EXPECT_EQ(Recorded(row->dayTimeFade), PaletteEntry(c.base)) << c.index;
        EXPECT_EQ(Recorded(row->startClockFade), PaletteEntry(c.base + 1)) << c.index;
        EXPECT_EQ(row->startClockText->get_color(), PaletteEntry(c.base)) << c.index;
        // The count is what proves that this fader was left alone; a recorded colour could not
        // show that.
        EXPECT_EQ(static_cast<ColourRecordingEffect*>(row->activeFade.Get())->colourSets, 0);
        if (c.base == 12)
        {
            EXPECT_EQ(Recorded(row->statusFade), PaletteEntry(11));
        }
        EXPECT_FLOAT_EQ(m_Scene->topPanels->slidePivot->get_localPosition().x, c.slide);
        EXPECT_FLOAT_EQ(m_Scene->bottomPanels->slidePivot->get_localPosition().x, c.slide);
        // A click for each of the seven pops and one before the active or
        // status element, all on the first source.
        EXPECT_EQ(TakePlayed(), std::vector<std::string>(8, "clip4 on 0")) << c.index;
        row->CloseDetail();
        EXPECT_FLOAT_EQ(row->pathFade->get_transform()->get_localPosition().y, 0.0f);
    }
    // The opening drew the entry's path: its one point and the unused one.
    ASSERT_FALSE(m_Presenter->entryPathLine.IsNull());
    EXPECT_EQ(m_Presenter->entryPathPoints->Length(), 2);
    EXPECT_TRUE(m_Presenter->markerRunning);
}

TEST_F(EntryListTest, AnEntrysPathIsDrawnThroughItsPointsAndASinglePieceDrawsNone)
{
    // The tilde closes a point, so three points split into four pieces, the last of them empty.
    // The second entry has no tilde and is a single piece.
    Download(Line("30.5", "1", "0.1>0.2~0.2>0.4~0.3>0.6~") + "|" + Line("30.5", "1", "0.1>0.2") + "|");
    m_Presenter->selectedIndex = 0;
    m_Presenter->StartCoroutine(m_Presenter->BuildPathLinesRoutine());
    ASSERT_FALSE(m_Presenter->entryPathLine.IsNull());
    ASSERT_EQ(m_Presenter->entryPathPoints->Length(), 4);
    // The empty piece keeps its place in the array as a zero vector, so the line must end at index
    // 2 and there are three widths for four points.
    EXPECT_EQ((*m_Presenter->entryPathPoints)[3], Vector3::get_zero());
    EXPECT_NE((*m_Presenter->entryPathPoints)[2], Vector3::get_zero());
    EXPECT_EQ(m_Presenter->entryPathLine->visibleTo, 2);
    EXPECT_EQ(m_Presenter->entryGlowLine->visibleTo, 2);
    EXPECT_EQ(m_Presenter->lineWidths->Length(), 3);
    EXPECT_NE(
        m_Presenter->entryPathLine->lineGameObject->get_name()->ToUtf8().find(Utf8(app_scripts::kLineAName)),
        std::string::npos);
    World().StepSeconds(1.5);
    EXPECT_TRUE(m_Presenter->markerRunning);
    // The widths start changing with the sweep, so a positive one after 1.5 s shows that it ran.
    EXPECT_GT((*m_Presenter->lineWidths)[1], 0.0f);

    // One piece: the old lines go, no new ones, the sweep and the marker
    // still run, and the marker stands at the origin.
    m_Presenter->selectedIndex = 1;
    m_Presenter->StartCoroutine(m_Presenter->BuildPathLinesRoutine());
    EXPECT_TRUE(m_Presenter->entryPathLine.IsNull());
    EXPECT_TRUE(m_Presenter->entryGlowLine.IsNull());
    World().StepSeconds(1.5);
    ASSERT_FALSE(m_Presenter->pathMarker.IsNull());
    EXPECT_EQ(m_Presenter->pathMarker->get_transform()->get_position(), Vector3::get_zero());
    // The fade has to cope with lines that are already gone and still has to stop the marker.
    m_Presenter->StartCoroutine(m_Presenter->FadePathLinesRoutine());
    World().StepSeconds(1.5);
    EXPECT_FALSE(m_Presenter->markerRunning);
    EXPECT_FALSE(line_kit::LineObject::errorRaised);
}

TEST_F(EntryListTest, PointOnPathRunsAlongTheSegmentsAndOneStepPastTheEnd)
{
    m_Presenter->entryPathPoints = sky_test::Vectors({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}});
    struct Case
    {
        float t;
        Vector3 point;
    };
    // The parameter is scaled by the three segments: 0.5 gives 1.5, halfway along the second. 1.2
    // gives 3.6, which is held at the last point, and 1.4 gives 4.2, which lies beyond that and
    // yields the zero vector, as a negative value does.
    for (const Case& c : {Case{0.0f, {0, 0, 0}}, Case{0.5f, {3, 1.5f, 0}}, Case{1.0f, {0, 3, 0}},
                          Case{1.2f, {0, 3, 0}}, Case{1.4f, {0, 0, 0}}, Case{-0.1f, {0, 0, 0}}})
    {
        const Vector3 p = m_Presenter->PointOnPath(c.t);
        EXPECT_NEAR(p.x, c.point.x, 1e-5f) << c.t;
        EXPECT_NEAR(p.y, c.point.y, 1e-5f) << c.t;
    }
    // One point makes no segment, so the result is zero and not the point itself.
    m_Presenter->entryPathPoints = sky_test::Vectors({{1, 2, 3}});
    EXPECT_EQ(m_Presenter->PointOnPath(0.5f), Vector3::get_zero());
}

TEST_F(EntryListTest, CyclingThePathSpanStepsBy30BelowTheLimit)
{
    // The limit is tested before the step is taken, so 139 still goes on to 169 while 140 falls
    // back to 30.
    for (const std::pair<int32_t, int32_t>& c : {std::pair{30, 60}, std::pair{120, 150}, std::pair{139, 169},
                                                 std::pair{140, 30}, std::pair{150, 30}})
    {
        m_Paths->halfWindowCount = c.first;
        m_Presenter->CyclePathSpan();
        EXPECT_EQ(m_Paths->halfWindowCount, c.second) << c.first;
    }
}

TEST_F(EntryListTest, RevealedRowsStandBelowTheRootAndOnlyListedViewsCount)
{
    Download(Line("30.5") + "|" + Line("40", "0") + "|" + Line("50") + "|");
    ASSERT_EQ(m_Presenter->shownCount, 3);
    TakePlayed();
    // With false the rows come in over time and sound as they do; with true they appear at once
    // and silently.
    m_Presenter->StartCoroutine(m_Presenter->RevealRows(false));
    World().StepSeconds(1.0);
    // The entry not flagged visible is not counted (showAll is off).
    EXPECT_EQ(m_Presenter->revealedRowCount, 2);
    // Each counted row sounds on the second source.
    EXPECT_EQ(TakePlayed(), std::vector<std::string>(2, "clip4 on 1"));
    // Each row stands one unit below the last, counted by its index, so row 2 lies at -3 even
    // though row 1 in between is not counted.
    for (int32_t row : {0, 2})
    {
        EXPECT_EQ(Entry(row)->rowObject->get_transform()->get_localPosition(),
                  Vector3(0.0f, -static_cast<float>(row + 1), 0.0f))
            << row;
    }
    EXPECT_EQ(View(1)->dimMark->get_transform()->get_localScale(), Vector3(1, 1, 1));

    // Outside the list view the bodies fade out and nothing is counted.
    m_Scene->viewMode = 2;
    m_Presenter->StartCoroutine(m_Presenter->RevealRows(true));
    World().StepSeconds(0.5);
    EXPECT_EQ(m_Presenter->revealedRowCount, 0);

    // A reveal while the rows are locked does nothing.
    m_Scene->viewMode = 1;
    m_Presenter->LockRows();
    EXPECT_TRUE(m_Presenter->rowsLocked);
    // The check follows without a frame in between, as the reveal's first part runs inside
    // StartCoroutine.
    m_Presenter->StartCoroutine(m_Presenter->RevealRow(true, 0));
    EXPECT_EQ(m_Presenter->revealedRowCount, 0);
    // A position without an entry or a row of its own reveals nothing.
    m_Presenter->rowsLocked = false;
    // Three entries share four rows, so position 7 has neither an entry nor a row, while position
    // 3 has a row object but no entry.
    m_Presenter->StartCoroutine(m_Presenter->RevealRow(true, 7));
    m_Presenter->StartCoroutine(m_Presenter->RevealRow(true, 3));
    World().Step();
    EXPECT_EQ(m_Presenter->revealedRowCount, 0);
    m_Presenter->StartCoroutine(m_Presenter->RevealRow(true, 0));
    EXPECT_EQ(m_Presenter->revealedRowCount, 1);
    EXPECT_TRUE(TakePlayed().empty()) << "instant reveals are silent";
    m_Presenter->HideList(0.2f);
}

TEST_F(EntryListTest, ClosingAnEntryFadesItsPathLinesAwayAndStopsTheMarker)
{
    // Two closed points are the least that gives a line, so there is something to fade away.
    Download(Line("30.5", "1", "0.1>0.2~0.2>0.4~") + "|");
    m_Presenter->selectedIndex = 0;
    m_Presenter->StartCoroutine(m_Presenter->BuildPathLinesRoutine());
    World().StepSeconds(1.5);
    ASSERT_FALSE(m_Presenter->entryPathLine.IsNull());
    ASSERT_TRUE(m_Presenter->markerRunning);
    m_Presenter->StartCoroutine(m_Presenter->CloseEntryRoutine());
    // Half a second is in the middle of the fade: the marker has stopped and the widths have
    // shrunk, but the lines are destroyed only later.
    World().StepSeconds(0.5);
    EXPECT_FALSE(m_Presenter->markerRunning);
    EXPECT_EQ(m_Scene->compassMode, 0);
    EXPECT_LT((*m_Presenter->lineWidths)[1], 0.5f);
    World().StepSeconds(1.0);
    EXPECT_TRUE(m_Presenter->entryPathLine.IsNull());
    EXPECT_TRUE(m_Presenter->entryGlowLine.IsNull());
}

TEST_F(EntryListTest, FollowingOpensThePathViewOnceItsLinesAreBuilt)
{
    m_Paths->pathViewOpen = false;
    m_Presenter->StartCoroutine(m_Presenter->ToggleFollowRoutine());
    // The coroutine looks again in later frames, so a few frames without lines must leave the view
    // closed.
    World().Step(3);
    // No path data: no lines, the view waits.
    EXPECT_FALSE(m_Paths->pathViewOpen);
    m_Paths->linesBuilt = true;
    {
        // The view has no lines of its own here: its opening ends with the
        // null-reference error once the presenter has marked it open.
        LogCapture capture;
        capture.Expect("NullReferenceException", 1);
        World().Step(2);
    }
    EXPECT_TRUE(m_Paths->pathViewOpen);
    // Drops a rebuild that may still be scheduled on the view, which has no lines to rebuild.
    m_Paths->CancelInvoke(String::FromUtf16(app_scripts::kMethodRebuildLines));
}

TEST_F(EntryListTest, AGeneratedEventsPathRunsThroughTheEphemerisPositions)
{
    // The reply and the expected positions come from the same generating script, so the test is
    // skipped where that script cannot run.
    const sky_test::EphemerisReplies generated = sky_test::WriteEphemerisReplies();
    if (!generated.written)
        GTEST_SKIP() << "no python3 with ephem";
    Download(generated.events);
    ASSERT_EQ(m_Presenter->entries->Length(), 1);
    EXPECT_EQ(Utf8(Entry(0)->directionALabel), Utf8(app_scripts::kDirectionLabel3));
    EXPECT_EQ(Utf8(Entry(0)->directionBLabel), Utf8(app_scripts::kDirectionLabel4));
    EXPECT_EQ(Entry(0)->rating, 5);
    m_Presenter->selectedIndex = 0;
    m_Presenter->StartCoroutine(m_Presenter->BuildPathLinesRoutine());
    // 121 points and the empty piece after the last separator; the line is therefore visible up to
    // index 120.
    ASSERT_EQ(m_Presenter->entryPathPoints->Length(), 122);
    ASSERT_FALSE(m_Presenter->entryPathLine.IsNull());
    EXPECT_EQ(m_Presenter->entryPathLine->visibleTo, 120);
    // The path starts at the first expected position: t = 0 is point 0.
    std::istringstream expected(generated.expected);
    int64_t seconds = 0;
    double altitude = 0.0, azimuth = 0.0;
    // One line holds a time in seconds, an altitude and an azimuth in degrees. The first of them
    // is the start from which the later times are measured.
    ASSERT_TRUE(expected >> seconds >> altitude >> azimuth);
    const OrvexEngine::Vector2 angles = app_scripts::SkyDirectionToAngles(m_Presenter->PointOnPath(0.0f));
    const double degrees = 180.0 / 3.14159265358979;
    EXPECT_NEAR(angles.x * degrees, altitude, 0.01);
    // The second angle runs against the azimuth, hence the minus sign. The remainder folds the
    // difference into -180 to 180, so 359.995 and 0.001 count as close.
    EXPECT_NEAR(std::remainder(-angles.y * degrees - azimuth, 360.0), 0.0, 0.01);

    // The entry's marker, moved along the path by its own routine, points
    // where the ephemeris puts the body at the expected times it passes
    // (path fraction 0.1 to 0.9; a record a minute, 121 segments).
    const int64_t start = seconds;
    World().StepSeconds(0.3);
    ASSERT_TRUE(m_Presenter->markerRunning);
    // The marker advances by 0.1 of the path per second; this is its share for one frame.
    const float markerStep = 0.1f * float(World().FrameSeconds());
    int checked = 0;
    while (expected >> seconds >> altitude >> azimuth)
    {
        // The 122 array places make 121 segments of 60 s, so the whole parameter range stands for
        // 7260 s: a time 1800 s after the start lies at about 0.248.
        const float t = float(double(seconds - start) / (60.0 * 121.0));
        // The extra step on the lower bound keeps the progress set below from falling under 0.1.
        if (t < 0.1f + markerStep || t > 0.9f)
            continue;
        SCOPED_TRACE(seconds);
        // Set back by one step, so that the marker routine's own advance in the next frame lands
        // on t.
        m_Presenter->markerProgress = t - markerStep;
        World().Step(1);
        ASSERT_NEAR(m_Presenter->markerProgress, t, 1e-5);
        const OrvexEngine::Vector2 marker =
            app_scripts::SkyDirectionToAngles(m_Presenter->pathMarker->get_transform()->get_position());
        EXPECT_NEAR(marker.x * degrees, altitude, 0.01);
        EXPECT_NEAR(std::remainder(-marker.y * degrees - azimuth, 360.0), 0.0, 0.01);
        ++checked;
    }
    // Also guards against a loop that filtered out each expected time and so compared nothing.
    EXPECT_EQ(checked, 2) << "a time between two records and one on a record";
    m_Presenter->markerRunning = false;
}

TEST_F(EntryListTest, AnEntryBeyondTheRowObjectsGetsNoRowWhileRowsAreLeft)
{
    // The first entry is not listed, so the fifth comes when one row is left
    // but no row object of its own index exists.
    Download(Line("0.5") + "|" + Line("10") + "|" + Line("20") + "|" + Line("30") + "|" + Line("40") + "|");
    ASSERT_TRUE(m_Presenter->listBuilt);
    // Rows are given by the entry's own index and not by the next free one, so the unlisted first
    // entry leaves row 0 unused, and index 4 finds no object although only three of four rows are
    // filled.
    EXPECT_EQ(m_Presenter->shownCount, 3);
    EXPECT_EQ(Entry(0)->shown, 0);
    EXPECT_EQ(Entry(3)->shown, 1);
    EXPECT_EQ(Entry(4)->shown, 0);
    EXPECT_TRUE(Entry(4)->rowObject.IsNull());
    // The position counts listed entries only, so index 3 stands at 2, while the object's name
    // keeps the index.
    EXPECT_EQ(View(3)->displayPosition, 2);
    EXPECT_EQ(std::string((*m_Presenter->rowObjects)[3]->get_name()->ToUtf8()),
              Utf8(app_scripts::kRowNamePrefix) + "3");
}

TEST_F(EntryListTest, TheReminderPopFollowsTheSelectedEntryAndTheSnapshotPartMovesOutAndBack)
{
    Download(Line("30.5") + "|" + Line("30.5", "0") + "|");
    // Row 0's pop takes the colour of the selected entry 1, not its own.
    m_Presenter->selectedIndex = 1;
    TakePlayed();
    m_Presenter->StartCoroutine(View(0)->PopReminder());
    // Colour 11 belongs to a selected entry with flag 0 and colour 6 to one flagged visible; the
    // row asked is the same both times.
    EXPECT_EQ(Recorded(View(0)->reminderFade), PaletteEntry(11));
    m_Presenter->selectedIndex = 0;
    m_Presenter->StartCoroutine(View(0)->PopReminder());
    EXPECT_EQ(Recorded(View(0)->reminderFade), PaletteEntry(6));
    // A pop restarts the click of the one before.
    EXPECT_EQ(TakePlayed(), std::vector<std::string>(2, "clip4 on 0"));

    const Ref<EntryRow> row = View(0);
    // Three different coordinates show that only y is moved. Raising sets y to 0 and does not
    // bring back the 5 it had before.
    row->snapshotHidden->get_transform()->set_localPosition(Vector3(2, 5, 3));
    m_Presenter->StartCoroutine(row->LowerForSnapshot());
    EXPECT_EQ(row->snapshotHidden->get_transform()->get_localPosition(), Vector3(2, -100, 3));
    row->RaiseAfterSnapshot();
    EXPECT_EQ(row->snapshotHidden->get_transform()->get_localPosition(), Vector3(2, 0, 3));
    // The pops and the lowering run to their ends.
    World().StepSeconds(0.6);
}

TEST_F(EntryListTest, OpeningTheSelectedEntryStartsItsCountdownUntilStopped)
{
    Download(Line("30.5", "1", "0.1>0.2~", "2016-11-02 10:00:00", "2016-11-02 10:05:00") + "|");
    // An hour before the start, by the class library's clock too.
    zembla::testing::ScopedClock pinned(1478077200);
    m_Clock->utcNow = m_Clock->UtcFromUnix(1478077200);
    m_Presenter->selectedIndex = 0;
    m_Presenter->OpenSelected(false);
    World().Step();
    const std::string first = Utf8(View(0)->countdownText->get_text());
    EXPECT_FALSE(first.empty());
    m_Presenter->StopCountdown();
    // A countdown still running would write its text again within the next 1.5 s, so an empty text
    // at the end shows that it has stopped.
    View(0)->countdownText->set_text(String::Empty());
    World().StepSeconds(1.5);
    EXPECT_EQ(Utf8(View(0)->countdownText->get_text()), "");
    // The entry is active until its end, whatever the setting.
    EXPECT_TRUE(m_Presenter->IsEntryActive(0));
    // Well past the end at 10:05, so the entry no longer counts as active.
    m_Clock->utcNow = zembla::DateTime::Parse(String::FromUtf8("2016-11-02 11:00:00"));
    EXPECT_FALSE(m_Presenter->IsEntryActive(0));
}
