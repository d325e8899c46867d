#include "Runtime/iOS/GameCenter/GameCenterLocalPlayer.h"

#include "Runtime/Mono/Scripting/CommonScriptingClasses.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/iOS/GameCenter/GameCenterCallbacks.h"
#include "Runtime/iOS/GameCenter/GameCenterImages.h"
#include "Runtime/iOS/GameCenter/GameKitClasses.h"
#include "managed/OrvexEngine/SocialPlatforms/GameCenter/GameCenterRecords.h"

#include <algorithm>
#include <atomic>

using OrvexEngine::SocialPlatforms::GameCenter::GcUserProfileData;

namespace
{
std::atomic<bool> s_SignInViewShown{false};
// Shared by friend and user photo loads; completions run on the framework's threads.
std::atomic<int32_t> s_PlayerPhotoCounter{0};

const char* ClearCallback(bool friends)
{
    return friends ? "ClearFriends" : "ClearUsers";
}
const char* SetCallback(bool friends)
{
    return friends ? "SetFriends" : "SetUser";
}
const char* ImageCallback(bool friends)
{
    return friends ? "SetFriendImage" : "SetUserImage";
}

void TriggerPlayersCallback(bool friends)
{
    if (friends)
        QueueGameCenterCallback("TriggerFriendsCallbackWrapper", 1);
    else
        QueueGameCenterCallbackNoArg("TriggerUsersCallbackWrapper");
}

zembla::Ref<zembla::String> ManagedText(const ios::gamekit::Text& text)
{
    return zembla::Ref<zembla::String>(text ? ScriptingStringNew(text->c_str()) : nullptr);
}

template <class T> zembla::Ref<T> AsRef(ScriptingObjectPtr object)
{
    return zembla::Ref<T>::FromObjectUnchecked(ToManagedObject(object));
}
} // namespace

// ---- the record ----
GameCenterLocalPlayer& GetGameCenterLocalPlayer()
{
    static GameCenterLocalPlayer* s_Player = []
    {
        StoreGameCenterDomain();
        return new GameCenterLocalPlayer(GetGKLocalPlayerClass() != nullptr);
    }();
    return *s_Player;
}

void GameCenterLocalPlayer::Authenticate()
{
    if (!m_GameKitAvailable)
    {
        InvokeGameCenterCallbackInt("AuthenticateCallbackWrapper", 0);
        return;
    }
    std::shared_ptr<const ios::gamekit::GKLocalPlayer> player = GetGKLocalPlayer();
    if (player->isAuthenticated())
    {
        InvokeGameCenterCallbackInt("AuthenticateCallbackWrapper", 1);
        return;
    }
    std::weak_ptr<const ios::gamekit::GKLocalPlayer> weakPlayer = player;
    player->setAuthenticateHandler(
        [weakPlayer](const ios::gamekit::UIViewControllerPtr& viewController, const ios::gamekit::NSErrorPtr&)
        { OnAuthenticationResult(weakPlayer.lock(), viewController); });
}

void OnAuthenticationResult(const std::shared_ptr<const ios::gamekit::GKLocalPlayer>& player,
                            const ios::gamekit::UIViewControllerPtr& viewController)
{
    if (viewController != nullptr)
    {
        s_SignInViewShown = true;
        // Focus and views belong to the main thread.
        QueueGameCenterMainThreadWork(
            [viewController]
            {
                NotifyApplicationFocus(false);
                viewController->PresentModally();
            });
        return;
    }
    if (s_SignInViewShown.exchange(false))
        QueueGameCenterMainThreadWork([] { NotifyApplicationFocus(true); });
    if (player != nullptr && player->isAuthenticated())
    {
        player->loadPhotoForSize(
            0,
            [](const ios::UIImagePtr& photo, const ios::gamekit::NSErrorPtr& error)
            {
                RunGameCenterCallbackWork(
                    [photo, error]
                    { GetGameCenterLocalPlayer().SetUserImage(UserImageFromPhotoResult(photo, error)); });
                QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
            });
        return;
    }
    QueueGameCenterCallback("AuthenticateCallbackWrapper", 0);
}

bool GameCenterLocalPlayer::IsAuthenticated() const
{
    return m_GameKitAvailable && GetGKLocalPlayer()->isAuthenticated();
}

EngineString GameCenterLocalPlayer::GetUserName() const
{
    if (!m_GameKitAvailable)
        return EngineString();
    const ios::gamekit::Text& alias = GetGKLocalPlayer()->alias;
    return alias ? EngineString(alias->c_str()) : EngineString();
}

EngineString GameCenterLocalPlayer::GetUserID() const
{
    if (!m_GameKitAvailable)
        return EngineString();
    const ios::gamekit::Text& id = GetGKLocalPlayer()->playerID;
    return id ? EngineString(id->c_str()) : EngineString();
}

bool GameCenterLocalPlayer::IsUnderage() const
{
    return m_GameKitAvailable && GetGKLocalPlayer()->isUnderage();
}

void GameCenterLocalPlayer::SetUserImage(ScriptingObjectPtr image)
{
    std::lock_guard<std::mutex> lock(m_ImageMutex);
    if (m_UserImage != 0)
        ScriptingGCHandleFree(m_UserImage);
    m_UserImage = image != nullptr ? ScriptingGCHandleNewPinned(image) : 0;
}

ScriptingObjectPtr GameCenterLocalPlayer::GetUserImage()
{
    if (IsAuthenticated())
    {
        std::lock_guard<std::mutex> lock(m_ImageMutex);
        if (m_UserImage != 0)
            return ScriptingGCHandleGetTarget(m_UserImage);
    }
    ScriptingObjectPtr image = CreateBlankUserImage();
    SetUserImage(image);
    return image;
}

void GameCenterLocalPlayer::LoadFriends()
{
    if (IsAuthenticated())
        PlayerWrapper::loadFriends();
    else
        InvokeGameCenterCallbackInt("TriggerFriendsCallbackWrapper", 0);
}

// ---- users ----
std::vector<std::string> NSArrayFromManagedStrings(ScriptingArrayPtr strings)
{
    const int32_t count = ScriptingArrayLength(strings);
    std::vector<std::string> result;
    result.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        auto* element = reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetRef(strings, i));
        result.emplace_back(ScriptingStringToCpp(element).c_str());
    }
    return result;
}

void GameCenterLoadUsers(ScriptingArrayPtr playerIDs)
{
    const std::vector<std::string> ids = NSArrayFromManagedStrings(playerIDs);
    PlayerWrapper::loadUserIds(&ids, false);
}

// ---- PlayerWrapper ----
void PlayerWrapper::loadFriends()
{
    std::shared_ptr<const ios::gamekit::GKLocalPlayer> player = GetGKLocalPlayer();
    if (player == nullptr)
        return;
    player->loadFriendPlayers(
        [](ios::gamekit::GKPlayerList players, const ios::gamekit::NSErrorPtr&)
        {
            static const std::vector<ios::gamekit::GKPlayerPtr> kNone;
            processUsers(players ? *players : kNone, true,
                         [](const ios::gamekit::GKPlayer&) { return true; });
        });
}

void PlayerWrapper::loadUserIds(const std::vector<std::string>* ids, bool withCondition)
{
    if (ids == nullptr || ids->empty())
    {
        TriggerPlayersCallback(withCondition);
        return;
    }
    const ios::gamekit::GKPlayerClass* playerClass = GetGKPlayerClass();
    if (playerClass == nullptr)
        return;
    playerClass->loadPlayersForIdentifiers(
        *ids,
        [withCondition](ios::gamekit::GKPlayerList players, const ios::gamekit::NSErrorPtr& error)
        {
            if (!players || error != nullptr)
            {
                TriggerPlayersCallback(withCondition);
                return;
            }
            if (withCondition)
            {
                processUsers(*players, true, [](const ios::gamekit::GKPlayer&) { return true; });
                return;
            }
            std::shared_ptr<const ios::gamekit::GKLocalPlayer> local = GetGKLocalPlayer();
            std::vector<ios::gamekit::GKPlayerPtr> users = *players;
            local->loadFriendPlayers(
                [users](const ios::gamekit::GKPlayerList& friends, const ios::gamekit::NSErrorPtr&)
                { processNonFriendUsersUsingNewAPI(users, friends); });
        });
}

void PlayerWrapper::processNonFriendUsersUsingNewAPI(const std::vector<ios::gamekit::GKPlayerPtr>& users,
                                                     const ios::gamekit::GKPlayerList& friends)
{
    SortedStringSet friendIDs;
    if (friends)
        for (const ios::gamekit::GKPlayerPtr& player : *friends)
            if (player->playerID)
                friendIDs.Insert(*player->playerID);
    processUsers(users, false,
                 [friendIDs](const ios::gamekit::GKPlayer& player)
                 { return player.playerID && friendIDs.Contains(*player.playerID); });
}

void PlayerWrapper::processUsers(const std::vector<ios::gamekit::GKPlayerPtr>& players, bool withCondition,
                                 const FriendTest& friendCallback)
{
    const int32_t count = static_cast<int32_t>(players.size());
    RunGameCenterCallbackWork(
        [players, withCondition, friendCallback, count]
        {
            InvokeGameCenterCallbackInt(ClearCallback(withCondition), count);
            for (int32_t i = 0; i < count; ++i)
            {
                const ios::gamekit::GKPlayer& player = *players[static_cast<size_t>(i)];
                GcUserProfileData record{};
                record.userName = ManagedText(player.alias);
                record.userID = ManagedText(player.playerID);
                record.isFriend = friendCallback(player) ? 1 : 0;
                record.image = AsRef<OrvexEngine::Texture2D>(CreateBlankUserImage());
                InvokeGameCenterCallbackRecord(SetCallback(withCondition), &record, i);
            }
        });
    for (int32_t i = 0; i < count; ++i)
        loadUserPhotoAsyncAndTriggerCallbackWhenNeeded(players[static_cast<size_t>(i)], withCondition, i,
                                                       count);
    if (count == 0)
        TriggerPlayersCallback(withCondition);
}

void PlayerWrapper::loadUserPhotoAsyncAndTriggerCallbackWhenNeeded(const ios::gamekit::GKPlayerPtr& player,
                                                                   bool withCondition, int32_t index,
                                                                   int32_t totalSize)
{
    player->loadPhotoForSize(
        0,
        [withCondition, index, totalSize](const ios::UIImagePtr& photo, const ios::gamekit::NSErrorPtr& error)
        {
            RunGameCenterCallbackWork(
                [withCondition, index, photo, error]
                {
                    InvokeGameCenterCallbackObject(ImageCallback(withCondition),
                                                   UserImageFromPhotoResult(photo, error), index);
                });
            int32_t done = s_PlayerPhotoCounter.fetch_add(1) + 1;
            if (done == totalSize && s_PlayerPhotoCounter.compare_exchange_strong(done, 0))
                TriggerPlayersCallback(withCondition);
        });
}

// ---- SortedStringSet ----
void SortedStringSet::Insert(const std::string& value)
{
    auto position = std::lower_bound(m_Values.begin(), m_Values.end(), value);
    if (position == m_Values.end() || *position != value)
        m_Values.insert(position, value);
}

bool SortedStringSet::Contains(const std::string& value) const
{
    return std::binary_search(m_Values.begin(), m_Values.end(), value);
}
