// The layout check (PlayerLayoutCheck.h) on every screenshot step of the sky
// view's scenarios, the tour first, against the sample services on the
// virtual clock: a `report layout` step follows each screenshot, and each
// step's records and shot go through the rules. What the scene does not meet
// yet stands in one list of expected failures, each still asserted to fail
// (a fixed one is flagged, to be taken off the list). The check's own test
// breaks each rule on a made-up screen.
#include "Classes/tests/PlayerLayoutCheck.h"
#include "Classes/tests/PlayerRunsAhead.h"
#include "Classes/tests/PlayerSkySupport.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace
{
using namespace player_layout;
using player_shot::Image;

// ---- The check's own test: a screen made to break each rule.

constexpr int kSide = 64;
constexpr uint8_t kNight[3] = {10, 10, 30};
constexpr uint8_t kWhite[3] = {240, 240, 240};
constexpr uint8_t kDim[3] = {40, 40, 70};
constexpr uint8_t kGrey[3] = {200, 200, 200};
constexpr uint8_t kDusk[3] = {60, 20, 20};

Image NightImage()
{
    Image image;
    image.width = image.height = kSide;
    image.rgb.resize(kSide * kSide * 3);
    for (int i = 0; i < kSide * kSide; ++i)
        std::copy_n(kNight, 3, &image.rgb[i * 3]);
    return image;
}

void Fill(Image& image, int x0, int y0, int x1, int y1, const uint8_t rgb[3])
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            std::copy_n(rgb, 3, &image.rgb[(y * image.width + x) * 3]);
}

// A round icon of 16 texels, drawn as a disc.
const SkyArtImage& DiscSource()
{
    static const SkyArtImage disc = []
    {
        SkyArtImage image;
        image.width = image.height = 16;
        image.rgba.assign(16 * 16 * 4, 0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if ((x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) <= 36.0)
                    std::fill_n(&image.rgba[(y * 16 + x) * 4], 4, 255);
        return image;
    }();
    return disc;
}

void DrawDisc(Image& image, int x0, int y0, int size, const uint8_t rgb[3])
{
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const double u = (x + 0.5) / size * 12.0 - 6.0, v = (y + 0.5) / size * 12.0 - 6.0;
            if (u * u + v * v <= 36.0 && y0 + y < image.height)
                std::copy_n(rgb, 3, &image.rgb[((y0 + y) * image.width + x0 + x) * 3]);
        }
}

LayoutItem Item(const char* kind, const char* path, const char* camera, float x0, float y0, float x1,
                float y1)
{
    LayoutItem item;
    item.kind = kind;
    item.path = path;
    item.camera = camera;
    item.rect[0] = x0, item.rect[1] = y0, item.rect[2] = x1, item.rect[3] = y1;
    item.alpha = 1.0f;
    return item;
}

LayoutItem Text(const char* path, const char* text, float x0, float y0, float x1, float y1)
{
    LayoutItem item = Item("text", path, "UI", x0, y0, x1, y1);
    item.hasText = true;
    item.text = text;
    return item;
}

// A sky camera at the origin looking north (+z), the interface's after it.
Layout CleanLayout()
{
    Layout layout;
    layout.width = layout.height = kSide;
    LayoutCamera sky;
    sky.path = "Sky";
    sky.position = Vector3f(0, 0, 0);
    sky.forward = Vector3f(0, 0, 1);
    sky.up = Vector3f(0, 1, 0);
    sky.fov = 60.0f;
    LayoutCamera ui;
    ui.path = "UI";
    ui.orthographic = true;
    layout.cameras = {sky, ui};
    layout.items.push_back(Text("UI/Title", "Title", 4, 4, 30, 12));
    LayoutItem icon = Item("sprite", "UI/Icon", "UI", 40, 40, 56, 56);
    icon.entry = "disc";
    layout.items.push_back(icon);
    LayoutItem north = Item("text", "Sky/N", "Sky", 30, 30, 34, 34);
    north.hasText = true;
    north.text = "N";
    layout.items.push_back(north);
    return layout;
}

// The clean screen's picture: glyph strokes for the title and the mark, the
// disc in its icon's rectangle.
Image CleanShot()
{
    Image image = NightImage();
    for (int x = 6; x < 28; x += 4)
        Fill(image, x, 5, x + 2, 11, kWhite);
    Fill(image, 31, 31, 33, 33, kWhite);
    DrawDisc(image, 40, 40, 16, kWhite);
    return image;
}

// The clean screen's icon moved to stand over the title's rectangle past
// its last glyph.
void MoveIconOverTheTitlesEnd(Layout& layout, Image& image)
{
    Fill(image, 40, 40, 56, 56, kNight);
    layout.items[1].rect[0] = 29.0f, layout.items[1].rect[1] = 0.0f;
    layout.items[1].rect[2] = 45.0f, layout.items[1].rect[3] = 16.0f;
    DrawDisc(image, 29, 0, 16, kWhite);
}

struct BrokenScreen
{
    const char* name;
    // The rule the change breaks; empty for a change the rules allow.
    const char* rule;
    std::function<void(Layout&, Image&)> change;
};

const BrokenScreen kBrokenScreens[] = {
    {"as made", "", [](Layout&, Image&) {}},
    {"a second text over the title", "overlap",
     [](Layout& layout, Image& image)
     {
         layout.items.push_back(Text("UI/Other", "Other", 20, 6, 44, 14));
         Fill(image, 32, 7, 34, 13, kWhite);
     }},
    {"the title's declared shadow under it", "",
     [](Layout& layout, Image&)
     {
         LayoutItem shadow = Text("UI/Title Shadow", "Title", 5, 5, 31, 13);
         shadow.shadowOf = "UI/Title";
         layout.items.push_back(shadow);
     }},
    {"a faded text over the title", "",
     [](Layout& layout, Image&)
     {
         LayoutItem faded = Text("UI/Faded", "Faded", 4, 4, 30, 12);
         faded.alpha = 0.05f;
         layout.items.push_back(faded);
     }},
    {"the title past the right edge", "offscreen",
     [](Layout& layout, Image&) { layout.items[0].rect[2] = kSide + 8.0f; }},
    {"the icon past the bottom", "offscreen",
     [](Layout& layout, Image& image)
     {
         Fill(image, 40, 40, 56, 56, kNight);
         layout.items[1].rect[1] = 49.0f;
         layout.items[1].rect[3] = 65.0f;
         DrawDisc(image, 40, 49, 16, kWhite);
     }},
    {"dim glyphs", "contrast",
     [](Layout&, Image& image)
     {
         for (int x = 6; x < 28; x += 4)
             Fill(image, x, 5, x + 2, 11, kDim);
     }},
    // An opaque bar drawn over the title's lower half cuts it; one over the
    // whole of it hides it (its glyphs no longer show: no rule reads them);
    // one behind it, or a translucent one over it, leaves it as it is.
    {"an opaque bar over half the title", "covered",
     [](Layout& layout, Image& image)
     {
         LayoutItem bar = Item("quad", "UI/Bar", "UI", 0, 8, 32, 16);
         bar.depth = -1.0f;
         layout.items.push_back(bar);
         Fill(image, 0, 8, 32, 16, kNight);
     }},
    {"an opaque bar over the whole title", "",
     [](Layout& layout, Image& image)
     {
         LayoutItem bar = Item("quad", "UI/Bar", "UI", 0, 0, 32, 16);
         bar.queue = 1;
         layout.items.push_back(bar);
         Fill(image, 0, 0, 32, 16, kNight);
     }},
    {"an opaque bar behind the title", "",
     [](Layout& layout, Image&)
     {
         LayoutItem bar = Item("quad", "UI/Bar", "UI", 0, 8, 32, 16);
         bar.depth = 1.0f;
         layout.items.push_back(bar);
     }},
    {"a translucent bar over the title", "",
     [](Layout& layout, Image&)
     {
         LayoutItem bar = Item("quad", "UI/Bar", "UI", 0, 8, 32, 16);
         bar.depth = -1.0f;
         bar.alpha = 0.6f;
         layout.items.push_back(bar);
     }},
    // An icon drawn over the title's end crosses it; the title drawn over
    // the icon (a text on its badge) is left as it is.
    {"an icon drawn over the title's end", "crossed",
     [](Layout& layout, Image& image)
     {
         MoveIconOverTheTitlesEnd(layout, image);
         layout.items[1].depth = -1.0f;
     }},
    {"an icon behind the title's end", "",
     [](Layout& layout, Image& image)
     {
         MoveIconOverTheTitlesEnd(layout, image);
         layout.items[1].depth = 1.0f;
     }},
    {"the icon a flat square", "icon", [](Layout&, Image& image) { Fill(image, 40, 40, 56, 56, kGrey); }},
    {"the icon naming no source", "icon", [](Layout& layout, Image&) { layout.items[1].entry = "none"; }},
    {"a band over most of the sky", "sky-share",
     [](Layout& layout, Image&) { layout.items.push_back(Item("quad", "UI/Band", "UI", 0, 10, 64, 50)); }},
    {"the N mark beside north", "north-mark",
     [](Layout& layout, Image& image)
     {
         layout.items[2].rect[0] += 6.0f;
         layout.items[2].rect[2] += 6.0f;
         Fill(image, 31, 31, 33, 33, kNight);
         Fill(image, 37, 31, 39, 33, kWhite);
     }},
    {"no N mark where north is", "north-mark",
     [](Layout& layout, Image&) { layout.items.erase(layout.items.begin() + 2); }},
};

std::set<std::string> RulesFailed(const std::vector<Failure>& failures)
{
    std::set<std::string> rules;
    for (const Failure& f : failures)
        rules.insert(f.rule);
    return rules;
}

TEST(PlayerLayoutCheck, EachRuleFailsOnAScreenMadeToBreakIt)
{
    const IconSource icons = [](const std::string& entry) -> const SkyArtImage*
    { return entry == "disc" ? &DiscSource() : nullptr; };
    for (const BrokenScreen& screen : kBrokenScreens)
    {
        SCOPED_TRACE(screen.name);
        Layout layout = CleanLayout();
        Image shot = CleanShot();
        screen.change(layout, shot);
        // The turn itself is the clean shot against a changed sky.
        Image before = shot;
        Fill(before, 0, 20, 64, 64, kDusk);
        const Step step{screen.name, &layout, &shot, 1.0, true};
        const Step previous{"before", &layout, &before, 1.0, true};
        std::vector<Failure> failures;
        CheckStep(step, icons, failures);
        CheckCompassTurn(previous, step, failures);
        const std::set<std::string> expected =
            *screen.rule ? std::set<std::string>{screen.rule} : std::set<std::string>{};
        EXPECT_EQ(RulesFailed(failures), expected) << Lines(failures);
    }
}

TEST(PlayerLayoutCheck, ATurnThatLeavesTheSkyAsItWasFails)
{
    const Layout layout = CleanLayout();
    const Image shot = CleanShot();
    const Step before{"before", &layout, &shot, 1.0, true};
    const Step after{"after", &layout, &shot, 1.0, true};
    std::vector<Failure> failures;
    CheckCompassTurn(before, after, failures);
    ASSERT_EQ(RulesFailed(failures), std::set<std::string>{"compass-turn"}) << Lines(failures);
    EXPECT_NE(failures[0].detail.find("0.00 %"), std::string::npos) << failures[0].detail;
}

TEST(PlayerLayoutCheck, ContrastFollowsTheGuidelinesRatio)
{
    // White on black is 21:1, a grey of 118 on white about 4.5:1.
    const uint8_t white[3] = {255, 255, 255}, black[3] = {0, 0, 0}, grey[3] = {118, 118, 118};
    EXPECT_NEAR(ContrastRatio(RelativeLuminance(white), RelativeLuminance(black)), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(RelativeLuminance(white), RelativeLuminance(grey)), 4.54, 0.01);
}

TEST(PlayerLayoutCheck, ReadsTheLayoutRecords)
{
    const std::string out =
        "scenario report: layout screen=320x480 cameras=1 records=1\n"
        "scenario report: layout camera path=Rig/Sky Camera depth=0.00 orthographic=0 position=(0.0000,1.0000,2.0000) "
        "forward=(0.0000,0.0000,1.0000) up=(0.0000,1.0000,0.0000) fov=45.00 size=5.00\n"
        "scenario report: layout item kind=text path=Interface/A Label camera=Rig/Sky Camera "
        "rect=(1.00,2.00,30.50,14.00) alpha=0.75 colour=(1.00,1.00,1.00) queue=3001 depth=9.50 shadowOf=\"Interface/A\" text=\"say \\\"hi\\\"\"\n";
    const std::vector<Layout> layouts = ReportedLayouts(out);
    ASSERT_EQ(layouts.size(), 1u);
    ASSERT_EQ(layouts[0].cameras.size(), 1u);
    ASSERT_EQ(layouts[0].items.size(), 1u);
    EXPECT_EQ(layouts[0].width, 320);
    EXPECT_EQ(layouts[0].cameras[0].path, "Rig/Sky Camera");
    EXPECT_FLOAT_EQ(layouts[0].cameras[0].fov, 45.0f);
    EXPECT_FLOAT_EQ(layouts[0].cameras[0].position.y, 1.0f);
    const LayoutItem& item = layouts[0].items[0];
    EXPECT_EQ(item.path, "Interface/A Label");
    EXPECT_EQ(item.queue, 3001);
    EXPECT_FLOAT_EQ(item.depth, 9.5f);
    EXPECT_EQ(item.camera, "Rig/Sky Camera");
    EXPECT_FLOAT_EQ(item.rect[2], 30.5f);
    EXPECT_FLOAT_EQ(item.alpha, 0.75f);
    EXPECT_EQ(item.shadowOf, "Interface/A");
    EXPECT_EQ(item.text, "say \"hi\"");
}

// ---- The sky view's scenarios.

// The scenario with `report layout` the frame after each screenshot (the
// frame the shot saves), in frame order; the names of its shots and the
// screen's scale.
struct LayoutRun
{
    std::string text;
    std::vector<std::string> shots;
    double scale = 1.0;
};

LayoutRun WithLayoutReports(const std::string& scenario)
{
    LayoutRun run;
    std::istringstream in(scenario);
    std::vector<std::pair<long long, std::string>> steps;
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string first, second, third, fourth;
        words >> first >> second >> third >> fourth;
        // "screen WxH SCALE DPI"
        if (first == "screen")
            std::istringstream(third) >> run.scale;
        if (first != "frame")
        {
            if (steps.empty())
                run.text += line + "\n";
            continue;
        }
        const long long frame = std::stoll(second);
        steps.emplace_back(frame, line);
        if (third == "screenshot")
        {
            steps.emplace_back(frame + 1, "frame " + std::to_string(frame + 1) + " report layout");
            run.shots.push_back(fourth);
        }
    }
    std::stable_sort(steps.begin(), steps.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [frame, line] : steps)
        run.text += line + "\n";
    return run;
}

// A step's rule that the scene does not meet yet.
struct KnownFailure
{
    const char* step;
    const char* rule;
};

struct SkyScenario
{
    const char* name;
    const char* path;
    int frames;
    // The shots of the revealed sky view, and the pairs a quarter compass turn apart.
    std::vector<std::string> revealedSky;
    std::vector<std::pair<std::string, std::string>> quarterTurns;
    std::vector<KnownFailure> knownFailures;
};

// The tour's steps of the revealed sky, and its quarter turns: the same on
// both screens.
const std::vector<std::string> kTourRevealedSky = {
    "tour-01-revealed.png", "tour-02-east.png", "tour-03-south.png", "tour-04-west.png", "tour-05-north.png"};
const std::vector<std::pair<std::string, std::string>> kTourQuarterTurns = {
    {"tour-02-east.png", "tour-03-south.png"},
    {"tour-03-south.png", "tour-04-west.png"},
    {"tour-04-west.png", "tour-05-north.png"}};

// Every sky scenario, the steps of its revealed sky and its quarter turns.
const SkyScenario kSkyScenarios[] = {
    {"tour", ORVEX_TOUR_SCENARIO, 3600, kTourRevealedSky, kTourQuarterTurns, {}},
    {"phone", ORVEX_PHONE_TOUR_SCENARIO, 3600, kTourRevealedSky, kTourQuarterTurns, {}},
    {"default",
     ORVEX_DEFAULT_SCENARIO,
     3600,
     {"sky-02-revealed.png", "sky-03-south.png", "sky-04-north-again.png"},
     {},
     {}},
    {"marker", ORVEX_SKY_MARKER_SCENARIO, 3600, {}, {}, {}},
    {"stars", ORVEX_SKY_STARS_SCENARIO, 3600, {}, {}, {}},
    {"intro", ORVEX_SKY_INTRO_SCENARIO, 3600, {"sky-intro-closed.png"}, {}, {}},
    {"introLink", ORVEX_SKY_INTRO_LINK_SCENARIO, 3600, {"sky-intro-link-closed.png"}, {}, {}},
};

void PrintTo(const SkyScenario& scenario, std::ostream* out)
{
    *out << scenario.name;
}

const SkyScenario& ScenarioNamed(const std::string& name)
{
    for (const SkyScenario& scenario : kSkyScenarios)
        if (scenario.name == name)
            return scenario;
    ADD_FAILURE() << "no sky scenario " << name;
    return kSkyScenarios[0];
}

// A scenario's run with its layout reports, its steps as the check reads
// them.
struct CheckedRun
{
    LayoutRun run;
    int status = -1;
    std::string out;
    std::map<std::string, Image> shots;
    std::vector<Layout> layouts;
    std::map<std::string, Step> steps;
};

// The run of a scenario with its layout reports, its steps read.
std::unique_ptr<CheckedRun> MakeCheckedRun(const SkyScenario& scenario)
{
    auto made = std::make_unique<CheckedRun>();
    CheckedRun& checked = *made;
    checked.run = WithLayoutReports(player_shot::ReadWhole(scenario.path));
    checked.status = player_shot::RunSkyScenario(
        checked.run.text, scenario.frames, checked.out,
        [&](const player_shot::fs::path& documents, sky_services_test::ServicesProcess&)
        {
            for (const std::string& name : checked.run.shots)
                if (!player_shot::ReadPng(documents / name, checked.shots[name]))
                    checked.shots.erase(name);
        });
    checked.layouts = ReportedLayouts(checked.out);
    if (checked.layouts.size() != checked.run.shots.size())
        return made;
    for (size_t i = 0; i < checked.run.shots.size(); ++i)
    {
        const std::string& name = checked.run.shots[i];
        if (!checked.shots.count(name))
            continue;
        const bool revealed = std::count(scenario.revealedSky.begin(), scenario.revealedSky.end(), name) > 0;
        checked.steps[name] =
            Step{name, &checked.layouts[i], &checked.shots[name], checked.run.scale, revealed};
    }
    return made;
}

// The runs of the scenarios, each made once a process: the tests that read
// a run (the tour's and the phone's steps side by side) share it, and each
// is planned when the process's tests read it.
bool LayoutRunSelected(const std::string& name)
{
    using player_runs::Selected;
    return Selected("SkyScenarios/PlayerSkyLayout", name) ||
           ((name == "tour" || name == "phone") && Selected("PlayerSkyPhone")) ||
           (name == "intro" && Selected("PlayerSkyIntro", "TheCardShowsOverTheSkyAndATapClosesItForGood")) ||
           (name == "introLink" &&
            Selected("PlayerSkyIntro", "ALinkTapShowsTheLinkNoticeThenClosesTheIntroduction"));
}

// One a scenario, in the scenarios' order, with about the seconds each takes
// in a ci build beside the others (the phone's screen is the largest).
const std::vector<player_runs::Plan<CheckedRun>> kLayoutRuns = []
{
    const std::map<std::string, double> seconds = {{"tour", 22},     {"phone", 38}, {"default", 9},
                                                   {"marker", 14},   {"stars", 12}, {"intro", 10},
                                                   {"introLink", 10}};
    std::vector<player_runs::Plan<CheckedRun>> plans;
    for (const SkyScenario& each : kSkyScenarios)
    {
        const auto cost = seconds.find(each.name);
        plans.emplace_back(
            std::string("layout ") + each.name, [&each] { return MakeCheckedRun(each); },
            [name = std::string(each.name)] { return LayoutRunSelected(name); },
            cost != seconds.end() ? cost->second : 0);
    }
    return plans;
}();

const CheckedRun& RunOf(const SkyScenario& scenario)
{
    const SkyScenario& planned = ScenarioNamed(scenario.name);
    return kLayoutRuns[static_cast<size_t>(&planned - kSkyScenarios)].Get();
}

// Whether the run went whole: a clean exit, one layout report and one
// screenshot a screenshot step.
testing::AssertionResult RanWhole(const CheckedRun& checked)
{
    if (checked.status != 0)
        return testing::AssertionFailure()
               << "exit status " << checked.status << "\n"
               << checked.out.substr(checked.out.size() > 4000 ? checked.out.size() - 4000 : 0);
    if (checked.layouts.size() != checked.run.shots.size())
        return testing::AssertionFailure() << checked.layouts.size() << " layout reports for "
                                           << checked.run.shots.size() << " screenshots";
    for (const std::string& name : checked.run.shots)
        if (!checked.steps.count(name))
            return testing::AssertionFailure() << name << " was not written";
    return testing::AssertionSuccess();
}

class PlayerSkyLayout : public testing::TestWithParam<SkyScenario>
{
};

TEST_P(PlayerSkyLayout, EveryStepMeetsTheLayoutRulesButTheKnownFailures)
{
    const SkyScenario& scenario = GetParam();
    const CheckedRun& checked = RunOf(scenario);
    ASSERT_TRUE(RanWhole(checked));
    std::vector<Failure> failures;
    const IconSource icons = SampleArt();
    for (const std::string& name : checked.run.shots)
        CheckStep(checked.steps.at(name), icons, failures);
    for (const auto& [before, after] : scenario.quarterTurns)
    {
        ASSERT_TRUE(checked.steps.count(before) && checked.steps.count(after)) << before << " / " << after;
        CheckCompassTurn(checked.steps.at(before), checked.steps.at(after), failures);
    }
    std::vector<Failure> unexpected;
    std::set<std::pair<std::string, std::string>> failed;
    for (const Failure& failure : failures)
    {
        failed.emplace(failure.step, failure.rule);
        const bool known = std::any_of(scenario.knownFailures.begin(), scenario.knownFailures.end(),
                                       [&](const KnownFailure& k)
                                       { return failure.step == k.step && failure.rule == k.rule; });
        if (!known)
            unexpected.push_back(failure);
    }
    EXPECT_TRUE(unexpected.empty()) << "the layout rules fail:\n" << Lines(unexpected);
    for (const KnownFailure& known : scenario.knownFailures)
        EXPECT_TRUE(failed.count({known.step, known.rule}))
            << known.step << " meets the rule " << known.rule
            << " now: take it off the known failures of PlayerSkyLayoutTests.cpp";
}

// ---- The tour on a phone's screen (750 x 1334 at scale 2), beside the
// tour's square one: one CTest test, PlayerSkyPhone, runs both once.

// The phone's screenshots against their goldens (remade with
// ORVEX_WRITE_GOLDEN=1 build/ci/Classes/PlayerScreenshotTests
//     --gtest_filter=PlayerSkyPhone.EveryScreenshotMatchesItsGolden).
TEST(PlayerSkyPhone, EveryScreenshotMatchesItsGolden)
{
    const CheckedRun& phone = RunOf(ScenarioNamed("phone"));
    ASSERT_TRUE(RanWhole(phone));
    if (player_shot::GoldenKey(phone.out).empty())
        GTEST_SKIP() << "the player names no renderer";
    for (const std::string& name : phone.run.shots)
    {
        SCOPED_TRACE(name);
        const Image& shot = phone.shots.at(name);
        ASSERT_EQ(shot.width, 750);
        ASSERT_EQ(shot.height, 1334);
        const std::string stem = name.substr(5, name.size() - 9); // "tour-NN-....png"
        player_shot::CompareWithGolden(shot, phone.out, ("PlayerSkyPhone-" + stem).c_str());
    }
}

// The paths of what a step's interface draws (texts, icons and quads drawn
// above a tenth of their alpha by a later camera than the sky's: the sky
// camera keeps its height of view, so a portrait screen shows less of the
// sky's sides).
std::set<std::string> DrawnPaths(const Layout& layout)
{
    std::set<std::string> paths;
    for (const LayoutItem& item : layout.items)
        if (item.Drawn() && !layout.cameras.empty() && item.camera != layout.cameras[0].path)
            paths.insert(item.path);
    return paths;
}

// The records of a run but the layout's; a transform's without its place in
// the world and but the list's back's (the parts that keep to the screen's
// edges stand elsewhere on another screen, by design, and so do their
// children in the world).
std::vector<std::string> StateRecords(const std::string& out)
{
    std::vector<std::string> records;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("scenario report: ", 0) != 0 || line.find("report: layout ") != std::string::npos ||
            line.find("path=Interface/Tab Content/List Panel/List Back ") != std::string::npos)
            continue;
        const size_t world = line.find(" position=(");
        if (line.find("report: transform ") != std::string::npos && world != std::string::npos)
            line.erase(world, line.find(')', world) + 1 - world);
        records.push_back(line);
    }
    return records;
}

// A record's words with each number as "#", and its numbers.
std::string Words(const std::string& record, std::vector<double>& numbers)
{
    std::string words;
    for (size_t i = 0; i < record.size();)
    {
        const bool sign = record[i] == '-' && i + 1 < record.size() &&
                          std::isdigit(static_cast<unsigned char>(record[i + 1]));
        if (!sign && !std::isdigit(static_cast<unsigned char>(record[i])))
        {
            words += record[i++];
            continue;
        }
        size_t used = 0;
        numbers.push_back(std::stod(record.substr(i), &used));
        words += '#';
        i += used;
    }
    return words;
}

// Two records alike: the same words, their numbers within 0.05 (the
// reveal's frame, and so the damped values and the times set from it, moves
// by a frame with the loopback replies' real time).
bool SameRecord(const std::string& a, const std::string& b)
{
    std::vector<double> x, y;
    if (Words(a, x) != Words(b, y))
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i] - y[i]) > 0.05)
            return false;
    return true;
}

// The interface fits the box it is laid out for (6.67 x 10 units) into
// each screen: the square shows 10 units of height, the phone 11.86 (its
// camera's size, the half height, 5.93); the bars keep to the top and the
// bottom edge on both, and the list's back to the left edge.
TEST(PlayerSkyPhone, TheBarsKeepToTheScreensEdges)
{
    struct Edge
    {
        const char* step;
        const char* path;
        int side; // the rectangle's left, top, right or bottom
        float square, phone;
    };
    const Edge edges[] = {
        {"tour-01-revealed.png", "Interface/Top Panels/Top Bar/Top Bar Back", 1, 0.0f, 0.0f},
        {"tour-01-revealed.png", "Interface/Bottom Panels/Tab Bar/Tab Bar Back", 3, 512.0f, 1334.0f},
        // 0.25 units from the left edge (51.2 and 112.5 pixels a unit).
        {"tour-06-list.png", "Interface/Tab Content/List Panel/List Back/List Back Back", 0, 12.8f, 28.1f},
    };
    const CheckedRun& tour = RunOf(ScenarioNamed("tour"));
    const CheckedRun& phone = RunOf(ScenarioNamed("phone"));
    ASSERT_TRUE(RanWhole(tour));
    ASSERT_TRUE(RanWhole(phone));
    for (const Edge& edge : edges)
        for (const auto& [run, expected] : {std::pair{&tour, edge.square}, std::pair{&phone, edge.phone}})
        {
            const std::vector<LayoutItem>& items = run->steps.at(edge.step).layout->items;
            const auto item = std::find_if(items.begin(), items.end(),
                                           [&](const LayoutItem& i) { return i.path == edge.path; });
            ASSERT_NE(item, items.end()) << edge.step << " draws no " << edge.path;
            EXPECT_NEAR(item->rect[edge.side], expected, 1.0f)
                << edge.path << " on the " << run->steps.at(edge.step).layout->width << " pixels wide screen";
        }
    EXPECT_NE(
        player_shot::LineValue(tour.out, "layout camera path=Interface/Interface Camera ").find(" size=5.00"),
        std::string::npos);
    EXPECT_NE(player_shot::LineValue(phone.out, "layout camera path=Interface/Interface Camera ")
                  .find(" size=5.93"),
              std::string::npos);
}

// Every tap of the phone lands on what the tour's lands on: each step shows
// the same view (every text, icon and quad the tour's interface draws is
// drawn on the phone too, none lost past the narrower screen's sides) and
// leaves the same state behind (the records: texts, clocks, the camera rig,
// the rows, the reminders, the page strip).
TEST(PlayerSkyPhone, EachStepShowsTheToursViewAndLeavesItsState)
{
    const CheckedRun& tour = RunOf(ScenarioNamed("tour"));
    const CheckedRun& phone = RunOf(ScenarioNamed("phone"));
    ASSERT_TRUE(RanWhole(tour));
    ASSERT_TRUE(RanWhole(phone));
    ASSERT_EQ(phone.run.shots, tour.run.shots);
    for (const std::string& name : tour.run.shots)
    {
        const std::set<std::string> onPhone = DrawnPaths(*phone.steps.at(name).layout);
        std::vector<std::string> missing;
        for (const std::string& path : DrawnPaths(*tour.steps.at(name).layout))
            if (!onPhone.count(path))
                missing.push_back(path);
        EXPECT_TRUE(missing.empty()) << name << ": the phone does not draw "
                                     << testing::PrintToString(missing);
    }
    const std::vector<std::string> tourRecords = StateRecords(tour.out),
                                   phoneRecords = StateRecords(phone.out);
    ASSERT_EQ(phoneRecords.size(), tourRecords.size());
    for (size_t i = 0; i < tourRecords.size(); ++i)
        EXPECT_TRUE(SameRecord(phoneRecords[i], tourRecords[i]))
            << "the phone's\n  " << phoneRecords[i] << "\nthe tour's\n  " << tourRecords[i];
}

// The bars stand in every view once the sky is revealed, on both screens:
// the clock's bar and the tab bar's back; the web information in every view
// but the settings'. The entry's detail's own parts of the bars (its title
// on the top bar, the tab bar's edge line) come and go with their views:
// the title in the detail alone, the edge line wherever the list, the
// detail or the settings stand over the bar, not over the plain sky nor
// under the snapshot's card.
TEST(PlayerSkyPhone, TheBarsShowInEveryViewAndTheDetailsPartsInItsOwn)
{
    struct View
    {
        const char* step;
        bool detail, edge, web;
    };
    const View views[] = {
        {"tour-01-revealed.png", false, false, true}, {"tour-02-east.png", false, false, true},
        {"tour-05-north.png", false, false, true},    {"tour-06-list.png", false, true, true},
        {"tour-07-detail.png", true, true, true},     {"tour-10-reminder.png", true, true, true},
        {"tour-11-settings.png", false, true, false}, {"tour-12-snapshot.png", false, false, true},
        {"tour-13-list.png", false, true, true},      {"tour-13b-late-entry.png", true, true, true},
        {"tour-14-swiped.png", false, false, true},   {"tour-15-resumed.png", false, false, true},
    };
    const std::string clock = "Interface/Top Panels/Top Bar/Clock",
                      tabBar = "Interface/Bottom Panels/Tab Bar/Tab Bar Back",
                      web = "Interface/Tab Content/Web Info/Web Info Text",
                      title = "Interface/Top Panels/Top Slide/Detail Title/Detail Title Text",
                      edge = "Interface/Bottom Panels/Tab Bar Edge/Tab Bar Edge Back";
    for (const char* screen : {"tour", "phone"})
    {
        const CheckedRun& run = RunOf(ScenarioNamed(screen));
        ASSERT_TRUE(RanWhole(run));
        for (const View& view : views)
        {
            const std::set<std::string> drawn = DrawnPaths(*run.steps.at(view.step).layout);
            SCOPED_TRACE(std::string(screen) + " " + view.step);
            EXPECT_TRUE(drawn.count(clock));
            EXPECT_TRUE(drawn.count(tabBar));
            EXPECT_EQ(drawn.count(web) > 0, view.web);
            EXPECT_EQ(drawn.count(title) > 0, view.detail);
            EXPECT_EQ(drawn.count(edge) > 0, view.edge);
        }
    }
}

// A field of a settings record ("…"|-separated in its quotes).
std::string SettingsField(const std::string& record, size_t index)
{
    const size_t begin = record.find('"') + 1;
    std::vector<std::string> fields;
    std::istringstream in(record.substr(begin, record.rfind('"') - begin));
    for (std::string f; std::getline(in, f, '|');)
        fields.push_back(f);
    return index < fields.size() ? fields[index] : std::string("(none)");
}

// A returning user whose settings hold an earlier content version sees the
// introduction before the reveal: its card's title and lines drawn on the
// card, inside the screen, over the backdrop; a tap on the card closes it
// (nothing of it drawn any more, the sky view revealed) and the settings
// store the content version with the introduction done.
TEST(PlayerSkyIntro, TheCardShowsOverTheSkyAndATapClosesItForGood)
{
    const CheckedRun& intro = RunOf(ScenarioNamed("intro"));
    ASSERT_TRUE(RanWhole(intro));
    const Layout& open = *intro.steps.at("sky-intro.png").layout;
    const Layout& closed = *intro.steps.at("sky-intro-closed.png").layout;
    auto drawn = [](const Layout& layout, const std::string& path) -> const LayoutItem*
    {
        for (const LayoutItem& item : layout.items)
            if (item.path == path && item.Drawn())
                return &item;
        return nullptr;
    };
    const std::string card = "Interface/Introduction/Introduction Card";
    const LayoutItem* back = drawn(open, card + "/Introduction Card Back");
    ASSERT_NE(back, nullptr) << "the card's back is not drawn";
    const std::pair<const char*, const char*> texts[] = {{"/Introduction Title", "New in the sky"},
                                                         {"/Introduction Line 1", "Swipe along the bottom"},
                                                         {"/Introduction Line 2", "for the pages"}};
    for (const auto& [path, text] : texts)
    {
        const LayoutItem* item = drawn(open, card + path);
        ASSERT_NE(item, nullptr) << path << " is not drawn";
        EXPECT_EQ(item->text, text);
        for (int side = 0; side < 2; ++side)
        {
            EXPECT_GE(item->rect[side], back->rect[side]) << path;
            EXPECT_LE(item->rect[side + 2], back->rect[side + 2]) << path;
        }
    }
    const LayoutItem* backdrop =
        drawn(open, "Interface/Introduction/Introduction Backdrop/Introduction Backdrop Back");
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(backdrop->rect[0] <= 0 && backdrop->rect[1] <= 0 && backdrop->rect[2] >= open.width &&
                backdrop->rect[3] >= open.height);
    // The link notice waits hidden until a link is asked for.
    EXPECT_EQ(drawn(open, "Interface/Introduction/Link Notice/Link Notice Text"), nullptr);
    for (const LayoutItem& item : closed.items)
        EXPECT_FALSE(item.Drawn() && item.path.rfind("Interface/Introduction/", 0) == 0) << item.path;
    EXPECT_NE(drawn(closed, "Interface/Bottom Panels/Tab Bar/Tab Bar Back"), nullptr);
    // The settings record's 19th field (the introduction done) and 21st (the
    // content version last seen): 1 and 0 while it shows, 1 and 1 after.
    const std::vector<std::string> stored = player_report::Reports(intro.out, "preference SkySettings ");
    ASSERT_GE(stored.size(), 2u) << intro.out;
    EXPECT_EQ(SettingsField(stored.front(), 20), "0") << stored.front();
    EXPECT_EQ(SettingsField(stored.back(), 18), "1") << stored.back();
    EXPECT_EQ(SettingsField(stored.back(), 20), "1") << stored.back();
}

// A tap on the card's link: the card fades and the link notice shows its
// text inside the screen over the backdrop; then the introduction closes as
// the card's tap closes it (nothing of it drawn, the settings storing the
// content version with the introduction done).
TEST(PlayerSkyIntro, ALinkTapShowsTheLinkNoticeThenClosesTheIntroduction)
{
    const CheckedRun& link = RunOf(ScenarioNamed("introLink"));
    ASSERT_TRUE(RanWhole(link));
    const Layout& notice = *link.steps.at("sky-intro-link.png").layout;
    const Layout& closed = *link.steps.at("sky-intro-link-closed.png").layout;
    const LayoutItem* text = nullptr;
    for (const LayoutItem& item : notice.items)
    {
        if (item.path == "Interface/Introduction/Link Notice/Link Notice Text" && item.Drawn())
            text = &item;
        EXPECT_FALSE(item.Drawn() && item.path.rfind("Interface/Introduction/Introduction Card/", 0) == 0)
            << item.path << " is drawn while the notice shows";
    }
    ASSERT_NE(text, nullptr) << "the link notice is not drawn";
    EXPECT_EQ(text->text, "Opening the web page");
    EXPECT_TRUE(text->rect[0] >= 0 && text->rect[1] >= 0 && text->rect[2] <= notice.width &&
                text->rect[3] <= notice.height);
    for (const LayoutItem& item : closed.items)
        EXPECT_FALSE(item.Drawn() && item.path.rfind("Interface/Introduction/", 0) == 0) << item.path;
    const std::vector<std::string> stored = player_report::Reports(link.out, "preference SkySettings ");
    ASSERT_FALSE(stored.empty()) << link.out;
    EXPECT_EQ(SettingsField(stored.back(), 18), "1") << stored.back();
    EXPECT_EQ(SettingsField(stored.back(), 20), "1") << stored.back();
}

INSTANTIATE_TEST_SUITE_P(SkyScenarios, PlayerSkyLayout, testing::ValuesIn(kSkyScenarios),
                         [](const testing::TestParamInfo<SkyScenario>& info)
                         { return std::string(info.param.name); });
} // namespace
