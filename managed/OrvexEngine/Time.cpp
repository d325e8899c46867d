#include "managed/OrvexEngine/Time.h"

#include "Platform/Zembla/BindingSlot.h"

// The getters read the time manager's values and nothing else (no raise, no
// log, no managed call), so their calls record no frame.
#define ORVEX_TIME_GETTER(Type, Member)                                                                      \
    Type Time::Member()                                                                                      \
    {                                                                                                        \
        static constinit zembla::LeafBindingSlot<Time_##Member::Function> s_Binding{                         \
            "OrvexEngine.Time::" #Member "()"};                                                              \
        return s_Binding();                                                                                  \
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
