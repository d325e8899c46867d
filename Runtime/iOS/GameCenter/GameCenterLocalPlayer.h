#pragma once

// The local player of the game services (authentication, name, ID, underage
// flag, photo) and PlayerWrapper, which loads friends, other users and their
// photos. Entry points run on the main thread, from script calls; the
// framework's completions run on its threads and reach managed code at once
// (attached) or through the callback queue.
//
// Threading: the record's photo handle is guarded by its mutex; the sign-in
// flag and the photo counter are atomics.

#include "Platform/iOS/GameKit/GameKit.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class GameCenterLocalPlayer
{
public:
    explicit GameCenterLocalPlayer(bool gameKitAvailable) : m_GameKitAvailable(gameKitAvailable) {}

    void Authenticate();
    bool IsAuthenticated() const;
    EngineString GetUserName() const;
    EngineString GetUserID() const;
    bool IsUnderage() const;
    ScriptingObjectPtr GetUserImage();
    void LoadFriends();

    bool IsGameKitAvailable() const { return m_GameKitAvailable; }
    void SetUserImage(ScriptingObjectPtr image);

private:
    bool m_GameKitAvailable;
    mutable std::mutex m_ImageMutex;
    ScriptingGCHandle m_UserImage = 0;
};

// Created on first use, with the framework's availability fixed then.
GameCenterLocalPlayer& GetGameCenterLocalPlayer();

// The platform's answer to a sign-in request (also called again after the sign-in view).
void OnAuthenticationResult(const std::shared_ptr<const ios::gamekit::GKLocalPlayer>& player,
                            const ios::gamekit::UIViewControllerPtr& viewController);

// Loads the players of the managed string array of IDs.
void GameCenterLoadUsers(ScriptingArrayPtr playerIDs);
std::vector<std::string> NSArrayFromManagedStrings(ScriptingArrayPtr strings);

class PlayerWrapper
{
public:
    using FriendTest = std::function<bool(const ios::gamekit::GKPlayer&)>;

    static void loadFriends();
    static void loadUserIds(const std::vector<std::string>* ids, bool withCondition);
    static void processUsers(const std::vector<ios::gamekit::GKPlayerPtr>& players, bool withCondition,
                             const FriendTest& friendCallback);
    static void processNonFriendUsersUsingNewAPI(const std::vector<ios::gamekit::GKPlayerPtr>& users,
                                                 const ios::gamekit::GKPlayerList& friends);
    static void loadUserPhotoAsyncAndTriggerCallbackWhenNeeded(const ios::gamekit::GKPlayerPtr& player,
                                                               bool withCondition, int32_t index,
                                                               int32_t totalSize);
};

// A sorted set of UTF-8 strings, compared bytewise.
class SortedStringSet
{
public:
    void Insert(const std::string& value);
    bool Contains(const std::string& value) const;
    size_t Size() const { return m_Values.size(); }

private:
    std::vector<std::string> m_Values;
};
