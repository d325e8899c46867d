#pragma once

// Test helper: what the device's location service does for the script
// world, fed through the location stand-in: whether the user allows location
// services, how many frames the service stays initializing after it starts,
// and whether it then reports a fix or fails. Also sets the network's
// reachability. Pump once per frame (before stepping the world).
//
// On construction the service is stopped and its last fix cleared, so that
// no earlier test's fix is read; destruction stops the service and puts
// back the location environment and the reachability. Main thread only.

#include "Platform/iOS/CoreLocation/LocationManager.h"
#include "Platform/iOS/UIKit/Device.h"

namespace script_world
{
class LocationScenario
{
public:
    enum class Outcome
    {
        kFix,
        kStaysInitializing,
        kFails,
    };

    LocationScenario();
    ~LocationScenario();
    LocationScenario(const LocationScenario&) = delete;
    LocationScenario& operator=(const LocationScenario&) = delete;

    void SetEnabledByUser(bool enabled);
    void SetReachability(ios::Reachability reachability);
    // A fix after the service has been initializing for that many pumps.
    void SetFix(double latitude, double longitude, double altitude, int initializingFrames = 3);
    void SetOutcome(Outcome outcome, int initializingFrames = 3);

    // Delivers the fix or the failure once the service has run for its
    // initializing frames.
    void Pump();
    int Deliveries() const { return m_Deliveries; }

private:
    ios::LocationEnvironment m_PreviousEnvironment;
    Outcome m_Outcome = Outcome::kStaysInitializing;
    ios::CLLocation m_Fix;
    int m_InitializingFrames = 3;
    int m_RunningFrames = 0;
    int m_Deliveries = 0;
};
} // namespace script_world
