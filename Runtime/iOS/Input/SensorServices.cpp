/*
 * Keeps one table of function pointers through which the core reaches the shell's sensor services.
 * It starts out filled with neutral functions, and SetSensorServices replaces them entry by entry,
 * so callers can call through GetSensorServices without a null test.
 */
#include "Runtime/iOS/Input/SensorServices.h"

namespace
{
void Nothing() {}
bool NotEnabled()
{
    return false;
}
void IgnoreFloat(float) {}
void IgnoreBool(bool) {}
int Stopped()
{
    return 0;
}

// Filled by position, so the order must follow the members of SensorServices. Many entries share a
// signature, and two swapped ones would still compile.
constexpr SensorServices kNeutralServices = {&Nothing, &Nothing,    &Nothing,     &Nothing,
                                             &Nothing, &NotEnabled, &IgnoreFloat, &IgnoreFloat,
                                             &Nothing, &Nothing,    &IgnoreBool,  &Stopped};
SensorServices s_Services = kNeutralServices;

// A null source selects the neutral function, not the one installed earlier: a second call that
// leaves an entry null takes the first call's function out.
template <class F> void Take(F& target, F source, F neutral)
{
    target = source != nullptr ? source : neutral;
}
} // namespace

SensorServices& GetSensorServices()
{
    return s_Services;
}

// Copies member by member; a member added to the struct needs its own line here, or the shell's
// function for it is never installed.
void SetSensorServices(const SensorServices& services)
{
    Take(s_Services.startMotionSensors, services.startMotionSensors, kNeutralServices.startMotionSensors);
    Take(s_Services.stopGyroscopeUpdates, services.stopGyroscopeUpdates,
         kNeutralServices.stopGyroscopeUpdates);
    Take(s_Services.stopMotionSensors, services.stopMotionSensors, kNeutralServices.stopMotionSensors);
    Take(s_Services.sampleMotionSensors, services.sampleMotionSensors, kNeutralServices.sampleMotionSensors);
    Take(s_Services.updateJoysticks, services.updateJoysticks, kNeutralServices.updateJoysticks);
    Take(s_Services.isLocationServiceEnabledByUser, services.isLocationServiceEnabledByUser,
         kNeutralServices.isLocationServiceEnabledByUser);
    Take(s_Services.setLocationDesiredAccuracy, services.setLocationDesiredAccuracy,
         kNeutralServices.setLocationDesiredAccuracy);
    Take(s_Services.setLocationDistanceFilter, services.setLocationDistanceFilter,
         kNeutralServices.setLocationDistanceFilter);
    Take(s_Services.startLocationService, services.startLocationService,
         kNeutralServices.startLocationService);
    Take(s_Services.stopLocationService, services.stopLocationService, kNeutralServices.stopLocationService);
    Take(s_Services.setHeadingUpdatesEnabled, services.setHeadingUpdatesEnabled,
         kNeutralServices.setHeadingUpdatesEnabled);
    Take(s_Services.getLocationStatus, services.getLocationStatus, kNeutralServices.getLocationStatus);
}
