#include "managed/OrvexEngine/Time.h"

#include "Platform/Zembla/BindingSlot.h"

namespace OrvexEngine
{
float Time::get_deltaTime()
{
    static constinit zembla::BindingSlot<Time_get_deltaTime::Function> s_Binding{"OrvexEngine.Time::get_deltaTime()"};
    return s_Binding();
}
} // namespace OrvexEngine
