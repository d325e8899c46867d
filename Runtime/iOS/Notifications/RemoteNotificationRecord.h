#pragma once

// A received remote notification, parsed from its payload: the "aps" entry
// gives the alert body ("alert" text, or the "body" of an "alert"
// dictionary, whose "show-view" gives has-action), the badge and the sound;
// every other top-level entry goes to the user info. Main thread only.

#include "Platform/iOS/Foundation/FoundationValues.h"

#include <cstdint>
#include <memory>
#include <string>

struct RemoteNotificationRecord
{
    std::string alertBody;
    bool hasAction = true;
    int32_t badge = 0;
    std::string soundName;
    // Null when the payload held nothing besides "aps".
    std::shared_ptr<ios::NSMutableDictionary> userInfo;
};

// Fills a fresh record from the payload (a null payload leaves it empty).
void ParseRemoteNotification(RemoteNotificationRecord& record, const ios::NSMutableDictionary* payload);
RemoteNotificationRecord* CreateRemoteNotificationRecord(const ios::NSMutableDictionary* payload);
// Releases the user info and frees the record; null does nothing.
void DestroyRemoteNotificationRecord(RemoteNotificationRecord* record);
