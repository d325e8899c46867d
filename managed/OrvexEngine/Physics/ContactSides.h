#pragma once

#include "managed/OrvexEngine/Component.h"

namespace OrvexEngine
{
// The side of a hit or collision whose transform and game object scripts
// read: the body while it is alive, else the collider (null when neither is).
inline Component* AliveBodyOrCollider(Component* body, Component* collider)
{
    if (Object::op_Implicit(body))
        return body;
    return Object::op_Implicit(collider) ? collider : nullptr;
}

inline zembla::Ref<Transform> TransformOfSide(Component* body, Component* collider)
{
    Component* side = AliveBodyOrCollider(body, collider);
    return zembla::Ref<Transform>(side != nullptr ? side->get_transform() : nullptr);
}

inline zembla::Ref<GameObject> GameObjectOfSide(Component* body, Component* collider)
{
    Component* side = AliveBodyOrCollider(body, collider);
    return zembla::Ref<GameObject>(side != nullptr ? side->get_gameObject() : nullptr);
}
} // namespace OrvexEngine
