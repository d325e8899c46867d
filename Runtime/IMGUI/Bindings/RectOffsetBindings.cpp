// Native side of the scripts' RectOffset: four integers owned through the
// managed object's native-handle field.

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Mono/Scripting/NativeBinding.h"
#include "Runtime/Mono/Scripting/NativeBindingRegistry.h"
#include "managed/OrvexEngine/RectOffset.h"

namespace OrvexEngine
{
namespace
{
::RectOffset& Ref(RectOffset* self)
{
    if (self == nullptr || self->m_Ptr == nullptr)
        RaiseNullReferenceExceptionFormat("GetRef");
    return *static_cast<::RectOffset*>(self->m_Ptr);
}

void RectOffset_CUSTOM_Init(RectOffset* self)
{
    if (self == nullptr)
        return;
    // A second Init keeps the value it has rather than leaking it.
    if (self->m_Ptr == nullptr)
        self->m_Ptr = ORVEX_NEW(::RectOffset, kMemDefault)();
}

// A record that belongs to a style is the style's to free.
void RectOffset_CUSTOM_Cleanup(RectOffset* self)
{
    if (self == nullptr || self->m_Ptr == nullptr || !self->m_SourceStyle.IsNull())
        return;
    auto* offset = static_cast<::RectOffset*>(self->m_Ptr);
    self->m_Ptr = nullptr;
    ORVEX_DELETE(offset, kMemDefault);
}

#define ORVEX_RECT_OFFSET_FIELD(Name, Field)                                                                 \
    int32_t RectOffset_Get_Custom_Prop_##Name(RectOffset* self)                                              \
    {                                                                                                        \
        return Ref(self).Field;                                                                              \
    }                                                                                                        \
    void RectOffset_Set_Custom_Prop_##Name(RectOffset* self, int32_t value)                                  \
    {                                                                                                        \
        Ref(self).Field = value;                                                                             \
    }
ORVEX_RECT_OFFSET_FIELD(left, m_Left)
ORVEX_RECT_OFFSET_FIELD(right, m_Right)
ORVEX_RECT_OFFSET_FIELD(top, m_Top)
ORVEX_RECT_OFFSET_FIELD(bottom, m_Bottom)
#undef ORVEX_RECT_OFFSET_FIELD

int32_t RectOffset_Get_Custom_PropHorizontal(RectOffset* self)
{
    const ::RectOffset& offset = Ref(self);
    return offset.m_Left + offset.m_Right;
}

int32_t RectOffset_Get_Custom_PropVertical(RectOffset* self)
{
    const ::RectOffset& offset = Ref(self);
    return offset.m_Top + offset.m_Bottom;
}
} // namespace

void RegisterRectOffsetBindings()
{
    RegisterNativeBinding<RectOffset_Lifetime>("OrvexEngine.RectOffset::Init", &RectOffset_CUSTOM_Init);
    RegisterNativeBinding<RectOffset_Lifetime>("OrvexEngine.RectOffset::Cleanup", &RectOffset_CUSTOM_Cleanup);
#define ORVEX_REGISTER(Name)                                                                                 \
    RegisterNativeBinding<RectOffset_Get>("OrvexEngine.RectOffset::get_" #Name,                              \
                                          &RectOffset_Get_Custom_Prop_##Name);                               \
    RegisterNativeBinding<RectOffset_Set>("OrvexEngine.RectOffset::set_" #Name,                              \
                                          &RectOffset_Set_Custom_Prop_##Name)
    ORVEX_REGISTER(left);
    ORVEX_REGISTER(right);
    ORVEX_REGISTER(top);
    ORVEX_REGISTER(bottom);
#undef ORVEX_REGISTER
    RegisterNativeBinding<RectOffset_Get>("OrvexEngine.RectOffset::get_horizontal",
                                          &RectOffset_Get_Custom_PropHorizontal);
    RegisterNativeBinding<RectOffset_Get>("OrvexEngine.RectOffset::get_vertical",
                                          &RectOffset_Get_Custom_PropVertical);
}

ORVEX_NATIVE_BINDING_UNIT(RectOffsetBindings);
} // namespace OrvexEngine
