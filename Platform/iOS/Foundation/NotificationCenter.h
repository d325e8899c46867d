#pragma once

#include <map>
#include <string>
#include <vector>

namespace ios
{
// The default notification center: observers registered for a name are
// called, in registration order, with each notification posted under it.
// Main thread only.
struct Notification
{
    std::string name;
    const void* object;
    // The user-info dictionary, text values only.
    std::map<std::string, std::string> userInfo;
    // An object handed along in place of the dictionary (a received
    // notification, a payload, token data), valid while the post runs; null
    // when none.
    const void* userObject = nullptr;
};
typedef void (*NotificationCallback)(void* observer, const Notification& notification);

void AddObserver(void* observer, const char* name, NotificationCallback callback);
void RemoveObserver(void* observer);
void PostNotification(const Notification& notification);
// The names an observer is registered for, in registration order.
std::vector<std::string> ObservedNames(const void* observer);
} // namespace ios
