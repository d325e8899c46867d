/*
 * Keeps the lines that are redrawn each frame and holds the LineObject calls that feed them in.
 * DrawEveryFrame passes a line through GetManager to StartManaging, and Update then draws it until
 * StopManaging, a delayed removal or a reset takes it out. The two static lists and their count
 * are shared state: an index means the same line in both lists, and the count matches their
 * length. Awake creates the lists, so StartManaging must not run before it. The enabled flag
 * follows the work: the first line turns it on, DisableIfIdle turns it off.
 */
#include "scripts/Lines/LineManager.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/YieldInstructions.h"
#include "scripts/Lines/LineConstants.h"
#include "scripts/Lines/LineRegistry.h"
#include "scripts/Lines/LineText.h"

namespace line_kit
{
using OrvexEngine::Object;
using OrvexEngine::Transform;
using OrvexEngine::Vector3;
using zembla::List;
using zembla::Ref;

Ref<List<Ref<LineObject>>> LineManager::managedLines;
Ref<List<Ref<Transform>>> LineManager::managedTransforms;
int32_t LineManager::managedLineCount = 0;

void LineManager::Awake()
{
    ResetLists();
    Object::DontDestroyOnLoad(get_gameObject());
}

void LineManager::OnLevelWasLoaded()
{
    ResetLists();
}

void LineManager::OnApplicationQuit()
{
    // From here on DisableIfIdle returns early, so lines removed during shutdown no longer switch
    // the component.
    quitting = true;
}

void LineManager::ResetLists()
{
    // Fresh lists forget the lines without destroying them. A removal still waiting in
    // RemoveAfterDelay then finds no entry in StopManaging and goes on to DestroyLine.
    managedLines = zembla::New<List<Ref<LineObject>>>();
    managedTransforms = zembla::New<List<Ref<Transform>>>();
    managedLineCount = 0;
    set_enabled(false);
}

void LineManager::StartManaging(Ref<LineObject> line, Ref<Transform> transform, float seconds)
{
    // Comes before the duplicate check, so a second call for a line already listed still schedules
    // its removal.
    if (seconds > 0.0f)
        StartCoroutine(RemoveAfterDelay(line, seconds));
    for (int32_t i = 0; i < managedLineCount; ++i)
    {
        if (managedLines->get_Item(i).Get() == line.Get())
            return;
    }
    managedLines->Add(line);
    managedTransforms->Add(transform);
    if (managedLineCount++ == 0)
        set_enabled(true);
}

// The line is held by value, so the final DestroyLine clears the coroutine's own handle and leaves
// the caller's set.
Ref<zembla::IEnumerator> LineManager::RemoveAfterDelay(Ref<LineObject> line, float seconds)
{
    co_yield zembla::New<OrvexEngine::WaitForSeconds>(seconds);
    StopManaging(line);
    LineObject::DestroyLine(line);
}

void LineManager::DestroyLineAfter(Ref<LineObject> line, float seconds)
{
    StartCoroutine(RemoveAfterDelay(line, seconds));
}

void LineManager::StopManaging(Ref<LineObject> line)
{
    for (int32_t i = 0; i < managedLineCount; ++i)
    {
        if (managedLines->get_Item(i).Get() == line.Get())
        {
            // One removal is enough, because StartManaging refuses a line that is already listed.
            StopManagingAt(i);
            return;
        }
    }
}

void LineManager::StopManagingAt(int32_t index)
{
    // Both lists lose the same index to stay paired: removing 1 from a, b, c leaves c at 1 in
    // each.
    managedLines->RemoveAt(index);
    managedTransforms->RemoveAt(index);
    --managedLineCount;
    DisableIfIdle();
}

void LineManager::DisableIfIdle()
{
    // Update also draws static and anchored lines, so an empty managed list alone must not stop
    // it.
    if (quitting || managedLineCount != 0 || LineRegistry::staticLineCount != 0 ||
        LineRegistry::anchoredLineCount != 0)
        return;
    set_enabled(false);
}

void LineManager::EnableIfNeeded()
{
    // Tests for exactly one, the count just after a first such line; other counts leave the
    // enabled state alone.
    if (LineRegistry::staticLineCount == 1 || LineRegistry::anchoredLineCount == 1)
        set_enabled(true);
}

void LineManager::StartBrightnessChecks()
{
    // The method is looked up by name, so ZemblaDescribe has to register CheckDistance under this
    // same constant.
    InvokeRepeating(LineText(kBrightnessCheckMethod), 0.01f, LineRegistry::distanceCheckInterval);
}

void LineManager::CheckDistance()
{
    LineRegistry::UpdateAllBrightness();
}

void LineManager::Update()
{
    Transform* camera = LineObject::camera3DTransform.Get();
    if (!Object::op_Implicit(camera))
        return;
    for (int32_t i = 0; i < managedLineCount;)
    {
        Ref<LineObject> line = managedLines->get_Item(i);
        if (line->GetLineGameObject().IsNull())
        {
            // The error just reported has stopped all drawing: the entry goes
            // and the walk ends for this frame.
            StopManagingAt(i);
            return;
        }
        line->DrawInWorldSpace();
        ++i;
    }
    const Vector3 position = camera->get_position();
    const Vector3 angles = camera->get_eulerAngles();
    if (Vector3::op_Inequality(position, LineObject::lastCameraPosition) ||
        Vector3::op_Inequality(angles, LineObject::lastCameraAngles))
        LineRegistry::RedrawStaticLines();
    // Stored only after the comparison; stored earlier, the camera would never seem to have moved.
    LineObject::lastCameraPosition = position;
    LineObject::lastCameraAngles = angles;
    LineRegistry::RedrawAnchoredLines();
}

// ---- LineObject's side of the manager ----

LineManager* LineObject::GetManager()
{
    if (!managerCreated)
    {
        managerCreated = true;
        Ref<OrvexEngine::GameObject> object =
            OrvexEngine::GameObject::New(LineText(kManagerObjectName).Get());
        LineManager* created = object->AddComponent<LineManager>();
        manager = created;
        created->set_enabled(false);
        OrvexEngine::Object::DontDestroyOnLoad(object.Get());
    }
    return manager.Get();
}

void LineObject::StartDistanceChecks()
{
    GetManager()->StartBrightnessChecks();
}

void LineObject::EnableManagerIfNeeded()
{
    GetManager()->EnableIfNeeded();
}

void LineObject::DisableManagerIfIdle()
{
    GetManager()->DisableIfIdle();
}

void LineObject::DrawEveryFrame(float time)
{
    if (thinLines)
        OrvexEngine::Debug::LogWarning(LineText(kWarnThinEveryFrame));
    // A negative time becomes 0, which StartManaging takes as no limit: -2 draws until stopped, 2
    // destroys the line after two seconds.
    GetManager()->StartManaging(this, anchorTransform, time < 0.0f ? 0.0f : time);
    autoDrawing = true;
    DrawInWorldSpace();
}

void LineObject::StopDrawingEveryFrame()
{
    GetManager()->StopManaging(this);
    autoDrawing = false;
}

void LineObject::DestroyLine(Ref<LineObject>& line)
{
    if (line.IsNull())
        return;
    OrvexEngine::Object::Destroy(line->mesh.Get());
    OrvexEngine::Object::Destroy(line->meshFilter.Get());
    OrvexEngine::Object::Destroy(line->lineGameObject.Get());
    // Needs the handle, so it precedes the clearing below. Coming from RemoveAfterDelay, the entry
    // is already gone and the second search finds nothing.
    if (line->autoDrawing)
        line->StopDrawingEveryFrame();
    line = nullptr;
}

void ZemblaDescribe(zembla::ClassBuilder<LineManager>& c)
{
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "LineManager").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Linnavar/LineManager");
    ZEMBLA_FIELD(c, LineManager, quitting, zembla::kFieldAttrPublic);
    c.StaticField("managedLines", &LineManager::managedLines, zembla::kFieldAttrPublic);
    c.StaticField("managedTransforms", &LineManager::managedTransforms, zembla::kFieldAttrPublic);
    c.StaticField("managedLineCount", &LineManager::managedLineCount, zembla::kFieldAttrPublic);
    c.Method<&LineManager::Awake>("Awake", kMessage);
    c.Method<&LineManager::OnLevelWasLoaded>("OnLevelWasLoaded", kMessage);
    c.Method<&LineManager::Update>("Update", kMessage);
    c.Method<&LineManager::CheckDistance>(kBrightnessCheckMethod, kMessage);
    c.Method<&LineManager::OnApplicationQuit>("OnApplicationQuit", kMessage);
}
ZEMBLA_REGISTER(LineManager);
} // namespace line_kit
