/*
 * Casts the manager in one game-manager slot to SceneSettings, unchecked, as a reference or as a
 * pointer.
 */
#include "Runtime/Camera/Culling/SceneSettings.h"

#include "Runtime/Objects/BaseClasses/GameManagerTable.h"

SceneSettings& GetSceneSettings()
{
    return static_cast<SceneSettings&>(GetGameManagerFromSlot(kSceneSettingsSlot));
}

SceneSettings* GetSceneSettingsIfLoaded()
{
    return static_cast<SceneSettings*>(GetGameManagerPtrFromSlot(kSceneSettingsSlot));
}
