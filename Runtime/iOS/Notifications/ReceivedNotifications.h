#pragma once

// What the shell hands over about notifications: every received local and
// remote notification (kept in order of arrival), the last remote-
// notification device token and the last registration error. Nothing in the
// engine reads them back yet beyond the accessors here. Main thread only.

#include "Platform/iOS/Foundation/FoundationValues.h"
#include "Platform/iOS/UIKit/LocalNotification.h"
#include "Runtime/iOS/Notifications/LocalNotificationWrapper.h"
#include "Runtime/iOS/Notifications/RemoteNotificationRecord.h"

#include <cstdint>
#include <string>
#include <vector>

// Keeps a wrapper of a copy of the notification.
void QueueReceivedLocalNotification(const ios::UILocalNotification& notification);
// Keeps a record parsed from a copy of the payload.
void QueueReceivedRemoteNotification(const ios::NSMutableDictionary& payload);
// Keeps a copy of the token (the previous one is released).
void StoreDeviceToken(const std::vector<uint8_t>& token);
// Keeps the error's description, or "unknown error" for null or empty.
void StoreRegistrationError(const char* localizedDescription);

int GetReceivedLocalNotificationCount();
const LocalNotificationWrapper* GetReceivedLocalNotification(int index);
int GetReceivedRemoteNotificationCount();
const RemoteNotificationRecord* GetReceivedRemoteNotification(int index);
const std::vector<uint8_t>& GetDeviceToken();
const std::string& GetRegistrationError();
// Frees every kept notification and forgets the token and the error.
void ClearReceivedNotifications();
