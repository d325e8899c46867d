#include "Tools/SampleData/SkySceneParts.h"

#include "Runtime/Animation/Animator/Animator.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Shaders/Material/Material.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Material.h"
#include "scripts/TextKit/TextKit3D.h"
#include "scripts/sky/GaugeDataView.h"
#include "scripts/sky/IpLocationWeatherLookup.h"
#include "scripts/sky/RemoteImages.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/SetupTools.h"
#include "scripts/sky/SmallSceneComponents.h"
#include "scripts/sky/TimeKeeper.h"
#include "scripts/sky/TouchTarget.h"
#include "scripts/sky/TransformUtilities.h"

namespace
{
// The settings' side columns (tab 0), on its panel's sides beside its
// picture, within a phone's 6.67 units across: the gauge on the left, the
// two remote pictures on the right (all above the sky view's buttons at
// the sides, which the sky view shows). Like the settings' picture
// they hang from the tab content as far below the screen as tab 0 moves it
// up, so they come into view with the settings alone.
constexpr float kSkySideColumnX = 2.5f;
constexpr float kSkySideZ = 0.8f;
constexpr float kSkyGaugeY = 0.6f;
constexpr float kSkyGaugeSize = 1.0f;
constexpr float kSkyGaugeNeedleLength = 0.45f;
constexpr float kSkyGaugeNeedleWidth = 0.1f;
constexpr float kSkyGaugeNeedleRestDegrees = 90.0f;
constexpr float kSkyGaugeValueY = -0.35f;
constexpr float kSkyGaugeModeY = -0.75f;
constexpr float kSkyGaugeTiltY = 1.2f;
constexpr float kSkyGaugeTiltSize = 0.3f;
// The value's back spans the value text and a quarter of it again each side
// (the extents are half the text's width).
constexpr float kSkyGaugeValueBackWidth = 3.0f;
constexpr float kSkyGaugeValueBackHeight = 0.4f;
constexpr float kSkyGaugeColour[4] = {0.1f, 0.2f, 0.45f, 0.95f};
constexpr float kSkyGaugeNeedleColour[4] = {1.0f, 0.85f, 0.3f, 1.0f};
constexpr float kSkyGaugeBackColour[4] = {0.3f, 0.12f, 0.4f, 1.0f};
constexpr float kSkyPictureSize = 0.9f;
constexpr float kSkyPictureY = 1.1f;
constexpr float kSkyBlendPictureY = 0.1f;
constexpr float kSkyPictureColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// Each picture stands on a dark frame a little larger than itself, so that
// what it blends in reads as on the sky, not on the settings' panel.
constexpr float kSkyPictureFrameSize = 1.0f;
constexpr float kSkyPictureFrameColour[4] = {0.02f, 0.03f, 0.08f, 1.0f};
// What the pictures, the weather lookup and the XML check ask the services
// for (paths under the service root).
constexpr const char* kSkyChartImagePath = "/sky/images/chart.png";
constexpr const char* kSkyTonightImagePath = "/sky/tonight.jpg";
constexpr const char* kSkyWeatherImageKey = "tonight";
constexpr const char* kSkyXmlCheckPath = "/sky/check.xml";
// The XML check is asked once, past the reveal, by an event of a clip on its
// object's animator; the clip runs a little past its event.
constexpr float kSkyXmlCheckSeconds = 5.0f;
constexpr float kSkyXmlCheckClipSeconds = 5.5f;
// The next event's countdown in the reminder banner draws its numbers and
// units in the palette's two brightest colours (the tag names the units').
constexpr int32_t kSkyNextEventPalette = 21;

GameObject& NativeObjectOf(OrvexEngine::Component& component)
{
    return *static_cast<GameObject*>(component.get_gameObject()->GetCachedPtr());
}

// The gauge: a dial whose needle turns in the screen's plane (the dial
// stands its local vertical towards the camera, the needle's bar lies back
// in the needle's horizontal plane), the tilt mark above it, the value (on
// a back as wide as its text) and the mode below; a drag over the dial is
// handed to the gauge.
void BuildGauge(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    GameObject& gaugeObject = scene.Object(
        "Gauge", context.tabContent, Vector3f(-kSkySideColumnX, kSkyGaugeY - kSkyTabContentAway, kSkySideZ));
    auto& gauge = scene.Script<app_scripts::GaugeDataView>(gaugeObject);
    SkyPanel(context, "Gauge Dial Back", gaugeObject, Vector3f(0, 0, 0.05f), kSkyGaugeSize, kSkyGaugeSize,
             kSkyGaugeColour);
    GameObject& dial = scene.Object("Gauge Dial", &gaugeObject, Vector3f(0, 0, -0.05f));
    GameObject& needle = scene.Object("Gauge Needle", &dial);
    GameObject& bar = scene.Object("Gauge Needle Bar", &needle, Vector3f(0, 0, kSkyGaugeNeedleLength * 0.5f));
    bar.GetTransform().SetLocalEulerAngles(Vector3f(-90.0f, 0, 0));
    SkyPanel(context, "Gauge Needle Mark", bar, Vector3f(0, 0, 0), kSkyGaugeNeedleWidth,
             kSkyGaugeNeedleLength, kSkyGaugeNeedleColour);
    gauge.needle = scene.TransformOf(needle);
    GameObject& tilt = scene.Object("Gauge Tilt", &gaugeObject, Vector3f(0, kSkyGaugeTiltY, -0.05f));
    SkyMark(context, "Gauge Tilt Mark", tilt, Vector3f(0, 0, 0), kSkyGaugeTiltSize, kSkyGaugeNeedleColour);
    gauge.tiltObject = scene.TransformOf(tilt);
    text_kit::TextKit3D& value =
        SkyLabel(scene, "Gauge Value", gaugeObject, Vector3f(0, kSkyGaugeValueY, -0.1f));
    text_kit::TextKit3D& mode =
        SkyLabel(scene, "Gauge Mode", gaugeObject, Vector3f(0, kSkyGaugeModeY, -0.1f));
    gauge.valueText = &value;
    gauge.modeText = &mode;
    // No width until the value's text gives it one.
    GameObject& back =
        SkyPanel(context, "Gauge Value Back", gaugeObject, Vector3f(0, kSkyGaugeValueY, -0.05f), 1.0f,
                 kSkyGaugeValueBackHeight, kSkyGaugeBackColour);
    back.GetTransform().SetLocalScale(Vector3f(0, 1, 1));
    auto& widthScaler = scene.Script<app_scripts::TextWidthScaler>(back);
    widthScaler.text = &value;
    widthScaler.widthFactor = kSkyGaugeValueBackWidth;
    scene.Script<app_scripts::EmptyMarker>(back);
    SkyTouchTarget(scene, gaugeObject, kSkyGaugeSize, kSkyGaugeSize).dragTurnsGauge = true;
}

// The two pictures of the right column: one takes the chart as its
// material's main texture at start, the other blends tonight's picture into
// its material a second after start.
void BuildRemotePictures(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    GameObject& chartObject =
        scene.Object("Remote Chart", context.tabContent,
                     Vector3f(kSkySideColumnX, kSkyPictureY - kSkyTabContentAway, kSkySideZ));
    // The texture goes on the picture's own renderer: the component sits on
    // the picture's object.
    GameObject& chartPicture =
        SkyTexturedPanel(context, "Remote Chart Picture", chartObject, *context.cardShader, kSkyPictureSize,
                         kSkyPictureSize, kSkyPictureColour);
    SkyPanel(context, "Remote Chart Frame", chartObject, Vector3f(0, 0, 0.05f), kSkyPictureFrameSize,
             kSkyPictureFrameSize, kSkyPictureFrameColour);
    scene.Script<app_scripts::RemoteTexture>(chartPicture).imageUrl =
        zembla::String::FromUtf8(kSkyChartImagePath);

    GameObject& blendObject =
        scene.Object("Remote Blend", context.tabContent,
                     Vector3f(kSkySideColumnX, kSkyBlendPictureY - kSkyTabContentAway, kSkySideZ));
    GameObject& blendPicture =
        SkyTexturedPanel(context, "Remote Blend Picture", blendObject, *context.imageShader, kSkyPictureSize,
                         kSkyPictureSize, kSkyPictureColour);
    SkyPanel(context, "Remote Blend Frame", blendObject, Vector3f(0, 0, 0.05f), kSkyPictureFrameSize,
             kSkyPictureFrameSize, kSkyPictureFrameColour);
    Material& material =
        *static_cast<MeshRenderer&>(*blendPicture.FindComponentDerivedFrom(MeshRenderer::kClassID))
             .GetMaterial(0);
    auto& blend = scene.Script<app_scripts::RemoteBlendTexture>(blendObject);
    blend.material = scene.Managed<OrvexEngine::Material>(material);
    blend.imageUrl = zembla::String::FromUtf8(kSkyTonightImagePath);
}

// The XML check, asked by an event of a clip that plays once on its object's
// animator (its entry state); the clip moves an empty child.
void BuildXmlCheck(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    GameObject& check = scene.Object("Xml Check");
    scene.Script<app_scripts::XmlCheck>(check);
    scene.Object("Xml Check Timer", &check);
    AddComponentsByName(check, "Animator", nullptr);
    auto& animator = static_cast<::Animator&>(*check.FindComponentDerivedFrom(::Animator::kClassID));
    AnimationClip& clip =
        MakeSlideXClip(context.owned, "Xml Check", "Xml Check Timer", 0.0f, 0.0f, kSkyXmlCheckClipSeconds);
    AnimationEvent event;
    event.time = kSkyXmlCheckSeconds;
    event.functionName = "CheckXml";
    event.data = kSkyXmlCheckPath;
    clip.m_Events.push_back(event);
    AnimatorController& states =
        MakeStatesController(context.owned, clip, "Xml Check", 1.0f, {{"XmlCheck", 1.0f}});
    animator.SetRuntimeAnimatorController(&states);
    context.writer.Add(states);
    context.writer.Add(clip);
}
} // namespace

void BuildSkyComponents(SkySceneContext& context)
{
    SkySceneBuilder& scene = context.scene;
    BuildGauge(context);
    BuildRemotePictures(context);
    BuildXmlCheck(context);
    // The weather of the device's network address, and tonight's picture.
    scene.Script<app_scripts::IpLocationWeatherLookup>(scene.Object("Weather Lookup")).imageKey =
        zembla::String::FromUtf8(kSkyWeatherImageKey);

    // The sky sphere names itself in the log; the day's blend follows the
    // dome's turn for the first seconds, then keeps it.
    scene.Script<app_scripts::NameLogger>(*context.sky);
    GameObject& dayBlend = scene.Object("Day Blend", context.sky);
    auto& blender = scene.Script<app_scripts::RotationBlender>(dayBlend);
    blender.leader = scene.TransformOf(*context.dayDome);
    blender.follower = scene.TransformOf(dayBlend);
    blender.slowBlend = false;
    // The image panel of the settings takes the message sequence's three
    // messages (its log line and its two idle handlers).
    GameObject& sequence = scene.Object("Message Sequence");
    scene.Script<app_scripts::MessageSequence>(sequence).target =
        scene.Managed<OrvexEngine::GameObject>(*context.remoteImage);
    scene.Script<app_scripts::SceneLoader>(sequence);
    auto& probe = scene.Script<app_scripts::TagProbe>(*context.hub);
    probe.probeCamera = scene.Managed<OrvexEngine::Camera>(*context.interfaceCamera);
    probe.mouseProbe = true;
    // The texts are laid out as written: no fix is pending.
    scene.Script<app_scripts::TextLayoutFixer>(*context.hub).fixPending = false;

    // The next event's countdown in its own colours.
    GameObject& countdown = NativeObjectOf(*context.controller->reminderCountdown1.Get());
    scene.Script<app_scripts::PaletteIndexTag>(countdown).paletteIndex = kSkyNextEventPalette;

    // The set-up tools over the interface (they act only in the editing tool).
    scene.Script<app_scripts::TextObjectNamer>(*context.interface);
    scene.Script<app_scripts::TextScanProbe>(*context.interface);
    scene.Script<app_scripts::FadeListCollector>(*context.interface);
}
