/*
 * Plays the device's location service for scripts: the setters choose an outcome and a delay, and
 * Pump, called once per frame, watches the engine's service and delivers that outcome when the
 * delay is over. The platform environment it changes is global, so the one found at construction
 * is kept and put back at the end.
 */
#include "Testing/ScriptWorld/LocationScenario.h"

#include "Classes/OrvexSensors.h"

namespace script_world
{
namespace
{
// Overwrites the last fix with a default-constructed one; the service runs only for that delivery.
void ClearLastFix()
{
    StartLocationService();
    ios::CLLocation zero;
    ios::DeliverLocation(zero);
    StopLocationService();
}
} // namespace

LocationScenario::LocationScenario() : m_PreviousEnvironment(ios::GetLocationEnvironment())
{
    // A changed copy, so that the saved environment stays as it was found for the destructor.
    ios::LocationEnvironment environment = m_PreviousEnvironment;
    environment.servicesEnabled = true;
    ios::SetLocationEnvironment(environment);
    ClearLastFix();
    ios::SetReachability(ios::Reachability::kWiFi);
}

LocationScenario::~LocationScenario()
{
    StopLocationService();
    ios::SetLocationEnvironment(m_PreviousEnvironment);
    ios::SetReachability(ios::Reachability::kWiFi);
}

void LocationScenario::SetEnabledByUser(bool enabled)
{
    ios::LocationEnvironment environment = ios::GetLocationEnvironment();
    environment.servicesEnabled = enabled;
    ios::SetLocationEnvironment(environment);
}

void LocationScenario::SetReachability(ios::Reachability reachability)
{
    ios::SetReachability(reachability);
}

void LocationScenario::SetFix(double latitude, double longitude, double altitude, int initializingFrames)
{
    m_Fix = ios::CLLocation();
    m_Fix.timestamp = 1.5e9;
    m_Fix.latitude = latitude;
    m_Fix.longitude = longitude;
    m_Fix.altitude = altitude;
    m_Fix.horizontalAccuracy = 10.0;
    m_Fix.verticalAccuracy = 10.0;
    // Setting a fix also selects that outcome; a later SetOutcome replaces the outcome but keeps
    // the fix.
    SetOutcome(Outcome::kFix, initializingFrames);
}

void LocationScenario::SetOutcome(Outcome outcome, int initializingFrames)
{
    m_Outcome = outcome;
    m_InitializingFrames = initializingFrames;
}

void LocationScenario::Pump()
{
    const ios::CLLocationManager* manager = ios::GetFirstLocationManager();
    // A pump while the service is not initializing clears the count, so a restarted service waits
    // its full delay again.
    if (manager == nullptr || !manager->IsUpdatingLocation() ||
        GetLocationServiceStatus() != kLocationServiceInitializing)
    {
        m_RunningFrames = 0;
        return;
    }
    // With 3 initializing frames, pumps 1 to 3 return here and the fourth delivers; with 0 the
    // first one does.
    if (++m_RunningFrames <= m_InitializingFrames)
        return;
    switch (m_Outcome)
    {
    case Outcome::kFix:
        ios::DeliverLocation(m_Fix);
        ++m_Deliveries;
        break;
    case Outcome::kFails:
        ios::DeliverLocationFailure(1);
        ++m_Deliveries;
        break;
    case Outcome::kStaysInitializing:
        break;
    }
}
} // namespace script_world
