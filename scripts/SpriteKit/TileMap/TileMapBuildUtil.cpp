/*
 * Thin wrappers for creating, parenting, activating and destroying engine objects, so that the
 * build code treats missing and already destroyed objects alike.
 */
#include "scripts/SpriteKit/TileMap/TileMapBuildUtil.h"

#include "Platform/Zembla/corlib/String.h"
#include "scripts/SpriteKit/KitObjects.h"

namespace sprite_kit
{
void TileMapBuildUtil::DestroyNow(OrvexEngine::Object* object)
{
    if (IsLive(object))
        OrvexEngine::Object::DestroyImmediate(object);
}

zembla::Ref<OrvexEngine::GameObject> TileMapBuildUtil::CreateGameObject(const std::string& name)
{
    return zembla::Ref<OrvexEngine::GameObject>(
        OrvexEngine::GameObject::New(zembla::String::FromUtf8(name).Get()));
}

zembla::Ref<OrvexEngine::Mesh> TileMapBuildUtil::CreateMesh()
{
    return NewKitMesh();
}

void TileMapBuildUtil::SetActiveIfChanged(OrvexEngine::GameObject* object, bool active)
{
    // Compares the object's own flag, not the state inherited from its parents, and skips the call
    // when nothing would change. The object must not be null.
    if (object->get_activeSelf() != active)
        object->SetActive(active);
}

void TileMapBuildUtil::SetParent(OrvexEngine::Transform* transform, OrvexEngine::Transform* parent)
{
    transform->set_parent(parent);
}
} // namespace sprite_kit
