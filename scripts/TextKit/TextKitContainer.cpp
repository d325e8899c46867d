/*
 * Keeps a rectangle, pivot and margins for a 3D text and passes changes on. The setters here store
 * a value and go through Changed to NotifyTextOfChange, which recomputes the local corners, then
 * the world corners, and updates the RectTransform and the text. OnRectTransformDimensionsChange
 * works the other way, taking size and pivot from the RectTransform. Awake has to run first on a
 * new container, since it supplies the RectTransform and a starting size.
 */
#include "scripts/TextKit/TextKitContainer.h"

#include "managed/OrvexEngine/AttributeHelperEngine.h"
#include "managed/OrvexEngine/Attributes.h"
#include "managed/OrvexEngine/ComponentAttributes.h"
#include "managed/OrvexEngine/Debug.h"
#include "scripts/TextKit/TextKit3D.h"

namespace text_kit
{
using OrvexEngine::RectTransform;
using zembla::Array;
using zembla::Ref;

namespace
{
constexpr float kOlderDefaultLineLength = 72.0f;
// Indexed by the anchor's number, so the rows must keep the enum's order: TopLeft (0) is (0, 1),
// Middle (4) is (0.5, 0.5) and BottomRight (8) is (1, 0).
const TextKitContainer::Vector2 kAnchorPivots[9] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f},
                                                    {0.0f, 0.5f}, {0.5f, 0.5f}, {1.0f, 0.5f},
                                                    {0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}};
} // namespace

// The range test also covers numbers cast to the enum, such as the older line setting Awake reads.
// The way back is not exact: Custom gives (0, 0), which AnchorOf turns into BottomLeft.
TextKitContainer::Vector2 TextKitContainer::PivotOf(TextKitContainerAnchor anchor)
{
    const int32_t index = static_cast<int32_t>(anchor);
    return index >= 0 && index < 9 ? kAnchorPivots[index] : Vector2(0.0f, 0.0f);
}

TextKitContainerAnchor TextKitContainer::AnchorOf(Vector2 pivot)
{
    for (int32_t i = 0; i < 9; ++i)
        if (Vector2::op_Equality(pivot, kAnchorPivots[i]))
            return static_cast<TextKitContainerAnchor>(i);
    return TextKitContainerAnchor::Custom;
}

// The zero-sized rectangle is what Awake recognises as not yet set up; it then derives the pivot
// from the Middle anchor. The two corner arrays get their four slots here, and the recompute
// methods write into them without allocating.
void TextKitContainer::Ctor()
{
    m_pivot = Vector2(0.0f, 0.0f);
    m_anchorPosition = TextKitContainerAnchor::Middle;
    m_rect = OrvexEngine::Rect(0.0f, 0.0f, 0.0f, 0.0f);
    m_corners = Array<Vector3>::New(4);
    m_worldCorners = Array<Vector3>::New(4);
    m_normal = Vector3(0.0f, 0.0f, 0.0f);
    m_margins = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    m_cachedTransform = nullptr;
    m_textComponent = nullptr;
}

Ref<RectTransform> TextKitContainer::get_rectTransform()
{
    if (!OrvexEngine::Object::op_Implicit(m_cachedRectTransform.Get()))
        m_cachedRectTransform = Ref<RectTransform>(GetComponent<RectTransform>());
    return m_cachedRectTransform;
}

// A cached reference can be non-null while its engine object is gone, so the result is tested
// again and comes back as a plain null. Callers then need just a pointer test.
OrvexEngine::Transform* TextKitContainer::LiveTransform()
{
    if (!OrvexEngine::Object::op_Implicit(m_cachedTransform.Get()))
        m_cachedTransform = Ref<OrvexEngine::Transform>(get_transform());
    return OrvexEngine::Object::op_Implicit(m_cachedTransform.Get()) ? m_cachedTransform.Get() : nullptr;
}

TextKit3D* TextKitContainer::LiveText()
{
    if (!OrvexEngine::Object::op_Implicit(m_textComponent.Get()))
        m_textComponent = Ref<TextKit3D>(GetComponent<TextKit3D>());
    return OrvexEngine::Object::op_Implicit(m_textComponent.Get()) ? m_textComponent.Get() : nullptr;
}

void TextKitContainer::Awake()
{
    if (get_rectTransform() == nullptr)
        m_cachedRectTransform = Ref<RectTransform>(get_gameObject()->AddComponent<RectTransform>());
    TextKit3D* text = LiveText();
    // One zero side is enough to go on: a stored 20 by 0 rectangle is set up again, while 20 by 5
    // is left as it is.
    if (m_rect.width != 0.0f && m_rect.height != 0.0f)
        return;
    // An older line length converts; 0 (a new text) is unset like 72.
    const float legacyLength = text != nullptr ? text->m_legacyLineLength : 0.0f;
    if (text != nullptr && legacyLength != kOlderDefaultLineLength && legacyLength != 0.0f)
    {
        OrvexEngine::Debug::LogWarning(
            Ref<zembla::Object>(zembla::String::FromUtf8("Text container: the text's older line length is "
                                                         "converted into the container's width.")
                                    .AsObject()),
            Ref<OrvexEngine::Object>(this));
        // Just the height is marked default, since the width comes from the text: an older length
        // of 36 gives a width of 36, and the height keeps its stored value.
        m_defaultHeightInUse = true;
        m_anchorPosition = static_cast<TextKitContainerAnchor>(text->m_legacyLineSetting);
        m_pivot = PivotOf(m_anchorPosition);
        m_rect.width = legacyLength;
    }
    else
    {
        m_defaultWidthInUse = true;
        m_defaultHeightInUse = true;
        m_pivot = PivotOf(m_anchorPosition);
        m_rect.width = 20.0f;
        m_rect.height = 5.0f;
        // RecomputeCorners below hands over the pivot but not the size, so the size is written
        // here.
        if (m_cachedRectTransform != nullptr)
            m_cachedRectTransform->set_sizeDelta(Vector2(m_rect.width, m_rect.height));
    }
    m_margins = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    RecomputeCorners();
}

void TextKitContainer::OnEnable()
{
    NotifyTextOfChange();
}

void TextKitContainer::OnRectTransformDimensionsChange()
{
    Ref<RectTransform> rect = get_rectTransform();
    if (rect == nullptr)
        return;
    const OrvexEngine::Rect r = rect->get_rect();
    const Vector2 size(r.width, r.height);
    if (!Vector2::op_Equality(size, k_defaultSize))
        set_size(size);
    // The pivot is taken over even when the size was skipped as the default one.
    set_pivot(rect->get_pivot());
    m_hasChanged = true;
    // set_size and set_pivot stay silent on equal values, so this call reaches the text even when
    // neither changed.
    NotifyTextOfChange();
}

void TextKitContainer::Changed()
{
    m_hasChanged = true;
    NotifyTextOfChange();
}

// The anchor follows the pivot: (0.5, 1) becomes Top, while (0.25, 0.5) matches no table row and
// becomes Custom.
void TextKitContainer::set_pivot(Vector2 value)
{
    if (Vector2::op_Equality(value, m_pivot))
        return;
    m_pivot = value;
    m_anchorPosition = AnchorOf(value);
    Changed();
}

// Choosing Custom moves the pivot to (0, 0) rather than keeping the present one.
void TextKitContainer::set_anchorPosition(TextKitContainerAnchor value)
{
    if (value == m_anchorPosition)
        return;
    m_anchorPosition = value;
    m_pivot = PivotOf(value);
    Changed();
}

// Unlike set_size, this leaves the default width and height flags as they are.
void TextKitContainer::set_rect(OrvexEngine::Rect value)
{
    if (value.x == m_rect.x && value.y == m_rect.y && value.width == m_rect.width &&
        value.height == m_rect.height)
        return;
    m_rect = value;
    Changed();
}

void TextKitContainer::set_size(Vector2 value)
{
    // An equal size returns before the flags are cleared, so setting 20 by 5 on a default 20 by 5
    // container leaves it default.
    if (value.x == m_rect.width && value.y == m_rect.height)
        return;
    m_rect.width = value.x;
    m_rect.height = value.y;
    m_defaultWidthInUse = false;
    m_defaultHeightInUse = false;
    Changed();
}

void TextKitContainer::set_width(float value)
{
    m_rect.width = value;
    m_defaultWidthInUse = false;
    Changed();
}

void TextKitContainer::set_height(float value)
{
    m_rect.height = value;
    m_defaultHeightInUse = false;
    Changed();
}

void TextKitContainer::set_margins(Vector4 value)
{
    if (value.x == m_margins.x && value.y == m_margins.y && value.z == m_margins.z && value.w == m_margins.w)
        return;
    m_margins = value;
    Changed();
}

// Returns the container's own array, not a copy, so the next recompute overwrites what the caller
// holds.
Ref<Array<TextKitContainer::Vector3>> TextKitContainer::GetWorldCorners()
{
    RecomputeWorldCorners();
    return m_worldCorners;
}

// For a 20 by 5 rectangle with pivot (0.5, 0.5), the corners run from (-10, -2.5) at the bottom
// left to (10, 2.5) at the top right.
void TextKitContainer::RecomputeCorners()
{
    const float px = m_pivot.x;
    const float py = m_pivot.y;
    const float w = m_rect.width;
    const float h = m_rect.height;
    (*m_corners)[0] = Vector3(-px * w, -py * h, 0.0f);
    (*m_corners)[1] = Vector3(-px * w, (1.0f - py) * h, 0.0f);
    (*m_corners)[2] = Vector3((1.0f - px) * w, (1.0f - py) * h, 0.0f);
    (*m_corners)[3] = Vector3((1.0f - px) * w, -py * h, 0.0f);
    if (get_rectTransform() != nullptr)
        m_cachedRectTransform->set_pivot(m_pivot);
}

void TextKitContainer::RecomputeWorldCorners()
{
    OrvexEngine::Transform* transform = LiveTransform();
    if (transform == nullptr)
        return;
    const Vector3 origin = transform->get_position();
    for (int32_t i = 0; i < 4; ++i)
        (*m_worldCorners)[i] = origin + transform->TransformDirection((*m_corners)[i]);
    Array<Vector3>& world = *m_worldCorners;
    // The left edge crossed with the bottom edge, not normalised: its length is the rectangle's
    // area, so an unrotated 20 by 5 container gives (0, 0, -100).
    m_normal = Vector3::Cross(world[1] - world[0], world[3] - world[0]);
}

// The local corners come first because the world corners are computed from them. A missing
// RectTransform or text is skipped.
void TextKitContainer::NotifyTextOfChange()
{
    RecomputeCorners();
    RecomputeWorldCorners();
    if (get_rectTransform() != nullptr)
    {
        m_cachedRectTransform->set_sizeDelta(Vector2(m_rect.width, m_rect.height));
        m_cachedRectTransform->set_hasChanged(true);
    }
    if (TextKit3D* text = LiveText())
    {
        text->MarkGeometryDirty();
        text->m_areaMargins = m_margins;
        text->m_needsRebuild = true;
        text->MarkGeometryDirty();
    }
}

ZEMBLA_ENUM(TextKitContainerAnchor)
{
    c.Name("", "TextKitContainerAnchor").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
}

namespace
{
zembla::Object* RequiresRectTransform()
{
    return zembla::New<OrvexEngine::RequiresComponentsAttribute>(
               Ref<zembla::SystemType>(OrvexEngine::TypeOf<OrvexEngine::RectTransform>()))
        .AsObject();
}
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<TextKitContainer>& c)
{
    using T = TextKitContainer;
    c.Name("", "TextKitContainer").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    c.Attribute<OrvexEngine::ComponentMenuAttribute>("Layout/Text Container");
    c.Attribute<OrvexEngine::RequiresComponentsAttribute>(&RequiresRectTransform);
    constexpr uint32_t kStored = zembla::kFieldAttrFamily;
    constexpr uint32_t kRunTime = zembla::kFieldAttrFamily | zembla::kFieldAttrNotSerialized;
#define TEXT_KIT_STORED(field) ZEMBLA_FIELD(c, T, field, kStored).Attribute<OrvexEngine::SerializeField>()
    TEXT_KIT_STORED(m_hasChanged);
    TEXT_KIT_STORED(m_pivot);
    TEXT_KIT_STORED(m_anchorPosition);
    TEXT_KIT_STORED(m_rect);
    TEXT_KIT_STORED(m_defaultWidthInUse);
    TEXT_KIT_STORED(m_defaultHeightInUse);
    TEXT_KIT_STORED(m_fitsContent);
    TEXT_KIT_STORED(m_corners);
    TEXT_KIT_STORED(m_worldCorners);
    TEXT_KIT_STORED(m_normal);
    TEXT_KIT_STORED(m_margins);
#undef TEXT_KIT_STORED
    // The cached references are not serialized; the look-up methods find them again on first use.
    ZEMBLA_FIELD(c, T, m_cachedRectTransform, kRunTime);
    ZEMBLA_FIELD(c, T, m_cachedTransform, kRunTime);
    ZEMBLA_FIELD(c, T, m_textComponent, kRunTime);
    c.Method<&T::Ctor>(".ctor", zembla::kMethodAttrPublic);
}
ZEMBLA_REGISTER(TextKitContainer);
} // namespace text_kit
