#include "Platform/iOS/CoreLocation/LocationManager.h"

#include "Platform/iOS/Foundation/MainQueue.h"

#include <algorithm>
#include <vector>

namespace ios
{
namespace
{
LocationEnvironment s_Environment;
// Counts every start of location updates, of any manager.
unsigned s_LocationStartSerial = 0;
// Never destroyed: managers held by statics may end after it would.
std::vector<CLLocationManager*>& Managers()
{
    static auto* managers = new std::vector<CLLocationManager*>();
    return *managers;
}

// A delegate may stop or start updates while it is told: walk a copy.
std::vector<CLLocationManager*> LiveManagers()
{
    return Managers();
}

bool IsLive(const CLLocationManager* manager)
{
    return std::find(Managers().begin(), Managers().end(), manager) != Managers().end();
}
} // namespace

void SetLocationEnvironment(const LocationEnvironment& environment)
{
    s_Environment = environment;
}
const LocationEnvironment& GetLocationEnvironment()
{
    return s_Environment;
}

CLLocationManager::CLLocationManager()
{
    Managers().push_back(this);
}

void CLLocationManager::StartUpdatingLocation()
{
    m_UpdatingLocation = true;
    ++m_LocationStarts;
    const unsigned start = m_StartSerial = ++s_LocationStartSerial;
    if (LocationServicesEnabled())
        return;
    // Told later, as the system tells it: the caller first finishes its start.
    // A manager gone, stopped or started again by then is not told (one made
    // later at the same address has a start serial of its own).
    DispatchAsyncMain(
        [this, start]
        {
            if (!IsLive(this) || !m_UpdatingLocation || m_StartSerial != start || m_Delegate == nullptr)
                return;
            m_Delegate->didFailWithError(*this, kCLErrorDenied);
        });
}

CLLocationManager::~CLLocationManager()
{
    Managers().erase(std::remove(Managers().begin(), Managers().end(), this), Managers().end());
}

void DeliverLocation(const CLLocation& location)
{
    for (CLLocationManager* manager : LiveManagers())
    {
        if (manager->IsUpdatingLocation() && manager->Delegate() != nullptr)
            manager->Delegate()->didUpdateLocations(*manager, &location, 1);
    }
}

void DeliverHeading(const CLHeading& heading)
{
    for (CLLocationManager* manager : LiveManagers())
    {
        if (manager->IsUpdatingHeading() && manager->Delegate() != nullptr)
            manager->Delegate()->didUpdateHeading(*manager, heading);
    }
}

void DeliverLocationFailure(int errorCode)
{
    for (CLLocationManager* manager : LiveManagers())
    {
        if (manager->Delegate() != nullptr)
            manager->Delegate()->didFailWithError(*manager, errorCode);
    }
}

CLLocationManager* GetFirstLocationManager()
{
    return Managers().empty() ? nullptr : Managers().front();
}
} // namespace ios
