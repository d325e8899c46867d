/*
 * Connects the engine's messages on a game object to LineRegistry, so that a line is shown, hidden
 * and removed along with the object carrying the control. Setup registers the line together with
 * entryIndex, whose value later picks the entry to draw or unregister; the message handlers rely
 * on entryIndex and controlledLine, so Setup has to come first. Registering, drawing and
 * unregistering must stay within one family of registry calls, anchored or static. The
 * ZemblaDescribe functions at the end give the runtime the classes and their message handlers by
 * name.
 */
#include "scripts/Lines/VisibilityControls.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/Iterator.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/Lines/LineConstants.h"
#include "scripts/Lines/LineText.h"

namespace line_kit
{
using OrvexEngine::Bounds;
using OrvexEngine::Matrix4x4;
using OrvexEngine::Mesh;
using OrvexEngine::MeshFilter;
using OrvexEngine::MeshRenderer;
using OrvexEngine::Vector3;
using zembla::Array;
using zembla::Ref;

// ---- what the controls share ----

void LineControl::ShowAndDraw(void (*draw)(int32_t index))
{
    // Visibility comes first because a draw such as DrawInWorldSpace returns at once while the
    // line is not visible.
    controlledLine->SetVisible(true);
    draw(entryIndex->value);
}

void LineControl::Hide()
{
    controlledLine->SetVisible(false);
}

void LineControl::RemoveOnce(void (*unregister)(int32_t index))
{
    if (destroyed)
        return;
    // Set before the calls below, so that a repeated or nested call finds it and returns.
    destroyed = true;
    unregister(entryIndex->value);
    LineObject::DestroyLine(controlledLine);
}

// ---- VisibilityControl ----

void VisibilityControl::Setup(Ref<LineObject> line, bool makeBounds)
{
    if (makeBounds)
        LineRegistry::AttachBoundsRenderer(get_gameObject(), line);
    LineRegistry::RegisterAnchoredLine(get_transform(), line, entryIndex);
    controlledLine = line;
}

void VisibilityControl::OnBecameVisible()
{
    ShowAndDraw(&LineRegistry::DrawAnchoredLine);
}

void VisibilityControl::OnBecameInvisible()
{
    Hide();
}

void VisibilityControl::OnDestroy()
{
    RemoveOnce(&LineRegistry::UnregisterAnchoredLine);
}

// ---- VisibilityControlAlways ----

void VisibilityControlAlways::Setup(Ref<LineObject> line)
{
    LineRegistry::RegisterAnchoredLine(get_transform(), line, entryIndex);
    controlledLine = line;
}

void VisibilityControlAlways::OnDestroy()
{
    RemoveOnce(&LineRegistry::UnregisterAnchoredLine);
}

// ---- VisibilityControlStatic ----

void VisibilityControlStatic::Setup(Ref<LineObject> line, bool makeBounds)
{
    // The box is made while the points are still in the object's own space. The renderer applies
    // the object's transform itself, so a box made from the moved points would be transformed
    // twice.
    if (makeBounds)
        LineRegistry::AttachBoundsRenderer(get_gameObject(), line);
    if (line.IsNull() || line->points3D.IsNull())
        zembla::RaiseNullReferenceException();
    const Matrix4x4 toWorld = get_transform()->get_localToWorldMatrix();
    Array<Vector3>& points = *line->points3D;
    // A new array leaves the caller's points untouched. With the object at (10,0,0), unrotated and
    // unscaled, (1,2,3) becomes (11,2,3). A second Setup on the same line would apply the
    // transform again.
    Ref<Array<Vector3>> moved = Array<Vector3>::New(points.Length());
    for (int32_t i = 0; i < points.Length(); ++i)
        (*moved)[i] = toWorld.MultiplyPoint3x4(points[i]);
    line->points3D = moved;
    controlledLine = line;
    LineRegistry::RegisterStaticLine(line, entryIndex);
    // Started last because the coroutine reads entryIndex and draws the moved points.
    StartCoroutine(CheckFirstFrame());
}

// Covers an object that starts out of view: OnBecameInvisible reports a change from visible, so it
// cannot be counted on here. The wait gives the renderer a frame to be culled before isVisible is
// read.
Ref<zembla::IEnumerator> VisibilityControlStatic::CheckFirstFrame()
{
    LineRegistry::DrawStaticLine(entryIndex->value);
    co_yield nullptr;
    OrvexEngine::Renderer* renderer = get_gameObject()->GetComponent<OrvexEngine::Renderer>();
    if (renderer == nullptr)
        zembla::RaiseNullReferenceException();
    if (!renderer->get_isVisible())
        controlledLine->SetVisible(false);
}

void VisibilityControlStatic::OnBecameVisible()
{
    ShowAndDraw(&LineRegistry::DrawStaticLine);
}

void VisibilityControlStatic::OnBecameInvisible()
{
    Hide();
}

void VisibilityControlStatic::OnDestroy()
{
    RemoveOnce(&LineRegistry::UnregisterStaticLine);
}

// ---- bounds renderers ----

void LineRegistry::AttachBoundsRenderer(Ref<OrvexEngine::GameObject> gameObject, LineRef line)
{
    MeshFilter* filter = gameObject->GetComponent<MeshFilter>();
    if (filter == nullptr)
        filter = gameObject->AddComponent<MeshFilter>();
    MeshRenderer* renderer = gameObject->GetComponent<MeshRenderer>();
    if (renderer == nullptr)
        renderer = gameObject->AddComponent<MeshRenderer>();
    // A renderer that was already there may be disabled, and a disabled one gets no visibility
    // messages.
    renderer->set_enabled(true);
    if (boundsMeshes.IsNull())
        boundsMeshes = zembla::New<zembla::Dictionary<Ref<zembla::String>, Ref<Mesh>>>();
    Ref<OrvexEngine::GameObject> lineObject = line->GetLineGameObject();
    if (lineObject.IsNull())
        return;
    // Bounds meshes are cached by the line object's name: the first line with a name decides the
    // box, and later ones with that name reuse it.
    Ref<zembla::String> key = lineObject->get_name();
    Ref<Mesh> mesh;
    if (!boundsMeshes->TryGetValue(key, &mesh))
    {
        mesh = MakeBoundsMesh(GetLineBounds(line));
        mesh->set_name(zembla::String::Concat(key, LineText(kBoundsMeshSuffix)).Get());
        boundsMeshes->Add(key, mesh);
    }
    filter->set_mesh(mesh);
}

// Builds the eight corners as centre plus or minus extents, which are half sizes: centre (5,0,0)
// and extents (1,2,3) give (4,2,3) first and (6,-2,-3) last. No triangles are set, so the renderer
// has nothing to draw.
Ref<Mesh> LineRegistry::MakeBoundsMesh(Bounds bounds)
{
    const Vector3 c = bounds.get_center();
    const Vector3 e = bounds.get_extents();
    static constexpr float kSigns[8][3] = {{-1, 1, 1},  {1, 1, 1},  {-1, 1, -1},  {1, 1, -1},
                                           {-1, -1, 1}, {1, -1, 1}, {-1, -1, -1}, {1, -1, -1}};
    Ref<Array<Vector3>> corners = Array<Vector3>::New(8);
    for (int32_t i = 0; i < 8; ++i)
        (*corners)[i] = Vector3(c.x + kSigns[i][0] * e.x, c.y + kSigns[i][1] * e.y, c.z + kSigns[i][2] * e.z);
    Ref<Mesh> mesh = zembla::New<Mesh>();
    mesh->set_vertices(corners);
    return mesh;
}

namespace
{
constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<LineControl>& c)
{
    c.Name("", "LineControl").Image("AppScripts").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract);
    ZEMBLA_FIELD(c, LineControl, entryIndex, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, LineControl, controlledLine, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, LineControl, destroyed, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(LineControl);

// The engine finds message handlers by name, so these strings must match its message names
// exactly.
void ZemblaDescribe(zembla::ClassBuilder<VisibilityControl>& c)
{
    c.Name("", "VisibilityControl").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Linnavar/VisibilityControl");
    c.Method<&VisibilityControl::OnBecameVisible>("OnBecameVisible", kMessage);
    c.Method<&VisibilityControl::OnBecameInvisible>("OnBecameInvisible", kMessage);
    c.Method<&VisibilityControl::OnDestroy>("OnDestroy", kMessage);
}
ZEMBLA_REGISTER(VisibilityControl);

void ZemblaDescribe(zembla::ClassBuilder<VisibilityControlAlways>& c)
{
    c.Name("", "VisibilityControlAlways").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Linnavar/VisibilityControlAlways");
    c.Method<&VisibilityControlAlways::OnDestroy>("OnDestroy", kMessage);
}
ZEMBLA_REGISTER(VisibilityControlAlways);

void ZemblaDescribe(zembla::ClassBuilder<VisibilityControlStatic>& c)
{
    c.Name("", "VisibilityControlStatic").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Linnavar/VisibilityControlStatic");
    c.Method<&VisibilityControlStatic::OnBecameVisible>("OnBecameVisible", kMessage);
    c.Method<&VisibilityControlStatic::OnBecameInvisible>("OnBecameInvisible", kMessage);
    c.Method<&VisibilityControlStatic::OnDestroy>("OnDestroy", kMessage);
}
ZEMBLA_REGISTER(VisibilityControlStatic);
} // namespace line_kit
