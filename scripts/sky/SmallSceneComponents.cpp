/*
 * Holds the behaviour of a few independent scene components and describes each one to the class
 * library. The components share no state with one another; ScreenLayoutHelper alone reaches
 * outside its own references, to the SceneController and TintColourHolder instances. Each
 * ZemblaDescribe lists a class's name, fields and methods, and the ZEMBLA_REGISTER after it enters
 * the class. A method that must run as an engine message is described twice, under its own name
 * and under the message's.
 */
#include "scripts/sky/SmallSceneComponents.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/corlib/NumberText.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Time.h"
#include "scripts/SpriteKit/BaseSprite.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/sky/SceneController.h"
#include "scripts/sky/SceneUtilities.h"
#include "scripts/sky/SkyConstants.h"

namespace app_scripts
{
using OrvexEngine::GameObject;
using OrvexEngine::Quaternion;
using OrvexEngine::Vector3;
using zembla::Ref;
using zembla::String;

namespace
{
// Multiplied by the application's time in seconds, this rate brings the blend factor to 1 after 20
// seconds, the slow one after 100.
constexpr float kBlendRate = 0.05f;
constexpr float kSlowBlendRate = 0.01f;
// FixTexts hands this to set_alignment, so it is an alignment value.
constexpr int32_t kFixedLayoutOption = 1;
constexpr float kBottomMarkerDepth = 8.5f;
constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
} // namespace

void SpawnTimingProbe::MeasureSpawn()
{
    const float start = OrvexEngine::Time::get_timeSinceLevelLoad();
    // The clone takes only the spawn point's position; its rotation is the identity, whatever way
    // the spawn point is turned. The prefab reference is a plain Object, hence the cast to
    // GameObject.
    const Ref<GameObject> clone = Ref<GameObject>::FromObject(OrvexEngine::Object::Instantiate(
        prefab.Get(), spawnPoint->get_position(), Quaternion::get_identity()));
    OrvexEngine::Object::Destroy(clone.Get());
    // The second time is read after the Destroy call, so the logged span covers the request to
    // destroy as well as the cloning.
    print(String::Concat(String::FromUtf16(kSpawnTimingMessage),
                         zembla::SingleToString(OrvexEngine::Time::get_timeSinceLevelLoad() - start)));
}

void RotationBlender::BlendStep()
{
    // Rewritten on each call, so a blendRate set from outside does not last; slowBlend is the
    // switch to use.
    blendRate = slowBlend ? kSlowBlendRate : kBlendRate;
    // The leader is the start of the blend and the follower the end, so a small factor means a
    // strong pull. At 5 seconds and 0.05 the factor is 0.25: the follower keeps a quarter of its
    // turn away from the leader.
    follower->set_rotation(Quaternion::Slerp(leader->get_rotation(), follower->get_rotation(),
                                             OrvexEngine::Time::get_time() * blendRate));
}

void TextLayoutFixer::FixTexts()
{
    // This runs as Update; the flag keeps the search of the whole scene from being made each
    // frame.
    if (!fixPending)
        return;
    // Cleared before the work, so an error partway through does not start the search again on the
    // next frame. Set the flag again for another pass.
    fixPending = false;
    // The search answers an array of the class asked for: the cast to game
    // objects is checked as the script's cast is.
    const auto found = Ref<zembla::Array<Ref<GameObject>>>::FromObject(reinterpret_cast<zembla::Object*>(
        OrvexEngine::Object::FindSceneObjectsOfType(OrvexEngine::TypeOf<GameObject>())));
    for (const Ref<GameObject>& object : *found)
    {
        text_kit::TextKitBase* text = object->GetComponent<text_kit::TextKitBase>();
        // Most game objects need not carry a kit text; those without one are passed over before
        // anything is logged or set.
        if (!OrvexEngine::Object::op_Implicit(text))
            continue;
        print(String::Concat(String::FromUtf16(kTextFixLogPrefix), object->get_name()));
        text->set_alignment(kFixedLayoutOption);
    }
}

// Hides by a zero scale and leaves the objects' active state alone. Nothing in this class puts the
// old scale back.
void ScreenLayoutHelper::CollapseParts()
{
    for (const Ref<OrvexEngine::Component>& part : {hiddenPartA, hiddenPartB, hiddenPartC})
        Ref<OrvexEngine::Transform>(part->get_transform())->set_localScale(Vector3(0.0f, 0.0f, 0.0f));
}

void ScreenLayoutHelper::PlaceAtBottomCentre()
{
    const Ref<OrvexEngine::Camera> camera = SceneController::instance->touchCamera;
    // Whole-number division: a width of 1125 gives 562, half a pixel left of the true centre.
    const int32_t halfWidth = camera->get_pixelWidth() / 2;
    const Vector3 screen(static_cast<float>(halfWidth), 0.0f, kBottomMarkerDepth);
    bottomMarker->set_position(camera->ScreenToWorldPoint(screen));
}

// Any mode but 1, zero and negative values included, takes the shared colour, and only then must
// TintColourHolder have an instance.
void ScreenLayoutHelper::SetTint(int32_t mode)
{
    if (mode == 1)
        tintSprite->set_TintColor(OrvexEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    else
        tintSprite->set_TintColor(TintColourHolder::instance->tintColour);
}

void IdleHandler::Ignore() {}

void ZemblaDescribe(zembla::ClassBuilder<SpawnTimingProbe>& c)
{
    c.Name("", "SpawnTimingProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, SpawnTimingProbe, spawnPoint, kPublic);
    ZEMBLA_FIELD(c, SpawnTimingProbe, prefab, kPublic);
    c.Method<&SpawnTimingProbe::MeasureSpawn>("MeasureSpawn", kVirtual);
    // The same function under the message name: without this entry the engine would have no Start
    // to call on the probe.
    c.Method<&SpawnTimingProbe::MeasureSpawn>("Start", kVirtual);
}
ZEMBLA_REGISTER(SpawnTimingProbe);

void ZemblaDescribe(zembla::ClassBuilder<RotationBlender>& c)
{
    c.Name("", "RotationBlender").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, RotationBlender, leader, kPublic);
    ZEMBLA_FIELD(c, RotationBlender, follower, kPublic);
    ZEMBLA_FIELD(c, RotationBlender, blendRate, kPublic);
    ZEMBLA_FIELD(c, RotationBlender, slowBlend, kPublic);
    c.Method<&RotationBlender::BlendStep>("BlendStep", kVirtual);
    c.Method<&RotationBlender::BlendStep>("Update", kVirtual);
}
ZEMBLA_REGISTER(RotationBlender);

void ZemblaDescribe(zembla::ClassBuilder<TextLayoutFixer>& c)
{
    c.Name("", "TextLayoutFixer").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, TextLayoutFixer, fixPending, kPublic);
    c.Method<&TextLayoutFixer::FixTexts>("FixTexts", kVirtual);
    // As Update this is polled, which is why setting fixPending is enough to ask for a pass.
    c.Method<&TextLayoutFixer::FixTexts>("Update", kVirtual);
}
ZEMBLA_REGISTER(TextLayoutFixer);

void ZemblaDescribe(zembla::ClassBuilder<ScreenLayoutHelper>& c)
{
    c.Name("", "ScreenLayoutHelper").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, ScreenLayoutHelper, tintSprite, kPublic);
    ZEMBLA_FIELD(c, ScreenLayoutHelper, hiddenPartA, kPublic);
    ZEMBLA_FIELD(c, ScreenLayoutHelper, hiddenPartB, kPublic);
    ZEMBLA_FIELD(c, ScreenLayoutHelper, hiddenPartC, kPublic);
    ZEMBLA_FIELD(c, ScreenLayoutHelper, bottomMarker, kPublic);
    // None of these methods has a second entry under a message name: they run when a scene event
    // or other code calls them.
    c.Method<&ScreenLayoutHelper::CollapseParts>("CollapseParts", kVirtual);
    c.Method<&ScreenLayoutHelper::PlaceAtBottomCentre>("PlaceAtBottomCentre", kVirtual);
    c.Method<&ScreenLayoutHelper::SetTint>("SetTint", kVirtual);
}
ZEMBLA_REGISTER(ScreenLayoutHelper);

void ZemblaDescribe(zembla::ClassBuilder<IdleHandler>& c)
{
    c.Name("", "IdleHandler").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    // The empty method is still described, so that an event can refer to it by name.
    c.Method<&IdleHandler::Ignore>("Ignore", kVirtual);
}
ZEMBLA_REGISTER(IdleHandler);

// With no fields or methods to list, the name and the registration are all that scene data needs
// to attach this type.
void ZemblaDescribe(zembla::ClassBuilder<EmptyMarker>& c)
{
    c.Name("", "EmptyMarker").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(EmptyMarker);

void ZemblaDescribe(zembla::ClassBuilder<PlaceholderComponentA>& c)
{
    c.Name("", "PlaceholderComponentA").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(PlaceholderComponentA);

void ZemblaDescribe(zembla::ClassBuilder<PlaceholderComponentB>& c)
{
    c.Name("", "PlaceholderComponentB").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(PlaceholderComponentB);
} // namespace app_scripts
