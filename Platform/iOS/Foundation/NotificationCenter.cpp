/*
 * Keeps one list of registrations and calls those whose name equals that of a posted notification.
 * Posting walks a copy of the list, so callbacks can change it; a registration added meanwhile is
 * first called by the next post.
 */
#include "Platform/iOS/Foundation/NotificationCenter.h"

#include <algorithm>

namespace ios
{
namespace
{
struct Observation
{
    void* observer;
    std::string name;
    NotificationCallback callback;
};

std::vector<Observation>& Observations()
{
    static std::vector<Observation>* observations = new std::vector<Observation>();
    return *observations;
}
} // namespace

void AddObserver(void* observer, const char* name, NotificationCallback callback)
{
    // A null name is kept as an empty one. Registering the same pair twice adds two entries, so
    // its callback runs twice per post.
    Observations().push_back({observer, name != nullptr ? name : "", callback});
}

void RemoveObserver(void* observer)
{
    std::vector<Observation>& all = Observations();
    // Drops the observer's registrations under all names.
    all.erase(
        std::remove_if(all.begin(), all.end(), [&](const Observation& o) { return o.observer == observer; }),
        all.end());
}

void PostNotification(const Notification& notification)
{
    // A copy: an observer may register or remove observers.
    const std::vector<Observation> observations = Observations();
    for (const Observation& observation : observations)
    {
        if (observation.name == notification.name)
            observation.callback(observation.observer, notification);
    }
}

std::vector<std::string> ObservedNames(const void* observer)
{
    std::vector<std::string> names;
    for (const Observation& observation : Observations())
    {
        if (observation.observer == observer)
            names.push_back(observation.name);
    }
    return names;
}
} // namespace ios
