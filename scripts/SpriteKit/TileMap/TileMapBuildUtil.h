#pragma once

// The helpers through which the tile map creates and destroys engine objects:
// what it destroys goes at once, not at the end of the frame, so a build
// leaves nothing half-destroyed behind. Main thread only.

#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Mesh.h"

namespace sprite_kit
{
class TileMapBuildUtil
{
public:
    // Nothing for a missing or already destroyed object.
    static void DestroyNow(OrvexEngine::Object* object);
    // A new root game object.
    static zembla::Ref<OrvexEngine::GameObject> CreateGameObject(const std::string& name);
    // A new empty mesh with the kit's hide flags.
    static zembla::Ref<OrvexEngine::Mesh> CreateMesh();
    static void SetActiveIfChanged(OrvexEngine::GameObject* object, bool active);
    static void SetParent(OrvexEngine::Transform* transform, OrvexEngine::Transform* parent);
};
} // namespace sprite_kit
