/*
 * Connects a listener's handler fields to the platform's notification center. One table pairs a
 * field with a notification name, and a parallel table holds a callback compiled for that row.
 * Registration walks both by index and adds an observer for the fields that are set; a delivered
 * notification comes back through the row's callback, which reads the field again and calls it.
 * The listener's address is its identity throughout, so it must stay alive and in place while
 * registered.
 */
#include "Runtime/iOS/Device/AppDelegateListener.h"

#include <cstddef>
#include <iterator>

const char* const kOrvexDidRegisterForRemoteNotificationsWithDeviceToken =
    "kOrvexDidRegisterForRemoteNotificationsWithDeviceToken";
const char* const kOrvexDidFailToRegisterForRemoteNotificationsWithError =
    "kOrvexDidFailToRegisterForRemoteNotificationsWithError";
const char* const kOrvexDidReceiveRemoteNotification = "kOrvexDidReceiveRemoteNotification";
const char* const kOrvexDidReceiveLocalNotification = "kOrvexDidReceiveLocalNotification";
const char* const kOrvexOnOpenURL = "kOrvexOnOpenURL";

namespace
{
struct Binding
{
    AppDelegateListener::Handler AppDelegateListener::*handler;
    const char* name;
};

// Row i is served by kForwarders[i], so a new row needs a further Forward entry in the other
// table. The first five names repeat the text of the constants above and must stay equal to them,
// or a notification posted under the constant finds no observer.
const Binding kBindings[] = {
    {&AppDelegateListener::didRegisterForRemoteNotificationsWithDeviceToken,
     "kOrvexDidRegisterForRemoteNotificationsWithDeviceToken"},
    {&AppDelegateListener::didFailToRegisterForRemoteNotificationsWithError,
     "kOrvexDidFailToRegisterForRemoteNotificationsWithError"},
    {&AppDelegateListener::didReceiveRemoteNotification, "kOrvexDidReceiveRemoteNotification"},
    {&AppDelegateListener::didReceiveLocalNotification, "kOrvexDidReceiveLocalNotification"},
    {&AppDelegateListener::onOpenURL, "kOrvexOnOpenURL"},
    {&AppDelegateListener::applicationDidReceiveMemoryWarning,
     "UIApplicationDidReceiveMemoryWarningNotification"},
    {&AppDelegateListener::applicationSignificantTimeChange,
     "UIApplicationSignificantTimeChangeNotification"},
    {&AppDelegateListener::applicationWillChangeStatusBarFrame,
     "UIApplicationWillChangeStatusBarFrameNotification"},
    {&AppDelegateListener::applicationWillChangeStatusBarOrientation,
     "UIApplicationWillChangeStatusBarOrientationNotification"},
    {&AppDelegateListener::didFinishLaunching, "UIApplicationDidFinishLaunchingNotification"},
    {&AppDelegateListener::didBecomeActive, "UIApplicationDidBecomeActiveNotification"},
    {&AppDelegateListener::willResignActive, "UIApplicationWillResignActiveNotification"},
    {&AppDelegateListener::didEnterBackground, "UIApplicationDidEnterBackgroundNotification"},
    {&AppDelegateListener::willEnterForeground, "UIApplicationWillEnterForegroundNotification"},
    {&AppDelegateListener::willTerminate, "UIApplicationWillTerminateNotification"},
};

// The callback is handed the observer and the notification but no row, so the row is fixed at
// compile time: Forward<4> reads onOpenURL.
template <size_t Index> void Forward(void* observer, const ios::Notification& notification)
{
    auto* listener = static_cast<AppDelegateListener*>(observer);
    // Read at delivery, so a handler replaced after registration takes effect and one cleared
    // since is skipped.
    if (AppDelegateListener::Handler handler = listener->*kBindings[Index].handler)
        handler(listener, notification);
}

const ios::NotificationCallback kForwarders[] = {
    Forward<0>, Forward<1>, Forward<2>,  Forward<3>,  Forward<4>,  Forward<5>,  Forward<6>, Forward<7>,
    Forward<8>, Forward<9>, Forward<10>, Forward<11>, Forward<12>, Forward<13>, Forward<14>};
// Compares the lengths alone; the order of the entries is not checked.
static_assert(std::size(kForwarders) == std::size(kBindings));
} // namespace

void RegisterAppDelegateListener(AppDelegateListener* listener)
{
    for (size_t i = 0; i < std::size(kBindings); ++i)
    {
        // A field that is null at this moment gets no observer, so handlers must be set before the
        // call.
        if (listener->*kBindings[i].handler != nullptr)
            ios::AddObserver(listener, kBindings[i].name, kForwarders[i]);
    }
}

void UnregisterAppDelegateListener(AppDelegateListener* listener)
{
    ios::RemoveObserver(listener);
}
