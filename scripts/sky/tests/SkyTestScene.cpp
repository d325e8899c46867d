/*
 * Builds and tears down what the sky tests share: static component instances, animation curves,
 * the camera rig scene and canvas texts. Scenes are made from objects of the ScriptWorld passed
 * in, while the curves are also kept in a file-wide list that outlives that world. A test's
 * teardown therefore runs in three steps: ForgetInstances while the world still exists, then the
 * world's destruction, then FinalizeCurves. A new component class that publishes a static instance
 * needs its own entry in ForgetInstances.
 */
#include "scripts/sky/tests/SkyTestScene.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Canvas.h"
#include "managed/OrvexEngine/CanvasRenderer.h"

#include "scripts/sky/ColourHelper.h"
#include "scripts/sky/EntryListPresenter.h"
#include "scripts/sky/NotificationScheduler.h"
#include "scripts/sky/TimeKeeper.h"
#include "scripts/sky/OnlineLocationService.h"
#include "scripts/sky/OrientationCameraControl.h"
#include "scripts/sky/PathLineView.h"
#include "scripts/sky/SettingsScreen.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/SwipeTracker.h"
#include "scripts/sky/LoadingController.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/sky/ScreenshotSaver.h"
#include "scripts/sky/SkyAngleMath.h"
#include "scripts/sky/AudioPlayer.h"
#include "scripts/sky/PageCarousel.h"

namespace sky_test
{
using OrvexEngine::AnimationCurve;
using OrvexEngine::GameObject;
using OrvexEngine::Keyframe;

// These statics belong to the process, not to a world, so one left set would carry a component of
// a finished test into the next. The call has to come before the world is destroyed, because the
// queue's object below is destroyed through the engine.
void ForgetInstances()
{
    app_scripts::CameraRig::instance = nullptr;
    app_scripts::SceneController::instance = nullptr;
    app_scripts::PathLineView::instance = nullptr;
    app_scripts::OnlineLocationService::instance = nullptr;
    app_scripts::SettingsScreen::instance = nullptr;
    app_scripts::OrientationCameraControl::instance = nullptr;
    app_scripts::SkyAngleMath::instance = nullptr;
    app_scripts::ColourHelper::instance = nullptr;
    app_scripts::UiTextRefs::instance = nullptr;
    app_scripts::TintColourHolder::instance = nullptr;
    app_scripts::SnapshotCaption::instance = nullptr;
    app_scripts::ScreenshotSaver::instance = nullptr;
    app_scripts::TimeKeeper::instance = nullptr;
    app_scripts::EntryListPresenter::instance = nullptr;
    app_scripts::NotificationScheduler::instance = nullptr;
    app_scripts::SwipeTracker::instance = nullptr;
    app_scripts::LoadingController::instance = nullptr;
    app_scripts::AudioPlayer::instance = nullptr;
    app_scripts::PageCarousel::instance = nullptr;
    // The text meshes' queue keeps its object across scene loads; it goes too.
    if (OrvexEngine::Object::op_Implicit(sprite_kit::zorpTextUpdateQueue::instance.Get()))
        OrvexEngine::Object::DestroyImmediate(sprite_kit::zorpTextUpdateQueue::instance->get_gameObject());
    // Outside the condition, so that a reference whose object is already gone is dropped too.
    sprite_kit::zorpTextUpdateQueue::instance = nullptr;
}

namespace
{
// The curves made so far, in a managed array so that the collector sees them.
zembla::Ref<zembla::Array<zembla::Ref<AnimationCurve>>> s_Curves;
// Slots in use. The array's length is its capacity, and the slots from this count on are still
// null.
int32_t s_CurveCount = 0;
} // namespace

zembla::Ref<AnimationCurve> NewLinearCurve()
{
    // Both keys have tangents of 1, the slope of the line itself, so the curve between them stays
    // straight instead of easing in and out.
    zembla::Ref<zembla::Array<Keyframe>> keys = zembla::Array<Keyframe>::New(2);
    (*keys)[0] = Keyframe(0.0f, 0.0f, 1.0f, 1.0f);
    (*keys)[1] = Keyframe(1.0f, 1.0f, 1.0f, 1.0f);
    zembla::Ref<AnimationCurve> curve = zembla::New<AnimationCurve>(keys);
    // The null test comes first because there is no array before the first curve. Capacity then
    // grows in steps of 128: five rig scenes of 24 curves use 120 slots, and the sixth scene's
    // ninth curve moves the list to 256.
    if (s_Curves.IsNull() || s_CurveCount == s_Curves->Length())
    {
        zembla::Ref<zembla::Array<zembla::Ref<AnimationCurve>>> grown =
            zembla::Array<zembla::Ref<AnimationCurve>>::New(s_CurveCount + 128);
        for (int32_t i = 0; i < s_CurveCount; ++i)
            (*grown)[i] = (*s_Curves)[i];
        s_Curves = grown;
    }
    (*s_Curves)[s_CurveCount++] = curve;
    return curve;
}

// Runs the finalizers by hand instead of waiting for a collection. Curves handed out earlier must
// not be evaluated afterwards. With the list and the count reset, a second call does nothing and
// the next test starts from an empty list.
void FinalizeCurves()
{
    for (int32_t i = 0; i < s_CurveCount; ++i)
        (*s_Curves)[i]->Finalize();
    s_Curves = nullptr;
    s_CurveCount = 0;
}

// The names passed to NewObject are labels; the rig finds its pivots through the transforms
// assigned below, so a pivot added to the chain must be wired to its field as well.
RigScene BuildRigScene(script_world::ScriptWorld& world)
{
    RigScene scene;
    scene.root = world.NewObject("Rig");
    GameObject* yaw = world.NewObject("Yaw", scene.root);
    GameObject* frame = world.NewObject("Frame", yaw);
    GameObject* tilt = world.NewObject("Tilt", frame);
    GameObject* spin = world.NewObject("Spin", tilt);
    GameObject* look = world.NewObject("Look", spin);
    GameObject* zoom = world.NewObject("Zoom", look);
    GameObject* aimProxy = world.NewObject("AimProxy", scene.root);
    GameObject* aimHelper = world.NewObject("AimHelper", scene.root);
    scene.tweened = world.NewObject("Tweened", scene.root);

    GameObject* controllerObject = world.NewObject("SceneController");
    scene.controller = AddController(world, controllerObject);
    scene.controller->curves = zembla::Array<zembla::Ref<AnimationCurve>>::New(24);
    // The loop variable is a reference so that the assignment fills the array's own slot; a new
    // array holds null references.
    for (zembla::Ref<AnimationCurve>& curve : *scene.controller->curves)
        curve = NewLinearCurve();
    scene.controller->overlayFader = world.AddScript<app_scripts::FadeTweenEffect>(controllerObject);

    app_scripts::CameraRig* rig = world.AddScript<app_scripts::CameraRig>(scene.root);
    // An empty component takes the camera's place on the innermost pivot, so this scene has no
    // real camera to project with.
    rig->viewCamera = world.AddScript<app_scripts::EmptyComponent>(zoom);
    rig->tweenedObject = scene.tweened->get_transform();
    rig->lookPivot = look->get_transform();
    rig->framePivot = frame->get_transform();
    rig->yawPivot = yaw->get_transform();
    rig->aimProxy = aimProxy->get_transform();
    rig->zoomPivot = zoom->get_transform();
    rig->spinPivot = spin->get_transform();
    rig->tiltPivot = tilt->get_transform();
    rig->aimHelper = aimHelper->get_transform();
    // The look channel gets half the smooth time of the other four, 0.15 against 0.3 seconds, so a
    // mix-up between the two shows up in timing tests.
    rig->lookSmoothTime = kLookSmoothTime;
    rig->tiltSmoothTime = kOtherSmoothTime;
    rig->framePitchSmoothTime = kOtherSmoothTime;
    rig->frameYawSmoothTime = kOtherSmoothTime;
    rig->zoomSmoothTime = kOtherSmoothTime;
    scene.rig = rig;
    return scene;
}

// Makes a new canvas per text. The text's object is the child, so destroying it alone leaves its
// canvas in the scene until the world goes.
RowText* NewKitText(script_world::ScriptWorld& world, const char* name)
{
    OrvexEngine::GameObject* canvas = world.NewObject("Canvas");
    canvas->AddComponent<OrvexEngine::RectTransform>();
    canvas->AddComponent<OrvexEngine::Canvas>();
    OrvexEngine::GameObject* text = world.NewObject(name, canvas);
    text->AddComponent<OrvexEngine::RectTransform>();
    text->AddComponent<OrvexEngine::CanvasRenderer>();
    return world.AddScript<RowText>(text);
}

// Describes the class to the managed runtime, with no namespace and in the scripts' image. Binding
// the constructor lets an instance made through the runtime run RowText::Ctor, and with it the
// base class's set-up.
void ZemblaDescribe(zembla::ClassBuilder<RowText>& c)
{
    c.Name("", "SkyTestRowText").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&RowText::Ctor>(".ctor", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(RowText);
} // namespace sky_test
