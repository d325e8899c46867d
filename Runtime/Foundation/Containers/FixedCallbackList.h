#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Logging/LogAssert.h"

// A list of at most kMaxCallback function pointers, called by its users in
// index order. Filled during start-up on the main thread or under its
// owner's lock; takes no lock itself.
template <class Fn> class FixedCallbackList
{
public:
    static constexpr uint32_t kMaxCallback = 64;

    // The same function may be registered more than once.
    bool Register(Fn callback)
    {
        if (m_Count >= kMaxCallback)
        {
            ReportLogMessage("Callback registration failed. Increase kMaxCallback.", 0, __FILE__, __LINE__,
                             kLogModeFoundationError, 0);
            return false;
        }
        m_Callbacks[m_Count++] = callback;
        return true;
    }

    // Removes the first slot holding the callback; the later ones move down.
    void Unregister(Fn callback)
    {
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (m_Callbacks[i] == callback)
            {
                for (uint32_t j = i + 1; j < m_Count; ++j)
                    m_Callbacks[j - 1] = m_Callbacks[j];
                --m_Count;
                m_Callbacks[m_Count] = nullptr;
                return;
            }
        }
    }

    bool Contains(Fn callback) const
    {
        for (uint32_t i = 0; i < m_Count; ++i)
        {
            if (m_Callbacks[i] == callback)
                return true;
        }
        return false;
    }

    size_t size() const { return m_Count; }
    Fn operator[](size_t i) const { return m_Callbacks[i]; }

private:
    Fn m_Callbacks[kMaxCallback] = {};
    uint32_t m_Count = 0;
};
