/*
 * Turns points, colours, a material and a width into a drawable line: a game object with a
 * renderer and a mesh filter, and the mesh they show. The constructors set the initial values,
 * store the points in points2D or points3D and hand over to Build, which makes its rejecting
 * checks before it creates an engine object, so a rejected line has none. The range setters round
 * indices to point pairs and clamp them through CheckPointCount, which also notices a swapped
 * point array. Errors end in ReportError and the errorRaised flag that all lines share. The
 * descriptions at the end register the types with the runtime.
 */
#include "scripts/Lines/LineObject.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Renderer.h"
#include "scripts/Lines/LineConstants.h"
#include "scripts/Lines/LineManager.h"
#include "scripts/Lines/LineText.h"

namespace line_kit
{
using OrvexEngine::Color;
using OrvexEngine::GameObject;
using OrvexEngine::Material;
using OrvexEngine::Object;
using zembla::Array;
using zembla::Ref;
using zembla::String;

bool LineObject::thinWhenWidthOne = false;
bool LineObject::thinPointsWhenWidthOne = false;
// Set by Build once a line has its game object and mesh; a rejected line leaves it as it was.
bool LineObject::anyLineBuilt = false;
// Null until a line is built without a usable material; from then on such lines share this one, so
// a change made to it shows on all of them.
Ref<Material> LineObject::defaultMaterial;
Ref<OrvexEngine::Camera> LineObject::lineCamera;
Ref<OrvexEngine::Transform> LineObject::camera3DTransform;
Ref<OrvexEngine::Camera> LineObject::camera3D;
OrvexEngine::Vector3 LineObject::lastCameraPosition;
OrvexEngine::Vector3 LineObject::lastCameraAngles;
// The layer Build gives each new game object. A line's own layer field overrides it only through
// SetLayer.
int32_t LineObject::lineLayer = 31;
int32_t LineObject::layer3D = 0;
float LineObject::currentZ = 0.0f;
bool LineObject::orthographic = false;
bool LineObject::errorRaised = false;
bool LineObject::managerCreated = false;
Ref<LineManager> LineObject::manager;
int32_t LineObject::screenWidthOverride = 0;
int32_t LineObject::screenHeightOverride = 0;
// Null until the first constructor runs EnsureLineStatics, as is operationNames below.
Ref<zembla::Dictionary<Ref<String>, Ref<EndCapRecord>>> LineObject::endCaps;
LineObject::ArrayRef<Ref<String>> LineObject::operationNames;

Ref<String> LineText(const char* text)
{
    return String::FromUtf8(text);
}

// Joins the parts of a message or object name. A null name is replaced before the join, so an
// unnamed line can still be reported, and a null after leaves the text ending with the name.
Ref<String> LineText(const char* before, Ref<String> name, const char* after)
{
    Ref<String> text = String::Concat(LineText(before), name.IsNull() ? LineText("") : name);
    return after == nullptr ? text : String::Concat(text, LineText(after));
}

// Runs at the start of every construction. Each static is tested on its own, so a repeated call
// keeps the end caps already registered.
void EnsureLineStatics()
{
    if (LineObject::endCaps.IsNull())
        LineObject::endCaps = zembla::New<zembla::Dictionary<Ref<String>, Ref<EndCapRecord>>>();
    if (LineObject::operationNames.IsNull())
    {
        LineObject::operationNames = Array<Ref<String>>::New(5);
        for (int32_t i = 0; i < 5; ++i)
            (*LineObject::operationNames)[i] = LineText(kOperationNames[i]);
    }
}

// Must run before Build, which may return early: even a rejected line then holds these values.
// NoCaps has to be written out because it is 4, while a zeroed capKind would read as AtStart. The
// layer of -1 lies outside the 0 to 31 that SetLayer stores, so it marks a layer not chosen for
// this line.
void LineObject::SetInitialValues()
{
    EnsureLineStatics();
    visible = true;
    layer = -1;
    capKind = static_cast<int32_t>(EndCapKind::NoCaps);
}

void LineObject::Ctor(Ref<String> lineName, ArrayRef<Vector3> points, ArrayRef<Color> colors,
                      Ref<Material> lineMaterial, float width, LineKind kind, LineJoin join,
                      bool pointsObject)
{
    SetInitialValues();
    // The line refers to the caller's array, so later edits to its elements are seen by the line.
    // A null array is accepted here and reported by Build.
    points3D = points;
    Build(lineName, lineMaterial, colors, width, kind, join, false, pointsObject);
}

void LineObject::Ctor(Ref<String> lineName, ArrayRef<Vector2> points, ArrayRef<Color> colors,
                      Ref<Material> lineMaterial, float width, LineKind kind, LineJoin join,
                      bool pointsObject)
{
    SetInitialValues();
    points2D = points;
    Build(lineName, lineMaterial, colors, width, kind, join, true, pointsObject);
}

void LineObject::Ctor(Ref<String> lineName, ArrayRef<Vector3> points, Ref<Material> lineMaterial, float width,
                      LineKind kind)
{
    SetInitialValues();
    // The length is read below, before Build's own null check, so null raises an exception here
    // instead of going through ReportError.
    if (points.IsNull())
        zembla::RaiseNullReferenceException();
    points3D = points;
    ArrayRef<Color> colors;
    const int32_t n = points->Length();
    // With no points colors stays null, and Build then stops at its check for missing colours.
    if (n == 0)
        ReportError(kErrNoPointsForColours);
    else
    {
        // One colour per segment, as SegmentCount will expect: 6 points give 3 colours for
        // Segments and 5 for Strip. A single Strip point gives an empty array, and Build then
        // rejects the line for having too few points.
        colors = Array<Color>::New(kind == LineKind::Segments ? n / 2 : n - 1);
        for (Color& color : *colors)
            color = Color::get_white();
    }
    Build(lineName, lineMaterial, colors, width, kind, LineJoin::Unjoined, false, false);
}

// The checks come first and use lineName, since the name field is not set until Rename near the
// end. Each failed check returns with the line half filled: no game object, no mesh, and
// anyLineBuilt untouched.
void LineObject::Build(Ref<String> lineName, Ref<Material> lineMaterial, ArrayRef<Color> colors, float width,
                       LineKind kind, LineJoin lineJoin, bool lineIs2D, bool lineIsPoints)
{
    continuous = kind == LineKind::Strip;
    is2D = lineIs2D;
    // Needs continuous from the line above: only a Strip can have its gaps filled.
    if (lineJoin == LineJoin::GapFill && !continuous)
    {
        ReportError(LineText(kErrFillJoinOnSegments, lineName));
        return;
    }
    // Only the array chosen by is2D is examined, here and in CheckPointCount; the other one stays
    // null.
    if (is2D ? points2D.IsNull() : points3D.IsNull())
    {
        ReportError(LineText(kErrNoPoints, lineName));
        return;
    }
    if (colors.IsNull())
    {
        ReportError(LineText(kErrNoColors, lineName));
        return;
    }
    pointCount = is2D ? points2D->Length() : points3D->Length();
    // A line needs two points for its first segment; a points object is exempt because each point
    // is drawn by itself.
    if (pointCount < 2 && !lineIsPoints)
    {
        ReportError(LineText(kErrTooFewPoints, lineName));
        return;
    }
    // Segments takes its points in pairs, so with 5 points the last would have no partner.
    if (!continuous && !lineIsPoints && pointCount % 2 != 0)
    {
        ReportError(LineText(kErrOddSegmentPoints, lineName));
        return;
    }

    // Twice the width, squared, to be compared with squared distances without a square root: width
    // 3 gives 36.
    joinDistanceSq = (2.0f * width) * (2.0f * width);
    visibleTo = pointCount;
    // One entry serves the whole line: HalfWidthIndexStep returns 0 while the array has a single
    // element, so every segment reads index 0.
    halfWidths = Array<float>::New(1);
    (*halfWidths)[0] = width * 0.5f;
    isPoints = lineIsPoints;
    joinMode = static_cast<int32_t>(lineJoin);
    // Only a width of exactly 1 consults the shared settings, and isPoints, set above, decides
    // which of the two applies.
    if (width == 1.0f)
        thinLines = isPoints ? thinPointsWhenWidthOne : thinWhenWidthOne;

    // SegmentCount reads isPoints and continuous, so both must be set by now.
    const int32_t expected = SegmentCount(pointCount);
    if (colors->Length() != expected)
    {
        // A wrong colour count is only a warning: errorRaised stays as it is and the line is built
        // in white. The white colours go into a new array, so the caller's array is not changed.
        OrvexEngine::Debug::LogWarning(LineText(kWarnColourCount, lineName, kWarnColourCountEnd));
        colors = Array<Color>::New(expected);
        for (Color& color : *colors)
            color = Color::get_white();
    }

    if (!OrvexEngine::Object::op_Implicit(lineMaterial.Get()))
    {
        // The cached material is tested again for each line that needs it, so one that no longer
        // passes is made anew.
        if (!OrvexEngine::Object::op_Implicit(defaultMaterial.Get()))
            defaultMaterial = MakeDefaultMaterial(lineName);
        lineMaterial = defaultMaterial;
    }
    material = lineMaterial;

    // From here on nothing returns early, so the game object always gets its renderer, filter and
    // mesh.
    lineGameObject = GameObject::New(LineText(kLineObjectPrefix, lineName, nullptr).Get());
    OrvexEngine::MeshRenderer* renderer = lineGameObject->AddComponent<OrvexEngine::MeshRenderer>();
    lineGameObject->set_layer(lineLayer);
    renderer->set_material(material);

    mesh = zembla::New<OrvexEngine::Mesh>();
    meshFilter = lineGameObject->AddComponent<OrvexEngine::MeshFilter>();
    meshFilter->set_mesh(mesh);

    // Comes after the game object and the mesh exist, because Rename names only those it finds; it
    // also stores the name used in later messages.
    Rename(lineName);
    anyLineBuilt = true;
    // Last, since the mesh, the half widths, the counts and a colour array of the right length are
    // in place only now.
    BuildMeshArrays(colors);
}

// The kit's line shader as the build carries it, with its compiled programs;
// without it, the shader text alone, which has no programs to run. A default
// that cannot draw is logged here, naming the line that asked first: the
// material is kept for the process, so the message comes once, not with
// every line. Logged, not raised through the kit's reporter: lines with
// materials of their own still draw.
Ref<Material> LineObject::MakeDefaultMaterial(Ref<String> lineName)
{
    Ref<OrvexEngine::Shader> shader = OrvexEngine::Shader::Find(LineText(kLineShaderName));
    if (OrvexEngine::Object::op_Implicit(shader.Get()))
    {
        if (!shader->get_isSupported())
            OrvexEngine::Debug::LogError(LineText(kErrDefaultShaderStart, lineName, kErrDefaultShaderEnd));
        // An unsupported shader still yields a material, so Build has one to cache and to give the
        // renderer.
        return zembla::New<Material>(shader.Get());
    }
    OrvexEngine::Debug::LogError(LineText(kErrNoDefaultShaderStart, lineName, kErrNoDefaultShaderEnd));
    return zembla::New<Material>(LineText(kLineShaderText).Get());
}

// Five points make 4 segments in a Strip and 5 dots in a points object; six points make 3 separate
// segments. isPoints is tested first, so a points object ignores its kind.
int32_t LineObject::SegmentCount(int32_t points) const
{
    if (isPoints)
        return points;
    return continuous ? points - 1 : points / 2;
}

// Works at any time: the name is stored even when there is no game object or mesh to pass it to.
// The game object's name carries the kit's prefix, the mesh has the bare name.
void LineObject::Rename(Ref<String> newName)
{
    name = newName;
    if (OrvexEngine::Object::op_Implicit(lineGameObject.Get()))
        lineGameObject->set_name(LineText(kLineObjectPrefix, newName, nullptr).Get());
    if (OrvexEngine::Object::op_Implicit(mesh.Get()))
        mesh->set_name(newName.Get());
}

// Hides the line by disabling its renderer, so the mesh and game object stay and showing it again
// needs no rebuild.
void LineObject::SetVisible(bool value)
{
    visible = value;
    if (OrvexEngine::Object::op_Implicit(lineGameObject.Get()))
        lineGameObject->GetComponent<OrvexEngine::Renderer>()->set_enabled(value);
}

void LineObject::SetLayer(int32_t value)
{
    // Stores the clamped value, so 40 becomes 31 and -3 becomes 0, and the field agrees with what
    // the game object is given.
    layer = value < 0 ? 0 : (value > 31 ? 31 : value);
    if (OrvexEngine::Object::op_Implicit(lineGameObject.Get()))
        lineGameObject->set_layer(layer);
}

namespace
{
// Mathf.Clamp for ints: the lower bound is tested first.
int32_t ClampIndex(int32_t i, int32_t count)
{
    if (i < 0)
        return 0;
    // A count of 0 makes the upper bound -1, so an index of 0 or more then comes back as -1.
    if (i > count - 1)
        return count - 1;
    return i;
}
} // namespace

// In a Segments line an odd index is the second point of a pair, so it moves on to the start of
// the next pair: with 6 points, 3 becomes 4. A Strip takes the index as given.
void LineObject::SetUpdateFrom(int32_t i)
{
    if (!continuous && i % 2 != 0)
        ++i;
    updateFrom = ClampIndex(i, CheckPointCount());
}

// Rounds the other way round from SetUpdateFrom: an even index starts a pair, so it moves to that
// pair's end. With 6 points in a Segments line, 2 becomes 3, and 8 becomes 9 and is clamped to 5.
void LineObject::SetUpdateTo(int32_t i)
{
    if (!continuous && i % 2 == 0)
        ++i;
    updateTo = ClampIndex(i, CheckPointCount());
}

void LineObject::SetVisibleFrom(int32_t i)
{
    // Same pair rounding as SetUpdateFrom, done before the clamp.
    if (!continuous && i % 2 != 0)
        ++i;
    visibleFrom = ClampIndex(i, CheckPointCount());
}

void LineObject::SetVisibleTo(int32_t i)
{
    // Same pair rounding as SetUpdateTo, so the range ends with a whole segment.
    if (!continuous && i % 2 == 0)
        ++i;
    visibleTo = ClampIndex(i, CheckPointCount());
}

Ref<GameObject> LineObject::GetLineGameObject()
{
    if (OrvexEngine::Object::op_Implicit(lineGameObject.Get()))
        return lineGameObject;
    // A failed lookup counts as an error like any other and sets errorRaised for all lines, not
    // just this one.
    ReportError(LineText(kErrNoGameObject, name));
    return nullptr;
}

int32_t LineObject::CheckPointCount()
{
    // A null array counts as length -1, which no pointCount equals, so it is reported even for a
    // line whose count is still 0.
    const int32_t length =
        is2D ? (points2D.IsNull() ? -1 : points2D->Length()) : (points3D.IsNull() ? -1 : points3D->Length());
    if (length == pointCount)
        return pointCount;
    ReportError(LineText(kErrPointCount, name));
    return 0;
}

// Static, because the flag belongs to all lines. Nothing here clears it again. Code that wants to
// log without stopping the drawing calls Debug directly, as Build does for the colour count.
void LineObject::ReportError(Ref<String> message)
{
    OrvexEngine::Debug::LogError(message);
    errorRaised = true;
}

void LineObject::ReportError(const char* message)
{
    ReportError(LineText(message));
}

ZEMBLA_ENUM(LineKind)
{
    c.Name("", "LineKind").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

ZEMBLA_ENUM(LineJoin)
{
    c.Name("", "LineJoin").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

ZEMBLA_ENUM(EndCapKind)
{
    c.Name("", "EndCapKind").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

void ZemblaDescribe(zembla::ClassBuilder<EndCapRecord>& c)
{
    c.Name("", "EndCapRecord").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, EndCapRecord, kind, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, EndCapRecord, material, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, EndCapRecord, frontLengthRatio, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, EndCapRecord, backLengthRatio, zembla::kFieldAttrPublic);
    ZEMBLA_FIELD(c, EndCapRecord, offsetRatio, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(EndCapRecord);

// Instance fields are listed in the order the class declares them; a field added to the class
// needs its line here too if the runtime is to know it. joinMode and capKind are described as the
// plain integers they are stored as.
void ZemblaDescribe(zembla::ClassBuilder<LineObject>& c)
{
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kStatic = zembla::kFieldAttrPublic;
    c.Name("", "LineObject").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, LineObject, lineGameObject, kPublic);
    ZEMBLA_FIELD(c, LineObject, meshFilter, kPublic);
    ZEMBLA_FIELD(c, LineObject, mesh, kPublic);
    ZEMBLA_FIELD(c, LineObject, vertices, kPublic);
    ZEMBLA_FIELD(c, LineObject, uvs, kPublic);
    ZEMBLA_FIELD(c, LineObject, vertexColors, kPublic);
    ZEMBLA_FIELD(c, LineObject, points2D, kPublic);
    ZEMBLA_FIELD(c, LineObject, points3D, kPublic);
    ZEMBLA_FIELD(c, LineObject, pointCount, kPublic);
    ZEMBLA_FIELD(c, LineObject, is2D, kPublic);
    ZEMBLA_FIELD(c, LineObject, projectedCorners, kPublic);
    ZEMBLA_FIELD(c, LineObject, halfWidths, kPublic);
    ZEMBLA_FIELD(c, LineObject, joinDistanceSq, kPublic);
    ZEMBLA_FIELD(c, LineObject, cumulativeLengths, kPublic);
    ZEMBLA_FIELD(c, LineObject, name, kPublic);
    ZEMBLA_FIELD(c, LineObject, material, kPublic);
    ZEMBLA_FIELD(c, LineObject, visible, kPublic);
    ZEMBLA_FIELD(c, LineObject, endExtension, kPublic);
    ZEMBLA_FIELD(c, LineObject, screenDepth, kPublic);
    ZEMBLA_FIELD(c, LineObject, interpolateWidths, kPublic);
    ZEMBLA_FIELD(c, LineObject, interpolateColors, kPublic);
    ZEMBLA_FIELD(c, LineObject, layer, kPublic);
    ZEMBLA_FIELD(c, LineObject, continuous, kPublic);
    ZEMBLA_FIELD(c, LineObject, joinMode, kPublic);
    ZEMBLA_FIELD(c, LineObject, isPoints, kPublic);
    ZEMBLA_FIELD(c, LineObject, autoDrawing, kPublic);
    ZEMBLA_FIELD(c, LineObject, updateFrom, kPublic);
    ZEMBLA_FIELD(c, LineObject, updateTo, kPublic);
    ZEMBLA_FIELD(c, LineObject, visibleFrom, kPublic);
    ZEMBLA_FIELD(c, LineObject, visibleTo, kPublic);
    ZEMBLA_FIELD(c, LineObject, wantNormals, kPublic);
    ZEMBLA_FIELD(c, LineObject, wantTangents, kPublic);
    ZEMBLA_FIELD(c, LineObject, normalsDone, kPublic);
    ZEMBLA_FIELD(c, LineObject, tangentsDone, kPublic);
    ZEMBLA_FIELD(c, LineObject, triangleIndexCount, kPublic);
    ZEMBLA_FIELD(c, LineObject, vertexCount, kPublic);
    ZEMBLA_FIELD(c, LineObject, capKind, kPublic);
    ZEMBLA_FIELD(c, LineObject, capName, kPublic);
    ZEMBLA_FIELD(c, LineObject, textureAlongLength, kPublic);
    ZEMBLA_FIELD(c, LineObject, thinLines, kPublic);
    ZEMBLA_FIELD(c, LineObject, anchorTransform, kPublic);
    ZEMBLA_FIELD(c, LineObject, pointsInViewport, kPublic);
    ZEMBLA_FIELD(c, LineObject, uvScale, kPublic);
    ZEMBLA_FIELD(c, LineObject, uvByLength, kPublic);
    ZEMBLA_FIELD(c, LineObject, uvOffset, kPublic);
    ZEMBLA_FIELD(c, LineObject, useMatrix, kPublic);
    ZEMBLA_FIELD(c, LineObject, matrix, kPublic);
    // Statics are given by a string and an address, so renaming one means changing the string by
    // hand as well.
    c.StaticField("thinWhenWidthOne", &LineObject::thinWhenWidthOne, kStatic);
    c.StaticField("thinPointsWhenWidthOne", &LineObject::thinPointsWhenWidthOne, kStatic);
    c.StaticField("anyLineBuilt", &LineObject::anyLineBuilt, kStatic);
    c.StaticField("defaultMaterial", &LineObject::defaultMaterial, kStatic);
    c.StaticField("lineCamera", &LineObject::lineCamera, kStatic);
    c.StaticField("camera3DTransform", &LineObject::camera3DTransform, kStatic);
    c.StaticField("camera3D", &LineObject::camera3D, kStatic);
    c.StaticField("lastCameraPosition", &LineObject::lastCameraPosition, kStatic);
    c.StaticField("lastCameraAngles", &LineObject::lastCameraAngles, kStatic);
    c.StaticField("lineLayer", &LineObject::lineLayer, kStatic);
    c.StaticField("layer3D", &LineObject::layer3D, kStatic);
    c.StaticField("currentZ", &LineObject::currentZ, kStatic);
    c.StaticField("orthographic", &LineObject::orthographic, kStatic);
    c.StaticField("errorRaised", &LineObject::errorRaised, kStatic);
    c.StaticField("managerCreated", &LineObject::managerCreated, kStatic);
    c.StaticField("manager", &LineObject::manager, kStatic);
    c.StaticField("screenWidthOverride", &LineObject::screenWidthOverride, kStatic);
    c.StaticField("screenHeightOverride", &LineObject::screenHeightOverride, kStatic);
    c.StaticField("endCaps", &LineObject::endCaps, kStatic);
    c.StaticField("operationNames", &LineObject::operationNames, kStatic);
    // Only these two methods are described to the runtime.
    c.Method<&LineObject::DrawInScreenSpace>("DrawInScreenSpace", zembla::kMethodAttrPublic);
    c.Method<&LineObject::SetVisible>("SetVisible", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(LineObject);
} // namespace line_kit
