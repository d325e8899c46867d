#pragma once

// LineRegistry: the kit-wide settings of the brightness controls, the lines
// that the visibility controls hand over (static lines, already in world
// space, and anchored lines, which follow a transform) and the brightness
// lists. Every registered entry has an IndexRef shared with the control that
// registered it, so that removing an earlier entry lowers the index the
// control holds: entry i of each index list holds i. Main thread only; the
// statics are shared without locking.

#include "Platform/Zembla/corlib/List.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Color.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Math/Vector.h"
#include "managed/OrvexEngine/Mesh.h"
#include "scripts/Lines/LineObject.h"

namespace line_kit
{
// The position of one registered line in one of the registry's lists.
class IndexRef : public zembla::Object
{
    ZEMBLA_CLASS(IndexRef, zembla::Object)
public:
    void Ctor(int32_t initial) { value = initial; }
    int32_t value;
};

class LineRegistry : public zembla::Object
{
    ZEMBLA_CLASS(LineRegistry, zembla::Object)
public:
    template <class E> using ListRef = zembla::Ref<zembla::List<E>>;
    using LineRef = zembla::Ref<LineObject>;
    using IndexRefRef = zembla::Ref<IndexRef>;

    // The values of the static constructor.
    static void InitializeDefaults();

    // 1 within brightDistanceSq of the 3D camera, 0 at darkDistanceSq or
    // more, linear in the squared distance between.
    static float GetBrightnessFactor(OrvexEngine::Vector3 position);

    static void RegisterStaticLine(LineRef line, IndexRefRef& index);
    static void UnregisterStaticLine(int32_t index);
    static void RegisterAnchoredLine(zembla::Ref<OrvexEngine::Transform> transform, LineRef line,
                                     IndexRefRef& index);
    static void UnregisterAnchoredLine(int32_t index);
    static void DrawStaticLine(int32_t index);
    static void DrawAnchoredLine(int32_t index);
    static void RedrawStaticLines();
    static void RedrawAnchoredLines();

    static OrvexEngine::Bounds GetLineBounds(LineRef line);
    static OrvexEngine::Bounds GetPointsBounds(zembla::Ref<zembla::Array<OrvexEngine::Vector3>> points);

    // ---- brightness (BrightnessControl.cpp) ----
    static void RegisterBrightnessControl(zembla::Ref<OrvexEngine::Transform> transform, LineRef line,
                                          IndexRefRef index, OrvexEngine::Color color);
    static void UnregisterBrightnessControl(int32_t index);
    static void UpdateBrightness(int32_t index);
    static void SetBrightnessStep(int32_t index, int32_t step);
    static void UpdateAllBrightness();

    // ---- bounds renderers (VisibilityControls.cpp) ----
    static void AttachBoundsRenderer(zembla::Ref<OrvexEngine::GameObject> gameObject, LineRef line);
    static zembla::Ref<OrvexEngine::Mesh> MakeBoundsMesh(OrvexEngine::Bounds bounds);

    // ---- statics, in declaration order ----
    static float darkDistanceSq;
    static float brightDistanceSq;
    static int32_t brightnessStepCount;
    static float distanceCheckInterval;
    static OrvexEngine::Color dimColor;
    static bool drawRegisteredIn3D;
    static ListRef<LineRef> staticLines;
    static ListRef<IndexRefRef> staticLineIndices;
    static int32_t staticLineCount;
    static ListRef<LineRef> anchoredLines;
    static ListRef<IndexRefRef> anchoredLineIndices;
    static int32_t anchoredLineCount;
    static ListRef<zembla::Ref<OrvexEngine::Transform>> brightnessTransforms;
    static ListRef<LineRef> brightnessLines;
    static ListRef<int32_t> brightnessSteps;
    static ListRef<OrvexEngine::Color> brightnessBaseColors;
    static ListRef<IndexRefRef> brightnessIndices;
    static int32_t brightnessCount;
    static zembla::Ref<zembla::Dictionary<zembla::Ref<zembla::String>, zembla::Ref<OrvexEngine::Mesh>>>
        boundsMeshes;
};
} // namespace line_kit
