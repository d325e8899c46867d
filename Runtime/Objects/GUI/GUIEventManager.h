#pragma once

#include <deque>

#include "Runtime/Foundation/Memory/LabelledAllocator.h"
#include "Runtime/Objects/GUI/GUIEvent.h"

// The process-wide queue of pending GUI events, oldest at the front. The
// platform layer queues, the immediate-mode GUI and the scripts take events
// out, and the player loop clears it once per frame. Records are copied in
// and out; each queued record owns its command name.
//
// Main thread only; no lock.
class GUIEventManager
{
public:
    // Type 16 events are never queued, like the ignore type.
    static constexpr int32_t kTypeNeverQueued = 16;

    // Copies the event to the back, unless its type is ignore or never-queued.
    void QueueEvent(const GUIEvent& event);
    // Moves the oldest event into `outEvent`; false (outEvent untouched) when empty.
    bool PopEvent(GUIEvent& outEvent);
    void Clear();
    int GetCount() const { return static_cast<int>(m_Events.size()); }
    // `index` counts from the oldest event and must be below GetCount().
    const GUIEvent& GetEvent(int index) const { return m_Events[static_cast<size_t>(index)]; }
    GUIEvent& GetEvent(int index) { return m_Events[static_cast<size_t>(index)]; }
    void RemoveEvent(int index);
    // The newest event whose display index equals `displayIndex`, or null.
    GUIEvent* FindEvent(int32_t displayIndex);
    // The newest event of that display, or null: what the GUI takes as its
    // current event for the display each frame.
    GUIEvent* FindLastEventForDisplay(int32_t displayIndex) { return FindEvent(displayIndex); }

private:
    std::deque<GUIEvent, LabelledAllocator<GUIEvent, kMemInput>> m_Events;
};

// Exists from the start-up callbacks to the shut-down callbacks.
GUIEventManager& GetGUIEventManager();
