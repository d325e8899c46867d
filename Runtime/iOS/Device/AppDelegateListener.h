#pragma once

#include "Platform/iOS/Foundation/NotificationCenter.h"

// Plugins' listeners of application events. A listener answers the events it
// has a handler for (a null handler is one it does not implement); each
// handler is registered for its notification and no other.
struct AppDelegateListener
{
    typedef void (*Handler)(AppDelegateListener* listener, const ios::Notification& notification);
    Handler didRegisterForRemoteNotificationsWithDeviceToken = nullptr;
    Handler didFailToRegisterForRemoteNotificationsWithError = nullptr;
    Handler didReceiveRemoteNotification = nullptr;
    Handler didReceiveLocalNotification = nullptr;
    Handler onOpenURL = nullptr;
    Handler applicationDidReceiveMemoryWarning = nullptr;
    Handler applicationSignificantTimeChange = nullptr;
    Handler applicationWillChangeStatusBarFrame = nullptr;
    Handler applicationWillChangeStatusBarOrientation = nullptr;
    // The application's life cycle, from the platform's notifications.
    Handler didFinishLaunching = nullptr;
    Handler didBecomeActive = nullptr;
    Handler willResignActive = nullptr;
    Handler didEnterBackground = nullptr;
    Handler willEnterForeground = nullptr;
    Handler willTerminate = nullptr;
};

// Notification names the shell posts.
extern const char* const kOrvexDidRegisterForRemoteNotificationsWithDeviceToken;
extern const char* const kOrvexDidFailToRegisterForRemoteNotificationsWithError;
extern const char* const kOrvexDidReceiveRemoteNotification;
extern const char* const kOrvexDidReceiveLocalNotification;
extern const char* const kOrvexOnOpenURL;

void RegisterAppDelegateListener(AppDelegateListener* listener);
void UnregisterAppDelegateListener(AppDelegateListener* listener);
