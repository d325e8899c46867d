#include "Runtime/iOS/GameCenter/GameKitClasses.h"

#include <mutex>

namespace
{
constexpr const char* kGameKitPath = "/System/Library/Frameworks/GameKit.framework";

struct GameKitClassTable
{
    const ios::ObjectClass* leaderboardViewController = nullptr;
    const ios::gamekit::GKScoreClass* score = nullptr;
    const ios::gamekit::GKAchievementClass* achievement = nullptr;
    const ios::gamekit::GKAchievementDescriptionClass* achievementDescription = nullptr;
    const ios::gamekit::GKLeaderboardClass* leaderboard = nullptr;
    const ios::gamekit::GKPlayerClass* player = nullptr;
    const ios::ObjectClass* achievementViewController = nullptr;
    const ios::gamekit::GKGameCenterViewControllerClass* gameCenterViewController = nullptr;
    const ios::gamekit::GKLocalPlayerClass* localPlayer = nullptr;
};

GameKitClassTable s_Classes;
std::once_flag s_LoadAttempted;

template <class C> const C* LookUp(const char* name)
{
    return dynamic_cast<const C*>(ios::ClassFromString(name));
}

// After the one load the table is only read; the once-flag orders that read.
template <class C> const C* Loaded(const C* const& entry)
{
    LoadGameKitClasses();
    return entry;
}
} // namespace

void LoadGameKitClasses()
{
    std::call_once(
        s_LoadAttempted,
        []
        {
            ios::FrameworkBundle* bundle = ios::BundleWithPath(kGameKitPath);
            if (bundle == nullptr || !bundle->Load())
                return;
            s_Classes.leaderboardViewController = ios::ClassFromString("GKLeaderboardViewController");
            s_Classes.score = LookUp<ios::gamekit::GKScoreClass>("GKScore");
            s_Classes.achievement = LookUp<ios::gamekit::GKAchievementClass>("GKAchievement");
            s_Classes.achievementDescription =
                LookUp<ios::gamekit::GKAchievementDescriptionClass>("GKAchievementDescription");
            s_Classes.leaderboard = LookUp<ios::gamekit::GKLeaderboardClass>("GKLeaderboard");
            s_Classes.player = LookUp<ios::gamekit::GKPlayerClass>("GKPlayer");
            s_Classes.achievementViewController = ios::ClassFromString("GKAchievementViewController");
            s_Classes.gameCenterViewController =
                LookUp<ios::gamekit::GKGameCenterViewControllerClass>("GKGameCenterViewController");
            s_Classes.localPlayer = LookUp<ios::gamekit::GKLocalPlayerClass>("GKLocalPlayer");
        });
}

const ios::gamekit::GKGameCenterViewControllerClass* GetGKGameCenterViewControllerClass()
{
    return Loaded(s_Classes.gameCenterViewController);
}
const ios::gamekit::GKScoreClass* GetGKScoreClass()
{
    return Loaded(s_Classes.score);
}
const ios::gamekit::GKAchievementClass* GetGKAchievementClass()
{
    return Loaded(s_Classes.achievement);
}
const ios::gamekit::GKAchievementDescriptionClass* GetGKAchievementDescriptionClass()
{
    return Loaded(s_Classes.achievementDescription);
}
const ios::gamekit::GKLeaderboardClass* GetGKLeaderboardClass()
{
    return Loaded(s_Classes.leaderboard);
}
const ios::gamekit::GKPlayerClass* GetGKPlayerClass()
{
    return Loaded(s_Classes.player);
}
const ios::gamekit::GKLocalPlayerClass* GetGKLocalPlayerClass()
{
    return Loaded(s_Classes.localPlayer);
}

std::shared_ptr<const ios::gamekit::GKLocalPlayer> GetGKLocalPlayer()
{
    const ios::gamekit::GKLocalPlayerClass* klass = GetGKLocalPlayerClass();
    return klass != nullptr ? klass->localPlayer() : nullptr;
}
