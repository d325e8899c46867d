#include "Tools/SampleData/SkySceneParts.h"

#include "Runtime/Physics/Colliders/BoxCollider.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/Properties/FastPropertyName.h"
#include "managed/OrvexEngine/Material.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "scripts/SpriteKit/Sprite.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/EntryRow.h"
#include "scripts/sky/FadeTweenEffect.h"
#include "scripts/sky/NotificationScheduler.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/TouchTarget.h"
#include "scripts/sky/TransformUtilities.h"
#include "scripts/sky/WebInfoUpdater.h"

#include <string>

namespace
{
using app_scripts::FadeTweenEffect;

// One row per entry the services may list for a day (16 for the sample
// sky's), a row's height apart; the list scrolls to the later ones.
constexpr int32_t kSkyRowCount = 16;
constexpr float kSkyRowSpacing = 1.1f;
constexpr float kSkyRowWidth = 6.4f;
// A row's parts stand across its width at these fractions of the width
// they were laid out for (9 units).
constexpr float kSkyRowX = kSkyRowWidth / 9.0f;
constexpr float kSkyRowHeight = 1.0f;
constexpr float kSkyRowStarsX = 1.05f;
// The list's two lines of a row (the body's name, then its day and time),
// centred left of the stars, the second in a smaller size. The rows come to rest a whole row apart, and the
// screen's lower edge crosses the last row in view between its two lines
// (the square's at its middle, the phone's 0.14 above it), so that no line
// stands cut there: the name keeps 0.18 above the middle, the day and time
// 0.09 below.
constexpr float kSkyRowTextX = -1.35f;
constexpr float kSkyRowLine1 = 0.35f;
constexpr float kSkyRowLine2 = -0.2f;
constexpr float kSkyRowNameSize = 3.0f;
constexpr float kSkyRowDayTimeSize = 2.6f;
// Where the presenter places the list's root under the list object.
constexpr float kSkyListRootY = -10.0f;
// Palette positions: filled stars and highlighted rows, empty stars, rows
// not highlighted.
constexpr int32_t kSkyPaletteOn = 20;
constexpr int32_t kSkyPaletteOff = 4;
constexpr int32_t kSkyPaletteDim = 10;

constexpr float kSkyRowColour[4] = {0.08f, 0.14f, 0.32f, 0.9f};
// The rows' tints take the palette's light colours: faint, so that a row
// stays dark under its texts (which take the same colours).
constexpr float kSkyRowTintColour[4] = {1.0f, 1.0f, 1.0f, 0.08f};
constexpr float kSkyRowMarkColour[4] = {0.9f, 0.75f, 0.3f, 1.0f};
constexpr float kSkyMarkerColour[4] = {1.0f, 0.9f, 0.5f, 1.0f};
// The entry's marker on its path: units across, over the path's lines.
constexpr float kSkyPathMarkerSize = 0.3f;
constexpr int kSkyPathMarkerQueue = 3002;
// The list's way back to the sky: a button at the screen's top left, between
// the top bar (down to 3.8) and the web information's band (up from 2.9),
// clear of the rows on every screen (a phone's narrow screen leaves no room
// at their left).
constexpr float kSkyListBackX = -4.35f;
constexpr float kSkyListBackY = 3.35f;
constexpr float kSkyListBackSize = 0.8f;
constexpr float kSkyListBackColour[4] = {0.15f, 0.25f, 0.5f, 0.9f};

// The texts the detail view pops in on its row, in two lines across the
// row's left part (clear of the marks on its right from 2.4 on and of the
// active bar at its left edge), small enough that both lines stay in the
// band the detail view keeps for its row (0.35 above to 0.45 below the
// row's middle): the start's day and time and its clock, the key time's
// clock; the countdown, the value and the direction. Positions in
// interface units from the row's middle, each text centred there.
constexpr float kSkyDetailTextSize = 2.4f;
constexpr float kSkyDetailLine1 = 0.2f;
constexpr float kSkyDetailLine2 = -0.22f;
constexpr float kSkyDetailDayTimeX = -1.85f;
constexpr float kSkyDetailStartClockX = 0.2f;
constexpr float kSkyDetailKeyClockX = 1.65f;
// The countdown starts at the line's left, so that its longest text (hours,
// minutes and seconds) ends before the value.
constexpr float kSkyDetailCountdownX = -2.95f;
constexpr int32_t kSkyLeftAlignment = 4;
constexpr float kSkyDetailValueX = 1.5f;
constexpr float kSkyDetailDirectionX = 2.1f;
struct SkyDetailBand
{
    const char* name;
    float x, y, width, height;
};
constexpr SkyDetailBand kSkyDetailBands[] = {{"Detail Band", 0.0f, 0.175f, kSkyRowWidth, 0.45f},
                                             {"Detail Band Right", 2.075f, -0.22f, 2.25f, 0.34f}};
// The second line's band at its left starts a little left of the countdown
// and is as wide as its text, a little more (the width scaler takes the
// text's half width times this).
constexpr float kSkyCountdownBandPad = 0.1f;
constexpr float kSkyCountdownBandHeight = 0.34f;
constexpr float kSkyCountdownBandWidthFactor = 2.3f;

// A fader of a row's detail part with a text of its own, at (x, y).
FadeTweenEffect& TextPart(SkySceneContext& context, GameObject& row, const std::string& name, float x,
                          float y, zembla::Ref<text_kit::TextKitBase>& text)
{
    SkyFadingPart part =
        SkyFadingPanel(context, name.c_str(), row, Vector3f(x, y, -0.05f), 0.0f, 0.0f, kSkyRowColour);
    text_kit::TextKit3D& label =
        SkyLabel(context.scene, (name + " Text").c_str(), part.object, Vector3f(0, 0, 0));
    label.m_textSize = kSkyDetailTextSize;
    part.fader.texts = RefArray<text_kit::TextKitBase>({&label});
    text = &label;
    return part.fader;
}

FadeTweenEffect& Part(SkySceneContext& context, GameObject& row, const std::string& name, float x,
                      float width, float height, const float colour[4])
{
    return SkyFadingPanel(context, name.c_str(), row, Vector3f(x * kSkyRowX, 0, -0.02f), width, height,
                          colour)
        .fader;
}

// A row of the list: its back and body, its tint (a renderer of its own
// object), the detail parts with their texts, five rating stars and five
// marks, and the touch that opens the entry.
app_scripts::EntryRow& Row(SkySceneContext& context, GameObject& parent, int32_t index)
{
    SkySceneBuilder& scene = context.scene;
    const std::string name = "Row " + std::to_string(index + 1);
    GameObject& row = scene.Object(name.c_str(), &parent, Vector3f(0, -kSkyRowSpacing * index, 0));
    auto& view = scene.Script<app_scripts::EntryRow>(row);
    app_scripts::TouchTarget& touch = SkyTouchTarget(scene, row, kSkyRowWidth, kSkyRowHeight);
    touch.tapOpensDetail = true;
    touch.tapPlaysSound = true;
    touch.rowView = &view;
    view.rowCollider =
        scene.Managed<OrvexEngine::Collider>(*row.FindComponentDerivedFrom(BoxCollider::kClassID));
    view.recordIndex = index;
    view.displayPosition = index;

    SkyFadingPart body = SkyFadingPanel(context, (name + " Body").c_str(), row, Vector3f(0, 0, 0),
                                        kSkyRowWidth, kSkyRowHeight, kSkyRowColour);
    // The entry's body on the row's first line, its day and time (the main
    // text) on the second, both left of the rating stars.
    text_kit::TextKit3D& bodyName = SkyLabel(scene, (name + " Name Text").c_str(), body.object,
                                             Vector3f(kSkyRowTextX * kSkyRowX, kSkyRowLine1, 0));
    text_kit::TextKit3D& main = SkyLabel(scene, (name + " Main Text").c_str(), body.object,
                                         Vector3f(kSkyRowTextX * kSkyRowX, kSkyRowLine2, 0));
    bodyName.m_textSize = kSkyRowNameSize;
    main.m_textSize = kSkyRowDayTimeSize;
    body.fader.texts = RefArray<text_kit::TextKitBase>({&main, &bodyName});
    view.bodyFade = &body.fader;
    view.mainText = &main;
    view.nameText = &bodyName;
    view.snapshotHidden = scene.TransformOf(body.object);
    GameObject& tint = SkyPanel(context, (name + " Tint").c_str(), row, Vector3f(0, 0, 0.1f), kSkyRowWidth,
                                kSkyRowHeight, kSkyRowTintColour);
    auto& tintRenderer = scene.Script<FadeTweenEffect>(tint);
    tintRenderer.rendererObjects =
        RefArray<OrvexEngine::GameObject>({scene.Managed<OrvexEngine::GameObject>(tint)});
    view.tintRenderer = &tintRenderer;
    view.tintFade =
        &Part(context, row, name + " Tint Fade", 0.0f, kSkyRowWidth, kSkyRowHeight, kSkyRowTintColour);
    // The row's tints (its colour, which the list fills in) show and hide
    // with its body: a row faded out leaves no band behind.
    AdoptFaderItems(body.fader, tintRenderer);
    AdoptFaderItems(body.fader, *view.tintFade.Get());
    view.flashFade =
        &Part(context, row, name + " Flash", 0.0f, kSkyRowWidth, kSkyRowHeight, kSkyRowTintColour);
    view.activeFade = &Part(context, row, name + " Active", -4.4f, 0.1f, kSkyRowHeight, kSkyRowMarkColour);
    // The mark that a row opens to its detail (the list shows it on every row).
    view.detailFade =
        &Part(context, row, name + " Detail", 4.4f, 0.1f, kSkyRowHeight * 0.5f, kSkyRowMarkColour);

    // The rating stars right of the main text, clear of the selected tab's
    // button where the last row in view passes over the tab bar.
    GameObject& stars =
        scene.Object((name + " Stars").c_str(), &row, Vector3f(kSkyRowStarsX * kSkyRowX, 0.25f, -0.05f));
    zembla::Ref<sprite_kit::zorpBaseSprite>* const starFields[5] = {&view.star1, &view.star2, &view.star3,
                                                                    &view.star4, &view.star5};
    for (int32_t s = 0; s < 5; ++s)
        *starFields[s] = &SkySprite(context, (name + " Star " + std::to_string(s + 1)).c_str(), stars,
                                    Vector3f(0.3f * s, 0, 0), "row-star", 0.25f);

    view.dayTimeFade =
        &TextPart(context, row, name + " Day Time", kSkyDetailDayTimeX, kSkyDetailLine1, view.dayTimeText);
    view.alertFade = &TextPart(context, row, name + " Countdown", kSkyDetailCountdownX, kSkyDetailLine2,
                               view.countdownText);
    view.countdownText->m_alignment = kSkyLeftAlignment;
    // The detail's bands behind its texts, in and out with the first of them:
    // what stands in the sky (the entry's path line) passes under them. The
    // second line's two bands leave its middle open, where the path's
    // marker and line may pass: the countdown's follows its text's width.
    for (const SkyDetailBand& band : kSkyDetailBands)
        AppendFaderRenderer(*view.dayTimeFade.Get(),
                            SkyPanel(context, (name + " " + band.name).c_str(), row,
                                     Vector3f(band.x, band.y, -0.01f), band.width, band.height,
                                     kSkyRowColour),
                            scene);
    GameObject& countdownBand =
        scene.Object((name + " Detail Band Left").c_str(), &row,
                     Vector3f(kSkyDetailCountdownX - kSkyCountdownBandPad, kSkyDetailLine2, -0.01f));
    auto& countdownWidth = scene.Script<app_scripts::TextWidthScaler>(countdownBand);
    countdownWidth.text = static_cast<text_kit::TextKit3D*>(view.countdownText.Get());
    countdownWidth.widthFactor = kSkyCountdownBandWidthFactor;
    AppendFaderRenderer(*view.dayTimeFade.Get(),
                        SkyPanel(context, (name + " Detail Band Left Back").c_str(), countdownBand,
                                 Vector3f(0.5f, 0, 0), 1.0f, kSkyCountdownBandHeight, kSkyRowColour),
                        scene);
    // No width until its text is laid out; set once the band's back stands
    // under it (a child takes its parent keeping its size in the world,
    // which a parent of no width cannot give).
    countdownBand.GetTransform().SetLocalScale(Vector3f(0, 1, 1));
    view.statusFade =
        &SkyFadingIcon(context, (name + " Status").c_str(), row, Vector3f(4.2f * kSkyRowX, 0, -0.02f),
                       "row-status", 0.3f, kSkyRowMarkColour)
             .fader;
    view.startClockFade = &TextPart(context, row, name + " Start Clock", kSkyDetailStartClockX,
                                    kSkyDetailLine1, view.startClockText);
    view.keyClockFade =
        &TextPart(context, row, name + " Key Clock", kSkyDetailKeyClockX, kSkyDetailLine1, view.keyClockText);
    view.valueFade =
        &TextPart(context, row, name + " Value", kSkyDetailValueX, kSkyDetailLine2, view.valueText);
    view.directionFade = &TextPart(context, row, name + " Direction", kSkyDetailDirectionX, kSkyDetailLine2,
                                   view.directionText);
    view.reminderIconFade =
        &SkyFadingIcon(context, (name + " Reminder Icon").c_str(), row, Vector3f(4.0f * kSkyRowX, 0, -0.02f),
                       "row-reminder", 0.3f, kSkyRowMarkColour)
             .fader;
    view.reminderFade =
        &SkyFadingIcon(context, (name + " Reminder").c_str(), row, Vector3f(3.6f * kSkyRowX, 0, -0.02f),
                       "reminder", 0.3f, kSkyRowMarkColour)
             .fader;
    // The path element runs along the row's lower edge, clear of its two
    // lines (the detail moves it within its place).
    GameObject& pathPlace =
        scene.Object((name + " Path Place").c_str(), &row, Vector3f(0, -kSkyRowHeight * 0.5f + 0.03f, 0));
    view.pathFade = &Part(context, pathPlace, name + " Path", 0.0f, kSkyRowWidth, 0.05f, kSkyRowMarkColour);

    // The row's dim mark and its detail mark fade with its body too: a row
    // faded out leaves no mark behind.
    const SkySpritePart dim =
        SkyMarkSprite(context, (name + " Dim").c_str(), row, Vector3f(-4.2f * kSkyRowX, 0.3f, -0.05f), "dot",
                      0.15f, kSkyRowMarkColour);
    view.dimMark = scene.TransformOf(dim.object);
    AdoptFaderItems(body.fader, *view.detailFade.Get());
    zembla::Ref<OrvexEngine::Component>* const marks[5] = {&view.mark1, &view.mark2, &view.mark3, &view.mark4,
                                                           &view.mark5};
    for (int32_t m = 0; m < 5; ++m)
        *marks[m] =
            scene.TransformOf(SkyMarkSprite(context, (name + " Mark " + std::to_string(m + 1)).c_str(), row,
                                            Vector3f((-4.2f + 0.2f * m) * kSkyRowX, -0.35f, -0.05f),
                                            "row-mark", 0.12f, kSkyRowMarkColour)
                                  .object);
    // The stars fade with the row's body.
    body.fader.sprites =
        RefArray<sprite_kit::zorpBaseSprite>({view.star1.Get(), view.star2.Get(), view.star3.Get(),
                                              view.star4.Get(), view.star5.Get(), &dim.sprite});
    // No scale until a built list takes the row.
    row.GetTransform().SetLocalScale(Vector3f(0, 0, 0));
    view.closeFades = RefArray<FadeTweenEffect>(
        {view.detailFade.Get(), view.dayTimeFade.Get(), view.alertFade.Get(), view.startClockFade.Get(),
         view.keyClockFade.Get(), view.valueFade.Get(), view.directionFade.Get()});
    return view;
}

// A line's material: the panels' tint shader, its colour set by the scripts.
Material& LineMaterial(SkySceneContext& context, const char* name)
{
    Material& material = static_cast<Material&>(*context.owned.Produce(Material::kClassID));
    material.SetName(name);
    material.SetShader(context.tintShader);
    FastPropertyName colour;
    colour.index = FastPropertyName::LookupOrRegister("_Color");
    material.GetSavedProperties().m_Colors[colour] = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    material.SetCustomRenderQueue(3000);
    context.writer.Add(material);
    return material;
}
} // namespace

void BuildSkyEntryList(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    app_scripts::SceneController& controller = *context.controller;
    // The entry list: its root hangs under the list object, below the
    // screen until the list opens; its frame fader moves under the root, its
    // rows (each a possible entry) wait where the root will be until a built
    // list takes them.
    // The list stands on the list panel, which the list view and the path
    // page fade in.
    // It keeps to the top of the screen, where the detail view brings a row
    // it opens (under the top bar).
    // It hangs from the tab content, which tab 0 moves away with the list.
    GameObject& listPanel = scene.Object("List Panel", context.tabContent);
    SkyScreenAnchor(context, listPanel, 7, Vector2f(0, -kSkyInterfaceHalfHeight));
    controller.listPanel = &scene.Script<FadeTweenEffect>(listPanel);
    GameObject& listObject = scene.Object("Entry List", &listPanel);
    auto& entries = scene.Script<app_scripts::EntryListPresenter>(listObject);
    entries.listParent = scene.TransformOf(listObject);
    entries.listFrameFade = &SkyFadingPanel(context, "List Frame", listObject, Vector3f(0, 0, 0.3f),
                                            kSkyRowWidth, 0.05f, kSkyRowMarkColour)
                                 .fader;
    SkyFadingPart empty =
        SkyFadingPanel(context, "No Entries", listObject, Vector3f(0, 0, 0), 0.0f, 0.0f, kSkyRowColour);
    text_kit::TextKit3D& emptyText = SkyLabel(scene, "No Entries Text", empty.object, Vector3f(0, 0, 0));
    emptyText.m_sourceText = zembla::String::FromUtf8("No events ahead");
    empty.fader.texts = RefArray<text_kit::TextKitBase>({&emptyText});
    entries.emptyListFade = &empty.fader;
    entries.paletteIndexOn = kSkyPaletteOn;
    entries.paletteIndexOff = kSkyPaletteOff;
    entries.paletteIndexDim = kSkyPaletteDim;
    // It shows, takes touches and hides with the list panel.
    SkyFadingPart back =
        SkyFadingPanel(context, "List Back", listPanel, Vector3f(kSkyListBackX, kSkyListBackY, -0.2f),
                       kSkyListBackSize, kSkyListBackSize, kSkyListBackColour);
    // To the left edge; the list's frame already hangs from the top edge.
    SkyScreenAnchor(context, back.object, 3,
                    Vector2f(kSkyListBackX + kSkyInterfaceHalfHeight, kSkyListBackY));
    app_scripts::TouchTarget& backTouch =
        SkyTouchTarget(scene, back.object, kSkyListBackSize, kSkyListBackSize);
    backTouch.tapGoesBack = true;
    backTouch.tapPlaysSound = true;
    SkyButtonIcon(context, back.object, back.fader);
    AdoptFaderItems(*controller.listPanel.Get(), back.fader);
    GameObject& rows = scene.Object("Entry Rows", &listObject, Vector3f(0, kSkyListRootY, 0));
    entries.rowObjects = zembla::Array<zembla::Ref<OrvexEngine::GameObject>>::New(kSkyRowCount);
    entries.rowSlots = zembla::Array<zembla::Ref<OrvexEngine::Component>>::New(kSkyRowCount);
    entries.rowViews = zembla::Array<zembla::Ref<app_scripts::EntryRow>>::New(kSkyRowCount);
    for (int32_t i = 0; i < kSkyRowCount; ++i)
    {
        app_scripts::EntryRow& view = Row(context, rows, i);
        (*entries.rowObjects)[i] = view.get_gameObject();
        (*entries.rowSlots)[i] = view.get_transform();
        (*entries.rowViews)[i] = &view;
    }
    entries.pathLineMaterial = scene.Managed<OrvexEngine::Material>(LineMaterial(context, "Entry Path Line"));
    entries.glowLineMaterial = scene.Managed<OrvexEngine::Material>(LineMaterial(context, "Entry Glow Line"));
    entries.pathEnvelopeCurve = SkyPathEnvelope(context);
    entries.lineSweepWidthCurve = (*controller.curves)[3];
    entries.lineSweepColourCurve = (*controller.curves)[5];
    // The marker that runs along an entry's path: a copy of the prefab, found
    // with its fader, hidden until the routine fades it in.
    GameObject& marker = scene.Object("Path Marker Prefab", context.prefabs);
    auto& markerFade = scene.Script<FadeTweenEffect>(marker);
    GameObject& markerMark = SkyArtMark(context, "Path Marker Mark", marker, Vector3f(0, 0, 0), "path-marker",
                                        kSkyPathMarkerSize, kSkyMarkerColour, kSkyPathMarkerQueue);
    markerFade.rendererObjects =
        RefArray<OrvexEngine::GameObject>({scene.Managed<OrvexEngine::GameObject>(markerMark)});
    entries.markerPrefab = scene.Managed<OrvexEngine::GameObject>(marker);
    scene.Script<app_scripts::NotificationScheduler>(listObject);
    scene.Script<app_scripts::WebInfoUpdater>(scene.Object("Web Info Updater"));
}
