#include "Platform/iOS/QuartzCore/DisplayLink.h"

#include "Platform/iOS/Foundation/RunLoopClock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace ios
{
int64_t g_DisplayLinkFirings = 0;

namespace
{
std::vector<DisplayLink*>& Links()
{
    static std::vector<DisplayLink*>* links = new std::vector<DisplayLink*>();
    return *links;
}

// The first refresh strictly after `time`.
int64_t RefreshAfter(double time)
{
    return static_cast<int64_t>(std::floor(time * DisplayLink::kRefreshRate + 1e-6)) + 1;
}
} // namespace

DisplayLink::DisplayLink(void* target, Action action)
    : m_Target(target), m_Action(action), m_FrameInterval(1), m_Paused(false), m_Scheduled(false),
      m_NextRefresh(0)
{
}

DisplayLink::~DisplayLink()
{
    std::vector<DisplayLink*>& links = Links();
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
}

void DisplayLink::SetFrameInterval(int interval)
{
    m_FrameInterval = interval < 1 ? 1 : interval;
}

void DisplayLink::AddToMainRunLoop()
{
    if (m_Scheduled)
        return;
    m_Scheduled = true;
    m_NextRefresh = RefreshAfter(CurrentMediaTime());
    Links().push_back(this);
}

double DisplayLink::NextFireTime() const
{
    if (!m_Scheduled)
        return std::numeric_limits<double>::infinity();
    return static_cast<double>(m_NextRefresh) / kRefreshRate;
}

bool DisplayLink::FireIfDue(double now)
{
    if (!m_Scheduled || now + 1e-9 < NextFireTime())
        return false;
    // Refreshes missed while a frame ran long are dropped, not caught up.
    const int64_t current = RefreshAfter(now) - 1;
    m_NextRefresh = std::max(m_NextRefresh, current) + m_FrameInterval;
    if (m_Paused)
        return false;
    ++g_DisplayLinkFirings;
    m_Action(m_Target);
    return true;
}

bool FireDueDisplayLinks(double now)
{
    bool fired = false;
    // By index and without a copy (a frame allocates nothing): an action may
    // add links, which wait for a later pass, or destroy them.
    std::vector<DisplayLink*>& links = Links();
    const size_t count = links.size();
    for (size_t i = 0; i < count && i < links.size(); ++i)
        fired = links[i]->FireIfDue(now) || fired;
    return fired;
}

double NextDisplayLinkTime()
{
    double next = std::numeric_limits<double>::infinity();
    for (const DisplayLink* link : Links())
        next = std::min(next, link->NextFireTime());
    return next;
}
} // namespace ios
