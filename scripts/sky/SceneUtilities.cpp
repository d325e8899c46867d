/*
 * Holds small scene components that share little state with each other. Three of them publish
 * themselves through a static instance in Awake, so other code can reach them only after that has
 * run. Others act once when started or called: loading a scene, sending messages or logging a
 * name. TagProbe instead runs a loop that casts a ray for each new touch and, if asked, for the
 * mouse. The ZemblaDescribe functions at the end list each class's fields and methods for the
 * runtime.
 */
#include "scripts/sky/SceneUtilities.h"

#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Input.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/TextKit/TextKitBase.h"
#include "scripts/sky/SkyConstants.h"

namespace app_scripts
{
using OrvexEngine::Input;
using zembla::String;

namespace
{
constexpr int32_t kMainSceneBuildIndex = 1;
constexpr float kSequencePauseSeconds = 2.0f;
constexpr float kProbeDistance = 10000.0f;
constexpr uint32_t kVirtual = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
constexpr uint32_t kField = zembla::kFieldAttrPublic;

// The tag comparison of a hit; a cast that hit nothing compares nothing.
void CompareHitTag(const OrvexEngine::RaycastHit& hit)
{
    zembla::Ref<OrvexEngine::Component> collider = hit.get_collider();
    collider->get_gameObject()->get_tag()->Equals(String::FromUtf16(kProbeTag));
}
} // namespace

// The label arrives as a general component and is cast to the text kit's base class, so callers
// have to pass a component of that kind.
void SetComponentText(const zembla::Ref<OrvexEngine::Component>& label,
                      const zembla::Ref<zembla::String>& text)
{
    zembla::Ref<text_kit::TextKitBase>::FromObject(label.AsObject())->set_text(text);
}

// These stay empty until the matching Awake runs, so code that reads them earlier must expect a
// null reference.
zembla::Ref<UiTextRefs> UiTextRefs::instance;
zembla::Ref<TintColourHolder> TintColourHolder::instance;
zembla::Ref<SnapshotCaption> SnapshotCaption::instance;

// Assigns without checking for an earlier instance: if two such components wake, the later one
// replaces the first. The two Awake methods below work the same way.
void UiTextRefs::Awake()
{
    instance = this;
}

void TintColourHolder::Awake()
{
    instance = this;
}

void SnapshotCaption::Awake()
{
    instance = this;
}

void SnapshotCaption::SendCaptionMessage()
{
    // The message goes to the components on this same object. RequireReceiver makes the engine
    // report an error if none of them handles it.
    get_gameObject()->SendMessage(String::FromUtf16(kCaptionMessage).Get(), nullptr,
                                  OrvexEngine::SendMessageOptions::RequireReceiver);
}

// The old load by build index, which the engine keeps for such scripts.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void SceneLoader::LoadMainScene()
{
    // Build indices count from 0, so 1 is the second scene in the build's list.
    OrvexEngine::Application::LoadLevel(kMainSceneBuildIndex);
}
#pragma GCC diagnostic pop

// Sends the first message at once, waits two seconds, then sends the other two one after the other
// without a pause between them.
zembla::Ref<zembla::IEnumerator> MessageSequence::Start()
{
    zembla::Ref<OrvexEngine::GameObject> receiver = target;
    receiver->SendMessage(String::FromUtf16(kSequenceMessageA).Get(),
                          String::FromUtf16(kTouchWebPageUrl).Get(),
                          OrvexEngine::SendMessageOptions::RequireReceiver);
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(kSequencePauseSeconds);
    // Read again after the pause, so a target that was changed during the two seconds receives the
    // remaining messages.
    receiver = target;
    receiver->SendMessage(String::FromUtf16(kSequenceMessageB).Get(), String::FromUtf8("").Get(),
                          OrvexEngine::SendMessageOptions::RequireReceiver);
    receiver->SendMessage(String::FromUtf16(kSequenceMessageC).Get(), String::FromUtf8("").Get(),
                          OrvexEngine::SendMessageOptions::RequireReceiver);
}

void NameLogger::Start()
{
    print(String::Concat(String::FromUtf16(kNameLogPrefix), get_gameObject()->get_name()));
}

void TagProbe::Ctor()
{
    running = true;
}

void TagProbe::Start()
{
    StartCoroutine(TouchProbe());
}

// Runs once per frame until running is cleared; the loop notices that when it next resumes.
// Setting the flag here lets the probe be started again after it has been stopped.
zembla::Ref<zembla::IEnumerator> TagProbe::TouchProbe()
{
    running = true;
    while (running)
    {
        touchCount = Input::get_touchCount();
        // MouseProbe contains no wait, so each start is a single check for this frame and the
        // started coroutines do not pile up.
        if (mouseProbe)
            StartCoroutine(MouseProbe());
        zembla::Ref<zembla::Array<OrvexEngine::Touch>> touches = Input::get_touches();
        for (OrvexEngine::Touch& touch : *touches)
        {
            // Only the first frame of a touch is probed, so a finger that rests or moves casts no
            // further rays.
            if (touch.get_phase() != OrvexEngine::TouchPhase::Began)
                continue;
            const OrvexEngine::Vector2 position = touch.get_position();
            const OrvexEngine::Ray ray =
                probeCamera->ScreenPointToRay(OrvexEngine::Vector3(position.x, position.y, 0.0f));
            if (OrvexEngine::Physics::Raycast(ray, lastHit, kProbeDistance))
                CompareHitTag(lastHit);
        }
        co_yield nullptr;
    }
}

// Does its work in the editor only; elsewhere it returns before casting a ray. It writes the same
// lastHit as TouchProbe, so that field holds whichever cast came last.
zembla::Ref<zembla::IEnumerator> TagProbe::MouseProbe()
{
    if (!OrvexEngine::Application::get_isEditor())
        co_return;
    const OrvexEngine::Ray ray = probeCamera->ScreenPointToRay(Input::get_mousePosition());
    if (!OrvexEngine::Physics::Raycast(ray, lastHit, kProbeDistance))
        co_return;
    zembla::Ref<OrvexEngine::Component> collider = lastHit.get_collider();
    if (collider->get_gameObject()->get_tag()->Equals(String::FromUtf16(kProbeTag)))
        Input::GetMouseButtonDown(0);
}

// The names given as strings are separate from the C++ identifiers, so renaming a class or method
// means changing both. The static instance is passed by address, which lets the runtime work on
// the same reference that Awake sets.
void ZemblaDescribe(zembla::ClassBuilder<UiTextRefs>& c)
{
    c.Name("", "UiTextRefs").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &UiTextRefs::instance, kField);
    ZEMBLA_FIELD(c, UiTextRefs, placeText, kField);
    ZEMBLA_FIELD(c, UiTextRefs, regionText, kField);
    ZEMBLA_FIELD(c, UiTextRefs, latitudeText, kField);
    ZEMBLA_FIELD(c, UiTextRefs, longitudeText, kField);
    ZEMBLA_FIELD(c, UiTextRefs, locationStatusText, kField);
    ZEMBLA_FIELD(c, UiTextRefs, zoneOffsetText, kField);
    ZEMBLA_FIELD(c, UiTextRefs, webInfoStatusText, kField);
    ZEMBLA_FIELD(c, UiTextRefs, pathDataStatusText, kField);
    c.Method<&UiTextRefs::Awake>("Awake", kVirtual);
}
ZEMBLA_REGISTER(UiTextRefs);

void ZemblaDescribe(zembla::ClassBuilder<TintColourHolder>& c)
{
    c.Name("", "TintColourHolder").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &TintColourHolder::instance, kField);
    ZEMBLA_FIELD(c, TintColourHolder, tintColour, kField);
    c.Method<&TintColourHolder::Awake>("Awake", kVirtual);
}
ZEMBLA_REGISTER(TintColourHolder);

void ZemblaDescribe(zembla::ClassBuilder<SnapshotCaption>& c)
{
    c.Name("", "SnapshotCaption").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.StaticField("instance", &SnapshotCaption::instance, kField);
    ZEMBLA_FIELD(c, SnapshotCaption, captionText, kField);
    c.Method<&SnapshotCaption::Awake>("Awake", kVirtual);
    c.Method<&SnapshotCaption::SendCaptionMessage>("SendCaptionMessage", kVirtual);
}
ZEMBLA_REGISTER(SnapshotCaption);

void ZemblaDescribe(zembla::ClassBuilder<SceneLoader>& c)
{
    c.Name("", "SceneLoader").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&SceneLoader::LoadMainScene>("LoadMainScene", kVirtual);
}
ZEMBLA_REGISTER(SceneLoader);

void ZemblaDescribe(zembla::ClassBuilder<MessageSequence>& c)
{
    c.Name("", "MessageSequence").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, MessageSequence, target, kField);
    c.Method<&MessageSequence::Start>("Start", kVirtual);
}
ZEMBLA_REGISTER(MessageSequence);

void ZemblaDescribe(zembla::ClassBuilder<NameLogger>& c)
{
    c.Name("", "NameLogger").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Method<&NameLogger::Start>("Start", kVirtual);
}
ZEMBLA_REGISTER(NameLogger);

// The probe's state is described along with its settings: running, lastHit and touchCount are
// written by the loops, while probeCamera and mouseProbe are only read by them.
void ZemblaDescribe(zembla::ClassBuilder<TagProbe>& c)
{
    c.Name("", "TagProbe").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, TagProbe, running, kField);
    ZEMBLA_FIELD(c, TagProbe, probeCamera, kField);
    ZEMBLA_FIELD(c, TagProbe, lastHit, kField);
    ZEMBLA_FIELD(c, TagProbe, touchCount, kField);
    ZEMBLA_FIELD(c, TagProbe, mouseProbe, kField);
    c.Method<&TagProbe::Start>("Start", kVirtual);
    c.Method<&TagProbe::TouchProbe>("TouchProbe", kVirtual);
    c.Method<&TagProbe::MouseProbe>("MouseProbe", kVirtual);
}
ZEMBLA_REGISTER(TagProbe);

// Registers the type by name alone, with no fields or methods.
void ZemblaDescribe(zembla::ClassBuilder<EmptyComponent>& c)
{
    c.Name("", "EmptyComponent").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}
ZEMBLA_REGISTER(EmptyComponent);
} // namespace app_scripts
