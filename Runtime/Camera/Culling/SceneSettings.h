#pragma once

#include "Runtime/Objects/BaseClasses/GameManager.h"

// The per-scene manager that carries the scene's occlusion data (none is
// loaded by this build: its data comes with the occlusion service).
class SceneSettings : public LevelGameManager
{
public:
    static constexpr int kClassID = 29;

    SceneSettings(MemoryLabel label, CreationMode mode) : LevelGameManager(label, mode) {}
    ~SceneSettings() override = default;

    int GetClassID() const override { return kClassID; }
};

// The manager of game-manager slot 23; GetSceneSettings requires it loaded.
SceneSettings& GetSceneSettings();
SceneSettings* GetSceneSettingsIfLoaded();
