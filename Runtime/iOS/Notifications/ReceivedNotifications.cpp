#include "Runtime/iOS/Notifications/ReceivedNotifications.h"

#include <memory>

namespace
{
struct ReceivedNotifications
{
    std::vector<std::unique_ptr<LocalNotificationWrapper>> local;
    std::vector<std::unique_ptr<RemoteNotificationRecord>> remote;
    std::vector<uint8_t> deviceToken;
    std::string registrationError;
};

ReceivedNotifications& Received()
{
    static ReceivedNotifications s_Received;
    return s_Received;
}
} // namespace

void QueueReceivedLocalNotification(const ios::UILocalNotification& notification)
{
    auto wrapper = std::make_unique<LocalNotificationWrapper>();
    wrapper->notification = notification.Copy();
    Received().local.push_back(std::move(wrapper));
}

void QueueReceivedRemoteNotification(const ios::NSMutableDictionary& payload)
{
    ios::ValueRef copy = payload.Copy();
    std::unique_ptr<RemoteNotificationRecord> record(
        CreateRemoteNotificationRecord(static_cast<const ios::NSMutableDictionary*>(copy.get())));
    Received().remote.push_back(std::move(record));
}

void StoreDeviceToken(const std::vector<uint8_t>& token)
{
    Received().deviceToken = token;
}

void StoreRegistrationError(const char* localizedDescription)
{
    Received().registrationError = localizedDescription != nullptr && *localizedDescription != '\0'
                                       ? localizedDescription
                                       : "unknown error";
}

int GetReceivedLocalNotificationCount()
{
    return static_cast<int>(Received().local.size());
}

const LocalNotificationWrapper* GetReceivedLocalNotification(int index)
{
    return index >= 0 && index < GetReceivedLocalNotificationCount()
               ? Received().local[static_cast<size_t>(index)].get()
               : nullptr;
}

int GetReceivedRemoteNotificationCount()
{
    return static_cast<int>(Received().remote.size());
}

const RemoteNotificationRecord* GetReceivedRemoteNotification(int index)
{
    return index >= 0 && index < GetReceivedRemoteNotificationCount()
               ? Received().remote[static_cast<size_t>(index)].get()
               : nullptr;
}

const std::vector<uint8_t>& GetDeviceToken()
{
    return Received().deviceToken;
}
const std::string& GetRegistrationError()
{
    return Received().registrationError;
}

void ClearReceivedNotifications()
{
    Received().local.clear();
    Received().remote.clear();
    Received().deviceToken.clear();
    Received().registrationError.clear();
}
