/*
 * Keeps lists of lines registered for drawing, and works out distance brightness and bounding
 * boxes. Registering appends a line and gives the caller an index holder that the list shares;
 * removing a line lowers the later holders, so a caller can pass its holder's current value to the
 * draw and unregister calls. One switch sends registered lines to world-space or screen-space
 * drawing. The lists are created at the first registration, and each list's count must stay equal
 * to its size.
 */
#include "scripts/Lines/LineRegistry.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Math/Mathf.h"
#include "scripts/Lines/LineConstants.h"
#include "scripts/Lines/LineText.h"

namespace line_kit
{
using OrvexEngine::Bounds;
using OrvexEngine::Vector3;
using zembla::Array;
using zembla::List;
using zembla::Ref;

float LineRegistry::darkDistanceSq = 500.0f;
float LineRegistry::brightDistanceSq = 250.0f;
int32_t LineRegistry::brightnessStepCount = 32;
float LineRegistry::distanceCheckInterval = 0.2f;
OrvexEngine::Color LineRegistry::dimColor;
bool LineRegistry::drawRegisteredIn3D = false;
LineRegistry::ListRef<LineRegistry::LineRef> LineRegistry::staticLines;
LineRegistry::ListRef<LineRegistry::IndexRefRef> LineRegistry::staticLineIndices;
int32_t LineRegistry::staticLineCount = 0;
LineRegistry::ListRef<LineRegistry::LineRef> LineRegistry::anchoredLines;
LineRegistry::ListRef<LineRegistry::IndexRefRef> LineRegistry::anchoredLineIndices;
int32_t LineRegistry::anchoredLineCount = 0;
LineRegistry::ListRef<Ref<OrvexEngine::Transform>> LineRegistry::brightnessTransforms;
LineRegistry::ListRef<LineRegistry::LineRef> LineRegistry::brightnessLines;
LineRegistry::ListRef<int32_t> LineRegistry::brightnessSteps;
LineRegistry::ListRef<OrvexEngine::Color> LineRegistry::brightnessBaseColors;
LineRegistry::ListRef<LineRegistry::IndexRefRef> LineRegistry::brightnessIndices;
int32_t LineRegistry::brightnessCount = 0;
Ref<zembla::Dictionary<Ref<zembla::String>, Ref<OrvexEngine::Mesh>>> LineRegistry::boundsMeshes;

// Puts the scalar settings and counts back to their initial values but leaves the lists alone. It
// therefore belongs before the first registration: with entries already listed, a count of 0 would
// hand out index 0 a second time.
void LineRegistry::InitializeDefaults()
{
    darkDistanceSq = 500.0f;
    brightDistanceSq = 250.0f;
    brightnessStepCount = 32;
    distanceCheckInterval = 0.2f;
    drawRegisteredIn3D = false;
    staticLineCount = 0;
    anchoredLineCount = 0;
    brightnessCount = 0;
}

float LineRegistry::GetBrightnessFactor(Vector3 position)
{
    // The distance stays squared to match the thresholds, which saves a square root. The defaults
    // 250 and 500 stand for about 15.8 and 22.4 units.
    const float distanceSq =
        Vector3::op_Subtraction(position, LineObject::camera3DTransform->get_position()).get_sqrMagnitude();
    // The dark limit is the start of the range, so the factor falls as the distance grows: at 375
    // it is (375 - 500) / (250 - 500) = 0.5. Beyond either limit the result is clamped to 0 or 1.
    return OrvexEngine::Mathf::InverseLerp(darkDistanceSq, brightDistanceSq, distanceSq);
}

namespace
{
// Appends the line and a new index holder with the list's current count.
void RegisterIn(Ref<List<LineRegistry::LineRef>>& lines, Ref<List<LineRegistry::IndexRefRef>>& indices,
                int32_t& count, LineRegistry::LineRef line, LineRegistry::IndexRefRef& index)
{
    lines->Add(line);
    // The holder takes the count before it is raised, so the first line gets 0. The list and the
    // caller's variable refer to this same object, which is how a later removal reaches the
    // caller.
    index = zembla::New<IndexRef>(count);
    ++count;
    indices->Add(index);
    LineObject::EnableManagerIfNeeded();
}

void UnregisterFrom(List<LineRegistry::LineRef>* lines, List<LineRegistry::IndexRefRef>* indices,
                    int32_t& count, int32_t index, const char* error)
{
    // A list that was never created and an index out of range are both logged, and nothing is
    // changed.
    if (lines == nullptr || index < 0 || index >= lines->get_Count())
    {
        OrvexEngine::Debug::LogError(LineText(error));
        return;
    }
    // Runs before the removal, while each holder still sits at its old position. Removing entry 1
    // of 4 turns the holders 2 and 3 into 1 and 2. The removed holder keeps its old value, so its
    // owner must not use it again.
    for (int32_t i = index + 1; i < count; ++i)
        --indices->get_Item(i)->value;
    lines->RemoveAt(index);
    indices->RemoveAt(index);
    --count;
    // Comes last, when both lists and the count agree again.
    LineObject::DisableManagerIfIdle();
}

void DrawRegistered(List<LineRegistry::LineRef>* lines, int32_t index)
{
    // Drawing before any registration raises the same kind of exception as a bad index, not a null
    // reference.
    if (lines == nullptr)
        zembla::RaiseIndexOutOfRangeException();
    LineRegistry::LineRef line = lines->get_Item(index);
    // The switch is read at every draw, so changing it affects lines that are already registered
    // at their next draw.
    if (LineRegistry::drawRegisteredIn3D)
        line->DrawInWorldSpace();
    else
        line->DrawInScreenSpace();
}
} // namespace

void LineRegistry::RegisterStaticLine(LineRef line, IndexRefRef& index)
{
    // The two lists are always created together, so testing one is enough.
    if (staticLines.IsNull())
    {
        staticLines = zembla::New<List<LineRef>>();
        staticLineIndices = zembla::New<List<IndexRefRef>>();
    }
    RegisterIn(staticLines, staticLineIndices, staticLineCount, line, index);
}

void LineRegistry::UnregisterStaticLine(int32_t index)
{
    UnregisterFrom(staticLines.Get(), staticLineIndices.Get(), staticLineCount, index, kErrNoStaticLine);
}

void LineRegistry::RegisterAnchoredLine(Ref<OrvexEngine::Transform> transform, LineRef line,
                                        IndexRefRef& index)
{
    if (anchoredLines.IsNull())
    {
        anchoredLines = zembla::New<List<LineRef>>();
        anchoredLineIndices = zembla::New<List<IndexRefRef>>();
    }
    // Checked before the line is touched or listed, so a null line leaves no entry behind.
    if (line.IsNull())
        zembla::RaiseNullReferenceException();
    // The screen-space draw takes its matrix from this transform, ahead of the line's own matrix.
    line->set_anchorTransform(transform);
    RegisterIn(anchoredLines, anchoredLineIndices, anchoredLineCount, line, index);
}

// Only the registration ends here. The line keeps its anchorTransform, so drawing it directly
// still follows that transform.
void LineRegistry::UnregisterAnchoredLine(int32_t index)
{
    UnregisterFrom(anchoredLines.Get(), anchoredLineIndices.Get(), anchoredLineCount, index,
                   kErrNoAnchoredLine);
}

void LineRegistry::DrawStaticLine(int32_t index)
{
    DrawRegistered(staticLines.Get(), index);
}

void LineRegistry::DrawAnchoredLine(int32_t index)
{
    DrawRegistered(anchoredLines.Get(), index);
}

void LineRegistry::RedrawStaticLines()
{
    // With a count of 0 the list is not touched, so this is harmless before the first
    // registration.
    for (int32_t i = 0; i < staticLineCount; ++i)
        DrawStaticLine(i);
}

void LineRegistry::RedrawAnchoredLines()
{
    for (int32_t i = 0; i < anchoredLineCount; ++i)
        DrawAnchoredLine(i);
}

Bounds LineRegistry::GetLineBounds(LineRef line)
{
    // Only lines with 3D points have bounds here. Other lines log an error and give a zero-sized
    // box at the origin.
    if (!line->points3D.IsNull())
        return GetPointsBounds(line->points3D);
    OrvexEngine::Debug::LogError(LineText(kErrBoundsOf2DLine));
    return Bounds(Vector3::get_zero(), Vector3::get_zero());
}

Bounds LineRegistry::GetPointsBounds(Ref<Array<Vector3>> points)
{
    // An empty array gives empty bounds at the origin, not inverted ones.
    if (points->Length() == 0)
        return Bounds(Vector3::get_zero(), Vector3::get_zero());
    constexpr float kMax = 3.4028235E+38f;
    // The box starts inside out, with the largest finite float as minimum, so the first point
    // replaces both corners.
    Vector3 min(kMax, kMax, kMax);
    Vector3 max(-kMax, -kMax, -kMax);
    for (const Vector3& point : *points)
    {
        // A NaN coordinate fails both comparisons and leaves the box as it was. The points (1, 0,
        // 0) and (3, 2, 0) give exactly these as minimum and maximum.
        min.x = point.x < min.x ? point.x : min.x;
        min.y = point.y < min.y ? point.y : min.y;
        min.z = point.z < min.z ? point.z : min.z;
        max.x = point.x > max.x ? point.x : max.x;
        max.y = point.y > max.y ? point.y : max.y;
        max.z = point.z > max.z ? point.z : max.z;
    }
    Bounds bounds(Vector3::get_zero(), Vector3::get_zero());
    bounds.set_min(min);
    bounds.set_max(max);
    return bounds;
}

void ZemblaDescribe(zembla::ClassBuilder<IndexRef>& c)
{
    c.Name("", "IndexRef").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, IndexRef, value, zembla::kFieldAttrPublic);
}
ZEMBLA_REGISTER(IndexRef);

void ZemblaDescribe(zembla::ClassBuilder<LineRegistry>& c)
{
    constexpr uint32_t kStatic = zembla::kFieldAttrPublic;
    c.Name("", "LineRegistry").Image("AppScripts").Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    // Each static is passed by address, so the runtime and the C++ code share one storage. The
    // entries follow the declaration order in the header.
    c.StaticField("darkDistanceSq", &LineRegistry::darkDistanceSq, kStatic);
    c.StaticField("brightDistanceSq", &LineRegistry::brightDistanceSq, kStatic);
    c.StaticField("brightnessStepCount", &LineRegistry::brightnessStepCount, kStatic);
    c.StaticField("distanceCheckInterval", &LineRegistry::distanceCheckInterval, kStatic);
    c.StaticField("dimColor", &LineRegistry::dimColor, kStatic);
    c.StaticField("drawRegisteredIn3D", &LineRegistry::drawRegisteredIn3D, kStatic);
    c.StaticField("staticLines", &LineRegistry::staticLines, kStatic);
    c.StaticField("staticLineIndices", &LineRegistry::staticLineIndices, kStatic);
    c.StaticField("staticLineCount", &LineRegistry::staticLineCount, kStatic);
    c.StaticField("anchoredLines", &LineRegistry::anchoredLines, kStatic);
    c.StaticField("anchoredLineIndices", &LineRegistry::anchoredLineIndices, kStatic);
    c.StaticField("anchoredLineCount", &LineRegistry::anchoredLineCount, kStatic);
    c.StaticField("brightnessTransforms", &LineRegistry::brightnessTransforms, kStatic);
    c.StaticField("brightnessLines", &LineRegistry::brightnessLines, kStatic);
    c.StaticField("brightnessSteps", &LineRegistry::brightnessSteps, kStatic);
    c.StaticField("brightnessBaseColors", &LineRegistry::brightnessBaseColors, kStatic);
    c.StaticField("brightnessIndices", &LineRegistry::brightnessIndices, kStatic);
    c.StaticField("brightnessCount", &LineRegistry::brightnessCount, kStatic);
    c.StaticField("boundsMeshes", &LineRegistry::boundsMeshes, kStatic);
}
ZEMBLA_REGISTER(LineRegistry);
} // namespace line_kit
