#include "Runtime/Objects/GUI/GUIEventManager.h"

#include "Runtime/Foundation/Utilities/DeferredStatic.h"

namespace
{
DeferredStatic<GUIEventManager> s_GUIEventManager("GUIEventManager", "", kMemInput, 16,
                                                  kDeferredStaticCreateAtInit, 0);
}

GUIEventManager& GetGUIEventManager()
{
    return *s_GUIEventManager.Get();
}

void GUIEventManager::QueueEvent(const GUIEvent& event)
{
    if (event.m_Type == GUIEvent::kTypeIgnore || event.m_Type == kTypeNeverQueued)
        return;
    m_Events.push_back(event);
}

bool GUIEventManager::PopEvent(GUIEvent& outEvent)
{
    if (m_Events.empty())
        return false;
    outEvent = m_Events.front();
    m_Events.pop_front();
    return true;
}

void GUIEventManager::Clear()
{
    m_Events.clear();
}

void GUIEventManager::RemoveEvent(int index)
{
    m_Events.erase(m_Events.begin() + index);
}

GUIEvent* GUIEventManager::FindEvent(int32_t displayIndex)
{
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it)
    {
        if (it->m_DisplayIndex == displayIndex)
            return &*it;
    }
    return nullptr;
}
