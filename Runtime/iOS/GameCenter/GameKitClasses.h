#pragma once

// The game-services framework, loaded at run time: the engine never links it.
// LoadGameKitClasses loads the framework bundle by its path once and looks its
// nine classes up by name; each accessor answers the stored class (loading on
// first need) or null when the framework is missing. The load is never retried.
//
// Threading: any thread; the first load runs under a once-flag.

#include "Platform/iOS/GameKit/GameKit.h"

void LoadGameKitClasses();

const ios::gamekit::GKGameCenterViewControllerClass* GetGKGameCenterViewControllerClass();
const ios::gamekit::GKScoreClass* GetGKScoreClass();
const ios::gamekit::GKAchievementClass* GetGKAchievementClass();
const ios::gamekit::GKAchievementDescriptionClass* GetGKAchievementDescriptionClass();
const ios::gamekit::GKLeaderboardClass* GetGKLeaderboardClass();
const ios::gamekit::GKPlayerClass* GetGKPlayerClass();
const ios::gamekit::GKLocalPlayerClass* GetGKLocalPlayerClass();

// [GKLocalPlayer localPlayer], null without the framework.
std::shared_ptr<const ios::gamekit::GKLocalPlayer> GetGKLocalPlayer();
