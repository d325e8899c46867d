/*
 * Fades lines by distance through five parallel lists in the registry, where one index names a
 * control's transform, line, last step, base colour and index holder. Setup adds such a row and
 * shares the holder with the registry, which lowers its value when an earlier row goes, so a
 * control must reach its row through the holder and never through a saved number. An update
 * recolours a line only when its step has changed, and becoming visible resets the step to force a
 * recolour. Setup has to run before the visibility and destroy messages, since they read the
 * holder it creates.
 */
#include "scripts/Lines/BrightnessControl.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "Platform/Zembla/ManagedThrow.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Debug.h"
#include "scripts/Lines/LineConstants.h"
#include "scripts/Lines/LineText.h"

namespace line_kit
{
using OrvexEngine::Color;
using OrvexEngine::Color32;
using zembla::List;
using zembla::Ref;

void BrightnessControl::Setup(Ref<LineObject> line, bool controlVisibility)
{
    entryIndex = zembla::New<IndexRef>(0);
    // Both checks come before the registration, so a call that fails here leaves no row behind.
    if (line.IsNull())
        zembla::RaiseNullReferenceException();
    if (line->vertexColors.IsNull() || line->vertexColors->Length() == 0)
        zembla::RaiseIndexOutOfRangeException();
    // The first vertex colour stands for the whole line: a recolour blends from this one colour
    // over all points, so differing segment colours are not kept.
    const Color base = Color32::op_Implicit((*line->vertexColors)[0]);
    LineRegistry::RegisterBrightnessControl(get_transform(), line, entryIndex, base);
    LineRegistry::UpdateBrightness(entryIndex->value);
    if (controlVisibility)
    {
        controlsVisibility = true;
        controlledLine = line;
    }
}

// The line is shown before the forced recolour: a line that is still hidden
// would not be recoloured until the next periodic check.
void BrightnessControl::OnBecameVisible()
{
    if (controlsVisibility)
        controlledLine->SetVisible(true);
    LineRegistry::SetBrightnessStep(entryIndex->value, -1);
    LineRegistry::UpdateBrightness(entryIndex->value);
}

void BrightnessControl::OnBecameInvisible()
{
    if (controlsVisibility)
        controlledLine->SetVisible(false);
}

void BrightnessControl::OnDestroy()
{
    // After the removal the holder still has its old value, which may now name the next control's
    // row. A second pass would unregister that one, so the flag lets the work happen once.
    if (destroyed)
        return;
    destroyed = true;
    LineRegistry::UnregisterBrightnessControl(entryIndex->value);
    if (controlsVisibility)
        LineObject::DestroyLine(controlledLine);
}

// ---- the registry's brightness lists ----

void LineRegistry::RegisterBrightnessControl(Ref<OrvexEngine::Transform> transform, LineRef line,
                                             IndexRefRef index, Color color)
{
    LineObject::EnableManagerIfNeeded();
    // The lists are made together at the first registration, so testing one of them answers for
    // all five, and the distance checks are started just once.
    if (brightnessLines.IsNull())
    {
        brightnessTransforms = zembla::New<List<Ref<OrvexEngine::Transform>>>();
        brightnessLines = zembla::New<List<LineRef>>();
        brightnessSteps = zembla::New<List<int32_t>>();
        brightnessBaseColors = zembla::New<List<Color>>();
        brightnessIndices = zembla::New<List<IndexRefRef>>();
        LineObject::StartDistanceChecks();
    }
    brightnessTransforms->Add(transform);
    brightnessLines->Add(line);
    brightnessSteps->Add(-1);
    brightnessBaseColors->Add(color);
    // The count before the increment is the place the new row has just taken in the lists.
    index->value = brightnessCount;
    ++brightnessCount;
    brightnessIndices->Add(index);
}

void LineRegistry::UnregisterBrightnessControl(int32_t index)
{
    if (brightnessLines.IsNull() || index < 0 || index >= brightnessLines->get_Count())
    {
        OrvexEngine::Debug::LogError(LineText(kErrNoBrightnessEntry));
        return;
    }
    // Moves the later controls down by one while the removed row is still counted. Removing row 1
    // of 4 changes the holders of rows 2 and 3 to 1 and 2.
    for (int32_t i = index + 1; i < brightnessCount; ++i)
        --brightnessIndices->get_Item(i)->value;
    brightnessTransforms->RemoveAt(index);
    brightnessLines->RemoveAt(index);
    brightnessSteps->RemoveAt(index);
    brightnessBaseColors->RemoveAt(index);
    brightnessIndices->RemoveAt(index);
    --brightnessCount;
}

void LineRegistry::UpdateBrightness(int32_t index)
{
    // A hidden line returns before its step is stored, so a change of distance while it is hidden
    // is still noticed at the first update after it is shown.
    LineRef line = brightnessLines->get_Item(index);
    if (!line->get_visible())
        return;
    const float f = GetBrightnessFactor(brightnessTransforms->get_Item(index)->get_position());
    // The cast drops the fraction: with 10 steps, a factor of 0.37 gives step 3, and nothing is
    // recoloured until the step changes. The colour itself is blended with the exact factor, not
    // with the step.
    const int32_t step = static_cast<int32_t>(f * static_cast<float>(brightnessStepCount));
    if (step != brightnessSteps->get_Item(index))
        line->ApplyColorRange(0, line->CheckPointCount(),
                              Color::Lerp(dimColor, brightnessBaseColors->get_Item(index), f));
    brightnessSteps->set_Item(index, step);
}

void LineRegistry::SetBrightnessStep(int32_t index, int32_t step)
{
    brightnessSteps->set_Item(index, step);
}

void LineRegistry::UpdateAllBrightness()
{
    for (int32_t i = 0; i < brightnessCount; ++i)
        UpdateBrightness(i);
}

void ZemblaDescribe(zembla::ClassBuilder<BrightnessControl>& c)
{
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "BrightnessControl").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Linnavar/BrightnessControl");
    ZEMBLA_FIELD(c, BrightnessControl, entryIndex, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, BrightnessControl, controlledLine, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, BrightnessControl, controlsVisibility, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, BrightnessControl, destroyed, zembla::kFieldAttrPrivate);
    c.Method<&BrightnessControl::OnBecameVisible>("OnBecameVisible", kMessage);
    c.Method<&BrightnessControl::OnBecameInvisible>("OnBecameInvisible", kMessage);
    c.Method<&BrightnessControl::OnDestroy>("OnDestroy", kMessage);
}
ZEMBLA_REGISTER(BrightnessControl);
} // namespace line_kit
