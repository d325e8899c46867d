#include "managed/OrvexEngine/Display.h"

#include "Platform/Zembla/BindingSlot.h"
#include "Platform/Zembla/ClassBuilder.h"

namespace OrvexEngine
{
using zembla::Array;
using zembla::BindingSlot;
using zembla::Ref;

Ref<Array<Ref<Display>>> Display::displays;
Ref<Display> Display::mainDisplay;
Ref<Display::DisplaysUpdatedCallback> Display::displaysUpdated;

void Display::EnsureDefaultList()
{
    if (!displays.IsNull())
        return;
    Ref<Array<Ref<Display>>> list = Array<Ref<Display>>::New(1);
    list->Data()[0] = zembla::New<Display>();
    displays = list;
    mainDisplay = list->Data()[0];
}

Ref<Array<Ref<Display>>> Display::get_displays()
{
    EnsureDefaultList();
    return displays;
}

Ref<Display> Display::get_main()
{
    EnsureDefaultList();
    return mainDisplay;
}

void Display::GetRenderingExtImpl(void* handle, int32_t* width, int32_t* height)
{
    static constinit BindingSlot<Display_ExtImpl::Function> s_Binding{
        "OrvexEngine.Display::GetRenderingExtImpl(System.IntPtr,System.Int32&,System.Int32&)"};
    s_Binding(handle, width, height);
}

void Display::GetSystemExtImpl(void* handle, int32_t* width, int32_t* height)
{
    static constinit BindingSlot<Display_ExtImpl::Function> s_Binding{
        "OrvexEngine.Display::GetSystemExtImpl(System.IntPtr,System.Int32&,System.Int32&)"};
    s_Binding(handle, width, height);
}

int32_t Display::get_renderingWidth()
{
    int32_t width = 0, height = 0;
    GetRenderingExtImpl(nativeDisplay, &width, &height);
    return width;
}

int32_t Display::get_renderingHeight()
{
    int32_t width = 0, height = 0;
    GetRenderingExtImpl(nativeDisplay, &width, &height);
    return height;
}

int32_t Display::get_systemWidth()
{
    int32_t width = 0, height = 0;
    GetSystemExtImpl(nativeDisplay, &width, &height);
    return width;
}

int32_t Display::get_systemHeight()
{
    int32_t width = 0, height = 0;
    GetSystemExtImpl(nativeDisplay, &width, &height);
    return height;
}

void Display::RecreateDisplayList(Ref<Array<void*>> handles)
{
    if (handles.IsNull())
        zembla::RaiseNullReferenceException();
    const int32_t count = handles->Length();
    Ref<Array<Ref<Display>>> list = Array<Ref<Display>>::New(count);
    for (int32_t i = 0; i < count; ++i)
        list->Data()[i] = zembla::New<Display>(handles->Data()[i]);
    displays = list;
    mainDisplay = (*list)[0];
}

void Display::FireDisplaysUpdated()
{
    Ref<DisplaysUpdatedCallback> callback = displaysUpdated;
    if (!callback.IsNull())
        callback->Invoke();
}

void ZemblaDescribe(zembla::ClassBuilder<Display::DisplaysUpdatedCallback>& c)
{
    c.Name("OrvexEngine", "DisplaysUpdatedCallback")
        .Image("OrvexEngine")
        .Flags(zembla::kTypeAttrPublic | zembla::kTypeAttrSealed);
    c.DeclaringClass<Display>();
    c.Method<&Display::DisplaysUpdatedCallback::Invoke>("Invoke", zembla::kMethodAttrPublic |
                                                                      zembla::kMethodAttrVirtual);
}
ZEMBLA_REGISTER(Display::DisplaysUpdatedCallback);

void ZemblaDescribe(zembla::ClassBuilder<Display>& c)
{
    c.Name("OrvexEngine", "Display").Image("OrvexEngine").Flags(zembla::kTypeAttrPublic);
    ZEMBLA_FIELD(c, Display, nativeDisplay, zembla::kFieldAttrPrivate);
    c.StaticField("displays", &Display::displays, zembla::kFieldAttrPublic);
    c.StaticField("mainDisplay", &Display::mainDisplay, zembla::kFieldAttrPrivate);
    c.StaticField("displaysUpdated", &Display::displaysUpdated, zembla::kFieldAttrPublic);
    constexpr uint32_t kStaticPublic = zembla::kMethodAttrPublic | zembla::kMethodAttrStatic;
    constexpr uint32_t kGetter = zembla::kMethodAttrPublic | zembla::kMethodAttrSpecialName;
    c.Method<&Display::RecreateDisplayList>("RecreateDisplayList", kStaticPublic);
    c.Method<&Display::FireDisplaysUpdated>("FireDisplaysUpdated", kStaticPublic);
    c.Method<&Display::get_renderingWidth>("get_renderingWidth", kGetter);
    c.Method<&Display::get_renderingHeight>("get_renderingHeight", kGetter);
    c.Method<&Display::get_systemWidth>("get_systemWidth", kGetter);
    c.Method<&Display::get_systemHeight>("get_systemHeight", kGetter);
}
ZEMBLA_REGISTER(Display);
} // namespace OrvexEngine
