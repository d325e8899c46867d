#pragma once

// Achievements: descriptions with their images, the local player's progress,
// progress reports through a cache that never lowers a stored value, reset,
// and the platform's game-services view. Entry points run on the main thread;
// completions on the framework's threads.
//
// Threading: the progress cache is guarded by its mutex; the banner flag and
// the description image counter are atomics.

#include "Platform/iOS/GameKit/GameKit.h"

#include <memory>
#include <string>

void GameCenterLoadAchievementDescriptions();
void GameCenterLoadAchievements();
void GameCenterReportProgress(const char* identifier, double progress);
void GameCenterResetAllAchievements();
void GameCenterSetShowCompletionBanner(bool show);
void GameCenterShowAchievementsUI();

class AchievementWrapper
{
public:
    static void loadAchievementDescriptions();
    static void loadAchievements();
    static void reportProgress(double progress, const std::string& identifier);
    static void reportProgressWithCache(double progress, const std::string& identifier);
    static void reportSingleAchievement(const ios::gamekit::GKAchievementPtr& achievement,
                                        std::function<void(ios::gamekit::NSErrorPtr)> completion);

    // The instance that presents the view.
    void showAchievementsUI();
    void gameCenterViewControllerDidFinish(ios::gamekit::GKGameCenterViewController* controller);

private:
    ios::gamekit::GKGameCenterViewControllerPtr m_AchievementsView;
};

// Forgets the progress cache (a new process run, for tests).
void ResetAchievementProgressCache();
bool HasAchievementProgressCache();
