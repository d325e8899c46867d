#pragma once

// CullingGroup: a plain managed object over a native culling group (m_Ptr,
// zero once disposed) whose handler hears of visibility changes. The core
// calls SendEvents with the changed spheres; Dispose must be called on the
// main thread, the finalizer only warns and frees what was left.

#include "Platform/Zembla/corlib/Delegate.h"
#include "Platform/Zembla/FieldOffset.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"

#include <cstddef>
#include <cstdint>

namespace OrvexEngine
{
// The record the core writes per changed sphere; the same layout on both sides.
struct CullingGroupEvent
{
    ZEMBLA_VALUE_TYPE(CullingGroupEvent)

    int32_t m_Index;
    uint8_t m_PrevState;
    uint8_t m_ThisState;

    int32_t get_index() const { return m_Index; }
};
static_assert(sizeof(CullingGroupEvent) == 8 && offsetof(CullingGroupEvent, m_PrevState) == 4 &&
                  offsetof(CullingGroupEvent, m_ThisState) == 5,
              "the core writes these records");

class CullingGroup;
ORVEX_NATIVE_BINDING(CullingGroup_NoArgs, void (*)(CullingGroup*));

class CullingGroup final : public zembla::Object
{
    ZEMBLA_CLASS(CullingGroup, zembla::Object)
public:
    class StateChanged final : public zembla::MulticastDelegate
    {
        ZEMBLA_CLASS(StateChanged, zembla::MulticastDelegate)
    public:
        void Invoke(CullingGroupEvent sphere)
        {
            void* arguments[] = {zembla::DelegateArgument(sphere)};
            InvokeWithArguments(arguments);
        }
    };

    void Dispose();
    void Finalize();

    zembla::Ref<StateChanged> get_onStateChanged() { return m_OnStateChanged; }
    void set_onStateChanged(zembla::Ref<StateChanged> value) { m_OnStateChanged = value; }

    // Called by the core with the group, its array of events and their count.
    static void SendEvents(zembla::Ref<CullingGroup> group, void* events, int32_t count);

    void* m_Ptr;
    zembla::Ref<StateChanged> m_OnStateChanged;

private:
    void FinalizerFailure();
};
static_assert(ZEMBLA_FIELD_OFFSET(CullingGroup, m_Ptr) == zembla::kObjectHeaderSize,
              "the native-handle field comes first");
} // namespace OrvexEngine
