#pragma once

// The shell's sensor, controller and location services as the core calls
// them. The shell fills the table when it starts (the core builds without
// the shell); until then every entry answers as a device without these
// services would: nothing starts, the statuses stay stopped.
//
// Main thread only.
struct SensorServices
{
    void (*startMotionSensors)();
    void (*stopGyroscopeUpdates)();
    void (*stopMotionSensors)();
    void (*sampleMotionSensors)();
    void (*updateJoysticks)();
    bool (*isLocationServiceEnabledByUser)();
    void (*setLocationDesiredAccuracy)(float metres);
    void (*setLocationDistanceFilter)(float metres);
    void (*startLocationService)();
    void (*stopLocationService)();
    void (*setHeadingUpdatesEnabled)(bool enabled);
    int (*getLocationStatus)();
};

// Never null entries.
SensorServices& GetSensorServices();
// Installs the shell's services; a null entry keeps the neutral one.
void SetSensorServices(const SensorServices& services);
