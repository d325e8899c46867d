/*
 * Forwards the inset object's operations to native bindings, each named by its full managed
 * signature. Every call passes the object itself, and the four insets stay on the native side, so
 * nothing is cached here. Init has to come before any accessor, and Cleanup ends the native
 * value's life. ToString reads the insets back through the same getters, and the description at
 * the end tells the runtime about the fields and getters.
 */
#include "managed/OrvexEngine/RectOffset.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"
#include "managed/OrvexEngine/EngineApiString.h"

namespace OrvexEngine
{
using zembla::BindingSlot;

// Init runs first because each setter needs the native value and would raise without one.
void RectOffset::Ctor(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    Init();
    set_left(left);
    set_right(right);
    set_top(top);
    set_bottom(bottom);
}

void RectOffset::Init()
{
    // constinit makes the slot constant-initialised, so entering this function needs no guard for
    // a static constructor. The text must match the managed signature exactly, as it is all that
    // names the binding here.
    static constinit BindingSlot<RectOffset_Lifetime::Function> s_Binding{"OrvexEngine.RectOffset::Init()"};
    s_Binding(this);
}

void RectOffset::Cleanup()
{
    // Finalize reaches this for an offset inside a style too. No ownership test is made at this
    // level; the whole object is passed on, m_SourceStyle included.
    static constinit BindingSlot<RectOffset_Lifetime::Function> s_Binding{
        "OrvexEngine.RectOffset::Cleanup()"};
    s_Binding(this);
}

// #Name turns the argument into text and adjacent literals join, so left gives
// "OrvexEngine.RectOffset::get_left()". Each expansion has its own static slot.
#define ORVEX_RECT_OFFSET_GETTER(Name)                                                                       \
    int32_t RectOffset::get_##Name()                                                                         \
    {                                                                                                        \
        static constinit BindingSlot<RectOffset_Get::Function> s_Binding{                                    \
            "OrvexEngine.RectOffset::get_" #Name "()"};                                                      \
        return s_Binding(this);                                                                              \
    }
#define ORVEX_RECT_OFFSET_SETTER(Name)                                                                       \
    void RectOffset::set_##Name(int32_t value)                                                               \
    {                                                                                                        \
        static constinit BindingSlot<RectOffset_Set::Function> s_Binding{                                    \
            "OrvexEngine.RectOffset::set_" #Name "(System.Int32)"};                                          \
        s_Binding(this, value);                                                                              \
    }
// horizontal and vertical get no setter because they are sums of two sides.
ORVEX_RECT_OFFSET_GETTER(left)
ORVEX_RECT_OFFSET_SETTER(left)
ORVEX_RECT_OFFSET_GETTER(right)
ORVEX_RECT_OFFSET_SETTER(right)
ORVEX_RECT_OFFSET_GETTER(top)
ORVEX_RECT_OFFSET_SETTER(top)
ORVEX_RECT_OFFSET_GETTER(bottom)
ORVEX_RECT_OFFSET_SETTER(bottom)
ORVEX_RECT_OFFSET_GETTER(horizontal)
ORVEX_RECT_OFFSET_GETTER(vertical)
#undef ORVEX_RECT_OFFSET_GETTER
#undef ORVEX_RECT_OFFSET_SETTER

zembla::Ref<zembla::String> RectOffset::ToString()
{
    zembla::Ref<zembla::Array<zembla::Ref<zembla::Object>>> values =
        zembla::Array<zembla::Ref<zembla::Object>>::New(4);
    // The braces evaluate left to right, in the order of the placeholders below: sides 1, 2, 3 and
    // 4 print as "RectOffset (l:1 r:2 t:3 b:4)".
    const int32_t sides[] = {get_left(), get_right(), get_top(), get_bottom()};
    // The array holds object references, so each integer has to be boxed first.
    for (int32_t i = 0; i < 4; ++i)
        values->Data()[i] =
            zembla::Ref<zembla::Object>::FromObjectUnchecked(zembla::BoxResult<int32_t>(sides[i]));
    return EngineApiString::Format("RectOffset (l:{0} r:{1} t:{2} b:{3})", values);
}

void ZemblaDescribe(zembla::ClassBuilder<RectOffset>& c)
{
    using R = RectOffset;
    c.Name("OrvexEngine", "RectOffset")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSerializable);
    // The header asserts that m_Ptr directly follows the object header, so the order of the two
    // fields must stay.
    ZEMBLA_FIELD(c, RectOffset, m_Ptr, zembla::kFieldAttrPrivate);
    ZEMBLA_FIELD(c, RectOffset, m_SourceStyle, zembla::kFieldAttrPrivate);
    constexpr auto kAccessor = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&R::get_left>("get_left", kAccessor);
    c.Method<&R::get_right>("get_right", kAccessor);
    c.Method<&R::get_top>("get_top", kAccessor);
    c.Method<&R::get_bottom>("get_bottom", kAccessor);
    c.Method<&R::get_horizontal>("get_horizontal", kAccessor);
    c.Method<&R::get_vertical>("get_vertical", kAccessor);
}
ZEMBLA_REGISTER(RectOffset);
} // namespace OrvexEngine
