#include "Tools/SampleData/SkySceneParts.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Text/TextMesh/TextMesh.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/TextMesh.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/sky/FadeGroup.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/InfoPanel.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/SmallSceneComponents.h"
#include "scripts/sky/ScreenshotSaver.h"
#include "scripts/sky/TouchTarget.h"

#include <array>
#include <string>
#include <utility>
#include <type_traits>

namespace
{
using app_scripts::FadeTweenEffect;
using app_scripts::TouchTarget;

// The interface's layout, in its units (10 from the bottom to the top of the
// screen, the middle at 0): the bars at the top and the bottom, the tab
// bar's buttons along the bottom; under the top bar a band kept free for the
// entry's row in its detail view (the list brings the selected row to 3.45,
// its texts reaching from 3.0 to 3.8), below it the web information's lines
// (the hints at the right of the first), then the reminder banner; the
// overlays in front of everything (the interface camera looks along +z).
constexpr float kSkyScreenWidth = 10.0f;
constexpr float kSkyTopBarY = 4.4f;
constexpr float kSkyBottomBarY = -4.4f;
constexpr float kSkyBarHeight = 1.2f;
constexpr float kSkyDetailRowY = 3.45f;
constexpr float kSkyBannerY = 2.0f;
constexpr float kSkyBannerHeight = 0.8f;
constexpr float kSkyBannerLineY = 0.14f;
constexpr float kSkyButtonSize = 1.0f;
constexpr int32_t kSkyTabCount = 3;
// Within a phone screen's 5.6 units across, as the buttons at the sides.
constexpr float kSkyTabSpacing = 2.3f;
constexpr float kSkyMarkerHeight = 0.12f;
constexpr float kSkyOverlaySize = 12.0f;
constexpr float kSkyCardSize = 5.0f;
constexpr float kSkyCardPlaceY = -1.75f;
// The card's frame: a light border round the picture, just behind it.
constexpr float kSkyCardFrameWidth = 0.1f;
constexpr float kSkyCardFrameZ = 0.05f;
constexpr float kSkyCardFrameColour[4] = {0.85f, 0.88f, 0.95f, 1.0f};
// The snapshot's backdrop dims the sky and the bands behind the texts, which
// read over it.
constexpr float kSkySnapshotBackdropZ = 2.0f;
constexpr float kSkyTabPanelSize[2] = {6.4f, 6.4f};
// The band behind the entry's actions: as wide as they reach, a little
// higher than their buttons.
constexpr float kSkyDetailPanelWidth = 6.0f;
// The status lines on the settings' panel: the first line's height and the
// lines' spacing.
constexpr float kSkyStatusY = -0.85f;
constexpr float kSkyStatusSpacing = 0.3f;
constexpr float kSkyDetailPanelHeight = 1.2f;
// The snapshot caption's character size and anchor (the middle of the line).
constexpr float kSkyCaptionCharacterSize = 0.12f;
constexpr int16_t kSkyCaptionAnchor = 4;
// Across the top bar, within the 5.6 units a phone's tall screen is wide (a
// 320 x 480 screen is 6.67, the tour's square 10): the clock and the zone on
// the left; the web information on the
// lines below the detail row's band. The reminder mode's button stands on
// the settings' panel, at its top right beside the tips, its label under
// the tips.
constexpr float kSkyClockX = -2.0f;
// The detail's title and its in-view line at the bar's right, the compass
// mode's mark at the right of both.
constexpr float kSkyDetailTitleX = 1.2f;
constexpr const char* kSkyDetailTitle = "Details";
constexpr const char* kSkyInViewText = "In view now";
constexpr float kSkyCompassModeMarkX = 2.45f;
constexpr float kSkyCompassModeMarkSize = 0.3f;
constexpr float kSkyModeButtonX = 2.45f;
constexpr float kSkyModeButtonY = 2.35f;
constexpr float kSkyModeTextY = 1.63f;
constexpr float kSkyWebInfoY = 2.75f;
constexpr float kSkyWebTimeX = 1.6f;
// The web information's text at the left of its line, the hint at its
// right (the list's rows, which come up to 1.5, stay clear of both).
constexpr float kSkyWebInfoX = -1.42f;
constexpr float kSkyHintsX = 1.6f;
constexpr float kSkyWebTimeY = 0.3f;
// The band behind the web information's lines, from the banner's band (its
// top at 2.4) to the detail row's (from 3.0), relative to the first line.
constexpr float kSkyWebBandY = -0.1f;
constexpr float kSkyWebBandHeight = 0.5f;
constexpr float kSkyReminderTitleX = -1.92f;
constexpr float kSkyReminderCountdownX = 0.3f;
constexpr float kSkyReminderLabelX = 2.27f;
// The smaller size of the lines under the top bar and of the banner's.
constexpr float kSkySmallTextSize = 2.4f;
// Above the tab bar: the entry's actions, and above them the active entry's
// extras; the plain sky view's buttons higher up at the sides.
constexpr float kSkyActionsY = kSkyBottomBarY + 1.3f;
constexpr float kSkySnapshotX = -2.3f;
constexpr float kSkyReminderX = 1.15f;
constexpr float kSkyBackX = 2.3f;
// How far an entry's opening slides its actions right when the entry is not
// in view.
constexpr float kSkyActionsSlideX = 0.6f;
constexpr float kSkyExtrasY = kSkyBottomBarY + 2.5f;
constexpr float kSkyViewButtonsY = -1.0f;
constexpr float kSkyViewButtonX = 2.3f;

constexpr float kSkyBarColour[4] = {0.05f, 0.08f, 0.2f, 0.85f};
constexpr float kSkyTabBarColour[4] = {0.05f, 0.08f, 0.2f, 1.0f};
// The tab bar's back: from the screen's lower edge (0.6 below the bar's
// middle) one unit up, and 0.8 in front of the rows (still behind the alert).
constexpr float kSkyTabBarBackHeight = 1.0f;
constexpr float kSkyTabBarBackY = -0.1f;
constexpr float kSkyTabBarZ = -0.8f;
constexpr float kSkyTabBarEdgeHeight = 0.04f;
constexpr float kSkyAccentColour[4] = {0.3f, 0.55f, 0.9f, 1.0f};
constexpr float kSkyButtonColour[4] = {0.15f, 0.25f, 0.5f, 0.9f};
constexpr float kSkyFlashColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kSkyBackdropColour[4] = {0.0f, 0.0f, 0.0f, 0.8f};
constexpr float kSkyDetailColour[4] = {0.05f, 0.1f, 0.25f, 0.9f};
constexpr float kSkyIndicatorColour[4] = {0.8f, 0.85f, 1.0f, 0.8f};
constexpr float kSkyCardColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The hints the carousel steps through.
constexpr const char* kSkyHints[] = {"Swipe for pages", "Tap an event", "Turn to look"};
constexpr int32_t kSkyHintCount = static_cast<int32_t>(sizeof(kSkyHints) / sizeof(kSkyHints[0]));

struct SkyButton
{
    GameObject& object;
    FadeTweenEffect& fader;
    TouchTarget& target;
};

// A square button: its back fades with its fader, its collider takes the
// touches; a press bounces its back with a low click, a tap clicks higher.
// The bounce grows the back from nothing, so it scales the back alone:
// bouncing the object that holds the collider would pull the collider from
// under the finger, and a finger off the button's very middle would slide
// off it at once and never tap.
SkyButton Button(SkySceneContext& context, const char* name, GameObject& parent, const Vector3f& position)
{
    const SkyFadingPart panel =
        SkyFadingPanel(context, name, parent, position, kSkyButtonSize, kSkyButtonSize, kSkyButtonColour);
    TouchTarget& target = SkyTouchTarget(context.scene, panel.object, kSkyButtonSize, kSkyButtonSize);
    SkyButtonIcon(context, panel.object, panel.fader);
    // The back (the panel's first child) gets an effect of its own that only
    // moves its transform: the button's fader keeps fading the back.
    GameObject& back = panel.object.GetTransform().GetChild(0).GetGameObject();
    FadeTweenEffect& bounce = context.scene.Script<FadeTweenEffect>(back);
    bounce.startHidden = false;
    target.bounceTarget = &bounce;
    target.pressBounces = true;
    target.pressPlaysSound = true;
    target.tapPlaysSound = true;
    return {panel.object, panel.fader, target};
}

text_kit::TextKit3D& Text(SkySceneBuilder& scene, const char* name, GameObject& parent,
                          const Vector3f& position, const char* text = nullptr)
{
    text_kit::TextKit3D& label = SkyLabel(scene, name, parent, position);
    if (text != nullptr)
        label.m_sourceText = zembla::String::FromUtf8(text);
    return label;
}

text_kit::TextKit3D& SmallText(SkySceneBuilder& scene, const char* name, GameObject& parent,
                               const Vector3f& position)
{
    text_kit::TextKit3D& label = SkyLabel(scene, name, parent, position);
    label.m_textSize = kSkySmallTextSize;
    return label;
}

// The fader drives the text as well.
void AppendText(FadeTweenEffect& fader, text_kit::TextKitBase& text)
{
    const int32_t count = fader.texts->Length();
    auto texts = zembla::Array<zembla::Ref<text_kit::TextKitBase>>::New(count + 1);
    for (int32_t i = 0; i < count; ++i)
        (*texts)[i] = (*fader.texts)[i];
    (*texts)[count] = &text;
    fader.texts = texts;
}

// The path view's fading object, held alone or with the path view's flag,
// whichever the controller's field is.
template <class Field> void SetPathRefs(Field& field, FadeTweenEffect& fader)
{
    using T = typename RefTarget<Field>::type;
    if constexpr (std::is_same_v<T, FadeTweenEffect>)
        field = &fader;
    else
    {
        field = zembla::New<T>();
        field->fader = &fader;
    }
}

// A fader that shows from the start: the sky view's parts that no step of
// the application fades in before they are first seen.
FadeTweenEffect& Shown(FadeTweenEffect& fader)
{
    fader.startHidden = false;
    return fader;
}

// The bar above the sky, which every view shows: the clock with the zone's
// offset under it; and the web information's lines on their band under it,
// which every view shows but the settings'. They keep their place when an
// entry's opening slides the group's parts.
std::array<FadeTweenEffect*, 2> BuildTopBar(SkySceneContext& context, GameObject& root)
{
    SkySceneBuilder& scene = context.scene;
    app_scripts::SceneController& controller = *context.controller;
    SkyFadingPart bar = SkyFadingPanel(context, "Top Bar", root, Vector3f(0, kSkyTopBarY, 0), kSkyScreenWidth,
                                       kSkyBarHeight, kSkyBarColour);
    auto& clock = Text(scene, "Clock", bar.object, Vector3f(kSkyClockX, 0.2f, -0.1f));
    controller.clockText = &clock;
    auto& zone = Text(scene, "Zone Offset", bar.object, Vector3f(kSkyClockX, -0.25f, -0.1f));
    context.texts->zoneOffsetText = &zone;
    bar.fader.texts = RefArray<text_kit::TextKitBase>({&clock, &zone});
    // The web information hangs from the tab content, keeping to the top
    // edge: the settings' panel shows in its place.
    SkyFadingPart web = SkyFadingPanel(context, "Web Info", *context.tabContent, Vector3f(0, kSkyWebInfoY, 0),
                                       0.0f, 0.0f, kSkyBarColour);
    SkyScreenAnchor(context, web.object, 7, Vector2f(0, kSkyWebInfoY - kSkyInterfaceHalfHeight));
    auto& info = SmallText(scene, "Web Info Text", web.object, Vector3f(kSkyWebInfoX, 0, 0));
    auto& first = SmallText(scene, "Web Time 1", web.object, Vector3f(-kSkyWebTimeX, -kSkyWebTimeY, 0));
    auto& second = SmallText(scene, "Web Time 2", web.object, Vector3f(kSkyWebTimeX, -kSkyWebTimeY, 0));
    SetRefArray(controller.webRefs, {&info, &first, &second});
    web.fader.texts = RefArray<text_kit::TextKitBase>({&info, &first, &second});
    // Its band, from the banner's up to the detail row's: the sky's paths
    // pass under its lines.
    GameObject& webBand = SkyPanel(context, "Web Info Back", web.object, Vector3f(0, kSkyWebBandY, 0.5f),
                                   kSkyScreenWidth, kSkyWebBandHeight, kSkyBarColour);
    web.fader.rendererObjects =
        RefArray<OrvexEngine::GameObject>({scene.Managed<OrvexEngine::GameObject>(webBand)});
    return {&Shown(bar.fader), &Shown(web.fader)};
}

// The entry's detail's own parts of the top bar, at its right: they show in
// the detail view alone (its opening pops them in, its closing fades them
// out, the snapshot hides them with the bars): the view's title, the
// compass mode's mark (which the compass mode colours), the frame under the
// bar (tinted by the entry's reminder) and, for an entry in view, a line
// that says so.
void BuildTopPanels(SkySceneContext& context, app_scripts::FadeGroup& group, GameObject& root)
{
    SkySceneBuilder& scene = context.scene;
    GameObject& slide = scene.Object("Top Slide", &root);
    group.slidePivot = scene.TransformOf(slide);
    SkyFadingPart title =
        SkyFadingPanel(context, "Detail Title", slide, Vector3f(kSkyDetailTitleX, kSkyTopBarY + 0.2f, -0.1f),
                       0.0f, 0.0f, kSkyBarColour);
    title.fader.texts = RefArray<text_kit::TextKitBase>(
        {&Text(scene, "Detail Title Text", title.object, Vector3f(0, 0, 0), kSkyDetailTitle)});
    group.panelA = &title.fader;
    group.panelB = &SkyFadingIcon(context, "Compass Mode Mark", slide,
                                  Vector3f(kSkyCompassModeMarkX, kSkyTopBarY - 0.25f, -0.1f),
                                  "compass-indicator", kSkyCompassModeMarkSize, kSkyIndicatorColour)
                        .fader;
    // It stands within the bar, above its accent: the row's band below stays clear.
    group.panelC = &SkyFadingPanel(context, "Top Frame", slide,
                                   Vector3f(0, kSkyTopBarY - kSkyBarHeight * 0.5f + 0.09f, -0.05f),
                                   kSkyScreenWidth, 0.05f, kSkyBarColour)
                        .fader;
    group.accentPanel =
        &SkyFadingPanel(context, "Top Accent", slide, Vector3f(0, kSkyTopBarY - kSkyBarHeight * 0.5f, 0),
                        kSkyScreenWidth, 0.05f, kSkyAccentColour)
             .fader;
    SkyFadingPart inView =
        SkyFadingPanel(context, "In View", slide, Vector3f(kSkyDetailTitleX, kSkyTopBarY - 0.25f, -0.1f),
                       0.0f, 0.0f, kSkyBarColour);
    auto& inViewText = SmallText(scene, "In View Text", inView.object, Vector3f(0, 0, 0));
    inViewText.m_sourceText = zembla::String::FromUtf8(kSkyInViewText);
    inView.fader.texts = RefArray<text_kit::TextKitBase>({&inViewText});
    group.panelD = &inView.fader;
}

// The bar below the sky: the tab bar (a button, a highlight and a touch per
// tab), which every view shows and no entry's opening slides; its top edge's
// line (within its back, at its top), which shows where the list's rows, the
// entry's actions or the path view's lines stand above the bar (every view
// but the plain sky's); and the
// entry's actions (snapshot, reminder, compass, back, the alternative view
// and the star field).
FadeTweenEffect& BuildBottomPanels(SkySceneContext& context, app_scripts::FadeGroup& group, GameObject& root)
{
    SkySceneBuilder& scene = context.scene;
    app_scripts::SceneController& controller = *context.controller;
    GameObject& slide = scene.Object("Bottom Slide", &root);
    group.slidePivot = scene.TransformOf(slide);
    // The bar stands in front of the list's rows, which pass under it: its
    // back is opaque and reaches from the screen's lower edge to the middle
    // of the row the list shows last above it (on the square and on the
    // phone alike), so that it cuts no line of a row's texts.
    SkyFadingPart bar = SkyFadingPanel(context, "Tab Bar", root, Vector3f(0, kSkyBottomBarY, kSkyTabBarZ),
                                       0.0f, 0.0f, kSkyTabBarColour);
    GameObject& barBack = SkyPanel(context, "Tab Bar Back", bar.object, Vector3f(0, kSkyTabBarBackY, 0.5f),
                                   kSkyScreenWidth, kSkyTabBarBackHeight, kSkyTabBarColour);
    bar.fader.rendererObjects =
        RefArray<OrvexEngine::GameObject>({scene.Managed<OrvexEngine::GameObject>(barBack)});
    group.panelA = &SkyFadingPanel(context, "Tab Bar Edge", root,
                                   Vector3f(0,
                                            kSkyBottomBarY + kSkyTabBarBackY +
                                                0.5f * (kSkyTabBarBackHeight - kSkyTabBarEdgeHeight),
                                            kSkyTabBarZ - 0.05f),
                                   kSkyScreenWidth, kSkyTabBarEdgeHeight, kSkyAccentColour)
                        .fader;
    controller.tabButtons = zembla::Array<zembla::Ref<FadeTweenEffect>>::New(kSkyTabCount);
    controller.tabMarkers = zembla::Array<zembla::Ref<FadeTweenEffect>>::New(kSkyTabCount);
    for (int32_t tab = 0; tab < kSkyTabCount; ++tab)
    {
        const std::string name = "Tab " + std::to_string(tab);
        const float x = kSkyTabSpacing * static_cast<float>(tab - 1);
        // The selected tab's button shows alone (the tab change fades the
        // others out, colliders and all, and puts the selected one at its
        // parent's origin): it hangs under the tab's touch, which takes a
        // tap whichever tab is selected.
        GameObject& touch = scene.Object(name.c_str(), &bar.object, Vector3f(x, 0, -0.1f));
        SkyFadingPart button = SkyFadingPanel(context, (name + " Button").c_str(), touch, Vector3f(0, 0, 0),
                                              kSkyButtonSize, kSkyButtonSize, kSkyButtonColour);
        TouchTarget& target = SkyTouchTarget(scene, touch, kSkyButtonSize, kSkyButtonSize);
        SkyButtonIcon(context, button.object, button.fader);
        target.bounceTarget = &button.fader;
        target.pressBounces = true;
        target.tapPlaysSound = true;
        target.tapSelectsTab0 = tab == 0;
        target.tapSelectsTab1 = tab == 1;
        target.tapSelectsTab2 = tab == 2;
        (*controller.tabButtons)[tab] = &button.fader;
        FadeTweenEffect& marker =
            SkyFadingPanel(context, (name + " Marker").c_str(), bar.object, Vector3f(x, -0.55f, -0.1f),
                           kSkyButtonSize, kSkyMarkerHeight, kSkyAccentColour)
                .fader;
        (*controller.tabMarkers)[tab] = &Shown(marker);
        AdoptFaderItems(bar.fader, marker);
    }
    // The entry's actions show in its detail view alone (its opening pops
    // them in, its closing fades them out); the compass switch among them
    // stands on the sky view's panel too.
    SkyFadingPart actions = SkyFadingPanel(context, "Entry Actions", slide, Vector3f(0, kSkyActionsY, 0),
                                           0.0f, 0.0f, kSkyBarColour);
    group.panelB = &actions.fader;
    SkyButton snapshot = Button(context, "Snapshot Button", actions.object, Vector3f(kSkySnapshotX, 0, 0));
    snapshot.target.releaseTakesSnapshot = true;
    SkyButton reminder = Button(context, "Reminder Button", actions.object, Vector3f(kSkyReminderX, 0, 0));
    reminder.target.releaseTogglesReminder = true;
    SkyButton back = Button(context, "Back Button", actions.object, Vector3f(kSkyBackX, 0, 0));
    back.target.tapGoesBack = true;
    // The actions show and hide as one panel (the compass mode colours it).
    for (const SkyButton* button : {&snapshot, &reminder, &back})
        AdoptFaderItems(actions.fader, Shown(button->fader));
    // The compass switch the sky view's panel draws among them takes its
    // touches here while the actions show (the sky view's panel, and its
    // touches, leave with the plain sky view). The actions slide right for
    // an entry not in view, the switch stays: the touch covers it both ways.
    GameObject& compassTouch =
        scene.Object("Compass Touch", &actions.object, Vector3f(-0.5f * kSkyActionsSlideX, 0, 0));
    TouchTarget& compass =
        SkyTouchTarget(scene, compassTouch, kSkyButtonSize + kSkyActionsSlideX, kSkyButtonSize);
    compass.tapTogglesCompass = true;
    compass.pressPlaysSound = true;
    compass.tapPlaysSound = true;
    group.panelC = &SkyFadingPanel(context, "Bottom Frame", slide, Vector3f(0, kSkyBottomBarY + 0.65f, 0),
                                   kSkyScreenWidth, 0.3f, kSkyBarColour)
                        .fader;
    group.accentPanel = &SkyFadingPanel(context, "Bottom Accent", slide,
                                        Vector3f(0, kSkyBottomBarY + kSkyBarHeight * 0.5f, 0),
                                        kSkyScreenWidth, 0.05f, kSkyAccentColour)
                             .fader;
    // The active entry's extras: hidden until its detail opens them.
    SkyFadingPart extras =
        SkyFadingPanel(context, "View Extras", slide, Vector3f(0, kSkyExtrasY, 0), 0.0f, 0.0f, kSkyBarColour);
    group.panelD = &extras.fader;
    SkyButton alt = Button(context, "Alternative View Button", extras.object, Vector3f(-1.0f, 0, 0));
    alt.target.tapTogglesAltView = true;
    SkyButton stars = Button(context, "Star Field Button", extras.object, Vector3f(1.0f, 0, 0));
    stars.target.tapOpensStarField = true;
    AdoptFaderItems(extras.fader, alt.fader);
    AdoptFaderItems(extras.fader, stars.fader);
    return Shown(bar.fader);
}

// The steps' status lines and the place's names, small, under the settings'
// picture: they hang from the tab content as far below the screen as tab 0
// moves the content up, so they show with the settings' panel alone.
void BuildStatusLines(SkySceneContext& context, GameObject& tabContent)
{
    SkySceneBuilder& scene = context.scene;
    GameObject& lines =
        scene.Object("Status Lines", &tabContent, Vector3f(0, kSkyStatusY - kSkyTabContentAway, 0.8f));
    app_scripts::UiTextRefs& texts = *context.texts;
    const std::pair<const char*, zembla::Ref<OrvexEngine::Component>*> labels[] = {
        {"Place", &texts.placeText},
        {"Region", &texts.regionText},
        {"Latitude", &texts.latitudeText},
        {"Longitude", &texts.longitudeText},
        {"Location Status", &texts.locationStatusText},
        {"Web Info Status", &texts.webInfoStatusText},
        {"Path Data Status", &texts.pathDataStatusText}};
    float y = 0.0f;
    for (const auto& [name, field] : labels)
    {
        *field = &SmallText(scene, name, lines, Vector3f(0, y, 0));
        y -= kSkyStatusSpacing;
    }
}

// The plain sky view's own panel: the buttons that open the entry list and
// the path view (the first page fades it in, opening either fades it out),
// and the compass switch where the entry's actions stand, which the entry's
// detail shows with its actions.
void BuildSkyViewPanel(SkySceneContext& context, GameObject& interface)
{
    SkySceneBuilder& scene = context.scene;
    GameObject& panel = scene.Object("Sky Labels", &interface, Vector3f(0, kSkyViewButtonsY, 0));
    auto& fader = scene.Script<FadeTweenEffect>(panel);
    SkyButton list = Button(context, "List Button", panel, Vector3f(-kSkyViewButtonX, 0, 0));
    list.target.tapOpensList = true;
    SkyButton path = Button(context, "Path Button", panel, Vector3f(kSkyViewButtonX, 0, 0));
    path.target.tapOpensPathView = true;
    SkyButton compass =
        Button(context, "Compass Button", panel, Vector3f(0, kSkyActionsY - kSkyViewButtonsY, 0));
    compass.target.tapTogglesCompass = true;
    // With the entry's actions, it keeps to the screen's bottom edge.
    SkyScreenAnchor(context, compass.object, 1,
                    Vector2f(0, kSkyInterfaceHalfHeight + kSkyActionsY - kSkyViewButtonsY));
    AdoptFaderItems(fader, Shown(list.fader));
    AdoptFaderItems(fader, Shown(path.fader));
    AdoptFaderItems(fader, Shown(compass.fader));
    AdoptFaderItems(*context.controller->bottomPanels->panelB.Get(), compass.fader);
    context.controller->skyPanel = &fader;
}

// The reminder banner under the top bar: its back, and its front with the
// two lines, each a shortcut to its entry; it stands on the sky view from the
// start (the reminder checks write its lines, the alerts pulse it).
void BuildReminderBanner(SkySceneContext& context, GameObject& parent)
{
    SkySceneBuilder& scene = context.scene;
    app_scripts::SceneController& controller = *context.controller;
    SkyFadingPart back = SkyFadingPanel(context, "Reminder Back", parent, Vector3f(0, kSkyBannerY, 0),
                                        kSkyScreenWidth, kSkyBannerHeight, kSkyBarColour);
    SkyScreenAnchor(context, back.object, 7, Vector2f(0, kSkyBannerY - kSkyInterfaceHalfHeight));
    controller.reminderBack = &Shown(back.fader);
    SkyFadingPart front = SkyFadingPanel(context, "Reminder Front", parent, Vector3f(0, kSkyBannerY, -0.1f),
                                         0.0f, 0.0f, kSkyBarColour);
    SkyScreenAnchor(context, front.object, 7, Vector2f(0, kSkyBannerY - kSkyInterfaceHalfHeight));
    controller.reminderFront = &Shown(front.fader);
    GameObject& line1 = scene.Object("Reminder Line 1", &front.object, Vector3f(0, kSkyBannerLineY, 0));
    SkyTouchTarget(scene, line1, kSkyScreenWidth, kSkyBannerLineY * 2.0f).tapSelectsShortcutA = true;
    GameObject& line2 = scene.Object("Reminder Line 2", &front.object, Vector3f(0, -kSkyBannerLineY, 0));
    SkyTouchTarget(scene, line2, kSkyScreenWidth, kSkyBannerLineY * 2.0f).tapSelectsShortcutB = true;
    auto& title1 = SmallText(scene, "Reminder Title 1", line1, Vector3f(kSkyReminderTitleX, 0, 0));
    auto& countdown1 =
        SmallText(scene, "Reminder Countdown 1", line1, Vector3f(kSkyReminderCountdownX, 0, 0));
    auto& label1 = SmallText(scene, "Reminder Label 1", line1, Vector3f(kSkyReminderLabelX, 0, 0));
    auto& title2 = SmallText(scene, "Reminder Title 2", line2, Vector3f(kSkyReminderTitleX, 0, 0));
    auto& countdown2 =
        SmallText(scene, "Reminder Countdown 2", line2, Vector3f(kSkyReminderCountdownX, 0, 0));
    auto& label2 = SmallText(scene, "Reminder Label 2", line2, Vector3f(kSkyReminderLabelX, 0, 0));
    controller.reminderTitle1 = &title1;
    controller.reminderCountdown1 = &countdown1;
    controller.reminderLabel1 = &label1;
    controller.reminderTitle2 = &title2;
    controller.reminderCountdown2 = &countdown2;
    controller.reminderLabel2 = &label2;
    front.fader.texts =
        RefArray<text_kit::TextKitBase>({&title1, &countdown1, &label1, &title2, &countdown2, &label2});
}

// The snapshot: a backdrop over the screen, the card that shows the capture
// (in its own material, whose "_MainTex" the controller sets) with its
// caption, and the saver that captures the sky camera's frame.
void BuildSnapshot(SkySceneContext& context, GameObject& interface)
{
    SkySceneBuilder& scene = context.scene;
    app_scripts::SceneController& controller = *context.controller;
    controller.snapshotBackdrop =
        &SkyFadingPanel(context, "Snapshot Backdrop", interface, Vector3f(0, 0, kSkySnapshotBackdropZ),
                        kSkyOverlaySize, kSkyOverlaySize, kSkyBackdropColour)
             .fader;
    Shader& cardShader = SkyShader(context, kSkyCardShaderPathID, MakeSkyCardShader(kSkyCardShaderPathID));
    context.cardShader = &cardShader;
    // The card is the picture: the snapshot sets the texture of the card's
    // own renderer.
    // The card stands below the reminder banner and the hints (its move
    // ends half a unit above its place), its caption under it.
    GameObject& place = scene.Object("Snapshot Place", &interface, Vector3f(0, kSkyCardPlaceY, 0));
    GameObject& card = SkyTexturedPanel(context, "Snapshot Card", place, cardShader, kSkyCardSize,
                                        kSkyCardSize, kSkyCardColour);
    card.GetTransform().SetLocalPosition(Vector3f(0, 0, -1.5f));
    auto& cardFader = scene.Script<FadeTweenEffect>(card);
    controller.snapshotCard = &cardFader;
    // A light frame round the picture, as round a print: the card reads as
    // a card over the dimmed screen, however dark the sky it shows.
    GameObject& frame = SkyPanel(context, "Snapshot Frame", card, Vector3f(0, 0, kSkyCardFrameZ),
                                 kSkyCardSize + 2.0f * kSkyCardFrameWidth,
                                 kSkyCardSize + 2.0f * kSkyCardFrameWidth, kSkyCardFrameColour);
    // The caption is an engine text mesh of the card; its message goes to
    // the card's own object, whose idle handler takes it.
    GameObject& caption =
        scene.Object("Snapshot Caption", &card, Vector3f(0, -kSkyCardSize * 0.5f - 0.4f, 0));
    AddComponentsByName(caption, "MeshRenderer", "TextMesh", nullptr);
    auto& captionText = static_cast<TextRenderingPrivate::TextMesh&>(
        *caption.FindComponentDerivedFrom(TextRenderingPrivate::TextMesh::kClassID));
    // Centred under the picture, a line of about 30 characters across it;
    // it fades with the card.
    captionText.CharacterSize() = kSkyCaptionCharacterSize;
    captionText.SetAnchor(kSkyCaptionAnchor);
    cardFader.rendererObjects = RefArray<OrvexEngine::GameObject>(
        {scene.Managed<OrvexEngine::GameObject>(card), scene.Managed<OrvexEngine::GameObject>(frame),
         scene.Managed<OrvexEngine::GameObject>(caption)});
    auto& captionComponent = scene.Script<app_scripts::SnapshotCaption>(card);
    captionComponent.captionText = scene.Managed<OrvexEngine::TextMesh>(captionText);
    scene.Script<app_scripts::IdleHandler>(card);

    GameObject& camera = *context.skyCameraObject;
    auto& saver = scene.Script<app_scripts::ScreenshotSaver>(camera);
    saver.captureBehaviour = &scene.Script<app_scripts::EmptyComponent>(camera);
}

// The path view's information panel: its eight parts revealed one after
// the other, the title, five lines and the years text it writes.
void BuildInfoPanel(SkySceneContext& context, GameObject& interface)
{
    SkySceneBuilder& scene = context.scene;
    GameObject& root = scene.Object("Info Panel", &interface, Vector3f(0, 0.5f, 0));
    auto& info = scene.Script<app_scripts::InfoPanel>(root);
    app_scripts::InfoPanel::Part* const parts[] = {&info.partA, &info.partB, &info.partC, &info.partD,
                                                   &info.partE, &info.partF, &info.partG, &info.partH};
    app_scripts::InfoPanel::Text* const texts[] = {&info.titleText, &info.lineText1, &info.lineText2,
                                                   &info.lineText3, &info.lineText4, &info.lineText5,
                                                   &info.yearsText};
    for (int32_t i = 0; i < 8; ++i)
    {
        const std::string name = "Info Part " + std::to_string(i + 1);
        const float y = 2.0f - 0.55f * static_cast<float>(i);
        SkyFadingPart part = SkyFadingPanel(context, name.c_str(), root, Vector3f(0, y, 0.2f),
                                            i == 0 ? 8.0f : 0.0f, 0.5f, kSkyDetailColour);
        if (i < 7)
        {
            auto& text = Text(scene, (name + " Text").c_str(), part.object, Vector3f(0, 0, -0.1f));
            part.fader.texts = RefArray<text_kit::TextKitBase>({&text});
            *texts[i] = &text;
        }
        *parts[i] = &part.fader;
    }
    context.controller->infoPanel = &info;
}

// The star field's overlay and panel (its close button), and the star
// marker's prefab: a small mark at no scale until the field twinkles it.
void BuildStarField(SkySceneContext& context, GameObject& interface)
{
    SkySceneBuilder& scene = context.scene;
    app_scripts::SceneController& controller = *context.controller;
    controller.starOverlay = &SkyFadingPanel(context, "Star Overlay", interface, Vector3f(0, 0, 1.5f),
                                             kSkyOverlaySize, kSkyOverlaySize, kSkyBackdropColour)
                                  .fader;
    SkyFadingPart panel =
        SkyFadingPanel(context, "Star Panel", interface, Vector3f(0, kSkyBottomBarY + 1.3f, 0),
                       kSkyScreenWidth, kSkyBarHeight, kSkyBarColour);
    controller.starPanel = &panel.fader;
    // The panel keeps to the bottom edge, its close button to the right
    // edge and its two stars to the left, on a narrow screen too.
    SkyScreenAnchor(context, panel.object, 1, Vector2f(0, kSkyBottomBarY + 1.3f + kSkyInterfaceHalfHeight));
    SkyButton close = Button(context, "Star Field Close", panel.object, Vector3f(4.2f, 0, -0.1f));
    close.target.tapClosesStarField = true;
    SkyScreenAnchor(context, close.object, 5, Vector2f(4.2f - kSkyInterfaceHalfHeight, 0));
    // The two sprites the field recolours as it opens and closes.
    controller.starSpriteA =
        &SkySprite(context, "Star Sprite A", panel.object, Vector3f(-4.2f, 0, -0.1f), "star");
    controller.starSpriteB =
        &SkySprite(context, "Star Sprite B", panel.object, Vector3f(-3.7f, 0, -0.1f), "star");
    Transform& stars = panel.object.GetTransform();
    for (int i = 0; i < stars.GetChildrenCount(); ++i)
    {
        GameObject& star = stars.GetChild(i).GetGameObject();
        const float x = stars.GetChild(i).GetLocalPosition().x;
        if (star.GetName() == std::string("Star Sprite A") || star.GetName() == std::string("Star Sprite B"))
            SkyScreenAnchor(context, star, 3, Vector2f(x + kSkyInterfaceHalfHeight, 0));
    }
    panel.fader.sprites =
        RefArray<sprite_kit::zorpBaseSprite>({controller.starSpriteA.Get(), controller.starSpriteB.Get()});
    GameObject& prefabs = scene.Object("Prefabs");
    context.prefabs = &prefabs;
    // The marks exist while the field is open, in a colour of their own (the
    // global colour the field sets is dark while it is open).
    constexpr float kSkyStarColour[4] = {0.8f, 0.88f, 1.0f, 1.0f};
    // Over the horizon and its marks.
    GameObject& star =
        SkyArtMark(context, "Star", prefabs, Vector3f(0, 0, 0), "star", 0.16f, kSkyStarColour, 3001);
    star.GetTransform().SetLocalScale(Vector3f(0, 0, 0));
    controller.starPrefab = scene.Managed<OrvexEngine::GameObject>(star);
}
} // namespace

void BuildSkyControllerPanels(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    app_scripts::SceneController& controller = *context.controller;
    GameObject& interface = *context.interface;
    // Touches are picked through the interface camera; a finger that slid
    // off what it pressed holds the stand-in until it lifts.
    controller.touchCamera = scene.Managed<OrvexEngine::Camera>(*context.interfaceCamera);
    controller.noTargetMarker =
        scene.Managed<OrvexEngine::GameObject>(scene.Object("No Target", context.hub));
    // The sky itself turns the camera under a finger: a collider behind
    // every other part of the interface.
    GameObject& skyTouch = scene.Object("Sky Touch", &interface, Vector3f(0, 0, 5.0f));
    SkyTouchTarget(scene, skyTouch, kSkyOverlaySize, kSkyOverlaySize).drivesCamera = true;

    // The tab content (the pages and the hints) that tab 0 moves away.
    GameObject& tabContent = scene.Object("Tab Content", &interface);
    controller.tabContentRoot = scene.TransformOf(tabContent);
    context.tabContent = &tabContent;
    BuildStatusLines(context, tabContent);

    // The bars keep to the screen's top and bottom edges (a phone's taller
    // screen shows more of the sky between them).
    GameObject& top = scene.Object("Top Panels", &interface);
    SkyScreenAnchor(context, top, 7, Vector2f(0, -kSkyInterfaceHalfHeight));
    auto& topGroup = scene.Script<app_scripts::FadeGroup>(top);
    const std::array<FadeTweenEffect*, 2> topBar = BuildTopBar(context, top);
    BuildTopPanels(context, topGroup, top);
    controller.topPanels = &topGroup;
    GameObject& bottom = scene.Object("Bottom Panels", &interface);
    SkyScreenAnchor(context, bottom, 1, Vector2f(0, kSkyInterfaceHalfHeight));
    auto& bottomGroup = scene.Script<app_scripts::FadeGroup>(bottom);
    FadeTweenEffect& tabBar = BuildBottomPanels(context, bottomGroup, bottom);
    controller.bottomPanels = &bottomGroup;
    // The banner hangs from the tab content: the settings' panel shows in
    // its place.
    BuildReminderBanner(context, tabContent);
    BuildSkyViewPanel(context, interface);

    // The hints the controller cycles through once a page is entered.
    // On the web information's line, at its right, keeping to the top edge.
    GameObject& hints = scene.Object("Hints", context.tabContent, Vector3f(kSkyHintsX, kSkyWebInfoY, 0));
    SkyScreenAnchor(context, hints, 7, Vector2f(kSkyHintsX, kSkyWebInfoY - kSkyInterfaceHalfHeight));
    controller.hintItems = zembla::Array<zembla::Ref<FadeTweenEffect>>::New(kSkyHintCount);
    for (int32_t i = 0; i < kSkyHintCount; ++i)
    {
        const std::string name = "Hint " + std::to_string(i + 1);
        SkyFadingPart hint =
            SkyFadingPanel(context, name.c_str(), hints, Vector3f(0, 0, 0), 0.0f, 0.0f, kSkyBarColour);
        auto& text = SmallText(scene, (name + " Text").c_str(), hint.object, Vector3f(0, 0, 0));
        text.m_sourceText = zembla::String::FromUtf8(kSkyHints[i]);
        hint.fader.texts = RefArray<text_kit::TextKitBase>({&text});
        (*controller.hintItems)[i] = &hint.fader;
    }

    // The entry's detail: its panel, the touch that leaves it (its colliders
    // off while a detail shows), the list's loading and scroll indicators,
    // the selected row's parent and the path view's fading object.
    // The detail's panel is the band behind the entry's actions (above the
    // tab bar, sliding with them), which every detail shows: the sky above
    // it (the entry's path and marker) stays in view. It leaves with the
    // actions too, as the snapshot hides the bars' panels.
    GameObject& bottomSlide = bottom.GetTransform().GetChild(0).GetGameObject();
    controller.detailPanel =
        &SkyFadingPanel(context, "Detail Panel", bottomSlide, Vector3f(0, kSkyActionsY, 1.0f),
                        kSkyDetailPanelWidth, kSkyDetailPanelHeight, kSkyDetailColour)
             .fader;
    AdoptFaderItems(*bottomGroup.panelB.Get(), *controller.detailPanel.Get());
    SkyFadingPart detailTouch = SkyFadingPanel(context, "Detail Touch", interface, Vector3f(0, 0, 0.8f), 0.0f,
                                               0.0f, kSkyDetailColour);
    SkyTouchTarget(scene, detailTouch.object, 9.0f, 5.0f).tapGoesBack = true;
    controller.detailCollider = &detailTouch.fader;
    controller.listLoadingIndicator = &SkyFadingPanel(context, "List Loading", interface,
                                                      Vector3f(0, 0, 0.5f), 0.6f, 0.6f, kSkyIndicatorColour)
                                           .fader;
    // It moves away with the list (the tab content) when tab 0 shows.
    SkyFadingPart scroll = SkyFadingPanel(context, "Scroll Indicator", tabContent, Vector3f(4.7f, 0, 0.5f),
                                          0.1f, 4.0f, kSkyIndicatorColour);
    // It keeps its distance to the right edge.
    SkyScreenAnchor(context, scroll.object, 5, Vector2f(4.7f - kSkyInterfaceHalfHeight, 0));
    controller.scrollIndicator = &scroll.fader;
    // An entry selected from the sky (its marker, the reminder banner) shows
    // its row where the list brings a row it opens: in the band under the
    // top bar.
    GameObject& selectedRow = scene.Object("Selected Row", &interface, Vector3f(0, kSkyDetailRowY, 0));
    SkyScreenAnchor(context, selectedRow, 7, Vector2f(0, kSkyDetailRowY - kSkyInterfaceHalfHeight));
    SetObjectRef(scene, controller.selectedRowParent, selectedRow);
    SetPathRefs(controller.pathRefs, SkyFadingPanel(context, "Path Frame", interface, Vector3f(0, 0, 1.2f),
                                                    kSkyScreenWidth, 0.05f, kSkyAccentColour)
                                         .fader);
    controller.altViewPanel =
        &SkyFadingPanel(context, "Alternative View", interface, Vector3f(0, -2.0f, 1.0f), kSkyScreenWidth,
                        1.5f, kSkyDetailColour)
             .fader;

    // The settings' panel that fades in in the tab content's place, with the reset slider
    // and its marker.
    SkyFadingPart tabFade = SkyFadingPanel(context, "Tab Fade", interface, Vector3f(0, 0, 1.0f),
                                           kSkyTabPanelSize[0], kSkyTabPanelSize[1], kSkyDetailColour);
    controller.tabFade = &tabFade.fader;
    context.tabPanel = &tabFade.object;
    // Its buttons and the reset marker show and hide with it.
    SkyButton follow = Button(context, "Follow Button", tabFade.object, Vector3f(-1.5f, -1.8f, -0.1f));
    follow.target.tapTogglesFollow = true;
    SkyButton review = Button(context, "Review Button", tabFade.object, Vector3f(1.5f, -1.8f, -0.1f));
    review.target.tapAsksReview = true;
    AdoptFaderItems(tabFade.fader, Shown(follow.fader));
    AdoptFaderItems(tabFade.fader, Shown(review.fader));
    // The reminder mode's switch at the panel's top right, beside the tips,
    // its label under the tips across the panel.
    SkyButton mode =
        Button(context, "Reminder Mode", tabFade.object, Vector3f(kSkyModeButtonX, kSkyModeButtonY, -0.1f));
    mode.target.pressCyclesReminderMode = true;
    auto& modeText = SmallText(scene, "Reminder Mode Text", mode.object,
                               Vector3f(-kSkyModeButtonX, kSkyModeTextY - kSkyModeButtonY, -0.1f));
    controller.reminderModeText = &modeText;
    AppendText(mode.fader, modeText);
    AdoptFaderItems(tabFade.fader, Shown(mode.fader));
    // Under the status lines, at the panel's foot.
    GameObject& slider = scene.Object("Reset Slider", &tabFade.object, Vector3f(0, -3.0f, 0));
    controller.resetSlider = scene.TransformOf(slider);
    const SkySpritePart resetMarker =
        SkyMarkSprite(context, "Reset Marker", slider, Vector3f(0, 0, 0.4f), "reset", 0.4f, kSkyAccentColour);
    controller.resetMarker = scene.TransformOf(resetMarker.object);
    AppendFaderSprite(tabFade.fader, resetMarker.sprite);

    // The flash over everything, the snapshot and the star field.
    controller.flashOverlay = &SkyFadingPanel(context, "Flash", interface, Vector3f(0, 0, -2.0f),
                                              kSkyOverlaySize, kSkyOverlaySize, kSkyFlashColour)
                                   .fader;
    BuildSnapshot(context, interface);
    BuildStarField(context, interface);
    BuildInfoPanel(context, interface);

    FadeTweenEffect& reveal = *controller.loadingPanel.Get();
    for (app_scripts::FadeGroup* group : {&topGroup, &bottomGroup})
    {
        for (FadeTweenEffect* panel :
             {group->panelA.Get(), group->panelB.Get(), group->panelC.Get(), group->panelD.Get()})
        {
            if (!panel->startHidden)
                AdoptFaderItems(reveal, *panel);
        }
    }
    for (FadeTweenEffect* bar : {topBar[0], topBar[1], &tabBar})
        AdoptFaderItems(reveal, *bar);
    AdoptFaderItems(reveal, *controller.reminderBack.Get());
    AdoptFaderItems(reveal, *controller.reminderFront.Get());
}
