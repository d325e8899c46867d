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
std::vector<CADisplayLink*>& Links()
{
    static std::vector<CADisplayLink*>* links = new std::vector<CADisplayLink*>();
    return *links;
}

// The first refresh strictly after `time`.
int64_t RefreshAfter(double time)
{
    return static_cast<int64_t>(std::floor(time * CADisplayLink::kRefreshRate + 1e-6)) + 1;
}
} // namespace

CADisplayLink::CADisplayLink(void* target, Action action)
    : m_Target(target), m_Action(action), m_FrameInterval(1), m_Paused(false), m_Scheduled(false),
      m_NextRefresh(0)
{
}

CADisplayLink::~CADisplayLink()
{
    std::vector<CADisplayLink*>& links = Links();
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
}

void CADisplayLink::SetFrameInterval(int interval)
{
    m_FrameInterval = interval < 1 ? 1 : interval;
}

void CADisplayLink::AddToMainRunLoop()
{
    if (m_Scheduled)
        return;
    m_Scheduled = true;
    m_NextRefresh = RefreshAfter(CurrentMediaTime());
    Links().push_back(this);
}

double CADisplayLink::NextFireTime() const
{
    if (!m_Scheduled)
        return std::numeric_limits<double>::infinity();
    return static_cast<double>(m_NextRefresh) / kRefreshRate;
}

bool CADisplayLink::FireIfDue(double now)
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
    std::vector<CADisplayLink*>& links = Links();
    const size_t count = links.size();
    for (size_t i = 0; i < count && i < links.size(); ++i)
        fired = links[i]->FireIfDue(now) || fired;
    return fired;
}

double NextDisplayLinkTime()
{
    double next = std::numeric_limits<double>::infinity();
    for (const CADisplayLink* link : Links())
        next = std::min(next, link->NextFireTime());
    return next;
}
} // namespace ios
