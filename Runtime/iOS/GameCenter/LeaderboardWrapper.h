#pragma once

// Scores and leaderboards: submitting a score, loading scores by category,
// loading the scores of a leaderboard query for a managed GcLeaderboard, and
// the platform's game-services view. Entry points run on the main thread;
// load completions on the framework's threads.
//
// The native record of a GcLeaderboard holds its owner through a weak GC
// handle (native memory never holds a managed object directly); Dispose
// frees the handle with the record.

#include "Platform/iOS/GameKit/GameKit.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "managed/OrvexEngine/SocialPlatforms/GameCenter/GameCenterRecords.h"

#include <cstdint>
#include <string>
#include <vector>

void GameCenterReportScore(int64_t score, const char* leaderboardID);
void GameCenterLoadScores(const char* category);
void GameCenterShowLeaderboardUI();
void GameCenterShowSpecificLeaderboardUI(const char* leaderboardID, int32_t timeScope);

// Reports the score to the platform; its completion queues "ScoreCallbackWrapper"
// with 1 for success, else 0.
void GameCenterSubmitScore(const ios::gamekit::GKScorePtr& score);
// The leaderboard and the player a platform score belongs to (nil when the
// platform gives none).
const ios::gamekit::Text& ScoreLeaderboardID(const ios::gamekit::GKScore& score);
const ios::gamekit::Text& ScorePlayerID(const ios::gamekit::GKScore& score);
// A score record from a platform score: the value split into its low and high 32 bits.
void FillScoreData(OrvexEngine::SocialPlatforms::GameCenter::GcScoreData& record,
                   const ios::gamekit::GKScore& score);
// Sets the query's identifier.
void SetLeaderboardIdentifier(ios::gamekit::GKLeaderboard& leaderboard, const char* identifier);
// Starts the load; the completion keeps the leaderboard alive. The owner handle may be 0 (a load by
// category).
void LoadScoresFor(const ios::gamekit::GKLeaderboardPtr& leaderboard, ScriptingGCHandle owner,
                   bool leaderboardRequest);

struct GcLeaderboardNative
{
    ios::gamekit::GKLeaderboardPtr leaderboard;
    // Weak: the managed list of leaderboards keeps the owner alive.
    ScriptingGCHandle owner = 0;

    ~GcLeaderboardNative() { Destroy(); }
    void CreateLeaderboard();
    void CreateLeaderboardWithPlayerIDs(const std::vector<std::string>& playerIDs);
    void SetOwner(ScriptingObjectPtr object);
    void LoadScores(const char* identifier, int32_t from, int32_t count, int32_t playerScope,
                    int32_t timeScope);
    bool IsLoading() const;
    // Releases the leaderboard and the owner handle.
    void Destroy();
};

class LeaderboardWrapper
{
public:
    void showLeaderboardUI(const std::string& identifier, int32_t timeScope);
    void gameCenterViewControllerDidFinish(ios::gamekit::GKGameCenterViewController* controller);

private:
    ios::gamekit::GKGameCenterViewControllerPtr m_LeaderboardController;
};
