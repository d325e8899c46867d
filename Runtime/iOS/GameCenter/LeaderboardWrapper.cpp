#include "Runtime/iOS/GameCenter/LeaderboardWrapper.h"

#include "Platform/Zembla/Zembla.h"
#include "Platform/iOS/Foundation/SystemLog.h"
#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Mono/Scripting/ScriptingInvocation.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/iOS/GameCenter/GameCenterCallbacks.h"
#include "Runtime/iOS/GameCenter/GameKitClasses.h"
#include "managed/OrvexEngine/SocialPlatforms/GameCenter/GameCenterRecords.h"

#include <memory>
#include <mutex>

using OrvexEngine::SocialPlatforms::GameCenter::GcScoreData;

namespace
{
constexpr int32_t kScoreRecordSize = 48;
static_assert(sizeof(GcScoreData) == kScoreRecordSize);

std::mutex s_ViewMutex;
std::unique_ptr<LeaderboardWrapper> s_SharedView;

zembla::Ref<zembla::String> ManagedText(const ios::gamekit::Text& text)
{
    return zembla::Ref<zembla::String>(text ? ScriptingStringNew(text->c_str()) : nullptr);
}

} // namespace

const ios::gamekit::Text& ScoreLeaderboardID(const ios::gamekit::GKScore& score)
{
    return score.leaderboardIdentifier;
}

const ios::gamekit::Text& ScorePlayerID(const ios::gamekit::GKScore& score)
{
    return score.playerID;
}

void FillScoreData(GcScoreData& record, const ios::gamekit::GKScore& score)
{
    record.category = ManagedText(ScoreLeaderboardID(score));
    record.valueLow = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(score.value)));
    record.valueHigh = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(score.value) >> 32));
    record.date = static_cast<int32_t>(score.date);
    record.formattedValue = ManagedText(score.formattedValue);
    record.playerID = ManagedText(ScorePlayerID(score));
    record.rank = static_cast<int32_t>(score.rank);
}

namespace
{

// An instance method of the owner's class, found by name.
ScriptingMethodPtr OwnerMethod(ScriptingObjectPtr owner, const char* name, int32_t parameterCount)
{
    return ScriptingClassGetMethod(ScriptingObjectGetClass(owner), name, parameterCount);
}

void PassLeaderboardExtras(const ios::gamekit::GKLeaderboard& leaderboard, ScriptingObjectPtr owner)
{
    ScriptingExceptionPtr exception = nullptr;
    if (leaderboard.localPlayerScore != nullptr)
    {
        GcScoreData record{};
        FillScoreData(record, *leaderboard.localPlayerScore);
        ScriptingInvocation invocation(OwnerMethod(owner, "SetLocalScore", 1));
        invocation.object = owner;
        invocation.AddStruct(&record);
        invocation.Invoke(&exception);
    }
    {
        uint32_t maxRange = leaderboard.maxRange;
        ScriptingInvocation invocation(OwnerMethod(owner, "SetMaxRange", 1));
        invocation.object = owner;
        invocation.AddStruct(&maxRange);
        invocation.Invoke(&exception);
    }
    {
        ScriptingInvocation invocation(OwnerMethod(owner, "SetTitle", 1));
        invocation.object = owner;
        invocation.AddString(leaderboard.title.value_or("").c_str());
        invocation.Invoke(&exception);
    }
}
} // namespace

void SetLeaderboardIdentifier(ios::gamekit::GKLeaderboard& leaderboard, const char* identifier)
{
    leaderboard.identifier = std::string(identifier != nullptr ? identifier : "");
}

void LoadScoresFor(const ios::gamekit::GKLeaderboardPtr& leaderboard, ScriptingGCHandle owner,
                   bool leaderboardRequest)
{
    if (leaderboard == nullptr)
        return;
    leaderboard->loadScores(
        [leaderboard, owner,
         leaderboardRequest](const std::optional<std::vector<ios::gamekit::GKScorePtr>>& scores,
                             const ios::gamekit::NSErrorPtr& error)
        {
            RunGameCenterCallbackWork(
                [leaderboard, owner, leaderboardRequest, scores, error]
                {
                    const int32_t count = scores ? static_cast<int32_t>(scores->size()) : 0;
                    ScriptingArrayPtr array = NewGameCenterRecordArray(
                        GetCommonScriptingClasses().gcScoreData, "GcScoreData", kScoreRecordSize, count);
                    if (error != nullptr)
                    {
                        ios::SystemLog("Failed to load scores %s\n", error->localizedDescription.c_str());
                        if (leaderboardRequest)
                            QueueGameCenterCallback("LeaderboardCallbackWrapper", 0);
                    }
                    else
                    {
                        for (int32_t i = 0; array != nullptr && i < count; ++i)
                        {
                            const ios::gamekit::GKScore& score = *(*scores)[static_cast<size_t>(i)];
                            ios::SystemLog("Nr %d: %s - %s - %.0f\n", i,
                                           ScorePlayerID(score).value_or("(null)").c_str(),
                                           score.formattedValue.value_or("(null)").c_str(), score.date);
                            FillScoreData(*static_cast<GcScoreData*>(
                                              ScriptingArrayElementAddress(array, i, kScoreRecordSize)),
                                          score);
                        }
                        if (leaderboardRequest)
                        {
                            // The owner may have been collected meanwhile: then nobody waits for the scores.
                            ScriptingObjectPtr target =
                                owner != 0 ? ScriptingGCHandleGetTarget(owner) : nullptr;
                            if (target != nullptr)
                            {
                                ScriptingInvocation setScores(OwnerMethod(target, "SetScores", 1));
                                setScores.object = target;
                                setScores.AddArray(array);
                                if (setScores.Check())
                                {
                                    ScriptingExceptionPtr exception = nullptr;
                                    setScores.Invoke(&exception);
                                }
                                PassLeaderboardExtras(*leaderboard, target);
                            }
                            QueueGameCenterCallback("LeaderboardCallbackWrapper", 1);
                        }
                    }
                    if (!leaderboardRequest)
                        InvokeGameCenterCallbackArray("ScoreLoaderCallbackWrapper", array);
                });
        });
}

// ---- entry points ----
void GameCenterReportScore(int64_t score, const char* leaderboardID)
{
    const ios::gamekit::GKScoreClass* klass = GetGKScoreClass();
    if (klass == nullptr)
        return;
    ios::gamekit::GKScorePtr report =
        klass->initWithLeaderboardIdentifier(leaderboardID != nullptr ? leaderboardID : "");
    report->value = score;
    GameCenterSubmitScore(report);
}

void GameCenterSubmitScore(const ios::gamekit::GKScorePtr& score)
{
    const ios::gamekit::GKScoreClass* klass = GetGKScoreClass();
    if (klass == nullptr || score == nullptr)
        return;
    klass->reportScores({score}, [](const ios::gamekit::NSErrorPtr& error)
                        { QueueGameCenterCallback("ScoreCallbackWrapper", error == nullptr ? 1 : 0); });
}

void GameCenterLoadScores(const char* category)
{
    const ios::gamekit::GKLeaderboardClass* klass = GetGKLeaderboardClass();
    if (klass == nullptr)
        return;
    ios::gamekit::GKLeaderboardPtr leaderboard = klass->init();
    SetLeaderboardIdentifier(*leaderboard, category);
    leaderboard->timeScope = 2;
    leaderboard->rangeLocation = 1;
    leaderboard->rangeLength = 1;
    LoadScoresFor(leaderboard, 0, false);
}

void GameCenterShowLeaderboardUI()
{
    GameCenterShowSpecificLeaderboardUI(nullptr, 2);
}

void GameCenterShowSpecificLeaderboardUI(const char* leaderboardID, int32_t timeScope)
{
    LeaderboardWrapper* view;
    {
        std::lock_guard<std::mutex> lock(s_ViewMutex);
        if (s_SharedView == nullptr)
            s_SharedView = std::make_unique<LeaderboardWrapper>();
        view = s_SharedView.get();
    }
    view->showLeaderboardUI(leaderboardID != nullptr ? leaderboardID : "", timeScope);
}

// ---- GcLeaderboardNative ----
void GcLeaderboardNative::CreateLeaderboard()
{
    const ios::gamekit::GKLeaderboardClass* klass = GetGKLeaderboardClass();
    leaderboard = klass != nullptr ? klass->init() : nullptr;
}

void GcLeaderboardNative::CreateLeaderboardWithPlayerIDs(const std::vector<std::string>& playerIDs)
{
    const ios::gamekit::GKLeaderboardClass* klass = GetGKLeaderboardClass();
    leaderboard = klass != nullptr ? klass->initWithPlayerIDs(playerIDs) : nullptr;
}

void GcLeaderboardNative::SetOwner(ScriptingObjectPtr object)
{
    if (owner != 0)
        ScriptingGCHandleFree(owner);
    owner = object != nullptr ? zembla_gchandle_new_weakref(ToManagedObject(object)) : 0;
}

void GcLeaderboardNative::LoadScores(const char* identifier, int32_t from, int32_t count, int32_t playerScope,
                                     int32_t timeScope)
{
    if (leaderboard == nullptr)
        return;
    SetLeaderboardIdentifier(*leaderboard, identifier);
    leaderboard->timeScope = timeScope;
    leaderboard->playerScope = playerScope;
    leaderboard->rangeLocation = from;
    leaderboard->rangeLength = count;
    LoadScoresFor(leaderboard, owner, true);
}

bool GcLeaderboardNative::IsLoading() const
{
    return leaderboard != nullptr && leaderboard->isLoading();
}

void GcLeaderboardNative::Destroy()
{
    leaderboard = nullptr;
    if (owner != 0)
    {
        ScriptingGCHandleFree(owner);
        owner = 0;
    }
}

// ---- LeaderboardWrapper ----
void LeaderboardWrapper::showLeaderboardUI(const std::string&, int32_t)
{
    const ios::gamekit::GKGameCenterViewControllerClass* klass = GetGKGameCenterViewControllerClass();
    m_LeaderboardController = klass != nullptr ? klass->init() : nullptr;
    if (m_LeaderboardController == nullptr)
        return;
    m_LeaderboardController->gameCenterViewControllerDidFinish =
        [this](ios::gamekit::GKGameCenterViewController* controller)
    { gameCenterViewControllerDidFinish(controller); };
    NotifyApplicationFocus(false);
    m_LeaderboardController->PresentModally();
}

void LeaderboardWrapper::gameCenterViewControllerDidFinish(
    ios::gamekit::GKGameCenterViewController* controller)
{
    // The call comes from inside this view's own handler: the released owner
    // is kept until the next one is released.
    static std::unique_ptr<LeaderboardWrapper> s_Released;
    {
        std::lock_guard<std::mutex> lock(s_ViewMutex);
        if (s_SharedView.get() == this)
            s_Released = std::move(s_SharedView);
    }
    NotifyApplicationFocus(true);
    controller->Dismiss();
}
