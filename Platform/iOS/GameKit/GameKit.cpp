#include "Platform/iOS/GameKit/GameKit.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace ios::gamekit
{
void UIViewController::PresentModally()
{
    GameKitStandIn::Get().Presented(this);
}

void UIViewController::Dismiss()
{
    GameKitStandIn::Get().Dismissed(this);
}
} // namespace ios::gamekit

namespace ios::gamekit
{
namespace
{
NSErrorPtr MakeError(const char* text)
{
    return std::make_shared<const NSError>(NSError{text});
}
} // namespace

struct GameKitStandIn::State
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> tasks;
    bool running = false;
    bool stopping = false;
    std::thread worker;

    bool authenticated = false;
    bool signInViewShown = false;
    std::function<void(UIViewControllerPtr, NSErrorPtr)> authenticateHandler;
    std::shared_ptr<GKLocalPlayer> localPlayer;
    std::vector<std::function<void()>> pendingPhotos;
    std::vector<ReportedAchievement> reported;
    std::vector<std::pair<std::string, int64_t>> scores;
    std::vector<LeaderboardQuery> queries;
    int32_t playerLoads = 0;
    std::vector<UIViewController*> presented;
};

GameKitStandIn::GameKitStandIn() : m_State(std::make_unique<State>())
{
    m_State->worker = std::thread(
        [state = m_State.get()]
        {
            std::unique_lock<std::mutex> lock(state->mutex);
            for (;;)
            {
                state->changed.wait(lock, [state] { return state->stopping || !state->tasks.empty(); });
                if (state->tasks.empty())
                    return;
                std::function<void()> task = std::move(state->tasks.front());
                state->tasks.pop_front();
                state->running = true;
                lock.unlock();
                task();
                lock.lock();
                state->running = false;
                state->changed.notify_all();
            }
        });
}

GameKitStandIn::~GameKitStandIn()
{
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        m_State->stopping = true;
    }
    m_State->changed.notify_all();
    m_State->worker.join();
}

GameKitStandIn& GameKitStandIn::Get()
{
    static GameKitStandIn s_StandIn;
    return s_StandIn;
}

void GameKitStandIn::Install()
{
    Get().Reset();
    // The classes live for the process, as a loaded framework's do: the engine
    // keeps them after its one lookup, so every install hands the framework
    // the same ones.
    static const std::vector<std::shared_ptr<const ObjectClass>> s_Classes = {
        std::make_shared<GKNamedOnlyClass>("GKLeaderboardViewController"),
        std::make_shared<GKScoreClass>(),
        std::make_shared<GKAchievementClass>(),
        std::make_shared<GKAchievementDescriptionClass>(),
        std::make_shared<GKLeaderboardClass>(),
        std::make_shared<GKPlayerClass>(),
        std::make_shared<GKNamedOnlyClass>("GKAchievementViewController"),
        std::make_shared<GKGameCenterViewControllerClass>(),
        std::make_shared<GKLocalPlayerClass>()};
    InstallFrameworkBundle(kFrameworkPath, s_Classes);
}

void GameKitStandIn::Uninstall()
{
    UninstallFrameworkBundle(kFrameworkPath);
}

void GameKitStandIn::Reset()
{
    WaitUntilIdle();
    signInSucceeds = true;
    showSignInView = false;
    localPlayer = PlayerScript{"Local", "G:1", false, nullptr, false};
    underage = false;
    players.clear();
    friendIDs.clear();
    friendsFail = loadPlayersFails = descriptionsFail = achievementsFail = false;
    reportFails = reportThrows = resetFails = submitFails = scoresFail = false;
    photoOrder.clear();
    descriptions.clear();
    achievements.clear();
    leaderboards.clear();
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->authenticated = false;
    m_State->signInViewShown = false;
    m_State->authenticateHandler = nullptr;
    m_State->localPlayer = nullptr;
    m_State->pendingPhotos.clear();
    m_State->reported.clear();
    m_State->scores.clear();
    m_State->queries.clear();
    m_State->playerLoads = 0;
    m_State->presented.clear();
}

void GameKitStandIn::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_State->mutex);
    m_State->changed.wait(lock, [this] { return m_State->tasks.empty() && !m_State->running; });
}

void GameKitStandIn::Post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        m_State->tasks.push_back(std::move(task));
    }
    m_State->changed.notify_all();
}

std::shared_ptr<const GKLocalPlayer> GameKitStandIn::LocalPlayer()
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    if (m_State->localPlayer == nullptr)
    {
        m_State->localPlayer = std::make_shared<GKLocalPlayer>();
        m_State->localPlayer->alias = localPlayer.alias;
        m_State->localPlayer->playerID = localPlayer.playerID;
    }
    return m_State->localPlayer;
}

bool GameKitStandIn::IsAuthenticated() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->authenticated;
}

void GameKitStandIn::AfterAuthenticate(std::function<void(UIViewControllerPtr, NSErrorPtr)> handler)
{
    bool showView = false;
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        m_State->authenticateHandler = handler;
        showView = showSignInView && !m_State->signInViewShown;
        if (showView)
            m_State->signInViewShown = true;
        else
            m_State->authenticated = signInSucceeds;
    }
    const bool succeeds = signInSucceeds;
    Post(
        [handler = std::move(handler), showView, succeeds]
        {
            if (showView)
                handler(std::make_shared<UIViewController>(), nullptr);
            else
                handler(nullptr, succeeds ? nullptr : MakeError("The player did not sign in."));
        });
}

void GameKitStandIn::CompleteSignIn()
{
    std::function<void(UIViewControllerPtr, NSErrorPtr)> handler;
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        m_State->authenticated = signInSucceeds;
        handler = m_State->authenticateHandler;
    }
    if (handler == nullptr)
        return;
    const bool succeeds = signInSucceeds;
    Post([handler, succeeds]
         { handler(nullptr, succeeds ? nullptr : MakeError("The player did not sign in.")); });
}

void GameKitStandIn::Presented(UIViewController* controller)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->presented.push_back(controller);
}

void GameKitStandIn::Dismissed(UIViewController* controller)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    auto& presented = m_State->presented;
    presented.erase(std::remove(presented.begin(), presented.end(), controller), presented.end());
}

void GameKitStandIn::FinishPresentedView()
{
    GKGameCenterViewController* view = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        for (UIViewController* controller : m_State->presented)
            if ((view = dynamic_cast<GKGameCenterViewController*>(controller)) != nullptr)
                break;
    }
    if (view != nullptr && view->gameCenterViewControllerDidFinish)
        view->gameCenterViewControllerDidFinish(view);
}

int32_t GameKitStandIn::PresentedViews() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return static_cast<int32_t>(m_State->presented.size());
}

const PlayerScript* GameKitStandIn::FindPlayer(const std::string& id) const
{
    if (localPlayer.playerID == id)
        return &localPlayer;
    for (const PlayerScript& player : players)
        if (player.playerID == id)
            return &player;
    return nullptr;
}

GKPlayerPtr GameKitStandIn::MakePlayer(const PlayerScript& script) const
{
    auto player = std::make_shared<GKPlayer>();
    player->alias = script.alias;
    player->playerID = script.playerID;
    player->isFriend = script.isFriend;
    return player;
}

void GameKitStandIn::LoadPhoto(const GKPlayer& player, std::function<void(UIImagePtr, NSErrorPtr)> completion)
{
    const PlayerScript* script = player.playerID ? FindPlayer(*player.playerID) : nullptr;
    UIImagePtr photo = script != nullptr ? script->photo : nullptr;
    const bool fails = script == nullptr || script->photoFails;
    std::function<void()> task = [completion = std::move(completion), photo, fails]
    { completion(photo, fails ? MakeError("No photo.") : nullptr); };
    if (photoOrder.empty())
    {
        Post(std::move(task));
        return;
    }
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        m_State->pendingPhotos.push_back(std::move(task));
        if (m_State->pendingPhotos.size() < photoOrder.size())
            return;
        batch.swap(m_State->pendingPhotos);
    }
    for (int32_t index : photoOrder)
        if (index >= 0 && index < static_cast<int32_t>(batch.size()))
            Post(std::move(batch[index]));
}

void GameKitStandIn::RecordReport(const GKAchievement& achievement)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->reported.push_back({achievement.identifier.value_or(""), achievement.percentComplete,
                                 achievement.showsCompletionBanner});
}

void GameKitStandIn::RecordScore(const GKScore& score)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->scores.emplace_back(score.leaderboardIdentifier.value_or(""), score.value);
}

std::vector<GameKitStandIn::ReportedAchievement> GameKitStandIn::ReportedAchievements() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->reported;
}

std::vector<std::pair<std::string, int64_t>> GameKitStandIn::ReportedScores() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->scores;
}

std::vector<LeaderboardQuery> GameKitStandIn::LeaderboardQueries() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->queries;
}

void GameKitStandIn::CountPlayerLoad()
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    ++m_State->playerLoads;
}

int32_t GameKitStandIn::PlayerLoadRequests() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->playerLoads;
}

void GameKitStandIn::StartLeaderboardLoad(
    GKLeaderboard& leaderboard,
    std::function<void(std::optional<std::vector<GKScorePtr>>, NSErrorPtr)> completion)
{
    {
        std::lock_guard<std::mutex> lock(m_State->mutex);
        m_State->queries.push_back({leaderboard.identifier, leaderboard.timeScope, leaderboard.playerScope,
                                    leaderboard.rangeLocation, leaderboard.rangeLength,
                                    leaderboard.playerIDs});
    }
    leaderboard.m_Loading = true;
    GKLeaderboardPtr held = leaderboard.shared_from_this();
    const bool fails = scoresFail;
    auto found = leaderboards.find(leaderboard.identifier.value_or(""));
    const LeaderboardScript script = found != leaderboards.end() ? found->second : LeaderboardScript{};
    Post(
        [held, completion = std::move(completion), fails, script]
        {
            if (fails)
            {
                held->m_Loading = false;
                completion(std::nullopt, MakeError("The scores did not load."));
                return;
            }
            std::vector<GKScorePtr> scores;
            for (const GKScore& score : script.scores)
            {
                if (held->playerIDs && std::find(held->playerIDs->begin(), held->playerIDs->end(),
                                                 score.playerID.value_or("")) == held->playerIDs->end())
                    continue;
                if (score.rank < held->rangeLocation ||
                    score.rank >= int64_t(held->rangeLocation) + held->rangeLength)
                    continue;
                scores.push_back(std::make_shared<GKScore>(score));
            }
            held->localPlayerScore =
                script.localPlayerScore ? std::make_shared<GKScore>(*script.localPlayerScore) : nullptr;
            held->maxRange = script.maxRange;
            held->title = script.title;
            held->m_Loading = false;
            completion(std::move(scores), nullptr);
        });
}

// ---- instances ----
void GKPlayer::loadPhotoForSize(int32_t, std::function<void(UIImagePtr, NSErrorPtr)> completion) const
{
    GameKitStandIn::Get().LoadPhoto(*this, std::move(completion));
}

bool GKLocalPlayer::isAuthenticated() const
{
    return GameKitStandIn::Get().IsAuthenticated();
}

bool GKLocalPlayer::isUnderage() const
{
    return GameKitStandIn::Get().underage;
}

void GKLocalPlayer::setAuthenticateHandler(std::function<void(UIViewControllerPtr, NSErrorPtr)> handler) const
{
    GameKitStandIn::Get().AfterAuthenticate(std::move(handler));
}

void GKLocalPlayer::loadFriendPlayers(std::function<void(GKPlayerList, NSErrorPtr)> completion) const
{
    GameKitStandIn& standIn = GameKitStandIn::Get();
    if (standIn.friendsFail)
    {
        standIn.Post([completion = std::move(completion)]
                     { completion(std::nullopt, MakeError("Friends are unavailable.")); });
        return;
    }
    std::vector<GKPlayerPtr> friends;
    for (const std::string& id : standIn.friendIDs)
        if (const PlayerScript* script = standIn.FindPlayer(id))
            friends.push_back(standIn.MakePlayer(*script));
    standIn.Post([completion = std::move(completion), friends] { completion(friends, nullptr); });
}

void GKAchievementDescription::loadImage(std::function<void(UIImagePtr, NSErrorPtr)> completion) const
{
    UIImagePtr photo = image;
    const bool fails = imageFails;
    GameKitStandIn::Get().Post(
        [completion = std::move(completion), photo, fails]
        { completion(fails ? nullptr : photo, fails ? MakeError("No image.") : nullptr); });
}

void GKAchievement::reportAchievement(std::function<void(NSErrorPtr)> completion)
{
    GameKitStandIn& standIn = GameKitStandIn::Get();
    if (standIn.reportThrows)
        throw NSException("The achievement could not be sent.");
    standIn.RecordReport(*this);
    const bool fails = standIn.reportFails;
    standIn.Post([completion = std::move(completion), fails]
                 { completion(fails ? MakeError("The report failed.") : nullptr); });
}

bool GKLeaderboard::isLoading() const
{
    return m_Loading;
}

void GKLeaderboard::loadScores(
    std::function<void(std::optional<std::vector<GKScorePtr>>, NSErrorPtr)> completion)
{
    GameKitStandIn::Get().StartLeaderboardLoad(*this, std::move(completion));
}

// ---- classes ----
std::shared_ptr<const GKLocalPlayer> GKLocalPlayerClass::localPlayer() const
{
    return GameKitStandIn::Get().LocalPlayer();
}

void GKPlayerClass::loadPlayersForIdentifiers(const std::vector<std::string>& identifiers,
                                              std::function<void(GKPlayerList, NSErrorPtr)> completion) const
{
    GameKitStandIn& standIn = GameKitStandIn::Get();
    standIn.CountPlayerLoad();
    if (standIn.loadPlayersFails)
    {
        standIn.Post([completion = std::move(completion)]
                     { completion(std::nullopt, MakeError("Players are unavailable.")); });
        return;
    }
    std::vector<GKPlayerPtr> found;
    for (const std::string& id : identifiers)
        if (const PlayerScript* script = standIn.FindPlayer(id))
            found.push_back(standIn.MakePlayer(*script));
    standIn.Post([completion = std::move(completion), found] { completion(found, nullptr); });
}

void GKAchievementDescriptionClass::loadAchievementDescriptions(
    std::function<void(std::optional<std::vector<GKAchievementDescriptionPtr>>, NSErrorPtr)> completion) const
{
    GameKitStandIn& standIn = GameKitStandIn::Get();
    if (standIn.descriptionsFail)
    {
        standIn.Post([completion = std::move(completion)]
                     { completion(std::nullopt, MakeError("Descriptions are unavailable.")); });
        return;
    }
    std::vector<GKAchievementDescriptionPtr> list;
    for (const GKAchievementDescription& description : standIn.descriptions)
        list.push_back(std::make_shared<GKAchievementDescription>(description));
    standIn.Post([completion = std::move(completion), list] { completion(list, nullptr); });
}

GKAchievementPtr GKAchievementClass::initWithIdentifier(const std::string& identifier) const
{
    auto achievement = std::make_shared<GKAchievement>();
    achievement->identifier = identifier;
    return achievement;
}

void GKAchievementClass::loadAchievements(std::function<void(GKAchievementList, NSErrorPtr)> completion) const
{
    GameKitStandIn& standIn = GameKitStandIn::Get();
    if (standIn.achievementsFail)
    {
        standIn.Post([completion = std::move(completion)]
                     { completion(std::nullopt, MakeError("Achievements are unavailable.")); });
        return;
    }
    std::vector<GKAchievementPtr> list;
    for (const GKAchievement& achievement : standIn.achievements)
        list.push_back(std::make_shared<GKAchievement>(achievement));
    standIn.Post([completion = std::move(completion), list] { completion(list, nullptr); });
}

void GKAchievementClass::resetAchievements(std::function<void(NSErrorPtr)> completion) const
{
    GameKitStandIn& standIn = GameKitStandIn::Get();
    const bool fails = standIn.resetFails;
    standIn.Post([completion = std::move(completion), fails]
                 { completion(fails ? MakeError("The reset failed.") : nullptr); });
}

GKScorePtr GKScoreClass::initWithLeaderboardIdentifier(const std::string& identifier) const
{
    auto score = std::make_shared<GKScore>();
    score->leaderboardIdentifier = identifier;
    return score;
}

void GKScoreClass::reportScores(const std::vector<GKScorePtr>& scores,
                                std::function<void(NSErrorPtr)> completion) const
{
    GameKitStandIn& standIn = GameKitStandIn::Get();
    for (const GKScorePtr& score : scores)
        standIn.RecordScore(*score);
    const bool fails = standIn.submitFails;
    standIn.Post([completion = std::move(completion), fails]
                 { completion(fails ? MakeError("The score was not sent.") : nullptr); });
}

GKLeaderboardPtr GKLeaderboardClass::init() const
{
    return std::make_shared<GKLeaderboard>();
}

GKLeaderboardPtr GKLeaderboardClass::initWithPlayerIDs(const std::vector<std::string>& playerIDs) const
{
    auto leaderboard = std::make_shared<GKLeaderboard>();
    leaderboard->playerIDs = playerIDs;
    return leaderboard;
}

GKGameCenterViewControllerPtr GKGameCenterViewControllerClass::init() const
{
    return std::make_shared<GKGameCenterViewController>();
}
} // namespace ios::gamekit
