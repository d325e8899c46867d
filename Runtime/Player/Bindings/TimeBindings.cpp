// Native side of the Time bindings of the scripting API: the time manager's
// values for the current frame. The clocks kept in double precision are
// converted to float only at the end. Before the time manager exists every
// getter answers 0.

#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "managed/OrvexEngine/Time.h"

namespace OrvexEngine
{
namespace
{
// The slot read in place: the getters sit on the scripts' hot paths.
const TimeManager* GetTimeManagerForScripts()
{
    // The cast is unchecked and relies on this slot holding a time manager or null. The slot is
    // read anew on each call, so no getter keeps a pointer to a manager that has since been
    // replaced.
    return static_cast<const TimeManager*>(GetGameManagerPtrFromSlot(kTimeManagerSlot));
}

// A float carries 24 significant bits, so the result gets coarser as the clock grows: from 131072
// seconds (about 36 hours) on, neighbouring values lie 1/64 second apart. Differences between two
// such readings suffer accordingly.
float Time_CUSTOM_get_time()
{
    const TimeManager* time = GetTimeManagerForScripts();
    return time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
}

// Narrowed like the time above, so its precision depends on how long the level has been running.
float Time_CUSTOM_get_timeSinceLevelLoad()
{
    const TimeManager* time = GetTimeManagerForScripts();
    return time != nullptr ? static_cast<float>(time->GetTimeSinceLevelLoad()) : 0.0f;
}

// A script that divides by this value has a zero divisor as long as there is no time manager.
float Time_CUSTOM_get_deltaTime()
{
    const TimeManager* time = GetTimeManagerForScripts();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

// Reads GetRealtime, a different getter from the one behind realtimeSinceStartup, so the two
// bindings should not be merged.
float Time_CUSTOM_get_unscaledTime()
{
    const TimeManager* time = GetTimeManagerForScripts();
    return time != nullptr ? static_cast<float>(time->GetRealtime()) : 0.0f;
}

// The cast narrows the manager's value here, whereas the scaled delta above is passed on without
// one.
float Time_CUSTOM_get_unscaledDeltaTime()
{
    const TimeManager* time = GetTimeManagerForScripts();
    return time != nullptr ? static_cast<float>(time->GetUnscaledDeltaTime()) : 0.0f;
}

float Time_CUSTOM_get_fixedDeltaTime()
{
    const TimeManager* time = GetTimeManagerForScripts();
    return time != nullptr ? time->GetFixedDeltaTime() : 0.0f;
}

float Time_CUSTOM_get_maximumDeltaTime()
{
    const TimeManager* time = GetTimeManagerForScripts();
    return time != nullptr ? time->GetMaximumDeltaTime() : 0.0f;
}

// Without a manager the scale reads 0 and not the neutral 1, which a script cannot tell from time
// that has been stopped on purpose.
float Time_CUSTOM_get_timeScale()
{
    const TimeManager* time = GetTimeManagerForScripts();
    return time != nullptr ? time->GetTimeScale() : 0.0f;
}

// Stays an integer throughout, so unlike the clocks it loses no precision in a long session.
int32_t Time_CUSTOM_get_frameCount()
{
    const TimeManager* time = GetTimeManagerForScripts();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Comes from the manager's GetRealtimeSinceStartup and is narrowed in the same way as the other
// clocks.
float Time_CUSTOM_get_realtimeSinceStartup()
{
    const TimeManager* time = GetTimeManagerForScripts();
    return time != nullptr ? static_cast<float>(time->GetRealtimeSinceStartup()) : 0.0f;
}
} // namespace

// The getters take no arguments and mostly share one type, so a name paired with the wrong getter
// could go unnoticed. Check the signature, the managed name and the function of each entry against
// one another.
void RegisterTimeBindings()
{
    RegisterNativeBinding<Time_get_time>("OrvexEngine.Time::get_time", &Time_CUSTOM_get_time);
    RegisterNativeBinding<Time_get_timeSinceLevelLoad>("OrvexEngine.Time::get_timeSinceLevelLoad",
                                                       &Time_CUSTOM_get_timeSinceLevelLoad);
    RegisterNativeBinding<Time_get_deltaTime>("OrvexEngine.Time::get_deltaTime", &Time_CUSTOM_get_deltaTime);
    RegisterNativeBinding<Time_get_unscaledTime>("OrvexEngine.Time::get_unscaledTime",
                                                 &Time_CUSTOM_get_unscaledTime);
    RegisterNativeBinding<Time_get_unscaledDeltaTime>("OrvexEngine.Time::get_unscaledDeltaTime",
                                                      &Time_CUSTOM_get_unscaledDeltaTime);
    RegisterNativeBinding<Time_get_fixedDeltaTime>("OrvexEngine.Time::get_fixedDeltaTime",
                                                   &Time_CUSTOM_get_fixedDeltaTime);
    RegisterNativeBinding<Time_get_maximumDeltaTime>("OrvexEngine.Time::get_maximumDeltaTime",
                                                     &Time_CUSTOM_get_maximumDeltaTime);
    RegisterNativeBinding<Time_get_timeScale>("OrvexEngine.Time::get_timeScale", &Time_CUSTOM_get_timeScale);
    RegisterNativeBinding<Time_get_frameCount>("OrvexEngine.Time::get_frameCount",
                                               &Time_CUSTOM_get_frameCount);
    RegisterNativeBinding<Time_get_realtimeSinceStartup>("OrvexEngine.Time::get_realtimeSinceStartup",
                                                         &Time_CUSTOM_get_realtimeSinceStartup);
}

ORVEX_NATIVE_BINDING_UNIT(TimeBindings);
} // namespace OrvexEngine
