#include "Tools/SampleData/SkySceneParts.h"

#include "Runtime/Camera/Camera.h"
#include "managed/OrvexEngine/Camera.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/PageCarousel.h"
#include "scripts/sky/PagePanel.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SwipeTracker.h"
#include "scripts/sky/TouchTarget.h"
#include "scripts/sky/TextColourSweep.h"
#include "scripts/TextKit/TextKit3D.h"

namespace
{
// The pages: their strip's spacing and follow time, each kind's name, zoom and
// tilt, the zoom factor of a large screen (their backs in SkyScene.h) and the
// swipe tracker's band and threshold.
constexpr int32_t kSkyPageCount = 4;
constexpr float kSkyPageWidth = 10.0f;
constexpr float kSkyPageSmoothTime = 0.2f;
// The strip follows the finger: the swipe tracker's steps (0.02 of a unit a
// pixel) move it one for one, so a swipe across half the screen's width
// turns the page.
constexpr float kSkyPageDragFactor = 1.0f;
struct SkyPage
{
    const char* name;
    float zoom;
    float tilt;
    const char* title;
    // The sky page's back stands behind the compass switch and its title
    // has no band; the other pages show nothing there, and their back is
    // their title's band.
    bool backBehindSwitch;
    // The icon beside the title (none where the page has a panel of its
    // own for the reveal's second part).
    const char* mark;
    // The note under the title line, which shows once the page's parts come
    // back (after its hint, or back from a view), dimmed with them while the
    // hint shows: on the sky page at the left of its back, beside the
    // compass switch it names.
    const char* note;
};
constexpr SkyPage kSkyPages[kSkyPageCount] = {
    {"Sky Page", 20.0f, 0.0f, "Tonight", true, "star", "Compass"},
    {"Location Page", 15.0f, 10.0f, "Your place", false, nullptr, "Where you watch from"},
    {"Path Page", 25.0f, -10.0f, "Paths", false, "path", "Tap a path for its times"},
    {"Day Page", 30.0f, 0.0f, "The day", false, "star-field", "From sunrise to sunset"}};
constexpr const char* kSkyPageHints[kSkyPageCount] = {
    "Drag the sky to look around", "The sky from your place", "Tonight's paths across the sky",
    "The sky through the day"};
// Each page's extras: its title (swept through two palette colours) on a
// band, a line under it and a note, above the page's back.
constexpr float kSkyPageTitleY = -2.2f;
constexpr float kSkyPageTitleTextSize = 4.0f;
// The band is a little wider than the longest title ("Your place").
constexpr float kSkyPageTitleBandSize[2] = {3.6f, 0.8f};
constexpr float kSkyPageTitleBandZ = 0.6f;
constexpr float kSkyPageBandColour[4] = {0.05f, 0.1f, 0.25f, 0.6f};
constexpr float kSkyPageLineColour[4] = {0.3f, 0.55f, 0.9f, 1.0f};
// The marks beside a title: within the band of the longest ("Your place").
constexpr float kSkyPageTitleMarkX = 1.55f;
constexpr float kSkyPageTitleMarkSize = 0.35f;
constexpr float kSkyPageMarkColour[4] = {0.8f, 0.88f, 1.0f, 1.0f};
constexpr int32_t kSkyTitleSweepPalette = 14;
constexpr float kSkyLargeScreenZoomFactor = 0.8f;
constexpr float kSkySwipeHeightFraction = 0.25f;
constexpr float kSkySwipeDragThreshold = 10.0f;
// A page's hint, the first time the page is entered: a card over the page's
// middle (the hint puts it 0.12 below it) with one line, in front of the
// page's parts, which it dims; a tap on it closes it.
constexpr float kSkyPageHintSize[2] = {5.2f, 0.8f};
constexpr float kSkyPageHintZ = -0.4f;
// A page's note: large enough to read as large text while the page's hint
// dims it. The sky page's names the compass switch, at its left on the
// page's back.
constexpr float kSkyPageNoteTextSize = 3.8f;
constexpr float kSkyPageSwitchNoteX = -1.75f;
constexpr float kSkyPageSwitchNoteY = -3.55f;
// The introduction: a backdrop dimming the screen, the card in the middle
// (within a phone's 5.6 units across) with its title and two lines, and
// the link notice below it. It waits a hundred units below the screen until
// the introduction opens (the carousel brings its pivot to 0), in front of
// the sky view's panels and behind the loading panel.
constexpr float kSkyIntroHiddenY = -100.0f;
constexpr float kSkyIntroZ = -1.5f;
constexpr float kSkyIntroCardSize[2] = {5.2f, 3.2f};
constexpr float kSkyIntroTitleY = 0.9f;
constexpr float kSkyIntroLineY[2] = {0.0f, -0.6f};
constexpr float kSkyIntroLineSize = 2.4f;
constexpr float kSkyLinkNoticeY = -2.4f;
constexpr float kSkyLinkNoticeHeight = 0.8f;
constexpr float kSkyIntroBackdropColour[4] = {0.0f, 0.0f, 0.0f, 0.75f};
constexpr float kSkyIntroCardColour[4] = {0.08f, 0.14f, 0.32f, 0.95f};
constexpr const char* kSkyIntroTitle = "New in the sky";
constexpr const char* kSkyIntroLines[2] = {"Swipe along the bottom", "for the pages"};
constexpr const char* kSkyLinkNoticeText = "Opening the web page";
// The card's link, on its lowest line, in the palette's light blue; its
// touch is a little larger than its text.
constexpr float kSkyIntroLinkY = -1.15f;
constexpr float kSkyIntroLinkTouchSize[2] = {4.0f, 0.5f};
constexpr const char* kSkyIntroLinkText = "More on the web";
constexpr uint8_t kSkyIntroLinkColour[4] = {150, 200, 255, 255};
} // namespace

namespace
{
void BuildPageExtras(SkySceneContext& context, app_scripts::PagePanel& panel, GameObject& page,
                     GameObject& back, const SkyPage& description)
{
    SkySceneBuilder& scene = context.scene;
    const std::string name = description.name;
    SkyFadingPart title = SkyFadingPanel(context, (name + " Title").c_str(), page,
                                         Vector3f(0, kSkyPageTitleY, 0), 0.0f, 0.0f, kSkyPageBandColour);
    text_kit::TextKit3D& text =
        SkyLabel(scene, (name + " Title Text").c_str(), title.object, Vector3f(0, 0, 0));
    text.m_sourceText = zembla::String::FromUtf8(description.title);
    // Large: the page dims its title, which still reads as large text does.
    text.m_textSize = kSkyPageTitleTextSize;
    title.fader.texts = RefArray<text_kit::TextKitBase>({&text});
    panel.extraFaderA = &title.fader;
    panel.extraFaderB =
        &SkyFadingPanel(context, (name + " Title Line").c_str(), page,
                        Vector3f(0, kSkyPageTitleY - 0.4f, 0.5f), 4.0f, 0.05f, kSkyPageLineColour)
             .fader;
    // A mark of the page's own at its title's right: the reveal's second
    // part (the location page's is its place panel).
    if (description.mark != nullptr)
        panel.revealFaderB = &SkyFadingIcon(context, (name + " Title Mark").c_str(), page,
                                            Vector3f(kSkyPageTitleMarkX, kSkyPageTitleY, 0), description.mark,
                                            kSkyPageTitleMarkSize, kSkyPageMarkColour)
                                  .fader;
    // The sky page's title stands over the sky with no band (the sky shows
    // round it): the extras' last part is a second mark at its left.
    // Another page's back is the band behind its title, which the extras'
    // last part fades in.
    // It fades with the page's back, as the other pages' bands do, so that
    // it leaves with the page's parts when a view opens over the page.
    if (description.backBehindSwitch)
    {
        app_scripts::FadeTweenEffect& left =
            SkyFadingIcon(context, (name + " Title Mark Left").c_str(), page,
                          Vector3f(-kSkyPageTitleMarkX, kSkyPageTitleY, 0), description.mark,
                          kSkyPageTitleMarkSize, kSkyPageMarkColour)
                .fader;
        AdoptFaderItems(*panel.revealFaderA.Get(), left);
        panel.extraFaderC = &left;
    }
    else
    {
        auto& band = scene.Script<app_scripts::FadeTweenEffect>(back);
        band.rendererObjects =
            RefArray<OrvexEngine::GameObject>({scene.Managed<OrvexEngine::GameObject>(back)});
        band.texts = RefArray<text_kit::TextKitBase>({});
        panel.extraFaderC = &band;
    }
    const Vector3f notePlace = description.backBehindSwitch
                                   ? Vector3f(kSkyPageSwitchNoteX, kSkyPageSwitchNoteY, 0)
                                   : Vector3f(0, kSkyPageTitleY - 0.8f, 0);
    SkyFadingPart note =
        SkyFadingPanel(context, (name + " Note").c_str(), page, notePlace, 0.0f, 0.0f, kSkyPageBandColour);
    text_kit::TextKit3D& noteText =
        SkyLabel(scene, (name + " Note Text").c_str(), note.object, Vector3f(0, 0, 0));
    noteText.m_sourceText = zembla::String::FromUtf8(description.note);
    noteText.m_textSize = kSkyPageNoteTextSize;
    note.fader.texts = RefArray<text_kit::TextKitBase>({&noteText});
    panel.stagedFader = &note.fader;
    panel.hasExtras = true;
    auto& sweep = scene.Script<app_scripts::TextColourSweep>(title.object);
    sweep.paletteIndex = kSkyTitleSweepPalette;
    sweep.gradientCurve = (*context.controller->curves)[6];
    sweep.sweepText = &text;
    sweep.popFade = &title.fader;
    panel.titleSweep = &sweep;
}

app_scripts::FadeTweenEffect& BuildPageHint(SkySceneContext& context, GameObject& page,
                                            const SkyPage& description)
{
    SkySceneBuilder& scene = context.scene;
    const std::string name = std::string(description.name) + " Hint";
    SkyFadingPart hint = SkyFadingPanel(context, name.c_str(), page, Vector3f(0, 0, kSkyPageHintZ),
                                        kSkyPageHintSize[0], kSkyPageHintSize[1], kSkyIntroCardColour);
    text_kit::TextKit3D& text = SkyLabel(scene, (name + " Text").c_str(), hint.object, Vector3f(0, 0, -0.1f));
    text.m_textSize = kSkyIntroLineSize;
    text.m_sourceText = zembla::String::FromUtf8(kSkyPageHints[&description - kSkyPages]);
    hint.fader.texts = RefArray<text_kit::TextKitBase>({&text});
    SkyTouchTarget(scene, hint.object, kSkyPageHintSize[0], kSkyPageHintSize[1]).marksCarouselTouched = true;
    return hint.fader;
}

// The introduction's backdrop, card and link notice, each a panel whose
// fader holds its back and its texts.
void BuildIntroduction(SkySceneContext& context, app_scripts::PageCarousel& carousel, GameObject& interface)
{
    SkySceneBuilder& scene = context.scene;
    GameObject& intro = scene.Object("Introduction", &interface, Vector3f(0, kSkyIntroHiddenY, kSkyIntroZ));
    carousel.introPivot = scene.TransformOf(intro);
    carousel.introBackdrop = &SkyFadingPanel(context, "Introduction Backdrop", intro, Vector3f(0, 0, 0.4f),
                                             kSkyBackdropSize, kSkyBackdropSize, kSkyIntroBackdropColour)
                                  .fader;
    // A touch on the card marks the introduction as touched; the notice
    // opens the link it names.
    SkyFadingPart card = SkyFadingPanel(context, "Introduction Card", intro, Vector3f(0, 0, 0),
                                        kSkyIntroCardSize[0], kSkyIntroCardSize[1], kSkyIntroCardColour);
    text_kit::TextKit3D& title =
        SkyLabel(scene, "Introduction Title", card.object, Vector3f(0, kSkyIntroTitleY, -0.1f));
    title.m_sourceText = zembla::String::FromUtf8(kSkyIntroTitle);
    text_kit::TextKit3D* lines[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        lines[i] = &SkyLabel(scene, ("Introduction Line " + std::to_string(i + 1)).c_str(), card.object,
                             Vector3f(0, kSkyIntroLineY[i], -0.1f));
        lines[i]->m_textSize = kSkyIntroLineSize;
        lines[i]->m_sourceText = zembla::String::FromUtf8(kSkyIntroLines[i]);
    }
    // A tap on the link asks for the introduction's link (the notice shows
    // before the page opens); its touch stands in front of the card's.
    GameObject& link = scene.Object("Introduction Link", &card.object, Vector3f(0, kSkyIntroLinkY, -0.2f));
    text_kit::TextKit3D& linkText = SkyLabel(scene, "Introduction Link Text", link, Vector3f(0, 0, 0));
    linkText.m_textSize = kSkyIntroLineSize;
    linkText.m_sourceText = zembla::String::FromUtf8(kSkyIntroLinkText);
    linkText.m_textColorBytes = OrvexEngine::Color32(kSkyIntroLinkColour[0], kSkyIntroLinkColour[1],
                                                     kSkyIntroLinkColour[2], kSkyIntroLinkColour[3]);
    SkyTouchTarget(scene, link, kSkyIntroLinkTouchSize[0], kSkyIntroLinkTouchSize[1]).releaseStopsCarousel =
        true;
    card.fader.texts = RefArray<text_kit::TextKitBase>({&title, lines[0], lines[1], &linkText});
    carousel.introCard = &card.fader;
    SkyTouchTarget(scene, card.object, kSkyIntroCardSize[0], kSkyIntroCardSize[1]).marksCarouselTouched =
        true;
    SkyFadingPart notice = SkyFadingPanel(context, "Link Notice", intro, Vector3f(0, kSkyLinkNoticeY, 0),
                                          kSkyIntroCardSize[0], kSkyLinkNoticeHeight, kSkyIntroCardColour);
    text_kit::TextKit3D& noticeText =
        SkyLabel(scene, "Link Notice Text", notice.object, Vector3f(0, 0, -0.1f));
    noticeText.m_textSize = kSkyIntroLineSize;
    noticeText.m_sourceText = zembla::String::FromUtf8(kSkyLinkNoticeText);
    notice.fader.texts = RefArray<text_kit::TextKitBase>({&noticeText});
    carousel.linkNotice = &notice.fader;
    SkyTouchTarget(scene, notice.object, kSkyIntroCardSize[0], kSkyLinkNoticeHeight).tapOpensWebPage = true;
}
} // namespace

void BuildSkyPages(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    GameObject& interface = *context.interface;
    // The pages: a strip of the four page kinds (sky, location, path, day)
    // side by side, each with its panel, its fader and its hint; the
    // carousel moves the strip, the swipe tracker turns it (from the reveal on).
    GameObject& strip = scene.Object("Page Strip", context.tabContent);
    auto& carousel = scene.Script<app_scripts::PageCarousel>(strip);
    carousel.strip = scene.TransformOf(strip);
    carousel.pageWidth = kSkyPageWidth;
    carousel.smoothTime = kSkyPageSmoothTime;
    carousel.dragFactor = kSkyPageDragFactor;
    carousel.pages = zembla::Array<zembla::Ref<OrvexEngine::Transform>>::New(kSkyPageCount);
    carousel.pageEffects = zembla::Array<zembla::Ref<app_scripts::FadeTweenEffect>>::New(kSkyPageCount);
    for (int32_t kind = 0; kind < kSkyPageCount; ++kind)
    {
        const SkyPage& description = kSkyPages[kind];
        GameObject& page = scene.Object(description.name, &strip, Vector3f(kSkyPageWidth * kind, 0, 0));
        auto& pageFader = scene.Script<app_scripts::FadeTweenEffect>(page);
        const std::string backName = std::string(description.name) + " Back";
        GameObject& back =
            description.backBehindSwitch
                ? SkyPanel(context, backName.c_str(), page, Vector3f(0, kSkyPageBackY, 1),
                           kSkyPageBackSize[0], kSkyPageBackSize[1], kSkyPageColour)
                : SkyPanel(context, backName.c_str(), page, Vector3f(0, kSkyPageTitleY, kSkyPageTitleBandZ),
                           kSkyPageTitleBandSize[0], kSkyPageTitleBandSize[1], kSkyPageBandColour);
        pageFader.rendererObjects =
            RefArray<OrvexEngine::GameObject>({scene.Managed<OrvexEngine::GameObject>(back)});
        auto& panel = scene.Script<app_scripts::PagePanel>(page);
        if (kind == 1)
        {
            context.placePage = &page;
            context.placePagePanel = &panel;
        }
        panel.pageKind = kind;
        panel.pageZoom = description.zoom;
        panel.largeScreenZoom = description.zoom * kSkyLargeScreenZoomFactor;
        panel.pageTilt = description.tilt;
        panel.fadeListPanel = kind == 2;
        panel.fadeSkyPanel = kind == 0;
        panel.hint = &BuildPageHint(context, page, description);
        panel.revealFaderA = &pageFader;
        BuildPageExtras(context, panel, page, back, description);
        (*carousel.pages)[kind] = scene.TransformOf(page);
        (*carousel.pageEffects)[kind] = &pageFader;
    }
    BuildIntroduction(context, carousel, interface);
    auto& swipes = scene.Script<app_scripts::SwipeTracker>(scene.Object("Swipe Tracker"));
    swipes.touchCamera = scene.Managed<OrvexEngine::Camera>(*context.interfaceCamera);
    swipes.touchHeightFraction = kSkySwipeHeightFraction;
    swipes.dragThreshold = kSkySwipeDragThreshold;
    swipes.suspended = true;
}
