/*
 * Resizes a box by moving its two corners and carries the things attached to it along. SetBounds
 * and FitToCollider turn world corners into local corner deltas for Reshape, which moves or
 * stretches the entries, nested layouts through their own Reshape. MoveCorners keeps the pivot on
 * the box's top left corner, so a change of shape can move the transform as well. Containers
 * answer a Reshape by arranging their children instead: the sizer splits its length among them and
 * gives each its place through SetBounds.
 */
#include "scripts/SpriteUI/UILayout.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/Debug.h"
#include "managed/OrvexEngine/Physics/Colliders.h"
#include "scripts/SpriteKit/KitObjects.h"
#include "scripts/SpriteUI/UIConstants.h"

#include <string>

namespace sprite_ui
{
using OrvexEngine::GameObject;
using OrvexEngine::Matrix4x4;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;
using sprite_kit::IsLive;
using zembla::Ref;

namespace
{
void LogSetUpError(const char* text, OrvexEngine::MonoBehaviour* where)
{
    OrvexEngine::Debug::LogError(zembla::String::FromUtf8(std::string(text) + sprite_kit::NameOf(where)),
                                 Ref<OrvexEngine::Object>(where));
}

// The world box of a box collider's eight transformed corners.
OrvexEngine::Bounds CornerBounds(OrvexEngine::BoxCollider& box, const Matrix4x4& localToWorld)
{
    const Vector3 center = box.get_center();
    const Vector3 half = box.get_size() * 0.5f;
    // Starts as a point at the corner with all signs negative, so the loop needs only corners 1 to
    // 7. The three low bits of the number choose the sides: corner 5, binary 101, is +x, -y, +z.
    OrvexEngine::Bounds bounds(localToWorld.MultiplyPoint(center - half), Vector3(0.0f, 0.0f, 0.0f));
    for (int32_t corner = 1; corner < 8; ++corner)
    {
        const Vector3 sign((corner & 1) != 0 ? 1.0f : -1.0f, (corner & 2) != 0 ? 1.0f : -1.0f,
                           (corner & 4) != 0 ? 1.0f : -1.0f);
        bounds.Encapsulate(
            localToWorld.MultiplyPoint(center + Vector3(half.x * sign.x, half.y * sign.y, half.z * sign.z)));
    }
    return bounds;
}

// The collider's world bounds. A box collider without a physics shape
// (disabled, or on an inactive object) reports a point at its transform,
// which a box with a shape never does (its half extents have a floor above
// zero): the box of its transformed corners stands in then.
OrvexEngine::Bounds BoxWorldBounds(OrvexEngine::BoxCollider& box, OrvexEngine::Transform& transform)
{
    const OrvexEngine::Bounds bounds = box.get_bounds();
    const Vector3 extents = bounds.get_extents();
    if (extents.x != 0.0f || extents.y != 0.0f || extents.z != 0.0f)
        return bounds;
    return CornerBounds(box, transform.get_localToWorldMatrix());
}
} // namespace

// ---- zorpUILayoutEntry ----

void zorpUILayoutEntry::Ctor()
{
    // EntrySize takes a value that is not above zero as no percentage, so a new entry is a
    // weighted one, and new entries with equal weights share the space evenly.
    percentOfSpace = -1.0f;
    fillWeight = 1.0f;
}

Ref<zorpUILayoutEntry> zorpUILayoutEntry::FixedExtentEntry()
{
    Ref<zorpUILayoutEntry> entry = zembla::New<zorpUILayoutEntry>();
    entry->fixedExtent = true;
    return entry;
}

// The first live reference wins, the explicit object before sprite, mask and layout. On null,
// Reshape saves no position and ReshapeEntries logs the entry and skips it.
GameObject* zorpUILayoutEntry::ResolvedObject()
{
    if (IsLive(entryObject.Get()))
        return entryObject.Get();
    if (IsLive(sprite.Get()))
        return sprite->get_gameObject();
    if (IsLive(mask.Get()))
        return mask->get_gameObject();
    if (IsLive(layout.Get()))
        return layout->get_gameObject();
    return nullptr;
}

void zorpUILayoutReshapedHandler::Invoke(Vector3 dMin, Vector3 dMax)
{
    void* arguments[] = {zembla::DelegateArgument(dMin), zembla::DelegateArgument(dMax)};
    InvokeWithArguments(arguments);
}

// ---- zorpUILayout ----

void zorpUILayout::Ctor()
{
    // A unit box reaching right and down from the pivot: left and top are 0, the form MoveCorners
    // restores after each change.
    m_boundsMin = Vector3(0.0f, -1.0f, 0.0f);
    m_boundsMax = Vector3(1.0f, 0.0f, 0.0f);
    m_entries = zembla::New<EntryList>();
}

void zorpUILayout::add_Reshaped(Ref<zorpUILayoutReshapedHandler> handler)
{
    reshaped =
        Ref<zorpUILayoutReshapedHandler>::FromObject(zembla::Delegate::Combine(reshaped, handler).AsObject());
}

void zorpUILayout::remove_Reshaped(Ref<zorpUILayoutReshapedHandler> handler)
{
    reshaped =
        Ref<zorpUILayoutReshapedHandler>::FromObject(zembla::Delegate::Remove(reshaped, handler).AsObject());
}

// Applies the deltas, then shifts the box so that its left and top are 0 again, and returns the
// shift for the caller to apply to the transform. Example: corners (0,-1) and (1,0) with deltas
// (-1,-1) and (1,2) become (-1,-2) and (2,2); the offset is (-1,2) and the stored box ends as
// (0,-4) to (3,0).
Vector3 zorpUILayout::MoveCorners(Vector3 dMin, Vector3 dMax)
{
    m_boundsMin = m_boundsMin + dMin;
    m_boundsMax = m_boundsMax + dMax;
    const Vector3 offset(m_boundsMin.x, m_boundsMax.y, 0.0f);
    m_boundsMin = m_boundsMin - offset;
    m_boundsMax = m_boundsMax - offset;
    return offset;
}

void zorpUILayout::Reshape(Vector3 dMin, Vector3 dMax, bool updateEntries)
{
    Ref<EntryList> entries = m_entries;
    const int32_t count = get_EntryCount();
    // Moving the transform drags its children along, so the entries' world positions are noted
    // first and ReshapeEntries undoes the drag from them. This loop must stay ahead of
    // set_position.
    for (int32_t i = 0; i < count; ++i)
    {
        zorpUILayoutEntry* entry = entries->get_Item(i).Get();
        if (GameObject* object = entry != nullptr ? entry->ResolvedObject() : nullptr)
            entry->savedPosition = object->get_transform()->get_position();
    }

    OrvexEngine::Transform* transform = get_transform();
    const Vector3 offset = MoveCorners(dMin, dMax);
    // The pivot onto the corner: the world position plus the offset through
    // the local-to-world matrix, which is the image of the offset as a point.
    if (offset.x != 0.0f || offset.y != 0.0f)
        transform->set_position(transform->TransformPoint(offset));

    if (m_fitCollider)
        if (OrvexEngine::BoxCollider* box = GetComponent<OrvexEngine::BoxCollider>(); IsLive(box))
        {
            // The centre moves by the mean of the two deltas, less the pivot's shift, because it
            // is local to the moved pivot. With the deltas of the MoveCorners example, a collider
            // at (0.5,-0.5) of size (1,1) goes to (1.5,-2) with size (3,4), matching the new box.
            box->set_center(box->get_center() + (dMin + dMax) * 0.5f - offset);
            box->set_size(box->get_size() + dMax - dMin);
        }

    if (count > 0)
        ReshapeEntries(dMin, dMax, updateEntries);
    if (Ref<zorpUILayoutReshapedHandler> handlers = reshaped; handlers != nullptr)
        handlers->Invoke(dMin, dMax);
}

void zorpUILayout::ReshapeEntries(Vector3 dMin, Vector3 dMax, bool updateEntries)
{
    OrvexEngine::Transform* transform = get_transform();
    Ref<EntryList> entries = m_entries;
    const int32_t count = get_EntryCount();
    const Matrix4x4 localToWorld = transform->get_localToWorldMatrix();
    const Matrix4x4 worldToLocal = transform->get_worldToLocalMatrix();
    for (int32_t i = 0; i < count; ++i)
    {
        zorpUILayoutEntry* entry = entries->get_Item(i).Get();
        GameObject* object = entry != nullptr ? entry->ResolvedObject() : nullptr;
        if (object == nullptr)
        {
            LogSetUpError(kLayoutEntryWithoutObject, this);
            continue;
        }
        OrvexEngine::Transform* entryTransform = object->get_transform();
        // Undoes the motion the entry got as a child of the moved pivot.
        const Vector3 base =
            -worldToLocal.MultiplyVector(entryTransform->get_position() - entry->savedPosition);
        Vector3 minD = base;
        Vector3 maxD = base;
        // Without updateEntries both corners keep the same base, so the entry is only put back and
        // not resized.
        if (updateEntries)
        {
            // A corner follows its own side if flagged, else the opposite side if that is flagged,
            // else neither. With dMin.x -1 and dMax.x 2, left alone adds -1 to both corners and
            // right alone adds 2 to both, so the entry moves whole; both flags add -1 and 2, so it
            // grows by 3.
            minD.x += entry->followLeft ? dMin.x : (entry->followRight ? dMax.x : 0.0f);
            maxD.x += entry->followRight ? dMax.x : (entry->followLeft ? dMin.x : 0.0f);
            minD.y += entry->followBottom ? dMin.y : (entry->followTop ? dMax.y : 0.0f);
            maxD.y += entry->followTop ? dMax.y : (entry->followBottom ? dMin.y : 0.0f);
        }
        const bool hasSprite = IsLive(entry->sprite.Get());
        const bool hasMask = IsLive(entry->mask.Get());
        const bool hasLayout = IsLive(entry->layout.Get());
        if (hasSprite || hasMask || hasLayout)
        {
            const Matrix4x4 toEntry = localToWorld * entryTransform->get_worldToLocalMatrix();
            minD = toEntry.MultiplyVector(minD);
            maxD = toEntry.MultiplyVector(maxD);
            if (hasSprite)
                entry->sprite->AdjustBounds(minD, maxD);
            else if (hasMask)
                entry->mask->ReshapeBounds(minD, maxD);
            else
                entry->layout->Reshape(minD, maxD, true);
            continue;
        }
        // A plain object has no size to stretch, so between two followed sides it takes the
        // middle: -1 and 2 give 0.5. In the other cases both corners carry the same value.
        const float x = entry->followLeft && entry->followRight ? (minD.x + maxD.x) * 0.5f : minD.x;
        const float y = entry->followTop && entry->followBottom ? (minD.y + maxD.y) * 0.5f : minD.y;
        entryTransform->set_position(entryTransform->get_position() + Vector3(x, y, minD.z));
    }
}

// Reshape takes changes, not places, so the present corners are subtracted. For the unit box with
// its pivot at world (5,5), unrotated and unscaled, corners (4,3) and (7,7) are (-1,-2) and (2,2)
// locally and give the deltas (-1,-1) and (1,2).
void zorpUILayout::SetBounds(Vector3 worldMin, Vector3 worldMax)
{
    const Matrix4x4 worldToLocal = get_transform()->get_worldToLocalMatrix();
    Reshape(worldToLocal.MultiplyPoint(worldMin) - m_boundsMin,
            worldToLocal.MultiplyPoint(worldMax) - m_boundsMax, true);
}

Vector3 zorpUILayout::get_WorldMin()
{
    return get_transform()->get_localToWorldMatrix().MultiplyPoint(m_boundsMin);
}

Vector3 zorpUILayout::get_WorldMax()
{
    return get_transform()->get_localToWorldMatrix().MultiplyPoint(m_boundsMax);
}

void zorpUILayout::FitToCollider()
{
    OrvexEngine::BoxCollider* box = GetComponent<OrvexEngine::BoxCollider>();
    if (!IsLive(box))
        return;
    OrvexEngine::Transform* transform = get_transform();
    // Bounds, matrix and start position are taken before Reshape, which can move the transform
    // they are measured against.
    const OrvexEngine::Bounds bounds = BoxWorldBounds(*box, *transform);
    const Matrix4x4 worldToLocal = transform->get_worldToLocalMatrix();
    const Vector3 start = transform->get_position();
    Reshape(worldToLocal.MultiplyPoint(bounds.get_min()) - m_boundsMin,
            worldToLocal.MultiplyPoint(bounds.get_max()) - m_boundsMax, true);
    // The children and the box stay where they were on screen.
    const Vector3 moved = worldToLocal.MultiplyVector(transform->get_position() - start);
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
    {
        OrvexEngine::Transform* child = transform->GetChild(i);
        child->set_localPosition(child->get_localPosition() - moved);
    }
    box->set_center(box->get_center() - moved);
    // If the flag was off until here, the Reshape above left the collider alone; later ones resize
    // it together with the layout.
    m_fitCollider = true;
}

// ---- zorpUILayoutContainerBase ----

void zorpUILayoutContainerBase::Ctor()
{
    // Ctor is an ordinary method, so C++ does not run the base's by itself; without this call the
    // entry list and the unit box would not be set up.
    zorpUILayout::Ctor();
}

void zorpUILayoutContainerBase::add_ContentChanged(Ref<zembla::Action> handler)
{
    contentChanged =
        Ref<zembla::Action>::FromObject(zembla::Delegate::Combine(contentChanged, handler).AsObject());
}

void zorpUILayoutContainerBase::remove_ContentChanged(Ref<zembla::Action> handler)
{
    contentChanged =
        Ref<zembla::Action>::FromObject(zembla::Delegate::Remove(contentChanged, handler).AsObject());
}

// The flag is ignored, as ArrangeContent runs whatever it says. The event raised is
// contentChanged, not the base's reshaped, and it comes last, after the arranging.
void zorpUILayoutContainerBase::Reshape(Vector3 dMin, Vector3 dMax, bool /*updateEntries*/)
{
    OrvexEngine::Transform* transform = get_transform();
    const Vector3 offset = MoveCorners(dMin, dMax);
    if (offset.x != 0.0f || offset.y != 0.0f)
        transform->set_position(transform->get_position() + offset);
    ArrangeContent();
    if (Ref<zembla::Action> handlers = contentChanged; handlers != nullptr)
        handlers->Invoke();
}

void zorpUILayoutContainerBase::AddLayout(Ref<zorpUILayout> layout, Ref<zorpUILayoutEntry> entry)
{
    InsertLayout(get_EntryCount(), layout, entry);
}

void zorpUILayoutContainerBase::InsertLayout(int32_t index, Ref<zorpUILayout> layout,
                                             Ref<zorpUILayoutEntry> entry)
{
    if (entry == nullptr)
        entry = zembla::New<zorpUILayoutEntry>();
    entry->layout = layout;
    entry->entryObject = IsLive(layout.Get()) ? Ref<GameObject>(layout->get_gameObject()) : nullptr;
    if (m_entries == nullptr)
        m_entries = zembla::New<EntryList>();
    const int32_t count = m_entries->get_Count();
    // An index equal to the count is allowed and appends. For one outside the range, the list, the
    // parent and the arrangement stay untouched.
    if (index < 0 || index > count)
    {
        LogSetUpError(kLayoutInsertOutOfRange, this);
        return;
    }
    // Grows the list by one, then moves later entries up, starting at the end so that none is
    // overwritten before it is copied. Inserting N at 1 in A B C gives A B C N, A B C C, A B B C
    // and last A N B C.
    m_entries->Add(entry);
    for (int32_t i = count; i > index; --i)
        m_entries->set_Item(i, m_entries->get_Item(i - 1));
    m_entries->set_Item(index, entry);
    if (IsLive(layout.Get()))
        layout->get_transform()->set_parent(get_transform());
    Refresh();
}

void zorpUILayoutContainerBase::RemoveLayout(Ref<zorpUILayout> layout)
{
    // Only the first entry with this layout goes, and the loop ends there, before the indices
    // shifted by RemoveAt matter. The layout's object is detached, not destroyed.
    for (int32_t i = 0; i < get_EntryCount(); ++i)
        if (zorpUILayoutEntry* entry = m_entries->get_Item(i).Get();
            entry != nullptr && entry->layout == layout)
        {
            m_entries->RemoveAt(i);
            if (IsLive(layout.Get()))
                layout->get_transform()->set_parent(nullptr);
            break;
        }
    Refresh();
}

// ---- zorpUILayoutContainerSizer ----

void zorpUILayoutContainerSizer::Ctor()
{
    zorpUILayoutContainerBase::Ctor();
    m_stretchAcross = true;
}

// Size along the main axis: a fixed extent comes first, then a percentage, then the weight. The
// entry's layout must be live, which ArrangeContent checks before both passes. A percentage is
// taken of what earlier percentages left: with 200 available, two entries of 50 get 100 and 50,
// while fraction goes from 1 to 0.5 to 0.25. Weighted entries split remaining, so 60 at weights 1
// and 2 gives 20 and 40.
float zorpUILayoutContainerSizer::EntrySize(zorpUILayoutEntry& entry, float available, float remaining,
                                            float weightSum, float& fraction)
{
    if (entry.fixedExtent)
    {
        const Vector3 extent = entry.layout->m_boundsMax - entry.layout->m_boundsMin;
        return m_horizontal ? extent.x : extent.y;
    }
    if (entry.percentOfSpace > 0.0f)
    {
        const float share = fraction * entry.percentOfSpace / 100.0f;
        fraction -= share;
        return available * share;
    }
    // All weights 0: every weighted entry gets nothing.
    return weightSum != 0.0f ? remaining * entry.fillWeight / weightSum : 0.0f;
}

void zorpUILayoutContainerSizer::ArrangeContent()
{
    Ref<EntryList> entries = m_entries;
    const int32_t count = get_EntryCount();
    // Counts the usable entries, on which the total spacing depends. The others are logged in this
    // loop alone; the later loops skip them silently.
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        zorpUILayoutEntry* entry = entries->get_Item(i).Get();
        if (entry != nullptr && IsLive(entry->layout.Get()))
            ++n;
        else
            LogSetUpError(kSizerEntryWithoutLayout, this);
    }
    if (n == 0)
        return;

    const float extent = m_horizontal ? m_boundsMax.x - m_boundsMin.x : m_boundsMax.y - m_boundsMin.y;
    const float margin = m_horizontal ? m_margin.x : m_margin.y;
    // Example for a row with its left edge at 0: width 230, margin 5, spacing 10 and three entries
    // leave 230 - 10 - 20 = 200. With a fixed 40, a 50 percent entry and one of weight 1, the
    // first pass takes off 40 and 100, and the weighted entry gets the remaining 60. They lie at 5
    // to 45, 55 to 155 and 165 to 225.
    const float available = extent - 2.0f * margin - static_cast<float>(n - 1) * m_spacing;

    // First pass: fixed and percentage sizes, and the sum of the weights.
    float remaining = available;
    float fraction = 1.0f;
    float weightSum = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        zorpUILayoutEntry* entry = entries->get_Item(i).Get();
        if (entry == nullptr || !IsLive(entry->layout.Get()))
            continue;
        // Weighted entries only add to the sum here, because their shares depend on what is left
        // after the last fixed or percentage size.
        if (entry->fixedExtent || entry->percentOfSpace > 0.0f)
            remaining -= EntrySize(*entry, available, remaining, weightSum, fraction);
        else
            weightSum += entry->fillWeight;
    }

    const float gaps = 2.0f * margin + static_cast<float>(n - 1) * m_spacing;
    // Starts with margins and spacing and grows by each size below, so it can differ from the box:
    // a single entry fixed at 40 with margin 5 gives 50, whatever the box's length.
    m_contentSize = m_horizontal ? Vector2(gaps, m_boundsMax.y - m_boundsMin.y)
                                 : Vector2(m_boundsMax.x - m_boundsMin.x, gaps);

    // Second pass: the sizes again in order (the percentages replay their
    // fractions), each child placed on its share.
    OrvexEngine::Transform* transform = get_transform();
    const Matrix4x4 localToWorld = transform->get_localToWorldMatrix();
    const Matrix4x4 worldToLocal = transform->get_worldToLocalMatrix();
    // Without this reset the percentages would be taken of what the first pass left: a lone 50
    // percent entry would get 50 of 200 instead of 100.
    fraction = 1.0f;
    float pos = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        zorpUILayoutEntry* entry = entries->get_Item(i).Get();
        if (entry == nullptr || !IsLive(entry->layout.Get()))
            continue;
        zorpUILayout* child = entry->layout.Get();
        const float size = EntrySize(*entry, available, remaining, weightSum, fraction);
        float left, right, top, bottom;
        const auto crossCorners = [&](Vector3& low, Vector3& high)
        {
            GameObject* object = entry->ResolvedObject();
            const Matrix4x4 toHere = object->get_transform()->get_localToWorldMatrix() * worldToLocal;
            low = toHere.MultiplyPoint(child->m_boundsMin);
            high = toHere.MultiplyPoint(child->m_boundsMax);
        };
        if (m_horizontal)
        {
            left = pos + m_boundsMin.x + m_margin.x;
            right = left + size;
            if (m_stretchAcross)
            {
                top = m_boundsMax.y - m_margin.y;
                bottom = m_boundsMin.y + m_margin.y;
            }
            else
            {
                Vector3 low, high;
                crossCorners(low, high);
                bottom = low.y;
                top = high.y;
            }
        }
        else
        {
            // A column runs down from the top edge, so pos is subtracted here, where a row adds it
            // to the left edge.
            top = m_boundsMax.y - m_margin.y - pos;
            bottom = top - size;
            if (m_stretchAcross)
            {
                left = m_boundsMin.x + m_margin.x;
                right = m_boundsMax.x - m_margin.x;
            }
            else
            {
                Vector3 low, high;
                crossCorners(low, high);
                left = low.x;
                right = high.x;
            }
        }
        // SetBounds takes world corners, so the place worked out in this layout's space is
        // converted first; the child derives its own deltas from it.
        child->SetBounds(localToWorld.MultiplyPoint(Vector3(left, bottom, 0.0f)),
                         localToWorld.MultiplyPoint(Vector3(right, top, 0.0f)));
        if (m_horizontal)
            m_contentSize.x += size;
        else
            m_contentSize.y += size;
        pos += m_spacing + size;
    }
}

namespace
{
constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
constexpr uint32_t kRuntime = zembla::kFieldAttrPublic | zembla::kFieldAttrNotSerialized;
} // namespace

void ZemblaDescribe(zembla::ClassBuilder<zorpUILayoutEntry>& c)
{
    using E = zorpUILayoutEntry;
    c.Name("", "zorpUILayoutEntry")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    ZEMBLA_FIELD(c, E, sprite, kPublic);
    ZEMBLA_FIELD(c, E, mask, kPublic);
    ZEMBLA_FIELD(c, E, layout, kPublic);
    ZEMBLA_FIELD(c, E, entryObject, kPublic);
    ZEMBLA_FIELD(c, E, followLeft, kPublic);
    ZEMBLA_FIELD(c, E, followRight, kPublic);
    ZEMBLA_FIELD(c, E, followTop, kPublic);
    ZEMBLA_FIELD(c, E, followBottom, kPublic);
    ZEMBLA_FIELD(c, E, fixedExtent, kPublic);
    ZEMBLA_FIELD(c, E, percentOfSpace, kPublic);
    ZEMBLA_FIELD(c, E, fillWeight, kPublic);
    ZEMBLA_FIELD(c, E, authoringValueA, kPublic);
    ZEMBLA_FIELD(c, E, authoringValueB, kPublic);
    // Scratch for one Reshape, written before the pivot moves and read back by ReshapeEntries,
    // hence not serialized.
    ZEMBLA_FIELD(c, E, savedPosition, kRuntime);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUILayoutReshapedHandler>& c)
{
    c.Name("", "zorpUILayoutReshapedHandler")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.Method<&zorpUILayoutReshapedHandler::Invoke>("Invoke",
                                                   zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUILayout>& c)
{
    using K = zorpUILayout;
    c.Name("", "zorpUILayout").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_boundsMin, kPublic);
    ZEMBLA_FIELD(c, K, m_boundsMax, kPublic);
    ZEMBLA_FIELD(c, K, m_entries, kPublic);
    ZEMBLA_FIELD(c, K, m_fitCollider, kPublic);
    ZEMBLA_FIELD(c, K, reshaped, kRuntime);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUILayoutContainerBase>& c)
{
    using K = zorpUILayoutContainerBase;
    // Marked abstract, as the arranging is left to a derived type such as the sizer.
    c.Name("", "zorpUILayoutContainerBase")
        .Image("AppScripts")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrAbstract);
    ZEMBLA_FIELD(c, K, m_contentSize, kPublic);
    ZEMBLA_FIELD(c, K, contentChanged, kRuntime);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpUILayoutContainerSizer>& c)
{
    using K = zorpUILayoutContainerSizer;
    c.Name("", "zorpUILayoutContainerSizer").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, K, m_horizontal, kPublic);
    ZEMBLA_FIELD(c, K, m_stretchAcross, kPublic);
    ZEMBLA_FIELD(c, K, m_margin, kPublic);
    ZEMBLA_FIELD(c, K, m_spacing, kPublic);
}

ZEMBLA_REGISTER(zorpUILayoutEntry);
ZEMBLA_REGISTER(zorpUILayoutReshapedHandler);
ZEMBLA_REGISTER(zorpUILayout);
ZEMBLA_REGISTER(zorpUILayoutContainerBase);
ZEMBLA_REGISTER(zorpUILayoutContainerSizer);
} // namespace sprite_ui
