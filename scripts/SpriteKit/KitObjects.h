#pragma once

// Small helpers the kit's scripts share.

#include "Platform/Zembla/corlib/Array.h"
#include "Platform/Zembla/corlib/String.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Math/Geometry.h"
#include "managed/OrvexEngine/Mesh.h"
#include "managed/OrvexEngine/Object.h"

#include <string>

namespace sprite_kit
{
// Whether the reference names an engine object that still exists (a
// destroyed object's handle stays but no longer counts).
inline bool IsLive(OrvexEngine::Object* object)
{
    return OrvexEngine::Object::op_Implicit(object);
}

// Between the object's name and its old version in the upgrade lines of the
// kit's versioned data.
constexpr const char* kUpgradeJoiner = " from version ";

// The object's name for messages (empty when it has none).
inline std::string NameOf(OrvexEngine::Object* object)
{
    zembla::Ref<zembla::String> name = object->get_name();
    return name == nullptr ? std::string() : name->ToUtf8();
}

// The hide flags of what the kit makes at run time: not saved, not unloaded
// as unused.
constexpr OrvexEngine::HideFlags kKitCreatedHideFlags = static_cast<OrvexEngine::HideFlags>(52);

// A new empty mesh with the kit's hide flags.
inline zembla::Ref<OrvexEngine::Mesh> NewKitMesh()
{
    zembla::Ref<OrvexEngine::Mesh> mesh = zembla::New<OrvexEngine::Mesh>();
    mesh->set_hideFlags(kKitCreatedHideFlags);
    return mesh;
}

// A copy of the bounds with its centre z at -0.01 x the sorting order, so
// that the engine's depth sort follows the order.
inline OrvexEngine::Bounds DepthBiasedBounds(OrvexEngine::Bounds bounds, int32_t order)
{
    OrvexEngine::Vector3 center = bounds.get_center();
    center.z = -0.01f * static_cast<float>(order);
    bounds.set_center(center);
    return bounds;
}

// The component of type T on the owner's game object, looked up again only
// when the cached one is missing or destroyed.
template <class T> zembla::Ref<T> CachedComponent(OrvexEngine::Component& owner, zembla::Ref<T>& cache)
{
    if (!IsLive(cache.Get()))
        cache = owner.GetComponent<T>();
    return cache;
}

// The length of an optional array: a missing one counts as empty.
template <class E> int32_t LengthOf(const zembla::Ref<zembla::Array<E>>& array)
{
    return array == nullptr ? 0 : array->Length();
}
} // namespace sprite_kit
