#pragma once

// The platform's reference-counted root object (ad views and the like): made
// with one reference; the last release deletes the object. Any thread.

#include <atomic>
#include <cstdint>

namespace ios
{
class NSObject
{
public:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    void Retain() { m_RetainCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_RetainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t GetRetainCount() const { return m_RetainCount.load(std::memory_order_relaxed); }

protected:
    virtual ~NSObject() = default;

private:
    std::atomic<int32_t> m_RetainCount{1};
};
} // namespace ios

// Give up one reference of the object at that address (an NSObject).
void ReleaseRetainedObject(void* object);
// The same; a null address does nothing.
void ReleaseRetainedObjectIfAny(void* object);
