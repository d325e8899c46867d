/*
 * Shows three kinds of text in a corner of the view: a 3D frame-rate reading, a fixed 3D label and
 * a frame-rate reading on a canvas. A corner number from 0 to 3 picks a row of one shared table,
 * from which the 3D texts take a world point and the canvas text its anchor and pivot. Awake
 * builds the text and places it, and Update deals with what changes later. The two rate readings
 * pass their own counters to one shared function that must run once a frame, with the period begun
 * in Start.
 */
#include "scripts/TextKit/Demos/TextKitViewCounters.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Application.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Math/Quaternion.h"
#include "managed/OrvexEngine/Time.h"
#include "scripts/TextKit/Demos/TextKitDemoLabels.h"
#include "scripts/TextKit/Demos/TextKitDemoTexts.h"

#include <algorithm>
#include <string>

namespace text_kit
{
using OrvexEngine::Camera;
using OrvexEngine::GameObject;
using OrvexEngine::Vector3;
using zembla::Ref;
using zembla::String;

namespace
{
constexpr float kCornerDistance = 100.0f;

// One corner in the forms its users need: the text's alignment, the container's anchor, and the
// view point, whose x and y run from 0 at the left and bottom to 1 at the right and top.
struct ViewCorner
{
    int32_t alignment;
    TextKitContainerAnchor anchor;
    Vector3 viewport;
};

// The index is the corner number kept in the m_corner fields: 0 top left, 1 bottom left, 2 top
// right, 3 bottom right. Reordering the rows would change what stored settings mean.
const ViewCorner kViewCorners[4] = {
    {0, TextKitContainerAnchor::TopLeft, Vector3(0.0f, 1.0f, kCornerDistance)},
    {8, TextKitContainerAnchor::BottomLeft, Vector3(0.0f, 0.0f, kCornerDistance)},
    {2, TextKitContainerAnchor::TopRight, Vector3(1.0f, 1.0f, kCornerDistance)},
    {10, TextKitContainerAnchor::BottomRight, Vector3(1.0f, 0.0f, kCornerDistance)},
};

// Null for a number outside 0 to 3, which the callers treat as leaving the text where it is.
const ViewCorner* CornerOf(int32_t corner)
{
    return corner >= 0 && corner < 4 ? &kViewCorners[corner] : nullptr;
}

void Warn(const char* message, OrvexEngine::Object* context)
{
    OrvexEngine::Debug::LogWarning(Ref<zembla::Object>(String::FromUtf8(message).AsObject()),
                                   Ref<OrvexEngine::Object>(context));
}

// A new object named for the counters with a kit 3D text in the demos' font,
// drawn on top, hung under the camera (kept where it is, facing the camera's
// way); its container, added when the text brought none.
Ref<TextKit3D> NewViewText(Camera* camera, float textSize, Ref<TextKitContainer>& container)
{
    GameObject* object = GameObject::New(kDemoCounterName);
    Ref<TextKit3D> text = object->AddComponent<TextKit3D>();
    ApplyDemoFontAndMaterial(*text, object);
    Ref<OrvexEngine::Transform> transform = object->get_transform();
    transform->SetParent(camera->get_transform());
    transform->set_localRotation(OrvexEngine::Quaternion::get_identity());
    text->set_textSize(textSize);
    text->set_drawOnTop(true);
    container = object->GetComponent<TextKitContainer>();
    if (container == nullptr)
        container = object->AddComponent<TextKitContainer>();
    return text;
}

// Anchors the container to the corner and moves the text to the camera's
// corner point; false (nothing changed) for no corner.
bool PlaceInCorner(int32_t corner, TextKitContainer& container, OrvexEngine::Transform& transform,
                   Camera& camera)
{
    const ViewCorner* place = CornerOf(corner);
    if (place == nullptr)
        return false;
    container.set_anchorPosition(place->anchor);
    // The point is taken from the view as it is at this call; afterwards the text moves with the
    // camera as its child.
    transform.set_position(camera.ViewportToWorldPoint(place->viewport));
    return true;
}

bool Alive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Implicit(object);
}

bool HasPixels(Camera& camera)
{
    return camera.get_pixelWidth() > 0 && camera.get_pixelHeight() > 0;
}
} // namespace

// Each limit belongs to the faster band: 9.9 gives the low tag, 10 the medium one and 30 the
// normal one.
const char* FrameRateTag(float framesPerSecond)
{
    if (framesPerSecond < 10.0f)
        return kDemoLowRateTag;
    if (framesPerSecond < 30.0f)
        return kDemoMediumRateTag;
    return kDemoNormalRateTag;
}

// Call once a frame. Frames add up until more than the period has passed, then the average over
// the time really elapsed is shown: 303 frames in 5.05 seconds give 60 frames a second and about
// 16.7 milliseconds. The count and the period's start belong to the caller, so several meters can
// run side by side. Without a text the reading still updates the tag and restarts the period.
void CountFrameForReading(float period, float& periodStart, int32_t& frames, Ref<String>& tag,
                          TextKitBase* text)
{
    frames += 1;
    const float now = OrvexEngine::Time::get_realtimeSinceStartup();
    if (now <= periodStart + period)
        return;
    const float fps = static_cast<float>(frames) / (now - periodStart);
    // The floor keeps the divisor off zero and caps the result at about 100,000,000 milliseconds.
    const float ms = 1000.0f / std::max(fps, 0.00001f);
    const char* rateTag = FrameRateTag(fps);
    tag = String::FromUtf8(rateTag);
    if (text != nullptr)
        text->SetText(String::FromUtf8(std::string(rateTag) + kDemoRateFormat), fps, ms, 255.0f);
    frames = 0;
    // Counting from now, not from the planned end, keeps the overshoot of this period out of the
    // next.
    periodStart = now;
}

// ---- 3D frame-rate counter -----------------------------------------------------------

void TextKitFrameRateCounter::Ctor()
{
    m_updateInterval = 5.0f;
    m_corner = 2;
}

void TextKitFrameRateCounter::Awake()
{
    if (!get_enabled())
        return;
    m_camera = Camera::get_main();
    // Set before the camera test, so the call is made even when no text is built.
    OrvexEngine::Application::set_targetFrameRate(-1);
    if (m_camera == nullptr)
    {
        Warn("The frame-rate counter found no main camera to hang in.", get_gameObject());
        return;
    }
    m_sourceText = NewViewText(m_camera.Get(), 24.0f, m_container);
    // ApplyCorner returns early while this transform is unset, so it is fetched first.
    m_labelTransform = m_sourceText->get_transform();
    m_sourceText->set_wrapWords(false);
    ApplyCorner(m_corner);
    m_lastCorner = m_corner;
}

void TextKitFrameRateCounter::ApplyCorner(int32_t corner)
{
    if (!Alive(m_container.Get()) || !Alive(m_labelTransform.Get()) || !Alive(m_camera.Get()))
        return;
    m_container->set_margins(OrvexEngine::Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    // The table can be indexed directly here because PlaceInCorner returns true only for a corner
    // in range.
    if (PlaceInCorner(corner, *m_container, *m_labelTransform, *m_camera))
        m_sourceText->set_alignment(kViewCorners[corner].alignment);
}

void TextKitFrameRateCounter::Start()
{
    // The period starts here, so time spent before Start does not lower the first reading.
    m_lastReading = OrvexEngine::Time::get_realtimeSinceStartup();
    m_frames = 0;
}

void TextKitFrameRateCounter::Update()
{
    // Changing the field while running is enough to move the text. A number out of range is tried
    // once, as m_lastCorner takes it too, and the text stays where it was.
    if (m_corner != m_lastCorner)
        ApplyCorner(m_corner);
    m_lastCorner = m_corner;
    CountFrameForReading(m_updateInterval, m_lastReading, m_frames, m_colorTag,
                         Alive(m_sourceText.Get()) ? m_sourceText.Get() : nullptr);
}

// ---- corner label -------------------------------------------------------------------

void TextKitCornerLabel::Ctor()
{
    m_corner = 1;
}

void TextKitCornerLabel::Awake()
{
    if (!get_enabled())
        return;
    m_viewCamera = Camera::get_main();
    if (m_viewCamera == nullptr)
    {
        Warn("The corner label found no main camera to hang in.", get_gameObject());
        return;
    }
    m_text3D = NewViewText(m_viewCamera.Get(), 30.0f, m_textContainer);
    m_labelTransform = m_text3D->get_transform();
    SetCorner(m_corner);
    // The corner just worked out counts only if the view had a size; otherwise Update repeats the
    // placement.
    m_cornerPending = !HasPixels(*m_viewCamera);
    m_text3D->set_text(String::FromUtf8(kDemoCornerLabelText));
}

// Places the label at most once: on the first frame that finds a sized view while a placement is
// pending. Later changes of m_corner have no effect without a call of SetCorner.
void TextKitCornerLabel::Update()
{
    if (!m_cornerPending || !Alive(m_viewCamera.Get()) || !HasPixels(*m_viewCamera))
        return;
    SetCorner(m_corner);
    m_cornerPending = false;
}

void TextKitCornerLabel::SetCorner(int32_t corner)
{
    if (Alive(m_textContainer.Get()) && Alive(m_labelTransform.Get()) && Alive(m_viewCamera.Get()))
        PlaceInCorner(corner, *m_textContainer, *m_labelTransform, *m_viewCamera);
}

// ---- UI rate meter ----------------------------------------------------------------------

void TextKitUIRateMeter::Ctor()
{
    m_displayPeriod = 5.0f;
    m_corner = 2;
}

// Hangs its text under its own transform instead of the camera's, so it needs no camera and has no
// early exit for a missing one.
void TextKitUIRateMeter::Awake()
{
    if (!get_enabled())
        return;
    OrvexEngine::Application::set_targetFrameRate(-1);
    GameObject* object = GameObject::New(kDemoCounterName);
    m_meterRect = object->AddComponent<OrvexEngine::RectTransform>();
    m_meterRect->SetParent(get_transform(), false);
    m_textUI = object->AddComponent<TextKitUI>();
    ApplyDemoFontAndMaterial(*m_textUI, object);
    m_textUI->set_wrapWords(false);
    m_textUI->set_textSize(36.0f);
    m_textUI->set_drawOnTop(true);
    SetCorner(m_corner);
    m_appliedCorner = m_corner;
}

void TextKitUIRateMeter::Start()
{
    m_periodStart = OrvexEngine::Time::get_realtimeSinceStartup();
    m_frameCount = 0;
}

void TextKitUIRateMeter::Update()
{
    if (m_corner != m_appliedCorner)
        SetCorner(m_corner);
    m_appliedCorner = m_corner;
    CountFrameForReading(m_displayPeriod, m_periodStart, m_frameCount, m_rateTag,
                         Alive(m_textUI.Get()) ? m_textUI.Get() : nullptr);
}

void TextKitUIRateMeter::SetCorner(int32_t corner)
{
    const ViewCorner* place = CornerOf(corner);
    if (place == nullptr || !Alive(m_textUI.Get()) || !Alive(m_meterRect.Get()))
        return;
    // The corner of the view is the corner of the rectangle, its anchor a
    // hundredth inside it.
    const OrvexEngine::Vector2 corner2(place->viewport.x, place->viewport.y);
    // Corner 2 at (1, 1) gets the anchor (0.99, 0.99), corner 1 at (0, 0) gets (0.01, 0.01).
    const OrvexEngine::Vector2 anchor(0.01f + 0.98f * corner2.x, 0.01f + 0.98f * corner2.y);
    m_textUI->set_alignment(place->alignment);
    // With the pivot on the same corner the rectangle extends from the anchor into the view. Equal
    // minimum and maximum anchors tie it to one point, so its size does not follow the parent's.
    m_meterRect->set_pivot(corner2);
    m_meterRect->set_anchorMin(anchor);
    m_meterRect->set_anchorMax(anchor);
    // The corner doubles as a small offset from the anchor, 0 or 1 unit on each axis.
    m_meterRect->set_anchoredPosition(corner2);
}

// ---- descriptions ---------------------------------------------------------------------

namespace
{
// Stored fields hold what a scene sets, such as the period and the corner; run-time fields are
// filled by Awake, Start and Update and are not serialized.
constexpr uint32_t kStored = zembla::kFieldAttrPublic;
constexpr uint32_t kRunTime = zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<TextKitFrameRateCounter>& c)
{
    using T = TextKitFrameRateCounter;
    c.Name("", "TextKitFrameRateCounter").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, T, m_updateInterval, kStored);
    ZEMBLA_FIELD(c, T, m_lastReading, kRunTime);
    ZEMBLA_FIELD(c, T, m_frames, kRunTime);
    ZEMBLA_FIELD(c, T, m_corner, kStored);
    ZEMBLA_FIELD(c, T, m_colorTag, kRunTime);
    ZEMBLA_FIELD(c, T, m_sourceText, kRunTime);
    ZEMBLA_FIELD(c, T, m_container, kRunTime);
    ZEMBLA_FIELD(c, T, m_labelTransform, kRunTime);
    ZEMBLA_FIELD(c, T, m_camera, kRunTime);
    ZEMBLA_FIELD(c, T, m_lastCorner, kRunTime);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::Awake>("Awake", zembla::kMethodAttrPrivate);
    c.Method<&T::Start>("Start", zembla::kMethodAttrPrivate);
    c.Method<&T::Update>("Update", zembla::kMethodAttrPrivate);
}
ZEMBLA_REGISTER(TextKitFrameRateCounter);

void ZemblaDescribe(zembla::ClassBuilder<TextKitCornerLabel>& c)
{
    using T = TextKitCornerLabel;
    c.Name("", "TextKitCornerLabel").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, T, m_corner, kStored);
    ZEMBLA_FIELD(c, T, m_text3D, kRunTime);
    ZEMBLA_FIELD(c, T, m_textContainer, kRunTime);
    ZEMBLA_FIELD(c, T, m_labelTransform, kRunTime);
    ZEMBLA_FIELD(c, T, m_viewCamera, kRunTime);
    ZEMBLA_FIELD(c, T, m_cornerPending, kRunTime);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::Awake>("Awake", zembla::kMethodAttrPrivate);
    c.Method<&T::Update>("Update", zembla::kMethodAttrPrivate);
    c.Method<&T::SetCorner>("SetCorner", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TextKitCornerLabel);

void ZemblaDescribe(zembla::ClassBuilder<TextKitUIRateMeter>& c)
{
    using T = TextKitUIRateMeter;
    c.Name("", "TextKitUIRateMeter").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, T, m_displayPeriod, kStored);
    ZEMBLA_FIELD(c, T, m_periodStart, kRunTime);
    ZEMBLA_FIELD(c, T, m_frameCount, kRunTime);
    ZEMBLA_FIELD(c, T, m_corner, kStored);
    ZEMBLA_FIELD(c, T, m_rateTag, kRunTime);
    ZEMBLA_FIELD(c, T, m_textUI, kRunTime);
    ZEMBLA_FIELD(c, T, m_meterRect, kRunTime);
    ZEMBLA_FIELD(c, T, m_appliedCorner, kRunTime);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
    c.Method<&T::Awake>("Awake", zembla::kMethodAttrPrivate);
    c.Method<&T::Start>("Start", zembla::kMethodAttrPrivate);
    c.Method<&T::Update>("Update", zembla::kMethodAttrPrivate);
    c.Method<&T::SetCorner>("SetCorner", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TextKitUIRateMeter);
} // namespace text_kit
