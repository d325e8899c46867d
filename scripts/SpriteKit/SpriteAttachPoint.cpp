/*
 * Keeps a list of child transforms in step with the attach points of a sprite's current
 * definition, matching the two by game object name. Enabling finds the sprite and subscribes
 * UpdateAttachPoints to its update event, Start makes the first placement, and disabling removes
 * the subscription. An update marks the list positions it used in a static array shared by all
 * components, then walks the list to switch objects on or off and to clear its marks for the next
 * update.
 */
#include "scripts/SpriteKit/SpriteAttachPoint.h"

#include "Platform/Zembla/ClassBuilder.h"
#include "scripts/SpriteKit/KitObjects.h"

namespace sprite_kit
{
using OrvexEngine::Transform;
using zembla::Array;
using zembla::Ref;
using zembla::String;

namespace
{
// Zero counts as positive, so a scale of zero does not turn the angle in Place into zero.
float Sign(float value)
{
    return value < 0.0f ? -1.0f : 1.0f;
}
} // namespace

ArrayRef<bool> zorpSpriteAttachPoint::pointUsed;

void zorpSpriteAttachPoint::Ctor()
{
    pointTransforms = zembla::New<zembla::List<Ref<Transform>>>();
    // The first component constructed creates the shared array; later ones use it as it is.
    if (pointUsed == nullptr)
        pointUsed = Array<bool>::New(kInitialMarkCount);
}

void zorpSpriteAttachPoint::Place(zorpAttachPointEntry& entry, Transform& transform, Vector3 scale)
{
    transform.set_localPosition(Vector3::Scale(entry.offset, scale));
    transform.set_localScale(scale);
    // Mirroring one axis reverses the direction of a turn and mirroring both restores it: 30
    // degrees becomes -30 at scale (-1, 1) and stays 30 at (-2, -1). Only the signs matter here,
    // not the size of the scale.
    transform.set_localEulerAngles(Vector3(0.0f, 0.0f, Sign(scale.x) * Sign(scale.y) * entry.angleDegrees));
}

void zorpSpriteAttachPoint::PlacePoint(Ref<zorpAttachPointEntry> entry, Ref<Transform> transform)
{
    Place(*entry, *transform, targetSprite->spriteScale);
}

void zorpSpriteAttachPoint::UpdateAttachPoints(Ref<zorpBaseSprite> sprite)
{
    Ref<zorpSpriteEntry> definition = sprite->CurrentDefinition();
    // Leaves before the marks are touched, so the existing transforms keep their placement and
    // active state.
    if (definition == nullptr || definition->attachPointEntries == nullptr)
        return;
    ArrayRef<Ref<zorpAttachPointEntry>> entries = definition->attachPointEntries;
    zembla::List<Ref<Transform>>& list = *pointTransforms;
    // Every position one update can reach: the list as it is and one new
    // transform per entry.
    const int32_t reach = entries->Length() + list.get_Count();
    // With 3 listed transforms and 2 entries the reach is 5. The old array is replaced without
    // copying, since an update clears its marks before it ends.
    if (pointUsed == nullptr || pointUsed->Length() < reach)
        pointUsed = Array<bool>::New(reach);
    Array<bool>& used = *pointUsed;
    const Vector3 scale = sprite->spriteScale;
    for (int32_t e = 0; e < entries->Length(); ++e)
    {
        zorpAttachPointEntry& entry = *(*entries)[e];
        bool matched = false;
        // The loop goes on after a match, so every live transform of that name is placed and
        // marked.
        for (int32_t i = 0; i < list.get_Count(); ++i)
        {
            Ref<Transform> transform = list.get_Item(i);
            if (!IsLive(transform.Get()) ||
                !String::op_Equality(transform->get_gameObject()->get_name(), entry.pointName))
                continue;
            used[i] = true;
            Place(entry, *transform, scale);
            matched = true;
        }
        if (matched)
            continue;
        Ref<OrvexEngine::GameObject> created = zembla::New<OrvexEngine::GameObject>(entry.pointName.Get());
        Ref<Transform> transform = created->get_transform();
        // Parented first, because Place writes values local to the parent.
        transform->set_parent(get_transform());
        Place(entry, *transform, scale);
        // Marked before the Add, while the count is still the new transform's index: with 3 in the
        // list, position 3.
        used[list.get_Count()] = true;
        list.Add(transform);
    }
    for (int32_t i = 0; i < list.get_Count(); ++i)
    {
        Ref<Transform> transform = list.get_Item(i);
        if (!IsLive(transform.Get()))
            continue;
        if (disableUnusedPoints)
        {
            OrvexEngine::GameObject* object = transform->get_gameObject();
            const bool active = object->get_activeSelf();
            if (used[i] && !active)
                object->SetActive(true);
            else if (!used[i] && active)
                object->SetActive(false);
        }
        // Cleared either way, so that no later update (of any component)
        // reads this one's marks.
        used[i] = false;
    }
}

void zorpSpriteAttachPoint::FindTargetSprite()
{
    if (targetSprite == nullptr)
        targetSprite = GetComponent<zorpBaseSprite>();
}

void zorpSpriteAttachPoint::Start()
{
    FindTargetSprite();
    if (targetSprite != nullptr)
        UpdateAttachPoints(targetSprite);
}

void zorpSpriteAttachPoint::OnEnable()
{
    // Looked up here as well: enabling comes before the start-up, which would
    // otherwise find the sprite only after the subscription was due.
    FindTargetSprite();
    if (!IsLive(targetSprite.Get()))
        return;
    // The delegate is built once and kept, so OnDisable removes the same handler that was added.
    // The lookup goes by text and must agree with the name given in ZemblaDescribe.
    if (updateHandler == nullptr)
    {
        Ref<zembla::Object> target =
            Ref<zembla::Object>::FromObjectUnchecked(Ref<zorpSpriteAttachPoint>(this).AsObject());
        updateHandler = zembla::NewDelegate<zorpSpriteUpdatedHandler>(
            target, zembla::FindMethod(zembla::ClassOf<zorpSpriteAttachPoint>(), "UpdateAttachPoints", 1, 1));
    }
    targetSprite->add_SpriteUpdated(updateHandler);
}

void zorpSpriteAttachPoint::OnDisable()
{
    if (IsLive(targetSprite.Get()) && updateHandler != nullptr)
        targetSprite->remove_SpriteUpdated(updateHandler);
}

void ZemblaDescribe(zembla::ClassBuilder<zorpSpriteAttachPoint>& c)
{
    using P = zorpSpriteAttachPoint;
    constexpr uint32_t kPublic = zembla::kFieldAttrPublic;
    constexpr uint32_t kMessage = zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual;
    c.Name("", "zorpSpriteAttachPoint").Image("AppScripts").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, P, targetSprite, kPublic);
    ZEMBLA_FIELD(c, P, pointTransforms, kPublic);
    c.StaticField("pointUsed", &P::pointUsed, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, P, disableUnusedPoints, kPublic);
    ZEMBLA_FIELD(c, P, updateHandler, zembla::kFieldAttrPrivate | zembla::kFieldAttrNotSerialized);
    c.Method<&P::UpdateAttachPoints>("UpdateAttachPoints", zembla::kMethodAttrPublic);
    c.Method<&P::Start>("Start", kMessage);
    c.Method<&P::OnEnable>("OnEnable", kMessage);
    c.Method<&P::OnDisable>("OnDisable", kMessage);
}
ZEMBLA_REGISTER(zorpSpriteAttachPoint);
} // namespace sprite_kit
