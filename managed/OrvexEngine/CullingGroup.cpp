#include "managed/OrvexEngine/CullingGroup.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"

namespace OrvexEngine
{
using zembla::BindingSlot;

void CullingGroup::Dispose()
{
    static constinit BindingSlot<CullingGroup_NoArgs::Function> s_Binding{
        "OrvexEngine.CullingGroup::Dispose()"};
    s_Binding(this);
}

void CullingGroup::FinalizerFailure()
{
    static constinit BindingSlot<CullingGroup_NoArgs::Function> s_Binding{
        "OrvexEngine.CullingGroup::FinalizerFailure()"};
    s_Binding(this);
}

void CullingGroup::Finalize()
{
    if (m_Ptr != nullptr)
        FinalizerFailure();
}

void CullingGroup::SendEvents(zembla::Ref<CullingGroup> group, void* eventsPtr, int32_t count)
{
    if (group.IsNull())
        zembla::RaiseNullReferenceException();
    const auto* events = static_cast<const CullingGroupEvent*>(eventsPtr);
    // The handler is read again before every event: one that removes itself
    // hears no more.
    for (int32_t i = 0; i < count; ++i)
    {
        zembla::Ref<StateChanged> handler = group->m_OnStateChanged;
        if (handler.IsNull())
            return;
        handler->Invoke(events[i]);
    }
}

void ZemblaDescribe(zembla::ClassBuilder<CullingGroupEvent>& c)
{
    c.Name("OrvexEngine", "CullingGroupEvent")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, CullingGroupEvent, m_Index, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, CullingGroupEvent, m_PrevState, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, CullingGroupEvent, m_ThisState, zembla::kFieldAttrPrivate);
}
ZEMBLA_REGISTER(CullingGroupEvent);

void ZemblaDescribe(zembla::ClassBuilder<CullingGroup::StateChanged>& c)
{
    c.Name("OrvexEngine", "StateChanged")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.DeclaringClass<CullingGroup>();
    c.Method<&CullingGroup::StateChanged::Invoke>("Invoke",
                                                  zembla::kMethodAttrPublic | zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(CullingGroup::StateChanged);

void ZemblaDescribe(zembla::ClassBuilder<CullingGroup>& c)
{
    c.Name("OrvexEngine", "CullingGroup")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    ZEMBLA_FIELD(c, CullingGroup, m_Ptr, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, CullingGroup, m_OnStateChanged, zembla::kFieldAttrPrivate);
    c.Method<&CullingGroup::Dispose>("Dispose", zembla::kMethodAttrPublic);
    c.Method<&CullingGroup::SendEvents>("SendEvents", zembla::kMethodAttrPrivate | zembla::kMethodAttrStatic);
}
ZEMBLA_REGISTER(CullingGroup);
} // namespace OrvexEngine
