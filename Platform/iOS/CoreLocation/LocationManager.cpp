#include "Platform/iOS/CoreLocation/LocationManager.h"

#include <algorithm>
#include <vector>

namespace ios
{
namespace
{
LocationEnvironment s_Environment;
// Never destroyed: managers held by statics may end after it would.
std::vector<CLLocationManager*>& Managers()
{
    static auto* managers = new std::vector<CLLocationManager*>();
    return *managers;
}

// A delegate may stop or start updates while it is told: walk a copy.
std::vector<CLLocationManager*> LiveManagers() { return Managers(); }
} // namespace

void SetLocationEnvironment(const LocationEnvironment& environment) { s_Environment = environment; }
const LocationEnvironment& GetLocationEnvironment() { return s_Environment; }

CLLocationManager::CLLocationManager() { Managers().push_back(this); }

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

CLLocationManager* GetFirstLocationManager() { return Managers().empty() ? nullptr : Managers().front(); }
} // namespace ios
