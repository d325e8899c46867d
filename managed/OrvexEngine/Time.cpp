#include "managed/OrvexEngine/Time.h"

#include "Platform/Zembla/BindingSlot.h"

#define ORVEX_TIME_GETTER(Type, Member)                                                                          \
    Type Time::Member()                                                                                          \
    {                                                                                                            \
        static constinit zembla::BindingSlot<Time_##Member::Function> s_Binding{"OrvexEngine.Time::" #Member "()"}; \
        return s_Binding();                                                                                      \
    }

namespace OrvexEngine
{
ORVEX_TIME_GETTER(float, get_time)
ORVEX_TIME_GETTER(float, get_timeSinceLevelLoad)
ORVEX_TIME_GETTER(float, get_deltaTime)
ORVEX_TIME_GETTER(float, get_unscaledTime)
ORVEX_TIME_GETTER(float, get_unscaledDeltaTime)
ORVEX_TIME_GETTER(float, get_fixedDeltaTime)
ORVEX_TIME_GETTER(float, get_maximumDeltaTime)
ORVEX_TIME_GETTER(float, get_timeScale)
ORVEX_TIME_GETTER(int32_t, get_frameCount)
ORVEX_TIME_GETTER(float, get_realtimeSinceStartup)
} // namespace OrvexEngine
