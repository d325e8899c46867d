#pragma once

// A stand-in for the platform's game-services framework. Nothing links it:
// the engine loads it at run time by its path and finds its classes by name
// (ObjectRuntime.h), and it is installed only when a test calls
// GameKitStandIn::Install. What the framework answers is scripted through
// GameKitStandIn: the local player and its sign-in, players and their photos,
// friends, achievements and their descriptions, leaderboard scores, and
// failures. Every completion handler runs on the stand-in's own worker thread,
// in request order (photos in a scripted order when one is set); what the
// engine sent is recorded for the tests to read.
//
// Threading: the script is set on the test's thread before the requests it
// answers; requests may come from any thread; the records, the sign-in state
// and the pending photos are guarded by the stand-in's mutex, which is never
// held while a completion runs.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/iOS/Foundation/ObjectRuntime.h"
#include "Platform/iOS/UIKit/Image.h"

namespace ios::gamekit
{
// The game services' own error, exception and presented controller: apart
// from the view stand-ins' classes of the same names.
struct NSError
{
    std::string localizedDescription;
};
using NSErrorPtr = std::shared_ptr<const NSError>;

// An exception of the platform's object runtime.
class NSException : public std::exception
{
public:
    explicit NSException(std::string reason) : m_Reason(std::move(reason)) {}
    const char* what() const noexcept override { return m_Reason.c_str(); }

private:
    std::string m_Reason;
};

// A view controller the framework hands out to be presented modally.
class UIViewController
{
public:
    virtual ~UIViewController() = default;
    // Presents it from the application's root view controller.
    void PresentModally();
    void Dismiss();
};
using UIViewControllerPtr = std::shared_ptr<UIViewController>;
} // namespace ios::gamekit

namespace ios::gamekit
{
using Text = std::optional<std::string>;

class GKPlayer
{
public:
    virtual ~GKPlayer() = default;
    Text alias;
    Text playerID;
    bool isFriend = false;
    // Size 0 is the small photo. The completion gets the photo or nil, and an error or nil.
    void loadPhotoForSize(int32_t size, std::function<void(UIImagePtr, NSErrorPtr)> completion) const;
};
using GKPlayerPtr = std::shared_ptr<const GKPlayer>;
using GKPlayerList = std::optional<std::vector<GKPlayerPtr>>;

class GKLocalPlayer : public GKPlayer
{
public:
    bool isAuthenticated() const;
    bool isUnderage() const;
    // Called with (view controller or nil, error or nil), possibly several times.
    void setAuthenticateHandler(std::function<void(UIViewControllerPtr, NSErrorPtr)> handler) const;
    void loadFriendPlayers(std::function<void(GKPlayerList, NSErrorPtr)> completion) const;
};

class GKAchievementDescription
{
public:
    Text identifier, title, achievedDescription, unachievedDescription;
    bool isHidden = false;
    int64_t maximumPoints = 0;
    UIImagePtr image;
    bool imageFails = false;
    void loadImage(std::function<void(UIImagePtr, NSErrorPtr)> completion) const;
};
using GKAchievementDescriptionPtr = std::shared_ptr<const GKAchievementDescription>;

class GKAchievement
{
public:
    Text identifier;
    double percentComplete = 0;
    bool isHidden = false;
    bool showsCompletionBanner = false;
    // Seconds since 1970.
    double lastReportedDate = 0;
    bool isCompleted() const { return percentComplete >= 100.0; }
    // Throws NSException when the stand-in is told to.
    void reportAchievement(std::function<void(NSErrorPtr)> completion);
};
using GKAchievementPtr = std::shared_ptr<GKAchievement>;
using GKAchievementList = std::optional<std::vector<GKAchievementPtr>>;

class GKScore
{
public:
    Text leaderboardIdentifier;
    int64_t value = 0;
    double date = 0;
    Text formattedValue;
    Text playerID;
    int64_t rank = 0;
};
using GKScorePtr = std::shared_ptr<GKScore>;

class GKLeaderboard : public std::enable_shared_from_this<GKLeaderboard>
{
public:
    Text identifier;
    int32_t timeScope = 2;
    int32_t playerScope = 0;
    int32_t rangeLocation = 1;
    int32_t rangeLength = 25;
    std::optional<std::vector<std::string>> playerIDs;

    bool isLoading() const;
    // Filled when a load completes.
    GKScorePtr localPlayerScore;
    uint32_t maxRange = 0;
    Text title;
    void loadScores(std::function<void(std::optional<std::vector<GKScorePtr>>, NSErrorPtr)> completion);

private:
    friend class GameKitStandIn;
    std::atomic<bool> m_Loading{false};
};
using GKLeaderboardPtr = std::shared_ptr<GKLeaderboard>;

class GKGameCenterViewController : public UIViewController
{
public:
    // Told when the user closes the view.
    std::function<void(GKGameCenterViewController*)> gameCenterViewControllerDidFinish;
};
using GKGameCenterViewControllerPtr = std::shared_ptr<GKGameCenterViewController>;

// ---- the classes, as found by name ----
struct GKLocalPlayerClass : ObjectClass
{
    const char* GetName() const override { return "GKLocalPlayer"; }
    std::shared_ptr<const GKLocalPlayer> localPlayer() const;
};
struct GKPlayerClass : ObjectClass
{
    const char* GetName() const override { return "GKPlayer"; }
    void loadPlayersForIdentifiers(const std::vector<std::string>& identifiers,
                                   std::function<void(GKPlayerList, NSErrorPtr)> completion) const;
};
struct GKAchievementDescriptionClass : ObjectClass
{
    const char* GetName() const override { return "GKAchievementDescription"; }
    void loadAchievementDescriptions(
        std::function<void(std::optional<std::vector<GKAchievementDescriptionPtr>>, NSErrorPtr)> completion)
        const;
};
struct GKAchievementClass : ObjectClass
{
    const char* GetName() const override { return "GKAchievement"; }
    GKAchievementPtr initWithIdentifier(const std::string& identifier) const;
    void loadAchievements(std::function<void(GKAchievementList, NSErrorPtr)> completion) const;
    void resetAchievements(std::function<void(NSErrorPtr)> completion) const;
};
struct GKScoreClass : ObjectClass
{
    const char* GetName() const override { return "GKScore"; }
    GKScorePtr initWithLeaderboardIdentifier(const std::string& identifier) const;
    void reportScores(const std::vector<GKScorePtr>& scores,
                      std::function<void(NSErrorPtr)> completion) const;
};
struct GKLeaderboardClass : ObjectClass
{
    const char* GetName() const override { return "GKLeaderboard"; }
    GKLeaderboardPtr init() const;
    GKLeaderboardPtr initWithPlayerIDs(const std::vector<std::string>& playerIDs) const;
};
struct GKGameCenterViewControllerClass : ObjectClass
{
    const char* GetName() const override { return "GKGameCenterViewController"; }
    GKGameCenterViewControllerPtr init() const;
};
// Found by name and never used.
struct GKNamedOnlyClass : ObjectClass
{
    explicit GKNamedOnlyClass(const char* name) : m_Name(name) {}
    const char* GetName() const override { return m_Name; }
    const char* m_Name;
};

// ---- what a test scripts and reads ----
struct PlayerScript
{
    Text alias;
    Text playerID;
    bool isFriend = false;
    UIImagePtr photo;
    bool photoFails = false;
};

struct LeaderboardQuery
{
    Text identifier;
    int32_t timeScope;
    int32_t playerScope;
    int32_t rangeLocation;
    int32_t rangeLength;
    std::optional<std::vector<std::string>> playerIDs;
};

struct LeaderboardScript
{
    std::vector<GKScore> scores;
    std::optional<GKScore> localPlayerScore;
    uint32_t maxRange = 0;
    Text title;
};

class GameKitStandIn
{
public:
    static constexpr const char* kFrameworkPath = "/System/Library/Frameworks/GameKit.framework";

    // Installs the framework at its path with fresh scripted state.
    static void Install();
    static void Uninstall();
    static GameKitStandIn& Get();

    // Clears the script and the records (waits for running completions first).
    void Reset();
    // Returns once no completion is queued or running.
    void WaitUntilIdle();

    // ---- the script (set before the requests) ----
    // Sign-in: whether the user signs in; with showSignInView the first handler
    // call brings a view controller and the outcome follows CompleteSignIn.
    bool signInSucceeds = true;
    bool showSignInView = false;
    PlayerScript localPlayer{"Local", "G:1", false, nullptr, false};
    bool underage = false;
    std::vector<PlayerScript> players;  // every player the service knows
    std::vector<std::string> friendIDs; // the local player's friends, by ID
    bool friendsFail = false;
    bool loadPlayersFails = false;
    std::vector<int32_t> photoOrder; // photo completions run in this order of request index
    std::vector<GKAchievementDescription> descriptions;
    bool descriptionsFail = false;
    std::vector<GKAchievement> achievements;
    bool achievementsFail = false;
    bool reportFails = false;
    bool reportThrows = false;
    bool resetFails = false;
    bool submitFails = false;
    bool scoresFail = false;
    std::map<std::string, LeaderboardScript> leaderboards;

    // The user closes the presented view / finishes the sign-in view.
    void CompleteSignIn();
    void FinishPresentedView();

    // ---- the records ----
    struct ReportedAchievement
    {
        std::string identifier;
        double percent;
        bool banner;
    };
    std::vector<ReportedAchievement> ReportedAchievements() const;
    std::vector<std::pair<std::string, int64_t>> ReportedScores() const;
    std::vector<LeaderboardQuery> LeaderboardQueries() const;
    int32_t PlayerLoadRequests() const;
    int32_t PresentedViews() const;
    bool IsAuthenticated() const;

    // ---- used by the framework's classes ----
    void Post(std::function<void()> task);
    void AfterAuthenticate(std::function<void(UIViewControllerPtr, NSErrorPtr)> handler);
    void Presented(UIViewController* controller);
    void Dismissed(UIViewController* controller);
    void RecordReport(const GKAchievement& achievement);
    void RecordScore(const GKScore& score);
    void CountPlayerLoad();
    void
    StartLeaderboardLoad(GKLeaderboard& leaderboard,
                         std::function<void(std::optional<std::vector<GKScorePtr>>, NSErrorPtr)> completion);
    void LoadPhoto(const GKPlayer& player, std::function<void(UIImagePtr, NSErrorPtr)> completion);
    GKPlayerPtr MakePlayer(const PlayerScript& script) const;
    const PlayerScript* FindPlayer(const std::string& id) const;
    std::shared_ptr<const GKLocalPlayer> LocalPlayer();

    ~GameKitStandIn();

private:
    GameKitStandIn();
    struct State;
    std::unique_ptr<State> m_State;
};
} // namespace ios::gamekit
