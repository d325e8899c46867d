#pragma once

#include <gtest/gtest.h>

#include "Runtime/Player/ClassList/PlayerClassList.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Settings/BuildSettings.h"

// The player changes its pause state only once it has build settings: a
// test that watches the shell pause and resume the player keeps one of
// these alive (the program registers ObjectModelTestEnvironment).
class ScopedPlayerBuildSettings
{
public:
    ScopedPlayerBuildSettings()
    {
        LinkPlayerClasses();
        m_BuildSettings = ProduceObject(BuildSettings::kClassID, 0, kMemBaseObject, kCreationModeRegister);
        EXPECT_NE(m_BuildSettings, nullptr);
        SetGameManagerInSlot(kBuildSettingsSlot, static_cast<BuildSettings*>(m_BuildSettings));
        SetPlayerPauseState(0);
    }
    ~ScopedPlayerBuildSettings()
    {
        SetPlayerPauseState(0);
        SetGameManagerInSlot(kBuildSettingsSlot, nullptr);
        DestroyObjectImmediate(m_BuildSettings, 0);
    }
    ScopedPlayerBuildSettings(const ScopedPlayerBuildSettings&) = delete;
    ScopedPlayerBuildSettings& operator=(const ScopedPlayerBuildSettings&) = delete;

private:
    Object* m_BuildSettings = nullptr;
};
